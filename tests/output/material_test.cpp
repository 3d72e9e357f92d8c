// Material files: the stored integers and names survive a read and a write byte for byte, a
// file that is not one (or is cut short) leaves the defaults, and maps are found in the
// order the material directory promises and read once.
#include "output/material.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orv {
namespace {

namespace fs = std::filesystem;

MaterialFile sample() {
    MaterialFile m;
    m.ambient = {10, 20, 30};
    m.diffuse = {200, 150, 100};
    m.specular = {255, 254, 253};
    m.shininess = 80;
    m.transparency = 25;
    m.maps = {"wood", "", "sky.bmp", "sub/glint"};
    return m;
}

class TempDir {
  public:
    TempDir() : path_(fs::temp_directory_path() / ("orv-mtl-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_ / kTextureMapFolder);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void put(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> tinyBmp(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> f = bmpHeader(1, 1, 0);
    f.insert(f.end(), {b, g, r, 0});
    return f;
}

TEST(MaterialFile, RoundTripsByteForByte) {
    const std::vector<uint8_t> bytes = materialBytes(sample());
    // Laid out as stored: magic, nine colours, two percentages, four counted names.
    ASSERT_EQ(bytes.size(), 60u + 4 * 4 + 4 + 0 + 7 + 9);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "MORVELLAMATL0100");
    EXPECT_EQ(bytes[16], 10);
    EXPECT_EQ(bytes[52], 80);
    EXPECT_EQ(bytes[56], 25);
    EXPECT_EQ(bytes[60], 4);
    EXPECT_EQ(std::string(bytes.begin() + 64, bytes.begin() + 68), "wood");

    Result<MaterialFile> read = readMaterial(bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, sample());
    EXPECT_EQ(materialBytes(*read), bytes);

    // Values out of range are kept as stored; they are clamped only for rendering.
    MaterialFile odd = sample();
    odd.transparency = 150;
    odd.shininess = -7;
    odd.diffuse = {300, -1, 0};
    const std::vector<uint8_t> oddBytes = materialBytes(odd);
    ASSERT_TRUE(readMaterial(oddBytes).ok());
    EXPECT_EQ(materialBytes(*readMaterial(oddBytes)), oddBytes);

    std::ostringstream os;
    ASSERT_TRUE(writeMaterial(sample(), os).ok());
    EXPECT_EQ(os.str(), std::string(bytes.begin(), bytes.end()));
}

TEST(MaterialFile, LongNamesKeep255BytesAndTheRestStillReads) {
    // Written by another program: a 300-byte texture name. The reader keeps 255 bytes and
    // still finds the names after it.
    MaterialFile m = sample();
    std::vector<uint8_t> bytes = materialBytes(m);
    std::vector<uint8_t> crafted(bytes.begin(), bytes.begin() + 60);
    const std::string longName(300, 'x');
    crafted.insert(crafted.end(), {44, 1, 0, 0});  // 300
    crafted.insert(crafted.end(), longName.begin(), longName.end());
    crafted.insert(crafted.begin() + static_cast<long>(crafted.size()), bytes.begin() + 68,
                   bytes.end());
    Result<MaterialFile> read = readMaterial(crafted);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->maps[kTextureMap], std::string(255, 'x'));
    EXPECT_EQ(read->maps[kReflectMap], "sky.bmp");
    EXPECT_EQ(read->maps[kShinyMap], "sub/glint");
    // And this program never writes more than 255.
    m.maps[kBumpMap] = longName;
    EXPECT_EQ(readMaterial(materialBytes(m))->maps[kBumpMap].size(), 255u);
}

TEST(MaterialFile, ForeignOrShortFilesAreRefused) {
    const std::vector<uint8_t> good = materialBytes(sample());
    // Every cut, inside the fixed part and inside each name, is refused as a whole.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(readMaterial(std::span(good.data(), n)).status().code(),
                  StatusCode::InvalidFormat);
    }
    std::vector<uint8_t> foreign = good;
    foreign[15] = '1';  // "MORVELLAMATL0101"
    EXPECT_FALSE(readMaterial(foreign).ok());
    std::vector<uint8_t> wild = good;
    wild[60] = 0xFF, wild[61] = 0xFF, wild[62] = 0xFF, wild[63] = 0x7F;  // a 2 GB name
    EXPECT_FALSE(readMaterial(wild).ok());
}

TEST(Material, ConversionFromStoredValues) {
    struct Case {
        int32_t shininess, transparency;
        float highlight, tau;
    } cases[] = {
        {100, 0, 0.998001f, 0.0f},   {0, 0, 0.000001f, 0.0f},   {50, 100, 0.249001f, 1.0f},
        {150, 150, 0.998001f, 1.0f}, {-5, -5, 0.000001f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shininess << " / " << c.transparency);
        MaterialFile f = sample();
        f.shininess = c.shininess;
        f.transparency = c.transparency;
        const Material m = materialFromFile(f);
        EXPECT_NEAR(m.highlight, c.highlight, 1e-6f);
        EXPECT_FLOAT_EQ(m.transparency, c.tau);
    }
    const Material m = materialFromFile(sample());
    EXPECT_FLOAT_EQ(m.diffuse[0], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(m.specular[2], 253.0f / 255.0f);
}

TEST(MaterialLibrary, LoadsByNameAndLeavesDefaultsForWhatCannotBeRead) {
    TempDir dir;
    put(dir.path() / "Gold.mtl", materialBytes(sample()));
    std::vector<uint8_t> foreign = materialBytes(sample());
    foreign[0] = 'X';
    put(dir.path() / "Foreign.mtl", foreign);
    std::vector<uint8_t> cut = materialBytes(sample());
    cut.resize(70);
    put(dir.path() / "Cut.mtl", cut);
    put(dir.path() / "sub" / "Deep.mtl", materialBytes(sample()));

    MaterialLibrary lib(dir.path());
    const Material defaults;
    struct Case {
        const char* name;
        bool found;
    } cases[] = {{"Gold", true},     {"Gold.mtl", true}, {"sub/Deep", true}, {"", false},
                 {"Missing", false}, {"Foreign", false}, {"Cut", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Material& m = lib.load(c.name);
        EXPECT_EQ(m.diffuse, c.found ? materialFromFile(sample()).diffuse : defaults.diffuse);
        EXPECT_EQ(m.highlight, c.found ? materialFromFile(sample()).highlight : 1.0f);
    }
    EXPECT_EQ(defaults.diffuse, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(defaults.ambient, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(defaults.specular, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
}

TEST(MaterialLibrary, MapsAreFoundInTxtrMapFirstAndReadOnce) {
    TempDir dir;
    // "wood" exists in both places: TxtrMap wins. "sky.bmp" only beside the materials.
    put(dir.path() / kTextureMapFolder / "wood.bmp", tinyBmp(255, 0, 0));
    put(dir.path() / "wood.bmp", tinyBmp(0, 255, 0));
    put(dir.path() / "sky.bmp", tinyBmp(0, 0, 255));
    // "sub/glint" is missing and the bump map names nothing: both are left out.
    put(dir.path() / "A.mtl", materialBytes(sample()));
    put(dir.path() / "B.mtl", materialBytes(sample()));
    MaterialLibrary lib(dir.path());
    EXPECT_EQ(lib.findMap("wood"), dir.path() / kTextureMapFolder / "wood.bmp");
    EXPECT_EQ(lib.findMap("sky.bmp"), dir.path() / "sky.bmp");
    EXPECT_TRUE(lib.findMap("sub/glint").empty());

    const Material& a = lib.load("A");
    ASSERT_TRUE(a.maps[kTextureMap]);
    EXPECT_EQ(a.maps[kTextureMap]->rgb, (std::vector<uint8_t>{255, 0, 0}));
    ASSERT_TRUE(a.maps[kReflectMap]);
    EXPECT_EQ(a.maps[kReflectMap]->rgb, (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_FALSE(a.maps[kBumpMap]);
    EXPECT_FALSE(a.maps[kShinyMap]);
    // One image per path, shared by every material naming it.
    EXPECT_EQ(lib.load("B").maps[kTextureMap].get(), a.maps[kTextureMap].get());

    // A map that is not a readable BMP is left out, not taken as black.
    put(dir.path() / kTextureMapFolder / "wood.bmp", {'B', 'M', 0, 0});
    MaterialLibrary fresh(dir.path());
    EXPECT_FALSE(fresh.load("A").maps[kTextureMap]);
}

}  // namespace
}  // namespace orv
