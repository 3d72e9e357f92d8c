#include "output/slc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>

#include "base/progress.h"
#include "base/ui_strings.h"
#include "output/dxf_faces.h"
#include "output/stl.h"
#include "output/triangulate.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTerminatorMark = 0xFFFFFFFFu;
// A header longer than this is not one of ours nor any sane writer's; it also bounds the search
// for its end mark in a file that is not a slice file at all.
constexpr size_t kMaxHeaderBytes = 2048;

double clampExtent(float f) {
    const double v = f;
    if (!(v >= kSlcExtentMin)) return kSlcExtentMin;  // NaN too
    return std::min(v, kSlcExtentMax);
}

}  // namespace

std::string slcHeaderText(bool inch, const SlcExtents& e) {
    char text[256];
    int n =
        std::snprintf(text, sizeof text,
                      "-SLCVER 2.0 -UNIT %s -TYPE PART -PACKAGE Orivanta 4.0 -EXTENTS "
                      "%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f %c%c%c",
                      inch ? "INCH" : "MM", clampExtent(e[0]), clampExtent(e[1]), clampExtent(e[2]),
                      clampExtent(e[3]), clampExtent(e[4]), clampExtent(e[5]), 13, 10, 26);
    return std::string(text, static_cast<size_t>(n));
}

// ---- writer ----

void SlcWriter::put(uint32_t v) {
    char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                 static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    buffer_.insert(buffer_.end(), b, b + 4);
}

void SlcWriter::put(float v) {
    put(std::bit_cast<uint32_t>(v));
}

void SlcWriter::begin(bool inch, const SlcExtents& extents, float thickness) {
    std::string header = slcHeaderText(inch, extents);
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::string reserved(kSlcReservedBytes, ' ');
    out_.write(reserved.data(), static_cast<std::streamsize>(reserved.size()));
    buffer_.clear();
    buffer_.push_back(1);
    for (float v : {0.0f, thickness, 0.0f, 0.0f}) put(v);
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

void SlcWriter::layer(float z, std::span<const SlcBoundary> boundaries) {
    buffer_.clear();
    put(z);
    put(static_cast<uint32_t>(boundaries.size()));
    for (const SlcBoundary& b : boundaries) {
        put(static_cast<uint32_t>(b.points.size()));
        put(uint32_t{0});
        for (const SlcPoint& p : b.points) {
            put(p.x);
            put(p.y);
        }
    }
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

void SlcWriter::layer(float z, std::span<const SlcPoint> points, std::span<const uint32_t> starts) {
    buffer_.clear();
    put(z);
    put(static_cast<uint32_t>(starts.size()));
    for (size_t b = 0; b < starts.size(); ++b) {
        const size_t from = starts[b];
        const size_t to = b + 1 < starts.size() ? starts[b + 1] : points.size();
        put(static_cast<uint32_t>(to - from));
        put(uint32_t{0});
        for (size_t i = from; i < to; ++i) {
            put(points[i].x);
            put(points[i].y);
        }
    }
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

void SlcWriter::emptyLayer(float z) {
    buffer_.clear();
    put(z);
    put(uint32_t{0});
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

void SlcWriter::terminator(float z) {
    buffer_.clear();
    put(z);
    put(kTerminatorMark);
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

void SlcWriter::rewriteHeader(bool inch, const SlcExtents& extents) {
    std::string header = slcHeaderText(inch, extents);
    const std::streampos end = out_.tellp();
    out_.seekp(0);
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    out_.seekp(end);
}

// ---- reader ----

namespace {

class Cursor {
  public:
    explicit Cursor(std::span<const uint8_t> b) : bytes_(b) {}
    size_t left() const { return bytes_.size() - at_; }
    bool skip(size_t n) {
        if (left() < n) return false;
        at_ += n;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = static_cast<uint32_t>(bytes_[at_]) | static_cast<uint32_t>(bytes_[at_ + 1]) << 8 |
            static_cast<uint32_t>(bytes_[at_ + 2]) << 16 |
            static_cast<uint32_t>(bytes_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    bool f32(float& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = std::bit_cast<float>(u);
        return true;
    }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = bytes_[at_++];
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// The word after "-UNIT" decides the unit: inch when it starts with 'I'.
bool headerSaysInch(std::string_view header) {
    size_t at = header.find("-UNIT");
    if (at == std::string_view::npos) return false;
    at += 5;
    while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
    return at < header.size() && (header[at] == 'I' || header[at] == 'i');
}

void readExtents(std::string_view header, SlcExtents& e) {
    size_t at = header.find("-EXTENTS");
    if (at == std::string_view::npos) return;
    std::string rest(header.substr(at + 8));
    SlcExtents v{};
    if (std::sscanf(rest.c_str(), "%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) ==
        6)
        e = v;
}

}  // namespace

Result<SliceFile> readSlc(std::span<const uint8_t> bytes) {
    const Status damaged(StatusCode::Damaged);
    SliceFile out;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "-SLC", 4) != 0)
        return Status(StatusCode::InvalidFormat);
    const size_t limit = std::min(bytes.size(), kMaxHeaderBytes);
    const uint8_t* end = std::find(bytes.data(), bytes.data() + limit, uint8_t{26});
    if (end == bytes.data() + limit) return Status(StatusCode::InvalidFormat);
    const size_t headerSize = static_cast<size_t>(end - bytes.data()) + 1;
    std::string_view header(reinterpret_cast<const char*>(bytes.data()), headerSize);
    out.inch = headerSaysInch(header);
    readExtents(header, out.extents);

    Cursor in(bytes.subspan(headerSize));
    uint8_t entries = 0;
    if (!in.skip(kSlcReservedBytes) || !in.u8(entries)) return damaged;
    if (entries == 0) return damaged;
    for (int i = 0; i < entries; ++i) {
        SlcSampling s;
        if (!in.f32(s.minZ) || !in.f32(s.thickness) || !in.f32(s.lineWidth) || !in.f32(s.reserved))
            return damaged;
        out.sampling.push_back(s);
    }
    for (;;) {
        float z;
        uint32_t count;
        if (!in.f32(z) || !in.u32(count)) return damaged;
        if (count == kTerminatorMark) {
            out.terminatorZ = z;
            break;
        }
        // Each boundary takes at least its two counts.
        if (count > in.left() / 8) return damaged;
        SlcLayer& layer = out.layers.emplace_back();
        layer.z = z;
        layer.boundaries.resize(count);
        for (SlcBoundary& b : layer.boundaries) {
            uint32_t vertices, gaps;
            if (!in.u32(vertices) || !in.u32(gaps)) return damaged;
            if (vertices > in.left() / 8) return damaged;
            b.points.resize(vertices);
            for (SlcPoint& p : b.points)
                if (!in.f32(p.x) || !in.f32(p.y)) return damaged;
        }
    }
    return out;
}

Result<SliceFile> loadSlc(const fs::path& path) {
    auto bytes = readFile(path);
    if (!bytes.ok()) return Status(StatusCode::CannotOpen);
    return readSlc(*bytes);
}

fs::path withDefaultExtension(const fs::path& path, std::string_view extension) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.size() - dot <= 4) return path;
    fs::path out = path;
    out += ".";
    out += std::string(extension);
    return out;
}

fs::path withoutShortExtension(const fs::path& path) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot > 4) return path;
    return path.parent_path() / name.substr(0, dot);
}

// ---- conversion to a mesh ----

namespace {

double signedArea(std::span<const SlcPoint> ring) {
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const SlcPoint& p = ring[i];
        const SlcPoint& q = ring[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a / 2;
}

bool inside(const SlcPoint& p, std::span<const SlcPoint> ring) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const SlcPoint& a = ring[i];
        const SlcPoint& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Where segments p0-p1 and q0-q1 cross properly (each strictly between its ends): the
// parameters along each.
bool crossing(const SlcPoint& p0, const SlcPoint& p1, const SlcPoint& q0, const SlcPoint& q1,
              double& t, double& u) {
    const double rx = double{p1.x} - p0.x, ry = double{p1.y} - p0.y;
    const double sx = double{q1.x} - q0.x, sy = double{q1.y} - q0.y;
    const double den = rx * sy - ry * sx;
    if (den == 0) return false;
    const double qx = double{q0.x} - p0.x, qy = double{q0.y} - p0.y;
    t = (qx * sy - qy * sx) / den;
    u = (qx * ry - qy * rx) / den;
    return t > 0 && t < 1 && u > 0 && u < 1;
}

// A traced boundary can cross itself where a part narrows to a pinch: the corners placed
// between rows on either side of the neck overshoot each other by a fraction of a cell. Its
// cap would then cover the overshoot twice and leave edges without a partner. Such a ring is
// cut at its crossings into loops that do not cross; loops wound against the ring (the
// overshoots, which enclose nothing) are dropped. False, adding nothing, when the ring does
// not cross itself.
bool untangle(std::span<const SlcPoint> ring, double area,
              std::deque<std::vector<SlcPoint>>& loops) {
    const size_t n = ring.size();
    struct Cut {
        size_t segment;
        double t;
        int id;
        SlcPoint at;
    };
    std::vector<Cut> cuts;
    // Segments by their lowest y; only those whose y ranges overlap can cross.
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
    auto lowY = [&](size_t i) { return std::min(ring[i].y, ring[(i + 1) % n].y); };
    auto highY = [&](size_t i) { return std::max(ring[i].y, ring[(i + 1) % n].y); };
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return lowY(a) < lowY(b); });
    int id = 0;
    for (size_t a = 0; a < n; ++a) {
        const size_t i = order[a];
        for (size_t b = a + 1; b < n && lowY(order[b]) <= highY(i); ++b) {
            const size_t j = order[b];
            if ((i + 1) % n == j || (j + 1) % n == i) continue;  // neighbours share a vertex
            double t, u;
            if (!crossing(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n], t, u)) continue;
            const SlcPoint at{
                static_cast<float>(ring[i].x + t * (double{ring[(i + 1) % n].x} - ring[i].x)),
                static_cast<float>(ring[i].y + t * (double{ring[(i + 1) % n].y} - ring[i].y))};
            cuts.push_back({i, t, id, at});
            cuts.push_back({j, u, id, at});
            ++id;
        }
    }
    if (cuts.empty()) return false;
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.t < b.t;
    });
    // The ring with its crossings inserted; each crossing appears twice.
    std::vector<SlcPoint> points;
    std::vector<int> ids;
    size_t c = 0;
    for (size_t i = 0; i < n; ++i) {
        points.push_back(ring[i]);
        ids.push_back(-1);
        for (; c < cuts.size() && cuts[c].segment == i; ++c) {
            points.push_back(cuts[c].at);
            ids.push_back(cuts[c].id);
        }
    }
    // Cuts the sequence at each crossing whose two visits it still holds: the stretch between
    // the visits becomes a loop of its own.
    std::vector<std::pair<std::vector<SlcPoint>, std::vector<int>>> work;
    work.emplace_back(std::move(points), std::move(ids));
    std::vector<std::vector<SlcPoint>> done;
    while (!work.empty()) {
        auto [pts, tag] = std::move(work.back());
        work.pop_back();
        size_t first = 0, second = 0;
        bool found = false;
        std::vector<int> seen(static_cast<size_t>(id), -1);
        for (size_t k = 0; k < tag.size() && !found; ++k) {
            if (tag[k] < 0) continue;
            int& s = seen[static_cast<size_t>(tag[k])];
            if (s >= 0) {
                first = static_cast<size_t>(s);
                second = k;
                found = true;
            } else {
                s = static_cast<int>(k);
            }
        }
        if (!found) {
            done.push_back(std::move(pts));
            continue;
        }
        std::vector<SlcPoint> inner(pts.begin() + static_cast<std::ptrdiff_t>(first),
                                    pts.begin() + static_cast<std::ptrdiff_t>(second));
        std::vector<int> innerTag(tag.begin() + static_cast<std::ptrdiff_t>(first),
                                  tag.begin() + static_cast<std::ptrdiff_t>(second));
        innerTag.front() = -1;
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  pts.begin() + static_cast<std::ptrdiff_t>(second) + 1);
        tag.erase(tag.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  tag.begin() + static_cast<std::ptrdiff_t>(second) + 1);
        tag[first] = -1;
        work.emplace_back(std::move(inner), std::move(innerTag));
        work.emplace_back(std::move(pts), std::move(tag));
    }
    for (std::vector<SlcPoint>& loop : done) {
        if (loop.size() < 3) continue;
        const double a = signedArea(loop);
        if ((a > 0) == (area > 0) && a != 0) loops.push_back(std::move(loop));
    }
    return true;
}

// One boundary of a layer with the facts the mesh needs about it.
struct Ring {
    std::span<const SlcPoint> points;  // without the repeated last vertex
    double area = 0;                   // signed, anticlockwise positive
    int depth = 0;                     // how many other rings enclose it
    int parent = -1;                   // the ring it is a hole of
};

// The layer's boundaries that enclose something, self-crossing ones cut into their loops
// (kept in `loops`, a deque, so the rings' spans stay valid), with their nesting.
void gatherRings(const SlcLayer& layer, std::vector<Ring>& rings,
                 std::deque<std::vector<SlcPoint>>& loops) {
    rings.clear();
    loops.clear();
    for (const SlcBoundary& b : layer.boundaries) {
        std::span<const SlcPoint> p(b.points);
        if (p.size() >= 2 && p.front() == p.back()) p = p.first(p.size() - 1);
        if (p.size() < 3) continue;
        const double area = signedArea(p);
        if (area == 0) continue;
        const size_t before = loops.size();
        if (!untangle(p, area, loops)) {
            rings.push_back({p, area});
            continue;
        }
        for (size_t k = before; k < loops.size(); ++k)
            rings.push_back({loops[k], signedArea(loops[k])});
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        for (size_t j = 0; j < rings.size(); ++j)
            if (i != j && inside(rings[i].points[0], rings[j].points)) ++rings[i].depth;
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        if (rings[i].depth % 2 == 0) continue;
        for (size_t j = 0; j < rings.size(); ++j)
            if (rings[j].depth == rings[i].depth - 1 &&
                inside(rings[i].points[0], rings[j].points)) {
                rings[i].parent = static_cast<int>(j);
                break;
            }
    }
}

class SlabBuilder {
  public:
    SlabBuilder(MeshWriter& w, SliceFrame frame, float scale)
        : w_(w), frame_(frame), scale_(scale) {}

    void layer(const SlcLayer& layer, float bottom, float top, bool caps) {
        gatherRings(layer, rings_, loops_);
        for (const Ring& r : rings_) walls(r, bottom, top);
        if (caps) capAll(bottom, top);
    }

  private:
    // A ring point in millimetres, rounded as facet files round it; z is unused.
    Point3 onGrid(const SlcPoint& p) const {
        return {roundToGrid(p.x * scale_), roundToGrid(p.y * scale_), 0};
    }
    // A rounded point at a level given in the file's unit.
    Point3 at(const Point3& p, float level) const {
        level *= scale_;
        if (frame_ == SliceFrame::AcrossX) return {-level, p.y, p.x};
        return {p.x, p.y, level};
    }

    // Outer rings run anticlockwise and holes clockwise when the walls face out.
    void walls(const Ring& r, float bottom, float top) {
        const bool outer = r.depth % 2 == 0;
        const bool flip = (r.area > 0) != outer;
        const size_t n = r.points.size();
        for (size_t i = 0; i < n; ++i) {
            const SlcPoint& a = r.points[i];
            const SlcPoint& b = r.points[(i + 1) % n];
            // On the grid the caps use, so that every writer sees the edges they share.
            const Point3 ag = onGrid(a), bg = onGrid(b);
            const Point3 ab = at(ag, bottom), bb = at(bg, bottom);
            const Point3 aTop = at(ag, top), bTop = at(bg, top);
            if (flip) {
                w_.triangle(ab, aTop, bb);
                w_.triangle(bb, aTop, bTop);
            } else {
                w_.triangle(ab, bb, aTop);
                w_.triangle(bb, bTop, aTop);
            }
        }
    }

    void capAll(float bottom, float top) {
        for (size_t i = 0; i < rings_.size(); ++i) {
            const Ring& outer = rings_[i];
            if (outer.depth % 2 != 0) continue;
            // The outer ring anticlockwise, so the triangles face up. The rings are
            // triangulated where facet files put their points (millimetres on the writers'
            // grid): points in line there are in line for the triangulator too, so it never
            // cuts a sliver that the writer drops, which would leave wall edges unpartnered.
            std::vector<Point3> poly;
            poly.reserve(outer.points.size());
            for (const SlcPoint& p : outer.points) poly.push_back(onGrid(p));
            if (outer.area < 0) std::reverse(poly.begin(), poly.end());
            std::vector<PointArray> holes;
            for (const Ring& h : rings_) {
                if (h.parent != static_cast<int>(i)) continue;
                PointArray& hole = holes.emplace_back();
                for (const SlcPoint& p : h.points) hole.push_back(onGrid(p));
            }
            std::vector<Point3> all = poly;
            for (const PointArray& h : holes) all.insert(all.end(), h.begin(), h.end());
            for (const TriangleIndices& t : triangulatePolygon(poly, holes)) {
                const Point3 &p = all[t[0]], &q = all[t[1]], &r = all[t[2]];
                w_.triangle(at(p, top), at(q, top), at(r, top));
                w_.triangle(at(q, bottom), at(p, bottom), at(r, bottom));
            }
        }
    }

    MeshWriter& w_;
    SliceFrame frame_;
    float scale_;
    std::vector<Ring> rings_;
    // Loops of boundaries that cross themselves; a deque, so the rings' spans stay valid.
    std::deque<std::vector<SlcPoint>> loops_;
};

}  // namespace

std::vector<std::vector<SlcPoint>> regionRings(const SlcLayer& layer) {
    std::vector<Ring> rings;
    std::deque<std::vector<SlcPoint>> loops;
    gatherRings(layer, rings, loops);
    std::vector<std::vector<SlcPoint>> out;
    out.reserve(rings.size());
    for (const Ring& r : rings) {
        std::vector<SlcPoint>& ring = out.emplace_back(r.points.begin(), r.points.end());
        if ((r.area > 0) != (r.depth % 2 == 0)) std::reverse(ring.begin(), ring.end());
    }
    return out;
}

bool slicesToMesh(const SliceFile& file, MeshWriter& writer, bool caps, SliceFrame frame,
                  Progress* progress) {
    const float h = file.thickness();
    SlabBuilder slabs(writer, frame, file.toMillimetres());
    writer.begin();
    bool cancelled = false;
    float previousTop = 0;
    const size_t n = file.layers.size();
    for (size_t k = 0; k < n; ++k) {
        const SlcLayer& layer = file.layers[k];
        float bottom = layer.z;
        // Stacked slabs share the plane between them exactly; after a gap the slab starts at
        // its own level, so no material appears where the slices found none.
        if (k > 0 && std::fabs(previousTop - layer.z) <= 0.5f * std::fabs(h)) bottom = previousTop;
        const float top = layer.z + h;
        slabs.layer(layer, bottom, top, caps);
        previousTop = top;
        if (!reportProgress(progress, static_cast<double>(k + 1) / static_cast<double>(n))) {
            cancelled = true;
            break;
        }
    }
    writer.end();
    return !cancelled;
}

Status convertSlices(std::span<const uint8_t> slc, SliceMeshFormat format, bool caps,
                     SliceFrame frame, std::vector<uint8_t>& bytes, Progress* progress) {
    bytes.clear();
    auto read = readSlc(slc);
    if (!read.ok()) return Status(StatusCode::InvalidFormat);
    const SliceFile& file = *read;
    std::stringstream text(std::ios::in | std::ios::out | std::ios::binary);
    bool finished = false, ok = false;
    switch (format) {
        case SliceMeshFormat::StlAscii: {
            StlAsciiWriter w(text);
            finished = slicesToMesh(file, w, caps, frame, progress);
            ok = w.ok();
            break;
        }
        case SliceMeshFormat::StlBinary: {
            StlBinaryWriter w(text);
            finished = slicesToMesh(file, w, caps, frame, progress);
            ok = w.ok();
            break;
        }
        case SliceMeshFormat::DxfFaces: {
            DxfFaceWriter w(text);
            finished = slicesToMesh(file, w, caps, frame, progress);
            ok = w.ok();
            break;
        }
    }
    if (!finished) return Status::cancelled();
    if (!ok) return Status(StatusCode::CannotWrite);
    const std::string s = text.str();
    bytes.assign(s.begin(), s.end());
    return {};
}

Status convertSliceFile(const fs::path& slc, const fs::path& out, SliceMeshFormat format, bool caps,
                        SliceFrame frame, Progress* progress) {
    auto in = readFile(slc);
    if (!in.ok()) return Status(StatusCode::CannotOpen);
    std::vector<uint8_t> bytes;
    if (Status s = convertSlices(*in, format, caps, frame, bytes, progress); !s.ok()) return s;
    return writeFileBytes(out, bytes).ok() ? Status() : Status(StatusCode::CannotWrite);
}

}  // namespace orv
