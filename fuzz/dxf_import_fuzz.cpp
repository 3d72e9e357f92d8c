// Feeds arbitrary bytes to the DXF reader. Whatever it accepts must be valid objects: facet
// objects whose faces are triangles inside their CVs, curves with at least one CV, nothing
// that is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/objects.h"
#include "output/dxf_import.h"

namespace {
void finite(const orv::Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = orv::readDxf(std::span<const uint8_t>(data, size));
    if (!r.ok()) return 0;
    if (r->objects.empty()) std::abort();
    r->objects.forEach([](const orv::ModelObject& o) {
        if (auto* f = dynamic_cast<const orv::FacetObject*>(&o)) {
            if (f->faceIndices.size() != f->faceSizes.size() * 3) std::abort();
            for (uint32_t i : f->faceIndices)
                if (i >= f->cvs.size()) std::abort();
            for (const orv::Point3& p : f->cvs) finite(p);
        } else if (auto* c = dynamic_cast<const orv::CurveObject*>(&o)) {
            if (c->cvs.empty()) std::abort();
            for (const orv::Point3& p : c->cvs) finite(p);
        } else {
            std::abort();
        }
    });
    return 0;
}
