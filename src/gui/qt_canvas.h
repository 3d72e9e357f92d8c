#pragma once
#include <QColor>
#include <QPainter>
#include <functional>
#include <optional>
#include <vector>

#include "view/line_renderer.h"
#include "view/shaded_scene.h"

namespace orv::gui {

// Packed red + 256 green + 65536 blue -> QColor.
inline QColor qtColour(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The line layer's canvas on a QPainter (a back-buffer image or the view itself).
class QtCanvas final : public LineCanvas {
  public:
    explicit QtCanvas(QPainter& painter) : p_(painter) {}
    void setPen(uint32_t colour) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void fillRect(int left, int top, int right, int bottom, uint32_t colour) override;
    void polyline(const PixelPoint* points, size_t n) override;

  private:
    QPainter& p_;
    QPoint at_;
    std::vector<QPoint> run_;
};

// Fast shading with fixed-function OpenGL: vertex and normal arrays, one light from the
// viewer. Needs a current compatibility-profile context. One per view: a kept scene's
// triangles stay in vertex buffers of the view's context, packed colour by colour, so a
// redraw that only turns or zooms sends no geometry and makes one draw per colour.
class GlShadedSink final : public ShadedSceneSink {
  public:
    void drawShaded(const ShadedScene& scene) override;
    // Called around the GL calls when a QPainter shares the surface.
    std::function<void()> beginNative, endNative;
    // When set, the depth buffer is read back after drawing (rows from the bottom), for
    // points on the shaded surface under the pointer.
    std::vector<float>* depthOut = nullptr;
    // How many times the scene's triangles have been made (ShadedSceneCache::rebuilds): while
    // it and the colours stay the same, the buffers already hold the scene. Unset: the scene
    // is sent again for every redraw.
    std::function<size_t()> sceneGeneration;
    // Deletes the buffers; the context that holds them must be current.
    void releaseBuffers();
    // The context that held the buffers is gone, and the buffers with it.
    void forgetBuffers();
    // How often geometry was sent to the buffers; for tests and the benchmark.
    size_t uploads() const { return uploads_; }

  private:
    // Consecutive indices in the packed buffer drawn with one colour.
    struct Run {
        uint32_t colour = 0;
        size_t first = 0, count = 0;
    };
    void upload(const ShadedScene& scene);
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    std::optional<size_t> generation_;
    std::vector<uint32_t> colours_;  // per mesh of the packed scene
    std::vector<Run> runs_;
    size_t uploads_ = 0;
};

}  // namespace orv::gui
