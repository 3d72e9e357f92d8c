#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/design_file.h"
#include "model/document.h"
#include "model/fixtures.h"
#include "model/layers.h"
#include "model/objects.h"
#include "ops/scene.h"
#include "ops/uv_map.h"

namespace orv {
namespace {

using test::makeCurve;

// The front view: horizontal X, vertical Z, depth Y toward -Y.
const ViewAxes kFront = dominantAxes(directionRotation(viewdir::kFront));

void expectNear(const Point3& a, const Point3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A flat 4 x 4 net in the plane y = 5, rows along X and CVs along Z, 10 apart: with open ends
// the surface is the plane itself, S(u, v) = (10 u, 5, 10 v), and its normal is -Y.
std::unique_ptr<SurfaceObject> flatTarget(bool closedRows = false) {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> net;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) net.push_back({10.0f * r, 5.0f, 10.0f * c});
    s->setCvs(net);
    s->rows = 4;
    s->columns = 4;
    s->rowClosed = closedRows;
    return s;
}

struct Mapping {
    Document doc;
    LayerTable layers;
    UvMapArgs args;
    SurfaceObject* target = nullptr;

    Mapping() {
        target = static_cast<SurfaceObject*>(doc.objects().append(flatTarget()));
        args.autoExtent = false;
        args.left = 0, args.right = 30, args.bottom = 0, args.top = 30;
    }
    CurveObject* curve(std::vector<Point3> cvs, int state = objstate::kPicked) {
        auto* c = static_cast<CurveObject*>(doc.objects().append(makeCurve(std::move(cvs))));
        c->state = state;
        return c;
    }
    int run() { return uvMapOnto(doc, layers, kFront, args, *target); }
};

// On the flat target the mapping is the identity in the view plane, and the depth becomes the
// distance along the normal, which faces the viewer: a point 2 toward the viewer (y = -2)
// ends 2 in front of the plane.
TEST(UvMap, FlatTargetKeepsThePatternAndStacksDepthOnTheNormal) {
    Mapping m;
    CurveObject* c = m.curve({{3, -2, 4}, {12, 0, 25}});
    EXPECT_EQ(m.run(), 2);
    expectNear(c->cvs[0], {3, 3, 4});
    expectNear(c->cvs[1], {12, 5, 25});
    // The target itself never moves.
    EXPECT_EQ(m.target->cvs, flatTarget()->cvs);
}

// The extent and its direction: a vertical direction on a net with as many rows as CVs per
// row exchanges the parameters, so the vertical extent runs across the rows.
TEST(UvMap, VerticalDirectionRunsAlongTheDirectionWithMoreCvs) {
    Mapping m;
    m.args.horizontal = false;
    CurveObject* c = m.curve({{3, 0, 4}});
    m.run();
    // u (across rows, world X) now takes the vertical coordinate, v the horizontal one.
    expectNear(c->cvs[0], {4, 5, 3});
}

// Automatic extent: the pattern's own rectangle fills the target; an extent of zero width
// maps every point to the same parameter in that direction.
TEST(UvMap, AutoExtentAndZeroWidth) {
    Mapping m;
    m.args.autoExtent = true;
    CurveObject* c = m.curve({{2, 0, 1}, {2, 0, 4}, {2, 0, 7}});
    m.run();
    // Taller than wide: vertical, which on this square net exchanges the directions; the
    // zero-width horizontal extent puts every point on v = 0, the vertical one fills u.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(c->cvs[i].z, 0.0f);
    expectNear(c->cvs[0], {0, 5, 0});
    expectNear(c->cvs[2], {30, 5, 0});
}

// A closed direction starts half a span early: the left edge of the extent lands on u = -0.5.
TEST(UvMap, ClosedTargetShiftsByHalfASpan) {
    Document doc;
    auto* target = static_cast<SurfaceObject*>(doc.objects().append(flatTarget(true)));
    auto* c = static_cast<CurveObject*>(doc.objects().append(makeCurve({{0, 0, 10}})));
    c->state = objstate::kPicked;
    UvMapArgs args;
    args.left = 0, args.right = 40, args.bottom = 0, args.top = 30;
    LayerTable layers;
    uvMapOnto(doc, layers, kFront, args, *target);
    const MappingSurface s = MappingSurface::fromSurface(*target);
    ASSERT_EQ(s.spansU, 4);
    Point3 p, du, dv;
    s.evaluate(-0.5, 1.0, p, du, dv);
    expectNear(c->cvs[0], p);
    Point3 q;
    s.evaluate(0.0, 1.0, q, du, dv);
    EXPECT_GT(length(p - q), 1.0f);
}

// A picked non-deformable curve is carried rigidly by its frame, which stands on the surface;
// an unpicked curve moves only its picked CVs and keeps its frame.
TEST(UvMap, NonDeformableIsCarriedAndUnpickedMovesPickedCvsOnly) {
    Mapping m;
    CurveObject* rigid = m.curve({{4, 0, 4}, {6, -1, 5}, {5, 0, 8}});
    rigid->nonDeformable = true;
    rigid->axisFrame = Matrix4::translation(5, 0, 5);
    const std::vector<Point3> before = rigid->cvs;
    CurveObject* loose = m.curve({{1, 0, 1}, {2, 0, 2}, {3, 0, 3}}, objstate::kNormal);
    loose->cvFlags[1] = 1;
    loose->axisFrame = Matrix4::translation(1, 2, 3);
    m.run();
    // Rigid: same shape relative to the frame; the frame's origin is on the plane y = 5.
    expectNear(rigid->axisFrame.row(3), {5, 5, 5});
    for (size_t i = 0; i < before.size(); ++i)
        expectNear(transformPoint(rigid->cvs[i], inverse(rigid->axisFrame)),
                   transformPoint(before[i], inverse(Matrix4::translation(5, 0, 5))));
    EXPECT_EQ(loose->cvs[0], (Point3{1, 0, 1}));
    expectNear(loose->cvs[1], {2, 5, 2});
    EXPECT_EQ(loose->cvs[2], (Point3{3, 0, 3}));
    EXPECT_EQ(loose->axisFrame, Matrix4::translation(1, 2, 3));
}

// Onto a curve: a ribbon along it, as wide as the extent across; a straight curve along X
// gives a flat ribbon, so a pattern drawn above the curve keeps its shape.
TEST(UvMap, CurveTargetUsesARibbonAlongIt) {
    Document doc;
    auto* line = static_cast<CurveObject*>(
        doc.objects().append(makeCurve({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}})));
    auto* pattern = static_cast<CurveObject*>(doc.objects().append(makeCurve({{15, 0, 2}})));
    pattern->state = objstate::kPicked;
    UvMapArgs args;
    args.left = 0, args.right = 30, args.bottom = 0, args.top = 4;
    LayerTable layers;
    EXPECT_EQ(uvMapOnto(doc, layers, kFront, args, *line), 1);
    EXPECT_NEAR(pattern->cvs[0].x, 15.0f, 1e-4);
    EXPECT_NEAR(std::fabs(pattern->cvs[0].z), 2.0f, 1e-4);
    EXPECT_NEAR(pattern->cvs[0].y, 0.0f, 1e-4);
}

// ALL: the picked pattern is deleted and a mapped copy of it goes onto every shown, unpicked
// curve and surface; one step takes it all back to the same bytes.
TEST(UvMap, AllMapsACopyOntoEveryTarget) {
    Mapping m;
    auto second = flatTarget();
    for (Point3& p : second->cvs) p.y = 9;
    m.doc.objects().append(std::move(second));
    CurveObject* pattern = m.curve({{3, 0, 4}});
    const std::vector<uint8_t> before = designBytes(m.doc.objects());
    m.doc.beginStep();
    EXPECT_EQ(uvMapAll(m.doc, m.layers, kFront, m.args), 2);
    EXPECT_LT(pattern->state, 0);
    std::vector<float> ys;
    m.doc.objects().forEach([&](const ModelObject& o) {
        if (o.state == objstate::kPicked) ys.push_back(static_cast<const CurveObject&>(o).cvs[0].y);
    });
    EXPECT_EQ(ys, (std::vector<float>{5, 9}));
    ASSERT_TRUE(m.doc.undo());
    EXPECT_EQ(designBytes(m.doc.objects()), before);
}

// ONE: the operation waits for a click on a curve or surface; a click on nothing keeps it
// waiting.
TEST(UvMap, OneWaitsForAClickOnTheTarget) {
    test::HeadlessScene s(viewdir::kTop);
    s.add(flatTarget());
    auto* c = static_cast<CurveObject*>(s.add(makeCurve({{3, -2, 4}})));
    c->state = objstate::kPicked;
    UvMapArgs args;
    args.left = 0, args.right = 30, args.bottom = -30, args.top = 0;
    s.interaction.installCommand(std::make_unique<UvMapOperation>(s.interaction, args));
    s.send(PointerEvent::Down, 5, 5);
    s.send(PointerEvent::Up, 5, 5);
    EXPECT_EQ(c->cvs[0], (Point3{3, -2, 4}));
    ASSERT_NE(s.interaction.commandOperation(), nullptr);
    // The target's edge along x = 10 ... y = 5 in the top view: 12 pixels per unit.
    s.send(PointerEvent::Down, 400 + 10 * 12, 300 - 5 * 12);
    EXPECT_NE(c->cvs[0], (Point3{3, -2, 4}));
}

}  // namespace
}  // namespace orv
