#pragma once
// Reading meshes other programs wrote. Every reader takes the file's bytes and returns new
// objects without touching any document, so a failed import leaves nothing half-added.
//
// Bounds: a count stored in a file is believed only as far as the bytes left could hold it;
// nothing allocates more than a small multiple of the file's size.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "kernel/point3.h"
#include "model/object_list.h"

namespace orv {

class FacetObject;

struct Imported {
    ObjectList objects;
    // Part of the file could not be used (a binary count past the end, a loop without three
    // vertices, ...): what was readable is in `objects`.
    bool damaged = false;
};

// Vertices closer than kWeldTolerance in each coordinate become one (points written on the
// 0.0001 grid stay apart): the distinct points in order of first use, and `indices` rewritten
// to them.
inline constexpr float kWeldTolerance = 1e-4f;
void weldVertices(std::vector<Point3>& points, std::vector<uint32_t>& indices);

// A facet object of triangles (three indices each into `points`), welded, with the planar
// texture mapping an imported mesh gets. Nullptr when there is no triangle.
std::unique_ptr<FacetObject> importedMesh(std::vector<Point3> points,
                                          std::vector<uint32_t> triangles);

// STL, binary or ASCII: a byte of 128 or more among the first 128 bytes makes it binary.
// One facet object. InvalidFormat when the bytes hold no triangle at all (and were not a
// binary file that says it has none: that is NothingToDo).
Result<Imported> readStl(std::span<const uint8_t> bytes);

// The files other programs write that can be imported, in the Import chooser's order; the
// first extension is what a bare name chosen under that entry gets.
struct ImportFormat {
    std::string_view filterText;
    std::span<const std::string_view> extensions;  // lower case with the dot
    Result<Imported> (*read)(std::span<const uint8_t> bytes);
};
std::span<const ImportFormat> importFormats();
// The row for the path's extension (case ignored), nullptr when none reads it.
const ImportFormat* importFormatFor(const std::filesystem::path& path);
// The Import chooser's filter: "Text|*.ext;*.ext2|" per row.
std::string importFilter();

// Whether importFile knows the path's extension (".stl", ".dxf", ".igs", ".iges",
// case ignored).
bool importable(const std::filesystem::path& path);
// Reads `path` by its extension and appends what it holds to `objects`, all or nothing. Ok
// with `damaged` set when part of the file was skipped.
Status importFile(ObjectList& objects, const std::filesystem::path& path, bool* damaged = nullptr);

}  // namespace orv
