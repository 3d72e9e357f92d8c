#pragma once
// Measure distance: press in a view to set the end point, drag to move it, release to make it
// the start of the next segment. The status line shows the segment's components, length,
// direction in the view and the angle turned from the previous segment.
#include <string>

#include "kernel/point3.h"
#include "kernel/view_axes.h"
#include "ops/operation.h"

namespace orv {

// Start and end of the current segment (model coordinates) and the angles in degrees: the
// segment's own, and the previous segment's turned by 180 degrees, so that their difference
// is the turn at the common point.
struct MeasureState {
    Point3 start{0, 0, 0};
    Point3 end{0, 0, 0};
    float angle = 0.0f;
    float previousAngle = 0.0f;
};

// The segment's direction in the view's plane: atan2 of its components along the view's up
// and right axes, in degrees.
float measureAngle(const Point3& start, const Point3& end, const ViewAxes& axes);
// a - b brought into (-180, 180] by adding or subtracting 360 once.
float angleTurned(float a, float b);
// "    DX ...    DY ...    DZ ...     Distance = ...    Angle = ...    DA = ...".
std::string measureStatusText(const MeasureState& s, std::string_view distanceWord);

class MeasureOperation final : public Operation {
  public:
    explicit MeasureOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::MeasureDistance; }
    void onLeftDown(int flags, int x, int y) override;
    void onMouseMove(int flags, int x, int y) override;
    void onLeftUp(int flags, int x, int y) override;
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;

    const MeasureState& state() const { return state_; }

  private:
    void track(int x, int y);

    MeasureState state_;
    bool dragging_ = false;
};

// Installs the operation in the current view and shows "Measuring distance...". False when
// there is no view to measure in.
bool startMeasuring(Interaction& interaction);

}  // namespace orv
