/*
 * Drives BoxDragOperation through a headless top view. It checks which face of the box a left drag
 * catches and how far the face moves, and that a right press puts the corners in min and max
 * order. Each case opens the operation as a dialog drag, sends one drag, compares both corners and
 * checks that the change callback ran exactly when the box changed.
 */
#include "ops/box_drag.h"

#include <gtest/gtest.h>

#include "ops/scene.h"
#include "view/view_camera.h"

namespace orv {
namespace {

// The top view: X to the right, Y up, 12 pixels a unit about (400, 300); the default box
// (-10 .. 10 on every axis) shows as the square from (280, 180) to (520, 420).
TEST(BoxDrag, CatchesTheFaceUnderThePointerAndMovesItBySnapSteps) {
    struct Case {
        const char* what;
        PixelPoint from, to;
        Point3 c1, c2;
    };
    // At 12 pixels a unit, the right face at x = 520 dragged 24 px moves c2.x from 10 to 12. The
    // left case starts 3 px inside the edge at 280 and moves 12 px left, so c1.x goes from -10 to
    // -11. The corner case moves X and Y together, and screen-down is -Y, so c1.y becomes -11. The
    // last case starts at y = 440, below the square's bottom at 420, so nothing is caught.
    const Case cases[] = {
        {"right face", {520, 300}, {544, 300}, {-10, -10, -10}, {12, 10, 10}},
        {"left face, a pixel off", {283, 250}, {271, 250}, {-11, -10, -10}, {10, 10, 10}},
        {"bottom-right corner", {520, 420}, {532, 432}, {-10, -11, -10}, {11, 10, 10}},
        {"inside: nothing", {400, 300}, {450, 350}, {-10, -10, -10}, {10, 10, 10}},
        {"beyond the face's ends", {520, 440}, {560, 440}, {-10, -10, -10}, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::HeadlessScene s(viewdir::kTop);
        Point3 c1{-10, -10, -10}, c2{10, 10, 10};
        int calls = 0;
        BoxDragOperation op(s.interaction, c1, c2, 9120, [&] { ++calls; });
        openDialogDrag(s.interaction, op);
        s.drag({c.from, c.to});
        EXPECT_EQ(c1, c.c1);
        EXPECT_EQ(c2, c.c2);
        // The callback must have run if and only if either corner moved.
        EXPECT_EQ(calls > 0, !(c1 == Point3{-10, -10, -10} && c2 == Point3{10, 10, 10}));
        closeDialogDrag(s.interaction, op);
    }
}

TEST(BoxDrag, RightButtonPutsTheCornersInOrder) {
    test::HeadlessScene s(viewdir::kTop);
    Point3 c1{10, -10, 10}, c2{-10, 10, -10};
    BoxDragOperation op(s.interaction, c1, c2, 9120);
    openDialogDrag(s.interaction, op);
    // Button 1 is the right button. A press that does not move, away from the box, still swaps
    // each coordinate pair into order.
    s.drag({{100, 100}, {100, 100}}, 1);
    EXPECT_EQ(c1, (Point3{-10, -10, -10}));
    EXPECT_EQ(c2, (Point3{10, 10, 10}));
    closeDialogDrag(s.interaction, op);
}

}  // namespace
}  // namespace orv
