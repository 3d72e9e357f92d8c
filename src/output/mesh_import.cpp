/*
 * Turns STL bytes into one welded facet object, and keeps the table that maps file extensions to
 * the DXF, IGES and STL readers. readStl checks the first 128 bytes and passes the file to
 * readBinary or readAscii. Both add three fresh points for each usable triangle, mark bad parts as
 * damaged instead of failing, and end in finish. finish calls importedMesh, which merges shared
 * corners through weldVertices and sets a planar mapping. importFile picks the reader by extension
 * and appends the new objects only after the read succeeds.
 */
#include "output/mesh_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "base/file_io.h"
#include "base/ui_strings.h"
#include "kernel/bbox.h"
#include "model/objects.h"
#include "output/dxf_import.h"
#include "output/iges_import.h"

namespace orv {

namespace {

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    size_t operator()(const CellKey& k) const {
        // Each coordinate is multiplied by its own odd constant and mixed with shifts of the
        // running value, so neighbouring cells spread across buckets.
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// Cells four tolerances wide: a point is rarely near enough to a border to need a neighbour.
constexpr double kWeldCell = 4.0 * kWeldTolerance;

// A per-axis box test, not a distance: points 0.00009 apart on every axis weld, while a full
// tolerance apart on any one axis they stay separate.
bool near(const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) < kWeldTolerance && std::fabs(a.y - b.y) < kWeldTolerance &&
           std::fabs(a.z - b.z) < kWeldTolerance;
}

// Assembles the float from its bytes in little-endian order whatever the host order is; memcpy
// moves the bits without aliasing a pointer.
float readFloat(const uint8_t* p) {
    uint32_t bits =
        uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// `saidEmpty` separates a binary file that declares zero triangles (NothingToDo) from bytes that
// yield none (InvalidFormat). On success, `damaged` travels along with the objects.
Result<Imported> finish(std::vector<Point3> points, std::vector<uint32_t> triangles, bool damaged,
                        bool saidEmpty) {
    Imported out;
    out.damaged = damaged;
    if (auto mesh = importedMesh(std::move(points), std::move(triangles)))
        out.objects.append(std::move(mesh));
    else if (saidEmpty)
        return Status(StatusCode::NothingToDo);
    else
        return Status::failed(StatusCode::InvalidFormat, msg::kImportNothingReadable);
    return out;
}

Result<Imported> readBinary(std::span<const uint8_t> bytes) {
    // STL layout: an 80-byte header and a 32-bit count, then 50 bytes per triangle (normal, three
    // vertices, 2-byte attribute).
    constexpr size_t kHeader = 84, kRecord = 50;
    if (bytes.size() < kHeader)
        return Status::failed(StatusCode::InvalidFormat, msg::kImportNothingReadable);
    const uint64_t stated = uint64_t{bytes[80]} | uint64_t{bytes[81]} << 8 |
                            uint64_t{bytes[82]} << 16 | uint64_t{bytes[83]} << 24;
    // Example: 624 bytes hold (624 - 84) / 50 = 10 whole records; a stated count of 1000 gives
    // count 10 and marks the file damaged.
    const uint64_t present = (bytes.size() - kHeader) / kRecord;
    const uint64_t count = std::min(stated, present);
    bool damaged = count < stated;
    std::vector<Point3> points;
    std::vector<uint32_t> triangles;
    // Reserved from `count`, which is bounded by the bytes present, so an inflated stated count
    // cannot force a large allocation.
    points.reserve(static_cast<size_t>(count) * 3);
    triangles.reserve(static_cast<size_t>(count) * 3);
    for (uint64_t t = 0; t < count; ++t) {
        // Adding 12 skips the stored normal, which is never read.
        const uint8_t* r = bytes.data() + kHeader + t * kRecord + 12;
        Point3 v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = {readFloat(r + 12 * k), readFloat(r + 12 * k + 4), readFloat(r + 12 * k + 8)};
        if (!finite(v[0]) || !finite(v[1]) || !finite(v[2])) {
            damaged = true;
            continue;
        }
        for (const Point3& p : v) {
            triangles.push_back(static_cast<uint32_t>(points.size()));
            points.push_back(p);
        }
    }
    return finish(std::move(points), std::move(triangles), damaged, stated == 0);
}

class Words {
  public:
    explicit Words(std::span<const uint8_t> bytes)
        : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
    // The next whitespace-separated word; empty at the end.
    std::string_view next() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        const size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        return text_.substr(start, at_ - start);
    }
    // A leading '+' is removed first because from_chars rejects it. The whole word must parse, so
    // "1.0x" fails, and isfinite rejects "inf" and "nan", which from_chars accepts.
    bool number(float& v) {
        std::string_view w = next();
        if (!w.empty() && w.front() == '+') w.remove_prefix(1);
        auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(v);
    }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

Result<Imported> readAscii(std::span<const uint8_t> bytes) {
    Words words(bytes);
    std::vector<Point3> points;
    std::vector<uint32_t> triangles;
    bool damaged = false;
    // Every word other than "outer" is skipped, including "solid", names, "facet normal" and its
    // numbers. Reading stops at the first "endsolid" or at the end of the text.
    for (std::string_view w = words.next(); !w.empty() && w != "endsolid"; w = words.next()) {
        if (w != "outer") continue;
        if (words.next() != "loop") {
            damaged = true;
            continue;
        }
        Point3 v[3];
        int n = 0;
        bool good = true;
        std::string_view x = words.next();
        for (; x == "vertex"; x = words.next()) {
            Point3 p;
            // Once a number fails, no further numbers are taken, so the loop usually stops at the
            // next coordinate word. Vertices past the third are still counted, so a loop of four
            // is dropped as damaged.
            good = good && words.number(p.x) && words.number(p.y) && words.number(p.z);
            if (n < 3) v[n] = p;
            ++n;
        }
        // The loop ends at its first word that is not a vertex ("endloop" in a good file).
        if (!good || n != 3) {
            damaged = true;
            // `x` is already used up, so an "endsolid" that ends a loop would never reach the
            // outer test; it has to stop the scan here.
            if (x == "endsolid") break;
            continue;
        }
        for (const Point3& p : v) {
            triangles.push_back(static_cast<uint32_t>(points.size()));
            points.push_back(p);
        }
        if (x == "endsolid") break;
    }
    // An ASCII file never reports NothingToDo: no triangle is always InvalidFormat.
    return finish(std::move(points), std::move(triangles), damaged, false);
}

}  // namespace

// Each point merges with the first kept point near it, so merging is not transitive: A is kept, B
// near A becomes A, and C near B but not near A is kept as a new point.
void weldVertices(std::vector<Point3>& points, std::vector<uint32_t>& indices) {
    // Each kept point is filed under its cell, cells chained through `next`. A point looks in
    // its own cell and, along an axis where it lies within the tolerance of its cell's border,
    // in the neighbour across: usually one cell.
    std::unordered_map<CellKey, uint32_t, CellHash> head;
    head.reserve(points.size());
    std::vector<uint32_t> next;
    std::vector<Point3> kept;
    std::vector<uint32_t> remap(points.size());
    // Example with a 0.0004 cell and 0.0001 tolerance: v = 0.00035 gives cell 0 and offset
    // 0.00035, which is at least 0.0003, so hi = 1 and cell 1 is searched too. v = 0.0002 searches
    // only cell 0.
    auto range = [](float v, int64_t& c, int& lo, int& hi) {
        const double scaled = static_cast<double>(v) / kWeldCell;
        const double f = std::floor(scaled);
        // Clamping keeps the cast to int64 defined for huge coordinates; such points all share the
        // end cells.
        c = static_cast<int64_t>(std::clamp(f, -4e18, 4e18));
        const double inside = (scaled - f) * kWeldCell;
        lo = inside <= kWeldTolerance ? -1 : 0;
        hi = inside >= kWeldCell - kWeldTolerance ? 1 : 0;
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const Point3& p = points[i];
        CellKey c;
        int lo[3], hi[3];
        range(p.x, c.x, lo[0], hi[0]);
        range(p.y, c.y, lo[1], hi[1]);
        range(p.z, c.z, lo[2], hi[2]);
        // UINT32_MAX means "none", both for `found` and for the end of a chain in `next`.
        uint32_t found = UINT32_MAX;
        for (int dx = lo[0]; dx <= hi[0] && found == UINT32_MAX; ++dx)
            for (int dy = lo[1]; dy <= hi[1] && found == UINT32_MAX; ++dy)
                for (int dz = lo[2]; dz <= hi[2] && found == UINT32_MAX; ++dz) {
                    auto it = head.find({c.x + dx, c.y + dy, c.z + dz});
                    if (it == head.end()) continue;
                    for (uint32_t k = it->second; k != UINT32_MAX; k = next[k])
                        if (near(kept[k], p)) {
                            found = k;
                            break;
                        }
                }
        if (found == UINT32_MAX) {
            found = static_cast<uint32_t>(kept.size());
            kept.push_back(p);
            // A new point is filed only in its own cell, at the front of the chain: `next` keeps
            // the old head. Neighbours find it because the searching point looks across borders it
            // is near.
            auto [it, added] = head.try_emplace(c, found);
            next.push_back(added ? UINT32_MAX : it->second);
            it->second = found;
        }
        remap[i] = found;
    }
    // Indices past the end of `points` are left unchanged.
    for (uint32_t& index : indices) index = index < remap.size() ? remap[index] : index;
    points = std::move(kept);
}

std::unique_ptr<FacetObject> importedMesh(std::vector<Point3> points,
                                          std::vector<uint32_t> triangles) {
    // Drops a trailing partial triangle: 7 indices become 6.
    triangles.resize(triangles.size() / 3 * 3);
    if (triangles.empty()) return nullptr;
    weldVertices(points, triangles);
    auto f = std::make_unique<FacetObject>();
    BoundingBox box;
    for (const Point3& p : points) box.grow(p);
    f->setCvs(std::move(points));
    f->faceSizes.assign(triangles.size() / 3, 3);
    f->faceIndices = std::move(triangles);
    // Planar mapping: the inverse of this matrix takes the box onto the square -1 .. 1.
    f->mappingMode = 1;
    f->mappingMatrix = Matrix4::identity();
    // Example: x from 2 to 6 gives scale 2 and centre 4, so the inverse maps (x - 4) / 2, taking 2
    // to -1 and 6 to 1.
    f->mappingMatrix.m[0] = (box.hi.x - box.lo.x) / 2;
    f->mappingMatrix.m[5] = (box.hi.y - box.lo.y) / 2;
    f->mappingMatrix.m[12] = (box.hi.x + box.lo.x) / 2;
    f->mappingMatrix.m[13] = (box.hi.y + box.lo.y) / 2;
    return f;
}

Result<Imported> readStl(std::span<const uint8_t> bytes) {
    // Files shorter than 128 bytes are checked only as far as they go; a binary file whose first
    // 128 bytes are all below 128 is read as ASCII.
    const size_t probe = std::min<size_t>(bytes.size(), 128);
    for (size_t i = 0; i < probe; ++i)
        if (bytes[i] >= 128) return readBinary(bytes);
    return readAscii(bytes);
}

namespace {

// Lowercased so ".STL" and ".Iges" find their rows.
std::string lowerExtension(const std::filesystem::path& path) {
    std::string e = path.extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

}  // namespace

namespace {

constexpr std::string_view kDxfExtensions[] = {".dxf"};
constexpr std::string_view kIgesExtensions[] = {".igs", ".iges"};
constexpr std::string_view kStlExtensions[] = {".stl"};

constexpr ImportFormat kImportFormats[] = {
    {"DXF (*.dxf)", kDxfExtensions, readDxf},
    {"IGES (*.igs *.iges)", kIgesExtensions, readIges},
    {"STL (*.stl)", kStlExtensions, readStl},
};

}  // namespace

std::span<const ImportFormat> importFormats() {
    return kImportFormats;
}

// The first row whose extension list holds the lowercased extension.
const ImportFormat* importFormatFor(const std::filesystem::path& path) {
    const std::string e = lowerExtension(path);
    for (const ImportFormat& f : kImportFormats)
        for (std::string_view x : f.extensions)
            if (e == x) return &f;
    return nullptr;
}

// Example: "DXF (*.dxf)|*.dxf|IGES (*.igs *.iges)|*.igs;*.iges|STL (*.stl)|*.stl|", with a '|'
// after every part, including the last.
std::string importFilter() {
    std::string out;
    for (const ImportFormat& f : kImportFormats) {
        std::string patterns;
        for (std::string_view x : f.extensions)
            patterns += (patterns.empty() ? "*" : ";*") + std::string(x);
        out += std::string(f.filterText) + "|" + patterns + "|";
    }
    return out;
}

bool importable(const std::filesystem::path& path) {
    return importFormatFor(path) != nullptr;
}

// An unknown extension returns Unknown, and a read or parse failure returns its own status.
// `objects` and `*damaged` change only after a successful read.
Status importFile(ObjectList& objects, const std::filesystem::path& path, bool* damaged) {
    const ImportFormat* format = importFormatFor(path);
    if (!format) return Status(StatusCode::Unknown);
    auto bytes = readFile(path);
    if (!bytes.ok()) return bytes.status();
    Result<Imported> r = format->read(*bytes);
    if (!r.ok()) return r.status();
    if (damaged) *damaged = r->damaged;
    objects.appendAll(std::move(r->objects));
    return {};
}

}  // namespace orv
