#include "tools/gem_cuts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "base/file_io.h"
#include "model/design_file.h"

namespace orv::gems {
namespace {

// Carats of a diamond of `volume` mm3: 3.52 g/cm3, 0.2 g to the carat.
double carats(double volume) {
    return volume * 3.52e-3 / 0.2;
}

struct Extent {
    double length, width, depth;
};
Extent extent(const Polyhedron& p) {
    Vec lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const Vec& v : p.points)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    return {hi[1] - lo[1], hi[0] - lo[0], hi[2] - lo[2]};
}

// The shipped file is what the generator writes today; ORV_REGENERATE=1 rewrites it (then
// look at the stones before committing it).
TEST(GemLibrary, ShippedFileIsWhatTheGeneratorWrites) {
    const std::filesystem::path shipped = std::filesystem::path(ORV_SOURCE_DIR) / "data/gemlib";
    const std::vector<uint8_t> made = libraryBytes();
    if (const char* r = std::getenv("ORV_REGENERATE"); r && std::string(r) == "1") {
        ASSERT_TRUE(writeFileBytes(shipped, made).ok());
    }
    auto bytes = readFile(shipped);
    ASSERT_TRUE(bytes.ok());
    EXPECT_TRUE(*bytes == made) << "data/gemlib differs from make_gemlib's output";
    // And twice in one run the same bytes.
    EXPECT_TRUE(libraryBytes() == made);
}

// Every edge of every stone is met once in each direction: closed, consistently wound.
TEST(GemLibrary, EveryStoneIsClosedAndWoundOutwards) {
    for (const CutInfo& cut : cutTable()) {
        SCOPED_TRACE(cut.entry);
        const Polyhedron p = buildCut(cut.entry);
        ASSERT_GE(p.faces.size(), 8u);
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (const auto& f : p.faces)
            for (size_t i = 0; i < f.size(); ++i) ++edges[{f[i], f[(i + 1) % f.size()]}];
        for (const auto& [e, n] : edges) {
            EXPECT_EQ(n, 1) << e.first << "-" << e.second;
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << e.first << "-" << e.second;
        }
        EXPECT_GT(volume(p), 0.0);
    }
}

TEST(GemLibrary, RoundBrilliantOfSixAndAHalfMillimetresWeighsOneCarat) {
    const Polyhedron p = buildCut(0);
    const Extent e = extent(p);
    EXPECT_NEAR(e.width, 2.0, 0.01);  // girdle diameter 2 mm at scale 1
    const double depth = e.depth / e.width;
    EXPECT_GT(depth, 0.57);
    EXPECT_LT(depth, 0.63);
    const double scale = 6.5 / 2.0;
    EXPECT_NEAR(carats(volume(p) * scale * scale * scale), 1.0, 0.03);
    // 57 facets and the girdle's 64.
    EXPECT_EQ(p.faces.size(), 57u + 64u);
}

// The trade's estimate from length, width and depth with the factor published for the
// shape; the stone's own volume must come within 8 % of it.
TEST(GemLibrary, FancyCutsWeighWhatTheTradeEstimates) {
    struct Case {
        uint32_t entry;
        double length, width;  // documented calibrated size
        double factor;
        bool averageWidth;  // the tapered baguette: the mean of its two widths
    };
    const Case cases[] = {
        {1, 10.0, 5.0, 0.0058, false},  // marquise 2:1
        {2, 8.0, 5.0, 0.0059, false},   // pear 1.6:1
        {3, 6.0, 6.0, 0.0059, false},   // heart
        {4, 7.0, 5.0, 0.0090, false},   // emerald 1.4:1
        {5, 5.0, 2.5, 0.00915, true},   // tapered baguette 3 to 2 mm
        {7, 8.0, 6.0, 0.0062, false},   // oval
        {8, 4.0, 4.0, 0.0083, false},   // princess
        {9, 6.0, 6.0, 0.0057, false},   // trillion: its box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const Polyhedron p = buildCut(c.entry);
        const Extent e = extent(p);
        if (!c.averageWidth) {
            EXPECT_NEAR(e.length, c.length, 0.5);
            EXPECT_NEAR(e.width, c.width, 0.5);
        }
        const double length = c.entry == 9 ? e.length : c.length;
        const double width = c.entry == 9 ? e.width : c.width;
        const double trade = length * width * e.depth * c.factor;
        EXPECT_NEAR(carats(volume(p)) / trade, 1.0, 0.08) << carats(volume(p)) << " ct";
    }
}

// What the programs read: every entry a valid facet object of the list's material, stored
// divided by the list's scale.
TEST(GemLibrary, ReadsBackAsTheListExpects) {
    const std::vector<uint8_t> bytes = libraryBytes();
    ReadResult r = readRecords(bytes);
    ASSERT_EQ(r.count, 10);
    EXPECT_FALSE(r.damaged);
    for (const CutInfo& cut : cutTable()) {
        SCOPED_TRACE(cut.entry);
        const ModelObject& o = r.objects[cut.entry];
        ASSERT_EQ(o.classNumber(), kClassFacet);
        EXPECT_TRUE(o.visible());
        EXPECT_EQ(o.materialName, cut.name);
        BoundingBox b = o.boundingBox(Matrix4::scaling(static_cast<float>(cut.scale[0]),
                                                       static_cast<float>(cut.scale[1]),
                                                       static_cast<float>(cut.scale[2])));
        const Extent e = extent(buildCut(cut.entry));
        EXPECT_NEAR(b.hi.x - b.lo.x, e.width, 1e-4);
        EXPECT_NEAR(b.hi.y - b.lo.y, e.length, 1e-4);
    }
}

}  // namespace
}  // namespace orv::gems
