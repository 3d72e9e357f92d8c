// A pick redraws only where the picked objects are. What the user sees afterwards must be the
// picture a whole redraw gives, pixel for pixel: these views keep real pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "model/document.h"
#include "model/fixtures.h"
#include "ops/operation.h"
#include "ops/scene.h"
#include "view/view_drawing.h"

namespace orv {
namespace {

// Pixels painted in call order, clipped to `clip`.
class RasterCanvas final : public LineCanvas {
  public:
    RasterCanvas(int w, int h) : clip{0, 0, w, h}, pixels(size_t(w) * size_t(h), 0), w_(w), h_(h) {}
    void setPen(uint32_t colour) override { pen_ = colour; }
    void moveTo(int x, int y) override { at_ = {x, y}; }
    void lineTo(int x, int y) override {
        // Bresenham from at_ to (x, y), both ends included.
        int x0 = at_.x, y0 = at_.y;
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            plot(x0, y0, pen_);
            if (x0 == x && y0 == y) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
        at_ = {x, y};
    }
    void fillRect(int left, int top, int right, int bottom, uint32_t colour) override {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) plot(x, y, colour);
    }

    PixelRect clip;
    std::vector<uint32_t> pixels;

  private:
    void plot(int x, int y, uint32_t c) {
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        pixels[size_t(y) * size_t(w_) + size_t(x)] = c;
    }
    int w_, h_;
    uint32_t pen_ = 0;
    PixelPoint at_;
};

class RasterView final : public OperationView {
  public:
    RasterView(Document* doc, int direction, int w, int h)
        : doc_(doc), canvas_(w, h), renderer_(canvas_) {
        camera_.direction = direction;
        camera_.resetView();
        camera_.setSize(w, h);
        camera_.applyCamera();
    }
    ViewCamera& camera() override { return camera_; }
    Document* document() override { return doc_; }
    void saveCleanScene() override { clean_ = canvas_.pixels; }
    void restoreCleanScene() override { canvas_.pixels = clean_; }
    LineRenderer& overlay() override { return renderer_; }
    void redrawScene() override {
        camera_.markAllDirty();
        redrawView(camera_, doc_->objects(), renderer_, {});
    }
    bool redrawArea(const PixelRect& area) override {
        ++areaRedraws;
        canvas_.clip = area;
        camera_.clearDirty();
        camera_.markDirty(area.left, area.top, area.right, area.bottom);
        redrawView(camera_, doc_->objects(), renderer_, {});
        canvas_.clip = {0, 0, camera_.width, camera_.height};
        return true;
    }
    const std::vector<uint32_t>& pixels() const { return canvas_.pixels; }
    int areaRedraws = 0;

  private:
    Document* doc_;
    ViewCamera camera_;
    RasterCanvas canvas_;
    LineRenderer renderer_;
    std::vector<uint32_t> clean_;
};

// A lattice of curves crossing each other, shown in the front view (where the lattice is
// spread out) and the top view (where every curve lies on the same line, drawn over each
// other in document order).
struct Lattice {
    Document doc;
    HeadlessPlatform platform;
    Interaction interaction{platform};
    RasterView front{&doc, viewdir::kFront, 801, 601};
    RasterView top{&doc, viewdir::kTop, 801, 601};

    explicit Lattice(int mode) {
        for (int k = -8; k <= 8; ++k) {
            const float f = float(k);
            doc.objects().append(test::makeCurve({{-15, 0, f}, {-5, 0, f}, {5, 0, f}, {15, 0, f}}));
            doc.objects().append(test::makeCurve({{f, 0, -15}, {f, 0, -5}, {f, 0, 5}, {f, 0, 15}}));
        }
        for (RasterView* v : {&front, &top}) {
            v->camera().renderMode = mode;
            platform.views.push_back(v);
        }
        interaction.setCurrentView(&front);
        interaction.startPicking(PickMode::Objects);
        interaction.redrawAllViews();
    }
    void send(PointerEvent::Kind kind, PixelPoint p) {
        PointerEvent e;
        e.kind = kind;
        e.x = p.x, e.y = p.y;
        interaction.pointer(front, e);
    }
    // The picture of each view now, and after a whole redraw; they must be the same.
    void expectAsIfRedrawnWhole(const char* step) {
        for (RasterView* v : {&front, &top}) {
            SCOPED_TRACE(std::string(step) + (v == &front ? " front" : " top"));
            const std::vector<uint32_t> now = v->pixels();
            interaction.redrawView(*v);
            size_t differ = 0;
            for (size_t i = 0; i < now.size(); ++i) differ += now[i] != v->pixels()[i] ? 1 : 0;
            EXPECT_EQ(differ, 0u);
        }
    }
};

TEST(PartialRedraw, PicksLookAsAfterAWholeRedraw) {
    using test::HeadlessScene;
    for (int mode : {rendermode::kNormalWire, rendermode::kMeshWire}) {
        SCOPED_TRACE(mode);
        Lattice s(mode);
        ModelObject& row2 = s.doc.objects()[2 * (2 + 8)];  // the line z = 2
        ModelObject& column4 = s.doc.objects()[2 * (4 + 8) + 1];

        const PixelPoint onRow = HeadlessScene::at(3.5f, 2);
        s.send(PointerEvent::Down, onRow);
        s.send(PointerEvent::Up, onRow);
        ASSERT_EQ(row2.state, objstate::kPicked);
        // The normal wire frame redraws only the area; the mesh wire frame whole.
        EXPECT_EQ(s.front.areaRedraws > 0, mode == rendermode::kNormalWire);
        s.expectAsIfRedrawnWhole("picked");

        // A band over the crossing of z = 2 and x = 4: one off, one on.
        s.send(PointerEvent::Down, HeadlessScene::at(3.7f, 2.3f));
        s.send(PointerEvent::Move, HeadlessScene::at(4.3f, 1.7f));
        s.send(PointerEvent::Up, HeadlessScene::at(4.3f, 1.7f));
        ASSERT_EQ(row2.state, objstate::kNormal);
        ASSERT_EQ(column4.state, objstate::kPicked);
        s.expectAsIfRedrawnWhole("band");

        // Empty space: nothing changes, and the band's feedback is gone.
        const PixelPoint empty = HeadlessScene::at(3.5f, 2.5f);
        s.send(PointerEvent::Down, empty);
        s.send(PointerEvent::Up, empty);
        s.expectAsIfRedrawnWhole("nothing");

        // Undo repaints whole and agrees too.
        s.interaction.undo();
        s.expectAsIfRedrawnWhole("undone");
    }
}

// The area of an object is clipped to the window, absent when the window shows none of it,
// and the whole window for a point of the box behind a turned eye.
TEST(PartialRedraw, DrawnAreaOfAnObject) {
    ViewCamera cam;
    cam.direction = viewdir::kFront;
    cam.resetView();
    cam.setSize(801, 601);
    cam.applyCamera();
    struct Case {
        const char* what;
        std::vector<Point3> cvs;
        bool shown;
        PixelRect area;
    } cases[] = {
        // 12 pixels a unit around (400, 300); numbers widen by 10 left, 50 right and up,
        // and a pixel more each side (two at the far ends) for the rounding of line ends.
        {"inside", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}}, true, {389, 237, 488, 312}},
        {"over the edge",
         {{30, 0, 0}, {31, 0, 0}, {32, 0, 1}, {40, 0, 1}},
         true,
         {749, 237, 801, 312}},
        {"outside", {{100, 0, 0}, {101, 0, 0}, {102, 0, 1}, {103, 0, 1}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto curve = test::makeCurve(c.cvs);
        const std::optional<PixelRect> a = drawnArea(*curve, cam, rendermode::kNormalWire);
        ASSERT_EQ(a.has_value(), c.shown);
        if (a) {
            EXPECT_EQ(*a, c.area);
        }
    }
}

}  // namespace
}  // namespace orv
