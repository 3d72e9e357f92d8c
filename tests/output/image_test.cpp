// Picture files: the BMP header and row layout exactly, reading BMPs back (maps), and the
// JPEG stream's frame.
#include "output/image.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orv {
namespace {

// Little-endian 32-bit read. Each char goes through uint8_t first, so bytes of 0x80 and above do
// not sign-extend into the higher bits; at + 3 must be inside the string.
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 |
           uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

// Pixel (x, y) is red x, green y, blue 200, truncated to a byte. Rows are given starting at y = 0,
// which the BMP writer stores first because it is bottom-up. ppm is written to the two resolution
// fields.
std::string writeBmp(int w, int h, int32_t ppm) {
    std::ostringstream os;
    auto rows = makeImageRowWriter(ImageFormat::Bmp, os, ppm);
    EXPECT_TRUE(rows->bottomUp());
    EXPECT_TRUE(rows->begin(w, h).ok());
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> rgb;
        for (int x = 0; x < w; ++x) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(y), 200});
        EXPECT_TRUE(rows->row(rgb).ok());
    }
    EXPECT_TRUE(rows->end().ok());
    return os.str();
}

TEST(Bmp, HeaderAndRowsAsLaidOut) {
    struct Case {
        int width, height;
        size_t stride;
    } cases[] = {{100, 100, 300}, {101, 3, 304}, {1, 1, 4}, {2, 5, 8}, {3, 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(bmpStride(c.width), c.stride);
        const std::string f = writeBmp(c.width, c.height, 9600);
        // The 54 bytes are the 14-byte file header plus the 40-byte info header, followed by the
        // padded rows.
        ASSERT_EQ(f.size(), 54 + c.stride * static_cast<size_t>(c.height));
        EXPECT_EQ(f.substr(0, 2), "BM");
        EXPECT_EQ(le32(f, 2), f.size());
        EXPECT_EQ(le32(f, 6), 0u);  // two reserved zeros
        EXPECT_EQ(le32(f, 10), 54u);
        EXPECT_EQ(le32(f, 14), 40u);
        EXPECT_EQ(le32(f, 18), uint32_t(c.width));
        EXPECT_EQ(le32(f, 22), uint32_t(c.height));
        EXPECT_EQ(le32(f, 26), 1u | 24u << 16);  // planes, bits
        // The remaining fields are compression, image size, the two resolutions and the two colour
        // counts.
        EXPECT_EQ(le32(f, 30), 0u);
        EXPECT_EQ(le32(f, 34), 0u);
        EXPECT_EQ(le32(f, 38), 9600u);
        EXPECT_EQ(le32(f, 42), 9600u);
        EXPECT_EQ(le32(f, 46), 0u);
        EXPECT_EQ(le32(f, 50), 0u);
        // First stored row is the first given (the bottom), blue green red, zero padded.
        EXPECT_EQ(uint8_t(f[54]), 200);
        EXPECT_EQ(uint8_t(f[56]), 0);
        for (size_t p = static_cast<size_t>(c.width) * 3; p < c.stride; ++p)
            EXPECT_EQ(f[54 + p], 0);

        // Read back, rows top down.
        Result<RgbImage> img =
            readBmp(std::span(reinterpret_cast<const uint8_t*>(f.data()), f.size()));
        ASSERT_TRUE(img.ok());
        EXPECT_EQ(img->width, c.width);
        EXPECT_EQ(img->height, c.height);
        // readBmp returns rows top down, so the first row written (y = 0) is the last row of rgb.
        const size_t last = static_cast<size_t>(c.height - 1) * static_cast<size_t>(c.width) * 3;
        EXPECT_EQ(img->rgb[last + 2], 200);  // bottom row: y = 0
        EXPECT_EQ(img->rgb[last + 1], 0);
    }
}

TEST(Bmp, ReaderRefusesWhatIsNotA24BitPicture) {
    const std::string good = writeBmp(7, 5, 0);
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    auto patched = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = bytes(good);
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> huge = bytes(good);
    // Byte 19 is the second byte of the width, so the width becomes 7 + 0x7F × 256 = 32519, far
    // more than the file's data holds.
    huge[19] = 0x7F;  // width far beyond any map
    // In order: a wrong signature, 8 bits a pixel, compression 1, width 0, the huge width, a file
    // one byte short of its header, a last row missing a pixel byte, and a pixel offset of 200
    // past the 174-byte file (54 + 24 × 5).
    const std::vector<std::vector<uint8_t>> bad = {patched(0, 'X'),
                                                   patched(28, 8),
                                                   patched(30, 1),
                                                   patched(18, 0),
                                                   huge,
                                                   {good.begin(), good.begin() + 53},
                                                   {good.begin(), good.end() - 4},
                                                   patched(10, 200)};
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readBmp(bad[i]).status().code(), StatusCode::InvalidFormat);
    }
    // Without the last row's padding (7 pixels: 21 bytes and 3 of padding) it is still whole.
    EXPECT_TRUE(readBmp(std::vector<uint8_t>(good.begin(), good.end() - 3)).ok());
}

TEST(Bmp, SamplingWrapsAndInterpolates) {
    // Pixel x stands at u = x / width: u = 0.25 lies halfway between the two pixels of a
    // two-pixel row, and u = 0.75 halfway from the last back to the first.
    RgbImage img;
    img.width = 2;
    img.height = 1;
    // The two pixels are black and white, so samples are 0, 1 or a blend, scaled from 0–255 to
    // 0–1.
    img.rgb = {0, 0, 0, 255, 255, 255};
    struct Case {
        float u, v, expect;
    } cases[] = {{0.0f, 0.5f, 0.0f}, {0.25f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f},  {0.75f, 0.3f, 0.5f},
                 {1.0f, 0.5f, 0.0f}, {-3.5f, 9.0f, 1.0f}, {2.25f, -1.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.u << ", " << c.v);
        float rgb[3];
        img.sample(c.u, c.v, rgb);
        EXPECT_NEAR(rgb[0], c.expect, 1e-6f);
    }
    EXPECT_NEAR(img.intensity(-1, 0), 1.0f, 1e-6f);  // wraps to pixel 1
    EXPECT_NEAR(img.intensity(2, 5), 0.0f, 1e-6f);   // and to pixel 0
}

TEST(Jpeg, WritesAWholeStream) {
    std::ostringstream os;
    auto rows = makeImageRowWriter(ImageFormat::Jpeg, os, 0);
    // JPEG rows are given top down, unlike BMP.
    EXPECT_FALSE(rows->bottomUp());
    ASSERT_TRUE(rows->begin(33, 17).ok());
    for (int y = 0; y < 17; ++y) {
        std::vector<uint8_t> rgb;
        for (int x = 0; x < 33; ++x) rgb.insert(rgb.end(), {uint8_t(x * 7), uint8_t(y * 15), 90});
        ASSERT_TRUE(rows->row(rgb).ok());
    }
    ASSERT_TRUE(rows->end().ok());
    const std::string f = os.str();
    ASSERT_GT(f.size(), 100u);
    // The stream must open with the start-of-image marker FF D8 and close with the end-of-image
    // marker FF D9.
    EXPECT_EQ(uint8_t(f[0]), 0xFF);
    EXPECT_EQ(uint8_t(f[1]), 0xD8);
    EXPECT_EQ(uint8_t(f[f.size() - 2]), 0xFF);
    EXPECT_EQ(uint8_t(f[f.size() - 1]), 0xD9);
}

TEST(ImageFormat, ChosenByExtensionInAnyCase) {
    struct Case {
        const char* name;
        ImageFormat format;
    } cases[] = {{"a.jpg", ImageFormat::Jpeg},  {"A.JPG", ImageFormat::Jpeg},
                 {"b.JpEg", ImageFormat::Jpeg}, {"c.bmp", ImageFormat::Bmp},
                 {"orva", ImageFormat::Bmp},    {"x.jpg.bmp", ImageFormat::Bmp}};
    // Only the last extension counts, compared in any case; a name with no extension, or any
    // extension but jpg or jpeg, gives BMP.
    for (const Case& c : cases) EXPECT_EQ(imageFormatFor(c.name), c.format) << c.name;
}

}  // namespace
}  // namespace orv
