/*
 * Tests for the transform dialog and for applying a matrix to a document. TransformArgs is turned
 * into a world matrix through the front view's axes, and the cases check where points land. Other
 * tests check that the row buttons exclude each other and that validation rejects bad values. The
 * rest check that applyTransform moves picked objects whole but only the picked CVs of unpicked
 * curves, as one undo step, and that it can scale about each object's own origin.
 */
#include <gtest/gtest.h>

#include "../model/fixtures.h"
#include "model/object_commands.h"
#include "ops/transform.h"

namespace orv {
namespace {

// Every case maps screen values through these axes: screen right is X, up is Z, and toward the
// viewer is -Y.
const ViewAxes kFront = dominantAxes(directionRotation(1));

void expectNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST(TransformDialog, ScreenValuesBecomeWorldMotion) {
    struct Case {
        const char* what;
        TransformArgs args;
        Point3 in, out;
    };
    // Each case starts from default arguments, which have the Move row alone, so it only sets the
    // fields it changes.
    auto with = [](auto f) {
        TransformArgs a;
        f(a);
        return a;
    };
    const Case cases[] = {
        {"move right",
         with([](TransformArgs& a) {
             a.move = {2, 0, 0};
         }),
         {0, 0, 0},
         {2, 0, 0}},
        {"move up",
         with([](TransformArgs& a) {
             a.move = {0, 3, 0};
         }),
         {0, 0, 0},
         {0, 0, 3}},
        // The front view looks along +Y, so "toward the viewer" is -Y.
        {"move out",
         with([](TransformArgs& a) {
             a.move = {0, 0, 1};
         }),
         {0, 0, 0},
         {0, -1, 0}},
        {"scale then move",
         with([](TransformArgs& a) {
             // Scale comes before move: (1, 0, 1) is stretched vertically to (1, 0, 2) and then
             // moved 5 right to (6, 0, 2).
             a.rows = TransformArgs::kMove | TransformArgs::kScale;
             a.scale = {1, 2, 1};
             a.move = {5, 0, 0};
         }),
         {1, 0, 1},
         {6, 0, 2}},
        {"size",
         with([](TransformArgs& a) {
             a.rows = TransformArgs::kSize;
             a.size = 3;
         }),
         {1, 2, 3},
         {3, 6, 9}},
        {"quarter turn about screen right",
         with([](TransformArgs& a) {
             // A 90 degree turn about screen right carries the up direction (0, 0, 1) toward the
             // viewer, to (0, -1, 0).
             a.rows = TransformArgs::kRotate;
             a.rotate = {90, 0, 0};
         }),
         {0, 0, 1},
         {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(transformPoint(c.in, c.args.matrix(kFront)), c.out);
    }
}

TEST(TransformDialog, RowButtons) {
    TransformArgs a;  // Move alone
    a.clickRow(TransformArgs::kSize);
    EXPECT_EQ(a.rows, TransformArgs::kMove | TransformArgs::kSize);
    a.clickRow(TransformArgs::kScale);  // excludes Size
    EXPECT_EQ(a.rows, TransformArgs::kMove | TransformArgs::kScale);
    a.clickRow(TransformArgs::kMove);  // already on: the only one
    EXPECT_EQ(a.rows, TransformArgs::kMove);
    EXPECT_TRUE(setField(a, "Scale", "on").ok());
    EXPECT_TRUE(setField(a, "Size", "on").ok());
    EXPECT_EQ(a.rows, TransformArgs::kMove | TransformArgs::kSize);
    // A size of 0 and a copy count of 1 both fail validation.
    a.size = 0;
    EXPECT_FALSE(validate(a).ok());
    TransformSeriesArgs s;
    EXPECT_TRUE(setField(s, "Copy No.", "1").ok());
    EXPECT_FALSE(validate(s).ok());
}

TEST(ApplyTransform, PickedObjectsWholePickedCvsAlone) {
    Document doc;
    auto* moved = doc.addObject(test::makeCurve({{0, 0, 0}, {1, 0, 0}}), true);
    auto* partly = static_cast<CurveObject*>(
        doc.addObject(test::makeCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), true));
    auto* still = doc.addObject(test::makeCurve({{0, 0, 0}, {1, 0, 0}}), true);
    // With partly and still unpicked, only moved is transformed whole; partly contributes just its
    // flagged CV 1.
    partly->state = still->state = 0;
    partly->cvFlags[1] = 1;
    // Clearing history makes the single undo below reach exactly the state captured in before.
    doc.history().clear();
    auto before = designBytes(doc.objects());
    doc.beginStep();
    ASSERT_TRUE(applyTransform(doc, false, Matrix4::translation(0, 0, 1)));
    EXPECT_EQ(static_cast<CurveObject*>(moved)->cvs[0].z, 1.0f);
    EXPECT_EQ(moved->axisFrame.row(3), (Point3{0, 0, 1}));
    EXPECT_EQ(partly->cvs[0].z, 0.0f);
    EXPECT_EQ(partly->cvs[1].z, 1.0f);
    EXPECT_EQ(partly->axisFrame, Matrix4::identity());  // a few CVs do not move the object
    EXPECT_EQ(still->axisFrame, Matrix4::identity());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

TEST(QuarterTurn, UpInTheFrontViewTurnsTheTopAwayFromTheViewer) {
    // The front view's viewer is at -Y, so +Y is away from the viewer.
    Point3 top = transformPoint({0, 0, 1}, quarterTurnMatrix(kFront, QuarterTurn::Up));
    expectNear(top, {0, 1, 0});
}

TEST(ApplyTransform, ObjectAxisScalesAboutEachOrigin) {
    Document doc;
    auto c = test::makeCurve({{4, 0, 0}, {6, 0, 0}});
    c->axisFrame = Matrix4::translation(5, 0, 0);
    auto* curve = static_cast<CurveObject*>(doc.addObject(std::move(c), true));
    doc.beginStep();
    // The CVs lie 1 either side of the frame origin at x = 5; doubling puts them at 3 and 7, and
    // the origin stays at 5.
    applyTransform(doc, true, Matrix4::scaling(2, 2, 2));
    expectNear(curve->cvs[0], {3, 0, 0});
    expectNear(curve->cvs[1], {7, 0, 0});
    expectNear(curve->axisFrame.row(3), {5, 0, 0});
}

}  // namespace
}  // namespace orv
