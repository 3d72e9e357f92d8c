#pragma once
// IGES import: rational B-spline surfaces (entity 128) become surfaces; every other entity is
// skipped. The parameter section is read in order, record by record, so directory pointers
// (broken or not) decide nothing.
//
// A cubic surface in both directions is taken as if its knots were uniform (clamped at the
// ends, as this program writes them); its end CVs are moved back so that the uniform surface
// keeps the file's edges, and a direction whose last three rows repeat the first three
// (within 0.0001) becomes closed. Other degrees, counts the record cannot hold, and numbers
// that are not finite skip the entity and mark the import damaged.
#include <cstdint>
#include <span>

#include "output/mesh_import.h"

namespace orv {

// The largest CV net taken from one entity; a larger one is skipped as damaged.
inline constexpr uint64_t kMaxIgesNet = uint64_t{1} << 20;

Result<Imported> readIges(std::span<const uint8_t> bytes);

}  // namespace orv
