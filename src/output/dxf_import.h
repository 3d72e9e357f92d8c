#pragma once
// DXF import: 3DFACE entities and polyface meshes become one facet object per layer name;
// LINE, 3DLINE, CIRCLE, ARC and 3D polylines become curves with hidden CVs. Entities are
// found wherever they are (no section structure is required); everything else is skipped.
//
// Bounds: a value line is at most kDxfValueLength characters (the rest is ignored); a
// polyface face may only name vertices its own polyline has already given; an arc's angles
// are taken modulo 360, so no stored number decides a loop count or an allocation.
#include <cstdint>
#include <span>

#include "output/mesh_import.h"

namespace orv {

inline constexpr size_t kDxfValueLength = 256;

// InvalidFormat (kImportNothingReadable) when no entity could be used.
Result<Imported> readDxf(std::span<const uint8_t> bytes);

}  // namespace orv
