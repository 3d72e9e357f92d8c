#include "output/slab_surface.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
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
// A kilometre: far beyond any piece, and far inside the range Clipper accepts.
constexpr double kMaxGrid = 1e6 * kGridPerMm;
// How far a step's edge may stray from the region edge it lies on: Clipper rounds the
// crossing points it adds to the grid, within half a step of both edges in each axis, so
// within 0.71 steps of either.
constexpr double kOnEdgeSquared = 1.0;
// Cells of the edge index: 0.2 mm, a few contour vertices each.
constexpr int kCellShift = 11;
// Each edge is sampled every half cell. Outlines so long that this would take more samples
// than this, plus a few per edge, get larger cells: a larger cell lists more candidates,
// never fewer, so only the time a damaged or absurd file takes changes. A layer of a piece
// takes a few thousand samples.
constexpr double kSampleBudget = 1 << 16;
constexpr double kSamplesPerEdge = 16;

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

// The ring edges of both regions on one plane, found by position, with the points each is
// split at there.
class EdgeIndex {
  public:
    struct Edge {
        IntPoint p, q;
        std::vector<IntPoint> splits;
        // Where v lies along the edge, in units of its squared length.
        double along(const IntPoint& v) const {
            return static_cast<double>(v.X - p.X) * static_cast<double>(q.X - p.X) +
                   static_cast<double>(v.Y - p.Y) * static_cast<double>(q.Y - p.Y);
        }
        double length2() const { return along(q); }
        // Squared distance of v from the edge's line, times the squared length.
        double across2(const IntPoint& v) const {
            const double c = static_cast<double>(q.X - p.X) * static_cast<double>(v.Y - p.Y) -
                             static_cast<double>(q.Y - p.Y) * static_cast<double>(v.X - p.X);
            return c * c;
        }
        // Exactly on the line, in integers.
        bool onLine(const IntPoint& v) const {
            return static_cast<__int128>(q.X - p.X) * (v.Y - p.Y) ==
                   static_cast<__int128>(q.Y - p.Y) * (v.X - p.X);
        }
    };

    // Empties the index for `count` edges of `totalLength` grid steps in all.
    void reset(size_t count, double totalLength) {
        edges_.clear();
        cells_.clear();
        const double budget = kSampleBudget + kSamplesPerEdge * static_cast<double>(count);
        shift_ = kCellShift;
        while (shift_ < 50 && 2.0 * totalLength / std::ldexp(1.0, shift_) > budget) ++shift_;
        cellSize_ = std::ldexp(1.0, shift_);
    }
    void add(const IntPoint& p, const IntPoint& q) {
        const uint32_t id = static_cast<uint32_t>(edges_.size());
        edges_.push_back({p, q, {}});
        // Samples half a cell apart: every point within a step of the edge lies in a sample's
        // cell or a neighbouring one.
        const double dx = static_cast<double>(q.X - p.X), dy = static_cast<double>(q.Y - p.Y);
        const int samples = static_cast<int>(std::ceil(std::hypot(dx, dy) / (cellSize_ / 2))) + 1;
        keys_.clear();
        for (int s = 0; s <= samples; ++s) {
            const double t = static_cast<double>(s) / samples;
            keys_.push_back(key(static_cast<cInt>(std::floor((p.X + t * dx) / cellSize_)),
                                static_cast<cInt>(std::floor((p.Y + t * dy) / cellSize_))));
        }
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
        for (uint64_t k : keys_) cells_[k].push_back(id);
    }
    // The edges that may pass within a step of v.
    void near(const IntPoint& v, std::vector<uint32_t>& out) const {
        out.clear();
        const cInt cx = v.X >> shift_, cy = v.Y >> shift_;
        for (cInt i = -1; i <= 1; ++i)
            for (cInt j = -1; j <= 1; ++j) {
                auto it = cells_.find(key(cx + i, cy + j));
                if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
            }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    Edge& operator[](uint32_t i) { return edges_[i]; }
    const Edge& operator[](uint32_t i) const { return edges_[i]; }
    uint32_t size() const { return static_cast<uint32_t>(edges_.size()); }

  private:
    static uint64_t key(cInt x, cInt y) {
        return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
    }
    std::vector<Edge> edges_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<uint64_t> keys_;
    int shift_ = kCellShift;
    double cellSize_ = 1 << kCellShift;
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
        // Two runs: a crossing that bounds both a step up and a step down may round to
        // neighbouring points in each; patch() settles the sliver that leaves.
        difference(a, b, up_);
        difference(b, a, down_);
        double totalLength = 0;
        size_t count = 0;
        for (const Paths* region : {&a, &b})
            for (const Path& ring : *region)
                for (size_t i = 0, n = ring.size(); i < n; ++i, ++count) {
                    const IntPoint &p = ring[i], &q = ring[(i + 1) % n];
                    totalLength +=
                        std::hypot(static_cast<double>(q.X - p.X), static_cast<double>(q.Y - p.Y));
                }
        edges_.reset(count, totalLength);
        for (const Paths* region : {&a, &b})
            for (const Path& ring : *region)
                for (size_t i = 0, n = ring.size(); i < n; ++i)
                    edges_.add(ring[i], ring[(i + 1) % n]);
        firstAbove_ = 0;
        for (const Path& ring : a) firstAbove_ += static_cast<uint32_t>(ring.size());
        // Outlines that run along each other split at each other's corners.
        uint32_t id = 0;
        for (const Paths* region : {&a, &b})
            for (const Path& ring : *region)
                for (const IntPoint& v : ring) {
                    const bool fromBelow = id++ < firstAbove_;
                    edges_.near(v, candidates_);
                    for (uint32_t e : candidates_) {
                        EdgeIndex::Edge& edge = edges_[e];
                        if ((e < firstAbove_) == fromBelow || !edge.onLine(v)) continue;
                        const double t = edge.along(v);
                        if (t > 0 && t < edge.length2()) edge.splits.push_back(v);
                    }
                }
        // Every edge of a step lies on an edge of one region; its ends split that edge.
        matches_.clear();
        for (const std::vector<Face>* faces : {&up_, &down_})
            for (const Face& f : *faces) {
                match(f.outer, faces == &up_);
                for (const Path& h : f.holes) match(h, faces == &up_);
            }
        for (uint32_t e = 0; e < edges_.size(); ++e) {
            EdgeIndex::Edge& edge = edges_[e];
            std::vector<IntPoint>& sp = edge.splits;
            const double length2 = edge.length2();
            sp.erase(std::remove_if(sp.begin(), sp.end(),
                                    [&](const IntPoint& v) {
                                        const double t = edge.along(v);
                                        return v == edge.p || v == edge.q || t <= 0 || t >= length2;
                                    }),
                     sp.end());
            std::sort(sp.begin(), sp.end(), [&](const IntPoint& u, const IntPoint& v) {
                return edge.along(u) < edge.along(v);
            });
            sp.erase(std::unique(sp.begin(), sp.end()), sp.end());
        }
        id = 0;
        if (below) take(below->region, id, below->topSplits);
        if (above) take(above->region, id, above->bottomSplits);
        open_.clear();
        pieces_.clear();
        if (below) countWalls(below->region, below->topSplits, true);
        if (above) countWalls(above->region, above->bottomSplits, false);
        size_t m = 0;
        for (const Face& f : up_) face(f, level, true, m);
        for (const Face& f : down_) face(f, level, false, m);
        patch(level);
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

    // Finds for every edge of a step ring the region edge it lies on: within a step of it at
    // both ends, and running with it (an edge of the region the step belongs to) or against it
    // (an edge of the other region). Records the match and splits the region edge at the ends.
    void match(const Path& ring, bool up) {
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const IntPoint &u = ring[i], &w = ring[(i + 1) % n];
            edges_.near(u, candidates_);
            uint32_t best = kNoEdge;
            double bestOff = 0;
            for (uint32_t e : candidates_) {
                const EdgeIndex::Edge& edge = edges_[e];
                const double length2 = edge.length2();
                if (length2 == 0) continue;
                const double dir = static_cast<double>(w.X - u.X) * (edge.q.X - edge.p.X) +
                                   static_cast<double>(w.Y - u.Y) * (edge.q.Y - edge.p.Y);
                const bool sameRegion = (e < firstAbove_) == up;
                if (sameRegion ? !(dir > 0) : !(dir < 0)) continue;
                const double off = std::max(edge.across2(u), edge.across2(w)) / length2;
                if (off > kOnEdgeSquared) continue;
                const double slack = std::sqrt(kOnEdgeSquared * length2);
                const double tu = edge.along(u), tw = edge.along(w);
                if (tu < -slack || tu > length2 + slack || tw < -slack || tw > length2 + slack)
                    continue;
                if (best == kNoEdge || off < bestOff) {
                    best = e;
                    bestOff = off;
                }
            }
            matches_.push_back(best);
            if (best == kNoEdge) continue;
            edges_[best].splits.push_back(u);
            edges_[best].splits.push_back(w);
        }
    }

    // The final splits of a region's edges, in ring order from edge `id` on.
    void take(const Paths& region, uint32_t& id, EdgeSplits& splits) {
        splits.resize(region.size());
        for (size_t r = 0; r < region.size(); ++r) {
            splits[r].resize(region[r].size());
            for (std::vector<IntPoint>& s : splits[r]) s = edges_[id++].splits;
        }
    }

    // A step ring with the splits of the region edges its edges lie on, in millimetres.
    void withSplits(const Path& ring, size_t& m, std::vector<Point3>& out) {
        out.clear();
        auto put = [&](const IntPoint& p) {
            out.push_back({fromGrid(p.X), fromGrid(p.Y), 0});
            ints_.push_back(p);
        };
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const IntPoint &u = ring[i], &w = ring[(i + 1) % n];
            put(u);
            const uint32_t e = matches_[m++];
            if (e == kNoEdge) continue;
            const EdgeIndex::Edge& edge = edges_[e];
            const double tu = edge.along(u), tw = edge.along(w);
            if (tu < tw) {
                for (const IntPoint& p : edge.splits)
                    if (edge.along(p) > tu && edge.along(p) < tw && !(p == u) && !(p == w)) put(p);
            } else {
                for (auto it = edge.splits.rbegin(); it != edge.splits.rend(); ++it)
                    if (edge.along(*it) > tw && edge.along(*it) < tu && !(*it == u) && !(*it == w))
                        put(*it);
            }
        }
    }

    void face(const Face& f, float level, bool facingUp, size_t& m) {
        ints_.clear();
        withSplits(f.outer, m, outer_);
        holes_.resize(f.holes.size());
        for (size_t h = 0; h < f.holes.size(); ++h) withSplits(f.holes[h], m, holes_[h]);
        all_ = outer_;
        for (const PointArray& h : holes_) all_.insert(all_.end(), h.begin(), h.end());
        for (const TriangleIndices& t : triangulatePolygon(outer_, holes_)) {
            if (facingUp)
                flat(t[0], t[1], t[2], level);
            else
                flat(t[1], t[0], t[2], level);
        }
    }

    // A flat triangle of points of all_ (ints_), written and its edges counted unless the
    // facet writers would drop it.
    void flat(uint32_t i, uint32_t j, uint32_t k, float level) {
        const Point3 p = place(all_[i], level), q = place(all_[j], level),
                     r = place(all_[k], level);
        // Near the writers' least area the test depends on which corner comes first: a thin
        // triangle is written from whichever corner keeps it, so its patch, wound the other
        // way, can be kept as well.
        Facet f;
        if (prepareFacet(p, q, r, f))
            w_.triangle(p, q, r);
        else if (prepareFacet(q, r, p, f))
            w_.triangle(q, r, p);
        else if (prepareFacet(r, p, q, f))
            w_.triangle(r, p, q);
        else
            return;
        count(ints_[i], ints_[j]);
        count(ints_[j], ints_[k]);
        count(ints_[k], ints_[i]);
    }

    void count(const IntPoint& u, const IntPoint& v) { ++open_[{u.X, u.Y, v.X, v.Y}]; }

    // The edges of a plane that nothing partners: where rounding made the two regions'
    // differences disagree with their outlines by a sliver a step wide. Each loop of them is
    // filled, so the surface stays closed whatever the differences did.
    void patch(float level) {
        leftover_.clear();
        for (const auto& [e, n] : open_) {
            auto back = open_.find({e[2], e[3], e[0], e[1]});
            const int extra = n - (back == open_.end() ? 0 : back->second);
            for (int k = 0; k < extra; ++k)
                leftover_.emplace(IntPoint(e[0], e[1]), IntPoint(e[2], e[3]));
        }
        while (!leftover_.empty()) {
            auto it = leftover_.begin();
            const IntPoint start = it->first;
            IntPoint at = it->second;
            leftover_.erase(it);
            loop_.assign(1, start);
            while (!(at == start)) {
                loop_.push_back(at);
                auto next = leftover_.find(at);
                if (next == leftover_.end()) break;
                at = next->second;
                leftover_.erase(next);
            }
            if (!(at == start) || loop_.size() < 3) continue;
            if (splitWall()) continue;
            // The patch runs against the loop, so each of its edges meets one of the loop's.
            std::reverse(loop_.begin(), loop_.end());
            ints_ = loop_;
            all_.clear();
            for (const IntPoint& p : loop_) all_.push_back({fromGrid(p.X), fromGrid(p.Y), 0});
            std::vector<TriangleIndices> tris = triangulatePolygon(all_);
            if (tris.size() + 2 != loop_.size()) fan(tris);
            for (const TriangleIndices& t : tris) flat(t[0], t[1], t[2], level);
        }
        open_.clear();
    }

    // A loop that folds over itself (a sliver turned inside out by rounding) has no proper
    // triangulation; a fan still pairs every edge, folded or not. It starts from the corner
    // whose thinnest triangle is the widest, so no facet falls below the writers' limit.
    void fan(std::vector<TriangleIndices>& tris) const {
        const uint32_t n = static_cast<uint32_t>(loop_.size());
        uint32_t bestStart = 0;
        double bestThinnest = -1;
        for (uint32_t s = 0; s < n; ++s) {
            double thinnest = INFINITY;
            for (uint32_t k = 1; k + 1 < n; ++k) {
                const IntPoint &a = loop_[s], &b = loop_[(s + k) % n], &c = loop_[(s + k + 1) % n];
                thinnest = std::min(thinnest, std::sqrt(across2(a, b, c)));
            }
            if (thinnest > bestThinnest) {
                bestThinnest = thinnest;
                bestStart = s;
            }
        }
        tris.clear();
        for (uint32_t k = 1; k + 1 < n; ++k)
            tris.push_back({bestStart, (bestStart + k) % n, (bestStart + k + 1) % n});
    }

    // A loop too thin to fill: all its corners lie within a step of one line, where a region's
    // corner sits a fraction of a step beside the other's outline. Splitting the wall pieces
    // among its edges at the corners that lie on them makes its edges meet in pairs, without
    // a facet the writers would drop. False, changing nothing, when the loop is not that thin
    // or an edge that needs a split is not a wall's.
    bool splitWall() {
        const size_t n = loop_.size();
        size_t longest = 0;
        double length2 = -1;
        for (size_t k = 0; k < n; ++k) {
            const double d = distance2(loop_[k], loop_[(k + 1) % n]);
            if (d > length2) {
                length2 = d;
                longest = k;
            }
        }
        if (!(length2 > 0)) return false;
        const IntPoint &a = loop_[longest], &b = loop_[(longest + 1) % n];
        for (const IntPoint& v : loop_)
            if (across2(a, b, v) > kOnEdgeSquared * length2) return false;
        // Per edge of the loop, the corners strictly inside it.
        wallSplits_.clear();
        for (size_t k = 0; k < n; ++k) {
            const IntPoint &u = loop_[k], &w = loop_[(k + 1) % n];
            const double len2 = distance2(u, w);
            auto piece = pieces_.end();
            for (const IntPoint& v : loop_) {
                if (v == u || v == w) continue;
                const double along = static_cast<double>(v.X - u.X) * (w.X - u.X) +
                                     static_cast<double>(v.Y - u.Y) * (w.Y - u.Y);
                if (along <= 0 || along >= len2) continue;
                if (piece == pieces_.end()) piece = pieces_.find({u.X, u.Y, w.X, w.Y});
                if (piece == pieces_.end()) return false;
                wallSplits_.emplace_back(&piece->second, v);
            }
        }
        for (const auto& [piece, v] : wallSplits_) {
            std::vector<IntPoint>& splits = *piece->splits;
            if (std::find(splits.begin(), splits.end(), v) != splits.end()) continue;
            splits.push_back(v);
            const IntPoint from = piece->from;
            std::sort(splits.begin(), splits.end(), [&](const IntPoint& p, const IntPoint& q) {
                return distance2(from, p) < distance2(from, q);
            });
        }
        return true;
    }

    static double distance2(const IntPoint& p, const IntPoint& q) {
        const double dx = static_cast<double>(q.X - p.X), dy = static_cast<double>(q.Y - p.Y);
        return dx * dx + dy * dy;
    }
    // Squared distance of v from the line a-b, times the squared length of a-b.
    static double across2(const IntPoint& a, const IntPoint& b, const IntPoint& v) {
        const double c = static_cast<double>(b.X - a.X) * static_cast<double>(v.Y - a.Y) -
                         static_cast<double>(b.Y - a.Y) * static_cast<double>(v.X - a.X);
        return c * c;
    }

    // The edges the walls will put on a plane: the top of the region below runs against its
    // rings, the bottom of the region above with them.
    void countWalls(const Paths& region, EdgeSplits& splits, bool top) {
        for (size_t r = 0; r < region.size(); ++r) {
            const Path& ring = region[r];
            for (size_t i = 0, n = ring.size(); i < n; ++i) {
                IntPoint from = ring[i];
                auto step = [&](const IntPoint& to) {
                    const IntPoint& u = top ? to : from;
                    const IntPoint& v = top ? from : to;
                    count(u, v);
                    pieces_[{u.X, u.Y, v.X, v.Y}] = {&splits[r][i], ring[i]};
                    from = to;
                };
                for (const IntPoint& p : splits[r][i]) step(p);
                step(ring[(i + 1) % n]);
            }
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
    static constexpr uint32_t kNoEdge = UINT32_MAX;
    EdgeIndex edges_;
    uint32_t firstAbove_ = 0;  // edges of the region above come after those below
    std::vector<uint32_t> candidates_, matches_;
    std::vector<Face> up_, down_;
    struct EdgeHash {
        size_t operator()(const std::array<cInt, 4>& e) const {
            uint64_t h = 0;
            for (cInt v : e) h = (h ^ static_cast<uint64_t>(v)) * 0x100000001b3ull;
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<std::array<cInt, 4>, int, EdgeHash> open_;
    struct PointHash {
        size_t operator()(const IntPoint& p) const { return EdgeHash{}({p.X, p.Y, 0, 0}); }
    };
    struct PointEq {
        bool operator()(const IntPoint& a, const IntPoint& b) const { return a == b; }
    };
    std::unordered_multimap<IntPoint, IntPoint, PointHash, PointEq> leftover_;
    std::vector<IntPoint> ints_, loop_;
    // Each wall piece on the plane, by its counted direction: the splits of its ring edge and
    // the edge's first corner.
    struct Piece {
        std::vector<IntPoint>* splits = nullptr;
        IntPoint from;
    };
    std::unordered_map<std::array<cInt, 4>, Piece, EdgeHash> pieces_;
    std::vector<std::pair<Piece*, IntPoint>> wallSplits_;
    std::vector<Point3> outer_, all_;
    std::vector<PointArray> holes_;
    std::vector<IntPoint> low_, high_;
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
