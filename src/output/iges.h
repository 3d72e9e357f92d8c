#pragma once
// IGES export: the shown curves and surfaces as rational B-spline entities (126 and 128, all
// weights 1), so that a CAD system receives the exact geometry rather than a mesh. Booleans are
// not evaluated: their curve and surface operands are written one by one, shown ones only,
// whatever the operation. Jewels, blocks, facet objects and T-lines are not written.
//
// File: fixed 80-column lines, Start, Global, Directory Entry, Parameter Data and Terminate
// sections. Layer visibility is not tested: every shown object counts.
//
// Qualifying: a curve with at least two CVs, a surface whose net extends to at least 4 x 4.
// - Curves keep their stored CVs; a closed curve repeats its first three CVs and gets a
//   uniform knot vector, so it is the same curve; an open one gets a clamped uniform one.
// - Surfaces take the extended net (phantom and wrap-around rows included) with the first
//   two and last two CVs of every row and column moved so that the clamped cubic starts and
//   ends where the uniform surface does: the surface is the same.
// - The parameter range of every direction is the knot vector's own domain, so a reader
//   never has to evaluate outside the knots.
#include <ostream>

#include "base/status.h"
#include "output/mesh_writer.h"

namespace orv {

class ObjectList;

Status writeIges(const ObjectList& objects, std::ostream& out,
                 const MeshExportOptions& options = {});

}  // namespace orv
