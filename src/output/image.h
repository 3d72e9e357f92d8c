#pragma once
// Images of the renderer: texture maps read from 24-bit BMP files, and the rendered picture
// streamed row by row into a BMP or a JPEG file. A rendered picture is never held whole: the
// renderer hands its rows to an ImageRowWriter as they are finished.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

#include "base/status.h"

namespace orv {

// An image in memory, rows top down, three bytes per pixel in red, green, blue order.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // The colour at (x, y) in 0..1 per channel; x and y wrap around the edges.
    void pixel(int x, int y, float out[3]) const;
    // Bilinear lookup at texture coordinates (u, v), repeating with period 1; v = 0 is the
    // bottom row, as in the BMP files maps come from.
    void sample(float u, float v, float out[3]) const;
    // Intensity (r + g + b) / 765 of pixel (x, y), wrapping.
    float intensity(int x, int y) const;
};

// Texture maps are small: a map claiming more pixels than this is refused, not allocated.
inline constexpr int64_t kMaxMapPixels = int64_t{1} << 26;

// Reads an uncompressed 24-bit BMP (either row order). Anything else, a size beyond
// kMaxMapPixels or pixel data cut short is InvalidFormat.
Result<RgbImage> readBmp(std::span<const uint8_t> bytes);
Result<RgbImage> readBmpFile(const std::filesystem::path& path);

// Row stride of a 24-bit BMP: three bytes a pixel, padded with zeros to a multiple of 4.
inline size_t bmpStride(int width) {
    return (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
}

// The 54 header bytes of a 24-bit BMP of width x height pixels whose rows are stored bottom
// up, with `pixelsPerMetre` in both directions.
std::vector<uint8_t> bmpHeader(int width, int height, int32_t pixelsPerMetre);

// Where the rendered rows go, in the order the writer asks for.
class ImageRowWriter {
  public:
    virtual ~ImageRowWriter() = default;
    // True when rows are wanted from the bottom of the picture up (BMP), false for top down.
    virtual bool bottomUp() const = 0;
    virtual Status begin(int width, int height) = 0;
    // One row of `width` pixels, red, green, blue.
    virtual Status row(std::span<const uint8_t> rgb) = 0;
    virtual Status end() = 0;
};

enum class ImageFormat { Bmp, Jpeg };

// The image format a file name asks for: JPEG for ".jpg" or ".jpeg" in any case, else BMP.
ImageFormat imageFormatFor(const std::filesystem::path& path);

// A row writer streaming to `out`. JPEG uses the library's default quality (75).
std::unique_ptr<ImageRowWriter> makeImageRowWriter(ImageFormat format, std::ostream& out,
                                                   int32_t pixelsPerMetre);

}  // namespace orv
