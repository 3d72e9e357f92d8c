#pragma once
// Primitive solids and the edits of whole surfaces. Each edit acts on the picked surfaces in
// document order (flip normal and step also on other classes, as noted), records every object
// before changing it and returns whether anything changed; the caller opens the step
// (beginStep) and redraws afterwards. U runs across the rows, V along a row.
#include <cstdint>
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/point3.h"

namespace orv {

class Document;
class SurfaceObject;

// ---- Primitives ----

// Closed surfaces of unit size round the world origin and the Z axis: the tube of radius 1
// from z = -1 to 1, the cone from a base of radius 1 at z = -1 to its apex at (0, 0, 1), and
// the sphere of radius 1. Rows run round the axis (closed in U); the cylinder and cone are
// straight along V, the sphere's meridians run from pole to pole with free ends.
enum class Primitive { Cylinder, Cone, Sphere };
// Added picked on the current layer.
SurfaceObject* addPrimitive(Document& doc, Primitive kind);

// ---- Edits ----

enum class SurfaceDirection { U, V };

// Sets rowClosed (U) or columnClosed (V); the net stays as it is.
bool setSurfacesClosed(Document& doc, SurfaceDirection dir, bool closed);
// Reverses the order of the rows (U) or of the CVs within every row (V) and negates the
// orientation so the outside stays outside. The free-end flags stay where they are, so a
// surface whose ends differ in that direction changes its shape.
bool reverseSurfaces(Document& doc, SurfaceDirection dir);
// Transposes the net and exchanges the U and V settings (closed, free ends, resolution); the
// orientation is negated. The second pair of resolutions stays.
bool swapSurfacesUV(Document& doc);
// Negates the orientation of every picked surface and imported mesh, of every surface a picked
// block generates, and of those inside picked Booleans at any depth.
bool flipNormals(Document& doc);

// The "Divide Surface" dialog.
enum class DivideDirection { Both, U, V };
struct DivideSurfaceArgs {
    int dividingNo = 2;
    DivideDirection direction = DivideDirection::Both;
    // "Dividing no.:" (2 to 10) and the radio buttons "Divide both", "Divide U-curve",
    // "Divide V-curve".
    static const std::vector<DialogField<DivideSurfaceArgs>>& fields();
};
Status validate(const DivideSurfaceArgs& args);
// The refined net of `s` (rows, then columns) drawing the same surface with `dividing` times
// as many spans in the chosen directions; a direction too short to refine stays as it is.
// False when nothing could be refined.
bool divideNet(const SurfaceObject& s, int dividing, DivideDirection dir, std::vector<Point3>& net,
               int& rows, int& columns);
// Divided nets beyond this many CVs are refused: at 12 bytes a CV, and more again to draw and
// mesh them, they would not fit in memory.
inline constexpr uint64_t kMaxDividedCvs = uint64_t{1} << 24;
// Whether dividing every picked surface stays within kMaxDividedCvs each.
bool divideFits(Document& doc, const DivideSurfaceArgs& args);
// Replaces every picked surface by a refined copy (picked, current layer) and deletes it.
bool divideSurfaces(Document& doc, const DivideSurfaceArgs& args);

// The "Surface Step" dialog.
enum class StepMode { Assign, Increase, Decrease };
inline constexpr int kMaxStepValue = 256;
// Resolutions grown by repeated ratios stop here; evaluation caps them far lower anyway.
inline constexpr uint32_t kMaxStoredResolution = 65536;
struct SurfaceStepArgs {
    StepMode mode = StepMode::Assign;
    bool uStep = false, vStep = false;
    int uValue = 8, vValue = 8;
    // The radio buttons "Step no. to assign ", "Increasing ratio", "Decreasing ratio"; the
    // check boxes "U-Step" and "V-Step"; the edits "U value" and "V value" beside them.
    static const std::vector<DialogField<SurfaceStepArgs>>& fields();
};
// Values outside 0 to 256 are refused, and so is a decreasing ratio of 0 for a ticked
// direction (it would divide by zero).
Status validate(const SurfaceStepArgs& args);
// Sets, multiplies or divides (rounding up) rowResolution for U and columnResolution for V of
// every picked surface; Booleans pass it on to their children at any depth.
bool stepSurfaces(Document& doc, const SurfaceStepArgs& args);

}  // namespace orv
