// The outputs of the misc menu: slicing, estimates, rendering, NC programs and the
// height-map STL outputs.
#include <new>

#include "app/commands/helpers.h"
#include "app/file_commands.h"
#include "app/render_commands.h"
#include "base/file_io.h"
#include "model/objects.h"
#include "output/estimate.h"
#include "output/heightmap.h"
#include "output/nc.h"
#include "output/slc.h"
#include "output/slicer.h"

namespace orv {

namespace {

using namespace commands;

// ---- Slicing: "Cut into Slices" (9110) and "Show slices" (9111) ----

Status cutIntoSlices(CommandContext& ctx, const SliceSettings& s) {
    // Slicing results go through fileOutcome, so a damaged-file status becomes a message where the
    // context accepts it, as for the file menu.
    return fileOutcome(ctx, cutIntoSlicesCommand(ctx, s));
}

Status showSlices(CommandContext& ctx) {
    return fileOutcome(ctx, showSlicesCommand(ctx));
}

// ---- Estimates: volume, weight, centre of gravity ----

SolidEstimate estimateFor(CommandContext& ctx, int what, bool centre) {
    // centre is true only for the centre-of-gravity command. layerOn comes from the export
    // options, so estimates scan the same layers an export would. Progress is started only when
    // present, and the possibly null pointer is passed on.
    EstimateOptions options;
    options.centre = centre;
    options.scan.layerOn = ctx.exportOptions.layerOn;
    if (ctx.progress) ctx.progress->start(estimateProgressText(what));
    return estimateSolid(ctx.doc.objects(), options, ctx.progress);
}

Status volumeCommand(CommandContext& ctx) {
    // Cancellation is checked first, then TooLarge. Any other failure, and a zero volume, end in
    // success with no message.
    const SolidEstimate e = estimateFor(ctx, estimatemsg::kVolume, false);
    if (e.status.isCancelled()) return Status::cancelled();
    // A grid beyond the sampling budget is said, not taken for "no solid".
    if (e.status == StatusCode::TooLarge) return e.status;
    // No solid, a flat design or nothing inside: nothing to show.
    if (e.ok() && e.volume > 0.0) ctx.messages.message(volumeMessage(e.volume));
    return {};
}

// The density dialog comes first, so a cancelled dialog never starts the estimate. The weight
// shown is the estimated volume's weight at a.gravity().
Status weightCommand(CommandContext& ctx) {
    const std::string caption(uiText(estimatemsg::kDialogCaption));
    return withDialog<WeightArgs>(
        ctx, CommandId::Weight, caption.c_str(), ctx.memory.weight, [&](const WeightArgs& a) {
            const SolidEstimate e = estimateFor(ctx, estimatemsg::kWeight, false);
            if (e.status.isCancelled()) return Status::cancelled();
            if (e.status == StatusCode::TooLarge) return e.status;
            if (e.ok() && e.volume > 0.0)
                ctx.messages.message(weightMessage(e.weight(a.gravity())));
            return Status{};
        });
}

// Unlike volume and weight, the centre message is shown for any status other than cancelled or
// TooLarge, including a failed estimate.
Status centreCommand(CommandContext& ctx) {
    const SolidEstimate e = estimateFor(ctx, estimatemsg::kCentre, true);
    // A cancelled estimate has no centre; showing a partial one would mislead.
    if (e.status.isCancelled()) return Status::cancelled();
    if (e.status == StatusCode::TooLarge) return e.status;
    ctx.messages.message(centreMessage(e.centre));  // zeros when there is no solid
    return {};
}

// ---- end of the estimates ----

Status sliceDialog(CommandContext& c) {
    const std::string caption(uiText(33100));
    // The Meiko settings start from c.memory.slicing. withDialog changes meiko only when the
    // dialog is accepted and valid, so the write-back assigns its SliceSettings part and leaves
    // the memory's values as they were after a cancel or refusal.
    if (c.configWords && c.configWords->meiko) {
        // The same remembered values, with the hatching program's controls added.
        MeikoSliceSettings meiko{c.memory.slicing};
        Status s = withDialog<MeikoSliceSettings>(
            c, CommandId::CutIntoSlices, caption.c_str(), meiko,
            [&](const MeikoSliceSettings& m) { return cutIntoSlices(c, m); });
        c.memory.slicing = meiko;
        return s;
    }
    // Without Meiko, the plain slice settings are edited in place through withDialog's scratch
    // copy.
    return withDialog<SliceSettings>(c, CommandId::CutIntoSlices, caption.c_str(), c.memory.slicing,
                                     [&](const SliceSettings& s) { return cutIntoSlices(c, s); });
}

// ---- NC programs: "NC program" (9120) and "Show NC program" (9121) ----

constexpr const char* kNcFilter = "NC Files (*.nc)|*.nc|All Files (*.*)|*.*|";

Status writeNc(CommandContext& ctx, const NcSettings& s) {
    // An empty file name in the settings asks the chooser, and closing the chooser cancels the
    // command.
    std::filesystem::path name = s.fileName;
    if (name.empty()) {
        auto chosen = ctx.files.choose(FileRole::Export, kNcFilter);
        if (!chosen) return Status::cancelled();
        name = *chosen;
    }
    const std::filesystem::path path = withDefaultExtension(name, "nc");
    // Show NC program offers what was last written, at the scale it was written.
    ctx.memory.showNc.fileName = path.string();
    ctx.memory.showNc.scale = s.scale;
    ScanOptions scan;
    scan.layerOn = ctx.exportOptions.layerOn;
    WriteOptions options;
    // The design's own path is listed as an input only when the design has one.
    if (!ctx.doc.path.empty()) options.inputs.push_back(ctx.doc.path);
    return ctx.store.write(
        path,
        [&](std::ostream& out) {
            // An allocation failure inside writeNcProgram is turned into a NotEnoughMemory status
            // returned from the writer instead of an exception.
            try {
                return writeNcProgram(ctx.doc.objects(), s, out, scan, 0, ctx.progress);
            } catch (const std::bad_alloc&) {
                return Status(StatusCode::NotEnoughMemory);
            }
        },
        options);
}

Status ncDialog(CommandContext& c) {
    // The caption is a fixed string here rather than a uiText entry. The NcSettings dialog also
    // lets the stock box be dragged in the views.
    return withDialog<NcSettings>(c, CommandId::NcProgram, "NC program", c.memory.nc,
                                  [&](const NcSettings& s) { return writeNc(c, s); });
}

Status showNcDialog(CommandContext& c) {
    const std::string caption(uiText(ncmsg::kShowCaption));
    return withDialog<NcShowSettings>(
        c, CommandId::ShowNcProgram, caption.c_str(), c.memory.showNc,
        [&](const NcShowSettings& s) {
            // The path object is added whether or not the file could be read; on a failed read its
            // path member keeps its default value. The same scale is stored on the object and
            // given to readNcPath.
            auto path = std::make_unique<NcPathObject>();
            path->ncFile = withDefaultExtension(s.fileName, "nc").string();
            path->scale = static_cast<float>(s.scale);
            // A missing or unreadable file shows nothing.
            if (auto text = readFile(path->ncFile, kMaxNcPathBytes); text.ok())
                path->path = readNcPath({reinterpret_cast<const char*>(text->data()), text->size()},
                                        s.scale);
            c.doc.addObject(std::move(path), true);
            return Status{};
        });
}

// ---- Height-map STL outputs (9130, 9131, 9132) ----

constexpr const char* kHeightMapFilter =
    "ASCII STL Files (*.stl)|*.stl|Binary STL Files (*.stl)|*.stl|";

Status writeHeightMap(CommandContext& ctx, HeightMapKind kind, const HeightMapResolution& res) {
    auto chosen = ctx.files.chooseFile(FileRole::Export, kHeightMapFilter);
    if (!chosen) return Status::cancelled();
    // The first filter is ASCII; the second, and a chooser that cannot tell, binary.
    const bool ascii = chosen->filterIndex == 0;
    std::filesystem::path path = chosen->path;
    // A chosen name with no extension gets ".stl". For the support kind, the name is further
    // passed through withoutShortExtension and ".stl" is appended again.
    if (!path.has_extension()) path += ".stl";
    if (kind == HeightMapKind::Support) {
        path = withoutShortExtension(path);
        path += ".stl";
    }
    ScanOptions scan;
    scan.layerOn = ctx.exportOptions.layerOn;
    WriteOptions options;
    if (!ctx.doc.path.empty()) options.inputs.push_back(ctx.doc.path);
    return ctx.store.write(
        path,
        [&](std::ostream& out) {
            // As for NC output, running out of memory while writing becomes a NotEnoughMemory
            // status.
            try {
                return writeHeightMapStl(ctx.doc.objects(), kind, res, ascii, out, scan, 0,
                                         ctx.progress);
            } catch (const std::bad_alloc&) {
                return Status(StatusCode::NotEnoughMemory);
            }
        },
        options);
}

Status supportStl(CommandContext& c) {
    // The support output asks no dialog and uses a default-constructed resolution.
    return writeHeightMap(c, HeightMapKind::Support, {});
}

Status threeAxisStl(CommandContext& c) {
    // The accepted three-axis and rotary arguments are passed as the HeightMapResolution that
    // writeHeightMap takes, and then the file chooser follows.
    return withDialog<ThreeAxisStlArgs>(
        c, CommandId::StlThreeAxis, "STL Output for 3-axis nc program", c.memory.threeAxisStl,
        [&](const ThreeAxisStlArgs& a) { return writeHeightMap(c, HeightMapKind::ThreeAxis, a); });
}

Status rotaryStl(CommandContext& c) {
    return withDialog<RotaryStlArgs>(
        c, CommandId::StlRotary, "STL Output for rotary nc program", c.memory.rotaryStl,
        [&](const RotaryStlArgs& a) { return writeHeightMap(c, HeightMapKind::Rotary, a); });
}

}  // namespace

void addOutputCommands(CommandRegistry& r) {
    using C = CommandId;
    // The estimate rows are registered in this subsystem, after the outputs, under their own
    // "estimate." names.
    r.add({
        row(C::RenderToFile, "output.render", renderToFileCommand),
        row(C::CutIntoSlices, "output.slices", sliceDialog),
        row(C::ShowSlices, "output.show-slices", showSlices),
        row(C::NcProgram, "output.nc", ncDialog),
        row(C::ShowNcProgram, "output.show-nc", showNcDialog),
        row(C::StlSupport, "output.stl-support", supportStl),
        row(C::StlThreeAxis, "output.stl-3-axis", threeAxisStl),
        row(C::StlRotary, "output.stl-rotary", rotaryStl),
        row(C::Weight, "estimate.weight", weightCommand),
        row(C::Volume, "estimate.volume", volumeCommand),
        row(C::CentreOfGravity, "estimate.centre", centreCommand),
    });
}

}  // namespace orv
