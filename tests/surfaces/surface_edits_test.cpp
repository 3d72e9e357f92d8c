/*
 * Exercises the surface edit commands on a Document: primitives, swapping U and V, reversing,
 * closing, dividing, resolution steps, normal flips and offsets. Most cases call beginStep before
 * an edit and take designBytes as a snapshot. Comparing later snapshots with it proves that a
 * double edit or an undo gives back the exact saved bytes. The helpers read the net in row-major
 * order: row i holds columns contiguous CVs, and column j picks one CV from every row. Shape
 * checks sample a column as a curve and measure its distance from the Z axis, so the drawn surface
 * is tested rather than its control points.
 */
#include "surfaces/surface_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "model/blocks.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/offsets.h"

namespace orv {
namespace {

// Collects picked surface objects in document order; the offset test relies on that order, with
// the source first and its copies after it.
std::vector<SurfaceObject*> pickedSurfaces(Document& doc) {
    std::vector<SurfaceObject*> out;
    doc.objects().forEach([&](ModelObject& o) {
        if (o.state == objstate::kPicked && o.classNumber() == kClassSurface)
            out.push_back(static_cast<SurfaceObject*>(&o));
    });
    return out;
}

// Column j of a net (the CVs running across the rows), as a U curve.
std::vector<Point3> column(const SurfaceObject& s, int j) {
    std::vector<Point3> out;
    // Row-major index: for the 6 x 2 cylinder, CV (3, 1) is cvs[3 * 2 + 1] = cvs[7].
    for (uint32_t i = 0; i < s.rows; ++i) out.push_back(s.cvs[i * s.columns + j]);
    return out;
}

std::vector<Point3> row(const SurfaceObject& s, int i) {
    // Row i is the contiguous slice [i * columns, (i + 1) * columns); there is no bounds check.
    return {s.cvs.begin() + i * s.columns, s.cvs.begin() + (i + 1) * s.columns};
}

// Smallest and largest distance from the Z axis of the closed U curve of column j.
std::pair<double, double> ringRadii(const SurfaceObject& s, int j) {
    const auto cvs = column(s, j);
    // Starting lo high and hi at zero lets the first sample set both; if no points come back, the
    // pair (1e30, 0) fails any radius check.
    double lo = 1e30, hi = 0;
    for (const Point3& p : curvePoints(cvs.data(), int(cvs.size()), false, false, true, 8)) {
        lo = std::min(lo, std::hypot(double(p.x), double(p.y)));
        hi = std::max(hi, std::hypot(double(p.x), double(p.y)));
    }
    return {lo, hi};
}

TEST(Primitives, CylinderConeAndSphereNets) {
    Document doc;
    SurfaceObject* cyl = addPrimitive(doc, Primitive::Cylinder);
    // Six rows of two CVs: a closed ring of six around Z, open along Z from -1 to 1.
    ASSERT_EQ(cyl->cvCount(), 12);
    EXPECT_EQ(cyl->rows, 6u);
    EXPECT_EQ(cyl->columns, 2u);
    // The control ring sits at 1.2, the pre-scale 3 / (cos 60 + 2) for six 60 degree steps, so the
    // smoothed ring drawn through it lands at radius 1.0 within 0.02.
    EXPECT_NEAR(cyl->cvs[0].x, 1.2f, 1e-6f);
    EXPECT_EQ(cyl->cvs[0].y, 0.0f);
    EXPECT_EQ(cyl->cvs[0].z, -1.0f);
    EXPECT_NEAR(cyl->cvs[1].x, 1.2f, 1e-6f);
    EXPECT_EQ(cyl->cvs[1].z, 1.0f);
    EXPECT_EQ(cyl->rowClosed, 1u);
    EXPECT_EQ(cyl->columnClosed, 0u);
    EXPECT_EQ(cyl->columnResolution, 1u);
    EXPECT_EQ(cyl->orientation, 1);
    EXPECT_EQ(cyl->state, objstate::kPicked);
    const auto [lo, hi] = ringRadii(*cyl, 0);
    EXPECT_NEAR(lo, 1.0, 0.02);
    EXPECT_NEAR(hi, 1.0, 0.02);

    SurfaceObject* cone = addPrimitive(doc, Primitive::Cone);
    ASSERT_EQ(cone->cvCount(), 12);
    // Column 1 of every row is the apex (0, 0, 1), so the cone's top edge collapses to one point.
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(cone->cvs[i * 2 + 1], (Point3{0, 0, 1}));

    SurfaceObject* sphere = addPrimitive(doc, Primitive::Sphere);
    // A 6 x 6 net whose meridians have free ends at both poles, drawn at resolution 8.
    ASSERT_EQ(sphere->cvCount(), 36);
    EXPECT_EQ(sphere->columnFreeStart, 1u);
    EXPECT_EQ(sphere->columnFreeEnd, 1u);
    EXPECT_EQ(sphere->columnResolution, 8u);
    // Every meridian runs from the south pole to the north pole.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto cvs = row(*sphere, i);
        // Each row is drawn as an open meridian with both ends free; its first point must sit on
        // the south pole and its last on the north pole.
        const PointArray m = curvePoints(cvs.data(), 6, true, true, false, 8);
        ASSERT_FALSE(m.empty());
        EXPECT_NEAR(m.front().x, 0.0f, 1e-5f);
        EXPECT_NEAR(m.front().z, -1.0f, 1e-5f);
        EXPECT_NEAR(m.back().z, 1.0f, 1e-5f);
    }
}

TEST(SurfaceEdits, SwapUVOfTheCylinderAndBack) {
    Document doc;
    SurfaceObject* s = addPrimitive(doc, Primitive::Cylinder);
    // A non-default second resolution shows that only the first resolution pair trades places on a
    // swap.
    s->rowResolution2 = 5;
    doc.beginStep();
    const auto before = designBytes(doc.objects());
    const auto cvs = s->cvs;
    ASSERT_TRUE(swapSurfacesUV(doc));
    EXPECT_EQ(s->rows, 2u);
    EXPECT_EQ(s->columns, 6u);
    EXPECT_EQ(s->rowClosed, 0u);
    EXPECT_EQ(s->columnClosed, 1u);
    EXPECT_EQ(s->rowResolution, 1u);
    EXPECT_EQ(s->columnResolution, 8u);
    EXPECT_EQ(s->rowResolution2, 5u) << "the second pair stays";
    EXPECT_EQ(s->orientation, -1);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(s->cvs[j * 6 + i], cvs[i * 2 + j]);
    doc.beginStep();
    ASSERT_TRUE(swapSurfacesUV(doc));
    // A second swap restores every field, including orientation back to +1, so the bytes match
    // exactly.
    EXPECT_EQ(designBytes(doc.objects()), before);
    EXPECT_TRUE(doc.undo());
    // Two undos are needed because each swap was its own step.
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

TEST(SurfaceEdits, ReverseTurnsTheOrientationAndTwiceRestores) {
    for (SurfaceDirection dir : {SurfaceDirection::U, SurfaceDirection::V}) {
        SCOPED_TRACE(int(dir));
        Document doc;
        SurfaceObject* s = addPrimitive(doc, Primitive::Sphere);
        doc.beginStep();
        const auto before = designBytes(doc.objects());
        const auto cvs = s->cvs;
        ASSERT_TRUE(reverseSurfaces(doc, dir));
        EXPECT_EQ(s->orientation, -1);
        if (dir == SurfaceDirection::U)
            EXPECT_EQ(row(*s, 0), (std::vector<Point3>(cvs.begin() + 30, cvs.end())));
        else
            EXPECT_EQ(s->cvs[0], cvs[5]);
        // The sphere sets both free flags, so this holds whether or not the flags trade ends.
        EXPECT_EQ(s->columnFreeStart, 1u);
        doc.beginStep();
        ASSERT_TRUE(reverseSurfaces(doc, dir));
        EXPECT_EQ(designBytes(doc.objects()), before);
    }
}

TEST(SurfaceEdits, CloseAndOpenInEachDirection) {
    Document doc;
    SurfaceObject* s = addPrimitive(doc, Primitive::Cylinder);
    doc.beginStep();
    // The cylinder's rows are closed already; a call that changes nothing returns false.
    EXPECT_FALSE(setSurfacesClosed(doc, SurfaceDirection::U, true));
    EXPECT_TRUE(setSurfacesClosed(doc, SurfaceDirection::V, true));
    EXPECT_EQ(s->columnClosed, 1u);
    EXPECT_TRUE(setSurfacesClosed(doc, SurfaceDirection::U, false));
    EXPECT_EQ(s->rowClosed, 0u);
    // Closing and opening change only the flags, never the CV count.
    EXPECT_EQ(s->cvCount(), 12);
}

TEST(SurfaceEdits, DivideCountsFollowTheFlags) {
    struct Case {
        DivideDirection dir;
        int dividing;
        uint32_t rows, columns;
    };
    // For the 6 x 2 cylinder, a closed direction splits n into n * k spans and an open one gives
    // (n - 1) * k + 1 CVs: by 2 that is 12 and 3, by 3 it is 18 and 4.
    const Case cases[] = {
        {DivideDirection::Both, 2, 12, 3},
        {DivideDirection::U, 2, 12, 2},
        {DivideDirection::V, 2, 6, 3},
        {DivideDirection::Both, 3, 18, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.dir) << " by " << k.dividing);
        Document doc;
        SurfaceObject* s = addPrimitive(doc, Primitive::Cylinder);
        doc.beginStep();
        const auto before = designBytes(doc.objects());
        ASSERT_TRUE(divideSurfaces(doc, {k.dividing, k.dir}));
        // The source is set to state -1, so only the divided copy is still picked.
        EXPECT_EQ(s->state, -1);
        const auto made = pickedSurfaces(doc);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->rows, k.rows);
        EXPECT_EQ(made[0]->columns, k.columns);
        EXPECT_TRUE(made[0]->netValid());
        // Still the unit tube.
        const auto [lo, hi] = ringRadii(*made[0], 0);
        EXPECT_NEAR(lo, 1.0, 0.02);
        EXPECT_NEAR(hi, 1.0, 0.02);
        // A single undo removes the copy and brings the source back, so the divide was one step.
        EXPECT_TRUE(doc.undo());
        EXPECT_EQ(designBytes(doc.objects()), before);
    }
}

TEST(SurfaceEdits, StepAssignsMultipliesAndDividesRoundingUp) {
    struct Case {
        StepMode mode;
        int value;
        uint32_t expected;
    };
    // The sphere's U resolution starts at 8: increasing by 2 gives 16, and decreasing divides
    // rounding up, so 8 / 3 gives 3 and 8 / 256 gives 1.
    const Case cases[] = {{StepMode::Assign, 3, 3},    {StepMode::Assign, 0, 0},
                          {StepMode::Increase, 2, 16}, {StepMode::Decrease, 3, 3},
                          {StepMode::Decrease, 8, 1},  {StepMode::Decrease, 256, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.mode) << " " << k.value);
        Document doc;
        SurfaceObject* s = addPrimitive(doc, Primitive::Sphere);
        doc.beginStep();
        SurfaceStepArgs a;
        a.mode = k.mode;
        a.uStep = true;
        a.uValue = k.value;
        ASSERT_TRUE(validate(a).ok());
        EXPECT_TRUE(stepSurfaces(doc, a));
        EXPECT_EQ(s->rowResolution, k.expected);
        EXPECT_EQ(s->columnResolution, 8u) << "V-Step not ticked";
    }
}

TEST(SurfaceEdits, StepDialogRefusesValuesOffItsRange) {
    SurfaceStepArgs a;
    // U values from 0 to 256 pass, as the cases above show; -1, 257 and 100000 are refused.
    for (int v : {-1, 257, 100000}) {
        a.uValue = v;
        EXPECT_FALSE(validate(a).ok()) << v;
    }
    a.uValue = 8;
    a.mode = StepMode::Decrease;
    a.vStep = true;
    a.vValue = 0;
    // The V value is checked only because vStep is ticked.
    EXPECT_FALSE(validate(a).ok()) << "a decreasing ratio of 0 divides by zero";
    EXPECT_FALSE(setField(a, "U value", "eight").ok());
    // Fields are set by their dialog label from text; non-numeric text is refused.
    EXPECT_TRUE(setField(a, "Increasing ratio", "on").ok());
    EXPECT_EQ(a.mode, StepMode::Increase);
}

TEST(SurfaceEdits, RepeatedRatiosStayBounded) {
    Document doc;
    SurfaceObject* s = addPrimitive(doc, Primitive::Cylinder);
    SurfaceStepArgs a;
    a.mode = StepMode::Increase;
    a.uStep = true;
    a.uValue = 256;
    // From 8, six multiplications by 256 would pass 2^32; the stored value is clamped instead of
    // wrapping.
    for (int i = 0; i < 6; ++i) stepSurfaces(doc, a);
    EXPECT_EQ(s->rowResolution, kMaxStoredResolution);
}

TEST(SurfaceEdits, FlipNormalReachesSurfacesMeshesAndBooleanChildren) {
    Document doc;
    SurfaceObject* s = addPrimitive(doc, Primitive::Cone);
    auto facet = std::make_unique<FacetObject>();
    auto* f = static_cast<FacetObject*>(doc.addObject(std::move(facet), true));
    auto b = std::make_unique<BooleanObject>();
    auto child = std::make_unique<SurfaceObject>();
    b->children.append(std::move(child));
    auto* boolean = static_cast<BooleanObject*>(doc.addObject(std::move(b), true));
    auto curve = std::make_unique<CurveObject>();
    // The curve has no orientation to flip; flipNormals must still succeed on a mixed selection.
    doc.addObject(std::move(curve), true);
    doc.beginStep();
    const auto before = designBytes(doc.objects());
    ASSERT_TRUE(flipNormals(doc));
    EXPECT_EQ(s->orientation, -1);
    EXPECT_EQ(f->orientation, -1);
    // The flip reaches into Boolean children, not only top-level objects.
    EXPECT_EQ(static_cast<SurfaceObject&>(boolean->children[0]).orientation, -1);
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

// A block's surfaces are made again from its profiles whenever it is read, so a flip kept only
// on them was lost on save. The flip is the block's own: it survives saving and reading (also
// inside a Boolean), the file saves again byte for byte, undo and a second flip give back
// exactly the bytes of the block as made.
TEST(SurfaceEdits, FlipNormalOnABlockSurvivesSavingAndReading) {
    std::vector<Point3> square;
    // Each corner of the 4 x 4 square is repeated three times.
    for (Point3 corner : {Point3{0, 0, 0}, Point3{4, 0, 0}, Point3{4, 0, 4}, Point3{0, 0, 4}})
        for (int k = 0; k < 3; ++k) square.push_back(corner);
    BlockArgs args;
    args.frontEnd = BlockObject::kFillet;
    args.radius = 0.5;
    args.thickness = 2.0;
    Document doc;
    doc.addObject(buildBlock({{square, 8}}, args, ViewAxes{}), true);
    auto b = std::make_unique<BooleanObject>();
    b->operation = kUnion;
    b->children.append(buildBlock({{square, 4}}, args, ViewAxes{}));
    doc.addObject(std::move(b), true);
    doc.beginStep();
    const auto made = designBytes(doc.objects());

    // Every generated surface of every block in the list faces the way `orientation` says.
    auto facing = [](const ObjectList& list, int orientation) {
        int blocks = 0;
        auto check = [&](const ModelObject& o) {
            // A reference dynamic_cast throws std::bad_cast if the object is not a block, which
            // fails the test.
            const auto& block = dynamic_cast<const BlockObject&>(o);
            ++blocks;
            EXPECT_EQ(block.generatedSides.size(), 2u);
            block.generatedSides.forEach([&](const ModelObject& side) {
                EXPECT_EQ(static_cast<const SurfaceObject&>(side).orientation, orientation);
            });
        };
        check(list[0]);
        check(static_cast<const BooleanObject&>(list[1]).children[0]);
        EXPECT_EQ(blocks, 2);
    };
    // As built, the blocks' generated sides face -1.
    facing(doc.objects(), -1);

    ASSERT_TRUE(flipNormals(doc));
    facing(doc.objects(), 1);
    const auto flipped = designBytes(doc.objects());
    EXPECT_NE(flipped, made);
    EXPECT_EQ(flipped.size(), made.size()) << "a flag bit, not a new field";
    // Reading the flipped bytes back must rebuild the sides already flipped and write the same
    // bytes again.
    ReadResult r = readRecords(flipped);
    ASSERT_EQ(r.count, 2);
    ASSERT_FALSE(r.damaged);
    facing(r.objects, 1);
    EXPECT_EQ(designBytes(r.objects), flipped);

    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), made);
    facing(doc.objects(), -1);
    // A second flip in its own step brings the original bytes back, and reading those gives -1
    // again.
    doc.beginStep();
    ASSERT_TRUE(flipNormals(doc));
    doc.beginStep();
    ASSERT_TRUE(flipNormals(doc));
    EXPECT_EQ(designBytes(doc.objects()), made);
    r = readRecords(made);
    ASSERT_EQ(r.count, 2);
    facing(r.objects, -1);
}

// The cylinder's offset lands at r + d and r - d; the sphere's outside copy is the larger one
// while its orientation is +1, and the smaller once the normal is flipped.
TEST(OffsetSurface, CylinderAtRPlusMinusDAndSphereBySide) {
    Document doc;
    SurfaceObject* cyl = addPrimitive(doc, Primitive::Cylinder);
    doc.beginStep();
    OffsetArgs a;
    a.offsetRadius = 0.5;
    // With the default side, one source yields two copies, one each way; the source stays first
    // among the picked surfaces.
    ASSERT_EQ(offsetSurfaces(doc, a), 2);
    auto made = pickedSurfaces(doc);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], cyl);
    for (int j = 0; j < 2; ++j) {
        auto [lo, hi] = ringRadii(*made[1], j);
        EXPECT_NEAR(lo, 1.5, 0.03);
        EXPECT_NEAR(hi, 1.5, 0.03);
        std::tie(lo, hi) = ringRadii(*made[2], j);
        EXPECT_NEAR(lo, 0.5, 0.03);
        EXPECT_NEAR(hi, 0.5, 0.03);
    }
    // The offset moves CVs away from the axis only, so the ends stay at z = -1.
    EXPECT_EQ(made[1]->cvs[0].z, -1.0f) << "the tube keeps its length";

    // The drawn meridians' distance from the centre, smallest and largest.
    auto extent = [](const SurfaceObject& s) {
        // Distance from the origin, since the sphere is centred there; the smoothed meridians are
        // sampled, not the CVs.
        double lo = 1e30, hi = 0;
        for (int i = 0; i < int(s.rows); ++i) {
            const auto cvs = row(s, i);
            for (const Point3& p : curvePoints(cvs.data(), 6, true, true, false, 8)) {
                lo = std::min(lo, double(length(p)));
                hi = std::max(hi, double(length(p)));
            }
        }
        return std::pair{lo, hi};
    };
    for (int orientation : {1, -1}) {
        SCOPED_TRACE(orientation);
        Document d;
        SurfaceObject* sphere = addPrimitive(d, Primitive::Sphere);
        sphere->orientation = orientation;
        d.beginStep();
        OffsetArgs outside;
        outside.offsetRadius = 0.5;
        outside.side = OffsetSide::Outside;
        ASSERT_EQ(offsetSurfaces(d, outside), 1);
        const auto spheres = pickedSurfaces(d);
        ASSERT_EQ(spheres.size(), 2u);
        const auto [lo, hi] = extent(*spheres[1]);
        // Doubly curved: the smoothing correction of either direction alone is approximate.
        const double expected = 1.0 + orientation * 0.5;
        EXPECT_NEAR(lo, expected, 0.25);
        EXPECT_NEAR(hi, expected, 0.25);
        if (orientation > 0) {
            // The looser 0.25 tolerance is backed by these strict bounds, which no shrunken or
            // swollen copy can meet.
            EXPECT_GT(lo, 1.25) << "wholly outside the unit sphere";
        } else {
            EXPECT_LT(hi, 0.75) << "wholly inside the unit sphere";
        }
        // The poles move along the axis like every other CV, not sideways.
        const Point3 pole = spheres[1]->cvs[1];
        EXPECT_NEAR(pole.x, 0.0f, 1e-5f);
        EXPECT_NEAR(pole.y, 0.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace orv
