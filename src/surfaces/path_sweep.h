#pragma once
// Carrying a grid of section rows along a path polygon. The pipe places its rows with it, and
// so does every other command that sweeps points along a curve's control polygon (the offset
// curve shares the merging and the frames).
#include <span>
#include <vector>

#include "kernel/path_polygon.h"
#include "kernel/point3.h"

namespace orv {

// Where a section sits on the path: a local point (x, y, z) goes to x*X + y*Y + z*Z + origin.
// Z follows the path; X and Y span the section plane. Where the path bends the frame is no
// longer orthonormal: it stretches across the bend so that the surface keeps the section's
// width (by sqrt(2 / (1 + c)) at a sharp corner, 3 / (2 + c) at a smooth bend, c being the
// cosine of the turn).
struct PathFrame {
    Point3 origin, X, Y, Z;
    Point3 place(const Point3& local) const {
        return local.x * X + local.y * Y + local.z * Z + origin;
    }
};

// One frame per path CV. The frame at the first point turns the section so that its local Y
// lies across the path in the view's plane (Y = Z x depth, or Z x -horizontal when the path
// runs along the depth axis); every later frame comes from the one before by projecting its X
// along the incoming segment onto the bisector plane, so sections do not twist round the
// bends. `depth` and `horizontal` are the world directions of the view's depth and horizontal
// axes. The CVs of one run share their point's frame; on a closed path whose last CVs coincide
// with the first, those CVs take the first frame. Degenerate paths (every CV on one point,
// or none) get frames from the view's axes at that point.
std::vector<PathFrame> pathFrames(std::span<const Point3> path, bool closed, const Point3& depth,
                                  const Point3& horizontal);

// The rows (path.size() rows of `columns` local points each, row by row) placed along the
// path: row i by frame i. Returns an empty net when the sizes disagree.
std::vector<Point3> sweepAlongPath(std::span<const Point3> rows, int columns,
                                   std::span<const Point3> path, bool closed, const Point3& depth,
                                   const Point3& horizontal);

}  // namespace orv
