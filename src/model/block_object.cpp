// Generating a block's walls, rounded or cut ends and end outlines from its profiles.
#include <algorithm>
#include <cmath>
#include <span>

#include "model/objects.h"

namespace orv {

namespace {

// Radii and thicknesses at or below this are treated as absent.
constexpr float kNoLength = 0.001f;

// The profile's points moved sideways by `d`, to the right of its direction of travel seen
// along -depth (outwards for a profile running anticlockwise on the screen). Coincident CVs
// form a corner and move together along its bisector by d / cos(half angle), so straight
// sides stay straight at distance d; elsewhere the factor 3 / (2 + cos) makes the curve, not
// only its control polygon, move by about d. The profile is taken as closed.
std::vector<Point3> offsetProfile(std::span<const Point3> p, const Point3& depth, float d) {
    const int n = static_cast<int>(p.size());
    // Runs of coincident points, the last run folded into the first when they meet.
    std::vector<int> runStart;
    for (int i = 0; i < n; ++i)
        if (i == 0 || !samePoint(p[i], p[i - 1])) runStart.push_back(i);
    std::vector<int> runOf(n);
    for (size_t r = 0; r < runStart.size(); ++r) {
        const int end = r + 1 < runStart.size() ? runStart[r + 1] : n;
        for (int i = runStart[r]; i < end; ++i) runOf[i] = static_cast<int>(r);
    }
    size_t runs = runStart.size();
    if (runs > 1 && samePoint(p[n - 1], p[0])) {
        for (int i = runStart[runs - 1]; i < n; ++i) runOf[i] = 0;
        --runs;
    }
    std::vector<int> count(runs, 0);
    for (int i = 0; i < n; ++i) ++count[runOf[i]];
    std::vector<Point3> out(p.begin(), p.end());
    if (runs < 2) return out;  // every point on one spot: no direction to move in
    std::vector<Point3> moved(runs);
    for (size_t r = 0; r < runs; ++r) {
        const Point3 at = p[runStart[r]];
        const Point3 prev = p[runStart[(r + runs - 1) % runs]];
        const Point3 next = p[runStart[(r + 1) % runs]];
        const Point3 tin = normalize(at - prev), tout = normalize(next - at);
        const Point3 z = normalize(tin + tout);
        const Point3 y = normalize(cross(z, depth));
        const float c = std::max(dot(tin, tout), -0.866f);
        const float factor = count[r] > 1 ? std::sqrt(2.0f / (1.0f + c)) : 3.0f / (2.0f + c);
        moved[r] = at + d * factor * y;
    }
    for (int i = 0; i < n; ++i) out[i] = moved[runOf[i]];
    return out;
}

}  // namespace

void BlockObject::generate() {
    generatedSides.clear();
    generatedEnds.clear();
    const uint32_t h = axes[0], v = axes[1], dAxis = axes[2];
    if (h > 2 || v > 2 || dAxis > 2 || h == v || h == dAxis || v == dAxis) return;
    // Towards the viewer of the standard front, right and top views.
    const float s = dAxis == 1 ? -1.0f : 1.0f;
    const bool backRound = backEnd != kSharp, frontRound = frontEnd != kSharp;
    float r = radius;
    // A negative radius would put the wall before the back face; it counts as none.
    if ((!backRound && !frontRound) || !(r >= kNoLength)) r = 0.0f;
    const float B = backRound ? r : 0.0f, F = frontRound ? r : 0.0f;
    const float T = thickness;
    Point3 depth{};
    depth[dAxis] = s;

    // A profile point's across and up coordinates at depth z.
    auto at = [&](const Point3& p, float z) {
        Point3 q{};
        q[h] = p[h];
        q[v] = p[v];
        q[dAxis] = s * z;
        return q;
    };
    auto lerp = [](const Point3& a, const Point3& b, float t) { return a + t * (b - a); };

    size_t first = 0;
    for (const Piece& piece : pieces) {
        const size_t n = piece.pointCount;
        if (first + n > points.size()) break;
        std::span<const Point3> P(points.data() + first, n);
        first += n;
        if (n < 3) continue;
        const uint32_t res = std::min<uint32_t>(piece.tag, kMaxEvaluationResolution);
        std::vector<Point3> flat(n);
        for (size_t i = 0; i < n; ++i) flat[i] = at(P[i], 0.0f);
        const std::vector<Point3> E = r > 0.0f ? offsetProfile(flat, depth, r) : flat;

        // One row per depth, each row the whole profile that fraction of the way from P to E.
        auto surface = [&](std::initializer_list<float> towardsE,
                           std::initializer_list<float> depths) {
            auto sf = std::make_unique<SurfaceObject>();
            std::vector<Point3> net;
            auto d = depths.begin();
            for (float t : towardsE) {
                for (size_t i = 0; i < n; ++i) net.push_back(at(lerp(flat[i], E[i], t), *d));
                ++d;
            }
            sf->rows = static_cast<uint32_t>(towardsE.size());
            sf->columns = static_cast<uint32_t>(n);
            sf->setCvs(std::move(net));
            sf->columnClosed = 1;
            sf->columnResolution = sf->columnResolution2 = res;
            sf->rowResolution = sf->rowResolution2 = towardsE.size() == 2 ? 0 : 4;
            sf->orientation = reversed ? 1 : -1;
            generatedSides.append(std::move(sf));
        };
        if (T > kNoLength) surface({1, 1}, {B, B + T});
        if (B > 0.0f && backEnd == kFillet)
            surface({0, 0.25f, 0.75f, 1, 1}, {0, 0, 0.25f * B, 0.75f * B, B});
        if (B > 0.0f && backEnd == kChamfer) surface({0, 1}, {0, B});
        const float W = B + T;
        if (F > 0.0f && frontEnd == kFillet)
            surface({1, 1, 0.75f, 0.25f, 0}, {W, W + 0.25f * F, W + 0.75f * F, W + F, W + F});
        if (F > 0.0f && frontEnd == kChamfer) surface({1, 0}, {W, W + F});

        auto outline = [&](bool useP, float z) {
            auto c = std::make_unique<CurveObject>();
            std::vector<Point3> cvs(n);
            for (size_t i = 0; i < n; ++i) cvs[i] = at(useP ? flat[i] : E[i], z);
            c->setCvs(std::move(cvs));
            c->closed = 1;
            c->resolution = res;
            generatedEnds.append(std::move(c));
        };
        outline(backRound, 0.0f);
        outline(frontRound, W + F);
    }
}

}  // namespace orv
