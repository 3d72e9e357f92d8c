#include "output/stl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "model/object_list.h"

namespace orv {

namespace fs = std::filesystem;

StreamBuffer::StreamBuffer(std::ostream& out) : out_(out), data_(kSize) {}

void StreamBuffer::put(const char* text, size_t n) {
    if (n >= kSize) {
        // A large piece goes to the stream as it is rather than through the block.
        flush();
        if (out_.good()) out_.write(text, static_cast<std::streamsize>(n));
        return;
    }
    while (n > 0) {
        if (used_ == kSize) flush();
        size_t step = std::min(n, kSize - used_);
        std::memcpy(data_.data() + used_, text, step);
        used_ += step;
        text += step;
        n -= step;
    }
}

void StreamBuffer::flush() {
    if (used_ > 0 && out_.good()) out_.write(data_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

namespace {

template <size_t N>
char* append(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char* putU32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
    p[2] = static_cast<char>((v >> 16) & 0xFF);
    p[3] = static_cast<char>((v >> 24) & 0xFF);
    return p + 4;
}

char* putPoint(char* p, const Point3& v) {
    p = putU32(p, std::bit_cast<uint32_t>(v.x));
    p = putU32(p, std::bit_cast<uint32_t>(v.y));
    return putU32(p, std::bit_cast<uint32_t>(v.z));
}

constexpr size_t kHeaderSize = 80;

}  // namespace

// ---- ASCII ----

StlAsciiFormatter::StlAsciiFormatter() : cache_(size_t{1} << kCacheBits) {}

char* formatUnitG6(char* p, float v) {
    const double x = std::abs(static_cast<double>(v));
    // The decade fixes how many places six significant digits take: "0." and 6 to 9 places.
    int places = 0;
    double scale = 0.0;
    if (x >= 0.1 && x < 1.0) {
        places = 6, scale = 1e6;
    } else if (x >= 0.01 && x < 0.1) {
        places = 7, scale = 1e7;
    } else if (x >= 0.001 && x < 0.01) {
        places = 8, scale = 1e8;
    } else if (x >= 0.0001 && x < 0.001) {
        places = 9, scale = 1e9;
    } else {
        return nullptr;  // outside the unit range, zero or not a number
    }
    // A float has 24 significant bits, so x * scale (below 1e6) is off the exact product by
    // about 1e-10: anything not within 1e-6 of a half rounds as the exact value does.
    const double scaled = x * scale;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::abs(fraction - 0.5) < 1e-6) return nullptr;
    auto digits = static_cast<uint32_t>(whole) + (fraction > 0.5 ? 1u : 0u);
    if (digits >= 1000000u) return nullptr;  // rounds up into the next decade
    if (v < 0) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    for (int zeros = places - 6; zeros > 0; --zeros) *p++ = '0';
    char six[6];
    for (int i = 5; i >= 0; --i, digits /= 10) six[i] = static_cast<char>('0' + digits % 10);
    int keep = 6;
    while (six[keep - 1] == '0') --keep;  // the leading digit is never 0
    std::memcpy(p, six, static_cast<size_t>(keep));
    return p + keep;
}

// C's "%g" of the float promoted to double: six significant digits, trailing zeros dropped,
// at most 12 characters ("-1.23457e+38", "-0.000123457"). Normals' parts rarely repeat, so
// the unit range, where all of them lie, has a quicker way than the general conversion.
char* StlAsciiFormatter::appendNumber(char* p, float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    CachedNumber& c = cache_[(bits * 0x9E3779B1u) >> (32 - kCacheBits)];
    if (c.length == 0 || c.bits != bits) {
        c.bits = bits;
        char* end = formatUnitG6(c.text, v);
        if (!end)
            end = std::to_chars(c.text, c.text + sizeof c.text, static_cast<double>(v),
                                std::chars_format::general, 6)
                      .ptr;
        c.length = static_cast<uint8_t>(end - c.text);
    }
    std::memcpy(p, c.text, sizeof c.text);  // whole slot: kMaxFacetBytes leaves room
    return p + c.length;
}

char* StlAsciiFormatter::appendTriple(char* p, const Point3& v) {
    p = appendNumber(p, v.x);
    *p++ = ' ';
    p = appendNumber(p, v.y);
    *p++ = ' ';
    p = appendNumber(p, v.z);
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

void StlAsciiWriter::begin() {
    count_ = 0;
    static constexpr char kSolid[] = "solid Orivanta\r\n";
    buffer_.put(kSolid, sizeof kSolid - 1);
}

char* StlAsciiFormatter::format(const Facet& f, char* p) {
    p = append(p, "    facet normal ");
    p = appendTriple(p, f.normal);
    p = append(p, "        outer loop\r\n");
    for (const Point3& v : f.vertices) {
        p = append(p, "            vertex ");
        p = appendTriple(p, v);
    }
    return append(p, "        endloop\r\n    endfacet\r\n");
}

void StlAsciiWriter::end() {
    static constexpr char kEnd[] = "endsolid\r\n";
    buffer_.put(kEnd, sizeof kEnd - 1);
    buffer_.flush();
    buffer_.stream().flush();
}

// ---- binary ----

void StlBinaryWriter::begin() {
    count_ = 0;
    start_ = buffer_.stream().tellp();
    char header[kHeaderSize + 4];
    std::memset(header, ' ', kHeaderSize);
    std::memcpy(header, "Orivanta", 9);  // with its terminating zero byte
    putU32(header + kHeaderSize, 0);     // filled in by end()
    buffer_.put(header, sizeof header);
}

char* StlBinaryFormatter::format(const Facet& f, char* p) {
    p = putPoint(p, f.normal);
    for (const Point3& v : f.vertices) p = putPoint(p, v);
    p[0] = p[1] = 0;
    return p + 2;
}

void StlBinaryWriter::end() {
    buffer_.flush();
    std::ostream& out = buffer_.stream();
    if (count_ > std::numeric_limits<uint32_t>::max() || start_ == std::streampos(-1)) {
        ok_ = false;
        return;
    }
    const std::streampos endAt = out.tellp();
    char count[4];
    putU32(count, static_cast<uint32_t>(count_));
    out.seekp(start_ + static_cast<std::streamoff>(kHeaderSize));
    out.write(count, sizeof count);
    out.seekp(endAt);
    out.flush();
    if (!out) ok_ = false;
}

// ---- streams and files ----

int64_t writeStlAscii(const ObjectList& objects, std::ostream& out,
                      const MeshExportOptions& options) {
    StlAsciiWriter writer(out);
    writeMesh(objects, writer, options);
    return writer.ok() ? static_cast<int64_t>(writer.facetCount()) : -1;
}

int64_t writeStlBinary(const ObjectList& objects, std::ostream& out,
                       const MeshExportOptions& options) {
    StlBinaryWriter writer(out);
    writeMesh(objects, writer, options);
    return writer.ok() ? static_cast<int64_t>(writer.facetCount()) : -1;
}

namespace {

template <class Writer>
Status writeStlFile(const ObjectList& objects, const fs::path& path,
                    const MeshExportOptions& options) {
    Status s = writeFile(path, [&](std::ostream& out) {
        Writer writer(out);
        writeMesh(objects, writer, options);
        return writer.ok() ? Status{} : Status(StatusCode::CannotWrite);
    });
    return s.ok() ? Status{} : Status(StatusCode::CannotWrite);
}

}  // namespace

Status writeStlAscii(const ObjectList& objects, const fs::path& path,
                     const MeshExportOptions& options) {
    return writeStlFile<StlAsciiWriter>(objects, path, options);
}

Status writeStlBinary(const ObjectList& objects, const fs::path& path,
                      const MeshExportOptions& options) {
    return writeStlFile<StlBinaryWriter>(objects, path, options);
}

}  // namespace orv
