#include "output/mesh_writer.h"

#include <memory>

#include "output/slice_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/object_list.h"
#include "model/objects.h"
#include "output/triangulate.h"

namespace orv {

float roundToGrid(float c) {
    // floor without a library call on the hot path: truncate, then step down for negatives.
    // Beyond 2^52 every double is already whole; NaN and infinities pass through unchanged.
    double s = static_cast<double>(c) * 10000.0 + 0.5;
    double f = s;
    if (std::abs(s) < 0x1p52) {
        f = static_cast<double>(static_cast<int64_t>(s));
        if (f > s) f -= 1.0;
    }
    return static_cast<float>(f * 0.0001);
}

namespace {

Point3 roundPoint(const Point3& p) {
    return Point3{roundToGrid(p.x), roundToGrid(p.y), roundToGrid(p.z)};
}

}  // namespace

void roundPointsToGrid(std::vector<Point3>& points) {
    for (Point3& p : points) p = roundPoint(p);
}

bool prepareFacet(const Point3& a, const Point3& b, const Point3& c, Facet& out) {
    return prepareGridFacet(roundPoint(a), roundPoint(b), roundPoint(c), out);
}

bool prepareGridFacet(const Point3& v0, const Point3& v1, const Point3& v2, Facet& out) {
    // x - x is 0 for every finite x and NaN otherwise: one test for all nine coordinates.
    auto zeroIfFinite = [](const Point3& v) { return (v.x - v.x) + (v.y - v.y) + (v.z - v.z); };
    if (!(zeroIfFinite(v0) + zeroIfFinite(v1) + zeroIfFinite(v2) == 0.0f)) return false;
    const Point3 e1 = v1 - v0;
    const Point3 e2 = v2 - v0;
    constexpr float kMinSquared = 1e-16f;
    if (dot(e1, e1) < kMinSquared || dot(e2, e2) < kMinSquared) return false;
    const Point3 n = cross(e1, e2);
    const float nn = dot(n, n);
    if (nn < kMinSquared) return false;
    if (nn > tol::kNormalizeSquared && std::isfinite(nn)) {
        out.normal = normalize(n);
    } else {
        // Tiny facets (normalize() would leave the normal short) and huge ones (the float
        // square overflows) still get a unit normal: files promise unit normals.
        const double x = double{e1.y} * e2.z - double{e1.z} * e2.y;
        const double y = double{e1.z} * e2.x - double{e1.x} * e2.z;
        const double z = double{e1.x} * e2.y - double{e1.y} * e2.x;
        const double len = std::sqrt(x * x + y * y + z * z);
        out.normal = {static_cast<float>(x / len), static_cast<float>(y / len),
                      static_cast<float>(z / len)};
    }
    out.vertices = {v0, v1, v2};
    return true;
}

MeshExporter::MeshExporter(MeshWriter& writer, const MeshExportOptions& options)
    : writer_(writer), options_(options) {
    stack_.push_back({Matrix4::identity(), true, false});
}

void MeshExporter::pushMatrix(const Matrix4& m) {
    Placement p;
    p.m = m * stack_.back().m;
    p.identity = p.m == Matrix4::identity();
    p.mirrors = determinant(p.m, 3) < 0.0f;
    stack_.push_back(p);
}

void MeshExporter::popMatrix() {
    if (stack_.size() > 1) stack_.pop_back();
}

void MeshExporter::exportList(const ObjectList& objects) {
    objects.forEach([&](const ModelObject& o) {
        if (!o.visible()) return;
        if (o.layer < 0 || o.layer >= kLayerCount) return;
        if (!options_.layerOn[static_cast<size_t>(o.layer)]) return;
        exportObject(o);
    });
}

void MeshExporter::exportObject(const ModelObject& object) {
    // Booleans and gem chains nest; a hand-made cycle or absurd depth must not overflow.
    if (depth_ > kMaxBooleanDepth) return;
    ++depth_;
    if (auto* s = dynamic_cast<const SurfaceObject*>(&object))
        exportSurface(*s);
    else if (auto* f = dynamic_cast<const FacetObject*>(&object))
        exportFacets(*f);
    else if (auto* b = dynamic_cast<const BooleanObject*>(&object))
        exportBoolean(*b);
    else if (auto* g = dynamic_cast<const GemInstance*>(&object))
        exportGem(*g);
    else if (auto* k = dynamic_cast<const BlockObject*>(&object)) {
        pushMatrix(k->placement);
        exportBlock(*k);
        popMatrix();
    }
    --depth_;
}

void MeshExporter::exportSurface(const SurfaceObject& s) {
    const bool shaded = writer_.wantsShading();
    PointGrid g = s.grid(shaded);
    if (g.empty()) return;
    const Placement& top = stack_.back();
    if (!top.identity)
        for (Point3& p : g.points) p = transformPoint(p, top.m);

    orientation_ = s.orientation >= 0 ? 1 : -1;
    if (shaded) {
        exportShadedGrid(g, top);
    } else if (writer_.roundsToGrid()) {
        // Rounded once here rather than six times over in the triangles sharing each point;
        // the caps below are cut from the same rounded rows.
        roundPointsToGrid(g.points);
        gridTriangles(g, orientation_, [&](const Point3& a, const Point3& b, const Point3& c) {
            emitOnGrid(a, b, c);
        });
    } else {
        gridTriangles(g, orientation_,
                      [&](const Point3& a, const Point3& b, const Point3& c) { emit(a, b, c); });
    }

    // The caps close the open ends so that the mesh bounds a solid. Each boundary is wound
    // against the grid cells along it, which is why the second cap of a pair flips the flag.
    if (s.columnClosed == 0) {
        scratch_.clear();
        for (int r = 0; r < g.rows; ++r) scratch_.push_back(g.at(r, g.columns - 1));
        cap(scratch_);
        orientation_ = -orientation_;
        scratch_.clear();
        for (int r = 0; r < g.rows; ++r) scratch_.push_back(g.at(r, 0));
        cap(scratch_);
        orientation_ = -orientation_;
    }
    if (s.rowClosed == 0) {
        scratch_.assign(g.points.begin(), g.points.begin() + g.columns);
        cap(scratch_);
        orientation_ = -orientation_;
        scratch_.assign(g.points.end() - g.columns, g.points.end());
        cap(scratch_);
    }
}

void MeshExporter::exportShadedGrid(const PointGrid& g, const Placement& top) {
    const size_t count = g.points.size();
    if (g.du.size() != count || g.dv.size() != count) {
        gridTriangles(g, orientation_,
                      [&](const Point3& a, const Point3& b, const Point3& c) { emit(a, b, c); });
        return;
    }
    // The tangents follow the placement as directions; their cross product is then the placed
    // surface's normal whatever the placement scales or shears.
    normals_.resize(count);
    std::vector<bool> own(count);
    for (size_t i = 0; i < count; ++i) {
        Point3 du = g.du[i], dv = g.dv[i];
        if (!top.identity) {
            du = transformVector(du, top.m);
            dv = transformVector(dv, top.m);
        }
        const Point3 n = cross(du, dv);
        const float nn = dot(n, n);
        // A pole (a grid row drawn together into one point) or a fold has no normal of its
        // own: relative to the tangents' lengths the cross product is then rounding noise.
        own[i] = std::isfinite(nn) && nn > 1e-6f * dot(du, du) * dot(dv, dv) && nn > 0.0f;
        normals_[i] = own[i] ? normalize(n) : Point3{};
    }
    // Such points take the mean of their neighbours' normals: around a pole that is the axis.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const size_t i =
                static_cast<size_t>(r) * static_cast<size_t>(g.columns) + static_cast<size_t>(c);
            if (own[i]) continue;
            Point3 sum;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    if (rr < 0 || rr >= g.rows || cc < 0 || cc >= g.columns) continue;
                    const size_t j = static_cast<size_t>(rr) * static_cast<size_t>(g.columns) +
                                     static_cast<size_t>(cc);
                    if (own[j]) sum = sum + normals_[j];
                }
            normals_[i] = sum;  // zero when no neighbour has one: the facet's own is used
        }
    const float du = 1.0f / static_cast<float>(std::max(1, g.rows - 1));
    const float dv = 1.0f / static_cast<float>(std::max(1, g.columns - 1));
    auto corner = [&](int r, int c) {
        return CornerShading{normals_[static_cast<size_t>(r) * static_cast<size_t>(g.columns) +
                                      static_cast<size_t>(c)],
                             static_cast<float>(r) * du, static_cast<float>(c) * dv};
    };
    // The same triangles in the same order as gridTriangles.
    for (int i = 0; i + 1 < g.rows; ++i)
        for (int j = 0; j + 1 < g.columns; ++j) {
            const Point3 &p00 = g.at(i, j), &p10 = g.at(i + 1, j);
            const Point3 &p11 = g.at(i + 1, j + 1), &p01 = g.at(i, j + 1);
            const CornerShading s00 = corner(i, j), s10 = corner(i + 1, j);
            const CornerShading s11 = corner(i + 1, j + 1), s01 = corner(i, j + 1);
            if (orientation_ >= 0) {
                emitShaded(p00, p10, p11, {s00, s10, s11});
                emitShaded(p00, p11, p01, {s00, s11, s01});
            } else {
                emitShaded(p00, p11, p10, {s00, s11, s10});
                emitShaded(p00, p01, p11, {s00, s01, s11});
            }
        }
}

void MeshExporter::cap(const std::vector<Point3>& polygon) {
    // Against the orientation the polygon is wound the other way round. Triangulating it as
    // given and turning each triangle over covers it the same way, and keeps the two
    // orientations of a surface exact mirror images of each other.
    const bool reversed = orientation_ < 0;
    // Triangulated where facet files put the points, so that points in line there are in line
    // for the triangulator too: it then never cuts a sliver that the writer would drop, which
    // would leave two boundary edges of the grid without a partner.
    rounded_.resize(polygon.size());
    std::transform(polygon.begin(), polygon.end(), rounded_.begin(), [](const Point3& p) {
        return Point3{roundToGrid(p.x), roundToGrid(p.y), roundToGrid(p.z)};
    });
    const bool onGrid = writer_.roundsToGrid();
    for (const TriangleIndices& t : triangulatePolygon(rounded_)) {
        const size_t i = t[0], j = reversed ? t[2] : t[1], k = reversed ? t[1] : t[2];
        if (onGrid)
            emitOnGrid(rounded_[i], rounded_[j], rounded_[k]);
        else
            emit(polygon[i], polygon[j], polygon[k]);
    }
}

void MeshExporter::exportFacets(const FacetObject& f) {
    const Placement& top = stack_.back();
    const std::vector<Point3>* points = &f.cvs;
    if (!top.identity) {
        scratch_.resize(f.cvs.size());
        std::transform(f.cvs.begin(), f.cvs.end(), scratch_.begin(),
                       [&](const Point3& p) { return transformPoint(p, top.m); });
        points = &scratch_;
    }
    if (!f.flatShaded && writer_.wantsShading()) {
        exportSmoothFacets(f, *points);
        return;
    }
    const bool onGrid = writer_.roundsToGrid();
    if (onGrid) {
        if (points != &scratch_) scratch_ = f.cvs;
        roundPointsToGrid(scratch_);
        points = &scratch_;
    }
    const std::vector<Point3>& p = *points;
    size_t at = 0;
    for (uint32_t k : f.faceSizes) {
        if (k > f.faceIndices.size() - at) return;  // sizes beyond the indices: corrupt
        const uint32_t* idx = f.faceIndices.data() + at;
        at += k;
        if (k < 3 || std::any_of(idx, idx + k, [&](uint32_t i) { return i >= p.size(); })) continue;
        for (uint32_t m = 1; m + 1 < k; ++m) {
            if (onGrid)
                emitOnGrid(p[idx[0]], p[idx[m]], p[idx[m + 1]]);
            else
                emit(p[idx[0]], p[idx[m]], p[idx[m + 1]]);
        }
    }
}

void MeshExporter::exportSmoothFacets(const FacetObject& f, const std::vector<Point3>& p) {
    // Each face is the same fan as in exportFacets; a face's fan triangles add their
    // (area-weighted) normals to its vertices.
    auto eachFan = [&](auto&& fn) {
        size_t at = 0;
        for (uint32_t k : f.faceSizes) {
            if (k > f.faceIndices.size() - at) return;
            const uint32_t* idx = f.faceIndices.data() + at;
            at += k;
            if (k < 3 || std::any_of(idx, idx + k, [&](uint32_t i) { return i >= p.size(); }))
                continue;
            for (uint32_t m = 1; m + 1 < k; ++m) fn(idx[0], idx[m], idx[m + 1]);
        }
    };
    normals_.assign(p.size(), Point3{});
    eachFan([&](uint32_t a, uint32_t b, uint32_t c) {
        const Point3 n = cross(p[b] - p[a], p[c] - p[a]);
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return;
        normals_[a] = normals_[a] + n;
        normals_[b] = normals_[b] + n;
        normals_[c] = normals_[c] + n;
    });
    eachFan([&](uint32_t a, uint32_t b, uint32_t c) {
        emitShaded(
            p[a], p[b], p[c],
            {CornerShading{normals_[a]}, CornerShading{normals_[b]}, CornerShading{normals_[c]}});
    });
}

void MeshExporter::exportBoolean(const BooleanObject& b) {
    for (size_t i = 0; i < b.children.size(); ++i) {
        if (b.operation == kSubtract && !b.showSubtractors && i > 0) break;
        const ModelObject& child = b.children[i];
        if (child.visible()) exportObject(child);
    }
}

void MeshExporter::exportGem(const GemInstance& g) {
    Matrix4 composite;
    const ModelObject* o = g.resolve(composite);
    if (!o) return;
    pushMatrix(composite);
    exportObject(*o);
    popMatrix();
}

namespace {

// Even-odd containment of `p` in `loop`, in the plane of axes u and v.
bool insideLoop(const Point3& p, const std::vector<Point3>& loop, int u, int v) {
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point3 &a = loop[i], &b = loop[j];
        if ((a[v] > p[v]) != (b[v] > p[v]) &&
            p[u] < (b[u] - a[u]) * (p[v] - a[v]) / (b[v] - a[v]) + a[u])
            in = !in;
    }
    return in;
}

}  // namespace

// A block is written as one closed shell: the walls and rounded or cut ends without caps, and
// the end faces cut from the outermost rows of those surfaces, so that every edge of a face
// is an edge of a wall. An outline inside an odd number of others is a hole. The walls face
// away from the material: which way that is follows from the direction the profile runs in,
// since every generated surface runs its rows towards the front.
void MeshExporter::exportBlock(const BlockObject& b) {
    const size_t profiles = b.generatedEnds.size() / 2;
    if (profiles == 0 || b.generatedSides.size() % profiles != 0) return;
    const size_t perProfile = b.generatedSides.size() / profiles;
    if (perProfile == 0) return;  // outlines only: no solid
    const int d = static_cast<int>(b.axes[2]), u = static_cast<int>(b.axes[0]),
              v = static_cast<int>(b.axes[1]);
    Point3 front{};
    front[d] = d == 1 ? -1.0f : 1.0f;

    struct Loop {
        std::vector<Point3> points;
        float area = 0;  // signed, seen from the front
        int nesting = 0;
    };
    std::vector<std::vector<PointGrid>> grids(profiles);
    std::vector<Loop> backs(profiles), fronts(profiles);
    for (size_t p = 0; p < profiles; ++p) {
        std::vector<PointGrid>& g = grids[p];
        for (size_t k = 0; k < perProfile; ++k) {
            const ModelObject& o = b.generatedSides[p * perProfile + k];
            if (o.classNumber() != kClassSurface) return;
            g.push_back(static_cast<const SurfaceObject&>(o).grid());
            if (g.back().empty()) return;
        }
        // The surfaces of a profile meet row to row; the ends are the rows nobody shares. Rows
        // evaluated at different resolutions may differ in the last bits.
        auto sameRow = [](const std::vector<Point3>& x, const std::vector<Point3>& y) {
            return x.size() == y.size() &&
                   std::equal(x.begin(), x.end(), y.begin(),
                              [](const Point3& a, const Point3& c) { return samePoint(a, c); });
        };
        auto row = [](const PointGrid& x, int r) {
            return std::vector<Point3>(
                x.points.begin() + static_cast<ptrdiff_t>(r) * x.columns,
                x.points.begin() + static_cast<ptrdiff_t>(r + 1) * x.columns);
        };
        std::vector<std::vector<Point3>> open;
        for (size_t k = 0; k < g.size(); ++k)
            for (int r : {0, g[k].rows - 1}) {
                std::vector<Point3> candidate = row(g[k], r);
                bool shared = false;
                for (size_t m = 0; m < g.size() && !shared; ++m)
                    for (int q : {0, g[m].rows - 1})
                        if (m != k && sameRow(row(g[m], q), candidate)) shared = true;
                if (!shared) open.push_back(std::move(candidate));
            }
        if (open.size() != 2) return;
        if (dot(open[0][0], front) > dot(open[1][0], front)) std::swap(open[0], open[1]);
        backs[p].points = std::move(open[0]);
        fronts[p].points = std::move(open[1]);
        for (Loop* l : {&backs[p], &fronts[p]}) {
            const std::vector<Point3>& q = l->points;
            Point3 sum{};
            for (size_t i = 0; i < q.size(); ++i) sum = sum + cross(q[i], q[(i + 1) % q.size()]);
            l->area = 0.5f * dot(sum, front);
        }
    }
    for (std::vector<Loop>* end : {&backs, &fronts})
        for (size_t p = 0; p < profiles; ++p)
            for (size_t o = 0; o < profiles; ++o)
                if (o != p && insideLoop((*end)[p].points[0], (*end)[o].points, u, v))
                    ++(*end)[p].nesting;

    const Placement& top = stack_.back();
    auto place = [&](const Point3& x) { return top.identity ? x : transformPoint(x, top.m); };
    auto put = [&](const Point3& a, const Point3& c, const Point3& e) {
        emit(place(a), place(c), place(e));
    };
    for (size_t p = 0; p < profiles; ++p) {
        // Orientation +1 faces along (next row - row) x (next column - column): into the
        // profile when it runs anticlockwise seen from the front.
        const bool anticlockwise = backs[p].area > 0;
        const bool hole = backs[p].nesting % 2 == 1;
        const int orientation = anticlockwise != hole ? -1 : 1;
        for (const PointGrid& g : grids[p]) gridTriangles(g, orientation, put);
    }
    // Each outer outline with the holes directly inside it; the back faces the back.
    for (int side = 0; side < 2; ++side) {
        const std::vector<Loop>& loops = side == 0 ? backs : fronts;
        for (size_t p = 0; p < profiles; ++p) {
            if (loops[p].nesting % 2 == 1) continue;
            std::vector<PointArray> holes;
            std::vector<Point3> all = loops[p].points;
            for (size_t o = 0; o < profiles; ++o)
                if (loops[o].nesting == loops[p].nesting + 1 &&
                    insideLoop(loops[o].points[0], loops[p].points, u, v)) {
                    holes.push_back(loops[o].points);
                    all.insert(all.end(), loops[o].points.begin(), loops[o].points.end());
                }
            const bool facesFront = loops[p].area > 0;
            const bool flip = (facesFront != (side == 1)) != stack_.back().mirrors;
            // Triangulated where facet files put the points, as cap() does, so that no sliver
            // is cut that the writer would drop.
            std::vector<Point3> placed(all.size());
            std::transform(all.begin(), all.end(), placed.begin(), place);
            auto rounded = [](std::vector<Point3> q) {
                for (Point3& x : q) x = {roundToGrid(x.x), roundToGrid(x.y), roundToGrid(x.z)};
                return q;
            };
            const std::vector<Point3> outer = rounded(
                {placed.begin(), placed.begin() + static_cast<ptrdiff_t>(loops[p].points.size())});
            std::vector<PointArray> roundHoles;
            size_t at = loops[p].points.size();
            for (const PointArray& hole : holes) {
                roundHoles.push_back(
                    rounded({placed.begin() + static_cast<ptrdiff_t>(at),
                             placed.begin() + static_cast<ptrdiff_t>(at + hole.size())}));
                at += hole.size();
            }
            for (const TriangleIndices& t : triangulatePolygon(outer, roundHoles)) {
                if (flip)
                    writer_.triangle(placed[t[0]], placed[t[2]], placed[t[1]]);
                else
                    writer_.triangle(placed[t[0]], placed[t[1]], placed[t[2]]);
            }
        }
    }
}

namespace {

// What one object makes, kept for the writer, which takes objects in list order: prepared
// facets for a facet writer (the rounding and normals run on the meshing thread), else plain
// triangles.
// With a formatter the facets arrive as the file's bytes already.
struct ObjectMesh {
    std::vector<std::array<Point3, 3>> triangles;
    std::vector<Facet> facets;
    std::vector<char> bytes;
    size_t used = 0;
    uint64_t formatted = 0;

    void clear() {
        triangles.clear();
        facets.clear();
        used = 0;
        formatted = 0;
    }
};

class TriangleRecorder final : public MeshWriter {
  public:
    TriangleRecorder(bool prepare, std::unique_ptr<FacetFormatter> formatter)
        : prepare_(prepare || formatter), formatter_(std::move(formatter)) {}
    ObjectMesh* out = nullptr;
    void begin() override {}
    void triangle(const Point3& a, const Point3& b, const Point3& c) override {
        if (!prepare_) {
            out->triangles.push_back({a, b, c});
            return;
        }
        Facet f;
        if (prepareFacet(a, b, c, f)) take(f);
    }
    bool roundsToGrid() const override { return prepare_; }
    void gridTriangle(const Point3& a, const Point3& b, const Point3& c) override {
        if (!prepare_) {
            triangle(a, b, c);
            return;
        }
        Facet f;
        if (prepareGridFacet(a, b, c, f)) take(f);
    }
    void end() override {}

  private:
    void take(const Facet& f) {
        if (!formatter_) {
            out->facets.push_back(f);
            return;
        }
        const size_t room = formatter_->maxFacetBytes();
        if (out->bytes.size() - out->used < room)
            out->bytes.resize(std::max(out->bytes.size() * 2, out->used + room));
        char* start = out->bytes.data() + out->used;
        out->used += static_cast<size_t>(formatter_->format(f, start) - start);
        ++out->formatted;
    }

    bool prepare_;
    std::unique_ptr<FacetFormatter> formatter_;
};

// Gems load their library on first use; that happens here, on the calling thread, before
// any object is meshed on another.
void settleLazyParts(const ModelObject& o) {
    if (auto* g = dynamic_cast<const GemInstance*>(&o)) {
        Matrix4 composite;
        if (const ModelObject* entry = g->resolve(composite)) settleLazyParts(*entry);
    } else if (auto* b = dynamic_cast<const BooleanObject*>(&o)) {
        for (size_t i = 0; i < b->children.size(); ++i) settleLazyParts(b->children[i]);
    }
}

// About how many triangles an object makes: grid cells twice over for a surface, its face
// indices for a facet object, the sum for a Boolean and the entry's for a gem.
uint64_t triangleHint(const ModelObject& o, int depth = 0) {
    if (depth > kMaxBooleanDepth) return 0;
    if (auto* s = dynamic_cast<const SurfaceObject*>(&o))
        return 2ull * (uint64_t{s->rows} + 1) * (uint64_t{s->rowResolution} + 1) *
               (uint64_t{s->columns} + 1) * (uint64_t{s->columnResolution} + 1);
    if (auto* f = dynamic_cast<const FacetObject*>(&o)) return f->faceIndices.size();
    if (auto* b = dynamic_cast<const BooleanObject*>(&o)) {
        uint64_t sum = 0;
        for (size_t i = 0; i < b->children.size(); ++i)
            sum += triangleHint(b->children[i], depth + 1);
        return sum;
    }
    if (auto* g = dynamic_cast<const GemInstance*>(&o)) {
        Matrix4 composite;
        if (const ModelObject* entry = g->resolve(composite))
            return triangleHint(*entry, depth + 1);
    }
    if (auto* k = dynamic_cast<const BlockObject*>(&o)) {
        uint64_t sum = 0;
        k->generatedSides.forEach([&](const ModelObject& side) { sum += 2 * triangleHint(side); });
        return sum;
    }
    return 0;
}

// Objects meshed ahead of the writer wait as triangles in memory; one larger than this is
// meshed straight into the writer instead, so memory stays bounded whatever the file's size.
constexpr uint64_t kMaxBufferedTriangles = uint64_t{1} << 16;
// The same bound for formatted facets, in bytes (ASCII STL takes up to 512 bytes a facet).
constexpr uint64_t kMaxBufferedBytes = uint64_t{16} << 20;

}  // namespace

void writeMesh(const ObjectList& objects, MeshWriter& writer, const MeshExportOptions& options) {
    writer.begin();
    std::vector<const ModelObject*> shown;
    objects.forEach([&](const ModelObject& o) {
        if (!o.visible()) return;
        if (o.layer < 0 || o.layer >= kLayerCount) return;
        if (!options.layerOn[static_cast<size_t>(o.layer)]) return;
        settleLazyParts(o);
        shown.push_back(&o);
    });
    // Runs of small objects are meshed on several threads and written in list order, so the
    // file is the same bytes as a one-thread run; a large object goes straight to the writer.
    struct Worker {
        std::unique_ptr<TriangleRecorder> recorder;
        std::unique_ptr<MeshExporter> exporter;
    };
    auto* facetWriter = dynamic_cast<FacetWriter*>(&writer);
    uint64_t bufferedLimit = kMaxBufferedTriangles;
    if (facetWriter)
        if (auto formatter = facetWriter->makeFormatter())
            bufferedLimit = std::min(bufferedLimit, kMaxBufferedBytes / formatter->maxFacetBytes());
    auto buffered = [&](const ModelObject* o) { return triangleHint(*o) <= bufferedLimit; };
    MeshExporter direct(writer, options);
    size_t at = 0;
    while (at < shown.size()) {
        if (!buffered(shown[at])) {
            direct.exportObject(*shown[at++]);
            continue;
        }
        size_t end = at;
        while (end < shown.size() && buffered(shown[end])) ++end;
        const size_t first = at;
        forEachSliceOrdered<ObjectMesh>(
            static_cast<int>(end - first), options.threads,
            [&] {
                Worker w;
                w.recorder = std::make_unique<TriangleRecorder>(
                    facetWriter != nullptr, facetWriter ? facetWriter->makeFormatter() : nullptr);
                w.exporter = std::make_unique<MeshExporter>(*w.recorder, options);
                return w;
            },
            [&](Worker& w, int i, ObjectMesh& out) {
                out.clear();
                w.recorder->out = &out;
                w.exporter->exportObject(*shown[first + static_cast<size_t>(i)]);
            },
            [&](int, ObjectMesh& in) {
                for (const auto& t : in.triangles) writer.triangle(t[0], t[1], t[2]);
                for (const Facet& f : in.facets) facetWriter->preparedFacet(f);
                if (in.formatted > 0)
                    facetWriter->formattedFacets(in.bytes.data(), in.used, in.formatted);
                return true;
            });
        at = end;
    }
    writer.end();
}

}  // namespace orv
