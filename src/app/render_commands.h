#pragma once
// Materials and render to file: the commands of the edit menu that give objects their
// material, and "Render to file".
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/dispatch.h"
#include "output/material.h"
#include "output/render.h"

namespace orv {

// Where material files and their TxtrMap folder are found: the configured directory when
// there is one, else the folder "material" beside the program (where the build installs
// the material set).
std::filesystem::path materialDirectory(const std::filesystem::path& programDirectory,
                                        std::string_view configured = {});

// Gives `name` to every picked object (a Boolean to all its operands, at any depth),
// recording each before it changes. False when no picked object changed.
bool giveMaterial(Document& doc, const std::string& name);

// "Material" (2600): the chosen name becomes the current one and goes to the picked objects.
Status materialCommand(CommandContext& ctx);
// "Create / Edit Material" (2601): the dialog opens with the current material's file; OK
// writes NAME.mtl into the material directory and gives the material to the picked objects.
Status editMaterialCommand(CommandContext& ctx);
// "Render to file" (9100): the dialog, then the picture of the active view into the file
// (".jpg" or ".jpeg" in any case: JPEG; anything else: BMP, ".bmp" added when the name has
// no extension). A cancel or a failure leaves no file; a finished picture is shown through
// ctx.showFile.
Status renderToFileCommand(CommandContext& ctx);
// The same without the dialog.
Status renderToFile(CommandContext& ctx, const RenderSettings& settings);
// Renders `objects` as `camera` sees them into `path` through `store`, with materials from
// `materials`; the format follows the path's extension. What renderToFile and the batch tool
// share.
Status renderDesign(const ObjectList& objects, const RenderCamera& camera,
                    const RenderSettings& settings, const std::filesystem::path& materials,
                    const std::filesystem::path& path, FileStore& store,
                    const WriteOptions& options, Progress* progress);
// The file a render writes for `fileName`.
std::filesystem::path renderTarget(const std::string& fileName);

// What a view shows in its photo modes, drawn by the renderer at the view's size: "Shading in
// colour" (rendermode::kShadingInColour) the materials' colours, highlights and transparency
// without their maps, one ray a pixel; "Rendering" (rendermode::kRendering) the whole look,
// maps included, anti-aliased 2 x 2. The background is the views' colour (packed
// 0x00BBGGRR) or their background image when one is shown.
struct ViewPictureSettings {
    int width = 0, height = 0;
    int mode = 0;
    uint32_t background = 0xC8C8C8;
    std::shared_ptr<const RgbImage> backgroundImage;
    std::array<bool, kLayerCount> layerOn = ScanOptions::allLayersOn();
    int threads = 0;
};
RenderSettings viewRenderSettings(const ViewPictureSettings& view);
// The picture, rows top down. NothingToDo for a mode other than the two photo modes, for a
// view without pixels, and while an output holds the evaluator (the view then shows its
// background only); otherwise what renderImage reports.
Result<RgbImage> renderViewPicture(const ObjectList& objects, const RenderCamera& camera,
                                   const ViewPictureSettings& view, MaterialLibrary& materials,
                                   Progress* progress = nullptr);

}  // namespace orv
