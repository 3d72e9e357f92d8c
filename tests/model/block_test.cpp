/*
 * Tests block solids made by buildBlock and makeBlock. Closed profile curves lying in the plane of
 * a view's first two axes are extruded along the view's depth axis, with sharp, filleted or
 * chamfered ends of a given radius. The generated side surfaces and end outlines are stored in
 * generatedSides and generatedEnds. Helpers make square profiles with tripled corners and pick
 * view axes. A table then checks surface shapes and depth extents, and other tests cover offset
 * direction, stored fields that can't be used, rebuilding after a read, and the document command
 * with its undo. The BlockDoc fixture adds curves to a Document and marks them picked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "model/blocks.h"
#include "model/design_file.h"

namespace orv {
namespace {

// A 10 mm square in the plane of the view's first two axes, each corner three times so the
// B-spline passes through it; anticlockwise as seen from the depth axis's positive side.
std::vector<Point3> square(const ViewAxes& axes, float side = 10.0f, bool clockwise = false) {
    const float c[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    std::vector<Point3> cvs;
    for (int k = 0; k < 4; ++k) {
        // Clockwise visits corners 0, 3, 2, 1, which reverses the direction but still starts at
        // the origin.
        const int i = clockwise ? (4 - k) % 4 : k;
        Point3 p{};
        p[axes.axis[0]] = c[i][0];
        p[axes.axis[1]] = c[i][1];
        // Three copies of each of four corners give the 12 CVs that later checks expect as
        // columns.
        for (int j = 0; j < 3; ++j) cvs.push_back(p);
    }
    return cvs;
}

ViewAxes topView() {
    // Top view: X across, Y up, Z as depth.
    ViewAxes a;
    a.axis[0] = 0;
    a.axis[1] = 1;
    a.axis[2] = 2;
    return a;
}

ViewAxes frontView() {
    return ViewAxes{};  // X across, Z up, Y depth
}

// Expected shape of one generated surface: its row count and the depth range its CVs cover.
struct Span {
    uint32_t rows;
    float from, to;  // signed world coordinate along the depth axis
};

std::pair<float, float> depthRange(const CvObject& o, int axis) {
    // The starting values are sentinels, so a curve with no CVs returns (1e30, -1e30).
    float lo = 1e30f, hi = -1e30f;
    for (const Point3& p : o.cvs) {
        lo = std::min(lo, p[axis]);
        hi = std::max(hi, p[axis]);
    }
    return {lo, hi};
}

// The wall runs straight along the depth axis between the rounded or cut ends, and the end
// outlines close the solid at its extreme depths.
TEST(Blocks, GeneratedSurfacesFollowTheEndsAndTheDepthAxis) {
    struct Case {
        const char* name;
        ViewAxes axes;
        BlockObject::EndKind front, back;
        float radius, thickness;
        // Surfaces are listed in the order generatedSides is expected to hold them. A sharp end
        // adds no surface.
        std::vector<Span> surfaces;                   // wall first, then back end, then front end
        float backOutlineCorner, frontOutlineCorner;  // across coordinate of the first CV
        float frontDepth;
    };
    // Tracing "fillets, top view" with r 0.5 and thickness 2: the back fillet covers depth 0 to
    // 0.5 in 5 rows, the wall 0.5 to 2.5, and the front fillet 2.5 to 3.0. That puts the front
    // outline at thickness plus 2r, which is 3.
    const Case cases[] = {
        {"sharp, top view",
         topView(),
         BlockObject::kSharp,
         BlockObject::kSharp,
         0.5f,
         2.0f,
         {{2, 0.0f, 2.0f}},
         0.0f,
         0.0f,
         2.0f},
        {"fillets, top view",
         topView(),
         BlockObject::kFillet,
         BlockObject::kFillet,
         0.5f,
         2.0f,
         {{2, 0.5f, 2.5f}, {5, 0.0f, 0.5f}, {5, 2.5f, 3.0f}},
         0.0f,
         0.0f,
         3.0f},
        // The outward offset of the anticlockwise square moves the corner at the origin
        // to (-r, -r).
        {"back chamfer only",
         topView(),
         BlockObject::kSharp,
         BlockObject::kChamfer,
         0.5f,
         2.0f,
         {{2, 0.5f, 2.5f}, {2, 0.0f, 0.5f}},
         0.0f,
         -0.5f,
         2.5f},
        {"front chamfer only",
         topView(),
         BlockObject::kChamfer,
         BlockObject::kSharp,
         0.5f,
         2.0f,
         {{2, 0.0f, 2.0f}, {2, 2.0f, 2.5f}},
         -0.5f,
         0.0f,
         2.5f},
        {"front view grows along -Y",
         frontView(),
         BlockObject::kSharp,
         BlockObject::kSharp,
         0.0f,
         2.0f,
         {{2, -2.0f, 0.0f}},
         0.0f,
         0.0f,
         -2.0f},
        {"radius under 0.001 counts as none",
         topView(),
         BlockObject::kFillet,
         BlockObject::kFillet,
         0.0005f,
         2.0f,
         {{2, 0.0f, 2.0f}},
         0.0f,
         0.0f,
         2.0f},
        {"negative radius counts as none",
         topView(),
         BlockObject::kFillet,
         BlockObject::kChamfer,
         -1.0f,
         2.0f,
         {{2, 0.0f, 2.0f}},
         0.0f,
         0.0f,
         2.0f},
        {"no thickness: ends only",
         topView(),
         BlockObject::kChamfer,
         BlockObject::kChamfer,
         0.5f,
         0.0f,
         {{2, 0.0f, 0.5f}, {2, 0.5f, 1.0f}},
         0.0f,
         0.0f,
         1.0f},
        {"no thickness, sharp: outlines only",
         topView(),
         BlockObject::kSharp,
         BlockObject::kSharp,
         0.5f,
         0.001f,
         {},
         0.0f,
         0.0f,
         0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockArgs args;
        args.frontEnd = c.front;
        args.backEnd = c.back;
        args.radius = c.radius;
        args.thickness = c.thickness;
        // One profile of 12 CVs with resolution 6, which becomes each surface's column resolution.
        auto b = buildBlock({{square(c.axes), 6}}, args, c.axes);
        // d is the depth axis, used for the ranges, and h is the across axis, used for the outline
        // corner.
        const int d = c.axes.axis[2], h = c.axes.axis[0];
        ASSERT_EQ(b->generatedSides.size(), c.surfaces.size());
        for (size_t i = 0; i < c.surfaces.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& s = static_cast<const SurfaceObject&>(b->generatedSides[i]);
            EXPECT_TRUE(s.netValid());
            EXPECT_EQ(s.rows, c.surfaces[i].rows);
            EXPECT_EQ(s.columns, 12u);
            EXPECT_EQ(s.columnClosed, 1u);
            EXPECT_EQ(s.columnResolution, 6u);
            // In this table, two-row surfaces (walls and chamfers) have row resolution 0, and
            // five-row fillets have 4.
            EXPECT_EQ(s.rowResolution, s.rows == 2 ? 0u : 4u);
            EXPECT_EQ(s.orientation, -1);
            const auto [lo, hi] = depthRange(s, d);
            EXPECT_NEAR(lo, c.surfaces[i].from, 1e-6f);
            EXPECT_NEAR(hi, c.surfaces[i].to, 1e-6f);
        }
        // There are always two outlines, back first then front, even when no surfaces are
        // generated.
        ASSERT_EQ(b->generatedEnds.size(), 2u);
        const auto& back = static_cast<const CurveObject&>(b->generatedEnds[0]);
        const auto& front = static_cast<const CurveObject&>(b->generatedEnds[1]);
        EXPECT_EQ(back.closed, 1u);
        EXPECT_EQ(front.resolution, 6u);
        // In the table, a chamfer at one end alone moves the outline at the other end to -r along
        // the across axis.
        EXPECT_NEAR(back.cvs[0][h], c.backOutlineCorner, 1e-5f);
        EXPECT_NEAR(front.cvs[0][h], c.frontOutlineCorner, 1e-5f);
        // The back outline's greatest depth is 0, and the front outline's least depth is the
        // case's frontDepth.
        EXPECT_NEAR(depthRange(back, d).second, 0.0f, 1e-6f);
        EXPECT_NEAR(depthRange(front, d).first, c.frontDepth, 1e-6f);
    }
}

// The offset keeps straight sides straight at the radius: a clockwise square goes inwards.
TEST(Blocks, OffsetFollowsTheProfilesDirection) {
    BlockArgs args;
    args.frontEnd = BlockObject::kChamfer;
    // Only the front end is chamfered, so the wall starts at depth r and its CVs are offset by r.
    args.radius = 1.0;
    args.thickness = 2.0;
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "anticlockwise");
        auto b = buildBlock({{square(topView(), 10.0f, clockwise), 8}}, args, topView());
        const auto& wall = static_cast<const SurfaceObject&>(b->generatedSides[0]);
        float lo = 1e30f, hi = -1e30f;
        // Takes the extremes over both plan axes at once, since the square has the same extent in
        // X and Y.
        for (const Point3& p : wall.cvs) {
            lo = std::min({lo, p.x, p.y});
            hi = std::max({hi, p.x, p.y});
        }
        // The anticlockwise 0 to 10 square grows to -1 to 11. The clockwise one shrinks to 1 to 9.
        EXPECT_NEAR(lo, clockwise ? 1.0f : -1.0f, 1e-5f);
        EXPECT_NEAR(hi, clockwise ? 9.0f : 11.0f, 1e-5f);
    }
}

// Stored fields that make no sense generate nothing, and the block still saves unchanged.
TEST(Blocks, UnusableProfilesAndAxesGenerateNothing) {
    // Fields are set directly instead of through buildBlock, then generate() rebuilds from them.
    auto b = std::make_unique<BlockObject>();
    b->thickness = 2.0f;
    // Each piece is a point count and a resolution, as the makeBlock test's {12, 8} shows, so the
    // five points split 2 + 3. The 2-point piece gives no surface.
    b->pieces = {{2, 8}, {3, 500}};
    b->points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    b->generate();
    // Only the 3-point piece counts, its resolution held to the evaluation limit.
    ASSERT_EQ(b->generatedSides.size(), 1u);
    EXPECT_EQ(static_cast<const SurfaceObject&>(b->generatedSides[0]).columnResolution,
              static_cast<uint32_t>(kMaxEvaluationResolution));
    // {0, 0, 1} uses one axis twice and {0, 1, 7} names an index outside a Point3. Either one
    // clears both generated lists.
    for (auto axes : {std::array<uint32_t, 3>{0, 0, 1}, std::array<uint32_t, 3>{0, 1, 7}}) {
        b->axes = axes;
        b->generate();
        EXPECT_TRUE(b->generatedSides.empty());
        EXPECT_TRUE(b->generatedEnds.empty());
    }
}

// A block read from a design file is the solid it was: the same surfaces and outlines, and
// the record saves again byte for byte.
TEST(Blocks, ReadingRebuildsTheSameSurfaces) {
    BlockArgs args;
    args.frontEnd = BlockObject::kFillet;
    args.backEnd = BlockObject::kChamfer;
    args.radius = 0.75;
    args.thickness = 3.0;
    ObjectList list;
    auto* made = static_cast<BlockObject*>(list.append(buildBlock(
        {{square(frontView()), 8}, {square(frontView(), 4.0f, true), 5}}, args, frontView())));
    // The placement is set after building, so the file must carry it without changing the
    // generated geometry.
    made->placement = Matrix4::translation(1, 2, 3);
    const std::vector<uint8_t> bytes = designBytes(list);
    ReadResult r = readRecords(bytes);
    ASSERT_EQ(r.count, 1);
    ASSERT_FALSE(r.damaged);
    const auto& read = static_cast<const BlockObject&>(r.objects[0]);
    EXPECT_EQ(read.thickness, 3.0f);
    EXPECT_EQ(read.radius, 0.75f);
    EXPECT_EQ(read.frontEnd, BlockObject::kFillet);
    EXPECT_EQ(read.backEnd, BlockObject::kChamfer);
    ASSERT_EQ(read.generatedSides.size(), made->generatedSides.size());
    ASSERT_EQ(read.generatedEnds.size(), made->generatedEnds.size());
    // Each profile gets a wall plus one surface for each of its non-sharp ends, so two profiles
    // give 2 × 3.
    ASSERT_EQ(read.generatedSides.size(), 6u);
    for (size_t i = 0; i < read.generatedSides.size(); ++i) {
        const auto& a = static_cast<const SurfaceObject&>(read.generatedSides[i]);
        const auto& e = static_cast<const SurfaceObject&>(made->generatedSides[i]);
        EXPECT_EQ(a.cvs, e.cvs) << i;
        EXPECT_EQ(a.rows, e.rows) << i;
        EXPECT_EQ(a.columnResolution, e.columnResolution) << i;
    }
    for (size_t i = 0; i < read.generatedEnds.size(); ++i)
        EXPECT_EQ(static_cast<const CurveObject&>(read.generatedEnds[i]).cvs,
                  static_cast<const CurveObject&>(made->generatedEnds[i]).cvs)
            << i;
    // Writing the read block again must reproduce the saved bytes exactly.
    EXPECT_EQ(designBytes(r.objects), bytes);
    EXPECT_EQ(read.boundingBox(Matrix4::identity()).lo, made->boundingBox(Matrix4::identity()).lo);
    EXPECT_EQ(read.boundingBox(Matrix4::identity()).hi, made->boundingBox(Matrix4::identity()).hi);
}

struct BlockDoc : ::testing::Test {
    Document doc;
    // Adds a curve to the document and then sets its state, picked by default, so tests control
    // which curves makeBlock sees.
    CurveObject* add(std::vector<Point3> cvs, int state = objstate::kPicked) {
        auto c = std::make_unique<CurveObject>();
        c->setCvs(std::move(cvs));
        auto* added = static_cast<CurveObject*>(doc.addObject(std::move(c), true));
        added->state = state;
        return added;
    }
};

TEST_F(BlockDoc, CurvesOfTwoCvsOrLessAreLeftAlone) {
    CurveObject* line = add({{0, 0, 0}, {5, 0, 0}});
    // Of the three objects, only the two-CV line is both a picked curve and too short. The square
    // isn't picked, and the surface isn't a curve.
    add(square(topView()), objstate::kNormal);  // not picked
    doc.addObject(test::makeSurface(), true);
    const std::vector<uint8_t> before = designBytes(doc.objects());
    doc.beginStep();
    // With nothing usable, no block is made, the file bytes stay the same, and the line remains
    // picked.
    EXPECT_EQ(makeBlock(doc, BlockArgs{}, topView()), nullptr);
    EXPECT_EQ(designBytes(doc.objects()), before);
    EXPECT_EQ(line->state, objstate::kPicked);
}

TEST_F(BlockDoc, QualifyingCurvesBecomeTheProfilesAndComeBackByUndo) {
    // The new block must take the document's current layer.
    doc.currentLayer = 4;
    CurveObject* outer = add(square(topView(), 10.0f));
    CurveObject* line = add({{0, 0, 0}, {5, 0, 0}});
    CurveObject* hole = add(square(topView(), 4.0f, true));
    // The hole's resolution carries into its piece, {12, 3}. The outer square keeps the curve
    // default, which the test expects to be 8.
    hole->resolution = 3;
    const size_t before = doc.objects().size();
    doc.beginStep();
    BlockArgs args;
    args.thickness = 2.0;
    BlockObject* b = makeBlock(doc, args, topView());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, objstate::kPicked);
    EXPECT_EQ(b->layer, 4);
    ASSERT_EQ(b->pieces.size(), 2u);
    EXPECT_EQ(b->pieces[0], (BlockObject::Piece{12, 8}));
    EXPECT_EQ(b->pieces[1], (BlockObject::Piece{12, 3}));
    EXPECT_EQ(b->generatedSides.size(), 2u);
    // With the default sharp ends there is one wall per profile, and each profile adds a back and
    // a front outline.
    EXPECT_EQ(b->generatedEnds.size(), 4u);
    // The profiles used are hidden. The two-CV line isn't used and keeps its picked state.
    EXPECT_FALSE(outer->visible());
    EXPECT_FALSE(hole->visible());
    EXPECT_EQ(line->state, objstate::kPicked);
    // Undo must show the profiles again as picked. Counting objects with state >= 0 must give the
    // total from before the block was made.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(outer->state, objstate::kPicked);
    EXPECT_EQ(hole->state, objstate::kPicked);
    size_t shown = 0;
    doc.objects().forEach([&](const ModelObject& o) { shown += o.state >= 0; });
    EXPECT_EQ(shown, before);
}

}  // namespace
}  // namespace orv
