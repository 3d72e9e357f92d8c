// The outputs of the misc menu: slicing, estimates, rendering, NC programs and the
// height-map STL outputs.
#include "app/commands/helpers.h"
#include "app/file_commands.h"
#include "app/render_commands.h"
#include "output/estimate.h"
#include "output/slicer.h"

namespace orv {

namespace {

using namespace commands;

// ---- Slicing: "Cut into Slices" (9110) and "Show slices" (9111) ----

Status cutIntoSlices(CommandContext& ctx, const SliceSettings& s) {
    return fileOutcome(ctx, cutIntoSlicesCommand(ctx, s));
}

Status showSlices(CommandContext& ctx) {
    return fileOutcome(ctx, showSlicesCommand(ctx));
}

// ---- Estimates: volume, weight, centre of gravity ----

SolidEstimate estimateFor(CommandContext& ctx, int what, bool centre) {
    EstimateOptions options;
    options.centre = centre;
    options.scan.layerOn = ctx.exportOptions.layerOn;
    if (ctx.progress) ctx.progress->start(estimateProgressText(what));
    return estimateSolid(ctx.doc.objects(), options, ctx.progress);
}

Status volumeCommand(CommandContext& ctx) {
    const SolidEstimate e = estimateFor(ctx, estimatemsg::kVolume, false);
    if (e.status == SolidEstimate::Status::Cancelled) return Status::cancelled();
    // A grid beyond the sampling budget is said, not taken for "no solid".
    if (e.status == SolidEstimate::Status::GridTooLarge) return toStatus(e);
    // No solid, a flat design or nothing inside: nothing to show.
    if (e.ok() && e.volume > 0.0) ctx.messages.message(volumeMessage(e.volume));
    return {};
}

Status weightCommand(CommandContext& ctx) {
    const std::string caption(uiText(estimatemsg::kDialogCaption));
    return withDialog<WeightArgs>(
        ctx, CommandId::Weight, caption.c_str(), ctx.memory.weight, [&](const WeightArgs& a) {
            const SolidEstimate e = estimateFor(ctx, estimatemsg::kWeight, false);
            if (e.status == SolidEstimate::Status::Cancelled) return Status::cancelled();
            if (e.status == SolidEstimate::Status::GridTooLarge) return toStatus(e);
            if (e.ok() && e.volume > 0.0)
                ctx.messages.message(weightMessage(e.weight(a.gravity())));
            return Status{};
        });
}

Status centreCommand(CommandContext& ctx) {
    const SolidEstimate e = estimateFor(ctx, estimatemsg::kCentre, true);
    // A cancelled estimate has no centre; showing a partial one would mislead.
    if (e.status == SolidEstimate::Status::Cancelled) return Status::cancelled();
    if (e.status == SolidEstimate::Status::GridTooLarge) return toStatus(e);
    ctx.messages.message(centreMessage(e.centre));  // zeros when there is no solid
    return {};
}

// ---- end of the estimates ----

Status sliceDialog(CommandContext& c) {
    return withDialog<SliceSettings>(c, CommandId::CutIntoSlices,
                                     std::string(uiText(33100)).c_str(), c.memory.slicing,
                                     [&](const SliceSettings& s) { return cutIntoSlices(c, s); });
}

}  // namespace

void addOutputCommands(CommandRegistry& r) {
    using C = CommandId;
    r.add({
        row(C::RenderToFile, "output.render", renderToFileCommand),
        row(C::CutIntoSlices, "output.slices", sliceDialog),
        row(C::ShowSlices, "output.show-slices", showSlices),
        row(C::NcProgram, "output.nc"),
        row(C::ShowNcProgram, "output.show-nc"),
        row(C::StlSupport, "output.stl-support"),
        row(C::StlThreeAxis, "output.stl-3-axis"),
        row(C::StlRotary, "output.stl-rotary"),
        row(C::Weight, "estimate.weight", weightCommand),
        row(C::Volume, "estimate.volume", volumeCommand),
        row(C::CentreOfGravity, "estimate.centre", centreCommand),
        row(C::MeasureDistance, "measure.distance"),
        row(C::RingSize, "measure.ring-size"),
        row(C::CountRoundJewels, "measure.count-round-jewels"),
    });
}

}  // namespace orv
