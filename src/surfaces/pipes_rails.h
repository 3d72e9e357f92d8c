#pragma once
// Pipe and rail surfaces: a section curve carried along a path, or stretched between rails.
// Row i of the new net belongs to CV i of the path (or first rail), so the surface has as many
// rows as that curve has CVs and as many columns as the section has CVs. Neither keeps a link
// to its curves: the paths and rails become removed curves.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/matrix4.h"
#include "kernel/view_axes.h"
#include "surfaces/sweep_surfaces.h"

namespace orv {

class CurveObject;
class Document;
class SurfaceObject;

// ---- Views and sections ----

// What a sweep needs of the view it was started in: the world directions of its screen right
// and depth axes, and the nearest world axes with their signs.
struct SweepView {
    Point3 horizontal{1, 0, 0};
    Point3 depth{0, -1, 0};
    ViewAxes axes;
};
// From a view rotation whose column k is screen axis k in world terms.
SweepView sweepViewFrom(const Matrix4& viewRotation);
// From the nearest world axes alone (the fixed views are exactly these).
SweepView sweepViewFrom(const ViewAxes& axes);

// How a flat section's world coordinates are read as local (u, v, n): n is the world axis on
// which the polygon's area vector (sum of Pk x Pk+1, cyclically) is largest, the later axis on
// a tie; u and v are the other two in increasing order. A section with no area takes
// `zeroAreaNormal` as n.
struct SectionAxes {
    int u = 0, v = 1, n = 2;
    Point3 local(const Point3& p) const { return {p[u], p[v], p[n]}; }
};
SectionAxes sectionAxes(std::span<const Point3> cvs, int zeroAreaNormal = 2);

// The circular section: a closed 6-CV circle in the local XY plane through radius 1.
std::vector<Point3> unitCircleSection();

// A section in local coordinates with the column fields it gives the surface.
struct LocalSection {
    std::vector<Point3> first, second;  // the same length; equal for one section
    uint32_t freeStart = 0, freeEnd = 0, closed = 0, resolution = 8;
    float scale = 1.0f;
};

// Sections of a pipe must agree on these to be blended.
bool sameSectionShape(const CurveObject& a, const CurveObject& b);

// ---- Pipe ----

enum class PipeSectionKind { One, Two, Circular };

// The pipe dialog ("Pipe Surface").
struct PipeArgs {
    PipeSectionKind section = PipeSectionKind::One;
    // "Vertical piping": the section's in-plane axes are exchanged.
    bool verticalPiping = false;
    enum class Size { Diameter, Radius };
    Size size = Size::Diameter;
    double diameter = 2.0;

    double radius() const { return diameter / 2.0; }
    // "Section" ("One section", "Two sections", "Circular section") and those three as
    // buttons (on chooses one), "Horizontal piping" / "Vertical piping", and "Diameter" or
    // "Radius" for the circle's size (Radius=1 means diameter 2).
    static const std::vector<DialogField<PipeArgs>>& fields();
};
Status validate(const PipeArgs& args);

// The local sections of a picked pipe: axes from the section picked last, exchanged for
// "Vertical piping"; `second` may be null (one section).
LocalSection pipeSection(const CurveObject& first, const CurveObject* second,
                         const SectionAxes& axes);
// The circle of the dialog's size; its axes are fixed whatever the piping choice.
LocalSection circularPipeSection(const PipeArgs& args);

// The pipe surface along one path, not added anywhere. Row i is the blend
// (1 - t) * first + t * second at t = i / (U - 1), scaled, placed by pathFrames. nullptr for a
// path of fewer than 2 CVs (no row parameter) or a section of none.
std::unique_ptr<SurfaceObject> pipeNet(const CurveObject& path, const LocalSection& section,
                                       const SweepView& view);
// A pipe along every picked curve in document order; each path becomes a removed curve.
// Curves too short to sweep are left as they are.
SurfaceResult makePipes(Document& doc, const LocalSection& section, const SweepView& view);

// ---- Rail ----

enum class RailSectionKind { Single, Dual, Mirror, Multiple, Circular };

// The rail dialog ("Rail Surface").
struct RailArgs {
    // 0 Vertical, 1 Horizontal, 2 Loop (world origin), 3 Loop (loop center), 4 Scale,
    // 5 Semi-scale, 6 3 Rails, 7 4 Rails.
    int rail = 0;
    RailSectionKind section = RailSectionKind::Single;
    // The twelve picture buttons, 0..11.
    int extent = 0;

    int railCount() const;
    // 0 horizontal / semi-scale, 1 vertical / scale / several rails, 2 and 3 the loops.
    int railMode() const;
    // Which in-plane section axis runs across the rails (1: exchanged), where the section is
    // anchored across (0 minimum, 1 centre) and in height (0 minimum, 1 centre, 2 maximum).
    int across() const { return extent / 6; }
    int anchorAcross() const { return (extent % 6) / 3; }
    int anchorHeight() const { return rail == 7 ? 0 : extent % 3; }
    // How many section curves are picked (Multiple: until the last rail CV; Circular: none).
    int fixedSectionCount() const;

    // "Rail", "Section" (by their texts) and "Section Extent" (0 to 11).
    static const std::vector<DialogField<RailArgs>>& fields();
};
Status validate(const RailArgs& args);

// Rails must agree on these (CV count, closed, free ends).
bool sameRailShape(const CurveObject& a, const CurveObject& b);

// What the rail operation collected. `positions` (Multiple only) holds the rail CV of each
// section: 0 first, strictly increasing, the last one the rail's last CV.
struct RailInputs {
    std::vector<CurveObject*> rails;
    std::vector<CurveObject*> sections;
    std::vector<int> positions;
};

// The section rows before normalising, in local coordinates (U rows of V CVs).
std::vector<Point3> railSectionRows(const RailArgs& args, int U,
                                    std::span<const std::vector<Point3>> sections,
                                    std::span<const int> positions);
// The rail surface, not added anywhere; nullptr with `error` set when the inputs do not fit
// the dialog's choices.
std::unique_ptr<SurfaceObject> railNet(const RailArgs& args, const RailInputs& inputs,
                                       const SweepView& view, Status* error);
// The rail surface added as a new picked object; the rails become removed curves, the
// sections stay.
SurfaceResult makeRailSurface(Document& doc, const RailArgs& args, const RailInputs& inputs,
                              const SweepView& view);

}  // namespace orv
