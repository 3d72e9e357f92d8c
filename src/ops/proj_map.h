#pragma once
// Projection mapping: the shown geometry is moved along one direction until it meets a target
// curve or surface, the way a flat pattern drawn in the top view is laid onto a domed
// setting, or a row of stones is dropped onto a band.
//
// What moves is what a deform operation would change (see DeformTargets): selected objects
// point by point, non-deformable and placed objects carried whole by their frames, the picked
// CVs of unselected objects. The target never moves.
//
// Geometry, as this system settles it:
// - The direction is given in view axes and turned into world axes with the view's signs.
//   Positive "In / Out" points toward the viewer. Its *facing* side is the direction itself,
//   reversed for "Bottom" and "Left": the geometry lands on the side of the target that faces
//   it, i.e. every point's line (infinite both ways) takes the target's crossing farthest
//   along the facing direction. So "Top" lays a pattern onto the top of a dome whether the
//   pattern was drawn above it, below it or through it.
// - A surface target is its evaluated grid at its own resolutions. A curve target is swept
//   along the view's depth axis (along its vertical axis when the direction runs nearly
//   along the depth), so a direction within the view plane meets it where the view shows it.
// - "Superimpose": each point lands on the target, raised along the facing direction by its
//   height above the lowest collected point; a flat pattern lies exactly on the target and a
//   relief keeps its heights. Frames move their origin the same way and keep their turn.
// - "Just touch": each object moves rigidly along the direction, by the least travel that
//   brings one of its points onto the target (picked CVs of an unselected object move as one
//   group), so nothing is bent or sunk into the target.
// - "Keep surface sections": a selected surface moves section by section (each CV row
//   rigidly), a row by the travel of its centre ("Superimpose") or by its own touching travel
//   ("Just touch"), so the sections' shapes survive while the surface follows the target.
// - A point whose line misses the target stays where it is; the counts tell how many did.
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/point3.h"
#include "kernel/view_axes.h"
#include "ops/operation.h"

namespace orv {

class Document;
class LayerTable;
class ModelObject;

enum class ProjectDirection { Top, Bottom, Left, Right, Arbitrary };
enum class OffsetBase { Superimpose, JustTouch };

// Values of the "Project Mapping" dialog, kept for the run.
struct ProjMapArgs {
    ProjectDirection direction = ProjectDirection::Top;
    // The arbitrary vector in view axes: horizontal, vertical, toward the viewer.
    double horizontal = 0.0, vertical = 1.0, inOut = 0.0;
    OffsetBase base = OffsetBase::Superimpose;
    bool keepSections = false;

    // "Top", "Bottom", "Left", "Right", "Arbitrary", "Horizontal", "Vertical", "In / Out",
    // "Superimpose", "Just touch", "Keep surface sections".
    static const std::vector<DialogField<ProjMapArgs>>& fields();

    // The facing direction in world axes, unit length (see above). A vector too short to have
    // a direction (squared length below 0.001) counts as straight up the view.
    Point3 facing(const ViewAxes& axes) const;
};

// Every value the fields accept is usable: nothing to refuse.
Status validate(const ProjMapArgs& args);

struct ProjMapResult {
    int moved = 0;   // points and frames that met the target
    int missed = 0;  // points and frames whose line missed it (left where they were)
};

// Projects what is shown (apart from `target`) onto `target`, a curve or a surface; with
// `only`, just those objects. Records every object it changes into the caller's step; an
// object none of whose points meets the target is left alone and not recorded. A target
// that is neither, or has no geometry, moves nothing.
ProjMapResult projMapOnto(Document& doc, const LayerTable& layers, const ViewAxes& axes,
                          const ProjMapArgs& args, const ModelObject& target,
                          const std::vector<ModelObject*>* only = nullptr);

// Waits for a click on a curve or surface, projects onto it in one undo step, redraws and
// ends. A click on nothing keeps waiting.
class ProjMapOperation final : public Operation {
  public:
    ProjMapOperation(Interaction& host, ProjMapArgs args) : Operation(host), args_(args) {}
    CommandId commandId() const override { return CommandId::ProjMap; }
    void onLeftDown(int flags, int x, int y) override;

  private:
    ProjMapArgs args_;
};

}  // namespace orv
