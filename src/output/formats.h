#pragma once
// The files a design can be written as: one row per format. The desktop's Export chooser,
// `orivanta-batch export` and the script `export` line all take their formats from here.
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "model/design_file.h"
#include "output/mesh_writer.h"

namespace orv {

class ObjectList;

enum class OutputFormat {
    StlBinary,
    StlAscii,
    Viewer,
    Design,
    DxfFaces,
    DxfPolyface,
    DxfCurves,
    Iges
};

struct FormatRow {
    OutputFormat format;
    std::string_view id;          // how a command line names it: "stl", "stl-ascii", ...
    std::string_view extension;   // lower case with the dot
    std::string_view filterText;  // the Export chooser's entry; empty when not offered there
    // An existing file is kept as its backup when replaced.
    bool keepBackup;
    // Writes the shown objects (for meshes: their surfaces, see MeshExporter). NothingToDo
    // with kNothingToExport when a mesh would have no facet.
    Status (*write)(const ObjectList& objects, std::ostream& out, const MeshExportOptions& options);
    // Reads the file back where the program can (nullptr where it cannot).
    ReadResult (*read)(std::span<const uint8_t> bytes, const ReadContext& ctx);
};

std::span<const FormatRow> outputFormats();
const FormatRow& formatRow(OutputFormat format);
// By the id a command line gives; nullptr when unknown.
const FormatRow* formatById(std::string_view id);
// The first row whose extension the path has (case ignored): ".stl" is binary STL, ".dxf"
// the 3DFACE kind.
const FormatRow* formatForPath(const std::filesystem::path& path);
// The row of the Export chooser's entry `index` (counting entries of exportFilter()); nullptr
// when out of range.
const FormatRow* formatForFilterIndex(int index);
// The Export chooser's filter: "Text|*.ext|" for every row offered there, in table order.
std::string exportFilter();
// "dxf, dxf-polyline, ..., ovd" and ".dxf, .igs, .stl, .ovv, .ovd" for messages.
std::string formatIds();
std::string formatExtensions();

}  // namespace orv
