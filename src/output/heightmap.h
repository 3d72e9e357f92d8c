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
// give triangles on both, and walls join the two along the edge of the valid region. `point`
// maps (u, v, value) to model coordinates. With `wrapU` the last column joins the first.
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
    auto up = [&](int u, int v) {
        return point(u % nu, v, (*g.upper)[static_cast<size_t>(v) * nu + (u % nu)]);
    };
    auto low = [&](int u, int v) {
        return point(u % nu, v, (*g.lower)[static_cast<size_t>(v) * nu + (u % nu)]);
    };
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
    auto tri = [&](const Point3& a, const Point3& b, const Point3& c, bool upper) {
        if (upper != g.flip)
            w.triangle(a, b, c);
        else
            w.triangle(a, c, b);
    };
    // The wall under the upper edge a -> b (as the upper triangle runs).
    auto wall = [&](int ua, int va, int ub, int vb) {
        const Point3 au = up(ua, va), bu = up(ub, vb), al = low(ua, va), bl = low(ub, vb);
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
            for (int k = 0; k < 4; ++k) {
                corner(u, v, k, cuv[k][0], cuv[k][1]);
                valid[k] = ok(cuv[k][0], cuv[k][1]);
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
                tri(up(cuv[c[0]][0], cuv[c[0]][1]), up(cuv[c[1]][0], cuv[c[1]][1]),
                    up(cuv[c[2]][0], cuv[c[2]][1]), true);
                tri(low(cuv[c[0]][0], cuv[c[0]][1]), low(cuv[c[1]][0], cuv[c[1]][1]),
                    low(cuv[c[2]][0], cuv[c[2]][1]), false);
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
                    if (boundary) wall(cuv[k0][0], cuv[k0][1], cuv[k1][0], cuv[k1][1]);
                }
            }
        }
}

}  // namespace orv
