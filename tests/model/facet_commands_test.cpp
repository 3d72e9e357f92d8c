#include "model/facet_commands.h"

#include <gtest/gtest.h>
#include <map>

#include "model/objects.h"

namespace orv {
namespace {

struct FacetDoc : ::testing::Test {
    Document doc;
    FacetObject* add(std::vector<Point3> points, std::vector<uint32_t> sizes,
                     std::vector<uint32_t> indices) {
        auto f = std::make_unique<FacetObject>();
        f->setCvs(std::move(points));
        f->faceSizes = std::move(sizes);
        f->faceIndices = std::move(indices);
        return static_cast<FacetObject*>(doc.addObject(std::move(f), true));
    }
    FacetObject* triangle() { return add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}, {0, 1, 2}); }
};

TEST_F(FacetDoc, ShadingChangesOnlyWhatDiffers) {
    FacetObject* f = triangle();
    const int steps = doc.history().current();
    doc.beginStep();
    EXPECT_FALSE(setFacetShading(doc, true));  // already flat: nothing recorded
    EXPECT_EQ(doc.history().current(), steps);
    doc.beginStep();
    EXPECT_TRUE(setFacetShading(doc, false));
    EXPECT_FALSE(f->flatShaded);
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(f->flatShaded);
}

TEST_F(FacetDoc, FlippingTwiceRestoresAndLeavesTwoSteps) {
    FacetObject* f = triangle();
    for (int k = 0; k < 2; ++k) {
        doc.beginStep();
        EXPECT_TRUE(flipFacetNormals(doc));
    }
    EXPECT_EQ(f->orientation, 1);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(f->orientation, -1);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(f->orientation, 1);
}

// The second skin is the first moved and turned over; the border gets a wall of quads so the
// shell is closed. Offset the way the triangle faces, the faces are wound back to face out.
TEST_F(FacetDoc, ExtendToSolidOfATriangle) {
    FacetObject* src = triangle();
    src->flatShaded = false;
    doc.beginStep();
    ASSERT_EQ(extendFacetsToSolid(doc, {0, 0, 1}), 1);
    EXPECT_FALSE(src->visible());
    const auto& s = static_cast<const FacetObject&>(doc.objects()[1]);
    ASSERT_EQ(s.cvCount(), 6);
    EXPECT_EQ(s.cvs[4], (Point3{1, 0, 1}));
    ASSERT_EQ(s.faceSizes, (std::vector<uint32_t>{3, 3, 4, 4, 4}));
    EXPECT_EQ(std::vector<uint32_t>(s.faceIndices.begin(), s.faceIndices.begin() + 6),
              (std::vector<uint32_t>{2, 1, 0, 3, 4, 5}));
    EXPECT_FALSE(s.flatShaded);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.state, objstate::kPicked);
    // Every directed edge has its partner running back.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    size_t at = 0;
    for (uint32_t k : s.faceSizes) {
        for (uint32_t m = 0; m < k; ++m)
            ++edges[{s.faceIndices[at + m], s.faceIndices[at + (m + 1) % k]}];
        at += k;
    }
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(edges.count({e.second, e.first}), 1u) << e.first << "-" << e.second;
    }
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(src->state, objstate::kPicked);
    EXPECT_FALSE(doc.objects()[1].visible());
}

// Offset against the way the faces face, the two skins are exactly as built: the source's
// faces, then the moved ones reversed.
TEST_F(FacetDoc, ExtendToSolidKeepsTheSourcesWinding) {
    triangle();
    ASSERT_EQ(extendFacetsToSolid(doc, {0, 0, -1}), 1);
    const auto& s = static_cast<const FacetObject&>(doc.objects()[1]);
    EXPECT_EQ(std::vector<uint32_t>(s.faceIndices.begin(), s.faceIndices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 5, 4, 3}));
}

TEST_F(FacetDoc, ExtendToSolidLeavesCorruptMeshesAlone) {
    FacetObject* bad = add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}, {0, 1, 7});
    doc.beginStep();
    EXPECT_EQ(extendFacetsToSolid(doc, {0, 0, 1}), 0);
    EXPECT_TRUE(bad->visible());
    EXPECT_EQ(doc.objects().size(), 1u);
}

TEST(FacetSolidArgs, OffsetMustBeFiniteAndNotZero) {
    struct Case {
        double x, y, z;
        bool ok;
    };
    for (const Case& c : {Case{0, 0, 0, false}, Case{0, 0, 0.5, true}, Case{1e9, 0, 0, false},
                          Case{0, -2, 0, true}}) {
        SCOPED_TRACE(c.x + c.y + c.z);
        FacetSolidArgs a{c.x, c.y, c.z};
        EXPECT_EQ(validate(a).ok(), c.ok);
    }
}

}  // namespace
}  // namespace orv
