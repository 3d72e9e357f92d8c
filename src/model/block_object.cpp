// Generating a block's walls, rounded or cut ends and end outlines from its profiles.
#include <algorithm>
#include <cmath>
#include <span>

#include "kernel/path_polygon.h"
#include "model/objects.h"

namespace orv {

namespace {

// Radii and thicknesses at or below this are treated as absent.
constexpr float kNoLength = 0.001f;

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
    Point3 depth{}, horizontal{};
    depth[dAxis] = s;
    horizontal[h] = 1.0f;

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
        // The inset is the offset curve's: to the right of the profile's direction of travel
        // seen along -depth, outwards for a profile running anticlockwise on the screen.
        std::vector<Point3> E = flat;
        if (r > 0.0f) {
            std::vector<Point3> inset = offsetControlPolygon(flat, true, r, depth, horizontal);
            if (!inset.empty()) E = std::move(inset);  // else every point lies on one spot
        }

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
