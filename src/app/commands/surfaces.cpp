// The surface menu: surfaces swept from curves, primitives and surface edits.
#include "app/commands/helpers.h"
#include "surfaces/sweep_surfaces.h"

namespace orv {

namespace {

using namespace commands;

Status extendSurface(CommandContext& c) {
    return withDialog<ExtendSurfaceArgs>(
        c, CommandId::ExtendSurface, "Extend", c.memory.extendSurface,
        [&](const ExtendSurfaceArgs& a) {
            return fromResult(makeExtendSurfaces(c.doc, c.axes, a));
        });
}

CommandHandler revolveSurface(CommandId id, RevolveAxis axis) {
    return [id, axis](CommandContext& c) {
        c.memory.revolveSurface.fullRevolution = true;  // ticked anew at every opening
        return withDialog<RevolveSurfaceArgs>(
            c, id, "Revolve", c.memory.revolveSurface, [&](const RevolveSurfaceArgs& a) {
                return fromResult(makeRevolveSurfaces(c.doc, c.axes, a, axis));
            });
    };
}

Status transformSurface(CommandContext& c) {
    return withDialog<TransformSeriesArgs>(c, CommandId::TransformSurface, "Transform",
                                           c.memory.transformSeries,
                                           [&](const TransformSeriesArgs& a) {
                                               TransformSurfaceArgs s;
                                               s.matrix = a.matrix(c.axes);
                                               s.copies = a.copyNo;
                                               return fromResult(makeTransformSurfaces(c.doc, s));
                                           });
}

}  // namespace

void addSurfaceCommands(CommandRegistry& r) {
    using C = CommandId;
    r.add({
        row(C::ExtendSurface, "surface.extend", extendSurface),
        row(C::VerticalRevolve, "surface.vertical-revolve",
            revolveSurface(C::VerticalRevolve, RevolveAxis::Vertical)),
        row(C::HorizontalRevolve, "surface.horizontal-revolve",
            revolveSurface(C::HorizontalRevolve, RevolveAxis::Horizontal)),
        row(C::TransformSurface, "surface.transform", transformSurface),
        row(C::Loft, "surface.loft"),
        row(C::Pipe, "surface.pipe"),
        row(C::Rail, "surface.rail"),
        row(C::Cylinder, "surface.cylinder"),
        row(C::Cone, "surface.cone"),
        row(C::Sphere, "surface.sphere"),
        row(C::CloseSurface, "surface.close"),
        row(C::OpenSurface, "surface.open"),
        row(C::ReverseSurface, "surface.reverse"),
        row(C::DivideSurface, "surface.divide"),
        row(C::SurfaceStep, "surface.step"),
        row(C::SwapUV, "surface.swap-uv"),
        row(C::FlipNormal, "surface.flip-normal"),
        row(C::OffsetSurface, "surface.offset"),
        row(C::CloseVCurves, "v-curves.close"),
        row(C::OpenVCurves, "v-curves.open"),
        row(C::ReverseVCurves, "v-curves.reverse"),
    });
}

}  // namespace orv
