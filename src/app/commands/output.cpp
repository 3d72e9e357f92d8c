// The outputs of the misc menu: slicing, estimates, rendering, NC programs and the
// height-map STL outputs.
#include <sstream>

#include "app/commands/helpers.h"
#include "output/estimate.h"
#include "output/slicer.h"

namespace orv {

namespace {

using namespace commands;

// ---- Slicing: "Cut into Slices" (9110) and "Show slices" (9111) ----

std::span<const uint8_t> asBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

Status sliceFailure(CommandContext& ctx, OutputStatus status) {
    switch (status) {
        case OutputStatus::Ok:
            return {};
        case OutputStatus::Cancelled:
            return Status::cancelled();
        case OutputStatus::NothingToSlice:
            return Status::failed(StatusCode::NothingToDo, msg::kNothingToSlice);
        case OutputStatus::BadSettings:
            return Status::failed(StatusCode::BadArgument, msg::kBadSliceSettings);
        default:
            return fileMessage(ctx, status == OutputStatus::CannotWrite
                                        ? FileStatus::CannotWrite
                                        : FileStatus::InvalidFormat);
    }
}

Status cutIntoSlices(CommandContext& ctx, const SliceSettings& s) {
    std::filesystem::path name = s.fileName;
    // An empty name field is what the "Slice File" button fills: ask for the file.
    if (name.empty()) {
        auto chosen = ctx.files.choose(FileRole::Export, kSliceFilter);
        if (!chosen) return Status::cancelled();
        name = *chosen;
    }
    const std::filesystem::path path = withDefaultExtension(name, "slc");
    ctx.memory.sliceViewer.path = path;

    SliceJob job = SliceJob::from(s);
    job.scan.layerOn = ctx.exportOptions.layerOn;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    if (ctx.progress) ctx.progress->start(uiText(10126));
    const SliceReport r = sliceObjects(ctx.doc.objects(), job, out, ctx.progress);
    if (r.status != OutputStatus::Ok) return sliceFailure(ctx, r.status);
    const std::string slc = out.str();
    if (FileStatus w = ctx.store.replace(path, asBytes(slc), false); w != FileStatus::Ok)
        return fileMessage(ctx, w);

    if (s.effectiveStl()) {
        std::vector<uint8_t> stl;
        const auto format = s.stlFormat == StlFormat::Binary ? SliceMeshFormat::StlBinary
                                                             : SliceMeshFormat::StlAscii;
        if (ctx.progress) ctx.progress->start(uiText(10127));
        const OutputStatus c =
            convertSlices(asBytes(slc), format, true, SliceFrame::AcrossZ, stl, ctx.progress);
        if (c != OutputStatus::Ok) return sliceFailure(ctx, c);
        std::filesystem::path stlPath = withoutShortExtension(path);
        stlPath += ".stl";
        return fileMessage(ctx, ctx.store.replace(stlPath, stl, false));
    }
    return {};
}

Status showSlices(CommandContext& ctx) {
    auto chosen = ctx.files.choose(FileRole::Open, kShowSlicesFilter);
    if (!chosen) return Status::cancelled();
    const int64_t n = ctx.memory.sliceViewer.open(*chosen);
    if (n == kSlcCannotOpen) return fileMessage(ctx, FileStatus::CannotOpen);
    if (n < 0) return fileMessage(ctx, FileStatus::InvalidFormat);
    return {};
}

// ---- end of slicing ----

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
            if (e.ok() && e.volume > 0.0)
                ctx.messages.message(weightMessage(e.weight(a.gravity())));
            return Status{};
        });
}

Status centreCommand(CommandContext& ctx) {
    const SolidEstimate e = estimateFor(ctx, estimatemsg::kCentre, true);
    // A cancelled estimate has no centre; showing a partial one would mislead.
    if (e.status == SolidEstimate::Status::Cancelled) return Status::cancelled();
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
        row(C::RenderToFile, "output.render"),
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
