#include "output/heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <sstream>
#include <vector>

#include "facet_recorder.h"
#include "output/estimate.h"
#include "output/slc.h"
#include "output/slicer.h"
#include "solids.h"

namespace orv {
namespace {

using test::listOf;

using Recorder = test::FacetRecorder;

// A band around the Y axis: bore `inner`, outside `outer`, from y = -h to h.
std::unique_ptr<FacetObject> bandAroundY(float inner, float outer, float h, int around = 96) {
    auto f = std::make_unique<FacetObject>();
    std::vector<Point3> p;
    for (int a = 0; a < around; ++a) {
        const double t = 2 * std::numbers::pi * a / around;
        const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
        p.push_back({inner * c, -h, inner * s});
        p.push_back({outer * c, -h, outer * s});
        p.push_back({outer * c, h, outer * s});
        p.push_back({inner * c, h, inner * s});
    }
    f->setCvs(std::move(p));
    auto at = [&](int a, int k) { return static_cast<uint32_t>((a % around) * 4 + k); };
    for (int a = 0; a < around; ++a)
        for (int k = 0; k < 4; ++k) {
            f->faceSizes.push_back(4);
            f->faceIndices.insert(f->faceIndices.end(), {at(a, k), at(a, (k + 1) % 4),
                                                         at(a + 1, (k + 1) % 4), at(a + 1, k)});
        }
    return f;
}

// Where the valid region narrows to one sample its boundary touches itself there, which a
// mesh cannot keep apart; these regions stay at least two samples wide.
TEST(HeightMapGrid, PartialCellsAndHolesCloseWithWalls) {
    // Valid points ('#'), rows from v = 0 up.
    const std::vector<std::vector<std::string>> patterns = {
        {"#######", "#######", "#######", "#######", "#######", "#######"},  // all valid
        {"##.....", "###....", "####...", "#####..", "#######", "#######"},  // a staircase
        {"#######", "#######", "###.###", "#######", "#######", "#######"},  // a hole
        {".#####.", "#######", "#######", "#######", "#######", ".#####."},  // cut corners
        {"####...", "####...", "####...", "...####", "...####", "...####"},  // a waist
        // Necks one point wide: the cells on either side share only that point, which each
        // side must have for itself, or its upright edge joins four walls.
        {"###.###", "###.###", "#######", "###.###", "###.###", "###.###"},
        {"#######", "#######", "...#...", "#######", "#######", "#######"},
        {"##.....", "##.....", "###....", "..#....", "..###..", "..###.."},
    };
    for (bool wrap : {false, true})
        for (const auto& rows : patterns) {
            SCOPED_TRACE(rows[0] + "/" + rows[1] + "/" + rows[2] + "/" + rows[3] + "/" + rows[4] +
                         "/" + rows[5] + (wrap ? " wrapped" : ""));
            GridSurfaces g;
            g.nu = static_cast<int>(rows[0].size());
            g.nv = static_cast<int>(rows.size());
            g.wrapU = wrap;
            g.flip = wrap;
            const size_t size = static_cast<size_t>(g.nu) * g.nv;
            std::vector<float> up(size), low(size);
            for (int v = 0; v < g.nv; ++v)
                for (int u = 0; u < g.nu; ++u) {
                    g.valid.push_back(rows[static_cast<size_t>(v)][static_cast<size_t>(u)] == '#');
                    up[static_cast<size_t>(v * g.nu + u)] = 3.0f + 0.1f * u;
                    low[static_cast<size_t>(v * g.nu + u)] = 1.0f - 0.1f * v;
                }
            g.upper = &up;
            g.lower = &low;
            Recorder r;
            writeGridSurfaces(
                g,
                [&](int u, int v, float h) {
                    if (!wrap) return Point3{static_cast<float>(u), static_cast<float>(v), h};
                    const double t = 2 * std::numbers::pi * u / g.nu;
                    return Point3{static_cast<float>(h * std::cos(t)), static_cast<float>(v),
                                  static_cast<float>(h * std::sin(t))};
                },
                r);
            std::string why;
            EXPECT_TRUE(r.closed(&why)) << why;
            EXPECT_GT(r.volume(), 0.0);  // faces out
        }
}

TEST(HeightMapStl, SphereGivesAClosedMeshOfItsVolume) {
    const ObjectList list = listOf(test::sphere({0, 0, 0}, 5.0f, 32, 48));
    Recorder r;
    ASSERT_TRUE(writeHeightMapMesh(list, HeightMapKind::ThreeAxis, {0.1, 0.1}, r).ok());
    EXPECT_EQ(r.begun, 1);
    EXPECT_EQ(r.ended, 1);
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
    EstimateOptions o;
    o.cell = 0.05f;
    const double solid = estimateSolid(list, o).volume;
    EXPECT_NEAR(r.volume(), solid, solid * 0.01);
    // The top and bottom meet at the widest circle: the mesh reaches its radius.
    float widest = 0;
    for (const Facet& f : r.facets)
        for (const Point3& p : f.vertices) widest = std::max(widest, std::hypot(p.x, p.y));
    EXPECT_NEAR(widest, 5.0f, 0.15f);
}

TEST(HeightMapStl, RotaryBandHasItsBoreAndOutside) {
    EXPECT_EQ(rotarySteps(7), 52);
    EXPECT_EQ(rotarySteps(0.1), 3600);
    const ObjectList list = listOf(bandAroundY(8.0f, 10.0f, 1.0f));
    Recorder r;
    ASSERT_TRUE(writeHeightMapMesh(list, HeightMapKind::Rotary, {2.0, 0.1}, r).ok());
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
    float lo = 1e9f, hi = 0;
    for (const Facet& f : r.facets)
        for (const Point3& p : f.vertices) {
            const float d = std::hypot(p.x, p.z);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    EXPECT_NEAR(lo, 8.0f, 0.05f);
    EXPECT_NEAR(hi, 10.0f, 0.05f);
    // The slices sample y = -1 .. 0.9: the mesh is one Y step shorter than the band.
    const double solid = std::numbers::pi * (100 - 64) * (2 - 0.1);
    EXPECT_NEAR(r.volume(), solid, solid * 0.01);
}

// A bar through the axis: every ray leaves it once, and its inner surface is the axis.
TEST(HeightMapStl, RotaryBarAroundTheAxisIsSolidToTheAxis) {
    const ObjectList list = listOf(test::box({-2, -1, -2}, {2, 1, 2}));
    Recorder r;
    ASSERT_TRUE(writeHeightMapMesh(list, HeightMapKind::Rotary, {1.0, 0.1}, r).ok());
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
    const double solid = 4 * 4 * (2 - 0.1);
    EXPECT_NEAR(r.volume(), solid, solid * 0.01);
}

// The support mesh is the outer surface of 0.1 mm slabs across X: one closed surface, facing
// out, whose volume is the solid's to within the slabs' and cells' error, written as one
// well-formed file in either format.
TEST(HeightMapStl, SupportIsTheClosedSurfaceOfItsSlabs) {
    const ObjectList list =
        listOf(test::sphere({1, 0, 0}, 3.0f), test::box({-4, -4, -4}, {0, 0, -2}));
    Recorder r;
    ASSERT_TRUE(writeHeightMapMesh(list, HeightMapKind::Support, {}, r).ok());
    EXPECT_EQ(r.begun, 1);
    EXPECT_EQ(r.ended, 1);
    std::string why;
    EXPECT_TRUE(r.closed(&why)) << why;
    EstimateOptions o;
    o.cell = 0.05f;
    const double solid = estimateSolid(list, o).volume;
    EXPECT_NEAR(r.volume(), solid, solid * 0.01);
    // Exactly the slabs' volume: the regions of the slices, each 0.1 mm thick.
    SliceJob job;
    job.thickness = 0.1;
    job.xy = 0.05;
    job.frame = SliceFrame::AcrossX;
    std::stringstream slc(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(sliceObjects(list, job, slc).status.ok());
    const std::string sliced = slc.str();
    auto file = readSlc({reinterpret_cast<const uint8_t*>(sliced.data()), sliced.size()});
    ASSERT_TRUE(file.ok());
    double slabs = 0;
    for (const SlcLayer& layer : file->layers)
        for (const std::vector<SlcPoint>& ring : regionRings(layer))
            for (size_t i = 0; i < ring.size(); ++i) {
                const SlcPoint &p = ring[i], &q = ring[(i + 1) % ring.size()];
                slabs += (double{p.x} * q.y - double{q.x} * p.y) / 2 * 0.1;
            }
    EXPECT_NEAR(r.volume(), slabs, slabs * 1e-4);
    // Flat facets lie on the slice planes, whole multiples of 0.1 mm in X.
    for (const Facet& f : r.facets) {
        if (std::fabs(f.normal.x) < 0.999f) continue;
        for (const Point3& p : f.vertices) EXPECT_NEAR(p.x * 10, std::round(p.x * 10), 1e-3);
    }

    std::stringstream ascii, binary;
    ASSERT_TRUE(writeHeightMapStl(list, HeightMapKind::Support, {}, true, ascii).ok());
    ASSERT_TRUE(writeHeightMapStl(list, HeightMapKind::Support, {}, false, binary).ok());
    const std::string text = ascii.str(), bytes = binary.str();
    EXPECT_EQ(text.rfind("solid Orivanta\r\n", 0), 0u);
    EXPECT_EQ(text.find("solid Orivanta", 1), std::string::npos);
    EXPECT_EQ(text.find("endsolid"), text.size() - 10);
    ASSERT_GE(bytes.size(), 84u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, r.facets.size());
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
}

TEST(HeightMapStl, SameBytesOnOneAndTwoThreadsAndNothingForNoSolid) {
    const ObjectList list =
        listOf(test::sphere({1, 0, 0}, 3.0f), test::box({-4, -4, -4}, {0, 0, -2}));
    for (HeightMapKind kind :
         {HeightMapKind::ThreeAxis, HeightMapKind::Rotary, HeightMapKind::Support}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::string bytes[2];
        for (int t : {1, 2}) {
            std::stringstream out;
            ASSERT_TRUE(writeHeightMapStl(list, kind,
                                          {kind == HeightMapKind::Rotary ? 3.0 : 0.2, 0.2}, false,
                                          out, {}, t)
                            .ok());
            bytes[t - 1] = out.str();
        }
        EXPECT_GT(bytes[0].size(), 84u);
        EXPECT_EQ(bytes[0], bytes[1]);
        std::stringstream out;
        EXPECT_EQ(writeHeightMapStl(ObjectList{}, kind, {1, 1}, true, out).code(),
                  StatusCode::NothingToDo);
        EXPECT_TRUE(out.str().empty());
    }
    std::stringstream out;
    EXPECT_EQ(writeHeightMapStl(list, HeightMapKind::ThreeAxis, {0, 0.1}, true, out).code(),
              StatusCode::BadArgument);
}

}  // namespace
}  // namespace orv
