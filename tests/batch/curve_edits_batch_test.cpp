// The primitives and curve edits made by scripts, checked through the batch tool's estimate,
// the design they save and a third-party mesh reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "base/ui_strings.h"
#include "batch/batch.h"
#include "common/shell.h"
#include "curves/curve_edits.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class EditScripts : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_curvedit_" + std::to_string(::getpid()));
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
    fs::path dir;
    std::string out, err;
};

// Each primitive sized to 10 mm: the estimate of the solid and the volume of its own STL
// export agree, and the export is one closed part.
TEST_F(EditScripts, PrimitivesEstimateAsTheirClosedMeshes) {
    if (!test::haveProgram("admesh")) GTEST_SKIP() << "admesh missing";
    for (const char* primitive : {"surface.cylinder", "surface.cone", "surface.sphere"}) {
        SCOPED_TRACE(primitive);
        const std::string name = std::string(primitive).substr(8);
        const fs::path design =
            make(name, std::string("command ") + primitive +
                           "\ncommand 5105 Move=0 Size=1 Scale=0 Rotate=0 \"Size factor\"=5\n");
        const double volume = estimatedVolume(design);
        const fs::path stl = dir / (name + ".stl");
        ASSERT_EQ(batch({"export", design.string(), stl.string()}), 0) << err;
        const std::string report = test::commandOutput("admesh -e -d " + stl.string());
        EXPECT_NE(report.find("Number of parts       :     1"), std::string::npos) << report;
        EXPECT_NE(report.find("Total disconnected facets        :     0"), std::string::npos)
            << report;
        const size_t at = report.find("Volume   :");
        ASSERT_NE(at, std::string::npos) << report;
        const double meshVolume = std::atof(report.c_str() + at + 10);
        std::cout << name << ": estimate " << volume << " mm3, mesh " << meshVolume << " mm3\n";
        EXPECT_GT(volume, 100.0);
        EXPECT_NEAR(volume, meshVolume, 0.003 * meshVolume);
    }
}

// Live curves of a saved design by CV count.
std::multiset<int> liveCurveSizes(const fs::path& design) {
    Document doc;
    EXPECT_TRUE(openDesignFile(doc, design).ok());
    std::multiset<int> sizes;
    doc.objects().forEach([&](const ModelObject& o) {
        if (auto* c = dynamic_cast<const CurveObject*>(&o); c && o.state >= 0)
            sizes.insert(c->cvCount());
    });
    return sizes;
}

// Mouse lines drive the join: the line through the middle of the view picked twice makes
// one curve of 4 CVs when the next command starts; an undo line takes it back.
TEST_F(EditScripts, JoinByMouseLinesAndUndo) {
    const std::string join =
        "view front\n"
        "command curve.line\n"
        "command curve.circle \"No. of CV's\"=8 Diameter=4\n"
        "pick none\n"
        "command curve.join\n"
        "press left 400 300 in front 800x600\n"
        "release left 400 300 in front 800x600\n"
        "press left 400 300 in front 800x600\n"
        "release left 400 300 in front 800x600\n"
        "command pick.pick\n";
    EXPECT_EQ(liveCurveSizes(make("joined", join)), (std::multiset<int>{4, 8}));
    EXPECT_EQ(liveCurveSizes(make("undone", join + "undo\n")), (std::multiset<int>{2, 8}));

    const fs::path refused = dir / "refused.ovs";
    std::ofstream(refused) << "command curve.line\ncommand curve.divide \"Dividing no.\"=12\n";
    EXPECT_EQ(batch({"script", refused.string()}), 1);
    EXPECT_NE(err.find("from 2 to 10"), std::string::npos) << err;
}

// The batch tool has no status line: what a script line leaves there is printed, one line for
// each line that set it, so a measured curve length can be read from a script's output.
TEST_F(EditScripts, ScriptPrintsWhatItsLinesShowOnTheStatusLine) {
    const std::string drawn =
        "view front\n"
        "command curve.line\n"
        "command curve.circle \"No. of CV's\"=8 Diameter=4\n"
        "pick none\n";
    const fs::path design = make("measured", drawn);
    double lineLength = -1;
    {
        Document doc;
        ASSERT_TRUE(openDesignFile(doc, design).ok());
        doc.objects().forEach([&](const ModelObject& o) {
            if (auto* c = dynamic_cast<const CurveObject*>(&o); c && c->cvCount() == 2)
                lineLength = curveLength(*c);
        });
    }
    ASSERT_GT(lineLength, 1.0);

    const fs::path ovs = dir / "length.ovs";
    std::ofstream(ovs) << drawn
                       << "command curve.length\n"
                          "press left 400 300 in front 800x600\n"
                          "release left 400 300 in front 800x600\n"
                          "press left 3 3 in front 800x600\n"  // nothing there
                          "release left 3 3 in front 800x600\n"
                          "press left 400 300 in front 800x600\n";
    ASSERT_EQ(batch({"script", ovs.string()}), 0) << err;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::string measured = curveLengthText(uiText(10141), uiText(10142), lineLength);
    ASSERT_GE(lines.size(), 3u) << out;
    // The prompt when the command starts, then one length for each press on the line.
    EXPECT_EQ(lines[lines.size() - 3], uiText(10141)) << out;
    EXPECT_EQ(lines[lines.size() - 2], measured) << out;
    EXPECT_EQ(lines[lines.size() - 1], measured) << out;
    EXPECT_NE(measured.find("Curve Length ="), std::string::npos) << measured;

    // A failing line still stops the script; what was shown before it stays printed.
    std::ofstream(ovs) << drawn << "command curve.length\npress left 400 300 in front 800x600\n"
                       << "pick curve\ncommand curve.divide \"Dividing no.\"=12\n";
    EXPECT_EQ(batch({"script", ovs.string()}), 1);
    EXPECT_NE(out.find(measured), std::string::npos) << out;
    EXPECT_NE(err.find("from 2 to 10"), std::string::npos) << err;
}

}  // namespace
}  // namespace orv
