/*
 * Turns pointer positions into model points: snapped to the grid in the view plane, read from a
 * depth image, or formatted for the status line. During a track drag snapPointer keeps state in
 * SnapState between calls. A non-track call sets the anchor, later track calls hold one coordinate
 * to it, and the lock state moves from none to tentative to locked.
 */
#include "view/snapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ui_strings.h"
#include "view/view_camera.h"

namespace orv {

namespace {

// Rounds to the nearest multiple of step; 2.26 with step 0.25 gives floor(9.54) * 0.25 = 2.25. A
// step that is zero, negative or NaN leaves v unchanged.
float roundTo(float v, float step) {
    if (!(step > 0.0f)) return v;
    return std::floor(v / step + 0.5f) * step;
}

}  // namespace

int SnapState::toggleFine() {
    // Switches between the two factors and returns the message id for the new one.
    fineFactor = fine() ? kCoarse : kFine;
    return fine() ? msg::kFineSnapping : msg::kCoarseSnapping;
}

float currentSnapStep(const ViewCamera& camera, const SnapState& snap) {
    return camera.snapStep * snap.fineFactor;
}

SnapResult snapPointer(const ViewCamera& camera, SnapState& snap, int x, int y, int mode) {
    const ViewAxes axes = camera.axes();
    const int r = axes.axis[0], u = axes.axis[1], d = axes.axis[2];
    Point3 p{0, 0, 0};
    camera.screenToPlane(d, float(x), float(y), p);
    // The point lies in the view plane through the origin, so its depth coordinate is set to zero
    // before rounding.
    p[d] = 0.0f;
    const float step = currentSnapStep(camera, snap);
    for (int i = 0; i < 3; ++i) p[i] = roundTo(p[i], step);

    if (mode != snapmode::kTrack) {
        snap.anchor = p;
        snap.lockState = kNoLock;
        return {p, snap.lockState};
    }
    // Once locked, only the locked axis follows the pointer; the other in-plane coordinate stays
    // at the anchor.
    if (snap.lockState >= 0) {
        if (snap.lockState == u)
            p[r] = snap.anchor[r];
        else
            p[u] = snap.anchor[u];
        return {p, snap.lockState};
    }
    const Point3 delta = p - snap.anchor;
    // The axis with the larger movement is the candidate, with ties going to r. With a coarse step
    // of 1, a move of 1.5 stores -(candidate + 1), a tentative lock; a move of 2 locks the axis.
    int candidate;
    if (std::fabs(delta[u]) <= std::fabs(delta[r])) {
        candidate = r;
        p[u] = snap.anchor[u];
    } else {
        candidate = u;
        p[r] = snap.anchor[r];
    }
    // The coarse step decides, so that fine snapping does not lock a drag any sooner.
    if (std::fabs(delta[candidate]) < 2.0f * camera.snapStep)
        snap.lockState = -(candidate + 1);
    else
        snap.lockState = candidate;
    return {p, snap.lockState};
}

Point3 snapInPlane(const ViewCamera& camera, const SnapState& snap, const Point3& point, int x,
                   int y) {
    const int d = camera.axes().axis[2];
    Point3 p = point;
    camera.screenToPlane(d, float(x), float(y), p);
    const float step = currentSnapStep(camera, snap);
    for (int i = 0; i < 3; ++i)
        if (i != d) p[i] = roundTo(p[i], step);
    // Only the in-plane coordinates follow the pointer; depth stays that of the given point.
    p[d] = point[d];
    return p;
}

std::optional<Point3> surfacePoint(const ViewCamera& camera, const DepthImage& depth, int x,
                                   int y) {
    // With no depth reader or an empty image there is no point.
    if (depth.width <= 0 || depth.height <= 0 || !depth.windowDepth) return std::nullopt;
    // Pointer positions outside the image read the nearest edge pixel.
    const int cx = std::clamp(x, 0, depth.width - 1), cy = std::clamp(y, 0, depth.height - 1);
    const float z = depth.windowDepth(cx, cy);
    // A non-finite depth means no surface to read there.
    if (!std::isfinite(z)) return std::nullopt;
    Point3 p = camera.unproject({float(cx), float(cy), z});
    for (int i = 0; i < 3; ++i) p[i] = roundTo(p[i], 0.001f);
    return p;
}

std::string coordinateStatus(const Point3& p) {
    char buf[96];
    // snprintf cuts the text to fit the 96-byte buffer.
    std::snprintf(buf, sizeof buf, "    X %8.4g    Y %8.4g    Z %8.4g", double(p.x), double(p.y),
                  double(p.z));
    return buf;
}

}  // namespace orv
