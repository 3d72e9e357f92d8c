#include "kernel/path_polygon.h"

#include <algorithm>
#include <cmath>

#include "kernel/tolerances.h"

namespace orv {

namespace {

// A U-turn has no width to keep; beyond 150 degrees a turn counts as 150 degrees.
constexpr float kMostNegativeTurnCos = -0.866f;
// Below this an offset direction has no direction (a curve running along the depth axis).
constexpr float kZeroDirection = 0.001f;

bool allBelow(const Point3& v, float bound) {
    return std::fabs(v.x) < bound && std::fabs(v.y) < bound && std::fabs(v.z) < bound;
}

bool isZero(const Point3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace

std::vector<PathPoint> mergePath(std::span<const Point3> path, bool closed) {
    std::vector<PathPoint> q;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!q.empty() && samePoint(q.back().at, path[i])) {
            ++q.back().count;
            continue;
        }
        q.push_back({path[i], static_cast<int>(i), 1});
    }
    if (closed && q.size() > 1 && samePoint(q.back().at, q.front().at)) {
        q.front().count += q.back().count;
        q.pop_back();
    }
    return q;
}

std::vector<Point3> pathSegments(std::span<const PathPoint> q, bool closed) {
    const int m = static_cast<int>(q.size());
    if (m < 2) return {};
    std::vector<Point3> T(static_cast<size_t>(m) + 1);
    for (int k = 1; k < m; ++k) T[k] = q[k].at - q[k - 1].at;
    if (closed) {
        T[0] = T[m] = q[0].at - q[m - 1].at;
    } else {
        T[0] = T[1];
        T[m] = T[m - 1];
    }
    if (isZero(T[0])) T[0] = T[m - 1];
    if (isZero(T[m])) T[m] = T[1];
    return T;
}

std::vector<Point3> offsetControlPolygon(std::span<const Point3> cvs, bool closed, float d,
                                         const Point3& depth, const Point3& horizontal) {
    const std::vector<PathPoint> q = mergePath(cvs, closed);
    const std::vector<Point3> T = pathSegments(q, closed);
    if (T.empty()) return {};
    const int m = static_cast<int>(q.size());
    std::vector<Point3> out(cvs.begin(), cvs.end());
    std::vector<Point3> move(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        const Point3 tin = normalize(T[static_cast<size_t>(k)]);
        const Point3 tout = normalize(T[static_cast<size_t>(k) + 1]);
        Point3 Z = normalize(tin + tout);
        // Straight back on itself: the incoming direction is the only one there is.
        if (allBelow(Z, tol::kSamePoint)) Z = tin;
        Point3 Y = normalize(cross(Z, depth));
        if (allBelow(Y, kZeroDirection)) Y = normalize(cross(Z, -horizontal));
        const float c = std::max(dot(tin, tout), kMostNegativeTurnCos);
        const float factor =
            q[static_cast<size_t>(k)].count > 1 ? std::sqrt(2.0f / (1.0f + c)) : 3.0f / (2.0f + c);
        move[static_cast<size_t>(k)] = (d * factor) * Y;
    }
    // Every CV of a run moves with its point; a closing run folded into the first point sits
    // at the end of the list.
    std::vector<bool> done(cvs.size(), false);
    for (int k = 0; k < m; ++k) {
        const PathPoint& p = q[static_cast<size_t>(k)];
        for (int i = p.first; i < p.first + p.count && i < static_cast<int>(cvs.size()); ++i) {
            out[static_cast<size_t>(i)] =
                cvs[static_cast<size_t>(i)] + move[static_cast<size_t>(k)];
            done[static_cast<size_t>(i)] = true;
        }
    }
    for (size_t i = 0; i < cvs.size(); ++i)
        if (!done[i]) out[i] = cvs[i] + move[0];
    return out;
}

}  // namespace orv
