// The curve and surface edit commands as the menus, hotkeys and scripts start them: through
// dispatchCommand, with their dialogs answered by Label=value words and their picks by clicks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/dispatch.h"
#include "model/design_file.h"
#include "model/fixtures.h"
#include "model/objects.h"
#include "ops/curve_operation.h"
#include "ops/scene.h"

namespace orv {
namespace {

// Answers every dialog with the words given, as a script line does.
struct WordsDesk : DialogSource, MessageSink, FileChooser, FileStore {
    // Ordered pairs rather than a map, so the labels are set in the order the case lists them.
    std::vector<std::pair<std::string, std::string>> words;
    // Collects each text passed to message(), in arrival order.
    std::vector<std::string> shown;
    // Fills only the labels given, leaving every other control as the request built it. The first
    // label the request lacks, or the first value its control refuses, stops the loop and returns
    // Failed with that reason in error.
    Gathered gather(DialogRequest& r, Status& error) override {
        for (const auto& [label, value] : words) {
            const DialogControl* c = r.find(label);
            if (!c) {
                error = refused(msg::kNoSuchField, {label});
                return Gathered::Failed;
            }
            // error is written only on a refusal, so a successful gather leaves the caller's
            // Status untouched.
            if (Status e = c->set(value); !e.ok()) {
                error = e;
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
    void message(std::string_view text) override { shown.emplace_back(text); }
    // No file is ever chosen and every write fails with CannotWrite, so commands that ask for a
    // path or write output cannot succeed here.
    std::optional<std::filesystem::path> choose(FileRole, std::string_view) override { return {}; }
    Status writeAll(std::span<const PendingOutput>) override {
        return Status(StatusCode::CannotWrite);
    }
};

// Two straight picked curves of five CVs at heights 5 and 10 (x from -4 to 4, CVs every 2),
// the second closed; a removed curve; an open picked surface; all in the front view.
struct Desk : test::HeadlessScene {
    // desk and memory are declared before ctx, so they exist before ctx takes references to them;
    // doc comes from the base scene and is built earlier still.
    WordsDesk desk;
    DialogMemory memory;
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, desk, memory};

    // Hands the scene's interaction and camera to ctx, so commands that wait for picks (join,
    // split, in-between, length) receive the clicks sent through this scene.
    Desk() {
        ctx.interaction = &interaction;
        ctx.camera = &view.camera();
        // Gives two curves with CVs at x = -4, -2, 0, 2, 4; only the z = 10 curve passes z > 6 and
        // is made closed.
        for (float z : {5.0f, 10.0f}) {
            std::vector<Point3> pts;
            for (int i = 0; i < 5; ++i) pts.push_back({-4.0f + 2.0f * float(i), 0, z});
            add(test::makeCurve(pts, z > 6))->state = objstate::kPicked;
        }
        // Removed and never picked; this is the curve that curve.restore-removed brings back.
        add(test::makeCurve({{0, 0, -8}, {2, 0, -8}}))->state = objstate::kRemovedCurve;
        auto s = test::makeSurface();
        s->state = objstate::kPicked;
        // Shifts every surface CV by 10 along x and -10 along z, placing it away from the two
        // curves at heights 5 and 10.
        for (Point3& p : s->cvs) p = p + Point3{10, 0, -10};
        add(std::move(s));
    }
    // Resolves the script name through the command table; an unknown name fails with Unknown
    // before anything is dispatched.
    Status run(std::string_view name, std::vector<std::pair<std::string, std::string>> words = {}) {
        desk.words = std::move(words);
        const CommandRow* r = coreCommands().findScriptName(name);
        if (!r) return Status::failed(StatusCode::Unknown, 0);
        return dispatchCommand(r->id, ctx);
    }
    // A click is a Down followed by an Up at the same pixel.
    void click(PixelPoint p) {
        send(PointerEvent::Down, p.x, p.y);
        send(PointerEvent::Up, p.x, p.y);
    }
};

// Every command changes the design and one undo gives back the very bytes it had.
TEST(CurveSurfaceCommands, UndoOfEveryCommandRestoresTheBytes) {
    // changes is false for cases whose command leaves the bytes as they were, such as
    // curve.length, which only reports, and surface.open on a surface that is already open.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> words;
        std::vector<PixelPoint> clicks;
        bool changes = true;
    };
    using P = test::HeadlessScene;
    const std::vector<Case> cases = {
        {"curve.close", {}, {}},
        {"curve.open", {}, {}},
        {"curve.reverse", {}, {}},
        {"curve.divide", {{"Dividing no.", "3"}}, {}},
        {"curve.offset", {{"Offset radius", "0.5"}, {"Offset outside only", "on"}}, {}},
        {"curve.offset", {{"Offset radius", "2"}}, {}},
        {"curve.join", {}, {P::at(3, 5), P::at(3, 10)}},
        {"curve.split", {}, {P::at(2, 5)}},
        {"curve.in-between", {}, {P::at(3, 5), P::at(3, 10)}},
        {"curve.length", {}, {P::at(3, 5)}, false},
        {"curve.restore-removed", {}, {}},
        {"surface.cylinder", {}, {}},
        {"surface.cone", {}, {}},
        {"surface.sphere", {}, {}},
        {"surface.close", {}, {}},
        {"surface.open", {}, {}, false},
        {"surface.reverse", {}, {}},
        {"surface.divide", {{"Divide U-curve", "on"}, {"Dividing no.", "2"}}, {}},
        {"surface.step", {{"Increasing ratio", "on"}, {"U-Step", "on"}, {"U value", "2"}}, {}},
        {"surface.swap-uv", {}, {}},
        {"surface.flip-normal", {}, {}},
        {"surface.offset", {{"Offset radius", "0.25"}}, {}},
        {"v-curves.close", {}, {}},
        {"v-curves.open", {}, {}, false},
        {"v-curves.reverse", {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Desk d;
        d.doc.beginStep();
        const auto before = designBytes(d.doc.objects());
        ASSERT_TRUE(d.run(k.name, k.words).ok());
        for (PixelPoint p : k.clicks) d.click(p);
        d.interaction.startPicking(PickMode::Objects);  // ends a pick operation
        // A changing command must alter the bytes and undo in one step; a non-changing one is
        // checked against the same bytes without undoing.
        if (k.changes) {
            EXPECT_NE(designBytes(d.doc.objects()), before);
            EXPECT_TRUE(d.doc.undo());
        }
        EXPECT_EQ(designBytes(d.doc.objects()), before);
    }
}

// Every refusal must name its reason, leave the design unchanged and leave the dialog memory at
// its starting values.
TEST(CurveSurfaceCommands, BadDialogValuesAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> words;
        const char* reason;
    };
    // Dividing no. accepts only 2 to 10, so both 11 and 1 are refused. The step values accept 0 to
    // 256, and a decreasing V-step additionally needs at least 1.
    const Case cases[] = {
        {"curve.divide", {{"Dividing no.", "11"}}, "from 2 to 10"},
        {"curve.divide", {{"Dividing no.", "1"}}, "from 2 to 10"},
        {"curve.divide", {{"Dividing no.", "two"}}, "not a whole number"},
        {"surface.divide", {{"Dividing no.", "0"}}, "from 2 to 10"},
        {"surface.step", {{"U value", "257"}}, "0 to 256"},
        {"surface.step", {{"V value", "-1"}}, "0 to 256"},
        {"surface.step",
         {{"Decreasing ratio", "on"}, {"V-Step", "on"}, {"V value", "0"}},
         "at least 1"},
        {"curve.offset", {{"Offset radius", "wide"}}, "not a number"},
        {"surface.offset", {{"Offset radius", "1e12"}}, "Offset radius"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Desk d;
        const auto before = designBytes(d.doc.objects());
        const Status s = d.run(k.name, k.words);
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.message().find(k.reason), std::string::npos) << s.message();
        EXPECT_EQ(designBytes(d.doc.objects()), before);
        // Both memories are checked in every case, including those that refuse the other dialog,
        // so neither may be touched by any refusal.
        EXPECT_EQ(d.memory.divideCurve.dividingNo, 2) << "a refused dialog is not remembered";
        EXPECT_EQ(d.memory.surfaceStep.uValue, 8);
    }
}

// A net that would outgrow memory once divided is refused before anything changes.
TEST(CurveSurfaceCommands, DivideRefusesNetsTooLargeToHold) {
    // Builds a 1000 by 1000 net of 1,000,000 CVs, which Dividing no. 10 refuses. Dividing no. 2 on
    // the V curves alone is still accepted afterwards.
    Desk d;
    auto big = std::make_unique<SurfaceObject>();
    big->setCvs(std::vector<Point3>(size_t{1000} * 1000));
    big->rows = big->columns = 1000;
    d.add(std::move(big))->state = objstate::kPicked;
    const auto before = designBytes(d.doc.objects());
    const Status s = d.run("surface.divide", {{"Dividing no.", "10"}});
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(designBytes(d.doc.objects()), before);
    EXPECT_TRUE(d.run("surface.divide", {{"Dividing no.", "2"}, {"Divide V-curve", "on"}}).ok());
}

// Close and Open while a curve is drawn change that curve alone and the drawing goes on.
TEST(CurveSurfaceCommands, CloseWhileDrawingActsOnTheWorkingCurveOnly) {
    Desk d;
    // Starts drawing a curve; the three clicks place three CVs of the working curve.
    ASSERT_TRUE(d.run("curve.simple").ok());
    for (PixelPoint p : {Desk::at(-8, -4), Desk::at(-5, -4), Desk::at(-5, -1)}) d.click(p);
    const auto before = designBytes(d.doc.objects());
    // While a drawing runs, curve.close acts on the working curve and leaves the picked curves and
    // their bytes alone.
    ASSERT_TRUE(d.run("curve.close").ok());
    CurveOperation* drawing = runningCurveOperation(d.interaction);
    ASSERT_NE(drawing, nullptr) << "the drawing goes on";
    EXPECT_EQ(drawing->workingCurve().closed, 1u);
    EXPECT_EQ(designBytes(d.doc.objects()), before) << "the picked curves are not touched";
    ASSERT_TRUE(d.run("curve.open").ok());
    EXPECT_EQ(runningCurveOperation(d.interaction)->workingCurve().closed, 0u);
    ASSERT_TRUE(d.run("curve.close").ok());
    // Starting object picking ends the drawing and adds the finished curve to the document.
    d.interaction.startPicking(PickMode::Objects);
    // The only three-CV curve is the one just drawn, so exactly one closed three-CV curve shows
    // that the last close was kept.
    int closedThree = 0;
    d.doc.objects().forEach([&](const ModelObject& o) {
        if (auto* c = dynamic_cast<const CurveObject*>(&o); c && c->cvCount() == 3 && c->closed)
            ++closedThree;
    });
    EXPECT_EQ(closedThree, 1) << "the finished curve keeps its closing";
}

TEST(CurveSurfaceCommands, DialogsRememberTheirValuesApart) {
    Desk d;
    ASSERT_TRUE(
        d.run("curve.offset", {{"Offset radius", "0.5"}, {"Offset inside only", "on"}}).ok());
    EXPECT_EQ(d.memory.offsetCurve.offsetRadius, 0.5);
    EXPECT_EQ(d.memory.offsetCurve.side, OffsetSide::Inside);
    EXPECT_EQ(d.memory.offsetSurface.offsetRadius, 1.0);
    EXPECT_EQ(d.memory.offsetSurface.side, OffsetSide::Both);
}

}  // namespace
}  // namespace orv
