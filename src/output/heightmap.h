#pragma once
// Resampled meshes of the shown solid for outside CAM and support programs: the solid is
// sampled on a regular grid with every Boolean, super subtractor and jewel resolved, and a
// closed mesh is rebuilt from the samples.
#include <ostream>
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "base/progress.h"
#include "base/status.h"
#include "output/mesh_writer.h"
#include "output/scanline.h"

namespace orv {

class ObjectList;

namespace heightmsg {
inline constexpr int kOneSide = 33200;  // "One side STL output"
}

enum class HeightMapKind { Support, ThreeAxis, Rotary };

// The resolution dialog. `first` is the X resolution in mm (3-axis) or the angular resolution
// in degrees (rotary); `y` the Y resolution in mm.
struct HeightMapResolution {
    double first = 0.1;
    double y = 0.1;
};
struct ThreeAxisStlArgs : HeightMapResolution {
    // "X Resolution (mm)", "Y Resolution (mm)".
    static const std::vector<DialogField<ThreeAxisStlArgs>>& fields();
};
struct RotaryStlArgs : HeightMapResolution {
    // "Angular Resolution (deg)", "Y Resolution (mm)".
    static const std::vector<DialogField<RotaryStlArgs>>& fields();
};
// First: 0.001 to 1000; Y: 0.01 to 100.
Status validate(const ThreeAxisStlArgs& a);
Status validate(const RotaryStlArgs& a);

// Angle steps of a rotary map: ceil(360 / angular resolution).
int rotarySteps(double degrees);

// A closed mesh from two maps over a grid of nu x nv points (u fastest): where a point is
// valid, `upper` and `lower` give the two surfaces; cells with three or four valid corners
// give triangles on both, and walls join the two along the edge of the valid region; where
// the region narrows to one point, each side gets its own copy of the point, moved a little
// into that side, so the mesh never touches itself. `point` maps (u, v, value) to model
// coordinates. With `wrapU` the last column joins the first.
// Upper triangles follow (u, v) -> (u + 1, v) -> (u + 1, v + 1) unless `flip`.
struct GridSurfaces {
    int nu = 0, nv = 0;
    bool wrapU = false, flip = false;
    const std::vector<float>* upper = nullptr;
    const std::vector<float>* lower = nullptr;
    std::vector<bool> valid;
};
template <class PointFn>
void writeGridSurfaces(const GridSurfaces& g, PointFn&& point, MeshWriter& w);

// Samples the solid and writes the mesh of `kind` between begin() and end() of `writer`.
// NothingToDo when nothing shown is solid or the grid is empty; Cancelled on a cancel (the
// writer may then hold part of a mesh: write through a FileStore).
Status writeHeightMapMesh(const ObjectList& objects, HeightMapKind kind,
                          const HeightMapResolution& res, MeshWriter& writer,
                          const ScanOptions& scan = {}, int threads = 0,
                          Progress* progress = nullptr);

// The same into an STL stream, ASCII or binary (binary needs a seekable stream).
Status writeHeightMapStl(const ObjectList& objects, HeightMapKind kind,
                         const HeightMapResolution& res, bool ascii, std::ostream& out,
                         const ScanOptions& scan = {}, int threads = 0,
                         Progress* progress = nullptr);

// ---- template ----

template <class PointFn>
void writeGridSurfaces(const GridSurfaces& g, PointFn&& point, MeshWriter& w) {
    const int nu = g.nu, nv = g.nv;
    const int cu = g.wrapU ? nu : nu - 1;  // cells along u
    auto ok = [&](int u, int v) { return g.valid[static_cast<size_t>(v) * nu + (u % nu)]; };
    // Corners of cell (u, v) in winding order: (u, v), (u + 1, v), (u + 1, v + 1), (u, v + 1).
    auto corner = [](int u, int v, int k, int& cu_, int& cv_) {
        static constexpr int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
        cu_ = u + du[k];
        cv_ = v + dv[k];
    };
    auto validCount = [&](int u, int v) {
        if (v < 0 || v >= nv - 1) return 0;
        if (!g.wrapU && (u < 0 || u >= nu - 1)) return 0;
        const int uu = g.wrapU ? (u + nu) % nu : u;
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            int a, b;
            corner(uu, v, k, a, b);
            n += ok(a, b) ? 1 : 0;
        }
        return n;
    };
    // Whether the cell covers the side between its corners k and k + 1.
    auto covers = [&](int u, int v, int k) {
        if (validCount(u, v) < 3) return false;
        const int uu = g.wrapU ? (u + nu) % nu : u;
        int a0, b0, a1, b1;
        corner(uu, v, k, a0, b0);
        corner(uu, v, (k + 1) % 4, a1, b1);
        return ok(a0, b0) && ok(a1, b1);
    };
    // Where the valid region narrows to one point, the cells around it form separate fans
    // that would share the point, and its upright edge would join four walls. Each fan then
    // takes its own copy of the point, moved a twentieth of a step into the fan, so every
    // edge joins two facets. Quadrant q of point (a, b) is the cell whose corner q it is;
    // quadrants q and q + 1 meet along a side, which joins them when both cells cover it.
    auto fanShift = [&](int a, int b, int quadrant, float& su, float& sv) {
        static constexpr int qu[4] = {0, -1, -1, 0}, qv[4] = {0, 0, -1, -1};
        static constexpr float du[4] = {1, -1, -1, 1}, dv[4] = {1, 1, -1, -1};
        bool present[4], joined[4];  // joined[q]: quadrants q and q + 1 share their side
        for (int q = 0; q < 4; ++q) present[q] = validCount(a + qu[q], b + qv[q]) >= 3;
        for (int q = 0; q < 4; ++q) {
            const int n = (q + 1) % 4;
            joined[q] = covers(a + qu[q], b + qv[q], (q + 3) % 4) &&
                        covers(a + qu[n], b + qv[n], (q + 1) % 4);
        }
        int start = -1;  // a quadrant that begins a fan
        for (int q = 0; q < 4 && start < 0; ++q)
            if (present[q] && !joined[(q + 3) % 4]) start = q;
        su = sv = 0;
        if (start < 0) return;  // one fan all round, or nothing
        int fan = -1, fans = 0, mine = -1;
        float fu[4] = {}, fv[4] = {};
        for (int i = 0; i < 4; ++i) {
            const int q = (start + i) % 4;
            if (!present[q]) continue;
            if (fan < 0 || !joined[(q + 3) % 4]) fan = fans++;
            fu[fan] += du[q];
            fv[fan] += dv[q];
            if (q == quadrant) mine = fan;
        }
        if (fans < 2 || mine < 0) return;
        su = 0.05f * fu[mine];
        sv = 0.05f * fv[mine];
    };
    // A corner's point moved by (su, sv) steps along the grid's directions at its height.
    auto moved = [&](int a, int b, float h, float su, float sv) {
        const Point3 p = point(a % nu, b, h);
        if (su == 0 && sv == 0) return p;
        auto along = [&](int da, int db) {
            const int ua = a + da, vb = b + db;
            const bool inside = (g.wrapU || (ua >= 0 && ua < nu)) && vb >= 0 && vb < nv;
            if (inside) return point((ua + nu) % nu, vb, h) - p;
            return p - point((a - da + nu) % nu, b - db, h);
        };
        return p + along(1, 0) * su + along(0, 1) * sv;
    };
    auto tri = [&](const Point3& a, const Point3& b, const Point3& c, bool upper) {
        if (upper != g.flip)
            w.triangle(a, b, c);
        else
            w.triangle(a, c, b);
    };
    // The wall under the upper edge a -> b (as the upper triangle runs).
    auto wall = [&](const Point3& au, const Point3& bu, const Point3& al, const Point3& bl) {
        if (!g.flip) {
            w.triangle(bu, au, al);
            w.triangle(bu, al, bl);
        } else {
            w.triangle(au, bu, al);
            w.triangle(al, bu, bl);
        }
    };
    for (int v = 0; v + 1 < nv; ++v)
        for (int u = 0; u < cu; ++u) {
            const int n = validCount(u, v);
            if (n < 3) continue;
            int cuv[4][2];
            bool valid[4];
            Point3 top[4], bottom[4];
            for (int k = 0; k < 4; ++k) {
                corner(u, v, k, cuv[k][0], cuv[k][1]);
                valid[k] = ok(cuv[k][0], cuv[k][1]);
                if (!valid[k]) continue;
                float su, sv;
                fanShift(cuv[k][0], cuv[k][1], k, su, sv);
                const size_t at = static_cast<size_t>(cuv[k][1]) * nu + (cuv[k][0] % nu);
                top[k] = moved(cuv[k][0], cuv[k][1], (*g.upper)[at], su, sv);
                bottom[k] = moved(cuv[k][0], cuv[k][1], (*g.lower)[at], su, sv);
            }
            // The triangles as corner lists, in winding order.
            int tris[2][3];
            int count = 0;
            if (n == 4) {
                tris[0][0] = 0, tris[0][1] = 1, tris[0][2] = 2;
                tris[1][0] = 0, tris[1][1] = 2, tris[1][2] = 3;
                count = 2;
            } else {
                int m = 0;
                for (int k = 0; k < 4; ++k)
                    if (valid[k]) tris[0][m++] = k;
                count = 1;
            }
            for (int t = 0; t < count; ++t) {
                const int* c = tris[t];
                tri(top[c[0]], top[c[1]], top[c[2]], true);
                tri(bottom[c[0]], bottom[c[1]], bottom[c[2]], false);
                for (int e = 0; e < 3; ++e) {
                    const int k0 = c[e], k1 = c[(e + 1) % 3];
                    bool boundary;
                    if ((k1 - k0 + 4) % 4 == 1) {
                        // A side of the cell: open unless the neighbour across covers it.
                        static constexpr int nu_[4] = {0, 1, 0, -1}, nv_[4] = {-1, 0, 1, 0};
                        boundary = !covers(u + nu_[k0], v + nv_[k0], (k0 + 2) % 4);
                    } else {
                        // A diagonal: inside a full cell, an edge of a three-corner one.
                        boundary = n == 3;
                    }
                    if (boundary) wall(top[k0], top[k1], bottom[k0], bottom[k1]);
                }
            }
        }
}

}  // namespace orv
