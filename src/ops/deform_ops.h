#pragma once
// Bend, taper, skew, twist and whirl with the mouse. Each is installed as the default
// operation: it copies the geometry it may change once, when it starts, and every drag turns
// the pointer's travel along one world axis into the scalar k and derives the whole deformed
// geometry from those originals again. All drags of one operation become a single undo step
// when the operation ends.
//
// Deformations are defined about the world origin along three world axes fixed by the first
// drag: U the axis the drag moves along, W the view's depth axis, V the remaining one. There
// is no normalisation by the selection's size: the same k bends a part far from the origin
// more than one near it.
//
// Invariants: with k = 0 every collected value is exactly its original (restored, never
// recomputed); while k != 0 every collected value is the kind's formula of its original, so
// no rounding accumulates over drags.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/matrix4.h"
#include "kernel/point3.h"
#include "ops/operation.h"

namespace orv {

class ModelObject;

enum class DeformKind {
    Bend,
    BendTwoSides,
    Taper,
    TaperTwoSides,
    ScaledTaper,
    ScaledTaperTwoSides,
    Skew,
    SkewTwoSides,
    Twist,
    SkewTwist,
    Whirl,
};

// The command of each kind (6000-6010) and back; nullopt-like false for other commands.
CommandId deformCommand(DeformKind kind);
bool deformKindOf(CommandId command, DeformKind& kind);
// "Bending", "Tapering (Two sides)", ...: what the status line calls the running kind.
const char* deformName(DeformKind kind);

// The world axes of a deformation and the sense of U against W.
struct DeformAxes {
    int u = 0, v = 2, w = 1;
    // +1 when u == (w + 1) % 3, -1 when u == (w + 2) % 3.
    int orientation = 1;
    // The axes for a first drag along `u` in a view of depth axis `w` (u != w).
    static DeformAxes from(int u, int w);
};

// The kind's formula for one point with parameter k. k = 0 is the identity for every kind;
// the bends and scaled tapers, whose formulas divide by k, are only called with k != 0.
Point3 deformPoint(DeformKind kind, float k, const DeformAxes& axes, const Point3& p);
// The kind's formula for a frame (rows 0-2 the axes, row 3 the origin): bends and whirl turn
// the axes with the material around the origin, the others only move the origin.
Matrix4 deformFrame(DeformKind kind, float k, const DeformAxes& axes, const Matrix4& m);
// The change of k for a snapped drag of `d` along U with c = 0.5 / coarse snap step. Bends
// grow with the square of the zoom only up to a limit, tapers and skews further.
float deformStep(DeformKind kind, float d, float c);

// What a deform operation changes, gathered once from the document: points deformed one by
// one, frames deformed as frames, points carried rigidly by a frame (non-deformable objects,
// children of a non-deformable Boolean) and child frames carried by a parent frame.
class DeformTargets {
  public:
    struct FreePoint {
        Point3 original;
        Point3* target;
    };
    struct Frame {
        Matrix4 original;
        Matrix4* target;
    };
    struct Carried {
        Point3 original;
        Point3* target;
        size_t frame;
    };
    struct CarriedFrame {
        Matrix4 original;
        Matrix4* target;
        size_t frame;
    };

    // Every object in state 0 or 1 on a visible layer: selected deformable ones point by point,
    // the picked CVs of unselected ones, selected non-deformable and placed objects through
    // their frames. T-lines and hidden or deleted objects never take part.
    void collect(ModelObject& object, bool selected, long parent, ModelObject& top);
    // Re-derives everything from the originals with parameter k.
    void apply(DeformKind kind, float k, const DeformAxes& axes);
    // The same with any formula: free points through `point`, frames through `frame`, and
    // what the frames carry by how their frame moved.
    void applyWith(const std::function<Point3(const Point3&)>& point,
                   const std::function<Matrix4(const Matrix4&)>& frame);
    // The original points, free and carried; the frames' origins when there are none.
    void forEachOriginalPoint(const std::function<void(const Point3&)>& f) const;

    bool empty() const { return free_.empty() && frames_.empty(); }
    size_t pointCount() const { return free_.size() + carried_.size(); }
    // The top-level objects that own a collected value, in document order: the ones a commit
    // records.
    const std::vector<ModelObject*>& touched() const { return touched_; }

  private:
    void touch(ModelObject& top);

    std::vector<FreePoint> free_;
    std::vector<Frame> frames_;
    std::vector<Carried> carried_;
    std::vector<CarriedFrame> carriedFrames_;
    std::vector<ModelObject*> touched_;
};

class DeformOperation final : public Operation {
  public:
    // Collects from the document of the interaction's current view.
    DeformOperation(Interaction& host, DeformKind kind);

    CommandId commandId() const override { return deformCommand(kind_); }
    void onLeftDown(int flags, int x, int y) override;
    void onLeftUp(int flags, int x, int y) override;
    void onMouseMove(int flags, int x, int y) override;
    // The right button does nothing here, not even finish like a double click.
    void onRightDown(int, int, int) override {}
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;
    // Undo and Redo act on k alone while the operation runs.
    void undo() override;
    void redo() override;
    // Records the deformation as one step of the document's history.
    void finish() override;
    // Closing the last view of the document commits what was deformed and lets go of it.
    void viewClosing(OperationView& closing) override;

    // "Bending...   %8.7g" with k.
    std::string parameterText() const;

    DeformKind kind() const { return kind_; }
    bool axesDecided() const { return decided_; }
    const DeformAxes& axes() const { return axes_; }
    float k() const { return k_; }
    const DeformTargets& targets() const { return targets_; }
    // Sets k and re-derives the geometry, as a drag would (benchmarks, tests); the axes must
    // be decided first, or are taken as given.
    void setParameter(float k, const DeformAxes& axes);

  private:
    void applyAll();
    void showParameter();
    ViewCamera* dragCamera() const;

    DeformKind kind_;
    DeformTargets targets_;
    Document* doc_ = nullptr;
    OperationView* dragView_ = nullptr;
    bool dragging_ = false;
    bool decided_ = false;
    bool interactive_ = false;
    bool committed_ = false;
    DeformAxes axes_;
    int dragDepthAxis_ = 1;
    Point3 anchor_{0, 0, 0};
    Point3 offset_{0, 0, 0};
    Point3 lastOffset_{0, 0, 0};
    float k_ = 0.0f;
    float kAtDragStart_ = 0.0f;
    float kRedo_ = 0.0f;
};

// Starts one of the eleven deform commands (6000-6010) as the default operation, which ends
// any running command, and shows its parameter. nullptr for any other command or without a
// current view.
DeformOperation* startDeformOperation(Interaction& interaction, CommandId command);

}  // namespace orv
