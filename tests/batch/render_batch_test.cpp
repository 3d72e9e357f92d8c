// orivanta-batch render: the samples as BMP and JPEG files that outside readers accept, the
// same bytes on every run and thread count, and nothing left behind by a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/batch.h"
#include "common/shell.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ORV_SOURCE_DIR) / "examples";
// The shipped sample designs, passed by path to every render run below.
const std::string kRing = (kExamples / "ring.ovd").string();
const std::string kPendant = (kExamples / "pendant.ovd").string();

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, so
// comparisons against a missing output simply fail.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a 32-bit little-endian value from four bytes starting at `at`; each byte goes through
// uint8_t first so a char of 0x80 or more is not sign-extended. For example, bytes 36 00 00 00
// give 54. The caller must ensure at + 4 <= b.size().
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 |
           uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

// Each test runs in its own folder named by process id, and that folder is also the batch
// environment. `out` and `err` hold only the most recent call's streams, so they must be read
// before the next `batch`.
class RenderBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_render_batch_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the batch tool in process, with no shell, and returns its exit status: 0 on success, 1
    // when the work fails, 2 when the arguments are refused.
    int batch(std::vector<std::string> args) {
        std::ostringstream o, e;
        int s = runBatch(args, BatchEnvironment{dir}, o, e);
        out = o.str();
        err = e.str();
        return s;
    }
    // A path inside the test folder, as a string ready for an argument list.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::string out, err;
};

TEST_F(RenderBatch, SamplesRenderToFilesOutsideReadersAccept) {
    for (const std::string& design : {kRing, kPendant}) {
        SCOPED_TRACE(design);
        ASSERT_EQ(batch({"render", design, path("a.bmp"), "--size", "101x77", "--aa", "2"}), 0)
            << err;
        const std::string bmp = slurp(path("a.bmp"));
        ASSERT_EQ(bmp.size(), 54u + 304u * 77u);  // 101 pixels: 303 bytes padded to 304
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        // The header fields are read at their BMP offsets: total size at 2, start of pixel data at
        // 10, width at 18 and height at 22.
        EXPECT_EQ(le32(bmp, 2), bmp.size());
        EXPECT_EQ(le32(bmp, 10), 54u);
        EXPECT_EQ(le32(bmp, 18), 101u);
        EXPECT_EQ(le32(bmp, 22), 77u);
        // Offset 28 holds the 16-bit bit count followed by the low half of the compression field,
        // so only the low 16 bits are compared.
        EXPECT_EQ(le32(bmp, 28) & 0xFFFF, 24u);
        // Pixels per metre: round(zoom * height * 20), the same both ways.
        EXPECT_EQ(le32(bmp, 38), le32(bmp, 42));
        EXPECT_GT(le32(bmp, 38), 0u);

        ASSERT_EQ(batch({"render", design, path("a.jpg"), "--size", "160x120"}), 0) << err;
        const std::string jpg = slurp(path("a.jpg"));
        ASSERT_GT(jpg.size(), 4u);
        // FF D8 is the JPEG start-of-image marker.
        EXPECT_EQ(uint8_t(jpg[0]), 0xFF);
        EXPECT_EQ(uint8_t(jpg[1]), 0xD8);

        // These outside checks run only where the tools are installed; otherwise the header checks
        // above are the whole test.
        if (test::haveProgram("jpeginfo")) {
            EXPECT_NE(test::commandOutput("jpeginfo -c '" + path("a.jpg") + "'").find("OK"),
                      std::string::npos);
        }
        if (test::commandOutput("/usr/bin/python3 -c 'import PIL' && echo yes").find("yes") !=
            std::string::npos) {
            // PIL opens both files and load() forces a full decode, so a truncated or corrupt body
            // fails here even when its header is valid. The script then prints format, size and
            // mode for each file.
            const std::string said = test::commandOutput(
                "/usr/bin/python3 -c 'import sys; from PIL import Image\n"
                "for f in sys.argv[1:]:\n"
                "    im = Image.open(f); im.load(); print(im.format, im.size, im.mode)' '" +
                path("a.bmp") + "' '" + path("a.jpg") + "'");
            EXPECT_NE(said.find("BMP (101, 77) RGB"), std::string::npos) << said;
            EXPECT_NE(said.find("JPEG (160, 120) RGB"), std::string::npos) << said;
        }
    }
}

TEST_F(RenderBatch, RerunsAndThreadCountsGiveTheSameBytes) {
    for (const char* name : {"r.bmp", "r.jpg"}) {
        SCOPED_TRACE(name);
        std::string first;
        // The first run's bytes are the reference. Repeating "2" also compares two runs with the
        // same thread count.
        for (const char* threads : {"1", "2", "3", "2"}) {
            ASSERT_EQ(batch({"render", kRing, path(name), "--size", "120x90", "--threads", threads,
                             "--view", "3d"}),
                      0)
                << err;
            const std::string now = slurp(path(name));
            if (first.empty())
                first = now;
            else
                EXPECT_TRUE(now == first) << threads << " threads";
        }
    }
    // Outline drawing too.
    ASSERT_EQ(batch({"render", kPendant, path("o1.bmp"), "--size", "90x90", "--outline",
                     "--threads", "1"}),
              0);
    ASSERT_EQ(batch({"render", kPendant, path("o2.bmp"), "--size", "90x90", "--outline",
                     "--threads", "2"}),
              0);
    // Outline mode is compared on its own, since it takes a different drawing path from the shaded
    // views above.
    EXPECT_TRUE(slurp(path("o1.bmp")) == slurp(path("o2.bmp")));
}

TEST_F(RenderBatch, NamesAndOptions) {
    // No extension: ".bmp" is added. Capital JPG: JPEG.
    ASSERT_EQ(batch({"render", kRing, path("plain"), "--size", "8x8", "--aa", "1"}), 0) << err;
    EXPECT_EQ(slurp(path("plain.bmp")).substr(0, 2), "BM");
    ASSERT_EQ(batch({"render", kRing, path("BIG.JPG"), "--size", "8x8"}), 0) << err;
    EXPECT_EQ(uint8_t(slurp(path("BIG.JPG"))[0]), 0xFF);

    // The background option paints what no ray meets (the corner of a 3d view of the ring).
    ASSERT_EQ(batch({"render", kRing, path("bg.bmp"), "--size", "20x20", "--aa", "1",
                     "--background", "10,20,30"}),
              0);
    // Offset 54 is the first stored pixel. With a positive height, BMP rows run bottom-up, so this
    // is the bottom-left corner, which no ray of the ring's view meets.
    const std::string bg = slurp(path("bg.bmp"));
    EXPECT_EQ(uint8_t(bg[54]), 30);  // blue first
    EXPECT_EQ(uint8_t(bg[55]), 20);
    EXPECT_EQ(uint8_t(bg[56]), 10);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"render", kRing}, "usage"},
        {{"render", kRing, path("x.bmp"), "--aa", "4"}, "Anti-aliasing"},
        {{"render", kRing, path("x.bmp"), "--size", "0x10"}, "--size"},
        {{"render", kRing, path("x.bmp"), "--size", "10001x10"}, "--size"},
        {{"render", kRing, path("x.bmp"), "--size", "640"}, "--size"},
        {{"render", kRing, path("x.bmp"), "--view", "side"}, "--view"},
        {{"render", kRing, path("x.bmp"), "--background", "1,2"}, "R,G,B"},
        {{"render", kRing, path("x.bmp"), "--background", "1,2,256"}, "R,G,B"},
        {{"render", kRing, path("x.bmp"), "--threads", "0"}, "--threads"},
        {{"render", kRing, path("x.bmp"), "--sensitivity", "0"}, "sensitivity"},
    };
    // Each refused option must exit with 2, name the offending option in its message, and create
    // no x.bmp. The first case has no output path at all.
    for (const Case& c : bad) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(batch(c.args), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(path("x.bmp")));
    }
}

TEST_F(RenderBatch, FailuresLeaveNoFile) {
    // A folder that does not exist, a folder as the target, a design that cannot be read.
    EXPECT_EQ(batch({"render", kRing, path("missing/r.bmp"), "--size", "8x8"}), 1);
    EXPECT_FALSE(fs::exists(path("missing")));
    fs::create_directories(path("folder.bmp"));
    EXPECT_EQ(batch({"render", kRing, path("folder.bmp"), "--size", "8x8"}), 1);
    // The directory in the way is left untouched rather than replaced by a file.
    EXPECT_TRUE(fs::is_directory(path("folder.bmp")));
    EXPECT_EQ(batch({"render", path("nothing.ovd"), path("n.jpg"), "--size", "8x8"}), 1);
    EXPECT_FALSE(fs::exists(path("n.jpg")));
    // The design itself is never overwritten.
    fs::copy_file(kRing, path("self.jpg"));
    // Input and output are the same file. The .jpg extension would otherwise make it a valid JPEG
    // target, so refusing it is the only thing that keeps the design's bytes intact.
    EXPECT_EQ(batch({"render", path("self.jpg"), path("self.jpg"), "--size", "8x8"}), 1);
    EXPECT_TRUE(slurp(path("self.jpg")) == slurp(kRing));
}

TEST_F(RenderBatch, MaterialsComeFromTheMaterialDirectory) {
    // The design's objects name "Gold"; the colour follows whichever directory is used.
    const std::string script = path("gold.ovs");
    std::ofstream(script) << "open " << kRing << "\ncommand \"Pick/All\"\n"
                          << "command \"Edit/Material\" Material=Gold\n";
    // The script selects every object, sets its material to Gold and saves the result as a new
    // design.
    ASSERT_EQ(batch({"script", script, "--save", path("gold.ovd")}), 0) << err;
    // The shipped material folder is looked up next to the batch executable.
    const fs::path shipped = fs::path(ORV_BATCH).parent_path() / "material";
    ASSERT_TRUE(fs::exists(shipped / "Gold.mtl"));
    ASSERT_EQ(batch({"render", path("gold.ovd"), path("gold.bmp"), "--size", "60x40", "--materials",
                     shipped.string()}),
              0)
        << err;
    ASSERT_EQ(batch({"render", path("gold.ovd"), path("grey.bmp"), "--size", "60x40", "--materials",
                     path("none")}),
              0)
        << err;
    ASSERT_EQ(batch({"render", kRing, path("plain.bmp"), "--size", "60x40"}), 0) << err;
    // The same design renders differently with and without the Gold definition, so the colour
    // really comes from the folder.
    EXPECT_FALSE(slurp(path("gold.bmp")) == slurp(path("grey.bmp")));
    // A missing material directory leaves the default material: as if none were named.
    EXPECT_TRUE(slurp(path("grey.bmp")) == slurp(path("plain.bmp")));
}

}  // namespace
}  // namespace orv
