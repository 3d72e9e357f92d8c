#pragma once
// UV mapping: the shown geometry is laid onto a target surface, or onto a ribbon along a
// target curve, taking two view axes as the target's parameter directions and the third as
// the distance along its normal — the way a flat pattern is bent onto a ring's band.
//
// What is mapped is what a deform operation would change: selected objects point by point
// (non-deformable ones and placed objects carried whole by their frames, which are set onto
// the surface), and the picked CVs of unselected objects. The target itself never moves.
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/bspline.h"
#include "kernel/matrix4.h"
#include "kernel/surface_grid.h"
#include "kernel/view_axes.h"
#include "ops/operation.h"

namespace orv {

class CurveObject;
class Document;
class LayerTable;
class ModelObject;
class SurfaceObject;

// Values of the UV-map dialog, kept for the run.
struct UvMapArgs {
    // "Horizontal" or "Vertical": which extent runs along the target's direction with more
    // CVs.
    bool horizontal = true;
    // Whether a direction has been chosen in this run: until then it is preset from the
    // extents when the dialog opens.
    bool directionChosen = false;
    double left = 0.0, right = 10.0, bottom = 0.0, top = 10.0;
    // "Auto mapping direction and extent": the mapped geometry's own extent and direction.
    bool autoExtent = false;
    // "Uniformly mapping onto curve": the extent along a curve target is spread by length
    // rather than span by span.
    bool uniform = false;
    // "Map onto ALL unpicked curves and surfaces" instead of ONE picked target.
    bool all = false;

    // "Horizontal", "Vertical", "Left", "Right", "Bottom", "Top",
    // "Auto mapping direction and extent", "Uniformly mapping onto curve",
    // "Map onto ONE curve or surface", "Map onto ALL unpicked curves and surfaces".
    static const std::vector<DialogField<UvMapArgs>>& fields();
};

Status validate(const UvMapArgs& args);

// A target evaluated as a uniform bicubic B-spline over its extended net: u across the rows,
// v along them, in spans (patch units); outside the net a closed direction wraps and an open
// one extends its first or last patch.
class MappingSurface {
  public:
    // Empty when the net has fewer than two rows or columns.
    static MappingSurface fromSurface(const SurfaceObject& s);
    // The ribbon along a curve: two CV rows, the curve's CVs and the same CVs moved `width`
    // across the curve within the view plane (perpendicular to the depth axis), so the ribbon
    // faces the viewer and its normal is the view's depth direction.
    static MappingSurface ribbon(const CurveObject& c, const ViewAxes& axes, float width);

    bool empty() const { return spansU < 1 || spansV < 1; }
    // Point and derivatives at (u, v).
    void evaluate(double u, double v, Point3& s, Point3& su, Point3& sv) const;
    // Arc length of the row u = 0 from v = 0 to v, sampled per span (for uniform mapping);
    // the inverse map from a fraction of the whole length to v.
    double vForLengthFraction(double fraction) const;

    ExtendedNet net;
    int rows = 0, columns = 0;  // CVs before extension
    int spansU = 0, spansV = 0;
    bool closedU = false, closedV = false;

  private:
    std::vector<double> lengths_;  // cumulative length at v = 0, 1/8, 2/8, ...
    void measure();
};

// Maps what is shown (apart from `target`) onto `target`, a surface or a curve (then onto a
// ribbon along it as wide as the mapped extent across the curve): the extent and direction
// from `args` (or automatic), the view's axes giving horizontal, vertical and depth. With
// `only`, just those objects are mapped, whole. Records each changed object into the caller's
// step. Returns how many points and frames moved (0 for a target that is neither, or for an
// invalid net).
int uvMapOnto(Document& doc, const LayerTable& layers, const ViewAxes& axes, const UvMapArgs& args,
              const ModelObject& target, const std::vector<ModelObject*>* only = nullptr);
// "ALL": the picked objects are deleted, and a fresh copy of them is mapped onto every shown
// unpicked curve and surface; the copies end picked. Returns the number of targets (0:
// nothing changed).
int uvMapAll(Document& doc, const LayerTable& layers, const ViewAxes& axes, const UvMapArgs& args);

// "ONE": waits for a click on a curve or surface, maps onto it, redraws and ends. A click on
// nothing keeps waiting.
class UvMapOperation final : public Operation {
  public:
    UvMapOperation(Interaction& host, UvMapArgs args) : Operation(host), args_(args) {}
    CommandId commandId() const override { return CommandId::UvMap; }
    void onLeftDown(int flags, int x, int y) override;

  private:
    UvMapArgs args_;
};

}  // namespace orv
