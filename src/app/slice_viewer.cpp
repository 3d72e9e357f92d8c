/*
 * Loads a slice file into the viewer, keeps the chosen layer inside the file's layers, builds the
 * window title and draws contours through the line renderer. `open` fills `path`, `file`, `factor`
 * and `loaded`; the title and the drawing functions only read them, so they show nothing until a
 * load has succeeded.
 */
#include "app/slice_viewer.h"

#include <algorithm>
#include <cstdio>

#include "base/ui_strings.h"
#include "view/line_renderer.h"

namespace orv {

Status SliceViewer::open(const std::filesystem::path& name, bool displayInch) {
    const std::filesystem::path full = withDefaultExtension(name, "slc");
    auto f = loadSlc(full);
    if (!f.ok()) {
        *this = SliceViewer{};
        return f.status();
    }
    path = full;
    file = std::move(*f);
    loaded = true;
    current = 0;
    // With the file's millimetre scale at 1, an inch display gives a factor of 1/25.4, about
    // 0.0394 per file unit.
    factor = file.toMillimetres() * (displayInch ? 1.0f / 25.4f : 1.0f);
    return {};
}

void SliceViewer::setLayer(int layer) {
    // The upper bound never drops below 0, so an empty file keeps `current` at 0; with 120 layers,
    // `setLayer(130)` gives 119 and `setLayer(-3)` gives 0.
    current = std::clamp(layer, 0, std::max(0, layerCount() - 1));
}

std::string SliceViewer::title() const {
    std::string t(uiText(32300));
    if (!loaded) return t;
    char counts[64];
    // Shown counting from one: `current` 2 of 120 reads " [ 3 / 120 ]".
    std::snprintf(counts, sizeof counts, " [ %d / %d ]", current + 1, layerCount());
    return t + " : " + path.filename().string() + counts;
}

void drawSliceLayer(const SliceViewer& viewer, int layer, LineRenderer& renderer) {
    if (layer < 0 || layer >= viewer.layerCount()) return;
    const SlcLayer& l = viewer.file.layers[static_cast<size_t>(layer)];
    const float f = viewer.factor;
    // The previous pen is kept so the caller's colour comes back once the contours are drawn.
    const uint32_t previous = renderer.setPen(kSliceColour);
    std::vector<Point3>& points = renderer.scratch(0);
    for (const SlcBoundary& b : l.boundaries) {
        size_t n = b.points.size();
        // A 5-point boundary whose last point repeats the first is drawn as 4 points with the
        // polyline closed.
        if (n >= 2 && b.points.front() == b.points.back()) --n;  // drawn closed instead
        if (n < 2) continue;
        points.clear();
        for (size_t i = 0; i < n; ++i)
            points.push_back({b.points[i].x * f, b.points[i].y * f, l.z * f});
        renderer.drawPolyline(points, true);
    }
    renderer.setPen(previous);
}

void drawAllSliceLayers(const SliceViewer& viewer, LineRenderer& renderer) {
    for (int k = 0; k < viewer.layerCount(); ++k) drawSliceLayer(viewer, k, renderer);
}

}  // namespace orv
