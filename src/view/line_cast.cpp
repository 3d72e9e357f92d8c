/*
 * Casts lines of one direction against a triangle set, and builds a placement frame from the
 * surface under a pixel. The LineCaster constructor copies every finite triangle, picks two unit
 * axes across the direction and puts each triangle into every grid cell its projected bounding box
 * covers. farthest() projects a query point onto the same axes, visits only that cell's bucket and
 * keeps the crossing with the largest s. shownSurfaces builds a caster along towardViewer, and
 * surfaceFrameAt casts through a pixel and four neighbours to get the origin and normal.
 */
#include "view/line_cast.h"

#include <algorithm>
#include <cmath>

#include "model/layers.h"
#include "model/model_object.h"
#include "model/object_list.h"
#include "view/shaded_scene.h"
#include "view/view_camera.h"

namespace orv {

namespace {

// Crossings this close to a triangle's edge still count, so that a line along a shared edge
// of two triangles is not let through between them.
constexpr double kEdgeSlack = 1e-7;

// Intersection arithmetic is done in double on copies of the float corners, so thin or far-away
// triangles keep their precision.
struct D3 {
    double x, y, z;
};
D3 d3(const Point3& p) {
    return {p.x, p.y, p.z};
}
D3 sub(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dotd(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 crossd(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

LineCaster::LineCaster(const std::vector<const ShadedMesh*>& meshes, const Point3& direction) {
    // The negated test also rejects a NaN length; returning here leaves buckets_ empty, so
    // farthest() answers none for every point.
    if (!(dot(direction, direction) > 1e-20f)) return;
    dir_ = normalize(direction);
    // Any two axes across the direction.
    const Point3 helper = std::fabs(dir_.x) < 0.9f ? Point3{1, 0, 0} : Point3{0, 1, 0};
    a_ = normalize(cross(dir_, helper));
    b_ = cross(dir_, a_);
    for (const ShadedMesh* m : meshes) {
        if (!m) continue;
        auto vertex = [&](uint32_t i) {
            return Point3{m->positions[3 * size_t(i)], m->positions[3 * size_t(i) + 1],
                          m->positions[3 * size_t(i) + 2]};
        };
        // A corner that is not a number (from a damaged design) would poison the grid.
        for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
            const Point3 c[3] = {vertex(m->indices[t]), vertex(m->indices[t + 1]),
                                 vertex(m->indices[t + 2])};
            bool finite = true;
            for (const Point3& q : c)
                finite &= std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
            if (finite) triangles_.insert(triangles_.end(), c, c + 3);
        }
    }
    const size_t n = triangleCount();
    if (n == 0) return;
    // Bounding box of all corners in the (a_, b_) plane; lo_ is kept because queries measure from
    // it.
    double hi[2] = {-1e300, -1e300};
    lo_[0] = lo_[1] = 1e300;
    for (const Point3& p : triangles_) {
        const double x = dot(p, a_), y = dot(p, b_);
        lo_[0] = std::min(lo_[0], x), hi[0] = std::max(hi[0], x);
        lo_[1] = std::min(lo_[1], y), hi[1] = std::max(hi[1], y);
    }
    // About one triangle per cell, no more than 512 cells a side.
    const double w = std::max(hi[0] - lo_[0], 1e-9), h = std::max(hi[1] - lo_[1], 1e-9);
    // For 10000 triangles, side is 100; a 50 x 20 box then gives cell_ 0.5 and 101 x 41 cells. The
    // +1 keeps the point at the box's upper edge inside the grid.
    const double side = std::clamp(std::sqrt(double(n)), 1.0, 512.0);
    cell_ = std::max(w, h) / side;
    cells_[0] = std::clamp(int(w / cell_) + 1, 1, 513);
    cells_[1] = std::clamp(int(h / cell_) + 1, 1, 513);
    buckets_.assign(size_t(cells_[0]) * size_t(cells_[1]), {});
    // A triangle goes into every cell of its bounding rectangle, so whichever single cell a line
    // falls in holds every triangle that could cover it.
    for (size_t t = 0; t < n; ++t) {
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int k = 0; k < 3; ++k) {
            const Point3& p = triangles_[3 * t + k];
            x0 = std::min(x0, double(dot(p, a_))), x1 = std::max(x1, double(dot(p, a_)));
            y0 = std::min(y0, double(dot(p, b_))), y1 = std::max(y1, double(dot(p, b_)));
        }
        const int i0 = std::clamp(int((x0 - lo_[0]) / cell_), 0, cells_[0] - 1);
        const int i1 = std::clamp(int((x1 - lo_[0]) / cell_), 0, cells_[0] - 1);
        const int j0 = std::clamp(int((y0 - lo_[1]) / cell_), 0, cells_[1] - 1);
        const int j1 = std::clamp(int((y1 - lo_[1]) / cell_), 0, cells_[1] - 1);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                buckets_[size_t(i) * size_t(cells_[1]) + size_t(j)].push_back(uint32_t(t));
    }
}

// Maps plane coordinates to a cell, rejecting points from a NaN query and points more than a
// millionth of a cell outside the box.
bool LineCaster::cellOf(double x, double y, int& i, int& j) const {
    const double fx = (x - lo_[0]) / cell_, fy = (y - lo_[1]) / cell_;
    if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
    // A line just outside the box may still graze a triangle on its border.
    if (fx < -1e-6 || fy < -1e-6 || fx > cells_[0] + 1e-6 || fy > cells_[1] + 1e-6) return false;
    i = std::clamp(int(fx), 0, cells_[0] - 1);
    j = std::clamp(int(fy), 0, cells_[1] - 1);
    return true;
}

std::optional<LineHit> LineCaster::farthest(const Point3& p) const {
    int i, j;
    if (buckets_.empty() || !cellOf(dot(p, a_), dot(p, b_), i, j)) return std::nullopt;
    const D3 o = d3(p), d = d3(dir_);
    std::optional<LineHit> best;
    // Only one bucket is visited: a triangle the line can cross has a bounding rectangle
    // containing the line's point, so it is in that cell.
    for (uint32_t t : buckets_[size_t(i) * size_t(cells_[1]) + size_t(j)]) {
        const D3 v0 = d3(triangles_[3 * size_t(t)]), v1 = d3(triangles_[3 * size_t(t) + 1]),
                 v2 = d3(triangles_[3 * size_t(t) + 2]);
        // Moeller-Trumbore without the sign test on s: the line runs both ways.
        const D3 e1 = sub(v1, v0), e2 = sub(v2, v0);
        const D3 q = crossd(d, e2);
        const double det = dotd(e1, q);
        // A line parallel to the triangle's plane has det near zero and cannot cross it at a
        // single point.
        if (std::fabs(det) < 1e-18) continue;  // seen edge-on
        const D3 r = sub(o, v0);
        const double u = dotd(r, q) / det;
        if (u < -kEdgeSlack || u > 1.0 + kEdgeSlack) continue;
        const D3 w = crossd(r, e1);
        const double v = dotd(d, w) / det;
        if (v < -kEdgeSlack || u + v > 1.0 + kEdgeSlack) continue;
        const double s = dotd(e2, w) / det;
        // The largest s wins; on equal s the triangle found first is kept.
        if (best && s <= best->s) continue;
        LineHit h;
        h.s = s;
        h.point = p + float(s) * dir_;
        D3 nd = crossd(e1, e2);
        // The normal is flipped to point along dir_, matching the side LineHit promises.
        if (dotd(nd, d) < 0) nd = {-nd.x, -nd.y, -nd.z};
        h.normal = normalize(Point3{float(nd.x), float(nd.y), float(nd.z)});
        best = h;
    }
    return best;
}

// ---- the surface under the pointer ----

namespace {

// Neighbouring samples for the normal, in pixels.
constexpr int kNormalSpan = 5;

// 1.23456 with step 0.001 gives about 1.235.
float roundTo(float v, float step) {
    return std::round(v / step) * step;
}

}  // namespace

Point3 towardViewer(const ViewCamera& camera) {
    // Larger window depth is nearer the viewer.
    return normalize(camera.unproject({0, 0, 1}) - camera.unproject({0, 0, 0}));
}

// All shown objects go into one mesh at the identity placement; the caster copies its triangles,
// so the local mesh may go when this returns.
LineCaster shownSurfaces(const ViewCamera& camera, const ObjectList& objects,
                         const LayerTable& layers) {
    ShadedMesh mesh;
    objects.forEach([&](const ModelObject& o) {
        if ((o.state == objstate::kNormal || o.state == objstate::kPicked) &&
            layers.visible(o.layer))
            appendShadedGeometry(o, Matrix4::identity(), mesh);
    });
    return LineCaster({&mesh}, towardViewer(camera));
}

SurfaceFrame surfaceFrameAt(const ViewCamera& camera, const LineCaster& surfaces, int x, int y) {
    SurfaceFrame f;
    auto under = [&](int px, int py) {
        // The point at window depth 0 lies on the pixel's line of sight; since lines run both ways
        // and farthest() picks the crossing nearest the viewer, which point on that line is used
        // does not matter.
        return surfaces.farthest(camera.unproject({float(px), float(py), 0}));
    };
    const auto centre = under(x, y);
    // A miss puts the origin on the plane screenToPlane gives for the axis dominantAxis(2)
    // returns, with that coordinate forced to 0; turn stays the identity.
    if (!centre) {
        const int depth = camera.dominantAxis(2);
        Point3 p{0, 0, 0};
        camera.screenToPlane(depth, float(x), float(y), p);
        for (int k = 0; k < 3; ++k) f.origin[k] = roundTo(p[k], 0.001f);
        f.origin[depth] = 0.0f;
        return f;
    }
    f.onSurface = true;
    for (int k = 0; k < 3; ++k) f.origin[k] = roundTo(centre->point[k], 0.001f);
    const Point3 out = towardViewer(camera);
    const Point3 right = normalize(camera.unproject({1, 0, 0}) - camera.unproject({0, 0, 0}));
    const Point3 up = cross(out, right);
    Point3 n = centre->normal;
    const auto l = under(x - kNormalSpan, y), r = under(x + kNormalSpan, y);
    const auto t = under(x, y - kNormalSpan), b = under(x, y + kNormalSpan);
    if (l && r && t && b) {
        // The cross of the horizontal and vertical spans approximates the shape's normal. A zero
        // or NaN result fails the 0.5 test and the facet normal is kept; otherwise it is turned to
        // face the viewer.
        const Point3 across = normalize(cross(r->point - l->point, t->point - b->point));
        if (dot(across, across) > 0.5f) n = dot(across, out) < 0 ? -1.0f * across : across;
    }
    // The tangent nearest the screen's right; for a surface seen edge-on, nearest its up.
    Point3 t1 = right - dot(right, n) * n;
    // t1 is the screen's right projected into the tangent plane; when the normal lies along right,
    // the projection vanishes and up is used instead.
    if (dot(t1, t1) < 1e-6f) t1 = up - dot(up, n) * n;
    t1 = normalize(t1);
    // t2 completes the frame, so t1, t2 and n are unit and mutually perpendicular.
    const Point3 t2 = cross(n, t1);
    // Screen frame to surface frame: p' = p * (S^T F) with S's rows right, up, out and F's
    // rows t1, t2, n.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) f.turn(i, j) = right[i] * t1[j] + up[i] * t2[j] + out[i] * n[j];
    return f;
}

}  // namespace orv
