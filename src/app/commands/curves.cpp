// The curve menu: curves drawn and adjusted with the mouse, the ready-made curves, and the
// curve edit commands.
#include "app/commands/helpers.h"
#include "model/object_commands.h"
#include "ops/curve_operation.h"

namespace orv {

namespace {

using namespace commands;

// Starts the curve operation of `command`; `kind` carries the dialog's copies and motion for
// the extend, revolve and transform kinds.
Status startCurveCommand(CommandContext& ctx, CommandId command, const CurveSymmetry* kind) {
    if (!ctx.interaction) return Status::failed(StatusCode::NotAvailable, msg::kCurvesNeedView);
    if (!startCurveOperation(*ctx.interaction, command, kind))
        return Status::failed(StatusCode::BadArgument, msg::kCurveNotStarted,
                              {std::to_string(toInt(command))});
    return {};
}

CommandHandler curveCommand(CommandId command) {
    return [command](CommandContext& c) { return startCurveCommand(c, command, nullptr); };
}

// The Extend dialog, then the operation.
CommandHandler extendCurveCommand(CommandId command) {
    return [command](CommandContext& c) {
        if (!c.interaction) return startCurveCommand(c, command, nullptr);
        return withDialog<ExtendArgs>(c, command, "Extend", c.memory.extendCurve,
                                      [&](const ExtendArgs& a) {
                                          const CurveSymmetry kind = CurveSymmetry::extend(a);
                                          return startCurveCommand(c, command, &kind);
                                      });
    };
}

// The Revolve dialog ("Full revolution" ticked anew at every opening), then the operation.
CommandHandler revolveCurveCommand(CommandId command) {
    return [command](CommandContext& c) {
        if (!c.interaction) return startCurveCommand(c, command, nullptr);
        c.memory.revolveCurve.fullRevolution = true;
        return withDialog<RevolveArgs>(c, command, "Revolve", c.memory.revolveCurve,
                                       [&](const RevolveArgs& a) {
                                           const CurveSymmetry kind = CurveSymmetry::revolve(a);
                                           return startCurveCommand(c, command, &kind);
                                       });
    };
}

// The transform dialog with its copy count; its world matrix is taken in the terms of the
// view active now, so that the curve's own view turns it back.
CommandHandler transformCurveCommand(CommandId command) {
    return [command](CommandContext& c) {
        if (!c.interaction) return startCurveCommand(c, command, nullptr);
        return withDialog<TransformSeriesArgs>(
            c, command, "Transform", c.memory.transformSeries, [&](const TransformSeriesArgs& a) {
                const CurveSymmetry kind =
                    CurveSymmetry::transform(a.matrix(c.axes), a.copyNo, c.axes);
                return startCurveCommand(c, command, &kind);
            });
    };
}

// A ready-made curve from its dialog.
template <class Args, class Make>
CommandHandler readyMade(CommandId id, const char* caption, Args DialogMemory::*remembered,
                         Make make) {
    return [id, caption, remembered, make](CommandContext& c) {
        return withDialog<Args>(c, id, caption, c.memory.*remembered,
                                [&](const Args& a) { return fromResult(make(c.doc, c.axes, a)); });
    };
}

}  // namespace

void addCurveCommands(CommandRegistry& r) {
    using C = CommandId;
    r.add({
        row(C::CurveSimple, "curve.simple", curveCommand(C::CurveSimple)),
        row(C::CurveVerticalMirror, "curve.vertical-mirror", curveCommand(C::CurveVerticalMirror)),
        row(C::CurveHorizontalMirror, "curve.horizontal-mirror",
            curveCommand(C::CurveHorizontalMirror)),
        row(C::CurveRevolve180, "curve.revolve-180", curveCommand(C::CurveRevolve180)),
        row(C::CurveCycle, "curve.cycle", curveCommand(C::CurveCycle)),
        row(C::CurveExtend, "curve.extend", extendCurveCommand(C::CurveExtend)),
        row(C::CurveRevolve, "curve.revolve", revolveCurveCommand(C::CurveRevolve)),
        row(C::CurveTransform, "curve.transform", transformCurveCommand(C::CurveTransform)),
        row(C::Sketch, "curve.sketch", curveCommand(C::Sketch)),
        row(C::Line, "curve.line", readyMade(C::Line, "Line", &DialogMemory::line, makeLine)),
        row(C::Circle, "curve.circle",
            readyMade(C::Circle, "Circle", &DialogMemory::circle, makeCircle)),
        row(C::Polygon, "curve.polygon",
            readyMade(C::Polygon, "Polygon", &DialogMemory::polygon, makePolygon)),
        row(C::Helix, "curve.helix", readyMade(C::Helix, "Helix", &DialogMemory::helix, makeHelix)),
        row(C::AdjustSimple, "adjust.simple", curveCommand(C::AdjustSimple)),
        row(C::AdjustVerticalMirror, "adjust.vertical-mirror",
            curveCommand(C::AdjustVerticalMirror)),
        row(C::AdjustHorizontalMirror, "adjust.horizontal-mirror",
            curveCommand(C::AdjustHorizontalMirror)),
        row(C::AdjustRevolve180, "adjust.revolve-180", curveCommand(C::AdjustRevolve180)),
        row(C::AdjustCycle, "adjust.cycle", curveCommand(C::AdjustCycle)),
        row(C::AdjustExtend, "adjust.extend", extendCurveCommand(C::AdjustExtend)),
        row(C::AdjustRevolve, "adjust.revolve", revolveCurveCommand(C::AdjustRevolve)),
        row(C::AdjustTransform, "adjust.transform", transformCurveCommand(C::AdjustTransform)),
        row(C::CloseCurve, "curve.close"),
        row(C::OpenCurve, "curve.open"),
        row(C::ReverseCurve, "curve.reverse"),
        row(C::DivideCurve, "curve.divide"),
        row(C::JoinCurves, "curve.join"),
        row(C::SplitCurve, "curve.split"),
        row(C::OffsetCurve, "curve.offset"),
        row(C::InBetweenCurve, "curve.in-between"),
        row(C::CurveLength, "curve.length"),
        row(C::RestoreRemovedCurves, "curve.restore-removed", immediate(restoreRemovedCurves)),
    });
}

}  // namespace orv
