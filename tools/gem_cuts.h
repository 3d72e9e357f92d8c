#pragma once
// The stones of the gem library, built from published cut proportions rather than drawn: each
// cut is the intersection of its facet planes (a convex polyhedron, or for the heart two
// mirrored convex halves joined at their common plane), so every facet is exactly flat and
// the stone's volume, and with it its carat weight, follows from the proportions alone.
//
// Library convention: the girdle lies in the XY plane, the table faces +Z, the culet or keel
// points to -Z. A stone is stored divided by its cut's scale in the Jewel command's list, so
// that the scale gives the stone at the calibrated size below:
//
// | entry | cut                         | calibrated size                | scale          |
// |-------|-----------------------------|--------------------------------|----------------|
// | 0     | round brilliant (57 facets) | 2 mm girdle diameter           | d/2 (1 at 2mm) |
// | 1     | marquise brilliant          | 10 x 5 mm                      | 0.746, 0.36    |
// | 2     | pear brilliant              | 8 x 5 mm                       | 0.5, 0.375     |
// | 3     | heart brilliant             | 6 x 6 mm                       | 0.538, 0.564   |
// | 4     | octagon (emerald) step cut  | 7 x 5 mm                       | 0.5            |
// | 5     | tapered baguette step cut   | 5 mm long, 3 to 2 mm wide      | none (copied)  |
// | 6     | round single cut (17)       | 2 mm girdle diameter           | d/2            |
// | 7     | oval brilliant              | 8 x 6 mm                       | none in list   |
// | 8     | square (princess)           | 4 x 4 mm                       | 0.8            |
// | 9     | triangle (trillion)         | 6 mm side                      | 0.5747126      |
//
// Lengths run along Y, widths along X.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/objects.h"

namespace orv::gems {

using Vec = std::array<double, 3>;

// A closed polyhedron: faces index `points`, each wound counter-clockwise seen from outside.
struct Polyhedron {
    std::vector<Vec> points;
    std::vector<std::vector<uint32_t>> faces;
};

// Half-space n . p <= d.
struct Plane {
    Vec n;
    double d;
};

// The intersection of the half-spaces (which must bound a solid) as a polyhedron with welded
// vertices. Empty when they do not enclose anything inside a 1000 mm cube.
Polyhedron intersectHalfSpaces(const std::vector<Plane>& planes);

// Signed volume (positive for outward winding) and the length of the longest edge.
double volume(const Polyhedron& p);

struct CutInfo {
    uint32_t entry;
    const char* name;
    // The scale of the Jewel command's list (1 when the entry is copied or not in the list).
    Vec scale;
};
const std::vector<CutInfo>& cutTable();

// The stone of one entry at its calibrated size, in millimetres (not yet divided by the scale).
Polyhedron buildCut(uint32_t entry);

// The whole library, entries 0 .. 9 as facet objects in entry order, each divided by its
// scale and named by its material.
ObjectList buildLibrary();
// The library's file image: always the same bytes for the same program.
std::vector<uint8_t> libraryBytes();

}  // namespace orv::gems
