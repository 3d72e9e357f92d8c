#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/batch.h"
#include "batch/script.h"
#include "model/design_file.h"
#include "model/objects.h"
#include "view/view_camera.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class Script : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_script_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes `text` as a script and runs it; returns the exit status, stderr in `err`.
    int run(const std::string& text, std::vector<std::string> extra = {}) {
        fs::path file = dir / "s.ovs";
        std::ofstream(file) << text;
        std::vector<std::string> args{"script", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, e;
        int s = runBatch(args, BatchEnvironment{dir}, out, e);
        err = e.str();
        return s;
    }
    ReadResult load(const fs::path& p) {
        auto b = readFile(p);
        EXPECT_TRUE(b.ok()) << p;
        return b.ok() ? readRecords(*b) : ReadResult{};
    }

    fs::path dir;
    std::string err;
};

TEST(ScriptWords, SplitsQuotesAssignmentsAndComments) {
    auto split = splitScriptLine(R"(command "Curve/Circle" "No. of CV's"=8 Diameter=18 # note)");
    ASSERT_TRUE(split.ok());
    std::vector<ScriptWord> w = *split;
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1].text, "Curve/Circle");
    EXPECT_TRUE(w[2].assignment);
    EXPECT_EQ(w[2].label, "No. of CV's");
    EXPECT_EQ(w[2].value, "8");
    EXPECT_EQ(w[3].label, "Diameter");
    split = splitScriptLine(R"(command 5105 "Move In / Out"="2.5" "x # y"=1)");
    ASSERT_TRUE(split.ok());
    w = *split;
    EXPECT_EQ(w[2].value, "2.5");
    EXPECT_EQ(w[3].label, "x # y");
    EXPECT_FALSE(splitScriptLine(R"(command "Circle)").ok());
}

TEST_F(Script, CommandsByNumberAndMenuTextAnswerTheirDialogs) {
    fs::path out = dir / "out.ovd";
    ASSERT_EQ(run("view top\n"
                  "command 7021 \"No. of CV's\"=5 Radius=3\n"
                  "command \"Polygon\" \"No. of Sides:\"=3\n"
                  "pick none\n"
                  "pick curve\n"
                  "command \"Edit/Hide\"\n"
                  "undo\n"
                  "save out.ovd\n"),
              0)
        << err;
    ReadResult d = load(out);
    ASSERT_EQ(d.objects.size(), 2u);
    auto& circle = static_cast<CurveObject&>(d.objects[0]);
    EXPECT_EQ(circle.cvCount(), 5);
    EXPECT_EQ(circle.closed, 1u);
    EXPECT_EQ(d.objects[0].state, 1);  // the hide was undone, the pick kept
    // Drawn in the top view, the circle lies in the XY plane.
    for (const auto& p : circle.cvs) EXPECT_FLOAT_EQ(p.z, 0.0f);
}

// Every row has a script name that does not change with the menu's language.
TEST_F(Script, CommandsByScriptName) {
    ASSERT_EQ(run("view top\n"
                  "command curve.circle \"No. of CV's\"=6 Radius=2\n"
                  "command Curve.Line\n"
                  "save out.ovd\n"),
              0)
        << err;
    ReadResult d = load(dir / "out.ovd");
    ASSERT_EQ(d.objects.size(), 2u);
    EXPECT_EQ(static_cast<CurveObject&>(d.objects[0]).cvCount(), 6);
}

TEST_F(Script, BadLinesStopWithTheirLineNumberAndWriteNothing) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"command 9999", "no command 9999"},
        {"command 99999999999999999999", "no command numbered 99999999999999999999"},
        {"command 99999999999", "no command numbered 99999999999"},
        {"command curve.nothing", "no command named"},
        {"command \"Frobnicate\"", "no command named"},
        {"command \"Extend\"", "ambiguous"},
        {"command 7021 Colour=red", "has no \"Colour\""},
        {"command 7021 \"No. of CV's\"=many", "not a whole number"},
        {"command 7021 Diameter=-4", "diameter must be greater than 0"},
        {"command 2002 Size=3", "no dialog"},
        {"command 1001", "not available yet"},
        {"command 9110", "Nothing to slice"},
        {"view sideways", "unknown view"},
        {"open missing.ovd", "Cannot open file!"},
        {"press middle 10 10", "unknown button"},
        {"press left 10 10 in front 5x5", "view size"},
        {"jump", "unknown action"},
        {"save no/such/dir/x.ovd", "Cannot write to file!"},
    };
    for (const auto& c : cases) {
        std::string script = std::string("command 7020\nsave first.ovd\n") + c.line + "\n";
        EXPECT_EQ(run(script, {"--save", (dir / "final.ovd").string()}), 1) << c.line;
        EXPECT_NE(err.find("s.ovs:3: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.line << " -> " << err;
        EXPECT_FALSE(fs::exists(dir / "first.ovd")) << c.line;
        EXPECT_FALSE(fs::exists(dir / "final.ovd")) << c.line;
    }
}

// A rectangle dragged in a named view picks what a user's drag would, as one undo step.
TEST_F(Script, MouseLinesPickByRectangle) {
    const std::string design =
        "view front\n"
        "command 7021 \"No. of CV's\"=8 Diameter=2\n"
        "pick none\n"
        "command 7021 \"No. of CV's\"=8 Diameter=2\n"
        "command 5105 Move=1 \"Move Horizontal\"=20 \"Move Vertical\"=0 \"Move In / Out\"=0\n"
        "pick none\n";
    const std::string drag =
        "press left 5 5 in front 800x600\n"
        "move left 200 300 in front 800x600\n"
        "move left 395 595 in front 800x600\n"
        "release left 395 595 in front 800x600\n";
    ASSERT_EQ(run(design + drag + "save picked.ovd\n"), 0) << err;
    ReadResult picked = load(dir / "picked.ovd");
    ASSERT_EQ(picked.count, 2);
    EXPECT_EQ(picked.objects[0].state, 1);  // the circle at the origin, left of the middle
    EXPECT_EQ(picked.objects[1].state, 0);  // the one moved 20 mm to the right

    ASSERT_EQ(run(design + drag + "undo\nsave undone.ovd\n"), 0) << err;
    ReadResult undone = load(dir / "undone.ovd");
    EXPECT_EQ(undone.objects[0].state, 0);
    EXPECT_EQ(undone.objects[1].state, 0);

    // A double click deselects everything again.
    ASSERT_EQ(run(design + drag + "double left 400 300 in front 800x600\nsave none.ovd\n"), 0)
        << err;
    EXPECT_EQ(load(dir / "none.ovd").objects[0].state, 0);
}

// Subtract goes on with the mouse: the click picks the base, the picked objects become
// the subtractors.
// The front view of 800 x 600 pixels that a script's mouse lines make, framed on `design`
// as it stands when the view is first named.
ViewCamera scriptFrontView(const ObjectList& design) {
    ViewCamera camera;
    camera.resetView(1);
    camera.direction = 1;
    camera.setSize(800, 600);
    zoomAll(camera, design);
    camera.applyCamera();
    return camera;
}

// "X Y": the pixel where `p` shows in `camera`.
std::string pixelOf(const ViewCamera& camera, Point3 p) {
    const Point3 w = camera.project(p);
    return std::to_string(std::lround(w.x)) + " " + std::to_string(std::lround(w.y));
}

TEST_F(Script, SubtractPicksItsBaseWithTheMouse) {
    const std::string setup =
        "pick none\n"
        "view top\n"
        "command 7021 \"No. of CV's\"=8 Diameter=4\n"
        "command \"Surface/Extend\" \"Extend Number\"=2 \"--\"=0 \"|\"=0 \"+\"=10\n"
        "command 5105 Move=1 \"Move Horizontal\"=10 \"Move Vertical\"=0 \"Move In / Out\"=-5\n"
        "pick surface\n";
    fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
    ASSERT_EQ(run(setup + "save before.ovd\n", {"--open", ring.string()}), 0) << err;

    // Where the band's far left edge shows in the front view the click will be made in.
    std::vector<uint8_t> bytes;
    auto bytesRead = readFile(dir / "before.ovd");
    ASSERT_TRUE(bytesRead.ok()) << bytesRead.status().message();
    bytes = std::move(*bytesRead);
    ReadResult before = readRecords(bytes);
    const std::string click = pixelOf(scriptFrontView(before.objects), {-10.65f, 0, 0});

    ASSERT_EQ(run(setup +
                      "view front\ncommand \"Misc/Boolean/Subtract\"\n"
                      "press left " +
                      click + "\nrelease left " + click + "\nsave after.ovd\n",
                  {"--open", ring.string()}),
              0)
        << err;
    ReadResult after = load(dir / "after.ovd");
    const BooleanObject* boolean = nullptr;
    after.objects.forEach([&](const ModelObject& o) {
        if (o.classNumber() == kClassBoolean) boolean = static_cast<const BooleanObject*>(&o);
    });
    ASSERT_NE(boolean, nullptr);
    EXPECT_EQ(boolean->operation, uint32_t(kSubtract));
    ASSERT_EQ(boolean->children.size(), 2u);
    // The band is the base: its CVs lie 8.65 mm and more from the axis.
    const auto& base = static_cast<const SurfaceObject&>(boolean->children[0]);
    EXPECT_EQ(base.rows, 12u);
}

// "Move" goes on with the mouse: a drag in a named view moves the picked object along the
// axis it is dragged along, and undo takes the whole drag back.
TEST_F(Script, MoveDragsThePickedObjectAndUndoTakesItBack) {
    const std::string setup =
        "view front\n"
        "command 7021 \"No. of CV's\"=8 Diameter=4\n"
        "save before.ovd\n";
    ASSERT_EQ(run(setup), 0) << err;
    ReadResult before = load(dir / "before.ovd");
    ASSERT_EQ(before.count, 1);
    EXPECT_EQ(before.objects[0].state, 1);

    // The view the mouse lines make: framed on the design.
    const ViewCamera camera = scriptFrontView(before.objects);
    auto pixel = [&](Point3 p) { return pixelOf(camera, p); };
    const std::string from = pixel({0, 0, 0}), to = pixel({3, 0, 0.2f});
    const std::string drag =
        "command 5000\n"
        "press left " +
        from +
        " in front 800x600\n"
        "move left " +
        to +
        " in front 800x600\n"
        "release left " +
        to + " in front 800x600\n";
    ASSERT_EQ(run(setup + drag + "save moved.ovd\n"), 0) << err;
    const auto& original = static_cast<const CurveObject&>(before.objects[0]);
    ReadResult moved = load(dir / "moved.ovd");
    const auto& shifted = static_cast<const CurveObject&>(moved.objects[0]);
    const float step = camera.snapStep;
    const float expected = std::round(3.0f / step) * step;
    ASSERT_EQ(shifted.cvCount(), original.cvCount());
    for (int i = 0; i < original.cvCount(); ++i) {
        EXPECT_NEAR(shifted.cvs[i].x, original.cvs[i].x + expected, 1e-4) << i;
        EXPECT_EQ(shifted.cvs[i].y, original.cvs[i].y) << i;
        EXPECT_EQ(shifted.cvs[i].z, original.cvs[i].z) << i;  // the drag stays on X
    }

    ASSERT_EQ(run(setup + drag + "undo\nsave undone.ovd\n"), 0) << err;
    std::vector<uint8_t> a, b;
    auto aRead = readFile(dir / "before.ovd");
    ASSERT_TRUE(aRead.ok()) << aRead.status().message();
    a = std::move(*aRead);
    auto bRead = readFile(dir / "undone.ovd");
    ASSERT_TRUE(bRead.ok()) << bRead.status().message();
    b = std::move(*bRead);
    EXPECT_EQ(a, b);
}

// A deform drag becomes one undo step as soon as a later line changes the picks: two undos
// take back the picks and then the whole deformation, to the bytes saved before it.
TEST_F(Script, DeformDragIsOneStepBeforeLaterPicks) {
    const std::string setup =
        "view front\n"
        "command 7021 \"No. of CV's\"=8 Diameter=4\n"
        "save before.ovd\n";
    ASSERT_EQ(run(setup), 0) << err;
    ReadResult before = load(dir / "before.ovd");
    const ViewCamera camera = scriptFrontView(before.objects);
    const std::string from = pixelOf(camera, {0, 0, 0}), to = pixelOf(camera, {3, 0, 0});
    const std::string drag = "command deform.taper\npress left " + from +
                             " in front 800x600\nmove left " + to +
                             " in front 800x600\nrelease left " + to + " in front 800x600\n";
    ASSERT_EQ(run(setup + drag + "save tapered.ovd\npick none\nundo\nundo\nsave undone.ovd\n"), 0)
        << err;
    auto a = readFile(dir / "before.ovd"), t = readFile(dir / "tapered.ovd"),
         b = readFile(dir / "undone.ovd");
    ASSERT_TRUE(a.ok() && t.ok() && b.ok());
    EXPECT_NE(*a, *t);
    EXPECT_EQ(*a, *b);
}

// A click beside the sample ring in the front view, then one on its band.
const std::string kMissThenBand =
    "press left 5 5 in front 800x600\nrelease left 5 5 in front 800x600\n"
    "press left 400 300 in front 800x600\nrelease left 400 300 in front 800x600\n";

// UV-map onto ONE target: a click on nothing keeps waiting, a click on the band maps.
TEST_F(Script, UvMapWaitsForAClickOnItsTarget) {
    const fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
    const std::string text = "open " + ring.string() +
                             "\npick none\nview front\n"
                             "command \"Curve/Circle\" \"No. of CV's\"=8 Diameter=1.5\n"
                             "command deform.uv-map Horizontal=on Left=0 Right=67 Bottom=-0.6 "
                             "Top=9.1 \"Map onto ONE curve or surface\"=on\n" +
                             kMissThenBand + "save mapped.ovd\n";
    ASSERT_EQ(run(text), 0) << err;
    // (A save line between the clicks would end the waiting like any other command.)
    ReadResult mapped = load(dir / "mapped.ovd");
    ASSERT_EQ(mapped.count, 3);
    const auto& wrapped = static_cast<const CurveObject&>(mapped.objects[2]);
    for (const Point3& p : wrapped.cvs) EXPECT_GT(std::hypot(p.x, p.y), 9.65);
}

// Projection toward the viewer onto ONE target: a click on nothing keeps waiting, a click on
// the band lays the circle drawn at the origin onto the band's outside face; Undo gives the
// bytes back.
TEST_F(Script, ProjMapLaysAPatternOntoTheClickedTarget) {
    const fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
    const std::string text = "open " + ring.string() +
                             "\npick none\nview front\n"
                             "command \"Curve/Circle\" \"No. of CV's\"=8 Diameter=1.5\n"
                             "save before.ovd\n"
                             "command deform.proj-map Arbitrary=on Horizontal=0 Vertical=0 "
                             "\"In / Out\"=1 Superimpose=on\n" +
                             kMissThenBand +
                             "save projected.ovd\n"
                             "undo\nsave undone.ovd\n";
    ASSERT_EQ(run(text), 0) << err;
    ReadResult projected = load(dir / "projected.ovd");
    ASSERT_EQ(projected.count, 3);
    const auto& laid = static_cast<const CurveObject&>(projected.objects[2]);
    for (const Point3& p : laid.cvs) EXPECT_NEAR(p.y, -10.65f, 0.3f);
    auto a = readFile(dir / "before.ovd"), b = readFile(dir / "undone.ovd");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(*a, *b);
}

// "Object Axis" is one switch for the mouse operations and the quarter turns alike.
TEST_F(Script, ObjectAxisAlsoTurnsTheQuarterTurnsAboutEachObject) {
    const std::string setup =
        "view front\n"
        "command 7021 \"No. of CV's\"=8 Diameter=4\n"
        "command 5105 Move=1 \"Move Horizontal\"=10 \"Move Vertical\"=0 \"Move In / Out\"=0\n";
    auto centre = [&](const fs::path& file) {
        ReadResult r = load(file);
        const auto& c = static_cast<const CurveObject&>(r.objects[0]);
        Point3 sum{0, 0, 0};
        for (const Point3& p : c.cvs) sum += p;
        return sum / float(c.cvCount());
    };
    struct Case {
        const char* lines;
        Point3 centre;
    };
    const Case cases[] = {
        {"command 5103\n", {0, -10, 0}},                              // about the world origin
        {"command 5010\ncommand 5103\n", {10, 0, 0}},                 // about its own axis
        {"command 5010\ncommand 5010\ncommand 5103\n", {0, -10, 0}},  // switched back
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(setup + c.lines + "save turned.ovd\n"), 0) << err;
        Point3 p = centre(dir / "turned.ovd");
        EXPECT_NEAR(p.x, c.centre.x, 1e-4) << c.lines;
        EXPECT_NEAR(p.y, c.centre.y, 1e-4) << c.lines;
        EXPECT_NEAR(p.z, c.centre.z, 1e-4) << c.lines;
    }
}

// Where a world point shows in the named front view of 800 x 600 pixels that a script makes
// for an empty design.
std::string frontPixel(Point3 p) {
    return pixelOf(scriptFrontView(ObjectList{}), p) + " in front 800x600";
}

const CurveObject& onlyCurve(const ReadResult& r) {
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.objects[0].classNumber(), kClassCurve);
    return static_cast<const CurveObject&>(r.objects[0]);
}

std::string clickAt(const std::string& at) {
    return "press left " + at + "\nrelease left " + at + "\n";
}

// A vertical-mirror curve clicked into a front view, one CV dragged, then saved: the file
// holds the whole mirrored polygon.
TEST_F(Script, MouseLinesDrawAndDragAMirrorCurve) {
    const std::string a = frontPixel({1, 0, 1}), to = frontPixel({2, 0, 0});
    const std::string drag =
        "press left " + a + "\nmove left " + to + "\nrelease left " + to + "\n";
    const std::string script = "view front\ncommand 7001\n" + clickAt(a) +
                               clickAt(frontPixel({3, 0, 4})) + drag + "save mirror.ovd\n";
    ASSERT_EQ(run(script), 0) << err;
    const ReadResult saved = load(dir / "mirror.ovd");
    const CurveObject& c = onlyCurve(saved);
    EXPECT_EQ(c.cvs, (std::vector<Point3>{{2, 0, 0}, {3, 0, 4}, {-3, 0, 4}, {-2, 0, 0}}));
    EXPECT_EQ(c.state, objstate::kPicked);
    EXPECT_EQ(c.closed, 0u);
}

// The extend, revolve and transform kinds take their copies from their dialogs; Undo takes
// back the last click while the curve is drawn; a curve still being drawn when the script
// ends is saved with it.
TEST_F(Script, CurveKindsFromDialogsAreSavedAtTheEnd) {
    struct Case {
        std::string command;
        std::vector<Point3> cvs;
        uint32_t closed;
    };
    const Case cases[] = {
        {"7005 \"Extend Number\"=3 \"--\"=5 \"|\"=0 \"+\"=0",
         {{1, 0, 1}, {6, 0, 1}, {11, 0, 1}},
         0},
        {"7010 \"Move Horizontal\"=3 \"Move Vertical\"=0 \"Copy No.\"=3",
         {{1, 0, 1}, {4, 0, 1}, {7, 0, 1}},
         0},
        {"7006 Number=4 Degree=90", {{1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, 1},
    };
    for (const Case& c : cases) {
        const std::string script = "view front\ncommand " + c.command + "\n" +
                                   clickAt(frontPixel({1, 0, 1})) + clickAt(frontPixel({1, 0, 3})) +
                                   "undo\n";
        ASSERT_EQ(run(script, {"--save", (dir / "kind.ovd").string()}), 0)
            << c.command << ": " << err;
        const ReadResult saved = load(dir / "kind.ovd");
        const CurveObject& curve = onlyCurve(saved);
        ASSERT_EQ(curve.cvs.size(), c.cvs.size()) << c.command;
        for (size_t i = 0; i < c.cvs.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(curve.cvs[i][k], c.cvs[i][k], 1e-5) << c.command << " " << i;
        EXPECT_EQ(curve.closed, c.closed) << c.command;
    }
}

TEST_F(Script, OpenInsertExportAndMissingScript) {
    ASSERT_EQ(run("view front\ncommand 7021\nsave a.ovd\n"), 0) << err;
    ASSERT_EQ(run("insert a.ovd\ninsert a.ovd\n",
                  {"--open", (dir / "a.ovd").string(), "--save", (dir / "b.ovd").string()}),
              0)
        << err;
    EXPECT_EQ(load(dir / "b.ovd").count, 3);
    const fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
    ASSERT_EQ(run("open \"" + ring.string() + "\"\nexport b.stl ascii\n"), 0) << err;
    std::ifstream ascii(dir / "b.stl");
    std::string first;
    std::getline(ascii, first);
    EXPECT_EQ(first, "solid Orivanta\r");
    // Curves make no facets: an empty STL would pass for a result, so the line fails.
    EXPECT_EQ(run("open a.ovd\nexport c.stl\n"), 1);
    EXPECT_NE(err.find("Nothing to export"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "c.stl"));

    std::ostringstream out, e;
    EXPECT_EQ(runBatch({"script", (dir / "none.ovs").string()}, BatchEnvironment{dir}, out, e), 1);
    EXPECT_NE(e.str().find("Cannot open file!"), std::string::npos);
}

// A script run that writes nothing: every line runs and reports as usual, but neither the
// lines' saves nor the final save reach the disk.
TEST_F(Script, RunWithoutWritingFilesTouchesNothing) {
    const std::string text = "command 7020\nsave first.ovd\nexport first.ovv\n";
    ScriptOptions options;
    options.save = dir / "final.ovd";
    options.writeFiles = false;
    Document doc;
    std::ostringstream out, e;
    EXPECT_EQ(runScript(text, "text", dir, options, doc, out, e), 0) << e.str();
    EXPECT_EQ(doc.objects().size(), 1u);
    EXPECT_TRUE(fs::is_empty(dir));

    const std::string bad = "command 7020\njump\n";
    EXPECT_EQ(runScript(bad, "text", dir, options, doc, out, e), 1);
    EXPECT_NE(e.str().find("text:2: unknown action"), std::string::npos) << e.str();
}

}  // namespace
}  // namespace orv
