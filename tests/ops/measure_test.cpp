#include "ops/measure.h"

#include <gtest/gtest.h>

#include "base/ui_strings.h"
#include "scene.h"

namespace orv {
namespace {

using test::HeadlessScene;

// Pixels of (x, y, 0) in the top view: +X right, +Y up, 12 pixels a unit.
PixelPoint top(float x, float y) {
    return HeadlessScene::at(x, y);
}

// The segments of one measuring session in the top view: each press-drag-release ends a
// segment whose end starts the next, and DA is the turn at the common point.
TEST(MeasureDistance, SegmentsReportLengthAngleAndTurn) {
    HeadlessScene s(viewdir::kTop);
    ASSERT_TRUE(startMeasuring(s.interaction));
    EXPECT_EQ(s.status(), s.platform.text(msg::kMeasuringDistance));

    s.drag({top(1, 1), top(3, 4)});  // from the origin: the start of the first segment
    auto* op = dynamic_cast<MeasureOperation*>(s.interaction.commandOperation());
    ASSERT_NE(op, nullptr);
    // The headless platform names UI strings by number: "#10135" is "Distance".
    EXPECT_EQ(s.status(),
              "    DX        3    DY        4    DZ        0     #10135 =        5    "
              "Angle =  53.1301    DA =  53.1301");
    EXPECT_EQ(op->state().start, (Point3{3, 4, 0}));

    // Straight on: the turn is 180 degrees, as the previous angle is stored turned back.
    s.drag({top(6, 8)});
    EXPECT_NEAR(angleTurned(op->state().angle, -126.8699f), 180.0f, 1e-3f);
    EXPECT_NE(s.status().find("DA =      180"), std::string::npos) << s.status();
}

TEST(MeasureDistance, TurnAtTheCommonPoint) {
    HeadlessScene s(viewdir::kTop);
    ASSERT_TRUE(startMeasuring(s.interaction));
    s.drag({top(3, 4)});
    s.drag({top(3, 8)});  // up from (3, 4): 90 degrees against 53.13
    EXPECT_NE(s.status().find("#10135 =        4"), std::string::npos) << s.status();
    EXPECT_NE(s.status().find("DA = -143.1301"), std::string::npos) << s.status();
}

// The end keeps the start's depth: only the two coordinates in the view's plane follow the
// pointer.
TEST(MeasureDistance, DepthStaysThatOfTheStart) {
    HeadlessScene s(viewdir::kFront);
    ASSERT_TRUE(startMeasuring(s.interaction));
    s.drag({HeadlessScene::at(2, 1)});
    auto* op = dynamic_cast<MeasureOperation*>(s.interaction.commandOperation());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->state().end, (Point3{2, 0, 1}));
    EXPECT_NE(s.status().find("#10135 = 2.236068    Angle = 26.56505"), std::string::npos)
        << s.status();
}

TEST(MeasureDistance, TurnsAreBroughtIntoOneHalfCircleEachWay) {
    struct Case {
        float a, b, turn;
    };
    const Case cases[] = {
        {53.13f, -126.87f, 180.0f}, {90.0f, -126.87f, -143.13f}, {-179.0f, 179.0f, 2.0f},
        {179.0f, -179.0f, -2.0f},   {0.0f, 180.0f, 180.0f},      {10.0f, 20.0f, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " - " << c.b);
        EXPECT_NEAR(angleTurned(c.a, c.b), c.turn, 1e-3f);
    }
}

TEST(MeasureDistance, NeedsAView) {
    HeadlessPlatform platform;
    Interaction interaction{platform};
    EXPECT_FALSE(startMeasuring(interaction));
}

}  // namespace
}  // namespace orv
