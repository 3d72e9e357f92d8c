/*
 * Moves the faces of a box, held as two caller-owned corners, by pointer drags in a view. start()
 * finds which faces the press catches, track() computes candidate corners in p1_/p2_ and reports
 * whether they differ from the current ones, and commit() writes them back. The caller's corners
 * therefore change only on commit. A right-button press instead prepares the corners sorted per
 * axis, and the following track() reports that once.
 */
#include "ops/box_drag.h"

#include <algorithm>
#include <cmath>

#include "view/line_renderer.h"
#include "view/snapping.h"
#include "view/view_camera.h"

namespace orv {

BoxDragOperation::BoxDragOperation(Interaction& host, Point3& corner1, Point3& corner2, int command,
                                   std::function<void()> changed)
    : DialogDragOperation(host, command, std::move(changed)),
      c1_(corner1),
      c2_(corner2),
      p1_(corner1),
      p2_(corner2) {}

void BoxDragOperation::start(ViewCamera& camera, int button, int x, int y) {
    // Reset on each press; the depth axis is never caught, so held_ along it stays -1.
    held_ = {-1, -1, -1};
    p1_ = c1_;
    p2_ = c2_;
    if (button == 1) {
        // The right button finishes: the corners in order, whatever the drags made of them.
        for (int k = 0; k < 3; ++k) {
            p1_[k] = std::min(c1_[k], c2_[k]);
            p2_[k] = std::max(c1_[k], c2_[k]);
        }
        sorting_ = true;
        changeValues(camera, x, y);
        return;
    }
    const int depth = axes_.axis[2];
    // Starting from the centre keeps the grab point on the plane through the box's middle along
    // the depth axis.
    grab_ = (c1_ + c2_) * 0.5f;
    camera.screenToPlane(depth, float(x), float(y), grab_);
    const Point3 a = camera.project(c1_), b = camera.project(c2_);
    const float px[2] = {float(x), float(y)};
    for (int s = 0; s < 2; ++s) {
        const int k = axes_.axis[s];
        // The face at corner i's coordinate along k shows as a line across screen axis s;
        // the pointer must also lie along the box's other screen extent.
        const int o = 1 - s;
        const float lo = std::min(a[o], b[o]) - kCatchPixels,
                    hi = std::max(a[o], b[o]) + kCatchPixels;
        if (px[o] < lo || px[o] > hi) continue;
        // These are the distances along screen axis s to both corners' projections; within
        // kCatchPixels the nearer face is caught, with a tie going to corner 1. Example: pointer
        // at 102, corners at 100 and 180, so d1 = 2 catches the corner-1 face.
        const float d1 = std::fabs(px[s] - a[s]), d2 = std::fabs(px[s] - b[s]);
        if (std::min(d1, d2) > kCatchPixels) continue;
        held_[k] = d1 <= d2 ? 0 : 1;
    }
}

bool BoxDragOperation::track(ViewCamera& camera, int x, int y) {
    if (sorting_) {
        // The sorted corners count as one change; a later track() with nothing held returns false.
        sorting_ = false;
        return !(p1_ == c1_) || !(p2_ == c2_);
    }
    if (held_ == std::array<int, 3>{-1, -1, -1}) return false;
    Point3 at = grab_;
    camera.screenToPlane(axes_.axis[2], float(x), float(y), at);
    const float step = currentSnapStep(camera, host().snap);
    // New values start from the committed corners, not the last candidates, so each call puts the
    // held faces where the pointer is now.
    Point3 n1 = c1_, n2 = c2_;
    for (int k = 0; k < 3; ++k) {
        if (held_[k] < 0) continue;
        float v = at[k];
        // Example with step 0.5: v = 1.26 becomes round(2.52) * 0.5 = 1.5. Adding 0.0f turns a
        // rounded -0.0 into +0.0.
        if (step > 0) v = std::round(v / step) * step;
        (held_[k] == 0 ? n1 : n2)[k] = v + 0.0f;
    }
    p1_ = n1;
    p2_ = n2;
    return !(p1_ == c1_) || !(p2_ == c2_);
}

void BoxDragOperation::commit() {
    // This is the only place the caller's corners are written.
    c1_ = p1_;
    c2_ = p2_;
}

BoundingBox BoxDragOperation::feedbackBounds() const {
    BoundingBox b;
    b.grow(c1_);
    b.grow(c2_);
    return b;
}

void BoxDragOperation::drawFeedback(LineRenderer& r, int) {
    const Point3 lo{std::min(c1_.x, c2_.x), std::min(c1_.y, c2_.y), std::min(c1_.z, c2_.z)};
    const Point3 hi{std::max(c1_.x, c2_.x), std::max(c1_.y, c2_.y), std::max(c1_.z, c2_.z)};
    auto corner = [&](int i) {
        // Bits 0, 1 and 2 of i choose hi for x, y and z; corner 5 is (hi.x, lo.y, hi.z).
        return Point3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    };
    // The twelve edges: between corners that differ in one bit.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) {
                r.beginPrimitive(primitive::kOpen);
                r.vertex(corner(i));
                r.vertex(corner(i | bit));
                r.endPrimitive();
            }
}

}  // namespace orv
