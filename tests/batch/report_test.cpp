#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/batch.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/gem_library.h"
#include "model/jewels.h"
#include "model/objects.h"
#include "output/solids.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class Report : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_report_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data/gemlib", dir / "bin/gemlib");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A stone of library entry `entry` scaled by (sx, sy, sz) and moved to x.
    static void stone(Document& doc, uint32_t entry, Point3 s, float x,
                      const char* material = "Diamond") {
        auto g = std::make_unique<GemInstance>();
        g->gemIndex = entry;
        g->placement = Matrix4::scaling(s.x, s.y, s.z) * Matrix4::translation(x, 0, 0);
        doc.addObject(std::move(g), true)->materialName = material;
    }

    fs::path save(Document& doc, const std::string& name) {
        fs::path p = dir / name;
        EXPECT_EQ(saveDesign(doc, p), StatusCode::Ok);
        return p;
    }

    int batch(std::vector<std::string> args, const fs::path& programDir) {
        std::ostringstream o, e;
        const int s = runBatch(args, BatchEnvironment{programDir}, o, e);
        out = o.str();
        err = e.str();
        return s;
    }

    fs::path dir;
    std::string out, err;
};

// A 2 mm cube of metal and stones beside it: the metal is weighed without them, the stones
// are grouped and weighed from their own volume.
TEST_F(Report, MetalWithoutStonesAndStonesByCutMaterialAndSize) {
    Document doc;
    doc.addObject(test::box({0, 0, 0}, {2, 2, 2}), true);
    stone(doc, 0, {3.25f, 3.25f, 3.25f}, 10);  // 6.50 mm: one carat
    for (float d : {2.0f, 2.0f, 2.004f}) stone(doc, 0, {d / 2, d / 2, d / 2}, 20);
    stone(doc, 1, {0.746f, 0.36f, 0.746f}, 30);
    stone(doc, 1, {0.746f, 0.36f, 0.746f}, 40);
    stone(doc, 0, {1, 1, 1}, 50, "Ruby");
    const fs::path design = save(doc, "set.ovd");

    ASSERT_EQ(batch({"report", design.string(), "--json", "--gravity", "10.5"}, dir / "bin"), 0)
        << err;
    const Json j = Json::parse(out);
    EXPECT_NEAR(j["metal"]["volume"].get<double>(), 8.0, 0.01);
    EXPECT_NEAR(j["metal"]["weight"].get<double>(), 8.0 * 10.5e-3, 1e-4);
    EXPECT_NEAR(j["metal"]["centre"][0].get<double>(), 1.0, 0.03);

    const Json& g = j["stones"]["groups"];
    ASSERT_EQ(g.size(), 4u) << out;
    EXPECT_EQ(g[0]["cut"], "Marquise");
    EXPECT_EQ(g[0]["count"], 2);
    EXPECT_NEAR(g[0]["length"].get<double>(), 10.0, 0.01);
    EXPECT_NEAR(g[0]["width"].get<double>(), 5.0, 0.01);
    EXPECT_EQ(g[1]["cut"], "Round");
    EXPECT_NEAR(g[1]["diameter"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(g[1]["count"], 3);
    EXPECT_NEAR(g[2]["diameter"].get<double>(), 6.5, 1e-6);
    EXPECT_EQ(g[2]["count"], 1);
    EXPECT_NEAR(g[2]["carats"].get<double>(), 1.0, 0.03);
    // Another stone, another density: a 2 mm ruby weighs 4.00 / 3.52 of a diamond.
    EXPECT_EQ(g[3]["material"], "Ruby");
    EXPECT_NEAR(g[3]["carats"].get<double>() / g[1]["carats"].get<double>(), 4.0 / 3.52, 0.01);
    EXPECT_EQ(j["stones"]["count"], 7);
    double sum = 0;
    for (const Json& e : g) sum += e["carats"].get<double>() * e["count"].get<int>();
    EXPECT_NEAR(j["stones"]["carats"].get<double>(), sum, 1e-6);  // nine digits printed
    EXPECT_TRUE(j["stones"]["missing"].empty());

    // The estimate counts the stones as part of the solid; the report's metal does not.
    ASSERT_EQ(batch({"estimate", design.string(), "--json"}, dir / "bin"), 0) << err;
    EXPECT_GT(Json::parse(out)["volume"].get<double>(), 8.0 + 50.0);

    ASSERT_EQ(batch({"report", design.string()}, dir / "bin"), 0) << err;
    EXPECT_NE(out.find("     1  Round Diamond 6.50 mm  1.0"), std::string::npos) << out;
    EXPECT_NE(out.find("     3  Round Diamond 2.00 mm"), std::string::npos) << out;
    EXPECT_NE(out.find("     2  Marquise Diamond 10.00 x 5.00 mm"), std::string::npos) << out;
}

// Without a library (or with one too short, or looping) the stones cannot be weighed: the
// report says which, and fails; the metal is still reported.
TEST_F(Report, MissingShortOrLoopingLibraryIsSaid) {
    Document doc;
    doc.addObject(test::box({0, 0, 0}, {2, 2, 2}), true);
    stone(doc, 9, {0.5747126f, 0.5747126f, 0.5747126f}, 10);
    const fs::path design = save(doc, "tri.ovd");

    fs::create_directories(dir / "none");
    Document shortLib;
    shortLib.addObject(test::box({0, 0, 0}, {1, 1, 1}), true);
    fs::create_directories(dir / "short");
    ASSERT_EQ(saveDesign(shortLib, dir / "short/gemlib"), StatusCode::Ok);
    Document loop;
    for (uint32_t i = 0; i < 10; ++i) {
        auto g = std::make_unique<GemInstance>();
        g->gemIndex = (i + 1) % 10;
        loop.addObject(std::move(g), true);
    }
    fs::create_directories(dir / "loop");
    ASSERT_EQ(saveDesign(loop, dir / "loop/gemlib"), StatusCode::Ok);

    for (const char* where : {"none", "short", "loop"}) {
        SCOPED_TRACE(where);
        EXPECT_EQ(batch({"report", design.string()}, dir / where), 1);
        EXPECT_NE(err.find("has no stone 9 (1 stone not weighed)"), std::string::npos) << err;
        EXPECT_NE(out.find("volume  8.000 mm3"), std::string::npos) << out;
        EXPECT_NE(out.find("total 0 stones, 0.000 ct"), std::string::npos) << out;
    }
}

TEST_F(Report, StonesAloneHaveNoMetalAndUsageErrors) {
    Document doc;
    stone(doc, 0, {1, 1, 1}, 0);
    const fs::path design = save(doc, "loose.ovd");
    ASSERT_EQ(batch({"report", design.string(), "--json"}, dir / "bin"), 0) << err;
    const Json j = Json::parse(out);
    EXPECT_TRUE(j["metal"].is_null());
    EXPECT_EQ(j["stones"]["count"], 1);

    EXPECT_EQ(batch({"report"}, dir / "bin"), 2);
    EXPECT_EQ(batch({"report", design.string(), "--gravity", "0"}, dir / "bin"), 2);
    EXPECT_EQ(batch({"report", (dir / "nothing.ovd").string()}, dir / "bin"), 1);
}

// The Jewel command places the taper as an editable copy, not as a gem instance: the report
// knows it by its library entry's faces wherever it was moved, turned or sized, and weighs
// it from its own volume. Any other jewel object stays "Other".
TEST_F(Report, PlacedTaperCopiesAreReportedAsTapers) {
    Document doc(std::make_shared<GemLibrary>(dir / "bin/gemlib"));
    JewelArgs taper;
    taper.cut = JewelCut::Taper;
    ASSERT_TRUE(placeJewel(doc, taper).ok());
    ASSERT_TRUE(placeJewel(doc, taper).ok());
    Matrix4 quarterTurn = Matrix4::identity();
    quarterTurn.setRow(0, {0, 1, 0});
    quarterTurn.setRow(1, {-1, 0, 0});
    doc.objects().back().transform(quarterTurn * Matrix4::translation(20, 0, 0), true);
    ASSERT_TRUE(placeJewel(doc, taper).ok());
    doc.objects().back().transform(Matrix4::scaling(2, 2, 2) * Matrix4::translation(40, 0, 0),
                                   true);
    ModelObject* cube = doc.addObject(test::box({0, 0, 10}, {1, 1, 11}), true);
    cube->jewel = true;
    cube->materialName = "DiamSqr";
    const fs::path design = save(doc, "tapers.ovd");

    ASSERT_EQ(batch({"report", design.string(), "--json"}, dir / "bin"), 0) << err;
    Json j = Json::parse(out);
    const Json& g = j["stones"]["groups"];
    ASSERT_EQ(g.size(), 3u) << out;
    EXPECT_EQ(g[0]["cut"], "Other");
    EXPECT_EQ(g[0]["count"], 1);
    EXPECT_NEAR(g[0]["carats"].get<double>(), 1.0 * 3.52e-3 / 0.2, 1e-6);
    // The library's taper: 5 mm long, 3 mm wide at its wide end.
    EXPECT_EQ(g[1]["cut"], "Taper");
    EXPECT_EQ(g[1]["material"], "DiamSqr");
    EXPECT_EQ(g[1]["count"], 2);
    EXPECT_NEAR(g[1]["length"].get<double>(), 5.0, 0.011);
    EXPECT_NEAR(g[1]["width"].get<double>(), 3.0, 0.011);
    EXPECT_GT(g[1]["carats"].get<double>(), 0.05);
    EXPECT_EQ(g[2]["cut"], "Taper");
    EXPECT_EQ(g[2]["count"], 1);
    EXPECT_NEAR(g[2]["length"].get<double>(), 10.0, 0.021);
    EXPECT_NEAR(g[2]["carats"].get<double>(), 8.0 * g[1]["carats"].get<double>(), 1e-3);
    EXPECT_TRUE(j["stones"]["missing"].empty());

    // Without a library the copies are still weighed, as jewels of no known cut.
    fs::create_directories(dir / "none");
    ASSERT_EQ(batch({"report", design.string(), "--json"}, dir / "none"), 0) << err;
    j = Json::parse(out);
    for (const Json& e : j["stones"]["groups"]) EXPECT_EQ(e["cut"], "Other") << out;
    EXPECT_EQ(j["stones"]["count"], 4);
}

}  // namespace
}  // namespace orv
