/*
 * Turns pointer drags in a view into the values of an open dialog and draws a preview of them. A
 * press goes through DialogDragOperation::press, which records the button and view, takes that
 * view's axes and calls the subclass's start(). Each later move in the same view calls track(),
 * which works the values out in a pending copy; only when they differ is the preview erased, the
 * copy stored by commit(), the preview redrawn and the dialog called back. The arrow kinds share a
 * start point and a vector on the view's plane, while Revolve measures screen angles about the
 * world origin.
 */
#include "ops/dialog_drag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "view/snapping.h"
#include "view/view_camera.h"

namespace orv {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// The arrow head: its strokes' length in pixels and their angle to the shaft.
constexpr float kHeadPixels = 10.0f;
constexpr double kHeadDegrees = 25.0;

// The pointer on the plane through the world origin facing the viewer, unrounded.
Point3 originPlanePoint(const ViewCamera& camera, int x, int y) {
    const int d = camera.axes().axis[2];
    Point3 p{0, 0, 0};
    camera.screenToPlane(d, float(x), float(y), p);
    // Pins the depth coordinate to 0, so the point lies on the plane through the origin whatever
    // depth screenToPlane left there.
    p[d] = 0.0f;
    return p;
}

// One open primitive of two vertices, so each stroke stands alone and nothing joins it to the
// next.
void segment(LineRenderer& r, const Point3& a, const Point3& b) {
    r.beginPrimitive(primitive::kOpen);
    r.vertex(a);
    r.vertex(b);
    r.endPrimitive();
}

// A vector's arrow from `start` to `tip`; the head in pixels, so that it reads the same in
// every view and at every zoom.
void arrow(LineRenderer& renderer, OperationView* view, const Point3& start, const Point3& tip) {
    segment(renderer, start, tip);
    if (!view) return;
    const ViewCamera& cam = view->camera();
    const Point3 a = cam.project(start), b = cam.project(tip);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // No head when the shaft is shorter than one pixel on screen; the negated test also skips a
    // NaN length.
    if (!(len >= 1.0f)) return;
    const float ux = dx / len, uy = dy / len;
    for (double side : {kHeadDegrees, -kHeadDegrees}) {
        const float c = static_cast<float>(std::cos(side * kDegree));
        const float s = static_cast<float>(std::sin(side * kDegree));
        // The shaft's screen direction turned by ±25 degrees, reversed and scaled to 10 pixels.
        // For a shaft pointing right (ux 1, uy 0) the strokes end at about (-9.06, -4.23) and
        // (-9.06, +4.23) from the tip, which are then unprojected at the tip's screen depth.
        const float hx = -(ux * c - uy * s) * kHeadPixels, hy = -(ux * s + uy * c) * kHeadPixels;
        segment(renderer, tip, cam.unproject({b.x + hx, b.y + hy, b.z}));
    }
}

}  // namespace

double screenAngle(const Point3& p, const ViewAxes& axes) {
    const double h = double(p[axes.axis[0]]) * axes.sign[0];
    const double v = double(p[axes.axis[1]]) * axes.sign[1];
    const double a = std::atan2(v, h) / kDegree;
    // atan2 gives -180 only for a point straight to the left with a negative zero vertical part;
    // mapping it to 180 keeps the range open at -180.
    return a <= -180.0 ? a + 360.0 : a;
}

Point3 screenPoint(double degrees, double radius, const ViewAxes& axes) {
    Point3 p{0, 0, 0};
    // The inverse of screenAngle; the depth axis stays 0.
    p[axes.axis[0]] = static_cast<float>(axes.sign[0] * radius * std::cos(degrees * kDegree));
    p[axes.axis[1]] = static_cast<float>(axes.sign[1] * radius * std::sin(degrees * kDegree));
    return p;
}

Point3 screenToWorld(const Point3& screen, const ViewAxes& axes) {
    Point3 w{0, 0, 0};
    // Screen component k goes to world axis axis[k] with that axis's sign, including the depth (k
    // = 2).
    for (int k = 0; k < 3; ++k) w[axes.axis[k]] = float(axes.sign[k]) * screen[k];
    return w;
}

// ---- DialogDragOperation ----

DialogDragOperation::DialogDragOperation(Interaction& host, int command,
                                         std::function<void()> changed)
    : Operation(host), command_(command), changed_(std::move(changed)) {
    // Without a current view the default ViewAxes are kept until the first press.
    if (OperationView* v = host.currentView()) axes_ = v->camera().axes();
}

DialogDragOperation::~DialogDragOperation() {
    host().forgetViewOperation(*this);
}

void DialogDragOperation::press(int button, int x, int y) {
    OperationView* v = host().currentView();
    // The same button again means its release was lost (the view closed under the drag):
    // the new press starts afresh. The other button during a drag is ignored.
    if ((dragging() && button_ != button) || !v) return;
    button_ = button;
    dragView_ = v;
    ViewCamera& cam = v->camera();
    // The preview is toggled off before axes_ and the start point change and toggled on after
    // them, so each toggle draws with the state the preview was drawn in. The camera is applied
    // again after the all-view refresh, before start() maps the pointer with it.
    cam.applyCamera();
    host().refreshFeedbackAllViews(feedback::kToggle);
    axes_ = cam.axes();
    cam.applyCamera();
    start(cam, button, x, y);
    host().refreshFeedbackAllViews(feedback::kToggle);
}

void DialogDragOperation::onMouseMove(int, int x, int y) {
    OperationView* v = host().currentView();
    // Moves in any view other than the one pressed in are ignored, since start() worked in that
    // view's camera.
    if (!dragging() || !v || v != dragView_) return;
    ViewCamera& cam = v->camera();
    cam.applyCamera();
    changeValues(cam, x, y);
}

void DialogDragOperation::changeValues(ViewCamera& camera, int x, int y) {
    // Unchanged values redraw nothing and do not call the dialog back.
    if (!track(camera, x, y)) return;
    host().refreshFeedbackAllViews(feedback::kToggle);
    commit();
    host().refreshFeedbackAllViews(feedback::kToggle);
    if (changed_) changed_();
}

void DialogDragOperation::onLeftUp(int, int, int) {
    // A release ends the drag only for the button that started it.
    if (button_ != 0) return;
    button_ = -1;
    dragView_ = nullptr;
}

void DialogDragOperation::onRightUp(int, int, int) {
    if (button_ != 1) return;
    button_ = -1;
    dragView_ = nullptr;
}

// ---- Arrow ----

void ArrowDragOperation::start(ViewCamera& camera, int button, int x, int y) {
    // The left button snaps in anchor mode; the right one takes the unsnapped point on the origin
    // plane.
    if (button == 0)
        start_ = snapPointer(camera, host().snap, x, y, snapmode::kAnchor).point;
    else
        start_ = originPlanePoint(camera, x, y);
}

Point3 ArrowDragOperation::dragged(const ViewCamera& camera, int x, int y) const {
    // end is seeded with start_, so screenToPlane begins from the start point's coordinates on the
    // plane of the view's depth axis.
    Point3 end = start_;
    camera.screenToPlane(axes_.axis[2], float(x), float(y), end);
    return end - start_;
}

void ArrowDragOperation::drawArrow(LineRenderer& renderer, const Point3& vector) {
    arrow(renderer, host().currentView(), start_, start_ + vector);
}

// ---- Extend ----

ExtendDragOperation::ExtendDragOperation(Interaction& host, ExtendArgs& args, int command,
                                         std::function<void()> changed)
    : ArrowDragOperation(host, command, std::move(changed)), args_(args), pending_(args) {}

bool ExtendDragOperation::track(ViewCamera& camera, int x, int y) {
    // Each move starts again from the dialog's values, so nothing from an earlier move builds up
    // in pending_.
    pending_ = args_;
    pending_.applyDrag(dragged(camera, x, y), axes_, currentSnapStep(camera, host().snap));
    // A component that rounds to nothing from below would show as "-0".
    for (double& e : pending_.edits) e += 0.0;
    return pending_.edits != args_.edits;
}

void ExtendDragOperation::commit() {
    args_ = pending_;
}

Point3 ExtendDragOperation::arrowTip() const {
    // The dialog stores the vector in screen terms; it is turned into world axes with the axes of
    // the last drag.
    return startPoint() + screenToWorld(args_.vector(), axes_);
}

void ExtendDragOperation::drawFeedback(LineRenderer& renderer, int) {
    drawArrow(renderer, screenToWorld(args_.vector(), axes_));
}

// ---- Facet offset ----

FacetOffsetDragOperation::FacetOffsetDragOperation(Interaction& host, FacetSolidArgs& args,
                                                   int command, std::function<void()> changed)
    : ArrowDragOperation(host, command, std::move(changed)), args_(args), pending_(args) {}

bool FacetOffsetDragOperation::track(ViewCamera& camera, int x, int y) {
    // The Extend dialog's rounding, in screen terms; then back to world axes in double, so
    // that a snapped 0.1 stays 0.1 in the dialog.
    ExtendArgs screen;
    screen.applyDrag(dragged(camera, x, y), axes_, currentSnapStep(camera, host().snap));
    double world[3] = {args_.x, args_.y, args_.z};
    for (int k = 0; k < 3; ++k)
        world[axes_.axis[k]] = k < 2 ? axes_.sign[k] * screen.edits[size_t(k)] + 0.0 : 0.0;
    pending_ = args_;
    pending_.x = world[0];
    pending_.y = world[1];
    pending_.z = world[2];
    return pending_.x != args_.x || pending_.y != args_.y || pending_.z != args_.z;
}

void FacetOffsetDragOperation::commit() {
    args_ = pending_;
}

void FacetOffsetDragOperation::drawFeedback(LineRenderer& renderer, int) {
    drawArrow(renderer, args_.offset());
}

// ---- Project Mapping ----

ProjMapDragOperation::ProjMapDragOperation(Interaction& host, ProjMapArgs& args, int command,
                                           std::function<void()> changed)
    : ArrowDragOperation(host, command, std::move(changed)), args_(args), pending_(args) {}

bool ProjMapDragOperation::track(ViewCamera& camera, int x, int y) {
    ExtendArgs screen;
    screen.applyDrag(dragged(camera, x, y), axes_, currentSnapStep(camera, host().snap));
    pending_ = args_;
    pending_.direction = ProjectDirection::Arbitrary;
    pending_.horizontal = screen.edits[0] + 0.0;  // never "-0" in the dialog
    pending_.vertical = screen.edits[1] + 0.0;
    pending_.inOut = 0.0;
    // A drag that finds the same numbers still counts as a change when the direction was not
    // Arbitrary before.
    return pending_.direction != args_.direction || pending_.horizontal != args_.horizontal ||
           pending_.vertical != args_.vertical || pending_.inOut != args_.inOut;
}

void ProjMapDragOperation::commit() {
    args_ = pending_;
}

void ProjMapDragOperation::drawFeedback(LineRenderer& renderer, int) {
    // Only the Arbitrary direction has an arrow to show.
    if (args_.direction != ProjectDirection::Arbitrary) return;
    drawArrow(
        renderer,
        screenToWorld({float(args_.horizontal), float(args_.vertical), float(args_.inOut)}, axes_));
}

// ---- Revolve ----

RevolveDragOperation::RevolveDragOperation(Interaction& host, RevolveArgs& args, int command,
                                           std::function<void()> changed)
    : DialogDragOperation(host, command, std::move(changed)), args_(args), pending_(args) {}

void RevolveDragOperation::start(ViewCamera& camera, int, int x, int y) {
    const Point3 p = originPlanePoint(camera, x, y);
    startAngle_ = screenAngle(p, axes_);
    radius_ = std::hypot(double(p[axes_.axis[0]]), double(p[axes_.axis[1]]));
}

bool RevolveDragOperation::track(ViewCamera& camera, int x, int y) {
    const Point3 q = originPlanePoint(camera, x, y);
    pending_ = args_;
    // The turned angle is the pointer's screen angle minus the pressed one: pressed at 30 and now
    // at 120 gives 90. When applyDrag returns false nothing changes.
    if (!pending_.applyDrag(screenAngle(q, axes_) - startAngle_)) return false;
    return pending_.number != args_.number || pending_.degree != args_.degree ||
           pending_.clockwise != args_.clockwise;
}

void RevolveDragOperation::commit() {
    args_ = pending_;
}

std::vector<Point3> RevolveDragOperation::rayEnds(double length) const {
    // The original and every copy: Number + 1 rays, the last closing a full revolution.
    const int copies = std::clamp(args_.number, 0, kMaxSweepCopies);
    std::vector<Point3> ends;
    ends.reserve(size_t(copies) + 1);
    for (int i = 0; i <= copies; ++i)
        ends.push_back(screenPoint(startAngle_ + i * args_.turn(), length, axes_));
    return ends;
}

void RevolveDragOperation::drawFeedback(LineRenderer& renderer, int) {
    double length = radius_;
    // The negated test also treats a NaN radius as not yet pressed.
    if (!(length > 0.0)) {
        // Before the first press: a length that shows well in the view being drawn.
        OperationView* v = host().currentView();
        if (!v) return;
        const ViewCamera& cam = v->camera();
        length = 0.5 * double(cam.halfHeight) / double(cam.zoom);
    }
    for (const Point3& end : rayEnds(length)) segment(renderer, Point3{0, 0, 0}, end);
}

// ---- installation ----

void openDialogDrag(Interaction& interaction, DialogDragOperation& op) {
    interaction.installViewOperation(op);
    // kDraw draws the first preview in every view.
    interaction.refreshFeedbackAllViews(feedback::kDraw);
}

void closeDialogDrag(Interaction& interaction, DialogDragOperation& op) {
    if (interaction.viewOperation() != &op) return;
    // The preview is erased before the operation is finished, while it is still the view operation
    // that draws it.
    interaction.refreshFeedbackAllViews(feedback::kEraseEnd);
    interaction.finishViewOperation();
}

}  // namespace orv
