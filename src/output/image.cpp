/*
 * Reads 24-bit BMP texture maps into RgbImage, samples them with wrapping and bilinear filtering,
 * and streams rendered rows to BMP or JPEG. readBmp checks the header and the size limits before
 * it allocates, then stores the rows top down and swaps BGR to RGB. makeImageRowWriter picks a
 * writer by format; the caller calls begin once, then row once per line in the order bottomUp asks
 * for, then end. The JPEG writer drives libjpeg, whose errors longjmp back into whichever of
 * jpegBegin, jpegRow or jpegFinish armed them.
 */
#include "output/image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "base/file_io.h"

namespace orv {

namespace {

// A little-endian read with no bounds check: callers must already have checked that four bytes
// exist at this offset.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

uint16_t le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A modulo that stays within 0..n - 1 even for negative i: wrap(-1, 5) = 4. n must be positive.
int wrap(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

}  // namespace

// Needs width and height above zero, because wrap divides by them.
void RgbImage::pixel(int x, int y, float out[3]) const {
    const size_t at = (static_cast<size_t>(wrap(y, height)) * static_cast<size_t>(width) +
                       static_cast<size_t>(wrap(x, width))) *
                      3;
    for (int k = 0; k < 3; ++k) out[k] = rgb[at + static_cast<size_t>(k)] / 255.0f;
}

float RgbImage::intensity(int x, int y) const {
    float c[3];
    pixel(x, y, c);
    return (c[0] + c[1] + c[2]) / 3.0f;
}

void RgbImage::sample(float u, float v, float out[3]) const {
    if (width < 1 || height < 1 || !std::isfinite(u) || !std::isfinite(v)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // Rows are stored top down; v runs from the bottom.
    const float fx = (u - std::floor(u)) * static_cast<float>(width);
    const float fy = (1.0f - (v - std::floor(v))) * static_cast<float>(height);
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    float a[3], b[3], c[3], d[3];
    // The neighbours at x0 + 1 and y0 + 1 wrap, so the last column blends with the first and the
    // bottom row with the top.
    pixel(x0, y0, a);
    pixel(x0 + 1, y0, b);
    pixel(x0, y0 + 1, c);
    pixel(x0 + 1, y0 + 1, d);
    for (int k = 0; k < 3; ++k)
        out[k] = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty;
}

// Field offsets: data start at 10, header size at 14, width at 18, height at 22, planes at 26
// (must be 1), bits per pixel at 28 (must be 24), compression at 30 (must be 0).
Result<RgbImage> readBmp(std::span<const uint8_t> b) {
    const Status bad(StatusCode::InvalidFormat);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return bad;
    const uint32_t dataAt = le32(b, 10);
    const uint32_t infoSize = le32(b, 14);
    if (infoSize < 40) return bad;
    const int32_t w = static_cast<int32_t>(le32(b, 18));
    const int32_t hRaw = static_cast<int32_t>(le32(b, 22));
    if (le16(b, 26) != 1 || le16(b, 28) != 24 || le32(b, 30) != 0) return bad;
    if (w <= 0 || hRaw == 0 || hRaw == INT32_MIN) return bad;
    // A negative height means the rows are stored top down; a positive one means bottom up.
    const bool topDown = hRaw < 0;
    const int64_t h = topDown ? -int64_t{hRaw} : hRaw;
    // The pixel count is checked here, before anything is allocated.
    if (int64_t{w} * h > kMaxMapPixels) return bad;
    const size_t stride = bmpStride(w);
    // The last row needs only its pixels, not its padding.
    const uint64_t need =
        uint64_t{dataAt} + stride * static_cast<uint64_t>(h - 1) + static_cast<uint64_t>(w) * 3;
    if (dataAt < 54 || need > b.size()) return bad;
    RgbImage img;
    img.width = w;
    img.height = static_cast<int>(h);
    img.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int64_t y = 0; y < h; ++y) {
        // The output rows are always top down, so a bottom-up file is read starting from its last
        // stored row.
        const int64_t src = topDown ? y : h - 1 - y;
        const uint8_t* row = b.data() + dataAt + stride * static_cast<size_t>(src);
        uint8_t* dst = img.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
        for (int32_t x = 0; x < w; ++x) {
            // BMP stores blue, green, red; the bytes are swapped to red, green, blue.
            dst[3 * x] = row[3 * x + 2];
            dst[3 * x + 1] = row[3 * x + 1];
            dst[3 * x + 2] = row[3 * x];
        }
    }
    return img;
}

Result<RgbImage> readBmpFile(const std::filesystem::path& path) {
    // Header, then at most the pixels a map may have.
    Result<std::vector<uint8_t>> bytes = readFile(path, 1024 + uint64_t(kMaxMapPixels) * 4);
    if (!bytes.ok()) return bytes.status();
    return readBmp(*bytes);
}

// The height is written positive, which marks bottom-up rows. The size field is 54 plus stride
// times height, and the two counts after the resolution fields are 0.
std::vector<uint8_t> bmpHeader(int width, int height, int32_t pixelsPerMetre) {
    std::vector<uint8_t> h;
    h.reserve(54);
    const uint64_t size = 54 + bmpStride(width) * static_cast<uint64_t>(height);
    h.push_back('B');
    h.push_back('M');
    put32(h, static_cast<uint32_t>(size));
    put16(h, 0);
    put16(h, 0);
    put32(h, 54);
    put32(h, 40);
    put32(h, static_cast<uint32_t>(width));
    put32(h, static_cast<uint32_t>(height));
    put16(h, 1);
    put16(h, 24);
    put32(h, 0);  // no compression
    put32(h, 0);  // image size: may be 0 when uncompressed
    put32(h, static_cast<uint32_t>(pixelsPerMetre));
    put32(h, static_cast<uint32_t>(pixelsPerMetre));
    put32(h, 0);
    put32(h, 0);
    return h;
}

ImageFormat imageFormatFor(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg" ? ImageFormat::Jpeg : ImageFormat::Bmp;
}

namespace {

// Writes the header in begin, then each row as BGR into a line buffer one stride long.
class BmpRowWriter final : public ImageRowWriter {
  public:
    BmpRowWriter(std::ostream& out, int32_t ppm) : out_(out), ppm_(ppm) {}
    bool bottomUp() const override { return true; }
    Status begin(int width, int height) override {
        const std::vector<uint8_t> h = bmpHeader(width, height, ppm_);
        out_.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
        // line_ is zeroed only once. Each row overwrites just its pixel bytes, so the padding
        // stays zero.
        line_.assign(bmpStride(width), 0);
        return out_ ? Status{} : Status(StatusCode::CannotWrite);
    }
    // rgb must hold width * 3 bytes.
    Status row(std::span<const uint8_t> rgb) override {
        for (size_t x = 0; x + 2 < rgb.size(); x += 3) {
            line_[x] = rgb[x + 2];
            line_[x + 1] = rgb[x + 1];
            line_[x + 2] = rgb[x];
        }
        out_.write(reinterpret_cast<const char*>(line_.data()),
                   static_cast<std::streamsize>(line_.size()));
        return out_ ? Status{} : Status(StatusCode::CannotWrite);
    }
    Status end() override { return out_ ? Status{} : Status(StatusCode::CannotWrite); }

  private:
    std::ostream& out_;
    int32_t ppm_;
    std::vector<uint8_t> line_;
};

// libjpeg reports errors through a callback that must not return; it jumps back to the call
// that started the library work. Only plain data lives in the frames it jumps over.
struct JpegError {
    // mgr must be the first member, because the library's err pointer is cast back to JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces the library's default error exit, which would end the process; this one never returns.
void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops libjpeg's warnings and trace messages.
void jpegSilence(j_common_ptr, int) {}

struct JpegDestination {
    // mgr comes first, so cinfo->dest can be cast back to JpegDestination.
    jpeg_destination_mgr mgr;
    std::ostream* out;
    JOCTET buffer[16384];
};

void jpegInitDestination(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegDestination*>(c->dest);
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = sizeof d->buffer;
}

// Called when the buffer is full: it writes the whole buffer and starts over. Returning TRUE tells
// libjpeg the write did not suspend. A stream failure is caught later by the writer's stream
// checks.
boolean jpegEmptyBuffer(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegDestination*>(c->dest);
    d->out->write(reinterpret_cast<const char*>(d->buffer), sizeof d->buffer);
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

// At the end of compression, writes the part of the buffer filled since it was last emptied.
void jpegTermDestination(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegDestination*>(c->dest);
    d->out->write(reinterpret_cast<const char*>(d->buffer),
                  static_cast<std::streamsize>(sizeof d->buffer - d->mgr.free_in_buffer));
}

// The compressor's state, kept in one plain block so a jump out of the library leaves
// nothing to unwind.
struct JpegState {
    jpeg_compress_struct cinfo;
    JpegError error;
    JpegDestination dest;
    bool started = false;
};

bool jpegBegin(JpegState& s, int width, int height) {
    // setjmp is armed again in each call, because a jump may only land in a frame that is still
    // running. A library error makes this call return false.
    if (setjmp(s.error.jump)) return false;
    s.cinfo.image_width = static_cast<JDIMENSION>(width);
    s.cinfo.image_height = static_cast<JDIMENSION>(height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so that field is set first.
    jpeg_set_defaults(&s.cinfo);
    jpeg_start_compress(&s.cinfo, TRUE);
    s.started = true;
    return true;
}

bool jpegRow(JpegState& s, const uint8_t* rgb) {
    if (setjmp(s.error.jump)) return false;
    // JSAMPROW is non-const in the library's interface.
    JSAMPROW row = const_cast<JSAMPROW>(rgb);
    jpeg_write_scanlines(&s.cinfo, &row, 1);
    return true;
}

bool jpegFinish(JpegState& s) {
    if (setjmp(s.error.jump)) return false;
    jpeg_finish_compress(&s.cinfo);
    return true;
}

class JpegRowWriter final : public ImageRowWriter {
  public:
    // The state lives on the heap, so the err and dest addresses handed to libjpeg stay fixed for
    // the writer's life.
    explicit JpegRowWriter(std::ostream& out) : s_(std::make_unique<JpegState>()) {
        // err must be set before jpeg_create_compress.
        s_->cinfo.err = jpeg_std_error(&s_->error.mgr);
        s_->error.mgr.error_exit = jpegErrorExit;
        s_->error.mgr.emit_message = jpegSilence;
        jpeg_create_compress(&s_->cinfo);
        // jpeg_create_compress clears the struct apart from err, so dest is set afterwards.
        s_->dest.out = &out;
        s_->dest.mgr.init_destination = jpegInitDestination;
        s_->dest.mgr.empty_output_buffer = jpegEmptyBuffer;
        s_->dest.mgr.term_destination = jpegTermDestination;
        s_->cinfo.dest = &s_->dest.mgr;
        out_ = &out;
    }
    ~JpegRowWriter() override { jpeg_destroy_compress(&s_->cinfo); }
    bool bottomUp() const override { return false; }
    Status begin(int width, int height) override {
        // Returns CannotWrite when libjpeg reported an error or when the stream has failed.
        return jpegBegin(*s_, width, height) && *out_ ? Status{} : Status(StatusCode::CannotWrite);
    }
    Status row(std::span<const uint8_t> rgb) override {
        return jpegRow(*s_, rgb.data()) && *out_ ? Status{} : Status(StatusCode::CannotWrite);
    }
    Status end() override {
        return jpegFinish(*s_) && *out_ ? Status{} : Status(StatusCode::CannotWrite);
    }

  private:
    std::unique_ptr<JpegState> s_;
    std::ostream* out_ = nullptr;
};

}  // namespace

std::unique_ptr<ImageRowWriter> makeImageRowWriter(ImageFormat format, std::ostream& out,
                                                   int32_t pixelsPerMetre) {
    // The JPEG writer ignores pixelsPerMetre.
    if (format == ImageFormat::Jpeg) return std::make_unique<JpegRowWriter>(out);
    return std::make_unique<BmpRowWriter>(out, pixelsPerMetre);
}

}  // namespace orv
