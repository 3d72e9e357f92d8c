// The shipped samples, end to end: each script makes its shipped design byte for byte, and
// the designs export to closed, outward-facing STL files of the volume they describe.
//
// ORV_REGENERATE=1 rewrites examples/*.ovd from their scripts instead of comparing;
// look at the result (orivanta-batch info) before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "batch/batch.h"
#include "common/shell.h"
#include "kernel/bspline.h"
#include "model/design_file.h"
#include "model/objects.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ORV_SOURCE_DIR) / "examples";

int batch(std::vector<std::string> args, std::string* err = nullptr) {
    std::ostringstream out, e;
    int s = runBatch(args, BatchEnvironment{fs::temp_directory_path()}, out, e);
    if (err) *err = e.str();
    return s;
}

std::string run(const std::string& cmd) {
    return test::commandOutput(cmd);
}

class RingSample : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_ring_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The shipped samples: the ring made with dialogs, the pendant drawn with mouse lines, the
// bypass ring railed, lofted and piped with mouse picks, the twisted band deformed with a
// mouse drag and copied in a series, the pattern mapped onto the ring's band.
TEST_F(RingSample, ScriptsMakeTheShippedDesigns) {
    for (const char* name : {"ring", "pendant", "bypass", "twist", "uvmap"}) {
        SCOPED_TRACE(name);
        const std::string design = std::string(name) + ".ovd";
        fs::path made = dir / design;
        std::string err;
        ASSERT_EQ(batch({"script", (kExamples / (std::string(name) + ".ovs")).string(), "--save",
                         made.string()},
                        &err),
                  0)
            << err;
        std::vector<uint8_t> mine, shipped;
        auto mineRead = readFile(made);
        ASSERT_TRUE(mineRead.ok()) << mineRead.status().message();
        mine = std::move(*mineRead);
        if (std::getenv("ORV_REGENERATE")) {
            fs::copy_file(made, kExamples / design, fs::copy_options::overwrite_existing);
            continue;
        }
        auto shippedRead = readFile(kExamples / design);
        ASSERT_TRUE(shippedRead.ok()) << shippedRead.status().message();
        shipped = std::move(*shippedRead);
        EXPECT_EQ(mine, shipped) << "examples/" << design
                                 << " is stale: rerun with ORV_REGENERATE=1";
    }
}

// The pendant is one closed solid: its mesh and the exact estimate agree on the volume.
TEST_F(RingSample, PendantIsOneSolidOfTheExpectedVolume) {
    const fs::path design = kExamples / "pendant.ovd", stl = dir / "pendant.stl";
    ASSERT_EQ(batch({"export", design.string(), stl.string()}), 0);
    std::ostringstream out, e;
    ASSERT_EQ(runBatch({"estimate", design.string(), "--json"}, BatchEnvironment{dir}, out, e), 0)
        << e.str();
    const std::string json = out.str();
    const size_t at = json.find("\"volume\"");
    ASSERT_NE(at, std::string::npos) << json;
    const double volume = std::strtod(json.c_str() + json.find(':', at) + 1, nullptr);
    // Plate: the cushion's area (about 235 mm2) times 1.6 mm; the bail adds the part of its
    // ring that stands above the plate.
    EXPECT_GT(volume, 375.0);
    EXPECT_LT(volume, 400.0);
    if (run("command -v admesh").empty()) GTEST_SKIP() << "admesh is not installed";
    const std::string report = run("admesh -e -d " + stl.string());
    EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos) << report;
    EXPECT_NE(report.find("Facets reversed       :     0"), std::string::npos) << report;
}

// The bypass ring is one closed solid: shank, cup and rim united; its weight in 18K gold is
// what a jeweller would cast.
TEST_F(RingSample, BypassIsOneClosedSolidOfItsWeightIn18KGold) {
    const fs::path design = kExamples / "bypass.ovd", stl = dir / "bypass.stl";
    ASSERT_EQ(batch({"export", design.string(), stl.string()}), 0);
    std::ostringstream out, e;
    ASSERT_EQ(runBatch({"estimate", design.string(), "--gravity", "16.47650237", "--json"},
                       BatchEnvironment{dir}, out, e),
              0)
        << e.str();
    const std::string json = out.str();
    auto number = [&](const char* key) {
        const size_t at = json.find(key);
        EXPECT_NE(at, std::string::npos) << json;
        return at == std::string::npos
                   ? 0.0
                   : std::strtod(json.c_str() + json.find(':', at) + 1, nullptr);
    };
    // Shank: 1.25 turns of about 10 mm radius (78 mm) of a wire tapering from 2 to 1 mm
    // (mean section 1.83 mm2), about 143 mm3; cup: a 3.2 mm high frustum from 1.5 to 2.8 mm
    // radius, about 45 mm3; rim: about 9 mm3, less what overlaps.
    const double volume = number("\"volume\""), weight = number("\"weight\"");
    EXPECT_GT(volume, 170.0);
    EXPECT_LT(volume, 215.0);
    EXPECT_NEAR(weight, volume * 16.47650237 / 1000.0, 1e-6);
    if (run("command -v admesh").empty()) GTEST_SKIP() << "admesh is not installed";
    const std::string report = run("admesh -e -d " + stl.string());
    EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos) << report;
    EXPECT_NE(report.find("Facets reversed       :     0"), std::string::npos) << report;
}

// Volume of the ring the profile describes, by Pappus: the profile curve, sampled finely,
// turned once about Z.
double intendedVolume(const CurveObject& profile) {
    PointArray pts = curvePoints(profile.cvs.data(), profile.cvCount(), false, false, true, 512);
    double area = 0, moment = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        double x0 = pts[i].x, z0 = pts[i].z, x1 = pts[i + 1].x, z1 = pts[i + 1].z;
        double cross = x0 * z1 - x1 * z0;
        area += cross / 2;
        moment += (x0 + x1) * cross / 6;
    }
    return 2 * std::numbers::pi * std::fabs(moment);
}

// Volume of the solid a profile curve sweeps turning once about world axis `axis`, by
// Pappus: `radial` is the profile's coordinate that is its distance from the axis, `along`
// the one along it.
double turnedVolume(const CurveObject& profile, int radial, int along) {
    PointArray pts = curvePoints(profile.cvs.data(), profile.cvCount(), false, false, true, 512);
    double moment = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        double r0 = pts[i][radial], a0 = pts[i][along];
        double r1 = pts[i + 1][radial], a1 = pts[i + 1][along];
        double cross = r0 * a1 - r1 * a0;
        moment += (r0 + r1) * cross / 6;
    }
    return 2 * std::numbers::pi * std::fabs(moment);
}

// The twisted band with its eight small rings: nine closed, outward-facing shells. Twisting
// moves every point within its own plane across the twist axis, which keeps the volume of
// the solid; the band follows its twisted CVs, not its twisted points, so its volume may
// differ by the fraction the lean of its CV net costs (about 2 % at this twist).
TEST_F(RingSample, TwistedBandIsClosedAndKeepsItsVolume) {
    Document doc;
    ASSERT_EQ(openDesignFile(doc, kExamples / "twist.ovd"), StatusCode::Ok);
    std::vector<const CurveObject*> profiles;
    int beads = 0;
    doc.objects().forEach([&](const ModelObject& o) {
        if (o.classNumber() == kClassCurve) profiles.push_back(static_cast<const CurveObject*>(&o));
        if (o.classNumber() == kClassSurface && o.state == objstate::kPicked) ++beads;
    });
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(beads, 8);
    // The band's profile turned about Z (distance X), the bead's about X (distance Z).
    const double intended =
        turnedVolume(*profiles[0], 0, 2) + beads * turnedVolume(*profiles[1], 2, 0);

    const fs::path stl = dir / "twist.stl";
    ASSERT_EQ(batch({"export", (kExamples / "twist.ovd").string(), stl.string()}), 0);
    if (run("command -v admesh").empty()) GTEST_SKIP() << "admesh is not installed";
    const std::string report = run("admesh -e -d " + stl.string());
    EXPECT_NE(report.find("Number of parts       :     9"), std::string::npos) << report;
    EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos) << report;
    EXPECT_NE(report.find("Facets reversed       :     0"), std::string::npos) << report;
    const auto at = report.find("Volume   :");
    ASSERT_NE(at, std::string::npos) << report;
    const double volume = std::atof(report.c_str() + at + 10);
    EXPECT_NEAR(volume, intended, 0.03 * intended);
    // It is twisted: the band reaches well above its untwisted 2 mm half height.
    const BoundingBox box = doc.objects()[1].boundingBox(Matrix4::identity());
    EXPECT_GT(box.hi.z, 3.0f);
}

// The pattern wrapped onto the band: six circles of eight CVs, the flat originals gone, every
// CV on the band's outer face (outside the 9.65 mm centre line of the profile, inside its
// 10.65 mm outer edge, within the band's height) and the circles spread round the ring.
TEST_F(RingSample, PatternLiesOnTheBandsOuterFace) {
    Document doc;
    ASSERT_EQ(openDesignFile(doc, kExamples / "uvmap.ovd"), StatusCode::Ok);
    std::vector<double> angles;
    doc.objects().forEach([&](const ModelObject& o) {
        if (o.classNumber() != kClassCurve || o.state != objstate::kPicked) return;
        const auto& c = static_cast<const CurveObject&>(o);
        ASSERT_EQ(c.cvCount(), 8);
        Point3 centre{0, 0, 0};
        for (const Point3& p : c.cvs) {
            const double r = std::hypot(p.x, p.y);
            EXPECT_GT(r, 9.65);
            EXPECT_LT(r, 10.66);
            EXPECT_LT(std::fabs(p.z), 2.0f);
            centre = centre + p / 8.0f;
        }
        angles.push_back(std::atan2(centre.y, centre.x) * 180 / std::numbers::pi);
    });
    ASSERT_EQ(angles.size(), 6u);
    // 11.2 mm apart on a 67 mm circumference: about 60 degrees from one to the next.
    for (size_t i = 1; i < angles.size(); ++i) {
        const double step = std::fmod(angles[i] - angles[i - 1] + 360.0, 360.0);
        EXPECT_NEAR(step, 360.0 * 11.2 / 67.0, 1.0);
    }
}

TEST_F(RingSample, ExportsAClosedOutwardRingOfTheRightVolume) {
    Document doc;
    ASSERT_EQ(openDesignFile(doc, kExamples / "ring.ovd"), StatusCode::Ok);
    const CurveObject* profile = nullptr;
    doc.objects().forEach([&](const ModelObject& o) {
        if (o.classNumber() == kClassCurve) profile = static_cast<const CurveObject*>(&o);
    });
    ASSERT_NE(profile, nullptr);
    BoundingBox box = profile->boundingBox(Matrix4::identity());
    EXPECT_NEAR(box.lo.x, 17.3 / 2, 1e-4);  // inner diameter 17.3 mm
    EXPECT_NEAR(box.hi.x - box.lo.x, 2.0, 1e-4);
    EXPECT_NEAR(box.hi.z - box.lo.z, 4.0, 1e-4);
    double intended = intendedVolume(*profile);

    fs::path stl = dir / "ring.stl";
    ASSERT_EQ(batch({"export", (kExamples / "ring.ovd").string(), stl.string()}), 0);
    std::vector<uint8_t> b;
    auto bRead = readFile(stl);
    ASSERT_TRUE(bRead.ok()) << bRead.status().message();
    b = std::move(*bRead);
    ASSERT_GE(b.size(), 84u);
    uint32_t n;
    std::memcpy(&n, b.data() + 80, 4);
    ASSERT_EQ(b.size(), 84u + 50u * n);
    double signedVolume = 0;
    for (uint32_t i = 0; i < n; ++i) {
        float v[9];
        std::memcpy(v, b.data() + 84 + 50 * i + 12, 36);
        signedVolume += (v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) +
                         v[2] * (v[3] * v[7] - v[4] * v[6])) /
                        6.0;
    }
    EXPECT_GT(signedVolume, 0.0) << "facets must face outwards";
    EXPECT_NEAR(signedVolume, intended, 0.01 * intended);

    if (run("command -v admesh").empty()) GTEST_SKIP() << "admesh is not installed";
    std::string report = run("admesh -e -d " + stl.string());
    EXPECT_NE(report.find("Number of parts       :     1"), std::string::npos) << report;
    EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos) << report;
    auto at = report.find("Volume   :");
    ASSERT_NE(at, std::string::npos) << report;
    double admeshVolume = std::atof(report.c_str() + at + 10);
    EXPECT_NEAR(admeshVolume, intended, 0.01 * intended);
}

}  // namespace
}  // namespace orv
