#include "surfaces/path_sweep.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// Below these a frame axis has no direction: the first frame's Y falls back to the
// horizontal view axis, a later frame's X is nudged off the degenerate cross product.
constexpr float kZeroFirstY = 0.001f;
constexpr float kZeroX = 0.0001f;
// A U-turn stretches the section without bound; beyond 150 degrees the turn is held there (a
// factor 2 at a sharp corner).
constexpr float kMostNegativeCornerCos = -0.866f;
// The nudge loop ends long before this; it only guards against non-finite input.
constexpr int kMaxNudges = 64;

bool allBelow(const Point3& v, float bound) {
    return std::fabs(v.x) < bound && std::fabs(v.y) < bound && std::fabs(v.z) < bound;
}

// Stretches the frame across the bend by f along b (unit, perpendicular to Z).
void stretch(PathFrame& f, const Point3& b, float factor) {
    f.X = f.X + ((factor - 1.0f) * dot(f.X, b)) * b;
    f.Y = f.Y + ((factor - 1.0f) * dot(f.Y, b)) * b;
}

// A sharp corner is a mitre: the section is widened so that both legs keep their width.
// A smooth bend is blended by the B-spline from the rows on either side, which pulls the
// surface inwards by (2 + c) / 3 across the bend, just as a ring of CVs lies outside the
// circle it draws; widening by 3 / (2 + c) puts the surface back at the section's size.
void applyBend(PathFrame& f, const Point3& inUnit, const Point3& outUnit, bool sharp) {
    const float c = std::max(dot(inUnit, outUnit), kMostNegativeCornerCos);
    const Point3 across = outUnit - inUnit;
    if (dot(across, across) <= tol::kNormalizeSquared) return;
    stretch(f, normalize(across), sharp ? std::sqrt(2.0f / (1.0f + c)) : 3.0f / (2.0f + c));
}

}  // namespace

std::vector<PathFrame> pathFrames(std::span<const Point3> path, bool closed, const Point3& depth,
                                  const Point3& horizontal) {
    const std::vector<PathPoint> q = mergePath(path, closed);
    const int m = static_cast<int>(q.size());
    std::vector<PathFrame> frames(path.size());
    if (m < 2) {
        const Point3 at = m == 1 ? q[0].at : Point3{};
        PathFrame f{at, normalize(horizontal), {}, normalize(depth)};
        f.Y = cross(f.Z, f.X);
        std::fill(frames.begin(), frames.end(), f);
        return frames;
    }

    const std::vector<Point3> T = pathSegments(q, closed);

    // A folded closing run makes the first point of a closed path a corner like any other.
    auto corner = [&](int k) { return q[k].count > 1; };

    std::vector<PathFrame> at(static_cast<size_t>(m));
    Point3 prevX{};
    for (int k = 0; k < m; ++k) {
        const bool sharp = corner(k);
        const Point3 tin = sharp ? normalize(T[k]) : T[k];
        const Point3 tout = sharp ? normalize(T[k + 1]) : T[k + 1];
        PathFrame f;
        f.origin = q[k].at;
        f.Z = normalize(tin + tout);
        // Straight back on itself: the incoming direction is the only one there is.
        if (allBelow(f.Z, kZeroX)) f.Z = normalize(tin);
        if (k == 0) {
            f.Y = normalize(cross(f.Z, depth));
            if (allBelow(f.Y, kZeroFirstY)) f.Y = normalize(cross(f.Z, -horizontal));
            f.X = cross(f.Y, f.Z);
        } else {
            Point3 Y = cross(tin, prevX);
            Point3 X = cross(Y, f.Z);
            for (int n = 0; allBelow(X, kZeroX) && n < kMaxNudges; ++n) {
                if (Y.x == 0.0f && Y.y == 0.0f)
                    Y.y += 0.1f;
                else
                    Y.z += 0.1f;
                X = cross(Y, f.Z);
            }
            // Flips X when the bisector points against the incoming segment.
            f.X = normalize(dot(f.Z, tin) < 0.0f ? -X : X);
            f.Y = cross(f.Z, f.X);
        }
        prevX = f.X;
        applyBend(f, normalize(T[k]), normalize(T[k + 1]), sharp);
        at[static_cast<size_t>(k)] = f;
    }

    // Each point's own run of CVs; a closing run folded into the first point lies at the end.
    const int ownFirst = q[1].first - q[0].first;
    const int tail = closed ? q[0].count - ownFirst : 0;
    const int n = static_cast<int>(path.size());
    for (int k = 0; k < m; ++k) {
        const int end = k + 1 < m ? q[k + 1].first : n - tail;
        for (int i = q[k].first; i < end; ++i) frames[size_t(i)] = at[size_t(k)];
    }
    for (int i = n - tail; i < n; ++i) frames[size_t(i)] = at[0];
    return frames;
}

std::vector<Point3> sweepAlongPath(std::span<const Point3> rows, int columns,
                                   std::span<const Point3> path, bool closed, const Point3& depth,
                                   const Point3& horizontal) {
    if (columns <= 0 || rows.size() != path.size() * static_cast<size_t>(columns)) return {};
    const std::vector<PathFrame> frames = pathFrames(path, closed, depth, horizontal);
    std::vector<Point3> net(rows.size());
    const std::vector<PathPoint> q = mergePath(path, closed);
    // CVs of a closing run that coincides with the first CV repeat row 0, so the surface
    // closes on itself even where the rows differ (blended sections).
    size_t lastOwn = path.size();
    if (closed && q.size() > 1) {
        const int ownRun = q[1].first - q[0].first;
        lastOwn = path.size() - static_cast<size_t>(q[0].count - ownRun);
    }
    const size_t cols = static_cast<size_t>(columns);
    for (size_t i = 0; i < path.size(); ++i)
        for (size_t j = 0; j < cols; ++j)
            net[i * cols + j] = i < lastOwn ? frames[i].place(rows[i * cols + j]) : net[j];
    return net;
}

}  // namespace orv
