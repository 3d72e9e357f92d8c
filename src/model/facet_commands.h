#pragma once
// The commands of facet objects (imported meshes): shading, turning inside out, thickening.
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/point3.h"
#include "model/document.h"

namespace orv {

// Sets flatShaded on every picked facet object that differs; true when one changed.
bool setFacetShading(Document& doc, bool flat);
// Turns every picked facet object inside out; true when there was one.
bool flipFacetNormals(Document& doc);

// The "Extend Facet Object to Solid" dialog: the offset of the second skin.
struct FacetSolidArgs {
    double x = 0.0, y = 0.0, z = 0.0;
    Point3 offset() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    // "X", "Y", "Z".
    static const std::vector<DialogField<FacetSolidArgs>>& fields();
};
// Each component within +-kMaxFacetOffset; the offset must not be zero.
Status validate(const FacetSolidArgs& a);
inline constexpr double kMaxFacetOffset = 10000.0;

// Thickens every picked facet object into a new one: the mesh, a copy moved by `offset` and
// turned over, and a wall of quads along every edge that only one face uses, so that an open
// mesh becomes a closed shell. Its faces are wound to face outwards whichever way the offset
// points (orientation stays +1).
// The sources leave the design (undo brings them back). Returns how many were made.
int extendFacetsToSolid(Document& doc, const Point3& offset);

}  // namespace orv
