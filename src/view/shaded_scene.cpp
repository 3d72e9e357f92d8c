/*
 * Turns the document's shown objects into triangle meshes for the fast-shading view, plus the
 * fixed-function state to draw them with. buildShadedScene derives that state from the camera,
 * then walks the object list: hidden, off-layer and out-of-view objects are skipped, curves and
 * T-lines go to the overlay, and every other object fills one reused mesh slot through
 * appendShadedGeometry. That wraps the mesh in an Emitter and dispatches by object class. Surfaces
 * become evaluated grids with repaired normals and end caps, facet objects become fans, blocks and
 * gems recurse through their placements, and Booleans through their children. Each Emitter moves
 * points by its matrix and normals by the inverse transpose.
 */
#include "view/shaded_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/surface_grid.h"
#include "model/layers.h"
#include "model/object_list.h"
#include "model/objects.h"
#include "view/view_camera.h"
#include "view/view_drawing.h"

namespace orv {

// Lets a reused slot start empty, with no object or colour left over from the previous build;
// std::vector::clear keeps the capacity, so later builds grow the arrays less often.
void ShadedMesh::clear() {
    positions.clear();
    normals.clear();
    indices.clear();
    object = nullptr;
    colour = 0;
}

// Sums the meshes' index counts divided by three; overlay entries add nothing.
size_t ShadedScene::triangleCount() const {
    size_t n = 0;
    for (const ShadedMesh& m : meshes) n += m.triangleCount();
    return n;
}

namespace {

// Rows 0-2 orthonormal: the matrix turns (and may mirror) but keeps lengths. Turns composed
// step by step drift a little from orthonormal; that drift is far below what shading shows.
bool isRigid(const Matrix4& m) {
    // A row scaled by 1.01 has a squared length of about 1.0201, off by 0.02, so the matrix counts
    // as stretching; composed turns stay well inside 0.001.
    constexpr float kDrift = 1e-3f;
    // Only the pairs with b >= a are checked (three lengths, three cross products), because the
    // dot of rows a and b equals that of b and a.
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) {
            const float dot = m(a, 0) * m(b, 0) + m(a, 1) * m(b, 1) + m(a, 2) * m(b, 2);
            if (std::fabs(dot - (a == b ? 1.0f : 0.0f)) > kDrift) return false;
        }
    return true;
}

}  // namespace

ShadingSetup shadingSetup(const ViewCamera& camera, const DisplayColours& colours) {
    ShadingSetup s;
    s.width = camera.width;
    s.height = camera.height;
    // c maps halfHeight / zoom eye units to 1 in clip space, so that vertical extent fills the
    // window height.
    const float c = camera.zoom / camera.halfHeight;
    // Clamping both sides to at least 1 keeps a zero-sized window from dividing by zero; an 800 by
    // 600 window gives 0.75, so x is squeezed and one eye unit spans as many pixels across as
    // down.
    const float aspect = static_cast<float>(std::max(camera.height, 1)) /
                         static_cast<float>(std::max(camera.width, 1));
    // Only the diagonal (entries 0, 5, 10 and 15, column-major) is set: an orthographic scale with
    // no translation or perspective.
    s.projection = {};
    s.projection[0] = c * aspect;
    s.projection[5] = c;
    s.projection[10] = 0.02f * c;
    s.projection[15] = 1.0f;
    s.modelView = camera.viewMatrix.m;
    // Mesh normals are unit already (placements are applied to them as the triangles are
    // made); normalising every vertex of every redraw again is needed only when the view
    // matrix would stretch them.
    s.normalize = !isRigid(camera.viewMatrix);
    s.clearColour = colourToFloats(colours.back);
    // Clamped to 1 so that a window one row high still gives a nonzero depth scale.
    const float rows = static_cast<float>(std::max(camera.height - 1, 1));
    // This undoes the 0.02 c depth scale and applies the vertical pixel scale instead: window
    // depth is eye depth times rows * zoom / (2 * halfHeight). With 601 rows, zoom 1 and
    // halfHeight 10, one eye unit in depth becomes 30 window units.
    s.depthToWindowZ = rows * camera.zoom * 0.5f / camera.halfHeight / s.projection[10];
    return s;
}

namespace {

// Built once, on first use, when the options name no layer table; as a function-local static its
// construction is thread-safe.
const LayerTable& defaultLayers() {
    static const LayerTable table;
    return table;
}

// Each component is tested separately against 0.0001; callers use it both on normalised vectors
// and to spot normals with no usable direction.
bool tiny(const Point3& n) {
    return std::fabs(n.x) < 0.0001f && std::fabs(n.y) < 0.0001f && std::fabs(n.z) < 0.0001f;
}

// Twice the area vector of a polygon (Newell's method): along the normal of a polygon that
// turns counter-clockwise around it.
template <class At>
Point3 newell(size_t n, At&& at) {
    // For the triangle (0,0,0), (1,0,0), (0,1,0) only the edge from (1,0,0) to (0,1,0) adds to z,
    // giving (0,0,1): twice the area 0.5, pointing towards the side from which the polygon turns
    // counter-clockwise.
    Point3 s{0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const Point3& a = at(i);
        const Point3& b = at((i + 1) % n);
        s.x += (a.y - b.y) * (a.z + b.z);
        s.y += (a.z - b.z) * (a.x + b.x);
        s.z += (a.x - b.x) * (a.y + b.y);
    }
    return s;
}

// Writes geometry into a mesh through an object-to-world transform. Normals follow by the
// inverse transpose; a mirroring transform turns the triangles over so that they keep
// facing their normals.
class Emitter {
  public:
    // The identity check lets vertex copy points and normals unchanged. N_ gets the transposed
    // upper-left 3x3 of the inverse, and a negative determinant marks a mirroring transform.
    Emitter(ShadedMesh& mesh, const Matrix4& M) : mesh_(mesh), M_(M) {
        identity_ = M == Matrix4::identity();
        Matrix4 inv = inverse(M, 3);
        N_ = Matrix4::identity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) N_(r, c) = inv(c, r);
        mirror_ = determinant(M, 3) < 0.0f;
    }
    // The nested emitter writes into the same mesh through inner * outer.M_, so a block's or gem's
    // placement is combined with whatever transform encloses it.
    Emitter(const Emitter& outer, const Matrix4& inner) : Emitter(outer.mesh_, inner * outer.M_) {}

    const Matrix4& matrix() const { return M_; }

    uint32_t vertex(const Point3& p, const Point3& n) {
        // The new vertex's index is the number of vertices before the append, so indices stay
        // valid however many emitters share the mesh.
        const auto index = static_cast<uint32_t>(mesh_.positions.size() / 3);
        Point3 q = identity_ ? p : transformPoint(p, M_);
        // The inverse transpose keeps normals perpendicular but not unit length under scaling, so
        // they are normalised again.
        Point3 m = identity_ ? n : normalize(transformVector(n, N_));
        auto& pos = mesh_.positions;
        auto& nrm = mesh_.normals;
        pos.push_back(q.x), pos.push_back(q.y), pos.push_back(q.z);
        nrm.push_back(m.x), nrm.push_back(m.y), nrm.push_back(m.z);
        return index;
    }
    // a, b, c counter-clockwise around their normals in object coordinates.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        // Swapping two corners reverses the winding; a mirror would otherwise leave every triangle
        // facing away from its normals.
        if (mirror_) std::swap(b, c);
        auto& ids = mesh_.indices;
        ids.push_back(a), ids.push_back(b), ids.push_back(c);
    }
    // Reserves room in addition to what the mesh already holds, since one mesh collects geometry
    // from several calls.
    void reserve(size_t vertices, size_t triangles) {
        mesh_.positions.reserve(mesh_.positions.size() + 3 * vertices);
        mesh_.normals.reserve(mesh_.normals.size() + 3 * vertices);
        mesh_.indices.reserve(mesh_.indices.size() + 3 * triangles);
    }

  private:
    ShadedMesh& mesh_;
    Matrix4 M_, N_;
    bool identity_ = true, mirror_ = false;
};

// Ear clipping of one simple polygon (no holes), in its own plane. Triangles turn the way
// the polygon does. When no ear can be proven (self-intersecting input) one is cut anyway,
// so the loop always ends.
std::vector<std::array<uint32_t, 3>> earClip(std::span<const Point3> pts) {
    std::vector<std::array<uint32_t, 3>> tris;
    const size_t n = pts.size();
    // Fewer than three points have no area and give no triangles.
    if (n < 3) return tris;
    Point3 normal = newell(n, [&](size_t i) -> const Point3& { return pts[i]; });
    // Projects onto the two axes other than the normal's largest component, so the 2D polygon
    // keeps as much area as possible; ties prefer x, then y.
    int k = 2;
    if (std::fabs(normal.x) >= std::fabs(normal.y) && std::fabs(normal.x) >= std::fabs(normal.z))
        k = 0;
    else if (std::fabs(normal.y) >= std::fabs(normal.z))
        k = 1;
    // A zero normal (collinear or cancelling points) leaves no plane to work in, so nothing is
    // cut.
    if (std::fabs(normal[k]) <= 0.0f) return tris;
    const int u = (k + 1) % 3, v = (k + 2) % 3;
    // sense makes cross2 positive for corners that turn the polygon's own way, whichever way the
    // normal points along axis k.
    const double sense = normal[k] > 0 ? 1.0 : -1.0;
    // Computed in double so that nearly collinear corners keep their sign.
    auto cross2 = [&](uint32_t a, uint32_t b, uint32_t c) {
        return sense * ((double(pts[b][u]) - pts[a][u]) * (double(pts[c][v]) - pts[a][v]) -
                        (double(pts[b][v]) - pts[a][v]) * (double(pts[c][u]) - pts[a][u]));
    };
    std::vector<uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(i);
    // guard counts candidates rejected in a row; once it reaches the ring size, every corner has
    // been tried without an ear and the current one is cut anyway.
    size_t guard = 0, i = 0;
    // Square 0,1,2,3 counter-clockwise: the first candidate corner 0 (with neighbours 3 and 1) is
    // convex and contains point 2 nowhere, so {3,0,1} is cut and the ring becomes 1,2,3, which
    // gives the final {1,2,3}.
    while (ring.size() > 3) {
        const size_t m = ring.size();
        uint32_t a = ring[(i + m - 1) % m], b = ring[i % m], c = ring[(i + 1) % m];
        // A reflex or straight corner is never an ear.
        bool ear = cross2(a, b, c) > 0.0;
        for (size_t j = 0; ear && j < m; ++j) {
            uint32_t p = ring[j];
            if (p == a || p == b || p == c) continue;
            // The >= comparisons also reject a point that lies on the candidate triangle's edge.
            ear = !(cross2(a, b, p) >= 0.0 && cross2(b, c, p) >= 0.0 && cross2(c, a, p) >= 0.0);
        }
        if (ear || guard >= m) {
            tris.push_back({a, b, c});
            // Removes corner b. Keeping i makes the corner after b the next candidate; i wraps to
            // 0 when it falls past the end.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
            if (i >= ring.size()) i = 0;
        } else {
            ++guard;
            i = (i + 1) % m;
        }
    }
    tris.push_back({ring[0], ring[1], ring[2]});
    return tris;
}

// Points of a closed outline without the repeated closing point and without consecutive
// duplicates.
PointArray loopPoints(std::span<const Point3> pts) {
    // A, B, B, C, A becomes A, B, C: runs of equal points collapse, and trailing copies of the
    // first point are then dropped.
    PointArray out;
    out.reserve(pts.size());
    for (const Point3& p : pts)
        if (out.empty() || !samePoint(out.back(), p)) out.push_back(p);
    while (out.size() > 1 && samePoint(out.front(), out.back())) out.pop_back();
    return out;
}

// A planar cap over `outer` minus `holes`, facing `facing`, with a flat normal.
void emitCap(Emitter& e, const PointArray& outer, std::span<const PointArray> holes,
             const Point3& facing, const ShadedSceneOptions& options) {
    // An outline of fewer than three points gives no cap.
    if (outer.size() < 3) return;
    std::vector<std::array<uint32_t, 3>> tris =
        options.triangulate ? options.triangulate(outer, holes) : earClip(outer);
    if (tris.empty()) return;
    Point3 turn = newell(outer.size(), [&](size_t i) -> const Point3& { return outer[i]; });
    // Flipped when the outline turns against the requested facing, so the cap's winding agrees
    // with its normal.
    bool flip = dot(turn, facing) < 0.0f;
    // Every cap vertex gets the same normal and its own new vertex, so the cap stays flat with a
    // sharp edge against the surface beside it.
    Point3 n = normalize(facing);
    std::vector<uint32_t> ids;
    ids.reserve(outer.size());
    for (const Point3& p : outer) ids.push_back(e.vertex(p, n));
    // Hole vertices are added only for the triangulator, so that the ids line up with its
    // numbering.
    if (options.triangulate)
        for (const PointArray& h : holes)
            for (const Point3& p : h) ids.push_back(e.vertex(p, n));
    for (const auto& t : tris) {
        // Triangles naming indices beyond the emitted vertices are skipped instead of being
        // written.
        if (t[0] >= ids.size() || t[1] >= ids.size() || t[2] >= ids.size()) continue;
        if (flip)
            e.triangle(ids[t[0]], ids[t[2]], ids[t[1]]);
        else
            e.triangle(ids[t[0]], ids[t[1]], ids[t[2]]);
    }
}

void appendGeometry(const ModelObject& o, Emitter& e, const ShadedSceneOptions& options);

// ---- surfaces ----

// Caps an end loop of a surface that is closed around it. A loop without area (a pole) or
// lying in the plane of the whole surface (a flat ring) gets none. The cap faces away from
// the rest of the surface.
void surfaceCap(Emitter& e, const PointGrid& g, bool alongRows, int line,
                const ShadedSceneOptions& options) {
    PointArray loop;
    // Along rows: the loop runs across every column of row `line`; otherwise it runs down every
    // row of column `line`.
    if (alongRows) {
        for (int j = 0; j < g.columns; ++j) loop.push_back(g.at(line, j));
    } else {
        for (int i = 0; i < g.rows; ++i) loop.push_back(g.at(i, line));
    }
    loop = loopPoints(loop);
    if (loop.size() < 3) return;
    Point3 area = newell(loop.size(), [&](size_t i) -> const Point3& { return loop[i]; });
    // A pole, or a loop whose area vector is negligible, gets no cap.
    if (tiny(normalize(area)) || length(area) < 1e-8f) return;
    Point3 n = normalize(area);
    Point3 c{0, 0, 0};
    for (const Point3& p : loop) c += p;
    c = c / static_cast<float>(loop.size());
    // side sums the signed distances of all grid points from the loop's plane, and reach keeps the
    // largest of them.
    double side = 0.0, reach = 0.0;
    for (const Point3& p : g.points) {
        double d = dot(p - c, n);
        side += d;
        reach = std::max(reach, std::fabs(d));
    }
    double size = std::sqrt(double(length(area)));
    // Every grid point lies near the loop's plane, so the surface is a flat ring. With an area
    // vector of length 4 the limit is 0.002.
    if (reach <= 1e-3 * size) return;
    // When the rest of the surface lies mostly on the +n side, the cap faces -n, that is, away
    // from it.
    emitCap(e, loop, {}, side > 0.0 ? -n : n, options);
}

void shadeSurface(const SurfaceObject& s, Emitter& e, const ShadedSceneOptions& options) {
    // An invalid net, or fewer than two CVs in either direction, shows nothing.
    if (!s.netValid() || s.rows < 2 || s.columns < 2) return;
    const int rows = static_cast<int>(s.rows), cols = static_cast<int>(s.columns);
    // Example: 40 rows at level 8 with a limit of 256 give 320, then 280, then 240, so the row
    // level settles at 6.
    int rowLevel = static_cast<int>(std::min<uint32_t>(s.rowResolution, kMaxEvaluationResolution));
    int colLevel =
        static_cast<int>(std::min<uint32_t>(s.columnResolution, kMaxEvaluationResolution));
    const int64_t limit = options.maxPointsPerDirection;
    while (rowLevel > 1 && int64_t{rows} * rowLevel > limit) --rowLevel;
    while (colLevel > 1 && int64_t{cols} * colLevel > limit) --colLevel;

    NetEnds ends{s.rowFreeStart != 0,    s.rowFreeEnd != 0,    s.rowClosed != 0,
                 s.columnFreeStart != 0, s.columnFreeEnd != 0, s.columnClosed != 0};
    ExtendedNet net = extendNet(s.cvs.data(), rows, cols, ends);
    // An extended net of fewer than four points in either direction is not evaluated.
    if (net.rows < 4 || net.columns < 4) return;
    // Kept between surfaces and redraws: a scene evaluates hundreds of grids in a row.
    thread_local PointGrid g;
    thread_local std::vector<Point3> normal;
    thread_local std::vector<uint8_t> bad;
    evaluateGrid(kBSplineBasis, net, rowLevel, colLevel, true, g);
    fixSeams(g, ends.rowClosed, ends.columnClosed);
    if (g.empty()) return;

    // A negative orientation turns the normals and the triangle winding together, so they stay
    // consistent.
    const float orient = s.orientation < 0 ? -1.0f : 1.0f;
    const size_t count = g.points.size();
    normal.resize(count);
    bad.assign(count, 0);
    bool anyGood = false;
    for (size_t k = 0; k < count; ++k) {
        // The surface normal is the cross product of the two parametric derivatives at each grid
        // point.
        normal[k] = orient * normalize(cross(g.du[k], g.dv[k]));
        bad[k] = tiny(normal[k]);
        anyGood |= !bad[k];
    }
    // Where the derivatives vanish (poles, collapsed edges) a neighbour's normal stands in.
    auto idx = [&](int i, int j) { return static_cast<size_t>(i) * g.columns + j; };
    // The fallback is the first good normal in grid order, or +z when no grid point has one.
    Point3 fallback{0, 0, 1};
    for (size_t k = 0; anyGood && k < count; ++k)
        if (!bad[k]) {
            fallback = normal[k];
            break;
        }
    // Bad points look for a good neighbour on square rings of radius 1, 2 and 3 around them; the
    // first one found in scan order wins.
    for (int i = 0; i < g.rows; ++i)
        for (int j = 0; j < g.columns; ++j) {
            if (!bad[idx(i, j)]) continue;
            bool found = false;
            for (int r = 1; r <= 3 && !found; ++r)
                for (int di = -r; di <= r && !found; ++di)
                    for (int dj = -r; dj <= r && !found; ++dj) {
                        // Only cells on the border of the current ring are checked; the inner ones
                        // were checked at smaller radii.
                        if (std::max(std::abs(di), std::abs(dj)) != r) continue;
                        int a = i + di, b = j + dj;
                        if (a < 0 || b < 0 || a >= g.rows || b >= g.columns || bad[idx(a, b)])
                            continue;
                        normal[idx(i, j)] = normal[idx(a, b)];
                        found = true;
                    }
            if (!found) normal[idx(i, j)] = fallback;
        }

    const size_t cells = static_cast<size_t>(g.rows - 1) * (g.columns - 1);
    e.reserve(count, 2 * cells);
    // The grid's vertices are emitted one after another, so grid point (i, j) has the mesh index
    // base + i * columns + j.
    uint32_t base = 0;
    for (size_t k = 0; k < count; ++k) {
        uint32_t id = e.vertex(g.points[k], normal[k]);
        if (k == 0) base = id;
    }
    auto at = [&](int i, int j) { return base + static_cast<uint32_t>(idx(i, j)); };
    for (int i = 0; i + 1 < g.rows; ++i)
        for (int j = 0; j + 1 < g.columns; ++j) {
            uint32_t p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
            // Each grid cell is split along its p00 to p11 diagonal; the negative branch reverses
            // both triangles.
            if (orient > 0) {
                e.triangle(p00, p10, p11);
                e.triangle(p00, p11, p01);
            } else {
                e.triangle(p00, p11, p10);
                e.triangle(p00, p01, p11);
            }
        }

    // When columns are closed, every row is a loop, so the first and last rows are capped; the
    // same holds for columns when rows are closed. Surfaces closed in both directions, or in
    // neither, get no caps.
    if (ends.columnClosed && !ends.rowClosed) {
        surfaceCap(e, g, true, 0, options);
        surfaceCap(e, g, true, g.rows - 1, options);
    } else if (ends.rowClosed && !ends.columnClosed) {
        surfaceCap(e, g, false, 0, options);
        surfaceCap(e, g, false, g.columns - 1, options);
    }
}

// ---- facet objects ----

void shadeFacets(const FacetObject& o, Emitter& e) {
    // Face normals are unnormalised Newell vectors, so their length is twice the face area and
    // their sign follows the object's orientation.
    const size_t nv = o.cvs.size(), ni = o.faceIndices.size();
    const float orient = o.orientation < 0 ? -1.0f : 1.0f;
    auto faceNormal = [&](size_t offset, size_t size) {
        return orient * newell(size, [&](size_t k) -> const Point3& {
                   return o.cvs[o.faceIndices[offset + k]];
               });
    };
    // Calls f(offset, size) for every face of three or more valid indices.
    auto forEachFace = [&](auto&& f) {
        size_t offset = 0;
        for (uint32_t size : o.faceSizes) {
            // A face that runs past the end of the index list ends the walk, and later faces are
            // dropped. Faces with too few points or an out-of-range index are skipped, but their
            // indices are still stepped over.
            if (size > ni - offset) return;
            bool valid = size >= 3;
            for (size_t k = 0; k < size && valid; ++k) valid = o.faceIndices[offset + k] < nv;
            if (valid) f(offset, size_t{size});
            offset += size;
        }
    };
    // A face of n points gives n - 2 triangles, all fanned from its first point.
    auto fan = [&](const uint32_t* ids, size_t size) {
        for (size_t k = 1; k + 1 < size; ++k) {
            if (orient > 0)
                e.triangle(ids[0], ids[k], ids[k + 1]);
            else
                e.triangle(ids[0], ids[k + 1], ids[k]);
        }
    };

    std::vector<uint32_t> ids;
    // Flat shading gives every face its own vertices with the face normal, so no vertex is shared
    // between faces.
    if (o.flatShaded) {
        forEachFace([&](size_t offset, size_t size) {
            Point3 n = normalize(faceNormal(offset, size));
            if (tiny(n)) return;  // a face without area shows nothing
            ids.clear();
            for (size_t k = 0; k < size; ++k)
                ids.push_back(e.vertex(o.cvs[o.faceIndices[offset + k]], n));
            fan(ids.data(), size);
        });
        return;
    }
    // Smooth: every vertex once, with the area-weighted mean of its faces' normals.
    std::vector<Point3> sum(nv, Point3{0, 0, 0});
    forEachFace([&](size_t offset, size_t size) {
        Point3 n = faceNormal(offset, size);
        for (size_t k = 0; k < size; ++k) sum[o.faceIndices[offset + k]] += n;
    });
    // ni index slots are enough, since a face of n points adds n - 2 triangles.
    e.reserve(nv, ni);
    std::vector<uint32_t> vertexId(nv);
    for (size_t v = 0; v < nv; ++v) {
        Point3 n = normalize(sum[v]);
        // Vertices that no valid face uses, or whose face normals cancel out, get +z.
        vertexId[v] = e.vertex(o.cvs[v], tiny(n) ? Point3{0, 0, 1} : n);
    }
    forEachFace([&](size_t offset, size_t size) {
        ids.clear();
        for (size_t k = 0; k < size; ++k) ids.push_back(vertexId[o.faceIndices[offset + k]]);
        fan(ids.data(), size);
    });
}

// ---- blocks ----

bool insideLoop(const Point3& p, const PointArray& loop, int u, int v) {
    // Even-odd test in the (u, v) projection: the parity of loop edges crossed by a ray from p
    // towards +u. The straddle test makes sure b[v] differs from a[v] before dividing.
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point3& a = loop[i];
        const Point3& b = loop[j];
        if ((a[v] > p[v]) != (b[v] > p[v]) &&
            p[u] < (b[u] - a[u]) * (p[v] - a[v]) / (b[v] - a[v]) + a[u])
            in = !in;
    }
    return in;
}

// The end faces of a block: its end outlines grouped by their depth, each group split into
// outer outlines with the outlines nested directly inside them as holes.
void shadeBlockCaps(const BlockObject& b, Emitter& e, const ShadedSceneOptions& options) {
    // Axis numbers are clamped to 0..2; if u, v and d are not three different axes, u and v become
    // the two axes that follow d in cyclic order.
    const int d = static_cast<int>(std::min<uint32_t>(b.axes[2], 2));
    int u = static_cast<int>(std::min<uint32_t>(b.axes[0], 2));
    int v = static_cast<int>(std::min<uint32_t>(b.axes[1], 2));
    if (u == d || v == d || u == v) {
        u = (d + 1) % 3;
        v = (d + 2) % 3;
    }
    struct Outline {
        PointArray points;
        float depth;
    };
    std::vector<Outline> outlines;
    b.generatedEnds.forEach([&](const ModelObject& o) {
        // Only visible curves among the generated ends become outlines.
        if (!o.visible() || o.classNumber() != kClassCurve) return;
        PointArray loop = loopPoints(static_cast<const CurveObject&>(o).points());
        if (loop.size() >= 3) outlines.push_back({std::move(loop), 0.0f});
    });
    if (outlines.empty()) return;
    float lowest = 0, highest = 0;
    for (size_t i = 0; i < outlines.size(); ++i) {
        float sum = 0;
        for (const Point3& p : outlines[i].points) sum += p[d];
        // An outline's depth is the mean of its points' coordinates along the depth axis.
        outlines[i].depth = sum / static_cast<float>(outlines[i].points.size());
        lowest = i == 0 ? outlines[i].depth : std::min(lowest, outlines[i].depth);
        highest = i == 0 ? outlines[i].depth : std::max(highest, outlines[i].depth);
    }
    // Relative tolerance: 100 and 100.005 differ by less than 0.0001 * 101 = 0.0101, so they count
    // as one depth.
    auto sameDepth = [](float a, float c) {
        return std::fabs(a - c) <= 1e-4f * (1.0f + std::max(std::fabs(a), std::fabs(c)));
    };
    std::vector<bool> done(outlines.size(), false);
    // Each group collects every unassigned outline at the depth of its first member g.
    for (size_t g = 0; g < outlines.size(); ++g) {
        if (done[g]) continue;
        std::vector<size_t> group;
        for (size_t i = g; i < outlines.size(); ++i)
            if (!done[i] && sameDepth(outlines[i].depth, outlines[g].depth)) {
                group.push_back(i);
                done[i] = true;
            }
        // The end with the lower depth faces down the depth axis, the other one up it.
        Point3 facing{0, 0, 0};
        // When all outlines share one depth, there is no near end, and every cap faces +d.
        bool nearEnd = !sameDepth(lowest, highest) && sameDepth(outlines[g].depth, lowest);
        facing[d] = nearEnd ? -1.0f : 1.0f;
        // Nesting depth of every outline within its group: even ones are outer boundaries.
        std::vector<int> level(group.size(), 0);
        std::vector<int> parent(group.size(), -1);
        // level counts the other outlines of the group that contain this outline's first point.
        for (size_t a = 0; a < group.size(); ++a)
            for (size_t c = 0; c < group.size(); ++c) {
                if (a == c) continue;
                if (insideLoop(outlines[group[a]].points.front(), outlines[group[c]].points, u, v))
                    ++level[a];
            }
        // An odd level marks a hole. Its parent is an outline one level up that contains it; when
        // several match, the last one is kept.
        for (size_t a = 0; a < group.size(); ++a) {
            if (level[a] % 2 == 0) continue;
            for (size_t c = 0; c < group.size(); ++c)
                if (level[c] == level[a] - 1 &&
                    insideLoop(outlines[group[a]].points.front(), outlines[group[c]].points, u, v))
                    parent[a] = static_cast<int>(c);
        }
        // Each even-level outline is capped with its direct holes; islands inside holes are even
        // again and get caps of their own.
        for (size_t a = 0; a < group.size(); ++a) {
            if (level[a] % 2 != 0) continue;
            std::vector<PointArray> holes;
            for (size_t c = 0; c < group.size(); ++c)
                if (parent[c] == static_cast<int>(a)) holes.push_back(outlines[group[c]].points);
            emitCap(e, outlines[group[a]].points, holes, facing, options);
        }
    }
}

void appendGeometry(const ModelObject& o, Emitter& e, const ShadedSceneOptions& options) {
    switch (o.classNumber()) {
        case kClassSurface:
            shadeSurface(static_cast<const SurfaceObject&>(o), e, options);
            break;
        case kClassFacet:
            shadeFacets(static_cast<const FacetObject&>(o), e);
            break;
        case kClassBoolean: {
            const auto& b = static_cast<const BooleanObject&>(o);
            for (size_t i = 0; i < b.children.size(); ++i) {
                // A subtraction without shown subtractors shows only its first child; every other
                // case shows all visible children, into the same mesh.
                if (b.operation == kSubtract && !b.showSubtractors && i > 0) break;
                if (b.children[i].visible()) appendGeometry(b.children[i], e, options);
            }
            break;
        }
        case kClassBlock: {
            const auto& b = static_cast<const BlockObject&>(o);
            // The block's sides and caps go through the block's placement combined with the
            // enclosing transform.
            Emitter placed(e, b.placement);
            b.generatedSides.forEach([&](const ModelObject& side) {
                if (side.visible()) appendGeometry(side, placed, options);
            });
            shadeBlockCaps(b, placed, options);
            break;
        }
        case kClassGem: {
            Matrix4 composite;
            const ModelObject* stone = static_cast<const GemInstance&>(o).resolve(composite);
            // When the instance does not resolve to a stone, it adds nothing.
            if (!stone) break;
            Emitter placed(e, composite);
            appendGeometry(*stone, placed, options);
            break;
        }
        default:
            break;  // curves and T-lines are drawn as wires
    }
}

}  // namespace

void appendShadedGeometry(const ModelObject& object, const Matrix4& M, ShadedMesh& mesh,
                          const ShadedSceneOptions& options) {
    Emitter e(mesh, M);
    appendGeometry(object, e, options);
}

void buildShadedScene(const ViewCamera& camera, const ObjectList& objects,
                      const ShadedSceneOptions& options, ShadedScene& scene) {
    // The setup and the overlay are rebuilt on every call, while mesh slots are reused.
    scene.setup = shadingSetup(camera, options.colours);
    scene.overlay.clear();
    const LayerTable& layers = options.layers ? *options.layers : defaultLayers();
    size_t used = 0;
    // Hands out slot `used`, cleared, and grows the vector only when every slot is taken. A slot
    // counts as used only after it gets triangles; otherwise the next object overwrites it.
    auto nextMesh = [&]() -> ShadedMesh& {
        if (used == scene.meshes.size()) scene.meshes.emplace_back();
        ShadedMesh& m = scene.meshes[used];
        m.clear();
        return m;
    };
    objects.forEach([&](const ModelObject& o) {
        if (!o.visible() || !layers.visible(o.layer)) return;
        // Objects outside the view under fast-shading rules are skipped before any geometry is
        // built.
        if (!isInView(o, camera, rendermode::kFastShading)) return;
        uint32_t colour =
            o.state == objstate::kPicked ? options.colours.pick : layers.unpickedColour(o.layer);
        if (o.classNumber() == kClassCurve || o.classNumber() == kClassTLine) {
            scene.overlay.push_back({&o, colour});
            return;
        }
        ShadedMesh& m = nextMesh();
        m.object = &o;
        m.colour = colour;
        // Document objects are already in world coordinates, so the identity transform is used.
        appendShadedGeometry(o, Matrix4::identity(), m, options);
        if (!m.indices.empty()) ++used;
    });
    if (options.preview) {
        for (const ModelObject* o : options.preview->objects) {
            if (!o) continue;
            // Preview meshes keep the null object that clear set, which marks them as previews.
            ShadedMesh& m = nextMesh();
            m.colour = options.colours.pick;
            appendShadedGeometry(*o, options.preview->transform, m, options);
            if (!m.indices.empty()) ++used;
        }
    }
    // Drops the slots left over from an earlier, larger scene and any final slot that got no
    // triangles.
    scene.meshes.resize(used);
}

ShadedScene buildShadedScene(const ViewCamera& camera, const ObjectList& objects,
                             const ShadedSceneOptions& options) {
    ShadedScene scene;
    buildShadedScene(camera, objects, options, scene);
    return scene;
}

}  // namespace orv
