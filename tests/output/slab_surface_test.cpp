#include "output/slab_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "facet_recorder.h"

namespace orv {
namespace {

// The shared recorder with what the slab tests look at besides.
class Recorder final : public test::FacetRecorder {
  public:
    // Every directed edge meets as many running the other way: closed, consistently wound,
    // though an edge may join four facets where two slabs touch along a line.
    bool balanced() const {
        const auto edges = directedEdges();
        for (const auto& [e, n] : edges) {
            auto it = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
            if (it == edges.end() || it->second != n) return false;
        }
        return !facets.empty();
    }
    // The area of the flat facets at height z facing up (sign +1) or down (-1).
    double flatArea(float z, int sign) const {
        double area = 0;
        for (const Facet& f : facets) {
            if (f.vertices[0].z != z || f.vertices[1].z != z || f.vertices[2].z != z) continue;
            const Point3 e1 = f.vertices[1] - f.vertices[0], e2 = f.vertices[2] - f.vertices[0];
            const double twice = double{e1.x} * e2.y - double{e1.y} * e2.x;
            if ((twice > 0) == (sign > 0)) area += std::fabs(twice) / 2;
        }
        return area;
    }
    // Whether a wall facet reaching from height z upward (sign +1) or downward (-1) has a
    // corner at (x, y, z), to within `tolerance` in x and y.
    bool wallCorner(float x, float y, float z, int sign, float tolerance) const {
        for (const Facet& f : facets) {
            bool corner = false, reaches = false;
            for (const Point3& p : f.vertices) {
                if (p.z == z && std::fabs(p.x - x) <= tolerance && std::fabs(p.y - y) <= tolerance)
                    corner = true;
                if (sign > 0 ? p.z > z : p.z < z) reaches = true;
            }
            if (corner && reaches) return true;
        }
        return false;
    }
};

using Ring = std::vector<SlcPoint>;

Ring rect(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}
Ring reversed(Ring r) {
    std::reverse(r.begin(), r.end());
    return r;
}
Ring diamond(float c) {
    return {{c, 0}, {0, c}, {-c, 0}, {0, -c}, {c, 0}};
}
// A polygon of n corners on a circle, corners off the 0.0001 mm grid.
Ring circle(float cx, float cy, float r, int n) {
    Ring ring;
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * std::numbers::pi * (i % n) / n + 0.1;
        ring.push_back(
            {static_cast<float>(cx + r * std::cos(t)), static_cast<float>(cy + r * std::sin(t))});
    }
    return ring;
}
double circleArea(float r, int n) {
    return 0.5 * n * r * r * std::sin(2 * std::numbers::pi / n);
}

// Layers at z = 0, 0.1, 0.2 ... with the thickness 0.1, so each slab sits on the one before.
SliceFile stack(const std::vector<std::vector<Ring>>& layers, float thickness = 0.1f) {
    SliceFile f;
    f.sampling.push_back({0, thickness, 0, 0});
    for (size_t k = 0; k < layers.size(); ++k) {
        SlcLayer& l = f.layers.emplace_back();
        l.z = static_cast<float>(k) * thickness;
        for (const Ring& r : layers[k]) l.boundaries.push_back({r});
    }
    return f;
}

// On the plane between two stacked slabs the lower region shows where the upper one leaves
// it (facing up) and the upper one where it overhangs (facing down); everything else is wall.
// Each case gives the areas of both steps; the mesh must be closed (which fails on any wall
// edge left unsplit where a step's boundary crosses it) and hold the two slabs' volume.
TEST(SlabSurface, StepsBetweenStackedSlabsCloseTheSurface) {
    const float c = 2.70005f;  // the diamond's edges cross the square's off the grid
    const double tip = (c - 2) * (c - 2);
    struct Case {
        const char* name;
        std::vector<Ring> lower, upper;
        double lowerArea, upperArea, up, down;
    };
    const Case cases[] = {
        {"offset squares", {rect(0, 0, 4, 4)}, {rect(2, 1, 6, 5)}, 16, 16, 10, 10},
        {"diamond over a square",
         {rect(-2, -2, 2, 2)},
         {diamond(c)},
         16,
         2 * c * c,
         16 - (2 * c * c - 4 * tip),
         4 * tip},
        {"smaller on top", {rect(0, 0, 10, 10)}, {rect(3, 3, 7, 7)}, 100, 16, 84, 0},
        {"overhang", {rect(3, 3, 7, 7)}, {rect(0, 0, 10, 10)}, 16, 100, 0, 84},
        {"same outline", {rect(0, 0, 4, 4)}, {rect(0, 0, 4, 4)}, 16, 16, 0, 0},
        {"hole covered",
         {rect(0, 0, 10, 10), reversed(rect(3, 3, 7, 7))},
         {rect(0, 0, 10, 10)},
         84,
         100,
         0,
         16},
        {"hole wound like its ring, shifted above",
         {rect(0, 0, 10, 10), rect(3, 3, 7, 7)},
         {rect(0, 0, 10, 10), rect(4, 3, 8, 7)},
         84,
         84,
         4,
         4},
        {"square over a circle",
         {circle(0, 0, 2.5f, 48)},
         {rect(-2, -2, 2, 2)},
         circleArea(2.5f, 48),
         16,
         -1,
         -1},
    };
    const float h = 0.1f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Recorder r;
        ASSERT_TRUE(slabSurfaceToMesh(stack({k.lower, k.upper}), r, SliceFrame::AcrossZ));
        EXPECT_EQ(r.begun, 1);
        EXPECT_EQ(r.ended, 1);
        std::string why;
        EXPECT_TRUE(r.closed(&why)) << why;
        EXPECT_NEAR(r.volume(), (k.lowerArea + k.upperArea) * h, 1e-3);
        EXPECT_NEAR(r.flatArea(0, -1), k.lowerArea, 2e-3);
        EXPECT_NEAR(r.flatArea(2 * h, 1), k.upperArea, 2e-3);
        EXPECT_NEAR(r.flatArea(0, 1) + r.flatArea(2 * h, -1), 0, 1e-9);
        if (k.up >= 0) {
            EXPECT_NEAR(r.flatArea(h, 1), k.up, 2e-3);
            EXPECT_NEAR(r.flatArea(h, -1), k.down, 2e-3);
        } else {
            EXPECT_GT(r.flatArea(h, 1), 0.1);
            EXPECT_GT(r.flatArea(h, -1), 0.1);
            EXPECT_NEAR(r.flatArea(h, 1) - r.flatArea(h, -1), k.lowerArea - k.upperArea, 2e-3);
        }
    }
}

// Where the diamond's edges cross the square's, the crossing (rounded to the grid) becomes a
// corner of the walls on both sides of the plane: the lower square's wall along x = 2 is split
// there instead of running past the step's corner.
TEST(SlabSurface, WallsAreSplitWhereTheStepsMeetThem) {
    const float c = 2.70005f;
    Recorder r;
    ASSERT_TRUE(
        slabSurfaceToMesh(stack({{rect(-2, -2, 2, 2)}, {diamond(c)}}), r, SliceFrame::AcrossZ));
    const float h = 0.1f, at = c - 2, grid = 1.5e-4f;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << sx << "," << sy);
            // On the square's walls x = +-2 and y = +-2, from below and from above.
            for (int side : {-1, 1}) {
                EXPECT_TRUE(r.wallCorner(2 * sx, at * sy, h, side, grid));
                EXPECT_TRUE(r.wallCorner(at * sx, 2 * sy, h, side, grid));
            }
            // The wall of the lower square runs whole from its corners: they are not moved.
            EXPECT_TRUE(r.wallCorner(2 * sx, 2 * sy, h, -1, 0));
        }
}

// Outlines taken from a twisted band, where one region's corner lies a step from the other's
// crossing edge: the two differences round the crossing to neighbouring grid points, and the
// sliver between them must still be closed off.
TEST(SlabSurface, CrossingsRoundedApartStayClosed) {
    const Ring lower = {{0.0652f, -7.7126f}, {0.0256f, -7.8386f}, {0.0109f, -7.9281f},
                        {0.3f, -7.9281f},    {0.3f, -7.7126f},    {0.0652f, -7.7126f}};
    const Ring upper = {{0.1022f, -7.6545f}, {0.0439f, -7.7805f},  {0.0178f, -7.8634f},
                        {0.0044f, -7.9054f}, {-0.0067f, -7.9729f}, {0.3f, -7.9729f},
                        {0.3f, -7.6545f},    {0.1022f, -7.6545f}};
    auto area = [](const Ring& r) {
        double a = 0;
        for (size_t i = 0; i + 1 < r.size(); ++i)
            a += (double{r[i].x} * r[i + 1].y - double{r[i + 1].x} * r[i].y) / 2;
        return a;
    };
    Recorder r;
    ASSERT_TRUE(slabSurfaceToMesh(stack({{lower}, {upper}}), r, SliceFrame::AcrossZ));
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
    EXPECT_NEAR(r.volume(), (area(lower) + area(upper)) * 0.1, 1e-6);
}

// Outlines taken from a ring shank, where a corner of the upper region lies a thirtieth of a
// step beside the lower one's edge: the step between them has a corner whose triangle is too
// thin for the facet writers, so the walls are split there instead.
TEST(SlabSurface, CornerBesideAnOutlineStaysClosed) {
    const Ring lower = {{1.2027f, 0.9178f}, {0.0498f, 0.9518f}, {-0.0509f, -0.9728f},
                        {1.5f, -0.9728f},   {1.5f, 0.9178f},    {1.2027f, 0.9178f}};
    const Ring upper = {{0.8733f, 0.9487f}, {0.0497f, 0.9502f}, {-0.0496f, -0.9475f},
                        {1.5f, -0.9475f},   {1.5f, 0.9487f},    {0.8733f, 0.9487f}};
    Recorder r;
    ASSERT_TRUE(slabSurfaceToMesh(stack({{lower}, {upper}}), r, SliceFrame::AcrossZ));
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
}

// An empty record between two stacked slabs (the slicer writes one above a part's last
// contour) and a gap of missing layers both leave each part closed on its own: the top of the
// lower part and the bottom of the upper one are whole faces, and nothing fills the gap.
TEST(SlabSurface, EmptyNeighboursAndGapsCloseEachPart) {
    struct Flat {
        float z;
        int sign;
        double area;
    };
    struct Case {
        const char* name;
        SliceFile file;
        double volume;
        std::vector<Flat> faces;
    };
    SliceFile gap = stack({{rect(0, 0, 2, 2)}, {rect(0, 0, 2, 2)}});
    gap.layers[1].z = 0.5f;
    const std::vector<Case> cases = {
        {"empty record",
         stack({{rect(0, 0, 2, 2)}, {}, {rect(1, 1, 3, 3)}}),
         0.8,
         {{0, -1, 4}, {0.1f, 1, 4}, {0.2f, -1, 4}, {0.3f, 1, 4}}},
        {"gap", gap, 0.8, {{0.1f, 1, 4}, {0.5f, -1, 4}, {0.6f, 1, 4}}},
        {"empty first and last records",
         stack({{}, {rect(0, 0, 2, 2)}, {}}),
         0.4,
         {{0.1f, -1, 4}, {0.2f, 1, 4}}},
        {"a boundary without area",
         stack({{rect(0, 0, 2, 2)}, {rect(1, 1, 1, 3)}}),
         0.4,
         {{0.1f, 1, 4}, {0.2f, 1, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Recorder r;
        ASSERT_TRUE(slabSurfaceToMesh(k.file, r, SliceFrame::AcrossZ));
        std::string why;
        EXPECT_TRUE(r.closed(&why)) << why;
        EXPECT_NEAR(r.volume(), k.volume, 1e-4);
        for (const Flat& f : k.faces) {
            SCOPED_TRACE(testing::Message() << "z " << f.z << " facing " << f.sign);
            EXPECT_NEAR(r.flatArea(f.z, f.sign), f.area, 1e-4);
        }
    }
}

// A file whose numbers are not a piece (a fuzzed or damaged one) gives no crash and, for what
// is left, still a closed surface.
TEST(SlabSurface, UnusableCoordinatesDropTheirBoundary) {
    SliceFile f = stack({{rect(0, 0, 2, 2), rect(1e30f, 0, 2e30f, 1)},
                         {rect(0, 0, 2, 2), rect(5, 5, std::nanf(""), 6)}});
    Recorder r;
    ASSERT_TRUE(slabSurfaceToMesh(f, r, SliceFrame::AcrossZ));
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
    EXPECT_NEAR(r.volume(), 0.8, 1e-4);
}

// The slice files kept as fuzzing seeds: coarse slices of the samples across Z, 1 mm thick,
// whose slabs' surfaces are closed (the pendant's slabs at 9 and 10 mm touch along a line,
// where four facets meet), and damaged or far-off variants (any outcome but a crash).
TEST(SlabSurface, SeedSliceFilesGiveClosedSurfaces) {
    const std::filesystem::path dir = std::filesystem::path(ORV_TEST_DATA) / "corpus/slice_file";
    struct Case {
        const char* name;
        bool touching;
    };
    for (const Case& c : {Case{"ring.slc", false}, Case{"pendant.slc", true}}) {
        SCOPED_TRACE(c.name);
        auto file = loadSlc(dir / c.name);
        ASSERT_TRUE(file.ok());
        Recorder r;
        ASSERT_TRUE(slabSurfaceToMesh(*file, r, SliceFrame::AcrossZ));
        std::string why;
        EXPECT_TRUE(r.balanced());
        EXPECT_EQ(r.closed(&why), !c.touching) << why;
        EXPECT_GT(r.volume(), 200.0);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        auto file = loadSlc(entry.path());
        if (!file.ok()) continue;
        Recorder r;
        for (SliceFrame frame : {SliceFrame::AcrossZ, SliceFrame::AcrossX})
            EXPECT_TRUE(slabSurfaceToMesh(*file, r, frame));
    }
}

// Across X the file's (x, y) and level are model (-level, y, x); the surface stays closed and
// faces out there too, and an inch file comes out in millimetres.
TEST(SlabSurface, SideFrameAndInchesMapBack) {
    for (bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        SliceFile f = stack({{rect(0, 0, 4, 4)}, {rect(2, 1, 6, 5)}});
        f.inch = inch;
        const double s = inch ? 25.4 : 1.0;
        Recorder r;
        ASSERT_TRUE(slabSurfaceToMesh(f, r, SliceFrame::AcrossX));
        std::string why;
        EXPECT_TRUE(r.closed(&why)) << why;
        EXPECT_NEAR(r.volume(), 32 * 0.1 * s * s * s, 1e-3 * s * s * s);
        for (const Facet& facet : r.facets)
            for (const Point3& p : facet.vertices) {
                EXPECT_LE(p.x, 0.0f);
                EXPECT_GE(p.x, -0.2f * s - 1e-3);
                EXPECT_GE(p.z, 0.0f);
                EXPECT_LE(p.z, 6.0f * s + 1e-3);
            }
    }
}

}  // namespace
}  // namespace orv
