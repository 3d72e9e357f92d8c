// The solitaire sample end to end: its script makes the shipped design, the report quotes one
// round stone of a carat and the metal, and its STL is closed.
//
// ORV_REGENERATE=1 rewrites examples/solitaire.ovd from its script instead of comparing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "base/file_io.h"
#include "batch/batch.h"
#include "common/shell.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ORV_SOURCE_DIR) / "examples";

class Solitaire : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_solitaire_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data/gemlib", dir / "gemlib");
    }
    void TearDown() override { fs::remove_all(dir); }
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

TEST_F(Solitaire, ScriptMakesTheShippedDesignAndTheReportQuotesIt) {
    const fs::path made = dir / "solitaire.ovd";
    ASSERT_EQ(batch({"script", (kExamples / "solitaire.ovs").string(), "--save", made.string()}), 0)
        << err;
    if (std::getenv("ORV_REGENERATE"))
        fs::copy_file(made, kExamples / "solitaire.ovd", fs::copy_options::overwrite_existing);
    auto mine = readFile(made), shipped = readFile(kExamples / "solitaire.ovd");
    ASSERT_TRUE(mine.ok() && shipped.ok());
    EXPECT_TRUE(*mine == *shipped)
        << "examples/solitaire.ovd is stale: rerun with ORV_REGENERATE=1";

    ASSERT_EQ(batch({"report", made.string(), "--json"}), 0) << err;
    const auto j = nlohmann::json::parse(out);
    ASSERT_EQ(j["stones"]["groups"].size(), 1u) << out;
    const auto& g = j["stones"]["groups"][0];
    EXPECT_EQ(g["cut"], "Round");
    EXPECT_EQ(g["count"], 1);
    EXPECT_NEAR(g["diameter"].get<double>(), 6.5, 1e-6);
    EXPECT_NEAR(g["carats"].get<double>(), 1.0, 0.005);
    // The band and the head in 24 karat gold: a few grams, and the seat cut from the prongs
    // (the head without it would weigh more).
    const double metal = j["metal"]["volume"].get<double>();
    EXPECT_GT(metal, 250.0);
    EXPECT_LT(metal, 340.0);
    EXPECT_NEAR(j["metal"]["weight"].get<double>(), metal * 19.3e-3, 1e-6);

    ASSERT_EQ(batch({"report", made.string()}), 0) << err;
    EXPECT_NE(out.find("     1  Round Diamond 6.50 mm  1.00"), std::string::npos) << out;
}

// Every shell of the STL (band, prongs, stone) is closed and faces out.
TEST_F(Solitaire, StlIsClosed) {
    if (!test::haveProgram("admesh")) GTEST_SKIP() << "admesh is not installed";
    const fs::path stl = dir / "solitaire.stl";
    ASSERT_EQ(batch({"export", (kExamples / "solitaire.ovd").string(), stl.string()}), 0) << err;
    const std::string a = test::commandOutput("admesh -e -d " + stl.string());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(a, m, std::regex(R"(Total disconnected facets\s*:\s*(\d+))")))
        << a;
    EXPECT_EQ(m[1], "0");
    ASSERT_TRUE(std::regex_search(a, m, std::regex(R"(Facets reversed\s*:\s*(\d+))"))) << a;
    EXPECT_EQ(m[1], "0");
    ASSERT_TRUE(std::regex_search(a, m, std::regex(R"(Backwards edges\s*:\s*(\d+))"))) << a;
    EXPECT_EQ(m[1], "0");
}

}  // namespace
}  // namespace orv
