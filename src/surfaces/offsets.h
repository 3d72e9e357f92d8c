#pragma once
// Offset curves and offset surfaces: copies of the picked curves or surfaces moved sideways by
// a distance. The curve offset shares the path sweep's merging of coincident CVs and its
// segment directions, so a pipe and an offset agree on where a curve's corners are.
#include <span>
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/point3.h"
#include "surfaces/pipes_rails.h"

namespace orv {

class Document;
class SurfaceObject;

// The Offset dialog, opened by the offset curve and the offset surface (each remembers its
// own values): "Offset radius" and three radio buttons.
enum class OffsetSide { Both, Outside, Inside };
struct OffsetArgs {
    double offsetRadius = 1.0;
    OffsetSide side = OffsetSide::Both;
    // "Offset radius", and the radio buttons "Offset both sides", "Offset outside only" and
    // "Offset inside only": a button set on chooses it; set off it is refused while chosen
    // (one of the others must be chosen instead).
    static const std::vector<DialogField<OffsetArgs>>& fields();
    // The signed distances to make, in order: +d and -d, +d, or -d.
    std::vector<float> distances() const;
};
// Empty when the radius is a finite number of usable size; otherwise what is wrong.
Status validate(const OffsetArgs& args);
// Radii beyond this (in millimetres) are refused: no piece of jewellery is that wide, and
// float CVs that far out lose the precision the rest of the design needs.
inline constexpr double kMaxOffsetRadius = 100000.0;

// The CVs of a curve moved by `d` across its direction of travel, in the plane of the view:
// positive towards the right-hand side as seen on the screen (the outside of a closed curve
// running anticlockwise). Coincident CVs move together. The distance is scaled so that the
// drawn curve, not only its polygon, moves by about d: 3 / (2 + c) at a smooth CV, sqrt(2 /
// (1 + c)) at a corner of repeated CVs, c being the cosine of the turn there. Empty for fewer
// than 2 distinct points.
std::vector<Point3> offsetPolygon(std::span<const Point3> cvs, bool closed, float d,
                                  const SweepView& view);

// Offset copies (picked, current layer, the original's flags) of every picked curve, in
// document order, one per distance of `args`; the originals stay. Curves of fewer than 2 CVs,
// or whose CVs all coincide, are skipped. Returns the number of curves made.
int offsetCurves(Document& doc, const OffsetArgs& args, const SweepView& view);

// The net of a surface with every CV moved by `d` along the surface normal at that CV: the
// normalised cross product of the net's U and V directions there, each taken between the
// CV's nearest distinct neighbours (wrapping round a closed direction, one-sided at an open
// end). Where a direction collapses (the CVs of a pole), the normal comes from the turning of
// the other direction round the collapsed point, pointing away from its neighbours; CVs at an
// open end where the net folds back over itself (beyond a sphere's pole) take their inner
// neighbour's side, and lines that met in one point before the offset meet again after it. As
// for curves, the distance is scaled by 3 / (2 + c), the larger of the two directions'
// factors, so that a cylinder's offset lands at r + d (a sphere's within about a tenth of d).
std::vector<Point3> offsetNet(const SurfaceObject& s, float d);

// Offset copies of every picked surface: the signed distance is orientation * d, negated for
// inside only; both sides makes the second copy at the opposite distance. Returns the number
// of surfaces made.
int offsetSurfaces(Document& doc, const OffsetArgs& args);

}  // namespace orv
