#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/design_file.h"
#include "model/document.h"
#include "model/fixtures.h"
#include "model/layers.h"
#include "model/objects.h"
#include "ops/proj_map.h"
#include "ops/scene.h"

namespace orv {
namespace {

using test::makeCurve;

// The front view: horizontal X, vertical Z, depth Y with -Y toward the viewer.
const ViewAxes kFront = dominantAxes(directionRotation(viewdir::kFront));
const ViewAxes kTop = dominantAxes(directionRotation(viewdir::kTop));

void expectNear(const Point3& a, const Point3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A slope over x, y in [0, 30]: 4 x 4 CVs whose heights are linear in x, so with open ends
// the surface is exactly the plane z = 5 + x / 2.
float slope(float x) {
    return 5.0f + 0.5f * x;
}
std::unique_ptr<SurfaceObject> slopeTarget() {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> net;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) net.push_back({10.0f * r, 10.0f * c, slope(10.0f * r)});
    s->setCvs(net);
    s->rows = 4;
    s->columns = 4;
    return s;
}

// A closed curve of 8 CVs through the circle of radius 10 about the Y axis (XZ plane) at
// every CV angle, 0, 45, 90, ... degrees.
std::unique_ptr<CurveObject> ringTarget() {
    std::vector<Point3> cvs;
    const float r = 10.0f * 3.0f / (std::cos(float(M_PI) / 4) + 2.0f);
    for (int i = 0; i < 8; ++i) {
        const float a = float(M_PI) / 4 * float(i);
        cvs.push_back({r * std::cos(a), 0.0f, r * std::sin(a)});
    }
    return makeCurve(std::move(cvs), true);
}

struct Projection {
    Document doc;
    LayerTable layers;
    ProjMapArgs args;
    ModelObject* target = nullptr;

    explicit Projection(std::unique_ptr<ModelObject> t = slopeTarget()) {
        target = doc.objects().append(std::move(t));
    }
    CurveObject* curve(std::vector<Point3> cvs, int state = objstate::kPicked) {
        auto* c = static_cast<CurveObject*>(doc.objects().append(makeCurve(std::move(cvs))));
        c->state = state;
        return c;
    }
    ProjMapResult run(const ViewAxes& axes = kFront) {
        return projMapOnto(doc, layers, axes, args, *target);
    }
    std::vector<uint8_t> bytes() const { return designBytes(doc.objects()); }
};

// The direction in world axes, with the flag of "Bottom" and "Left" turning it round, and a
// vector too short to point anywhere read as straight up the view.
TEST(ProjMap, FacingDirectionFollowsTheViewAxes) {
    using D = ProjectDirection;
    struct Case {
        const char* name;
        ViewAxes axes;
        D direction;
        double h, v, d;
        Point3 facing;
    } cases[] = {
        {"front top", kFront, D::Top, 0, 1, 0, {0, 0, 1}},
        {"front bottom", kFront, D::Bottom, 0, 1, 0, {0, 0, -1}},
        {"front left", kFront, D::Left, 0, 1, 0, {-1, 0, 0}},
        {"front right", kFront, D::Right, 0, 1, 0, {1, 0, 0}},
        {"front toward the viewer", kFront, D::Arbitrary, 0, 0, 2, {0, -1, 0}},
        {"front diagonal", kFront, D::Arbitrary, 3, 4, 0, {0.6f, 0, 0.8f}},
        {"front vector too short", kFront, D::Arbitrary, 0.01, 0.01, 0.01, {0, 0, 1}},
        {"top view top", kTop, D::Top, 0, 1, 0, {0, 1, 0}},
        {"top view toward the viewer", kTop, D::Arbitrary, 0, 0, 1, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjMapArgs a;
        a.direction = c.direction;
        a.horizontal = c.h, a.vertical = c.v, a.inOut = c.d;
        expectNear(a.facing(c.axes), c.facing, 1e-6f);
    }
}

// "Superimpose": a flat pattern lies exactly on the target wherever it was drawn, a relief
// keeps its height above the pattern's lowest point, and a point whose line misses the
// target stays put. "Bottom" measures heights the other way round.
TEST(ProjMap, SuperimposeLaysPatternAndReliefOnTheFacingSide) {
    {
        Projection p;
        CurveObject* flat = p.curve({{4, 3, 40}, {12, 20, 40}, {26, 7, 40}});
        CurveObject* relief = p.curve({{6, 5, 0}, {8, 5, 2}, {50, 5, 0}});
        const ProjMapResult r = p.run();
        EXPECT_EQ(r.moved, 5);
        EXPECT_EQ(r.missed, 1);
        // The pattern's lowest point is the relief's z = 0: the flat pattern at z = 40 is
        // 40 above it.
        for (const Point3& q : flat->cvs) EXPECT_NEAR(q.z, slope(q.x) + 40, 1e-3);
        expectNear(flat->cvs[1], {12, 20, slope(12) + 40});
        expectNear(relief->cvs[0], {6, 5, slope(6)});
        expectNear(relief->cvs[1], {8, 5, slope(8) + 2});
        expectNear(relief->cvs[2], {50, 5, 0});  // beyond the target's edge
    }
    {
        SCOPED_TRACE("bottom");
        Projection p;
        p.args.direction = ProjectDirection::Bottom;
        CurveObject* relief = p.curve({{6, 5, 0}, {8, 5, 2}});
        p.run();
        // Seen from below the highest point is the lowest: it lands on the target and the
        // other one hangs 2 below.
        expectNear(relief->cvs[1], {8, 5, slope(8)});
        expectNear(relief->cvs[0], {6, 5, slope(6) - 2});
    }
}

// Of two crossings the line takes the one on the facing side, whether the point starts
// inside, above or below the target; a curve target is met where the view shows it and the
// point keeps its depth.
TEST(ProjMap, CurveTargetIsMetOnTheFacingSide) {
    struct Case {
        const char* name;
        ProjectDirection direction;
        Point3 from, to;
    } cases[] = {
        {"top from inside", ProjectDirection::Top, {0, -7, 0}, {0, -7, 10}},
        {"top from below", ProjectDirection::Top, {0, 3, -30}, {0, 3, 10}},
        {"bottom from above", ProjectDirection::Bottom, {0, 0, 30}, {0, 0, -10}},
        {"right from the left", ProjectDirection::Right, {-40, 2, 0}, {10, 2, 0}},
        {"left from inside", ProjectDirection::Left, {3, 0, 0}, {-10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Projection p(ringTarget());
        p.args.direction = c.direction;
        CurveObject* pattern = p.curve({c.from});
        EXPECT_EQ(p.run().moved, 1);
        expectNear(pattern->cvs[0], c.to);
    }
}

// "Just touch": each object moves rigidly until it rests on the facing side of the target,
// touching it, from above or from below; an unselected object moves only its picked CVs,
// as one group; a non-deformable object goes whole with its frame.
TEST(ProjMap, JustTouchMovesEachObjectRigidly) {
    Projection p;
    p.args.base = OffsetBase::JustTouch;
    // Heights above the slope: 12.5, 8 and 12.5, so the middle CV touches.
    CurveObject* above = p.curve({{5, 0, 20}, {10, 0, 18}, {15, 0, 25}});
    CurveObject* below = p.curve({{20, 4, -10}, {24, 4, -12}});
    CurveObject* cvs = p.curve({{2, 8, 30}, {4, 8, 31}, {6, 8, 32}}, objstate::kNormal);
    cvs->cvFlags[1] = cvs->cvFlags[2] = 1;
    CurveObject* rigid = p.curve({{26, 9, 40}, {28, 9, 41}});
    rigid->nonDeformable = true;
    rigid->axisFrame = Matrix4::translation(27, 9, 40);

    const ProjMapResult r = p.run();
    EXPECT_EQ(r.missed, 0);
    expectNear(above->cvs[0], {5, 0, 12});
    expectNear(above->cvs[1], {10, 0, slope(10)});
    expectNear(above->cvs[2], {15, 0, 17});
    // From below it comes through to the facing side and rests there on its lowest point
    // relative to the slope.
    expectNear(below->cvs[0], {20, 4, slope(20) + 4});
    expectNear(below->cvs[1], {24, 4, slope(24)});
    expectNear(cvs->cvs[0], {2, 8, 30});
    expectNear(cvs->cvs[1], {4, 8, slope(4)});
    expectNear(cvs->cvs[2], {6, 8, slope(4) + 1});
    // Carried by its frame: the frame moves by the travel of the lowest CV.
    const float travel = slope(26) - 40;
    expectNear(rigid->cvs[0], {26, 9, 40 + travel});
    expectNear(rigid->cvs[1], {28, 9, 41 + travel});
    expectNear(rigid->axisFrame.row(3), {27, 9, 40 + travel});
}

// "Keep surface sections": a selected surface moves row by row, each row rigidly, so a
// section drawn across the slope keeps its shape; without it every CV lands by itself and
// the section is sheared.
TEST(ProjMap, KeepSurfaceSectionsMovesEachRowRigidly) {
    auto band = [] {
        auto s = std::make_unique<SurfaceObject>();
        std::vector<Point3> net;
        for (float y : {5.0f, 15.0f})
            for (Point3 q : {Point3{4, 0, 0}, Point3{8, 0, 0}, Point3{8, 0, 1}, Point3{4, 0, 1}})
                net.push_back(q + Point3{0, y, 0});
        s->setCvs(net);
        s->rows = 2;
        s->columns = 4;
        s->state = objstate::kPicked;
        return s;
    };
    for (OffsetBase base : {OffsetBase::Superimpose, OffsetBase::JustTouch})
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(base == OffsetBase::Superimpose ? "superimpose" : "touch") +
                         (keep ? " keeping sections" : ""));
            Projection p;
            p.args.base = base;
            p.args.keepSections = keep;
            auto* s = static_cast<SurfaceObject*>(p.doc.objects().append(band()));
            const std::vector<Point3> before = s->cvs;
            EXPECT_EQ(p.run().moved, 8);
            bool rigid = true;
            for (int row = 0; row < 2; ++row)
                for (int k = 1; k < 4; ++k) {
                    const Point3 was = before[4 * row + k] - before[4 * row];
                    const Point3 now = s->cvs[4 * row + k] - s->cvs[4 * row];
                    rigid &= length(was - now) < 1e-3f;
                }
            EXPECT_EQ(rigid, keep || base == OffsetBase::JustTouch);
            // Every row reaches the slope: its lowest CV at least touches it.
            for (int row = 0; row < 2; ++row) {
                float gap = 1e9f;
                for (int k = 0; k < 4; ++k) {
                    const Point3& q = s->cvs[4 * row + k];
                    gap = std::min(gap, q.z - slope(q.x));
                }
                EXPECT_LT(gap, 0.01f);
            }
        }
}

// Nothing to project onto, or nothing that meets the target: nothing changes, nothing is
// recorded. A target with a coordinate that is not a number is met only where it is sound.
TEST(ProjMap, NothingMetLeavesTheDesignAlone) {
    {
        SCOPED_TRACE("a facet object is no target");
        Projection p(test::makeFacet());
        p.curve({{4, 3, 40}});
        const auto before = p.bytes();
        EXPECT_EQ(p.run().moved, 0);
        EXPECT_EQ(p.bytes(), before);
    }
    {
        SCOPED_TRACE("a damaged target projects where its numbers hold");
        auto damaged = slopeTarget();
        damaged->cvs[0].z = std::nanf("");
        Projection p(std::move(damaged));
        CurveObject* c = p.curve({{25, 25, 40}, {2, 2, 40}});
        const ProjMapResult r = p.run();
        EXPECT_EQ(r.moved, 1);
        expectNear(c->cvs[0], {25, 25, slope(25)});
        expectNear(c->cvs[1], {2, 2, 40});
    }
    {
        SCOPED_TRACE("beside the target");
        Projection p;
        p.curve({{40, 3, 40}, {45, 3, 40}});
        const auto before = p.bytes();
        p.doc.beginStep();
        const ProjMapResult r = p.run();
        p.doc.beginStep();
        EXPECT_EQ(r.moved, 0);
        EXPECT_EQ(r.missed, 2);
        EXPECT_EQ(p.bytes(), before);
        EXPECT_FALSE(p.doc.undo());
    }
}

// The command's operation: a click on nothing keeps it waiting, a click on the target
// projects in one undo step that gives back the saved bytes, and ends the operation.
TEST(ProjMap, OperationProjectsOnTheClickedTargetInOneUndoStep) {
    test::HeadlessScene s(viewdir::kFront);
    s.add(ringTarget());
    auto* c = static_cast<CurveObject*>(s.add(makeCurve({{0, -3, 0}, {5, -3, 2}})));
    c->state = objstate::kPicked;
    const auto before = designBytes(s.doc.objects());
    ProjMapArgs args;
    s.interaction.installCommand(std::make_unique<ProjMapOperation>(s.interaction, args));
    s.send(PointerEvent::Down, 5, 5);
    s.send(PointerEvent::Up, 5, 5);
    EXPECT_EQ(designBytes(s.doc.objects()), before);
    ASSERT_NE(s.interaction.commandOperation(), nullptr);
    // The ring's leftmost point (-10, 0, 0).
    const PixelPoint edge = test::HeadlessScene::at(-10, 0);
    s.send(PointerEvent::Down, edge.x, edge.y);
    s.send(PointerEvent::Up, edge.x, edge.y);
    expectNear(c->cvs[0], {0, -3, 10});
    EXPECT_GT(c->cvs[1].z, 10.0f);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(designBytes(s.doc.objects()), before);
}

}  // namespace
}  // namespace orv
