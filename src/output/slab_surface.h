#pragma once
// The outer surface of a stack of slabs, as one closed mesh that support-generation programs
// can take: where slicesToMesh with caps gives every slab its own closed shell (so stacked
// slabs share their cap planes), this gives only what is on the outside.
//
// The surface is made of
// - the walls of every slab, along the boundaries of its region;
// - on the plane between two stacked slabs, the part of the lower region the upper one does
//   not cover, facing up, and the part of the upper region that overhangs the lower one,
//   facing down; where both regions share a boundary the walls meet directly;
// - the whole region facing down under the first slab and facing up on the last, and the same
//   wherever the neighbour is empty or a gap separates the slabs.
//
// Closed means every edge joins exactly two facets of opposite sense. To get there the
// polygon work is done on the 0.0001 mm grid the facet writers round to (integers, so the
// differences of neighbouring regions are exact apart from the crossing points Clipper
// rounds), and shared vertices are bit-identical in the file:
// - every edge of a step finds the region edge it lies on, and that wall edge is split at the
//   step's corners, so no T-junction is left where a step's boundary meets a wall;
// - edges still without a partner on a plane (the two differences can round one crossing to
//   neighbouring points) form small loops: a loop is filled (by a fan where rounding folded
//   it over itself), or, when it is too thin for a facet the writers keep, the wall pieces
//   along it are split at its corners.
//
// Regions come from regionRings (loops of a self-crossing boundary kept as the slabs keep
// them, holes by nesting); a boundary with a coordinate beyond a kilometre or not finite is
// dropped. Limits: regions that touch one another only along an edge or at a point make edges
// of four facets there (two solids touching); coordinates beyond about 800 mm lose the
// grid's resolution in single precision, as in every facet file.
#include "output/mesh_writer.h"
#include "output/slc.h"

namespace orv {

class Progress;

// Writes the outer surface of `file`'s slabs to `writer` between begin and end, slabs placed as
// slicesToMesh places them (a slab starts at the top of the previous record when that lies
// within half a thickness), in millimetres. Returns false when `progress` reports a cancel
// (one step per layer); the writer then holds part of a mesh.
bool slabSurfaceToMesh(const SliceFile& file, MeshWriter& writer, SliceFrame frame,
                       Progress* progress = nullptr);

}  // namespace orv
