// The curve menu: curves drawn and adjusted with the mouse, the ready-made curves, and the
// curve edit commands.
#include "app/commands/helpers.h"
#include "model/object_commands.h"
#include "ops/curve_edit_ops.h"
#include "ops/curve_operation.h"

namespace orv {

namespace {

using namespace commands;

// Starts the curve operation of `command`; `kind` carries the dialog's copies and motion for
// the extend, revolve and transform kinds.
Status startCurveCommand(CommandContext& ctx, CommandId command, const CurveSymmetry* kind) {
    // Without an interaction there is no view to draw in, so the command fails before any
    // operation is started.
    if (!ctx.interaction) return Status::failed(StatusCode::NotAvailable, msg::kCurvesNeedView);
    // A refusal is reported as BadArgument, with the command's number as the message's argument.
    if (!startCurveOperation(*ctx.interaction, command, kind))
        return Status::failed(StatusCode::BadArgument, msg::kCurveNotStarted,
                              {std::to_string(toInt(command))});
    return {};
}

CommandHandler curveCommand(CommandId command) {
    // The id is captured by value, so each row's handler starts its own command, with no symmetry
    // kind.
    return [command](CommandContext& c) { return startCurveCommand(c, command, nullptr); };
}

// The Extend dialog, then the operation.
CommandHandler extendCurveCommand(CommandId command) {
    return [command](CommandContext& c) {
        // Without an interaction, the dialog is skipped and startCurveCommand fails with
        // kCurvesNeedView, so no dialog opens for a command that cannot run.
        if (!c.interaction) return startCurveCommand(c, command, nullptr);
        // The dialog starts from the extend arguments kept in c.memory. &kind below points to a
        // local that ends with this lambda.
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
        // Only fullRevolution is reset before each opening. The other remembered revolve arguments
        // keep their last values.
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
                // The matrix is built from the current axes, and those same axes are passed
                // alongside it with the copy count.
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
    // remembered is a pointer to member, so c.memory.*remembered selects each ready-made curve's
    // own stored arguments. Line, Circle, Polygon and Helix therefore never share dialog values.
    return [id, caption, remembered, make](CommandContext& c) {
        // make builds the curve in the document from the dialog's arguments, and fromResult turns
        // its result into the handler's Status.
        return withDialog<Args>(c, id, caption, c.memory.*remembered,
                                [&](const Args& a) { return fromResult(make(c.doc, c.axes, a)); });
    };
}

// Join, split, in-between and length pick their curves with the mouse.
CommandHandler curveEdit(CommandId command) {
    return [command](CommandContext& c) {
        // Fails with NotAvailable when there is no view to pick in, or when startCurveEdit refuses
        // the command.
        if (!c.interaction || !startCurveEdit(*c.interaction, command))
            return Status::failed(StatusCode::NotAvailable, msg::kCurveEditsNeedView);
        return Status{};
    };
}

Status divideCurve(CommandContext& c) {
    return withDialog<DivideArgs>(c, CommandId::DivideCurve, "Divide Curves", c.memory.divideCurve,
                                  [&](const DivideArgs& a) {
                                      // The dialog's dividingNo is the only argument passed to
                                      // divideCurves.
                                      divideCurves(c.doc, a.dividingNo);
                                      return Status{};
                                  });
}

// The offset runs across the curves in the plane of the active view.
Status offsetCurve(CommandContext& c) {
    return withDialog<OffsetArgs>(
        c, CommandId::OffsetCurve, "Offset", c.memory.offsetCurve, [&](const OffsetArgs& a) {
            // With a camera, its view matrix sets the plane. Without one, the current axes stand
            // in for it.
            const SweepView view =
                c.camera ? sweepViewFrom(c.camera->viewMatrix) : sweepViewFrom(c.axes);
            offsetCurves(c.doc, a, view);
            return Status{};
        });
}

}  // namespace

void addCurveCommands(CommandRegistry& r) {
    using C = CommandId;
    // Extend, revolve and transform rows open a dialog first, while the other drawn and adjusted
    // curves start directly. Each Adjust row reuses the same builder as its curve counterpart
    // under its own id. Close and Open share setCurvesClosed, differing only in the flag.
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
        row(C::CloseCurve, "curve.close", flag(setCurvesClosed, true)),
        row(C::OpenCurve, "curve.open", flag(setCurvesClosed, false)),
        row(C::ReverseCurve, "curve.reverse", immediate(reverseCurves)),
        row(C::DivideCurve, "curve.divide", divideCurve),
        row(C::JoinCurves, "curve.join", curveEdit(C::JoinCurves)),
        row(C::SplitCurve, "curve.split", curveEdit(C::SplitCurve)),
        row(C::OffsetCurve, "curve.offset", offsetCurve),
        row(C::InBetweenCurve, "curve.in-between", curveEdit(C::InBetweenCurve)),
        row(C::CurveLength, "curve.length", curveEdit(C::CurveLength)),
        row(C::RestoreRemovedCurves, "curve.restore-removed", immediate(restoreRemovedCurves)),
    });
}

}  // namespace orv
