/*
 * Drives the batch entry point in process through runBatch, with a data folder under the source
 * tree, and checks export and import for DXF, IGES and STL. The batch helper captures the exit
 * status and both output streams. The text helper reads a written file back as a string. The
 * Exchange fixture gives each test its own temporary folder and the sample ring design. Tests
 * chain runs: one export writes a file that a later export or script reads as its input, so each
 * earlier run's status is asserted before the next run starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/file_io.h"
#include "batch/batch.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct BatchRun {
    int status;
    std::string out, err;
};

// Each call builds a new environment and fresh streams, so no output carries over from one run to
// the next within a test.
BatchRun batch(std::vector<std::string> args) {
    std::ostringstream out, err;
    BatchEnvironment env{fs::path(ORV_SOURCE_DIR) / "data"};
    int s = runBatch(args, env, out, err);
    return {s, out.str(), err.str()};
}

// A missing or unreadable file gives an empty string rather than an error, which is why callers
// check the run's status before comparing contents.
std::string text(const fs::path& p) {
    auto b = readFile(p);
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

class Exchange : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("orv_exchange_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    const fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
};

// --dxf picks the entities; the extension alone gives 3DFACE; IGES by its extension.
TEST_F(Exchange, ExportWritesEachKind) {
    // The written file must contain has and must not contain hasNot; extra holds options that are
    // appended after the output path.
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* has;
        const char* hasNot;
    } cases[] = {
        {"f.dxf", {}, "\n3DFACE\n", "\nPOLYLINE\n"},
        {"p.dxf", {"--dxf", "polyline"}, "\n70\n64\n", "\n3DFACE\n"},
        {"c.DXF", {"--dxf", "curves"}, "0\nENDSEC\n0\nEOF\n", "\n3DFACE\n"},
        {"r.igs", {}, "     128", "3DFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"export", ring.string(), (dir / c.name).string()};
        // The options come after the positional arguments, so the parser must accept them in that
        // position.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        BatchRun r = batch(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string t = text(dir / c.name);
        EXPECT_NE(t.find(c.has), std::string::npos);
        EXPECT_EQ(t.find(c.hasNot), std::string::npos);
    }
    // An unknown --dxf value is a usage error with status 2, and the message lists the accepted
    // values.
    BatchRun bad = batch({"export", ring.string(), (dir / "x.dxf").string(), "--dxf", "solid"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--dxf is faces, polyline or curves"), std::string::npos) << bad.err;
}

// An STL as IN: the ring's STL read back writes the same STL; broken ones say what happened
// and write nothing, or keep the readable part and say what was skipped.
TEST_F(Exchange, StlInIsImported) {
    // The first export turns the ring into STL. The second export reads that STL as input and must
    // reproduce it byte for byte, with nothing written to stderr.
    const fs::path stl = dir / "ring.stl", again = dir / "again.stl";
    ASSERT_EQ(batch({"export", ring.string(), stl.string()}).status, 0);
    BatchRun r = batch({"export", stl.string(), again.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(text(stl), text(again));

    const std::string whole = text(stl);
    // Keeping only the first 3000 bytes gives an STL that is cut off part way, which the import
    // reads in part and reports as skipped.
    std::ofstream(dir / "cut.stl", std::ios::binary) << whole.substr(0, 3000);
    std::ofstream(dir / "garbage.stl") << "no mesh here\n";
    // A status of 0 means an output must be written; any other status means no output may exist.
    // Every message must also name the input file.
    struct Case {
        const char* in;
        int status;
        const char* message;
    } cases[] = {
        {"cut.stl", 0, "skipped"},
        {"garbage.stl", 1, "Cannot open file!"},
        {"missing.stl", 1, "Cannot open file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The output name adds .dxf to the input name, so cut.stl gives cut.stl.dxf.
        const fs::path out = dir / (std::string(c.in) + ".dxf");
        BatchRun b = batch({"export", (dir / c.in).string(), out.string()});
        EXPECT_EQ(b.status, c.status);
        EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
        EXPECT_NE(b.err.find(c.in), std::string::npos) << b.err;
        EXPECT_EQ(fs::exists(out), c.status == 0);
    }
}

// The sample ring sent as IGES and imported again draws the same surface points.
TEST_F(Exchange, RingThroughIgesKeepsItsSurface) {
    const fs::path igs = dir / "ring.igs", back = dir / "back.ovd";
    ASSERT_EQ(batch({"export", ring.string(), igs.string()}).status, 0);
    BatchRun r = batch({"export", igs.string(), back.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Document a, b;
    ASSERT_TRUE(openDesignFile(a, ring).ok());
    ASSERT_TRUE(openDesignFile(b, back).ok());
    std::vector<const SurfaceObject*> before, after;
    // The original counts only its visible surfaces, while the re-imported design counts every
    // surface. The counts must match, so the round trip must yield exactly the visible surfaces,
    // in the same order, since they are paired by index.
    a.objects().forEach([&](const ModelObject& o) {
        if (auto* s = dynamic_cast<const SurfaceObject*>(&o); s && o.visible()) before.push_back(s);
    });
    b.objects().forEach([&](const ModelObject& o) {
        if (auto* s = dynamic_cast<const SurfaceObject*>(&o)) after.push_back(s);
    });
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    for (size_t k = 0; k < before.size(); ++k) {
        // Both grids must hold the same number of points. Each pair may differ by less than 1e-4
        // on every axis, which allows for float rounding on the way through IGES text.
        const PointGrid g = before[k]->grid(), h = after[k]->grid();
        ASSERT_EQ(g.points.size(), h.points.size());
        for (size_t i = 0; i < g.points.size(); ++i) {
            const Point3 d = g.points[i] - h.points[i];
            ASSERT_LT(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}), 1e-4f) << i;
        }
    }
}

// The script's import line adds the mesh to the design the script builds.
TEST_F(Exchange, ScriptImportLine) {
    const fs::path stl = dir / "ring.stl", script = dir / "s.ovs", saved = dir / "s.ovd";
    ASSERT_EQ(batch({"export", ring.string(), stl.string()}).status, 0);
    // ring.stl is a relative name and the script sits next to the STL. The two lines import the
    // same mesh twice.
    std::ofstream(script) << "import ring.stl\nimport ring.stl\n";
    BatchRun r = batch({"script", script.string(), "--save", saved.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    BatchRun info = batch({"info", saved.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    // Counts occurrences of "facet" in the info output, searching again from one character past
    // each hit. The test expects exactly two, one for each import line.
    size_t facets = 0;
    for (size_t at = info.out.find("facet"); at != std::string::npos;
         at = info.out.find("facet", at + 1))
        ++facets;
    EXPECT_EQ(facets, 2u) << info.out;
}

}  // namespace
}  // namespace orv
