#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "batch/batch.h"
#include "common/shell.h"
#include "model/blocks.h"
#include "model/design_file.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A 10 mm square plate 2 mm thick with sharp ends, saved and handed to the batch tool: what
// it reads back must be the solid, not just the stored profile.
class BlockFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_blocks_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path save(const BlockArgs& args) {
        std::vector<Point3> square;
        for (Point3 p : {Point3{0, 0, 0}, Point3{10, 0, 0}, Point3{10, 0, 10}, Point3{0, 0, 10}})
            for (int k = 0; k < 3; ++k) square.push_back(p);
        Document doc;
        doc.addObject(buildBlock({{square, 8}}, args, ViewAxes{}), true);
        const fs::path path = dir / "plate.ovd";
        EXPECT_EQ(saveDesign(doc, path), StatusCode::Ok);
        return path;
    }

    int batch(std::vector<std::string> args) {
        std::ostringstream o, e;
        const int s = runBatch(args, BatchEnvironment{dir}, o, e);
        out = o.str();
        err = e.str();
        return s;
    }

    fs::path dir;
    std::string out, err;
};

TEST_F(BlockFiles, ReadBlockEstimatesAndExportsAClosedSolid) {
    BlockArgs args;
    args.thickness = 2.0;
    const fs::path design = save(args);
    ASSERT_EQ(batch({"estimate", design.string()}), 0) << err;
    const size_t at = out.find("volume");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NEAR(std::strtod(out.c_str() + at + 6, nullptr), 200.0, 0.6) << out;

    const fs::path stl = dir / "plate.stl";
    ASSERT_EQ(batch({"export", design.string(), stl.string()}), 0) << err;
    ASSERT_GT(fs::file_size(stl), 84u);
    if (!test::haveProgram("admesh")) GTEST_SKIP() << "admesh is not installed";
    const std::string report = test::commandOutput("admesh -e -d " + stl.string());
    EXPECT_NE(report.find("Number of parts       :     1"), std::string::npos) << report;
    EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos) << report;
    EXPECT_NE(report.find("Facets reversed       :     0"), std::string::npos) << report;
}

// The shipped name pendant, built by its script: the plate and the name are one Boolean
// union whose pieces are closed solids, and the estimate counts the raised letters.
TEST_F(BlockFiles, NameplateSampleIsClosed) {
    const fs::path script = fs::path(ORV_SOURCE_DIR) / "examples/nameplate.ovs";
    const fs::path design = dir / "nameplate.ovd", stl = dir / "nameplate.stl";
    ASSERT_EQ(batch({"script", script.string(), "--save", design.string()}), 0) << err;
    ASSERT_EQ(batch({"info", design.string(), "--json"}), 0) << err;
    EXPECT_NE(out.find("\"className\": \"boolean\""), std::string::npos) << out;
    ASSERT_EQ(batch({"estimate", design.string()}), 0) << err;
    const size_t at = out.find("volume");
    ASSERT_NE(at, std::string::npos) << out;
    // The plate: a 30.6 mm disc 1.5 mm thick (1103 mm3) and its 0.3 mm rounded rim grown
    // from the 30 mm face (219 mm3); the four capitals stand 1 mm proud on about 40 mm2.
    const double volume = std::strtod(out.c_str() + at + 6, nullptr);
    EXPECT_GT(volume, 1322.0 + 25.0) << out;
    EXPECT_LT(volume, 1322.0 + 70.0) << out;
    ASSERT_EQ(batch({"export", design.string(), stl.string()}), 0) << err;
    if (!test::haveProgram("admesh")) GTEST_SKIP() << "admesh is not installed";
    const std::string report = test::commandOutput("admesh -e -d " + stl.string());
    EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos) << report;
    EXPECT_NE(report.find("Facets reversed       :     0"), std::string::npos) << report;
}

}  // namespace
}  // namespace orv
