// Feeds arbitrary bytes to the IGES reader. Whatever it accepts must be surfaces whose net is
// whole, with finite CVs, that can be evaluated.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/objects.h"
#include "output/iges_import.h"

namespace {
void finite(const orv::Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto r = orv::readIges(std::span<const uint8_t>(data, size));
    if (!r.ok()) return 0;
    if (r->objects.empty()) std::abort();
    r->objects.forEach([](const orv::ModelObject& o) {
        auto* s = dynamic_cast<const orv::SurfaceObject*>(&o);
        if (!s || !s->netValid()) std::abort();
        for (const orv::Point3& p : s->cvs) finite(p);
        (void)s->grid();
    });
    return 0;
}
