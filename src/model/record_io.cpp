/*
 * Reads and writes the little-endian fields of object records. Reader methods turn short input
 * into zeros with the exhausted flag, and turn non-finite floats or impossible string lengths into
 * the damaged flag. Writer methods break each value into bytes and pass each field to put() as one
 * request, and the scrambling writer turns each such request into one byte more than it was given.
 */
#include "model/record_io.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace orv {

uint8_t RecordReader::u8() {
    if (pos_ >= data_.size()) {
        exhausted_ = true;
        return 0;
    }
    return data_[pos_++];
}

uint16_t RecordReader::u16() {
    // A short tail is consumed whole, so every later read also reports exhaustion instead of
    // reading the stray byte.
    if (remaining() < 2) {
        pos_ = data_.size();
        exhausted_ = true;
        return 0;
    }
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t RecordReader::u32() {
    if (remaining() < 4) {
        pos_ = data_.size();
        exhausted_ = true;
        return 0;
    }
    uint32_t v = static_cast<uint32_t>(data_[pos_]) |
                 (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                 (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                 (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
}

float RecordReader::f32() {
    const float v = std::bit_cast<float>(u32());
    // No stored quantity is meaningfully infinite or NaN, and one such coordinate would pass
    // unnoticed into every estimate, slice and export made from the design.
    if (!std::isfinite(v)) damaged_ = true;
    return v;
}

Point3 RecordReader::point() {
    Point3 p;
    p.x = f32();
    p.y = f32();
    p.z = f32();
    return p;
}

Matrix4 RecordReader::matrix() {
    Matrix4 m;
    for (float& f : m.m) f = f32();
    return m;
}

std::string RecordReader::string() {
    uint32_t n = u32();
    // fits(n, 1) means n <= remaining(); a zero length after an exhausted u32() passes and yields
    // an empty string.
    if (!fits(n, 1)) {
        damaged_ = true;
        pos_ = data_.size();
        return {};
    }
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
}

void RecordWriter::u16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    put(b, 2);
}

void RecordWriter::u32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    put(b, 4);
}

void RecordWriter::f32(float v) {
    u32(std::bit_cast<uint32_t>(v));
}

void RecordWriter::string(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    for (char c : s) u8(static_cast<uint8_t>(c));
}

namespace {
constexpr uint8_t kViewerKey[8] = {0x5E, 0x03, 0xB7, 0x41, 0xD2, 0x6A, 0x18, 0xF9};
}

void ScramblingWriter::put(const uint8_t* bytes, size_t n) {
    // Only the low four bits of this random byte reach the output, as the high nibble of the first
    // byte written.
    uint8_t c = static_cast<uint8_t>(rng_() & 0xFF);
    uint8_t out[5];
    std::vector<uint8_t> big;
    uint8_t* dst = out;
    // Requests of up to four bytes, which covers every fixed-size field, fit the stack buffer;
    // longer ones use the heap.
    if (n + 1 > sizeof out) {
        big.resize(n + 1);
        dst = big.data();
    }
    size_t k = 0;
    uint8_t d = 0;
    // Bytes go last to first, and each output byte pairs a keyed byte's high nibble with the
    // previous keyed byte's low nibble. Example for n = 1 with keyed byte d0 and random byte r:
    // the output is (d0 >> 4) | (r << 4), then d0.
    for (size_t i = n; i-- > 0;) {
        d = static_cast<uint8_t>(bytes[i] ^ kViewerKey[i % 8]);
        dst[k++] = static_cast<uint8_t>((d >> 4) | (c << 4));
        c = d;
    }
    // The final byte carries the whole keyed first input byte; with n = 0 it is a single zero.
    dst[k++] = d;
    sink_.put(dst, k);
}

}  // namespace orv
