/*
 * Reads DXF text as a flat run of group-code and value line pairs: run scans the pairs for code 0
 * entity names, and each handler calls readEntity, which collects codes up to the next code 0 and
 * pushes that pair back so the scan sees it. 3DFACE triangles and polyface faces collect in one
 * LayerMesh per layer name, kept in first-seen order, and become facet objects only after the
 * whole file is read. Lines, circles, arcs and plain polylines become curves at once, so curves
 * come before meshes in the result. Unusable numbers or face indices mark the result damaged
 * instead of ending the import.
 */
#include "output/dxf_import.h"

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui_strings.h"
#include "model/objects.h"

namespace orv {

namespace {

// The value is a view into the input bytes, valid only while they are.
struct Pair {
    int code = -1;
    std::string_view value;
};

// Blanks go from both ends, a carriage return only from the end, so CRLF lines read like LF ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Holds a view of the bytes, not a copy, and can push back one pair: the last one read.
class PairReader {
  public:
    explicit PairReader(std::span<const uint8_t> bytes)
        : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

    // The next pair; false at the end of the file. A code line that is not a number ends the
    // reading: nothing after it can be paired reliably.
    bool next(Pair& p) {
        // A pushed-back pair is returned again once, from last_, without reading.
        if (pushedBack_) {
            pushedBack_ = false;
            p = last_;
            return true;
        }
        if (at_ >= text_.size()) return false;
        std::string_view code = trim(line());
        int c = 0;
        auto r = std::from_chars(code.data(), code.data() + code.size(), c);
        // The whole trimmed line must be the number, so "10x" or a blank line stops the reading;
        // moving at_ to the end keeps every later call returning false.
        if (r.ec != std::errc() || r.ptr != code.data() + code.size()) {
            bad_ = true;
            at_ = text_.size();
            return false;
        }
        std::string_view value = line();
        // Only the trailing carriage return goes here; callers trim the value themselves.
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        if (value.size() > kDxfValueLength) value = value.substr(0, kDxfValueLength);
        last_ = p = {c, value};
        return true;
    }
    void pushBack() { pushedBack_ = true; }
    bool bad() const { return bad_; }

  private:
    std::string_view line() {
        if (at_ >= text_.size()) return {};
        size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view l = text_.substr(at_, end - at_);
        // With no final newline at_ ends one past the size, which the >= checks treat as the end.
        at_ = end + 1;
        return l;
    }

    std::string_view text_;
    size_t at_ = 0;
    Pair last_;
    bool pushedBack_ = false, bad_ = false;
};

// ok is only ever cleared, so one bad number marks the whole entity; the parsed value is stored
// either way. A leading '+' is dropped because from_chars rejects it, and characters after the
// number are ignored.
double number(std::string_view v, bool& ok) {
    v = trim(v);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double d = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (r.ec != std::errc() || !std::isfinite(d) || std::fabs(d) > 1e30) ok = false;
    return d;
}

// Anything unreadable, a '+' sign or an out-of-range number included, gives 0, since from_chars
// leaves i untouched on failure.
int integer(std::string_view v) {
    v = trim(v);
    int i = 0;
    std::from_chars(v.data(), v.data() + v.size(), i);
    return i;
}

// The codes of one entity up to its next code 0, which is left for the caller.
struct Entity {
    std::string layer;
    // Code c lands in g[c % 10][c / 10 - 1]: code 21 is point 1's Y, code 13 point 3's X. A code
    // given twice keeps its last value.
    double g[10][3] = {};  // codes 10..19 / 20..29 / 30..39
    double real[10] = {};  // codes 40..49
    double angle[2] = {};  // codes 50, 51
    int flags = 0, i71 = 0, i72 = 0, i73 = 0;
    bool ok = true;
};

// At the end of the file it returns with whatever was read.
void readEntity(PairReader& in, Entity& e) {
    Pair p;
    while (in.next(p)) {
        if (p.code == 0) {
            in.pushBack();
            return;
        }
        if (p.code == 8)
            e.layer = std::string(trim(p.value));
        else if (p.code >= 10 && p.code < 40)
            e.g[p.code % 10][p.code / 10 - 1] = number(p.value, e.ok);
        else if (p.code >= 40 && p.code < 50)
            e.real[p.code - 40] = number(p.value, e.ok);
        else if (p.code == 50 || p.code == 51)
            e.angle[p.code - 50] = number(p.value, e.ok);
        else if (p.code == 70)
            e.flags = integer(p.value);
        else if (p.code == 71)
            e.i71 = integer(p.value);
        else if (p.code == 72)
            e.i72 = integer(p.value);
        else if (p.code == 73)
            e.i73 = integer(p.value);
    }
}

Point3 corner(const Entity& e, int k) {
    return {static_cast<float>(e.g[k][0]), static_cast<float>(e.g[k][1]),
            static_cast<float>(e.g[k][2])};
}

bool differ(const Point3& a, const Point3& b, float tolerance) {
    return std::fabs(a.x - b.x) >= tolerance || std::fabs(a.y - b.y) >= tolerance ||
           std::fabs(a.z - b.z) >= tolerance;
}

struct LayerMesh {
    std::vector<Point3> points;
    std::vector<uint32_t> triangles;
};

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : in_(bytes) {}

    // Pairs other than code 0 are skipped here, which passes over section headers and the codes of
    // entities no handler takes.
    Result<Imported> run() {
        Pair p;
        while (in_.next(p)) {
            if (p.code != 0) continue;
            const std::string_view name = trim(p.value);
            if (name == "3DFACE")
                face();
            else if (name == "POLYLINE")
                polyline();
            else if (name == "LINE" || name == "3DLINE")
                line();
            else if (name == "CIRCLE")
                circle();
            else if (name == "ARC")
                arc();
        }
        // A bad code line ended the reading early, so what was read is marked damaged.
        damaged_ = damaged_ || in_.bad();
        // importedMesh may return nothing, and then that layer adds no object.
        for (auto& [name, mesh] : meshes_)
            if (auto f = importedMesh(std::move(mesh.points), std::move(mesh.triangles)))
                out_.objects.append(std::move(f));
        // Only an empty result fails; damage alone still returns what was read.
        if (out_.objects.empty())
            return Status::failed(StatusCode::InvalidFormat, msg::kImportNothingReadable);
        out_.damaged = damaged_;
        return std::move(out_);
    }

  private:
    // meshes_ keeps layers in first-seen order and layerIndex_ finds a layer's position in it.
    LayerMesh& mesh(const std::string& layer) {
        auto it = layerIndex_.find(layer);
        if (it != layerIndex_.end()) return meshes_[it->second].second;
        layerIndex_[layer] = meshes_.size();
        meshes_.push_back({layer, {}});
        return meshes_.back().second;
    }

    // Each corner gets a point of its own, so 3DFACE triangles share no vertices.
    static void triangle(LayerMesh& m, const Point3& a, const Point3& b, const Point3& c) {
        for (const Point3& p : {a, b, c}) {
            m.triangles.push_back(static_cast<uint32_t>(m.points.size()));
            m.points.push_back(p);
        }
    }

    void curve(std::vector<Point3> points, bool closed) {
        auto c = std::make_unique<CurveObject>();
        c->setCvs(std::move(points));
        c->closed = closed ? 1 : 0;
        c->hideCv = true;
        out_.objects.append(std::move(c));
    }

    void face() {
        Entity e;
        readEntity(in_, e);
        if (!e.ok) {
            damaged_ = true;
            return;
        }
        LayerMesh& m = mesh(e.layer);
        triangle(m, corner(e, 0), corner(e, 1), corner(e, 2));
        // A fourth corner within 1e-4 of the third, as DxfFaceWriter writes them, makes one
        // triangle; otherwise the quad is split into corners 0,1,2 and 0,2,3.
        if (differ(corner(e, 3), corner(e, 2), 1e-4f))
            triangle(m, corner(e, 0), corner(e, 2), corner(e, 3));
    }

    void polyline() {
        Entity header;
        readEntity(in_, header);
        // Bit 64 of the header's code 70 marks a polyface mesh; other polylines become curves.
        const bool polyface = (header.flags & 64) != 0;
        LayerMesh* m = polyface ? &mesh(header.layer) : nullptr;
        // Face indices count from 1 within this polyline, but the layer's points are shared with
        // earlier faces and polylines, so base is where this polyline's points begin.
        const size_t base = m ? m->points.size() : 0;
        std::vector<Point3> points;
        Pair p;
        while (in_.next(p)) {
            const std::string_view name = trim(p.value);
            if (p.code != 0) continue;
            if (name != "VERTEX") {
                // SEQEND ends the polyline; any other entity does too, and is read next.
                if (name != "SEQEND") in_.pushBack();
                break;
            }
            Entity v;
            readEntity(in_, v);
            if (!v.ok) {
                damaged_ = true;
                continue;
            }
            // Only flags exactly 128 make a face record; any other value, such as 192, adds a
            // point.
            if (polyface && v.flags == 128) {
                const size_t have = m->points.size() - base;
                uint32_t idx[3];
                bool inside = true;
                int k = 0;
                for (int i : {v.i71, v.i72, v.i73}) {
                    // The sign of an index is dropped and only three indices are read. Example:
                    // base 10 with four points given, index -3 gives point 12; 0 or 5 lies outside
                    // and drops the face.
                    const size_t a = static_cast<size_t>(std::abs(static_cast<long>(i)));
                    inside = inside && a >= 1 && a <= have;
                    idx[k++] = static_cast<uint32_t>(base + a - 1);
                }
                if (!inside) {
                    damaged_ = true;
                    continue;
                }
                for (uint32_t i : idx) m->triangles.push_back(i);
            } else if (polyface) {
                m->points.push_back(corner(v, 0));
            } else {
                const Point3 q = corner(v, 0);
                // Consecutive points closer than 1e-5 on every axis are kept once.
                if (points.empty() || differ(q, points.back(), 1e-5f)) points.push_back(q);
            }
        }
        // Polyface data stays in the layer mesh for run to emit; a polyline with no usable point
        // gives nothing.
        if (polyface || points.empty()) return;
        bool closed = false;
        // A last point repeating the first, with more than two points, closes the curve; the
        // repeat is removed so the CVs do not hold it twice.
        if (points.size() > 2 && !differ(points.back(), points.front(), 1e-5f)) {
            points.pop_back();
            closed = true;
        }
        curve(std::move(points), closed);
    }

    void line() {
        Entity e;
        readEntity(in_, e);
        if (!e.ok) {
            damaged_ = true;
            return;
        }
        curve({corner(e, 0), corner(e, 1)}, false);
    }

    void circle() {
        Entity e;
        readEntity(in_, e);
        // The radius is code 40 and must be positive.
        if (!e.ok || e.real[0] <= 0) {
            damaged_ = true;
            return;
        }
        // The uniform cubic through eight points at this distance passes at r at their angles.
        const double d = 3 * e.real[0] / (2 + std::cos(std::numbers::pi / 4));
        std::vector<Point3> points;
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4;
            points.push_back({static_cast<float>(e.g[0][0] + d * std::cos(a)),
                              static_cast<float>(e.g[0][1] + d * std::sin(a)),
                              static_cast<float>(e.g[0][2])});
        }
        curve(std::move(points), true);
    }

    void arc() {
        Entity e;
        readEntity(in_, e);
        if (!e.ok || e.real[0] <= 0) {
            damaged_ = true;
            return;
        }
        const double start = e.angle[0];
        // The end comes after the start by (0, 360]: taken modulo 360 rather than by adding
        // 360 until it passes, which a far-off number would make endless.
        double span = std::fmod(e.angle[1] - start, 360.0);
        // Equal angles give a full turn. Example: start 350, end 10 gives fmod(-340, 360) = -340,
        // then 20.
        if (span <= 0) span += 360.0;
        // One segment per 5 degrees or part of one: 20° gives 4 segments and 5 points, a full turn
        // 72 and 73.
        const int n = std::max(1, static_cast<int>(std::ceil(span * 0.2)));
        std::vector<Point3> points;
        for (int i = 0; i <= n; ++i) {
            const double a = (start + i * span / n) * std::numbers::pi / 180;
            points.push_back({static_cast<float>(e.g[0][0] + e.real[0] * std::cos(a)),
                              static_cast<float>(e.g[0][1] + e.real[0] * std::sin(a)),
                              static_cast<float>(e.g[0][2])});
        }
        curve(std::move(points), false);
    }

    PairReader in_;
    Imported out_;
    bool damaged_ = false;
    std::vector<std::pair<std::string, LayerMesh>> meshes_;
    std::map<std::string, size_t> layerIndex_;
};

}  // namespace

Result<Imported> readDxf(std::span<const uint8_t> bytes) {
    return Reader(bytes).run();
}

}  // namespace orv
