#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/design_file.h"
#include "model/document.h"
#include "model/fixtures.h"
#include "model/objects.h"
#include "ops/paste_op.h"
#include "ops/scene.h"
#include "view/display_settings.h"
#include "view/snapping.h"

namespace orv {
namespace {

using test::makeCurve;

struct Scene : test::HeadlessScene {
    CurveObject* square = nullptr;
    Scene() {
        // A 2 x 2 square outline in the front view, centred on (1, 0, 1).
        square =
            static_cast<CurveObject*>(add(makeCurve({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}})));
        square->state = objstate::kPicked;
    }
    std::vector<CurveObject*> placed() {
        std::vector<CurveObject*> out;
        ObjectList::Cursor c;
        while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked))
            out.push_back(static_cast<CurveObject*>(o));
        return out;
    }
    PasteOperation* paste() {
        return dynamic_cast<PasteOperation*>(interaction.defaultOperation());
    }
};

Point3 centre(const CurveObject& c) {
    BoundingBox b = c.boundingBox(Matrix4::identity());
    return 0.5f * (b.lo + b.hi);
}

void expectNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// Nothing picked: no clipboard and no operation; the design is untouched.
TEST(CutAndPaste, NothingPickedCutsNothing) {
    Scene s;
    s.square->state = objstate::kNormal;
    EXPECT_FALSE(startCutAndPaste(s.interaction));
    EXPECT_EQ(s.paste(), nullptr);
    EXPECT_EQ(s.square->state, objstate::kNormal);
}

// The cut deletes the originals in one step; each click places a copy centred under the
// pointer on the plane through the clipboard's centre; one Undo takes back one placement.
TEST(CutAndPaste, EachClickPlacesACopyUnderThePointer) {
    Scene s;
    const std::vector<uint8_t> before = designBytes(s.doc.objects());
    ASSERT_TRUE(startCutAndPaste(s.interaction));
    ASSERT_NE(s.paste(), nullptr);
    EXPECT_EQ(s.square->state, -1);
    EXPECT_EQ(s.status(), "#10043");

    s.drag({s.at(5, 3), s.at(6, 4)});
    ASSERT_EQ(s.placed().size(), 1u);
    expectNear(centre(*s.placed()[0]), {6, 0, 4});
    s.drag({s.at(-5, -2)});
    ASSERT_EQ(s.placed().size(), 2u);
    expectNear(centre(*s.placed()[1]), {-5, 0, -2});

    // A right click while placing gives the placement up.
    s.send(PointerEvent::Down, s.at(9, 9).x, s.at(9, 9).y);
    s.send(PointerEvent::Down, s.at(9, 9).x, s.at(9, 9).y, 1);
    s.send(PointerEvent::Up, s.at(9, 9).x, s.at(9, 9).y, 1);
    s.send(PointerEvent::Up, s.at(9, 9).x, s.at(9, 9).y);
    EXPECT_EQ(s.placed().size(), 2u);

    s.interaction.undo();
    EXPECT_EQ(s.placed().size(), 1u);
    s.interaction.undo();
    s.interaction.undo();
    EXPECT_EQ(designBytes(s.doc.objects()), before);
}

// Shift-drags size (left) and turn (right) the group placed last about its centre, each one
// undo step.
TEST(CutAndPaste, ShiftDragsSizeAndTurnTheLastGroup) {
    Scene s;
    ASSERT_TRUE(startCutAndPaste(s.interaction));
    s.drag({s.at(4, 4)});
    CurveObject* group = s.placed()[0];
    auto width = [&] {
        const BoundingBox b = group->boundingBox(Matrix4::identity());
        return b.hi.x - b.lo.x;
    };
    const float w0 = width();
    // 20 snap steps of 0.5 to the right: factor 0.05 x 20 + 1 = 2.
    s.drag({s.at(4, 4), s.at(9, 4), s.at(14, 4)}, 0, true);
    expectNear(centre(*group), {4, 0, 4});
    EXPECT_NEAR(width(), 2 * w0, 1e-4);
    EXPECT_EQ(s.status(), "Sizing... 2");
    s.interaction.undo();
    EXPECT_NEAR(width(), w0, 1e-4);
    EXPECT_EQ(s.placed().size(), 1u);

    // After the undo the group is no longer the one to size; a new placement is.
    s.drag({s.at(-4, -4)});
    group = s.placed()[1];
    // The right button with Shift turns it about Z through its centre, half a degree a step.
    s.drag({s.at(-4, -4), s.at(1, -4), s.at(6, -4)}, 1, true);
    EXPECT_EQ(s.status(), "Rolling... 10");
    expectNear(centre(*group), {-4, 0, -4});
    EXPECT_NE(group->cvs[1].y, 0.0f);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A plane through (x, y, z) with z - y = 5, 4 x 4 CVs over x in [0, 30]: seen from the front
// it rises toward the viewer, its normal (0, -1, 1) / sqrt 2 facing the viewer and up.
std::unique_ptr<SurfaceObject> slopeFacingViewer() {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> net;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) net.push_back({10.0f * r, 10.0f * c - 15, 10.0f * c - 10});
    s->setCvs(net);
    s->rows = 4;
    s->columns = 4;
    return s;
}

// In a shaded view a click places the copy on the surface under the pointer: its reference
// point on the surface, what faced the viewer along the surface's normal and the screen's
// up along the slope. Beside the surface the copy goes to the plane through the origin;
// undo takes the placements back to the cut design's bytes.
TEST(CutAndPaste, ShadedViewPlacesOnTheSurfaceUnderThePointer) {
    Scene s;
    s.square->state = objstate::kNormal;
    s.view.camera().renderMode = rendermode::kFastShading;
    s.add(slopeFacingViewer());
    // A stick standing up the screen with a foot toward the viewer, centred on the origin.
    auto* stick = static_cast<CurveObject*>(s.add(makeCurve({{0, -1, -1}, {0, 0, -1}, {0, 0, 1}})));
    stick->state = objstate::kPicked;
    s.view.camera().applyCamera();
    expectNear(towardViewer(s.view.camera()), {0, -1, 0});
    ASSERT_TRUE(startCutAndPaste(s.interaction));
    const std::vector<uint8_t> cut = designBytes(s.doc.objects());

    const float h = std::sqrt(0.5f);
    const Point3 ref = s.paste()->reference();
    expectNear(ref, {0, -0.5f, 0});
    s.drag({Scene::at(12, 10)});
    ASSERT_EQ(s.placed().size(), 1u);
    const CurveObject& onSlope = *s.placed()[0];
    const Point3 origin{12, 5, 10};
    const Point3 up{0, h, h}, out{0, -h, h};
    // (0, -1, -1) is 0.5 toward the viewer and 1 down from the reference point.
    expectNear(onSlope.cvs[0], origin + 0.5f * out - 1.0f * up);
    expectNear(onSlope.cvs[1], origin - 0.5f * out - 1.0f * up);
    expectNear(onSlope.cvs[2], origin - 0.5f * out + 1.0f * up);
    EXPECT_EQ(stick->cvs[0], (Point3{0, -1, -1}));  // the cut original stays as it was
    EXPECT_EQ(s.status(), coordinateStatus(origin));

    // Left of the surface: the plane through the origin, as drawn.
    s.drag({Scene::at(-6, 2)});
    ASSERT_EQ(s.placed().size(), 2u);
    const CurveObject& off = *s.placed()[1];
    expectNear(off.cvs[0], {-6, -0.5f, 1});
    expectNear(off.cvs[2], {-6, 0.5f, 3});

    s.interaction.undo();
    s.interaction.undo();
    EXPECT_EQ(designBytes(s.doc.objects()), cut);
}

}  // namespace
}  // namespace orv
