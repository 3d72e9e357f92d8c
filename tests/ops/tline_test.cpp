#include "ops/tline_operation.h"

#include <gtest/gtest.h>

#include "scene.h"

namespace orv {
namespace {

using test::HeadlessScene;

size_t tlines(const Document& doc) {
    size_t n = 0;
    doc.objects().forEach(
        [&](const ModelObject& o) { n += o.classNumber() == kClassTLine && o.state >= 0; });
    return n;
}

// A horizontal drag in the front view locks the X axis: the plane is perpendicular to X at
// the snapped X. Each release adds one line as one step, and the operation stays for more.
TEST(TLines, DragPlacesPlanesOneStepEach) {
    HeadlessScene s(viewdir::kFront);
    ASSERT_TRUE(startTLines(s.interaction));
    s.drag({HeadlessScene::at(0, 0), HeadlessScene::at(2, 0), HeadlessScene::at(5, 0.2f)});
    ASSERT_EQ(tlines(s.doc), 1u);
    const auto& t = static_cast<const TLineObject&>(s.doc.objects()[0]);
    EXPECT_EQ(t.axis, 0u);
    EXPECT_EQ(t.state, objstate::kNormal);
    EXPECT_FLOAT_EQ(t.axisFrame.row(3).x, 5.0f);
    EXPECT_EQ(s.status(), "    X  5");

    s.drag({HeadlessScene::at(0, 0), HeadlessScene::at(0, 3), HeadlessScene::at(0, -4)});
    ASSERT_EQ(tlines(s.doc), 2u);
    EXPECT_EQ(static_cast<const TLineObject&>(s.doc.objects()[1]).axis, 2u);
    EXPECT_EQ(s.status(), "    Z  -4");
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(tlines(s.doc), 1u);
}

TEST(TLines, NothingWithoutALockOrWhenTheRightButtonDrops) {
    HeadlessScene s(viewdir::kFront);
    ASSERT_TRUE(startTLines(s.interaction));
    // A click without travel locks no axis.
    s.drag({HeadlessScene::at(1, 1)});
    EXPECT_EQ(tlines(s.doc), 0u);
    // The right button pressed during the drag drops the line being placed.
    const PixelPoint a = HeadlessScene::at(0, 0), b = HeadlessScene::at(4, 0);
    s.send(PointerEvent::Down, a.x, a.y);
    s.send(PointerEvent::Move, b.x, b.y);
    auto* op = dynamic_cast<TLineOperation*>(s.interaction.commandOperation());
    ASSERT_NE(op, nullptr);
    ASSERT_NE(op->placing(), nullptr);
    s.send(PointerEvent::Down, b.x, b.y, 1);
    EXPECT_EQ(op->placing(), nullptr);
    s.send(PointerEvent::Up, b.x, b.y, 1);
    s.send(PointerEvent::Up, b.x, b.y);
    EXPECT_EQ(tlines(s.doc), 0u);
}

TEST(TLines, NeedsAView) {
    HeadlessPlatform platform;
    Interaction interaction{platform};
    EXPECT_FALSE(startTLines(interaction));
}

}  // namespace
}  // namespace orv
