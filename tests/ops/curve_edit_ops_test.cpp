/*
 * Tests of the join, split, in-between and curve-length commands started through startCurveEdit.
 * They run in a headless scene where clicks are placed at model points through at. The Scene adds
 * a row helper that lays a straight unpicked curve at a given height, and a filter that collects
 * curves by state. Each test checks the status message, which curves end up picked or at state -1,
 * and how many undo steps the command left, comparing whole design bytes where a full undo is
 * expected.
 */
#include "ops/curve_edit_ops.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/design_file.h"
#include "model/document.h"
#include "model/fixtures.h"
#include "model/objects.h"
#include "ops/scene.h"

namespace orv {
namespace {

using test::makeCurve;

struct Scene : test::HeadlessScene {
    void click(PixelPoint p) {
        send(PointerEvent::Down, p.x, p.y);
        send(PointerEvent::Up, p.x, p.y);
    }
    void doubleClick(PixelPoint p) { send(PointerEvent::DoubleClick, p.x, p.y); }
    // A straight curve of n CVs along X from -4 to 4 at height z, not picked.
    CurveObject* row(float z, int n) {
        std::vector<Point3> pts;
        // CV i lies at x = -4 + 8i/(n - 1), so n = 5 gives -4, -2, 0, 2, 4. n must be at least 2.
        for (int i = 0; i < n; ++i) pts.push_back({-4.0f + 8.0f * float(i) / float(n - 1), 0, z});
        auto* c = static_cast<CurveObject*>(add(makeCurve(pts)));
        // Set to normal so the only picked curves later are the ones the commands make.
        c->state = objstate::kNormal;
        return c;
    }
    std::vector<CurveObject*> curves(int state) {
        std::vector<CurveObject*> out;
        doc.objects().forEach([&](ModelObject& o) {
            if (o.classNumber() == kClassCurve && o.state == state)
                out.push_back(static_cast<CurveObject*>(&o));
        });
        return out;
    }
};

TEST(JoinOperation, JoinsThePickedCurvesWhenItEndsInOneUndoStep) {
    Scene s;
    CurveObject* a = s.row(0, 3);
    CurveObject* b = s.row(5, 4);
    const auto before = designBytes(s.doc.objects());
    ASSERT_TRUE(startCurveEdit(s.interaction, CommandId::JoinCurves));
    EXPECT_EQ(s.status(), "#10094");
    // Clicks at x = 1 on the rows at z = 0 and z = 5. Their 3 and 4 CVs join into 7, so no end CV
    // is merged.
    s.click(s.at(1, 0));
    s.click(s.at(1, 5));
    s.click(s.at(1, 30));  // empty space: nothing
    auto* join = dynamic_cast<JoinOperation*>(s.interaction.commandOperation());
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->join().cvs().size(), 7u);
    EXPECT_TRUE(s.curves(objstate::kPicked).empty()) << "nothing joins the design while it runs";

    s.interaction.startPicking(PickMode::Objects);
    const auto made = s.curves(objstate::kPicked);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->cvCount(), 7);
    // State -1 is what the curves used up by the join are left in.
    EXPECT_EQ(a->state, -1);
    EXPECT_EQ(b->state, -1);
    EXPECT_TRUE(s.doc.undo());
    EXPECT_EQ(designBytes(s.doc.objects()), before);
}

TEST(JoinOperation, DoubleClickTakesTheLastCurveBackAndNothingJoinedChangesNothing) {
    Scene s;
    CurveObject* a = s.row(0, 3);
    const auto before = designBytes(s.doc.objects());
    ASSERT_TRUE(startCurveEdit(s.interaction, CommandId::JoinCurves));
    // A double click on a curve comes after its press: appended, then taken back.
    s.click(s.at(1, 0));
    s.doubleClick(s.at(1, 0));
    s.interaction.startPicking(PickMode::Objects);
    EXPECT_EQ(a->state, objstate::kNormal);
    EXPECT_EQ(designBytes(s.doc.objects()), before);
}

TEST(SplitOperation, SplitsAtTheInnerCvUnderTheMouse) {
    Scene s;
    CurveObject* c = s.row(0, 5);  // CVs at x = -4, -2, 0, 2, 4
    ASSERT_TRUE(startCurveEdit(s.interaction, CommandId::SplitCurve));
    EXPECT_EQ(s.status(), "#10095");
    s.click(s.at(-4, 0));  // the first CV: nothing
    EXPECT_EQ(c->state, objstate::kNormal);
    s.click(s.at(-1, 0));  // on the curve, but no CV there
    EXPECT_EQ(c->state, objstate::kNormal);
    s.click(s.at(0, 0));
    EXPECT_EQ(c->state, -1);
    const auto parts = s.curves(objstate::kPicked);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->cvCount(), 3);
    EXPECT_EQ(parts[1]->cvCount(), 3);
    // The split CV is shared: the parts are -4, -2, 0 and 0, 2, 4.
    EXPECT_EQ(parts[0]->cvs.back(), parts[1]->cvs.front());
    // Still splitting: the second part at its middle CV.
    s.click(s.at(2, 0));
    EXPECT_EQ(s.curves(objstate::kPicked).size(), 3u);
    EXPECT_TRUE(s.doc.undo());
    EXPECT_EQ(s.curves(objstate::kPicked).size(), 2u) << "each split is its own step";
}

TEST(InBetweenOperation, MismatchKeepsTheFirstAndAMatchEnds) {
    Scene s;
    s.row(0, 4);
    s.row(5, 5);
    s.row(10, 4);
    ASSERT_TRUE(startCurveEdit(s.interaction, CommandId::InBetweenCurve));
    EXPECT_EQ(s.status(), "#10139");
    s.click(s.at(1, 30));  // nothing there: ignored
    // The first curve has 4 CVs and the second 5, so the second is refused with #10140 and the
    // first stays chosen. The third curve has 4 CVs, which match, and ends the command.
    s.click(s.at(1, 0));
    s.click(s.at(1, 5));
    EXPECT_EQ(s.platform.messages, std::vector<std::string>{"#10140"});
    EXPECT_TRUE(s.curves(objstate::kPicked).empty());
    s.click(s.at(1, 10));
    const auto made = s.curves(objstate::kPicked);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->cvCount(), 4);
    // The new curve lies halfway between the heights 0 and 10.
    EXPECT_EQ(made[0]->cvs[0], (Point3{-4, 0, 5}));
}

TEST(CurveLengthOperation, ShowsTheLengthOfEachCurvePicked) {
    Scene s;
    s.add(makeCurve({{-4, 0, 0}, {4, 0, 0}}))->state = objstate::kNormal;
    ASSERT_TRUE(startCurveEdit(s.interaction, CommandId::CurveLength));
    EXPECT_EQ(s.status(), "#10141");
    s.click(s.at(1, 0));
    // The length from x = -4 to 4 is 8, printed right-aligned with three decimals after the second
    // message id.
    EXPECT_EQ(s.status(), "#10141  #10142 =    8.000");
}

}  // namespace
}  // namespace orv
