#include "ops/sweep_ops.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    CurveObject* row(float z, int n = 6) {
        std::vector<Point3> pts;
        for (int i = 0; i < n; ++i) pts.push_back({-4.0f + 8.0f * float(i) / float(n - 1), 0, z});
        auto* c = static_cast<CurveObject*>(add(makeCurve(pts)));
        c->state = objstate::kNormal;
        return c;
    }
    std::vector<SurfaceObject*> surfaces() {
        std::vector<SurfaceObject*> out;
        doc.objects().forEach([&](ModelObject& o) {
            if (o.classNumber() == kClassSurface && o.state >= 0)
                out.push_back(static_cast<SurfaceObject*>(&o));
        });
        return out;
    }
    const std::vector<std::string>& messages() const { return platform.messages; }
};

TEST(LoftOperation, PicksSectionsAndKeepsTheSurfaceWhenTheBarCloses) {
    Scene s;
    CurveObject* a = s.row(0);
    CurveObject* b = s.row(5);
    CurveObject* c = s.row(10);
    CurveObject* odd = s.row(15, 5);
    ASSERT_TRUE(startLoft(s.interaction));
    EXPECT_EQ(s.status(), "#10096");
    LoftOperation* loft = runningLoft(s.interaction);
    ASSERT_NE(loft, nullptr);
    EXPECT_EQ(loft->bar().caption, "#33600");
    EXPECT_FALSE(loft->bar().reverseSection);

    s.click(s.at(0, 0));
    s.click(s.at(1, 5));
    EXPECT_EQ(loft->bar().caption, "#33600 (2)");
    EXPECT_TRUE(loft->bar().reverseSection);
    EXPECT_FALSE(loft->bar().reverseSurface);
    // A mismatching curve: the message, and nothing changes.
    s.click(s.at(0, 15));
    EXPECT_EQ(s.messages(), std::vector<std::string>{"#10097"});
    EXPECT_EQ(loft->builder().rows(), 2);
    // A double click in empty space takes the last section back; then the last two again.
    s.doubleClick(s.at(0, 30));
    EXPECT_EQ(loft->builder().rows(), 1);
    s.click(s.at(-1, 5));
    s.click(s.at(2, 10));
    EXPECT_EQ(loft->builder().rows(), 3);
    EXPECT_TRUE(s.surfaces().empty()) << "nothing joins the design while the loft runs";

    // Closing the loft bar picks again, which ends the loft.
    s.interaction.startPicking(PickMode::Objects);
    std::vector<SurfaceObject*> made = s.surfaces();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->rows, 3u);
    EXPECT_EQ(made[0]->columns, 6u);
    EXPECT_EQ(made[0]->cvs[6].z, 5.0f);
    for (CurveObject* k : {a, b, c}) EXPECT_EQ(k->state, objstate::kRemovedCurve);
    EXPECT_EQ(odd->state, objstate::kNormal);
}

TEST(LoftOperation, OneSectionLeavesNothingBehind) {
    Scene s;
    CurveObject* a = s.row(0);
    const size_t before = s.doc.objects().size();
    ASSERT_TRUE(startLoft(s.interaction));
    s.click(s.at(0, 0));
    s.interaction.startPicking(PickMode::Objects);
    EXPECT_EQ(s.doc.objects().size(), before);
    EXPECT_EQ(a->state, objstate::kNormal);
}

TEST(PipeOperation, OneSectionPipesEveryPickedCurve) {
    Scene s;
    // The section: a small diamond around the origin in the front view.
    auto* section =
        static_cast<CurveObject*>(s.add(makeCurve({{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}})));
    section->closed = 1;
    section->state = objstate::kNormal;
    CurveObject* path = s.row(10);
    path->state = objstate::kPicked;
    PipeArgs args;
    ASSERT_TRUE(startPipe(s.interaction, args));
    EXPECT_EQ(s.status(), "#10098");
    s.click(s.at(0.5f, 0.5f));
    ASSERT_EQ(s.surfaces().size(), 1u);
    const SurfaceObject& pipe = *s.surfaces()[0];
    EXPECT_EQ(pipe.rows, 6u);
    EXPECT_EQ(pipe.columns, 4u);
    EXPECT_EQ(path->state, objstate::kRemovedCurve);
    EXPECT_EQ(section->state, objstate::kNormal);
    EXPECT_EQ(s.interaction.takePostedCommands(), std::vector<CommandId>{CommandId::Pick});
}

TEST(PipeOperation, MismatchingSecondSectionIsRefusedAndWaits) {
    Scene s;
    CurveObject* first = s.row(0, 6);
    s.row(5, 5);
    CurveObject* second = s.row(10, 6);
    PipeArgs args;
    args.section = PipeSectionKind::Two;
    ASSERT_TRUE(startPipe(s.interaction, args));
    auto* pipe = dynamic_cast<PipeOperation*>(s.interaction.commandOperation());
    ASSERT_NE(pipe, nullptr);
    s.click(s.at(0, 0));
    s.click(s.at(0, 5));
    EXPECT_EQ(s.messages(), std::vector<std::string>{"#10103"});
    ASSERT_EQ(pipe->sections().size(), 1u);
    s.click(s.at(0, 10));
    // No picked path: nothing is made, the operation is done.
    EXPECT_TRUE(s.surfaces().empty());
    EXPECT_EQ(s.interaction.takePostedCommands(), std::vector<CommandId>{CommandId::Pick});
    (void)first, (void)second;
}

// The rail's prompts walk through its inputs; a mismatching rail is refused with its message.
TEST(RailOperation, TwoRailsThenASection) {
    Scene s;
    CurveObject* top = s.row(10);
    CurveObject* shortRail = s.row(5, 5);
    CurveObject* bottom = s.row(0);
    RailArgs args;
    args.rail = 4;    // Scale
    args.extent = 6;  // across along v: top and bottom rails
    ASSERT_TRUE(startRail(s.interaction, args));
    EXPECT_EQ(s.status(), "#10100");
    s.click(s.at(0, 10));
    EXPECT_EQ(s.status(), "#10111");
    s.click(s.at(0, 10));  // the same rail again: ignored without a word
    s.click(s.at(0, 5));
    EXPECT_EQ(s.messages(), std::vector<std::string>{"#10102"});
    s.click(s.at(0, 0));
    EXPECT_EQ(s.status(), "#10106");
    // The section: a small arc drawn below.
    auto* arc = static_cast<CurveObject*>(s.add(makeCurve({{-1, 0, -8}, {0, 0, -7}, {1, 0, -8}})));
    arc->state = objstate::kNormal;
    s.click(s.at(0, -7.25f));
    ASSERT_EQ(s.surfaces().size(), 1u);
    EXPECT_EQ(s.surfaces()[0]->rows, 6u);
    EXPECT_EQ(s.surfaces()[0]->columns, 3u);
    EXPECT_EQ(top->state, objstate::kRemovedCurve);
    EXPECT_EQ(bottom->state, objstate::kRemovedCurve);
    EXPECT_EQ(shortRail->state, objstate::kNormal);
    EXPECT_EQ(arc->state, objstate::kNormal);
}

// "Multiple": a section, a rail CV, a section ... until the section at the rail's last CV.
TEST(RailOperation, MultipleAlternatesSectionsAndRailCvs) {
    Scene s;
    s.row(10, 5);  // the rail: CVs at x = -4, -2, 0, 2, 4
    auto* sec = static_cast<CurveObject*>(s.add(makeCurve({{-1, 0, -8}, {0, 0, -7}, {1, 0, -8}})));
    sec->state = objstate::kNormal;
    RailArgs args;
    args.rail = 1;  // Horizontal
    args.section = RailSectionKind::Multiple;
    ASSERT_TRUE(startRail(s.interaction, args));
    EXPECT_EQ(s.status(), "#10099");
    s.click(s.at(1, 10));
    EXPECT_EQ(s.status(), "#10110  0...");
    s.click(s.at(0, -7.25f));
    EXPECT_EQ(s.status(), "#10107 1+...");
    auto* rail = dynamic_cast<RailOperation*>(s.interaction.commandOperation());
    ASSERT_NE(rail, nullptr);
    s.click(s.at(0, 10));  // CV 2
    EXPECT_EQ(rail->position(), 2);
    EXPECT_EQ(s.status(), "#10110  2...");
    s.click(s.at(0, -7.25f));
    s.click(s.at(-4, 10));  // CV 0 lies before the position: not taken
    EXPECT_EQ(s.status(), "#10107 3+...");
    s.click(s.at(4, 10));
    s.click(s.at(0, -7.25f));
    ASSERT_EQ(s.surfaces().size(), 1u);
    EXPECT_EQ(rail->inputs().positions, (std::vector<int>{0, 2, 4}));
}

// "Multiple" marks the rail CVs it has been given with a blue dot centred on the CV, and only
// those: the CV the next section will sit at, then every CV already taken.
TEST(RailOperation, MultipleMarksTheChosenRailCvsWithBlueDots) {
    Scene s;
    s.row(10, 5);  // the rail: CVs at x = -4, -2, 0, 2, 4
    auto* sec = static_cast<CurveObject*>(s.add(makeCurve({{-1, 0, -8}, {0, 0, -7}, {1, 0, -8}})));
    sec->state = objstate::kNormal;
    RailArgs args;
    args.rail = 1;  // Horizontal
    args.section = RailSectionKind::Multiple;
    ASSERT_TRUE(startRail(s.interaction, args));
    // The centres of the blue dots now on the view.
    auto dots = [&] {
        s.interaction.redrawAllViews();
        std::vector<PixelPoint> out;
        for (const RecordingCanvas::Fill& f : s.view.image().fills) {
            if (f.colour != kRailCvColour) continue;
            EXPECT_EQ(f.right - f.left, 2 * kRailCvDot + 1);
            EXPECT_EQ(f.bottom - f.top, 2 * kRailCvDot + 1);
            out.push_back({(f.left + f.right - 1) / 2, (f.top + f.bottom - 1) / 2});
        }
        return out;
    };
    s.click(s.at(1, 10));
    s.click(s.at(0, -7.25f));
    EXPECT_TRUE(dots().empty()) << "no CV is chosen yet";
    s.click(s.at(0, 10));  // CV 2
    EXPECT_EQ(dots(), (std::vector<PixelPoint>{s.at(0, 10)}));
    s.click(s.at(0, -7.25f));  // the section at CV 2: the dot stays
    EXPECT_EQ(dots(), (std::vector<PixelPoint>{s.at(0, 10)}));
    s.click(s.at(2, 10));  // CV 3
    EXPECT_EQ(dots(), (std::vector<PixelPoint>{s.at(0, 10), s.at(2, 10)}));
}

}  // namespace
}  // namespace orv
