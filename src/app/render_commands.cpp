#include "app/render_commands.h"

#include "app/commands/helpers.h"
#include "base/file_io.h"
#include "model/objects.h"
#include "output/slc.h"

namespace orv {

namespace fs = std::filesystem;

fs::path materialDirectory(const fs::path& programDirectory, std::string_view configured) {
    if (!configured.empty()) return fs::path(configured);
    return programDirectory / "material";
}

namespace {

void giveDeep(ModelObject& o, const std::string& name) {
    o.materialName = name;
    if (auto* b = dynamic_cast<BooleanObject*>(&o))
        b->children.forEach([&](ModelObject& c) { giveDeep(c, name); });
}

// The name an object refers to a material file by: relative to the material directory when
// the file lies in it, and without ".mtl".
std::string materialNameOf(const fs::path& file, const fs::path& directory) {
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
    remembered.file = MaterialFile{};
    if (const fs::path file = library.find(remembered.name); !file.empty())
        if (auto bytes = readFile(file, 1 << 16); bytes.ok())
            if (auto read = readMaterial(*bytes); read.ok()) remembered.file = *read;
    return commands::withDialog<MaterialEdit>(
        ctx, CommandId::EditMaterial, "Create / Edit Material", remembered,
        [&](const MaterialEdit& e) {
            const fs::path name = withDefaultExtension(fs::path(e.name), "mtl");
            const auto writer = [&](std::ostream& os) { return writeMaterial(e.file, os); };
            Status written = Status(StatusCode::CannotWrite);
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
    if (imageFormatFor(name) == ImageFormat::Jpeg) return name;
    return withDefaultExtension(name, "bmp");
}

Status renderDesign(const ObjectList& objects, const RenderCamera& camera,
                    const RenderSettings& settings, const fs::path& materials, const fs::path& path,
                    FileStore& store, const WriteOptions& options, Progress* progress) {
    const ImageFormat format = imageFormatFor(path);
    MaterialLibrary library(materials);
    return store.write(
        path,
        [&](std::ostream& os) {
            auto rows =
                makeImageRowWriter(format, os, renderPixelsPerMetre(camera, settings.height));
            return renderImage(objects, camera, settings, library, *rows, progress);
        },
        options);
}

Status renderToFile(CommandContext& ctx, const RenderSettings& settings) {
    if (!ctx.camera) return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
    const RenderCamera camera{ctx.camera->viewMatrix, ctx.camera->halfHeight, ctx.camera->zoom};
    RenderSettings s = settings;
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

Status renderToFileCommand(CommandContext& ctx) {
    return commands::withDialog<RenderSettings>(
        ctx, CommandId::RenderToFile, "Render to File", ctx.memory.render,
        [&](const RenderSettings& s) { return renderToFile(ctx, s); });
}

}  // namespace orv
