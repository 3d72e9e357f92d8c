/*
 * Measures with drags in a view: each drag runs from the current start point to a snapped point on
 * the view's plane through it, and every move shows DX, DY, DZ, the distance, the screen angle and
 * DA on the status line and toggles the drawn segment. A release makes the end the next start and
 * stores the reversed direction of that leg, so DA on the next leg is its signed angle from the
 * way back along the previous one.
 */
#include "ops/measure.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/ui_strings.h"
#include "view/snapping.h"
#include "view/view_camera.h"

namespace orv {

float measureAngle(const Point3& start, const Point3& end, const ViewAxes& axes) {
    const Point3 d = end - start;
    const float right = static_cast<float>(axes.sign[0]) * d[axes.axis[0]];
    const float up = static_cast<float>(axes.sign[1]) * d[axes.axis[1]];
    // The screen right and up parts of the vector with the view's signs, in degrees from -180 to
    // 180: a vector straight up gives 90.
    return std::atan2(up, right) * 180.0f / std::numbers::pi_v<float>;
}

float angleTurned(float a, float b) {
    float d = a - b;
    // Wraps the difference into (-180, 180]: a = 170 and b = -170 give 340, which becomes -20.
    if (d > 180.0f)
        d -= 360.0f;
    else if (d <= -180.0f)
        d += 360.0f;
    return d;
}

std::string measureStatusText(const MeasureState& s, std::string_view distanceWord) {
    const Point3 d = s.end - s.start;
    const double distance = std::sqrt(double{d.x} * d.x + double{d.y} * d.y + double{d.z} * d.z);
    char text[512];
    std::snprintf(text, sizeof text,
                  "    DX %8.7g    DY %8.7g    DZ %8.7g     %s = %8.7g    %s = %8.7g    %s = %8.7g",
                  double{d.x}, double{d.y}, double{d.z}, std::string(distanceWord).c_str(),
                  distance, "Angle", double{s.angle}, "DA",
                  double{angleTurned(s.angle, s.previousAngle)});
    return text;
}

void MeasureOperation::track(int x, int y) {
    OperationView* v = host().currentView();
    if (!v) return;
    ViewCamera& cam = v->camera();
    cam.applyCamera();
    // In the view's plane through the start point: the depth stays the start's.
    state_.end = snapInPlane(cam, host().snap, state_.start, x, y);
    state_.angle = measureAngle(state_.start, state_.end, cam.axes());
    host().showStatus(measureStatusText(state_, host().text(msg::kDistance)));
    host().refreshFeedbackAllViews(feedback::kToggle);
}

void MeasureOperation::onLeftDown(int, int x, int y) {
    dragging_ = true;
    track(x, y);
}

void MeasureOperation::onMouseMove(int, int x, int y) {
    if (dragging_) track(x, y);
}

void MeasureOperation::onLeftUp(int, int x, int y) {
    if (!dragging_) return;
    track(x, y);
    dragging_ = false;
    state_.start = state_.end;
    // Going straight on then gives DA 180. A previous leg at 0 and a new one at 90 give 90 -
    // (-180) = 270, which wraps to -90.
    state_.previousAngle = state_.angle - 180.0f;
}

void MeasureOperation::drawFeedback(LineRenderer& renderer, int) {
    renderer.beginPrimitive(primitive::kOpen);
    renderer.vertex(state_.start);
    renderer.vertex(state_.end);
    renderer.endPrimitive();
}

bool startMeasuring(Interaction& interaction) {
    // Without a current view nothing is installed and the caller gets false.
    if (!interaction.currentView()) return false;
    interaction.installCommand(std::make_unique<MeasureOperation>(interaction));
    interaction.showStatusId(msg::kMeasuringDistance);
    return true;
}

}  // namespace orv
