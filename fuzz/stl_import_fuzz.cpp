// Feeds arbitrary bytes to the STL reader. Whatever it accepts must be a valid facet object:
// every face a triangle, every index inside the CVs, no vertex that is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/objects.h"
#include "output/mesh_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = orv::readStl(std::span<const uint8_t>(data, size));
    if (!r.ok()) return 0;
    if (r->objects.size() != 1) std::abort();
    auto* f = dynamic_cast<const orv::FacetObject*>(&r->objects[0]);
    if (!f || f->faceIndices.size() != f->faceSizes.size() * 3) std::abort();
    for (uint32_t i : f->faceIndices)
        if (i >= f->cvs.size()) std::abort();
    for (const orv::Point3& p : f->cvs)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    return 0;
}
