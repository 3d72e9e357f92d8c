// The surface menu: surfaces swept from curves, primitives and surface edits.
#include "app/commands/helpers.h"
#include "ops/operation.h"
#include "ops/sweep_ops.h"
#include "surfaces/sweep_surfaces.h"

namespace orv {

namespace {

using namespace commands;

// Passes the dialog title, the remembered arguments in c.memory.extendSurface and a callback that
// receives the accepted arguments; the callback's Status becomes the command's result.
Status extendSurface(CommandContext& c) {
    return withDialog<ExtendSurfaceArgs>(
        c, CommandId::ExtendSurface, "Extend", c.memory.extendSurface,
        [&](const ExtendSurfaceArgs& a) {
            // The new surfaces are built in the active view's axes; fromResult turns the maker's
            // result into a Status, so a failure it reports reaches the caller.
            return fromResult(makeExtendSurfaces(c.doc, c.axes, a));
        });
}

// Both revolve rows share this factory and the same remembered c.memory.revolveSurface; they
// differ only in the command id and the axis, which the handler captures by value.
CommandHandler revolveSurface(CommandId id, RevolveAxis axis) {
    return [id, axis](CommandContext& c) {
        // Set before withDialog runs, so the dialog always starts with a full revolution while the
        // other remembered fields keep their last values.
        c.memory.revolveSurface.fullRevolution = true;  // ticked anew at every opening
        return withDialog<RevolveSurfaceArgs>(
            c, id, "Revolve", c.memory.revolveSurface, [&](const RevolveSurfaceArgs& a) {
                // The inner callback captures the outer lambda's copy of axis by reference, which
                // stays valid because withDialog is called synchronously inside that lambda.
                return fromResult(makeRevolveSurfaces(c.doc, c.axes, a, axis));
            });
    };
}

// Uses c.memory.transformSeries, the same remembered arguments as the copy menu's Transform
// dialog, so values chosen in one dialog appear in the other.
Status transformSurface(CommandContext& c) {
    return withDialog<TransformSeriesArgs>(c, CommandId::TransformSurface, "Transform",
                                           c.memory.transformSeries,
                                           [&](const TransformSeriesArgs& a) {
                                               // The series arguments are reduced to what the
                                               // surface maker takes: a matrix resolved against the
                                               // current view axes and the number of copies.
                                               TransformSurfaceArgs s;
                                               s.matrix = a.matrix(c.axes);
                                               s.copies = a.copyNo;
                                               return fromResult(makeTransformSurfaces(c.doc, s));
                                           });
}

// The loft, pipe and rail pick their curves with the mouse.
Status needView() {
    // Shared refusal for every sweep that cannot begin: it reports NotAvailable with the same
    // message whatever the reason.
    return Status::failed(StatusCode::NotAvailable, msg::kSweepsNeedView);
}

Status loft(CommandContext& c) {
    // The short-circuit means startLoft is never called without an interaction; if startLoft
    // returns false, that also counts as having no view.
    if (!c.interaction || !startLoft(*c.interaction)) return needView();
    // An empty Status here only means the picking has begun; the loft is made later by the mouse
    // operation.
    return {};
}

SweepView commandView(const CommandContext& c) {
    // A camera's view matrix is preferred, and the plain axes are used when no camera is present,
    // so scripted runs still get a sweep view.
    return c.camera ? sweepViewFrom(c.camera->viewMatrix) : sweepViewFrom(c.axes);
}

// "Circular section" pipes every picked curve at once; the other two pick their sections.
Status pipe(CommandContext& c) {
    return withDialog<PipeArgs>(
        c, CommandId::Pipe, "Pipe Surface", c.memory.pipe, [&](const PipeArgs& a) -> Status {
            // Only the circular kind builds pipes inside the callback; the other kinds hand the
            // accepted arguments to startPipe.
            if (a.section == PipeSectionKind::Circular)
                return fromResult(makePipes(c.doc, circularPipeSection(a), commandView(c)));
            // This check comes after the dialog is accepted, so without a view the user can fill
            // in the dialog and still get the refusal.
            if (!c.interaction || !startPipe(*c.interaction, a)) return needView();
            return {};
        });
}

Status rail(CommandContext& c) {
    return withDialog<RailArgs>(c, CommandId::Rail, "Rail Surface", c.memory.rail,
                                [&](const RailArgs& a) -> Status {
                                    // Every rail kind needs mouse picks, so rail makes nothing
                                    // itself and refuses in the same way as loft.
                                    if (!c.interaction || !startRail(*c.interaction, a))
                                        return needView();
                                    return {};
                                });
}

CommandHandler addPrimitiveCommand(Primitive kind) {
    // No dialog and no result check: the handler reports success whatever addPrimitive does.
    return [kind](CommandContext& c) {
        addPrimitive(c.doc, kind);
        return Status{};
    };
}

// A single factory covers four rows: closing and opening in U on the surface menu, and in V on the
// v-curves rows.
CommandHandler closeSurfaces(SurfaceDirection dir, bool closed) {
    return [dir, closed](CommandContext& c) {
        setSurfacesClosed(c.doc, dir, closed);
        return Status{};
    };
}

CommandHandler reverseSurface(SurfaceDirection dir) {
    return [dir](CommandContext& c) {
        reverseSurfaces(c.doc, dir);
        return Status{};
    };
}

Status divideSurface(CommandContext& c) {
    return withDialog<DivideSurfaceArgs>(c, CommandId::DivideSurface, "Divide Surface",
                                         c.memory.divideSurface, [&](const DivideSurfaceArgs& a) {
                                             // Refused before anything changes.
                                             if (!divideFits(c.doc, a))
                                                 return Status::failed(StatusCode::BadArgument,
                                                                       msg::kTooLarge);
                                             // Reached only after divideFits has accepted the
                                             // arguments; divideSurfaces' own outcome is not
                                             // inspected.
                                             divideSurfaces(c.doc, a);
                                             return Status{};
                                         });
}

Status surfaceStep(CommandContext& c) {
    return withDialog<SurfaceStepArgs>(c, CommandId::SurfaceStep, "Surface Step",
                                       c.memory.surfaceStep, [&](const SurfaceStepArgs& a) {
                                           // Like offset below, the edit is applied and success is
                                           // reported unconditionally.
                                           stepSurfaces(c.doc, a);
                                           return Status{};
                                       });
}

Status offsetSurface(CommandContext& c) {
    return withDialog<OffsetArgs>(c, CommandId::OffsetSurface, "Offset", c.memory.offsetSurface,
                                  [&](const OffsetArgs& a) {
                                      offsetSurfaces(c.doc, a);
                                      return Status{};
                                  });
}

}  // namespace

// Each row pairs a command id with its script name and its handler; SwapUV and FlipNormal need no
// factory of their own and wrap the document functions with immediate.
void addSurfaceCommands(CommandRegistry& r) {
    using C = CommandId;
    r.add({
        row(C::ExtendSurface, "surface.extend", extendSurface),
        row(C::VerticalRevolve, "surface.vertical-revolve",
            revolveSurface(C::VerticalRevolve, RevolveAxis::Vertical)),
        row(C::HorizontalRevolve, "surface.horizontal-revolve",
            revolveSurface(C::HorizontalRevolve, RevolveAxis::Horizontal)),
        row(C::TransformSurface, "surface.transform", transformSurface),
        row(C::Loft, "surface.loft", loft),
        row(C::Pipe, "surface.pipe", pipe),
        row(C::Rail, "surface.rail", rail),
        row(C::Cylinder, "surface.cylinder", addPrimitiveCommand(Primitive::Cylinder)),
        row(C::Cone, "surface.cone", addPrimitiveCommand(Primitive::Cone)),
        row(C::Sphere, "surface.sphere", addPrimitiveCommand(Primitive::Sphere)),
        row(C::CloseSurface, "surface.close", closeSurfaces(SurfaceDirection::U, true)),
        row(C::OpenSurface, "surface.open", closeSurfaces(SurfaceDirection::U, false)),
        row(C::ReverseSurface, "surface.reverse", reverseSurface(SurfaceDirection::U)),
        row(C::DivideSurface, "surface.divide", divideSurface),
        row(C::SurfaceStep, "surface.step", surfaceStep),
        row(C::SwapUV, "surface.swap-uv", immediate(swapSurfacesUV)),
        row(C::FlipNormal, "surface.flip-normal", immediate(flipNormals)),
        row(C::OffsetSurface, "surface.offset", offsetSurface),
        row(C::CloseVCurves, "v-curves.close", closeSurfaces(SurfaceDirection::V, true)),
        row(C::OpenVCurves, "v-curves.open", closeSurfaces(SurfaceDirection::V, false)),
        row(C::ReverseVCurves, "v-curves.reverse", reverseSurface(SurfaceDirection::V)),
    });
}

}  // namespace orv
