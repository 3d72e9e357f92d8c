/*
 * Checks the slice viewer. The fixture writes a twelve-layer SLC stack of a square and a triangle,
 * plus a file that is not SLC, to a per-process temporary folder. The tests open these files, step
 * through the layers and check the titles and the unit factor. They then draw layers through a
 * LineRenderer onto a RecordingCanvas and count the segments. A last test loads a file with far
 * coordinates and checks that clipping keeps every drawn point within a guard bound.
 */
#include "app/slice_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "view/line_renderer.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class SliceViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the folder name keeps test runs that happen at the same time from
        // sharing files.
        dir = fs::temp_directory_path() / ("orv_viewer_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        SlcWriter w(out);
        w.begin(true, {}, 0.01f);
        SlcBoundary square;
        // The last point repeats the first, so the square gives 4 segments and the triangle 3: 7
        // per layer, the count the drawing test expects.
        square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        SlcBoundary triangle;
        triangle.points = {{2, 0}, {3, 0}, {2, 1}, {2, 0}};
        const std::vector<SlcBoundary> both = {square, triangle};
        // Twelve layers at z = 0, 0.01, … 0.11; the terminator at 0.12 follows the last.
        for (int k = 0; k < 12; ++k) w.layer(0.01f * k, both);
        w.terminator(0.12f);
        std::ofstream(dir / "stack.slc", std::ios::binary) << out.str();
        // This text is not an SLC stack, so opening it reports InvalidFormat.
        std::ofstream(dir / "other.slc") << "solid Orivanta\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SliceViewerTest, OpensStepsThroughAndTitlesItsLayers) {
    SliceViewer v;
    EXPECT_EQ(v.title(), "Show Slices");
    ASSERT_TRUE(v.open(dir / "stack").ok()) << "the default extension is added";
    ASSERT_EQ(v.layerCount(), 12);
    EXPECT_EQ(v.title(), "Show Slices : stack.slc [ 1 / 12 ]");
    EXPECT_FLOAT_EQ(v.factor, 25.4f) << "inch files are shown in millimetres";
    // Scrolling clamps: 0 + 10 gives 10, a further 10 stops at 11 (the title counts from one, so
    // 12 / 12), and -100 stops at 0.
    v.scroll(10);
    EXPECT_EQ(v.current, 10);
    v.scroll(10);
    EXPECT_EQ(v.title(), "Show Slices : stack.slc [ 12 / 12 ]");
    v.scroll(-100);
    EXPECT_EQ(v.current, 0);

    ASSERT_TRUE(v.open(dir / "stack.slc", true).ok());
    ASSERT_EQ(v.layerCount(), 12);
    EXPECT_FLOAT_EQ(v.factor, 1.0f) << "inch files on an inch display";

    // A failed open leaves nothing loaded and no layers.
    EXPECT_EQ(v.open(dir / "other.slc"), StatusCode::InvalidFormat);
    EXPECT_FALSE(v.loaded);
    EXPECT_EQ(v.layerCount(), 0);
    EXPECT_EQ(v.open(dir / "none"), StatusCode::CannotOpen);
}

TEST_F(SliceViewerTest, DrawsEachContourClosedInItsColour) {
    SliceViewer v;
    ASSERT_TRUE(v.open(dir / "stack.slc").ok());
    ASSERT_EQ(v.layerCount(), 12);
    RecordingCanvas canvas;
    {
        LineRenderer r(canvas);
        r.setViewTransform(Matrix4::scaling(1, -1, 1) * Matrix4::translation(100, 400, 0));
        r.setPen(0x123456);
        drawSliceLayer(v, 3, r);
        EXPECT_EQ(r.pen(), 0x123456u) << "the caller's pen is given back";
        // Layer indices run from 0 to 11, so 12 draws nothing and the count stays at 7.
        drawSliceLayer(v, 12, r);  // outside the file: nothing
    }
    // A square and a triangle, each closed: 4 + 3 segments.
    EXPECT_EQ(canvas.countColour(kSliceColour), 7u);
    EXPECT_EQ(canvas.segments.size(), 7u);

    canvas.clear();
    {
        LineRenderer r(canvas);
        r.setViewTransform(Matrix4::scaling(1, -1, 1) * Matrix4::translation(100, 400, 0));
        drawAllSliceLayers(v, r);
    }
    // Every one of the 12 layers is drawn: 84 segments.
    EXPECT_EQ(canvas.countColour(kSliceColour), 7u * 12);
}

// Contours reaching 1e38 and beyond: every drawn line stays on the guard square around the
// window, whatever rounding the clipping of such far ends suffers.
TEST(SliceViewerFar, ContoursFarAwayAreClippedNotOverflowed) {
    SliceViewer viewer;
    const Status opened =
        viewer.open(std::filesystem::path(ORV_TEST_DATA) / "slices" / "far_coordinates.slc");
    ASSERT_TRUE(opened.ok()) << opened.message();
    ASSERT_GT(viewer.layerCount(), 0);
    RecordingCanvas canvas;
    {
        LineRenderer renderer(canvas);
        drawAllSliceLayers(viewer, renderer);
    }
    ASSERT_FALSE(canvas.segments.empty());
    // 1 << 22 is 4194304; the + 1 below allows for rounding at the clip edge.
    constexpr int kGuard = 1 << 22;
    for (const auto& s : canvas.segments)
        for (const PixelPoint& p : {s.a, s.b}) {
            EXPECT_LE(std::abs(p.x), kGuard + 1);
            EXPECT_LE(std::abs(p.y), kGuard + 1);
        }
}

}  // namespace
}  // namespace orv
