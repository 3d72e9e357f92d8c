#pragma once
// A curve's control polygon read as a path: runs of coinciding CVs merged into corner points,
// the segments between them, and the polygon moved sideways by a distance. The path sweep,
// the offset curve and the block's inset all read a polygon this way, so they agree on where
// its corners are and on how far a turn must move its CVs.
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

// The CVs moved by `d` across their direction of travel, in the plane seen along `depth`:
// positive towards the right-hand side as seen looking along `depth` (the outside of a closed
// curve running anticlockwise on the screen). Where the path runs along `depth` the side is
// taken from `horizontal` instead. Coincident CVs move together. The distance is scaled so
// that the drawn curve, not only its polygon, moves by about d: 3 / (2 + c) at a smooth CV,
// sqrt(2 / (1 + c)) at a corner of repeated CVs, c being the cosine of the turn there (held
// at 150 degrees). Empty for fewer than 2 distinct points.
std::vector<Point3> offsetControlPolygon(std::span<const Point3> cvs, bool closed, float d,
                                         const Point3& depth, const Point3& horizontal);

}  // namespace orv
