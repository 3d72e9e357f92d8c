#pragma once
// The DXF exports: 3DFACE triangles, one polyface POLYLINE per mesh, or the curves as 3D
// polylines. Every file is the ENTITIES section only, one group code or value per line.
//
// Layers: each shown object on a layer that is on gets a layer of its own, named by a
// decimal number counted from 1 in list order. The counter advances for every such object,
// also for one that writes nothing, so a layer number always names the same list position
// whichever of the three kinds is written.
#include <ostream>

#include "base/status.h"
#include "output/mesh_writer.h"

namespace orv {

class ObjectList;

// One 3DFACE per triangle of the STL walk (surfaces with their end caps, facet objects
// fanned, Booleans by their operands, jewels through their placements); "%8.3f" coordinates.
Status writeDxfFaces(const ObjectList& objects, std::ostream& out,
                     const MeshExportOptions& options = {});

// One polyface mesh per surface, facet object, Boolean operand, jewel and block side surface:
// the grid points as vertices, each shared by the triangles around it, then the triangles as
// index records counted from 1. No end caps: open ends and block ends stay open.
Status writeDxfPolyface(const ObjectList& objects, std::ostream& out,
                        const MeshExportOptions& options = {});

// Every curve as a 3D polyline through its display points, "%g" coordinates, flagged closed
// when the curve is. Other objects write nothing but still take their layer number.
Status writeDxfCurves(const ObjectList& objects, std::ostream& out,
                      const MeshExportOptions& options = {});

}  // namespace orv
