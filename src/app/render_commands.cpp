/*
 * Provides the material commands and rendering to a file or to a view's picture. Each dialog
 * command passes commands::withDialog its remembered values in ctx.memory and a lambda that
 * applies the confirmed values. renderToFile and the batch tool meet in renderDesign, which
 * streams the picture through a FileStore. renderViewPicture instead collects the rows in memory
 * through PictureRows. Material names go to the picked objects through giveMaterial, which records
 * each object before giveDeep renames it and its operands.
 */
#include "app/render_commands.h"

#include "app/commands/helpers.h"
#include "base/file_io.h"
#include "model/objects.h"
#include "output/slc.h"
#include "view/display_settings.h"

namespace orv {

namespace fs = std::filesystem;

fs::path materialDirectory(const fs::path& programDirectory, std::string_view configured) {
    // A configured directory is used as given, even when relative. Only an empty one falls back to
    // programDirectory/material.
    if (!configured.empty()) return fs::path(configured);
    return programDirectory / "material";
}

namespace {

// Recurses through BooleanObject children at any depth. Other objects only take the name.
void giveDeep(ModelObject& o, const std::string& name) {
    o.materialName = name;
    if (auto* b = dynamic_cast<BooleanObject*>(&o))
        b->children.forEach([&](ModelObject& c) { giveDeep(c, name); });
}

// The name an object refers to a material file by: relative to the material directory when
// the file lies in it, and without ".mtl".
std::string materialNameOf(const fs::path& file, const fs::path& directory) {
    // With directory /m, /m/gold/ring.mtl gives "gold/ring", and /other/x.mtl gives "/other/x"
    // because its relative path starts with "..". Only the extension .mtl is removed.
    fs::path p = file;
    if (p.extension() == ".mtl") p.replace_extension();
    std::error_code ec;
    if (!directory.empty()) {
        const fs::path rel = fs::relative(p, directory, ec);
        if (!ec && !rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return p.string();
}

}  // namespace

bool giveMaterial(Document& doc, const std::string& name) {
    bool changed = false;
    ObjectList::Cursor c;
    // Each picked object is recorded before giveDeep changes it, so the record holds its earlier
    // material.
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked)) {
        doc.record(o, RecordType::StateChanged);
        giveDeep(*o, name);
        changed = true;
    }
    return changed;
}

Status materialCommand(CommandContext& ctx) {
    return commands::withDialog<MaterialChoice>(
        ctx, CommandId::Material, "Orivanta Materials", ctx.memory.material,
        [&](const MaterialChoice& c) {
            // When the library does not locate the typed name, found is empty and the name is used
            // exactly as typed.
            const fs::path found = MaterialLibrary(ctx.materialDirectory).find(c.name);
            // A file chosen by its path is named the way the material directory names it.
            const std::string name =
                found.empty() ? c.name : materialNameOf(found, ctx.materialDirectory);
            ctx.memory.material.name = name;
            giveMaterial(ctx.doc, name);
            return Status{};
        });
}

Status editMaterialCommand(CommandContext& ctx) {
    MaterialEdit& remembered = ctx.memory.editMaterial;
    // The dialog opens with the current material as its file holds it.
    remembered.name = ctx.memory.material.name;
    const MaterialLibrary library(ctx.materialDirectory);
    // Reset first so that a file that is not found, cannot be read or does not parse opens the
    // dialog with a default MaterialFile, not the previous edit's values.
    remembered.file = MaterialFile{};
    if (const fs::path file = library.find(remembered.name); !file.empty())
        if (auto bytes = readFile(file, 1 << 16); bytes.ok())
            if (auto read = readMaterial(*bytes); read.ok()) remembered.file = *read;
    return commands::withDialog<MaterialEdit>(
        ctx, CommandId::EditMaterial, "Create / Edit Material", remembered,
        [&](const MaterialEdit& e) {
            // A bare name gets the mtl extension: "ring" becomes ring.mtl.
            const fs::path name = withDefaultExtension(fs::path(e.name), "mtl");
            const auto writer = [&](std::ostream& os) { return writeMaterial(e.file, os); };
            Status written = Status(StatusCode::CannotWrite);
            // A relative name is first tried inside the material directory. An absolute name, no
            // directory, or a failed first write falls through to the name as given.
            if (!ctx.materialDirectory.empty() && name.is_relative())
                written = ctx.store.write(ctx.materialDirectory / name, writer);
            if (!written.ok()) written = ctx.store.write(name, writer);
            if (written.ok() && e.makePreview) {
                // Beside the material file, under the same name; a preview that cannot be
                // written leaves the chooser without a picture, nothing more.
                fs::path preview = ctx.materialDirectory.empty() || !name.is_relative()
                                       ? name
                                       : ctx.materialDirectory / name;
                preview.replace_extension(".bmp");
                // A separate library defines the edited values under e.name, so the preview shows
                // them whether or not the file on disk was written.
                MaterialLibrary previewMaterials(ctx.materialDirectory);
                previewMaterials.define(e.name, e.file);
                (void)ctx.store.write(preview, [&](std::ostream& os) {
                    return renderMaterialPreview(e.name, previewMaterials, os);
                });
            }
            // A material that cannot be saved still goes to the objects: the user's choice
            // is kept in the design, and the file can be made again.
            ctx.memory.material.name = e.name;
            giveMaterial(ctx.doc, e.name);
            return Status{};
        });
}

fs::path renderTarget(const std::string& fileName) {
    const fs::path name(fileName);
    // JPEG names are kept as they are. Others get bmp only when they lack an extension: "shot"
    // becomes shot.bmp.
    if (imageFormatFor(name) == ImageFormat::Jpeg) return name;
    return withDefaultExtension(name, "bmp");
}

Status renderDesign(const ObjectList& objects, const RenderCamera& camera,
                    const RenderSettings& settings, const fs::path& materials, const fs::path& path,
                    FileStore& store, const WriteOptions& options, Progress* progress) {
    const ImageFormat format = imageFormatFor(path);
    // The library is built once per call, outside the writer, and the writer captures it by
    // reference.
    MaterialLibrary library(materials);
    return store.write(
        path,
        [&](std::ostream& os) {
            // The row writer follows the format chosen from the path, and its resolution comes
            // from the camera and the picture height.
            auto rows =
                makeImageRowWriter(format, os, renderPixelsPerMetre(camera, settings.height));
            return renderImage(objects, camera, settings, library, *rows, progress);
        },
        options);
}

Status renderToFile(CommandContext& ctx, const RenderSettings& settings) {
    // Without a camera, nothing is rendered or written.
    if (!ctx.camera) return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
    const RenderCamera camera{ctx.camera->viewMatrix, ctx.camera->halfHeight, ctx.camera->zoom};
    RenderSettings s = settings;
    // Layer visibility always comes from the export options, replacing whatever the passed
    // settings held.
    s.layerOn = ctx.exportOptions.layerOn;
    WriteOptions options;
    if (!ctx.doc.path.empty()) options.inputs.push_back(ctx.doc.path);
    const fs::path target = renderTarget(s.fileName);
    Status done = renderDesign(ctx.doc.objects(), camera, s, ctx.materialDirectory, target,
                               ctx.store, options, ctx.progress);
    // Only a finished picture is shown: a failed or cancelled one left no file.
    if (done.ok() && ctx.showFile) ctx.showFile(target);
    return done;
}

namespace {

// Keeps the rows of a picture, top down.
class PictureRows final : public ImageRowWriter {
  public:
    explicit PictureRows(RgbImage& image) : image_(image) {}
    bool bottomUp() const override { return false; }
    Status begin(int width, int height) override {
        image_.width = width;
        image_.height = height;
        image_.rgb.clear();
        // The sizes are cast before multiplying so that large pictures do not overflow int: 640 by
        // 480 reserves 921600 bytes.
        image_.rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        return {};
    }
    Status row(std::span<const uint8_t> rgb) override {
        // Rows are appended in the order they arrive. bottomUp returning false is what makes that
        // order top down.
        image_.rgb.insert(image_.rgb.end(), rgb.begin(), rgb.end());
        return {};
    }
    Status end() override { return {}; }

  private:
    RgbImage& image_;
};

}  // namespace

RenderSettings viewRenderSettings(const ViewPictureSettings& view) {
    RenderSettings s;
    s.width = view.width;
    s.height = view.height;
    // Rendering gets 2 for antiAliasing and maps turned on; shading in colour gets 1 and no maps.
    s.antiAliasing = view.mode == rendermode::kRendering ? 2 : 1;
    s.maps = view.mode == rendermode::kRendering;
    // The packed colour holds red in its low byte: 0x0000FF gives red 255, and 0xC8C8C8 gives 200,
    // 200, 200.
    s.background = {static_cast<int>(view.background & 0xFF),
                    static_cast<int>((view.background >> 8) & 0xFF),
                    static_cast<int>((view.background >> 16) & 0xFF)};
    s.backgroundImage = view.backgroundImage;
    s.layerOn = view.layerOn;
    s.threads = view.threads;
    return s;
}

Result<RgbImage> renderViewPicture(const ObjectList& objects, const RenderCamera& camera,
                                   const ViewPictureSettings& view, MaterialLibrary& materials,
                                   Progress* progress) {
    // Both early checks return NothingToDo before any rendering starts.
    if (view.mode != rendermode::kShadingInColour && view.mode != rendermode::kRendering)
        return Status(StatusCode::NothingToDo);
    if (view.width < 1 || view.height < 1) return Status(StatusCode::NothingToDo);
    // The view is not an output: an output running now keeps the evaluator to itself.
    if (solidEvaluationsInProgress() > 0) return Status(StatusCode::NothingToDo);
    const RenderSettings s = viewRenderSettings(view);
    RgbImage image;
    PictureRows rows(image);
    if (Status st = renderImage(objects, camera, s, materials, rows, progress); !st.ok()) return st;
    return image;
}

Status renderToFileCommand(CommandContext& ctx) {
    return commands::withDialog<RenderSettings>(
        ctx, CommandId::RenderToFile, "Render to File", ctx.memory.render,
        [&](const RenderSettings& s) { return renderToFile(ctx, s); });
}

}  // namespace orv
