/*
 * Runs the batch front end in process through runBatch, capturing exit code, standard output and
 * standard error, and once as the installed program through popen. The fixture saves a document
 * with one object of each class, a quoted material name and a changed state. The tests check the
 * info JSON, a byte-identical re-export plus the larger viewer file, and that failures exit 1 for
 * file problems and 2 for usage errors, with a reason on stderr and no output file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../model/fixtures.h"
#include "batch/batch.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct BatchRun {
    int status;
    std::string out, err;
};

// Each call gets fresh streams, so messages from one run do not mix into the next.
BatchRun batch(std::vector<std::string> args) {
    std::ostringstream out, err;
    BatchEnvironment env{fs::temp_directory_path()};
    int s = runBatch(args, env, out, err);
    return {s, out.str(), err.str()};
}

class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_batch_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Document doc;
        test::fillEveryClass(doc);
        // The embedded quotes check that the JSON escapes them as \".
        doc.objects()[0].materialName = "Silver \"925\"";
        // Gives one object a state other than 1, which the facet entry in the JSON reports as 2.
        doc.objects()[2].state = objstate::kHidden;
        design = dir / "every.ovd";
        ASSERT_EQ(saveDesign(doc, design), StatusCode::Ok);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, design;
};

TEST_F(Batch, InfoJsonListsObjectsInOrder) {
    BatchRun r = batch({"info", design.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& j = r.out;
    // rfind from position 0 can only match at the start, so this checks that the output opens with
    // the objects array.
    EXPECT_EQ(j.rfind("{\"objects\": [", 0), 0u);
    EXPECT_NE(j.find("\"class\": 2, \"className\": \"curve\", \"state\": 1, \"layer\": 0, "
                     "\"cvCount\": 5, \"material\": \"Silver \\\"925\\\"\""),
              std::string::npos)
        << j;
    EXPECT_NE(j.find("\"class\": 4, \"className\": \"facet\", \"state\": 2"), std::string::npos);
    // A gem without a library has no geometry; a T-line has no CVs.
    EXPECT_NE(j.find("\"className\": \"gem\", \"state\": 1, \"layer\": 0, \"material\": "
                     "\"Gold\", \"bbox\": null"),
              std::string::npos)
        << j;
    EXPECT_NE(j.find("\"className\": \"tline\", \"state\": 1, \"layer\": 0, \"material\""),
              std::string::npos);
    // The first occurrence of each class name must come in document order.
    size_t curve = j.find("curve"), surface = j.find("surface"), gem = j.find("gem");
    EXPECT_LT(curve, surface);
    EXPECT_LT(surface, gem);
}

TEST_F(Batch, ExportResavesByteForByteAndWritesViewerFile) {
    fs::path copy = dir / "copy.ovd", viewer = dir / "copy.ovv";
    ASSERT_EQ(batch({"export", design.string(), copy.string()}).status, 0);
    std::vector<uint8_t> a, b, v;
    auto aRead = readFile(design);
    ASSERT_TRUE(aRead.ok()) << aRead.status().message();
    a = std::move(*aRead);
    auto bRead = readFile(copy);
    ASSERT_TRUE(bRead.ok()) << bRead.status().message();
    b = std::move(*bRead);
    EXPECT_EQ(a, b);
    ASSERT_EQ(batch({"export", design.string(), viewer.string()}).status, 0);
    auto vRead = readFile(viewer);
    ASSERT_TRUE(vRead.ok()) << vRead.status().message();
    v = std::move(*vRead);
    EXPECT_GT(v.size(), a.size());
}

TEST_F(Batch, FailuresSayWhyAndWriteNothing) {
    fs::path bad = dir / "bad.ovd", out = dir / "out.ovd";
    std::ofstream(bad) << "not a design at all";
    std::vector<uint8_t> cut;
    auto cutRead = readFile(design);
    ASSERT_TRUE(cutRead.ok()) << cutRead.status().message();
    cut = std::move(*cutRead);
    // Half of a real design starts like a valid file but ends too soon, so it is reported as
    // damaged rather than as the wrong format.
    cut.resize(cut.size() / 2);
    fs::path damaged = dir / "damaged.ovd";
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), cut.size());
    // Exit 2 is for bad arguments (unknown extension, unknown command, no arguments), exit 1 for a
    // file that cannot be read or written.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"info", bad.string()}, 1, "Invalid file format!"},
        {{"info", (dir / "missing.ovd").string()}, 1, "Cannot open file!"},
        {{"export", bad.string(), out.string()}, 1, "Invalid file format!"},
        {{"export", damaged.string(), out.string()}, 1, "damaged"},
        {{"export", design.string(), (dir / "x.xyz").string()}, 2, "unknown output format"},
        {{"export", design.string(), (dir / "no" / "such" / "dir.ovd").string()},
         1,
         "Cannot write to file!"},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "usage"},
    };
    for (const auto& c : cases) {
        BatchRun r = batch(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // None of the failing exports that name out.ovd may leave it behind.
    EXPECT_FALSE(fs::exists(out));
}

// The installed program itself: exit status and stderr as a pipeline sees them.
TEST_F(Batch, ProgramExitStatus) {
    // ORV_BATCH is a macro holding the program's path; "2>&1" sends stderr into the pipe so the
    // message can be read.
    std::string cmd = std::string(ORV_BATCH) + " info " + (dir / "bad.ovd").string() + " 2>&1";
    std::ofstream(dir / "bad.ovd") << "XXXXXXXXXXXXXXXXXXXX";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    // Reads at most 255 bytes, keeping the zeroed last byte; only the n bytes read are turned into
    // a string.
    size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    // pclose returns the shell's wait status, which is nonzero when the program exits with a
    // nonzero code.
    int status = ::pclose(p);
    EXPECT_NE(status, 0);
    EXPECT_NE(std::string(buf, n).find("Invalid file format!"), std::string::npos);
}

}  // namespace
}  // namespace orv
