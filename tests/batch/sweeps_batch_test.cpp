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

// A circle of 64 CVs through radius 8 piped with a circle of diameter 2: a torus. The
// estimate samples the exported mesh, whose chords cut 0.29% off the section and whose
// sampling loses a little more on so thin a wire; the section rows, placed at the path's CVs,
// also narrow the tube across by 0.16%.
TEST_F(SweepScripts, CircularPipeAlongAClosedCircleIsATorus) {
    const fs::path design = make("torus",
                                 "view front\n"
                                 "command curve.circle \"No. of CV's\"=64 Diameter=16\n"
                                 "command surface.pipe \"Circular section\"=on Diameter=2\n");
    const double volume = estimatedVolume(design);
    const double expected = 2 * std::numbers::pi * 8 * sectionArea(1);
    EXPECT_NEAR(volume, expected, 0.01 * expected);
    const double circle = 2 * std::numbers::pi * std::numbers::pi * 8;
    EXPECT_NEAR(volume, circle, 0.015 * circle) << "against the true circle";
    const std::string report = admesh(design);
    expectClosed(report);
    if (const size_t at = report.find("Volume   :"); at != std::string::npos) {
        EXPECT_NEAR(std::atof(report.c_str() + at + 10), expected, 0.005 * expected);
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

}  // namespace
}  // namespace orv
