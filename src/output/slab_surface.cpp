#include "output/slab_surface.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/progress.h"
#include "output/triangulate.h"

namespace orv {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// The facet writers' grid: roundToGrid(v) == fromGrid(toGrid(v)) bit for bit.
constexpr double kGridPerMm = 10000.0;
// Far beyond any piece, and small enough that products of two coordinates stay exact in the
// doubles the geometric tests use and inside the range Clipper accepts.
constexpr double kMaxGrid = 1e6 * kGridPerMm;
// A rounded crossing point lies within half a step of both true edges in each axis, so within
// 0.71 steps of either; one step leaves room without reaching neighbouring vertices, which
// the slicer's 0.05 mm cells keep hundreds of steps apart.
constexpr double kOnEdgeSquared = 1.0;
// Cells of the point index: 0.2 mm, a few contour vertices each.
constexpr int kCellShift = 11;
constexpr double kCellSize = 1 << kCellShift;

bool toGrid(float v, cInt& out) {
    const double s = static_cast<double>(v) * kGridPerMm + 0.5;
    if (!(std::fabs(s) < kMaxGrid)) return false;  // NaN too
    out = static_cast<cInt>(std::floor(s));
    return true;
}

float fromGrid(cInt i) {
    return static_cast<float>(static_cast<double>(i) * 0.0001);
}

// The region of one layer on the grid, every ring with the region on its left.
Paths layerRegion(const SlcLayer& layer, float scale) {
    Paths rings;
    for (const std::vector<SlcPoint>& r : regionRings(layer)) {
        Path p;
        p.reserve(r.size());
        bool ok = true;
        for (const SlcPoint& q : r) {
            IntPoint g;
            if (!toGrid(q.x * scale, g.X) || !toGrid(q.y * scale, g.Y)) {
                ok = false;
                break;
            }
            if (p.empty() || !(p.back() == g)) p.push_back(g);
        }
        while (p.size() > 1 && p.front() == p.back()) p.pop_back();
        if (ok && p.size() >= 3) rings.push_back(std::move(p));
    }
    Paths out;
    if (rings.empty()) return out;
    // Rounding can make a ring touch or cross another; the union settles it. Holes run
    // clockwise, so material has winding one and a hole poking out of its ring stays empty.
    ClipperLib::Clipper c;
    c.PreserveCollinear(true);
    c.StrictlySimple(true);
    c.AddPaths(rings, ClipperLib::ptSubject, true);
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
    return out;
}

// A flat face: an outer ring anticlockwise and its holes.
struct Face {
    Path outer;
    Paths holes;
};

// a minus b, as faces.
void difference(const Paths& a, const Paths& b, std::vector<Face>& faces) {
    faces.clear();
    if (a.empty()) return;
    ClipperLib::Clipper c;
    c.PreserveCollinear(true);
    // Outer rings and holes that only touch at a vertex would break the triangulator's rule
    // that holes lie apart.
    c.StrictlySimple(true);
    c.AddPaths(a, ClipperLib::ptSubject, true);
    if (!b.empty()) c.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext()) {
        if (n->IsHole() || n->Contour.size() < 3) continue;
        Face& f = faces.emplace_back();
        f.outer = n->Contour;
        for (const ClipperLib::PolyNode* h : n->Childs)
            if (h->Contour.size() >= 3) f.holes.push_back(h->Contour);
    }
}

// The vertices of one plane, found by position.
class PointIndex {
  public:
    void reset() {
        points_.clear();
        cells_.clear();
    }
    void add(const Path& p) { points_.insert(points_.end(), p.begin(), p.end()); }
    void add(const Paths& ps) {
        for (const Path& p : ps) add(p);
    }
    void build() {
        std::sort(points_.begin(), points_.end(), [](const IntPoint& a, const IntPoint& b) {
            return a.X != b.X ? a.X < b.X : a.Y < b.Y;
        });
        points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
        for (uint32_t i = 0; i < points_.size(); ++i)
            cells_[key(points_[i].X >> kCellShift, points_[i].Y >> kCellShift)].push_back(i);
    }

    // The vertices that lie on the edge from p to q, strictly between its ends, in order from
    // p. Appends to `out`.
    void onEdge(const IntPoint& p, const IntPoint& q, std::vector<IntPoint>& out) const {
        const double dx = static_cast<double>(q.X - p.X), dy = static_cast<double>(q.Y - p.Y);
        const double len2 = dx * dx + dy * dy;
        if (len2 == 0) return;
        // Samples half a cell apart: every point near the edge is in a sample's cell or the
        // next one.
        const int samples = static_cast<int>(std::ceil(std::sqrt(len2) / (kCellSize / 2))) + 1;
        cells_seen_.clear();
        for (int s = 0; s <= samples; ++s) {
            const double t = static_cast<double>(s) / samples;
            const cInt cx = static_cast<cInt>(std::floor((p.X + t * dx) / kCellSize));
            const cInt cy = static_cast<cInt>(std::floor((p.Y + t * dy) / kCellSize));
            for (cInt i = -1; i <= 1; ++i)
                for (cInt j = -1; j <= 1; ++j) cells_seen_.push_back(key(cx + i, cy + j));
        }
        std::sort(cells_seen_.begin(), cells_seen_.end());
        cells_seen_.erase(std::unique(cells_seen_.begin(), cells_seen_.end()), cells_seen_.end());
        found_.clear();
        for (uint64_t k : cells_seen_) {
            auto it = cells_.find(k);
            if (it == cells_.end()) continue;
            for (uint32_t i : it->second) {
                const IntPoint& v = points_[i];
                if (v == p || v == q) continue;
                const double vx = static_cast<double>(v.X - p.X),
                             vy = static_cast<double>(v.Y - p.Y);
                const double along = vx * dx + vy * dy;
                if (along <= 0 || along >= len2) continue;
                const double across = dx * vy - dy * vx;
                if (across * across > kOnEdgeSquared * len2) continue;
                found_.push_back({along, i});
            }
        }
        std::sort(found_.begin(), found_.end());
        for (const auto& [along, i] : found_) out.push_back(points_[i]);
    }

  private:
    static uint64_t key(cInt x, cInt y) {
        return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
    }
    std::vector<IntPoint> points_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    mutable std::vector<uint64_t> cells_seen_;
    mutable std::vector<std::pair<double, uint32_t>> found_;
};

// Per ring, per edge, the vertices the edge is split at on one plane.
using EdgeSplits = std::vector<std::vector<std::vector<IntPoint>>>;

struct Slab {
    Paths region;
    float bottom = 0, top = 0;
    EdgeSplits bottomSplits, topSplits;
};

class SurfaceBuilder {
  public:
    SurfaceBuilder(MeshWriter& w, SliceFrame frame, float scale)
        : w_(w), frame_(frame), scale_(scale) {}

    // The plane at `level` between `below` (its top) and `above` (its bottom); either may be
    // missing.
    void plane(Slab* below, Slab* above, float level) {
        static const Paths kNone;
        const Paths& a = below ? below->region : kNone;
        const Paths& b = above ? above->region : kNone;
        difference(a, b, up_);
        difference(b, a, down_);
        index_.reset();
        index_.add(a);
        index_.add(b);
        for (const std::vector<Face>* faces : {&up_, &down_})
            for (const Face& f : *faces) {
                index_.add(f.outer);
                index_.add(f.holes);
            }
        index_.build();
        if (below) split(below->region, below->topSplits);
        if (above) split(above->region, above->bottomSplits);
        for (const Face& f : up_) face(f, level, true);
        for (const Face& f : down_) face(f, level, false);
    }

    // The walls of a slab whose two planes are done.
    void walls(const Slab& s) {
        for (size_t r = 0; r < s.region.size(); ++r) {
            const Path& ring = s.region[r];
            for (size_t i = 0, n = ring.size(); i < n; ++i)
                wall(ring[i], ring[(i + 1) % n], s.bottomSplits[r][i], s.topSplits[r][i], s.bottom,
                     s.top);
        }
    }

  private:
    // A point of the plane (millimetres on the grid) at a level in the file's unit.
    Point3 place(const Point3& p, float level) const {
        level *= scale_;
        if (frame_ == SliceFrame::AcrossX) return {-level, p.y, p.x};
        return {p.x, p.y, level};
    }
    Point3 at(const IntPoint& p, float level) const {
        return place({fromGrid(p.X), fromGrid(p.Y), 0}, level);
    }

    void split(const Paths& region, EdgeSplits& splits) const {
        splits.resize(region.size());
        for (size_t r = 0; r < region.size(); ++r) {
            const Path& ring = region[r];
            splits[r].resize(ring.size());
            for (size_t i = 0, n = ring.size(); i < n; ++i) {
                splits[r][i].clear();
                index_.onEdge(ring[i], ring[(i + 1) % n], splits[r][i]);
            }
        }
    }

    // A ring with every plane vertex that lies on its edges, in millimetres.
    void withSplits(const Path& ring, std::vector<Point3>& out) {
        out.clear();
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            out.push_back({fromGrid(ring[i].X), fromGrid(ring[i].Y), 0});
            extra_.clear();
            index_.onEdge(ring[i], ring[(i + 1) % n], extra_);
            for (const IntPoint& p : extra_) out.push_back({fromGrid(p.X), fromGrid(p.Y), 0});
        }
    }

    void face(const Face& f, float level, bool facingUp) {
        withSplits(f.outer, outer_);
        holes_.resize(f.holes.size());
        for (size_t h = 0; h < f.holes.size(); ++h) withSplits(f.holes[h], holes_[h]);
        all_ = outer_;
        for (const PointArray& h : holes_) all_.insert(all_.end(), h.begin(), h.end());
        const std::vector<TriangleIndices> tris = triangulatePolygon(outer_, holes_);
        for (const TriangleIndices& t : tris) {
            const Point3 p = place(all_[t[0]], level), q = place(all_[t[1]], level),
                         r = place(all_[t[2]], level);
            if (facingUp)
                w_.triangle(p, q, r);
            else
                w_.triangle(q, p, r);
        }
    }

    // One wall quad from a to b whose bottom and top edges are split at different points:
    // the two chains are zipped together in order along the edge.
    void wall(const IntPoint& a, const IntPoint& b, const std::vector<IntPoint>& lowSplits,
              const std::vector<IntPoint>& highSplits, float bottom, float top) {
        const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
        auto along = [&](const IntPoint& p) {
            return static_cast<double>(p.X - a.X) * dx + static_cast<double>(p.Y - a.Y) * dy;
        };
        low_.assign(1, a);
        low_.insert(low_.end(), lowSplits.begin(), lowSplits.end());
        low_.push_back(b);
        high_.assign(1, a);
        high_.insert(high_.end(), highSplits.begin(), highSplits.end());
        high_.push_back(b);
        size_t i = 0, j = 0;
        while (i + 1 < low_.size() || j + 1 < high_.size()) {
            const bool lowNext = j + 1 == high_.size() ||
                                 (i + 1 < low_.size() && along(low_[i + 1]) <= along(high_[j + 1]));
            if (lowNext) {
                w_.triangle(at(low_[i], bottom), at(low_[i + 1], bottom), at(high_[j], top));
                ++i;
            } else {
                w_.triangle(at(low_[i], bottom), at(high_[j + 1], top), at(high_[j], top));
                ++j;
            }
        }
    }

    MeshWriter& w_;
    SliceFrame frame_;
    float scale_;
    PointIndex index_;
    std::vector<Face> up_, down_;
    std::vector<Point3> outer_, all_;
    std::vector<PointArray> holes_;
    std::vector<IntPoint> extra_, low_, high_;
};

}  // namespace

bool slabSurfaceToMesh(const SliceFile& file, MeshWriter& writer, SliceFrame frame,
                       Progress* progress) {
    const float h = file.thickness();
    const float scale = file.toMillimetres();
    SurfaceBuilder surface(writer, frame, scale);
    writer.begin();
    bool cancelled = false;
    Slab previous, current;
    bool havePrevious = false;
    const size_t n = file.layers.size();
    for (size_t k = 0; k < n; ++k) {
        const SlcLayer& layer = file.layers[k];
        current.region = layerRegion(layer, scale);
        current.bottom = layer.z;
        current.top = layer.z + h;
        // The same stacking rule as the slabs of slicesToMesh.
        const bool stacked =
            havePrevious && std::fabs(previous.top - layer.z) <= 0.5f * std::fabs(h);
        if (stacked) {
            current.bottom = previous.top;
            surface.plane(&previous, &current, previous.top);
        } else {
            if (havePrevious) surface.plane(&previous, nullptr, previous.top);
            surface.plane(nullptr, &current, current.bottom);
        }
        if (havePrevious) surface.walls(previous);
        std::swap(previous, current);
        havePrevious = true;
        if (!reportProgress(progress, static_cast<double>(k + 1) / static_cast<double>(n))) {
            cancelled = true;
            break;
        }
    }
    if (havePrevious && !cancelled) {
        surface.plane(&previous, nullptr, previous.top);
        surface.walls(previous);
    }
    writer.end();
    return !cancelled;
}

}  // namespace orv
