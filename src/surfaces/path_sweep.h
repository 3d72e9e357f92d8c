#pragma once
// Carrying a grid of section rows along a path polygon. The pipe places its rows with it, and
// so does every other command that sweeps points along a curve's control polygon (the offset
// curve shares the merging and the frames).
#include <span>
#include <vector>

#include "kernel/point3.h"

namespace orv {

// A run of consecutive path CVs that coincide (kernel samePoint), merged into one point.
struct PathPoint {
    Point3 at;
    int first = 0;  // index of the run's first CV
    int count = 1;  // its multiplicity: above 1 the path has a sharp corner here
};

// The distinct points of a path polygon, in order. On a closed path a last run that
// coincides with the first is folded into the first point (its count grows), so the closing
// segment is never zero; such a first point is a corner.
std::vector<PathPoint> mergePath(std::span<const Point3> path, bool closed);

// The segment vectors of merged path points (m + 1 of them for m >= 2 points): T[k] comes
// into point k and T[k + 1] leaves it. The ends of an open path repeat their one segment; on a
// closed path the closing segment both enters the first point and leaves the last. Empty for
// fewer than 2 points.
std::vector<Point3> pathSegments(std::span<const PathPoint> q, bool closed);

// Where a section sits on the path: a local point (x, y, z) goes to x*X + y*Y + z*Z + origin.
// Z follows the path; X and Y span the section plane. At a corner the frame is no longer
// orthonormal: it stretches across the bend so that the section keeps its width.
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
