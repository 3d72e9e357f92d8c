// Pipes, lofts and rails made by scripts, checked through the batch tool's estimate and a
// third-party mesh reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "batch/batch.h"
#include "common/shell.h"
#include "kernel/bspline.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/pipes_rails.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Area of the circular pipe section of radius r, sampled finely: the 6-CV B-spline through
// radius r bulges in slightly between its CVs (0.43% less area than the true circle).
double sectionArea(double r) {
    std::vector<Point3> c = unitCircleSection();
    PointArray pts = curvePoints(c.data(), 6, false, false, true, 64);
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point3& p = pts[i];
        const Point3& q = pts[(i + 1) % pts.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2 * r * r;
}

class SweepScripts : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_sweeps_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int batch(std::vector<std::string> args) {
        std::ostringstream o, e;
        const int s = runBatch(args, BatchEnvironment{dir}, o, e);
        out = o.str();
        err = e.str();
        return s;
    }
    // Runs `script` and saves its design as NAME.ovd.
    fs::path make(const std::string& name, const std::string& script) {
        const fs::path ovs = dir / (name + ".ovs"), ovd = dir / (name + ".ovd");
        std::ofstream(ovs) << script;
        EXPECT_EQ(batch({"script", ovs.string(), "--save", ovd.string()}), 0) << err;
        return ovd;
    }
    double estimatedVolume(const fs::path& design) {
        EXPECT_EQ(batch({"estimate", design.string(), "--json"}), 0) << err;
        const size_t at = out.find("\"volume\"");
        if (at == std::string::npos) return 0;
        return std::strtod(out.c_str() + out.find(':', at) + 1, nullptr);
    }
    // The STL export read by admesh: one part, no disconnected facets. Empty when admesh is
    // missing.
    std::string admesh(const fs::path& design) {
        const fs::path stl = dir / (design.stem().string() + ".stl");
        EXPECT_EQ(batch({"export", design.string(), stl.string()}), 0) << err;
        if (!test::haveProgram("admesh")) return {};
        return test::commandOutput("admesh -e -d " + stl.string());
    }
    void expectClosed(const std::string& report) {
        if (report.empty()) return;
        EXPECT_NE(report.find("Number of parts       :     1"), std::string::npos) << report;
        EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos)
            << report;
    }

    fs::path dir;
    std::string out, err;
};

// A circle of 64 CVs through radius 8 piped with a circle of diameter 2: a torus. Against
// the volume of the shape as drawn (Pappus with the 6-CV section's own area, which is 0.43%
// short of a true circle's), the STL loses only what its chords cut off the section (0.29%).
// The estimate samples that mesh on planes of the 0.05 mm grid laid from the box's lower
// corner, the first of them touching the wire, which reads about 0.37% low on so thin a wire.
TEST_F(SweepScripts, CircularPipeAlongAClosedCircleIsATorus) {
    const fs::path design = make("torus",
                                 "view front\n"
                                 "command curve.circle \"No. of CV's\"=64 Diameter=16\n"
                                 "command surface.pipe \"Circular section\"=on Diameter=2\n");
    const double volume = estimatedVolume(design);
    const double expected = 2 * std::numbers::pi * 8 * sectionArea(1);
    EXPECT_NEAR(volume, expected, 0.0075 * expected);
    const double circle = 2 * std::numbers::pi * std::numbers::pi * 8;
    EXPECT_NEAR(volume, circle, 0.0125 * circle) << "against the true circle";
    const std::string report = admesh(design);
    expectClosed(report);
    if (const size_t at = report.find("Volume   :"); at != std::string::npos) {
        const double stl = std::atof(report.c_str() + at + 10);
        EXPECT_NEAR(stl, expected, 0.0035 * expected);
        EXPECT_NEAR(stl, circle, 0.0075 * circle) << "against the true circle";
    }
}

// A straight path of three clicks, 10 mm long, piped with a circle of radius 1.5: a tube
// capped at both ends.
TEST_F(SweepScripts, CircularPipeAlongAStraightPathIsACappedTube) {
    const fs::path design = make("tube",
                                 "view front\n"
                                 "command curve.simple\n"
                                 "press left 400 300 in front 800x600\n"
                                 "release left 400 300 in front 800x600\n"
                                 "press left 459 300 in front 800x600\n"
                                 "release left 459 300 in front 800x600\n"
                                 "press left 518 300 in front 800x600\n"
                                 "release left 518 300 in front 800x600\n"
                                 "command surface.pipe \"Circular section\"=on Radius=1.5\n");
    const double expected = 10 * sectionArea(1.5);
    EXPECT_NEAR(estimatedVolume(design), expected, 0.005 * expected);
    const std::string report = admesh(design);
    expectClosed(report);
    if (const size_t at = report.find("Volume   :"); at != std::string::npos) {
        EXPECT_NEAR(std::atof(report.c_str() + at + 10), expected, 0.005 * expected);
    }
}

// A loft picked with mouse lines: rings lying flat at heights 2, 4 and 6 mm, picked edge on in
// the front view; the middle one has 6 CVs against the others' 8, so it is refused with the
// loft's message and the script goes on to the third.
TEST_F(SweepScripts, LoftRefusesAMismatchingRingAndGoesOn) {
    std::string script =
        "view front\n"
        "press left 5 5 in front 800x600\n"
        "release left 5 5 in front 800x600\n"
        "view top\n";
    for (auto [cvs, height] : {std::pair{8, 2}, {6, 4}, {8, 6}})
        script += "pick none\ncommand curve.circle \"No. of CV's\"=" + std::to_string(cvs) +
                  " Diameter=5\ncommand \"Deform/Transform\" Move=1 \"Move Horizontal\"=0 "
                  "\"Move Vertical\"=0 \"Move In / Out\"=" +
                  std::to_string(height) + "\n";
    script += "command surface.loft\n";
    // 100 pixels are 8.5 mm: heights 2, 4 and 6 mm are 24, 47 and 71 pixels above the centre.
    for (int y : {276, 253, 229})
        for (const char* verb : {"press", "release"})
            script += std::string(verb) + " left 414 " + std::to_string(y) + " in front 800x600\n";
    const fs::path design = make("loft", script);
    EXPECT_NE(err.find("loft.ovs:17: This curve or surface mismatches with the loft surface!"),
              std::string::npos)
        << err;
    Document doc;
    ASSERT_EQ(openDesignFile(doc, design), StatusCode::Ok);
    int surfaces = 0, removed = 0, kept = 0;
    doc.objects().forEach([&](const ModelObject& o) {
        if (o.classNumber() == kClassSurface) {
            ++surfaces;
            const auto& s = static_cast<const SurfaceObject&>(o);
            EXPECT_EQ(s.rows, 2u);
            EXPECT_EQ(s.columns, 8u);
            EXPECT_EQ(s.columnClosed, 1u);
        } else if (o.state == objstate::kRemovedCurve) {
            ++removed;
        } else if (static_cast<const CurveObject&>(o).cvCount() == 6) {
            ++kept;
        }
    });
    EXPECT_EQ(surfaces, 1);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(kept, 1) << "the refused ring stays as it was";
}

// Three 8-CV rings lying flat at heights 2, 4 and 6 mm, and a loft started on them that has
// picked them from the foot up (edge on, in the front view), with `buttons` pressed after it.
std::string threeRingLoft(const std::string& buttons) {
    std::string script =
        "view front\n"
        "press left 5 5 in front 800x600\n"
        "release left 5 5 in front 800x600\n"
        "view top\n";
    for (int height : {2, 4, 6})
        script +=
            "pick none\ncommand curve.circle \"No. of CV's\"=8 Diameter=5\n"
            "command \"Deform/Transform\" Move=1 \"Move Horizontal\"=0 "
            "\"Move Vertical\"=0 \"Move In / Out\"=" +
            std::to_string(height) + "\n";
    script += "command surface.loft\n";
    for (int y : {276, 253, 229})
        for (const char* verb : {"press", "release"})
            script += std::string(verb) + " left 414 " + std::to_string(y) + " in front 800x600\n";
    return script + buttons;
}

std::vector<Point3> loftNet(const fs::path& design) {
    Document doc;
    EXPECT_EQ(openDesignFile(doc, design), StatusCode::Ok);
    std::vector<Point3> net;
    doc.objects().forEach([&](const ModelObject& o) {
        if (o.classNumber() == kClassSurface) net = static_cast<const SurfaceObject&>(o).cvs;
    });
    return net;
}

// The loft bar's buttons pressed from a script act on the last section as the desktop's do:
// Reverse Section turns the last ring's CVs round and leaves the others; pressed twice it
// gives the plain loft back.
TEST_F(SweepScripts, ScriptPressesTheLoftBarsButtons) {
    const std::vector<Point3> plain = loftNet(make("plain", threeRingLoft("")));
    ASSERT_EQ(plain.size(), 24u);
    const std::vector<Point3> turned =
        loftNet(make("turned", threeRingLoft("button \"Reverse Section\"\n")));
    ASSERT_EQ(turned.size(), 24u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(turned[i], plain[i]) << "CV " << i;
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(turned[16 + i], plain[16 + 7 - i]) << "CV " << i;
    EXPECT_EQ(loftNet(make("twice", threeRingLoft("button \"reverse section\"\n"
                                                  "button \"Reverse Section\"\n"))),
              plain);
}

// Buttons that cannot be pressed fail their line and name it; the loft is not touched.
TEST_F(SweepScripts, LoftBarButtonsThatCannotBePressedFailTheLine) {
    struct Case {
        const char* name;
        std::string script, message;
    } cases[] = {
        {"a curve section has one row to reverse or swap", threeRingLoft("button \"Swap UV\"\n"),
         "\"Swap UV\" cannot be pressed for the last section"},
        {"one row", threeRingLoft("button \"Reverse Surface\"\n"),
         "\"Reverse Surface\" cannot be pressed for the last section"},
        {"no loft", "button \"Reverse Section\"\n",
         "There is no loft bar: the loft is not running"},
        {"loft ended", threeRingLoft("command pick.pick\nbutton \"Reverse Section\"\n"),
         "There is no loft bar"},
        {"unknown", threeRingLoft("button Flip\n"), "unknown button \"Flip\""},
        {"no text", threeRingLoft("button\n"), "\"button\" takes 1 argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path ovs = dir / "bad.ovs", ovd = dir / "bad.ovd";
        std::ofstream(ovs) << c.script;
        EXPECT_NE(batch({"script", ovs.string(), "--save", ovd.string()}), 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(ovd));
    }
}

}  // namespace
}  // namespace orv
