#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/design_file.h"
#include "model/document.h"
#include "model/fixtures.h"
#include "model/objects.h"
#include "ops/deform_ops.h"
#include "ops/scene.h"

namespace orv {
namespace {

using test::makeCurve;

constexpr DeformKind kAllKinds[] = {
    DeformKind::Bend,          DeformKind::BendTwoSides, DeformKind::Taper,
    DeformKind::TaperTwoSides, DeformKind::ScaledTaper,  DeformKind::ScaledTaperTwoSides,
    DeformKind::Skew,          DeformKind::SkewTwoSides, DeformKind::Twist,
    DeformKind::SkewTwist,     DeformKind::Whirl,
};

void expectNear(const Point3& a, const Point3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// In the front view a drag to the right decides U = X; the depth axis is Y, so V = Z.
const DeformAxes kFrontX = DeformAxes::from(0, 1);

struct Scene : test::HeadlessScene {
    using HeadlessScene::add;
    CurveObject* add(std::vector<Point3> cvs, int state = objstate::kPicked) {
        auto* c = static_cast<CurveObject*>(add(makeCurve(std::move(cvs))));
        c->state = state;
        return c;
    }
    DeformOperation* start(CommandId command) { return startDeformOperation(interaction, command); }
    // A drag along screen right from the origin by `units` world units.
    void dragRight(float units) { drag({at(0, 0), at(units * 0.5f, 0), at(units, 0)}); }
    std::vector<uint8_t> bytes() const { return designBytes(doc.objects()); }
};

// The formulas at a few points, with the rule each kind states. k = 0 is the identity for
// every kind, and the frame of a "translate only" kind keeps its axes.
TEST(DeformFormulas, EachKindFollowsItsRule) {
    const DeformAxes a = kFrontX;  // U = X, V = Z, W = Y
    const float k = 0.1f;
    const Point3 p{2, 3, 4};  // p[U] = 2, p[W] = 3, p[V] = 4
    for (DeformKind kind : kAllKinds) {
        SCOPED_TRACE(deformName(kind));
        EXPECT_EQ(deformPoint(kind, 0.0f, a, p), p);
        const Matrix4 f = Matrix4::translation(1, 2, 3);
        EXPECT_EQ(deformFrame(kind, 0.0f, a, f), f);
        // The frame's origin goes where the point formula sends it.
        expectNear(deformFrame(kind, k, a, f).row(3), deformPoint(kind, k, a, {1, 2, 3}));
    }
    // Bend: points on the V axis through the origin... stay when p[V] = 0, and the ends of a
    // bar along V move toward +U for positive k, on the circle of radius 1/k.
    expectNear(deformPoint(DeformKind::Bend, k, a, {0, 5, 0}), {0, 5, 0});
    Point3 end = deformPoint(DeformKind::Bend, k, a, {0, 0, 5});
    EXPECT_GT(end.x, 0.0f);
    EXPECT_NEAR(std::hypot(end.x - 10.0f, end.z), 10.0f, 1e-4);
    EXPECT_NEAR(end.z, 10.0f * std::sin(0.5f), 1e-4);
    // Taper scales U by 1 + k p[V]; the two-sided one W as well.
    expectNear(deformPoint(DeformKind::Taper, k, a, p), {2 * 1.4f, 3, 4});
    expectNear(deformPoint(DeformKind::TaperTwoSides, k, a, p), {2 * 1.4f, 3 * 1.4f, 4});
    // Skew shifts U by k p[V]; skew twist by k p[V] p[W].
    expectNear(deformPoint(DeformKind::Skew, k, a, p), {2.4f, 3, 4});
    expectNear(deformPoint(DeformKind::SkewTwoSides, k, a, p), {2.4f, 3.4f, 4});
    expectNear(deformPoint(DeformKind::SkewTwist, k, a, p), {2 + 1.2f, 3, 4});
    // Scaled taper: E = 1.1^4.
    const float e = std::pow(1.1f, 4.0f);
    expectNear(deformPoint(DeformKind::ScaledTaper, k, a, p), {2 * e, 3, (e - 1) / k}, 1e-3f);
    // Twist turns about V by k p[V] radians and keeps the distance from the V axis.
    Point3 t = deformPoint(DeformKind::Twist, k, a, p);
    EXPECT_FLOAT_EQ(t.z, 4.0f);
    EXPECT_NEAR(std::hypot(t.x, t.y), std::hypot(2.0f, 3.0f), 1e-4);
    // Right-handed about Z: X turns toward Y.
    EXPECT_NEAR(std::atan2(t.y, t.x) - std::atan2(3.0f, 2.0f), 0.4f, 1e-4);
    // Whirl turns about W by k times the distance from the W axis.
    Point3 w = deformPoint(DeformKind::Whirl, k, a, p);
    EXPECT_FLOAT_EQ(w.y, 3.0f);
    EXPECT_NEAR(std::hypot(w.x, w.z), std::hypot(2.0f, 4.0f), 1e-4);
}

// A frame carried by a bend turns with the material: its axes stay unit and orthogonal, and a
// point near the origin of the frame lands near where the point formula sends it. (Whirl
// shears as well as turns, which no frame can follow.)
TEST(DeformFormulas, BentFramesTurnWithTheMaterial) {
    for (DeformKind kind : {DeformKind::Bend, DeformKind::BendTwoSides}) {
        SCOPED_TRACE(deformName(kind));
        const Matrix4 f = Matrix4::translation(0.5f, 1.0f, 6.0f);
        const Matrix4 g = deformFrame(kind, 0.05f, kFrontX, f);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(length(g.row(r)), 1.0f, 1e-5);
        EXPECT_NEAR(dot(g.row(0), g.row(1)), 0.0f, 1e-5);
        const Point3 local{0.01f, 0.0f, 0.01f};
        const Point3 carried = transformPoint(local, g);
        const Point3 bent = deformPoint(kind, 0.05f, kFrontX, transformPoint(local, f));
        expectNear(carried, bent, 2e-3f);
    }
}

// A first drag shorter than two snap steps decides no axis and deforms nothing; a longer one
// decides U and sets k from the snapped travel. Ending the operation leaves one undo step
// that restores the design's bytes exactly.
TEST(DeformOperation, FirstDragDecidesTheAxisAndEndsAsOneStep) {
    Scene s;
    CurveObject* bar = s.add({{0, 0, -5}, {0, 0, 0}, {0, 0, 5}});
    const std::vector<uint8_t> before = s.bytes();
    DeformOperation* op = s.start(CommandId::Bend);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(s.status(), "Bending...          0");

    s.drag({s.at(0, 0), {400 + 7, 300}});  // a little more than one snap step
    EXPECT_FALSE(op->axesDecided());
    EXPECT_EQ(s.bytes(), before);

    s.dragRight(10);
    ASSERT_TRUE(op->axesDecided());
    EXPECT_EQ(op->axes().u, 0);
    EXPECT_EQ(op->axes().w, 1);
    EXPECT_EQ(op->axes().v, 2);
    EXPECT_EQ(op->axes().orientation, -1);
    // B step at c = 0.5 / 0.5 = 1: 10 units x 1 x 0.0005.
    EXPECT_FLOAT_EQ(op->k(), 0.005f);
    EXPECT_EQ(s.status(), "Bending...      0.005");
    for (int i = 0; i < 3; ++i)
        expectNear(bar->cvs[i], deformPoint(DeformKind::Bend, 0.005f, op->axes(),
                                            Point3{0, 0, -5.0f + 5.0f * i}));
    EXPECT_GT(bar->cvs[2].x, 0.0f);
    EXPECT_EQ(bar->cvs[1], (Point3{0, 0, 0}));
    // A second drag adds to k.
    s.dragRight(10);
    EXPECT_FLOAT_EQ(op->k(), 0.01f);
    EXPECT_FALSE(s.doc.history().canUndo());

    s.interaction.startPicking(PickMode::Objects);
    ASSERT_TRUE(s.doc.history().canUndo());
    const std::vector<uint8_t> bent = s.bytes();
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(s.bytes(), before);
    EXPECT_FALSE(s.doc.history().canUndo());
    ASSERT_TRUE(s.doc.redo());
    EXPECT_EQ(s.bytes(), bent);
}

// Closing the document's last view commits the deformation at once: the operation holds no
// pointer into a design that is about to go, and ending it later records nothing more.
TEST(DeformOperation, ClosingTheLastViewCommits) {
    Scene s;
    s.add({{0, 0, -5}, {0, 0, 5}});
    const std::vector<uint8_t> before = s.bytes();
    DeformOperation* op = s.start(CommandId::Bend);
    s.dragRight(10);
    s.interaction.viewClosed(s.view);
    EXPECT_TRUE(s.doc.history().canUndo());
    EXPECT_TRUE(op->targets().empty());
    s.interaction.setCurrentView(&s.view);
    s.interaction.startPicking(PickMode::Objects);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(s.bytes(), before);
    EXPECT_FALSE(s.doc.history().canUndo());
}

// Every kind driven back to k = 0 by a drag the other way, or by Undo inside the operation,
// restores the saved bytes exactly, and ending it then records nothing.
TEST(DeformOperation, KZeroRestoresTheOriginalBytesForEveryKind) {
    for (DeformKind kind : kAllKinds) {
        SCOPED_TRACE(deformName(kind));
        Scene s;
        s.add({{1.3f, 0.7f, -5.1f}, {2.9f, -1.1f, 0.3f}, {-3.7f, 0.2f, 5.9f}});
        auto surface = test::makeSurface();
        surface->state = objstate::kPicked;
        s.add(std::move(surface));
        const std::vector<uint8_t> before = s.bytes();
        DeformOperation* op = s.start(deformCommand(kind));
        s.dragRight(8);
        ASSERT_NE(op->k(), 0.0f);
        EXPECT_NE(s.bytes(), before);
        // Back along the same axis: the parameter returns to exactly 0.
        s.drag({s.at(8, 0), s.at(4, 0), s.at(0, 0)});
        EXPECT_EQ(op->k(), 0.0f);
        EXPECT_EQ(s.bytes(), before);

        s.dragRight(8);
        s.interaction.undo();
        EXPECT_EQ(s.status(), "#10059");
        EXPECT_EQ(s.bytes(), before);
        s.interaction.startPicking(PickMode::Objects);
        EXPECT_FALSE(s.doc.history().canUndo());
        EXPECT_EQ(s.bytes(), before);
    }
}

// Undo inside the operation, then a new drag: the new drag starts from k = 0, and Redo no
// longer brings back the deformation that was taken back.
TEST(DeformOperation, UndoThenNewDragLeavesNothingToRedo) {
    Scene s;
    CurveObject* bar = s.add({{1, 0, -4}, {1, 0, 4}});
    DeformOperation* op = s.start(CommandId::Skew);
    s.dragRight(4);
    const float first = op->k();
    s.interaction.undo();
    EXPECT_EQ(op->k(), 0.0f);
    s.interaction.redo();
    EXPECT_EQ(op->k(), first);
    EXPECT_EQ(s.status(), "#10060");
    s.interaction.undo();
    s.dragRight(2);
    EXPECT_FLOAT_EQ(op->k(), first / 2);
    s.interaction.redo();
    EXPECT_FLOAT_EQ(op->k(), first / 2);
    expectNear(bar->cvs[1], {1 + 4 * first / 2, 0, 4});
}

// Repeated drags derive from the originals: many drags back and forth end on the same bytes
// as one drag to the same k.
TEST(DeformOperation, DragsDoNotAccumulateRounding) {
    std::vector<uint8_t> once, many;
    for (int pass = 0; pass < 2; ++pass) {
        Scene s;
        s.add({{1.3f, 0.7f, -5.1f}, {2.9f, -1.1f, 0.3f}, {-3.7f, 0.2f, 5.9f}});
        s.start(CommandId::Twist);
        if (pass == 1)
            for (int i = 0; i < 20; ++i) {
                s.dragRight(7);
                s.drag({s.at(0, 0), s.at(-7, 0)});
            }
        s.dragRight(6);
        (pass == 0 ? once : many) = s.bytes();
    }
    EXPECT_EQ(once, many);
}

// What each object contributes: a selected non-deformable curve is carried by its frame and
// keeps its shape; an unselected surface moves only its picked CVs; an unselected curve
// without picked CVs and a hidden curve stay.
TEST(DeformOperation, CollectsByStateAndFlags) {
    Scene s;
    CurveObject* rigid = s.add({{2, 0, 1}, {3, 0, 4}, {5, 0, 2}});
    rigid->nonDeformable = true;
    rigid->axisFrame = Matrix4::translation(3, 0, 2);
    auto surf = test::makeSurface();
    SurfaceObject* surface = static_cast<SurfaceObject*>(s.add(std::move(surf)));
    surface->state = objstate::kNormal;
    for (int i : {0, 5, 7}) surface->cvFlags[i] = 1;
    const std::vector<Point3> surfaceBefore = surface->cvs;
    CurveObject* idle = s.add({{1, 0, 1}, {2, 0, 6}}, objstate::kNormal);
    CurveObject* hidden = s.add({{1, 0, 1}, {2, 0, 6}}, objstate::kHiddenPicked);
    const std::vector<Point3> idleBefore = idle->cvs, hiddenBefore = hidden->cvs;
    const std::vector<Point3> rigidBefore = rigid->cvs;

    DeformOperation* op = s.start(CommandId::Twist);
    s.dragRight(20);
    ASSERT_NE(op->k(), 0.0f);

    // Rigid: the CVs keep their places relative to the (turned, moved) frame.
    const Matrix4 back = inverse(rigid->axisFrame);
    const Matrix4 backBefore = inverse(Matrix4::translation(3, 0, 2));
    for (size_t i = 0; i < rigidBefore.size(); ++i)
        expectNear(transformPoint(rigid->cvs[i], back), transformPoint(rigidBefore[i], backBefore));
    EXPECT_NE(rigid->axisFrame.row(3), (Point3{3, 0, 2}));
    for (size_t i = 0; i < surface->cvs.size(); ++i) {
        SCOPED_TRACE(i);
        if (surface->cvFlags[i])
            expectNear(surface->cvs[i],
                       deformPoint(DeformKind::Twist, op->k(), op->axes(), surfaceBefore[i]));
        else
            EXPECT_EQ(surface->cvs[i], surfaceBefore[i]);
    }
    EXPECT_EQ(surface->axisFrame, Matrix4::identity());
    EXPECT_EQ(idle->cvs, idleBefore);
    EXPECT_EQ(hidden->cvs, hiddenBefore);
}

// A placed object (a Boolean of two curves) moves as a whole through its frames: its
// placement and its children's frames follow, its children's CVs bend.
TEST(DeformOperation, BooleanChildrenDeformWithTheirParent) {
    Scene s;
    auto b = std::make_unique<BooleanObject>();
    b->state = objstate::kPicked;
    b->children.append(makeCurve({{1, 0, 1}, {1, 0, 5}}));
    b->children.append(makeCurve({{2, 0, 1}, {2, 0, 5}}));
    auto* boolean = static_cast<BooleanObject*>(s.add(std::move(b)));
    DeformOperation* op = s.start(CommandId::Skew);
    s.dragRight(4);
    const auto& child = static_cast<const CurveObject&>(boolean->children[1]);
    expectNear(child.cvs[1], deformPoint(DeformKind::Skew, op->k(), op->axes(), {2, 0, 5}));
    s.interaction.startPicking(PickMode::Objects);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(child.cvs[1], (Point3{2, 0, 5}));
}

// The scaled tapers keep k above -1, where (1 + k) to a fractional power has no value: a long
// drag the wrong way flattens the selection but never makes its coordinates NaN.
TEST(DeformOperation, ScaledTaperStaysFiniteForLongDrags) {
    Scene s;
    CurveObject* bar = s.add({{1, 0, -3.3f}, {1, 0, 2.7f}});
    DeformOperation* op = s.start(CommandId::ScaledTaper);
    s.dragRight(-30);
    op->setParameter(-5.0f, op->axes());
    EXPECT_GT(op->k(), -1.0f);
    for (const Point3& p : bar->cvs) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
}  // namespace orv
