#pragma once
// The curve edits that change or derive whole curves: close, open, reverse, divide, join,
// split, the in-between curve and the curve length. Each records every object before changing
// it; the caller opens the step (beginStep) and redraws afterwards. Commands that act on the
// picked curves take them in document order and ignore every other object.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/point3.h"

namespace orv {

class CurveObject;
class Document;

// Sets the closed flag of every picked curve whose flag differs; the CVs stay as they are, so
// opening a closed curve again gives back the curve it was. Returns whether anything changed.
bool setCurvesClosed(Document& doc, bool closed);

// Reverses the CV order of every picked curve and exchanges its free-end flags, so the drawn
// curve keeps its shape and only its direction of travel turns round.
bool reverseCurves(Document& doc);

// The divide dialog ("Divide Curves"): "Dividing no.:", an editable list of 2 to 10.
inline constexpr int kMinDividing = 2;
inline constexpr int kMaxDividing = 10;
struct DivideArgs {
    int dividingNo = 2;
    static const std::vector<DialogField<DivideArgs>>& fields();
};
// Empty when the number is in the list's range; otherwise what is wrong.
Status validate(const DivideArgs& args);

// The control polygon of n CVs (every `stride`-th point from `cvs`) refined into one that
// draws the same B-spline with `dividing` times as many spans: the polygon is extended as for
// drawing, refined, and trimmed of the points the extension adds again when it is drawn.
// Closed: dividing * n points; open with both ends anchored: dividing * (n - 1) + 1. Empty
// when the polygon is too short to refine (a curve drawn as nothing stays as it is).
std::vector<Point3> dividePolygon(const Point3* cvs, int n, int stride, bool freeStart,
                                  bool freeEnd, bool closed, int dividing);

// Replaces every picked curve by a refined copy (picked, current layer, the original's flags)
// and deletes the original. Curves too short to refine are left alone.
bool divideCurves(Document& doc, int dividing);

// Picking curves to join: their CV lists one after the other, unchanged and in their own
// order. The same curve may come more than once.
inline constexpr int kMaxJoinedCurves = 256;
class CurveJoin {
  public:
    // False (and nothing changes) once kMaxJoinedCurves curves are in.
    bool add(CurveObject& c);
    // Takes the last curve's CVs off again; false when there is none.
    bool removeLast();
    const std::vector<Point3>& cvs() const { return cvs_; }
    const std::vector<CurveObject*>& curves() const { return curves_; }
    // The joined curve as it would be added: open, both ends anchored, resolution 8.
    std::unique_ptr<CurveObject> preview() const;
    // Adds the joined curve (picked, current layer) and deletes every source once; nullptr and
    // no change when no CVs were collected.
    CurveObject* commit(Document& doc) const;

  private:
    std::vector<Point3> cvs_;
    std::vector<uint32_t> flags_;
    std::vector<size_t> starts_;
    std::vector<CurveObject*> curves_;
};

// Splits `c` at its inner CV `at` (0 < at < N - 1) into two curves sharing that CV, both open
// with the original's end flags and resolution; the original is deleted. Returns false and
// changes nothing for an end CV or an index off the curve.
bool splitCurve(Document& doc, CurveObject& c, int at);

// A new curve (picked, current layer, open, anchored ends, resolution 8) through the midpoints
// of the two curves' CVs; nullptr and no change when their CV counts differ.
CurveObject* inBetweenCurve(Document& doc, const CurveObject& a, const CurveObject& b);

// The length of the curve as drawn: the polyline through its points at its own resolution.
double curveLength(const CurveObject& c);
// The status text: "<prompt>  <label> = <length as %8.3f>".
std::string curveLengthText(std::string_view prompt, std::string_view label, double length);

}  // namespace orv
