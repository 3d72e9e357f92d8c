#pragma once
// Render to file: a picture of the design as one view sees it, traced from the exact solid
// by the scan-line evaluator in rendering mode, so Booleans, super subtractors and jewels look
// as they will be cast.
//
// Geometry of the picture: with a = anti-aliasing, the supersampled picture has W*a x H*a
// pixels; eye coordinates (the camera's view matrix applied to the model) are scaled by
// s = (H*a / 2) / halfHeight * zoom and centred. Evaluator slices are picture rows, its rows
// picture columns and its runs the depth towards the viewer, so every interval list is what
// one pixel's ray meets, nearest first.
//
// Rows are computed on several threads and written in order (forEachSliceOrdered): the file
// is the same bytes for any thread count. The picture is never held whole: each output row
// is a strips of supersampled rows (outline drawing: those rows and their neighbours' depths).
//
// Shading of one pixel: skip intervals thinner than kThinInterval; the first remaining
// interval's near end is the visible surface, with the surface normal N the evaluator
// interpolates there (turned to the viewer). One white light shines along the view.
// Materials come from a MaterialLibrary by the objects' material names; maps are looked up
// bilinearly and repeat with period 1. Texture coordinates: mapping modes 1 (planar),
// 2 (cylindrical), 3 (spherical) map the surface point through the inverse of the object's
// mapping matrix; mode 0 takes the coordinates the evaluator carries (a surface's own
// parameters). Bump maps tilt N along two tangents perpendicular to it.
//
// Outline drawing replaces the shading: a depth map, and a pixel is black where the slopes
// of the depth to its neighbours bend by more than 1 / sensitivity (crease measure
// 1 - (p q + 1) / sqrt((p^2 + 1)(q^2 + 1))), silhouettes always.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "base/dialog_fields.h"
#include "base/progress.h"
#include "base/status.h"
#include "kernel/matrix4.h"
#include "output/image.h"
#include "output/material.h"
#include "output/scanline.h"

namespace orv {

class ObjectList;
class SurfaceObject;

// What of the view the picture shows: the camera's world -> eye matrix, half the visible
// height in model units at zoom 1, and the zoom.
struct RenderCamera {
    Matrix4 viewMatrix = Matrix4::identity();
    float halfHeight = 25.0f;
    float zoom = 1.0f;
};

inline constexpr int kMaxRenderSize = 10000;
// Intervals thinner than this (in pixel units of the supersampled picture) are skipped: a
// sliver where two surfaces touch must not hide what lies behind it.
inline constexpr float kThinInterval = 0.001f;

// The render dialog's values.
struct RenderSettings {
    std::string fileName = "orva";
    int width = 640, height = 480;  // 1..kMaxRenderSize each
    int antiAliasing = 3;           // 1, 2 or 3
    std::array<int, 3> background{228, 228, 228};
    bool outline = false;
    int outlineSensitivity = 10;  // 1..100
    // Threads that compute rows (all cores for 0); the file does not depend on it.
    int threads = 0;
    std::array<bool, kLayerCount> layerOn = ScanOptions::allLayersOn();
    // The views' background image: the picture shows it where no object is, stretched over
    // the whole picture as the views stretch it over theirs. None: the background colour.
    std::shared_ptr<const RgbImage> backgroundImage;
    // Whether the materials' maps are drawn; without them a material shows its colours only.
    bool maps = true;

    // The dialog's fields: file, size, background, anti-aliasing, outline and sensitivity.
    static const std::vector<DialogField<RenderSettings>>& fields();
};

// Why the settings cannot be rendered (the first value out of range), empty when they can.
Status validate(const RenderSettings& s);

// The size presets of the dialog's list ("100 x 100" ... "1600 x 1200").
const std::vector<std::array<int, 2>>& renderSizePresets();

// Renders into `out` (which asks for rows bottom up or top down). Cancelled when progress
// says so (out then has a partial picture: the caller must discard it), TooLarge when the
// design's depth would not fit the sampling budget, BadArgument for settings out of range.
Status renderImage(const ObjectList& objects, const RenderCamera& camera,
                   const RenderSettings& settings, MaterialLibrary& materials, ImageRowWriter& out,
                   Progress* progress = nullptr);

// The ball a material preview shows: a closed 6 x 6 CV surface of radius about 1 about the
// origin, its poles on the Z axis.
std::unique_ptr<SurfaceObject> materialPreviewBall();

// The material chooser's preview: a ball carrying `material`, 100 x 100 pixels with
// anti-aliasing 3 on white, as a BMP into `out`.
Status renderMaterialPreview(const std::string& material, MaterialLibrary& materials,
                             std::ostream& out);

// Pixels per metre written in a BMP render: round(zoom * height * 20).
int32_t renderPixelsPerMetre(const RenderCamera& camera, int height);

}  // namespace orv
