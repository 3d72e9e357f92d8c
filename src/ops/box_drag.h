#pragma once
// The stock box of an NC program set by dragging its faces in a view ("Setup..."): a press
// within a few pixels of a face's edge, as an orthographic view shows the box, catches that
// face (two at a corner), and the drag moves it along the view's axes, rounded to the snap
// step. The right button puts the corners in order, lower corner first.
#include <array>
#include <functional>

#include "kernel/point3.h"
#include "ops/dialog_drag.h"

namespace orv {

class BoxDragOperation final : public DialogDragOperation {
  public:
    // Half size in pixels of the band around a face's edge that catches it.
    static constexpr float kCatchPixels = 4.0f;

    BoxDragOperation(Interaction& host, Point3& corner1, Point3& corner2, int command = 0,
                     std::function<void()> changed = {});
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;
    BoundingBox feedbackBounds() const override;

    // The face held along world axis k: -1 none, 0 the corner-1 face, 1 the corner-2 face.
    const std::array<int, 3>& held() const { return held_; }

  protected:
    void start(ViewCamera& camera, int button, int x, int y) override;
    bool track(ViewCamera& camera, int x, int y) override;
    void commit() override;

  private:
    Point3& c1_;
    Point3& c2_;
    Point3 p1_, p2_;
    std::array<int, 3> held_{-1, -1, -1};
    Point3 grab_;  // world point of the press, on the plane through the box's centre
    bool sorting_ = false;
};

}  // namespace orv
