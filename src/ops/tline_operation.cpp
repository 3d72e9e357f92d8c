/*
 * Places T-lines by dragging. A left press anchors the snapper at the pointer, and moves during
 * the drag snap in tracking mode, creating the line once the snap locks onto an axis. The release
 * adds the line to the document. The line lives in line_ until it is added or dropped, and
 * anchored_ lets tracking run only between press and release.
 */
#include "ops/tline_operation.h"

#include <cstdio>

#include "model/document.h"
#include "view/line_renderer.h"
#include "view/snapping.h"
#include "view/view_camera.h"

namespace orv {

// The axis is taken modulo 3 to pick its letter, and %g prints the coordinate briefly: axis 0 and
// 12.5 give "    X  12.5".
std::string tlineStatusText(int axis, float coordinate) {
    char text[64];
    std::snprintf(
        text, sizeof text, "    %c  %g", "XYZ" [axis % 3], double { coordinate });
    return text;
}

void TLineOperation::anchor(int x, int y) {
    OperationView* v = host().currentView();
    if (!v) return;
    v->camera().applyCamera();
    snapPointer(v->camera(), host().snap, x, y, snapmode::kAnchor);
    anchored_ = true;
}

void TLineOperation::onLeftDown(int flags, int x, int y) {
    // A left press while the right button is held does not anchor.
    if (flags & keyflag::kRight) return;
    anchor(x, y);
}

void TLineOperation::onMouseMove(int flags, int x, int y) {
    if (!anchored_ || !(flags & keyflag::kLeft) || (flags & keyflag::kRight)) return;
    OperationView* v = host().currentView();
    if (!v) return;
    v->camera().applyCamera();
    const SnapResult r = snapPointer(v->camera(), host().snap, x, y, snapmode::kTrack);
    // Only lock states 0 to 2, one per world axis, are used; any other state leaves the line as it
    // was.
    if (r.lockState < 0 || r.lockState > 2) return;
    if (!line_) {
        line_ = std::make_unique<TLineObject>();
        // The axis is fixed when the line is created; later moves only shift its origin.
        line_->axis = static_cast<uint32_t>(r.lockState);
    }
    line_->axisFrame = Matrix4::translation(r.point.x, r.point.y, r.point.z);
    host().showStatus(tlineStatusText(static_cast<int>(line_->axis), r.point[line_->axis]));
    host().refreshFeedbackAllViews(feedback::kToggle);
}

void TLineOperation::onLeftUp(int, int, int) {
    anchored_ = false;
    // A release without a locked drag adds nothing; without a document the pending line is
    // dropped.
    if (!line_) return;
    Document* doc = document();
    if (!doc) {
        line_.reset();
        return;
    }
    doc->beginStep();
    // addObject takes the line, leaving line_ empty for the next drag.
    ModelObject* added = doc->addObject(std::move(line_), true);
    added->state = objstate::kNormal;
    host().redrawAllViews();
}

void TLineOperation::onRightDown(int flags, int, int) {
    // Drops the line only while the left button is also held.
    if (!(flags & keyflag::kLeft) || !line_) return;
    line_.reset();
    host().refreshFeedbackAllViews(feedback::kToggle);
}

void TLineOperation::onRightUp(int flags, int x, int y) {
    if (flags & keyflag::kLeft) anchor(x, y);
}

void TLineOperation::drawFeedback(LineRenderer& renderer, int) {
    if (!line_) return;
    // A cross in the plane through its position, 10 mm each way.
    const int a = static_cast<int>(line_->axis);
    // Row 3 of the frame holds the translation set in onMouseMove.
    const Point3 at = line_->axisFrame.row(3);
    for (int k = 1; k <= 2; ++k) {
        Point3 d{};
        // d runs 10 along each of the two other axes in turn, giving a cross of two strokes 20
        // long.
        d[(a + k) % 3] = 10.0f;
        renderer.beginPrimitive(primitive::kOpen);
        renderer.vertex(at - d);
        renderer.vertex(at + d);
        renderer.endPrimitive();
    }
}

bool startTLines(Interaction& interaction) {
    if (!interaction.currentView()) return false;
    interaction.installCommand(std::make_unique<TLineOperation>(interaction));
    return true;
}

}  // namespace orv
