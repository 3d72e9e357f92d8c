// orivanta-batch slice and the "Cut into Slices" command from a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/batch.h"
#include "model/design_file.h"
#include "model/objects.h"
#include "output/slc.h"
#include "output/solids.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Path to the shipped ring design, built from ORV_SOURCE_DIR, which every ring-slicing case here
// reads.
const std::string kRing = (fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").string();

class SliceBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files; TearDown removes the whole directory, outputs included.
        dir = fs::temp_directory_path() / ("orv_slice_batch_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the batch tool with the temporary directory as its environment and keeps stdout and
    // stderr in out and err, so each call overwrites what the previous one left there.
    int batch(std::vector<std::string> args) {
        std::ostringstream o, e;
        int s = runBatch(args, BatchEnvironment{dir}, o, e);
        out = o.str();
        err = e.str();
        return s;
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
    std::string out, err;
};

// Exit status 2 marks a bad command line and 1 an input that cannot be used; in every case the
// output file must not exist afterwards.
TEST_F(SliceBatch, RefusesBadArgumentsBeforeWritingAnything) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"slice", kRing}, 2, "usage"},
        {{"slice", kRing, path("a.slc"), "--thickness"}, 2, "needs a value"},
        {{"slice", kRing, path("a.slc"), "--thickness", "0"}, 2, "0.0001 to 10000"},
        {{"slice", kRing, path("a.slc"), "--xy", "abc"}, 2, "0.0001 to 10000"},
        {{"slice", kRing, path("a.slc"), "--unit", "cm"}, 2, "mm or inch"},
        {{"slice", kRing, path("a.slc"), "--stl", "text"}, 2, "ascii or binary"},
        {{"slice", kRing, path("a.slc"), "--fast"}, 2, "unknown option"},
        {{"slice", kRing, path("a.slc"), "--threads"}, 2, "needs a value"},
        {{"slice", kRing, path("a.slc"), "--threads", "0"}, 2, "1 or more"},
        {{"slice", kRing, path("a.slc"), "--threads", "-2"}, 2, "1 or more"},
        {{"slice", path("missing.ovd"), path("a.slc")}, 1, "Cannot open file!"},
    };
    for (const Case& c : cases) {
        // The last argument is streamed to tell apart the failing case.
        EXPECT_EQ(batch(c.args), c.status) << c.args.back();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // The directory is not cleared between cases, so a case that wrongly wrote a.slc would
        // also fail every later check.
        EXPECT_FALSE(fs::exists(dir / "a.slc"));
    }
}

// A design holding only a curve has no solid, so slicing it must fail with status 1 and leave no
// c.slc behind.
TEST_F(SliceBatch, DesignWithoutSolidsIsRefused) {
    Document doc;
    auto c = std::make_unique<CurveObject>();
    c->setCvs({{0, 0, 0}, {1, 1, 1}, {2, 0, 3}, {3, 1, 0}});
    doc.objects().append(std::move(c));
    ASSERT_EQ(saveDesign(doc, dir / "curves.ovd"), StatusCode::Ok);
    EXPECT_EQ(batch({"slice", path("curves.ovd"), path("c.slc")}), 1);
    EXPECT_NE(err.find("nothing to slice"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "c.slc"));
}

// The output is named "ring" with no extension, so the tool must add ".slc" and, for the STL,
// ".stl".
TEST_F(SliceBatch, WritesInchesWithAutoOffsetsAndAnAsciiStl) {
    ASSERT_EQ(batch({"slice", kRing, path("ring"), "--thickness", "0.1016", "--xy", "0.1", "--unit",
                     "inch", "--auto-z", "--auto-xy", "--stl", "ascii"}),
              0)
        << err;
    EXPECT_NE(out.find("layers"), std::string::npos);
    auto read = loadSlc(dir / "ring.slc");
    ASSERT_TRUE(read.ok()) << "the default extension is added";
    const SliceFile& f = *read;
    ASSERT_GT(f.layers.size(), 0u);
    EXPECT_TRUE(f.inch);
    // 0.1016 mm divided by 25.4 mm per inch gives the 0.004 inch layer thickness the file stores.
    EXPECT_NEAR(f.thickness(), 0.004, 1e-7);
    // With --auto-z the first layer sits at z 0.
    EXPECT_FLOAT_EQ(f.layers.front().z, 0.0f);
    const float minX = f.layers.front().boundaries.front().points.front().x;
    // --auto-xy shifts the part at least 2000 cells of the 0.1 mm XY grid from the origin, which
    // is 2000 × 0.1 / 25.4 ≈ 7.874 inches; 0.01 is the slack.
    EXPECT_GT(minX, 2000 * 0.1 / 25.4 - 0.01) << "2000 cells from the origin";
    std::ifstream stl(dir / "ring.stl");
    std::string first;
    std::getline(stl, first);
    // getline strips only the '\n', so the trailing '\r' shows that the ASCII STL uses CRLF line
    // endings.
    EXPECT_EQ(first, "solid Orivanta\r");
}

// Two boxes stacked with a gap: the file holds the layers of both and, between them, the
// empty record that closes the lower part. The count printed is what the file holds, and
// the file is the same whatever the threads.
TEST_F(SliceBatch, ReportsEveryLayerRecordWrittenOnAnyThreadCount) {
    Document doc;
    // Two unit boxes span z 0–1 and z 2–3, so a 0.25 mm thickness gives four layers for each box
    // and one empty record between them: nine records in all.
    doc.objects().append(test::box({0, 0, 0}, {1, 1, 1}));
    doc.objects().append(test::box({0, 0, 2}, {1, 1, 3}));
    ASSERT_EQ(saveDesign(doc, dir / "stack.ovd"), StatusCode::Ok);
    std::vector<uint8_t> first;
    // Every run writes the same stack.slc; the bytes from the first run are kept as the reference
    // for the later thread counts.
    for (const char* threads : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        ASSERT_EQ(batch({"slice", path("stack.ovd"), path("stack.slc"), "--thickness", "0.25",
                         "--xy", "0.1", "--threads", threads}),
                  0)
            << err;
        auto read = loadSlc(dir / "stack.slc");
        ASSERT_TRUE(read.ok());
        const SliceFile& f = *read;
        ASSERT_EQ(f.layers.size(), 9u) << "four layers, a closing record, four";
        EXPECT_TRUE(f.layers[4].boundaries.empty());
        // Eight layers carry boundaries with five vertices each, so 40 is the total printed.
        EXPECT_EQ(out, path("stack.slc") + ": 9 layers, " + std::to_string(8 * 5) + " vertices\n");
        std::vector<uint8_t> bytes;
        auto bytesRead = readFile(dir / "stack.slc");
        ASSERT_TRUE(bytesRead.ok()) << bytesRead.status().message();
        bytes = std::move(*bytesRead);
        // The buffer is empty only before the first run, as long as the file written is never
        // empty.
        if (first.empty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << "the file differs from the one-thread run";
    }
}

// A script answers the dialog by its labels; files appear only when the script succeeds.
TEST_F(SliceBatch, CutIntoSlicesFromAScript) {
    // The first script answers the "Cut into Slices" dialog by its command number and field
    // labels, with the binary STL option turned on.
    std::ofstream(dir / "s.ovs")
        << "open " << kRing << "\n"
        << "command 9110 \"Slice File\"=" << path("cut")
        << " \"Slice thickness\"=0.1 \"Advanced Settings\"=on"
           " \"XY resolution\"=0.1 \"Also output STL file\"=on Binary=on\n";
    ASSERT_EQ(batch({"script", path("s.ovs")}), 0) << err;
    auto read = loadSlc(dir / "cut.slc");
    ASSERT_TRUE(read.ok());
    const SliceFile& f = *read;
    ASSERT_GT(f.layers.size(), 0u);
    EXPECT_FLOAT_EQ(f.thickness(), 0.1f);
    std::vector<uint8_t> stl;
    auto stlRead = readFile(dir / "cut.stl");
    ASSERT_TRUE(stlRead.ok()) << stlRead.status().message();
    stl = std::move(*stlRead);
    // A binary STL begins with its 80-byte header, whose first eight bytes are checked here; an
    // ASCII STL would start with "solid".
    EXPECT_EQ(std::string(stl.begin(), stl.begin() + 8), "Orivanta");

    // Without advanced settings no STL is made; a thickness out of range is refused.
    std::ofstream(dir / "t.ovs") << "open " << kRing << "\n"
                                 << "command \"Cut into Slices\" \"Slice File\"=" << path("plain")
                                 << " \"Advanced Settings\"=off\n"
                                 << "command 9110 \"Slice thickness\"=0\n";
    // The first command would write plain.slc, but the second fails on a zero thickness; its
    // absence shows that outputs are written only once the whole script succeeds.
    EXPECT_EQ(batch({"script", path("t.ovs")}), 1);
    EXPECT_NE(err.find("Slice thickness must be between"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "plain.slc")) << "a failed script writes nothing";
}

}  // namespace
}  // namespace orv
