/*
 * Keeps one row per export format, tying it to a command-line id, a lower-case extension, the
 * Export chooser's text, a backup rule, a writer and, for the design file alone, a reader, and
 * looks rows up by each of these keys. Row order matters: the path lookup takes the first row with
 * a matching extension, and the chooser lists offered rows in table order.
 */
#include "output/formats.h"

#include <random>

#include "base/ui_strings.h"
#include "model/record_io.h"
#include "output/dxf.h"
#include "output/iges.h"
#include "output/stl.h"

namespace orv {

namespace {

// A negative facet count from the STL writers is a stream failure and zero is NothingToDo with
// kNothingToExport; any positive count is success.
Status meshStatus(int64_t facets) {
    if (facets < 0) return Status(StatusCode::CannotWrite);
    if (facets == 0) return Status::failed(StatusCode::NothingToDo, msg::kNothingToExport);
    return {};
}

Status writeBinary(const ObjectList& objects, std::ostream& out, const MeshExportOptions& o) {
    return meshStatus(writeStlBinary(objects, out, o));
}

Status writeAscii(const ObjectList& objects, std::ostream& out, const MeshExportOptions& o) {
    return meshStatus(writeStlAscii(objects, out, o));
}

Status writeViewer(const ObjectList& objects, std::ostream& out, const MeshExportOptions&) {
    OstreamRecordWriter sink(out);
    writeViewerRecords(objects, sink, std::random_device{}());
    return out.good() ? Status{} : Status(StatusCode::CannotWrite);
}

Status writeDesign(const ObjectList& objects, std::ostream& out, const MeshExportOptions&) {
    OstreamRecordWriter sink(out);
    writeDesignRecords(objects, sink);
    return out.good() ? Status{} : Status(StatusCode::CannotWrite);
}

// Design is the only row with empty filter text, so the Export chooser never offers it, and the
// only one with a reader and a backup. dxf-polyline, dxf-curves and stl-ascii share an extension
// with an earlier row, so formatForPath never returns them.
constexpr FormatRow kRows[] = {
    {OutputFormat::DxfFaces, "dxf", ".dxf", "DXF (*.dxf) 3DFace", false, writeDxfFaces, nullptr},
    {OutputFormat::DxfPolyface, "dxf-polyline", ".dxf", "DXF (*.dxf) PolyLine", false,
     writeDxfPolyface, nullptr},
    {OutputFormat::DxfCurves, "dxf-curves", ".dxf", "DXF (*.dxf) Curves", false, writeDxfCurves,
     nullptr},
    {OutputFormat::Iges, "igs", ".igs", "IGES (*.igs)", false, writeIges, nullptr},
    {OutputFormat::StlBinary, "stl", ".stl", "STL (*.stl) Binary", false, writeBinary, nullptr},
    {OutputFormat::StlAscii, "stl-ascii", ".stl", "STL (*.stl) ASCII", false, writeAscii, nullptr},
    {OutputFormat::Viewer, "ovv", ".ovv", "Orivanta Viewer File (*.ovv)", false, writeViewer,
     nullptr},
    {OutputFormat::Design, "ovd", ".ovd", "", true, writeDesign, readRecords},
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::span<const FormatRow> outputFormats() {
    return kRows;
}

const FormatRow& formatRow(OutputFormat format) {
    for (const auto& r : kRows)
        if (r.format == format) return r;
    return kRows[0];
}

const FormatRow* formatById(std::string_view id) {
    const std::string want = lower(std::string(id));
    for (const auto& r : kRows)
        if (r.id == want) return &r;
    return nullptr;
}

const FormatRow* formatForPath(const std::filesystem::path& path) {
    // The extension keeps its dot and is lowered: "part.STL" gives ".stl" and so binary STL.
    const std::string e = lower(path.extension().string());
    for (const auto& r : kRows)
        if (r.extension == e) return &r;
    return nullptr;
}

const FormatRow* formatForFilterIndex(int index) {
    for (const auto& r : kRows)
        if (!r.filterText.empty() && index-- == 0) return &r;
    return nullptr;
}

std::string exportFilter() {
    std::string f;
    for (const auto& r : kRows)
        if (!r.filterText.empty())
            f.append(r.filterText).append("|*").append(r.extension).append("|");
    return f;
}

std::string formatIds() {
    std::string s;
    for (const auto& r : kRows) s.append(s.empty() ? "" : ", ").append(r.id);
    return s;
}

std::string formatExtensions() {
    std::string s;
    for (const auto& r : kRows) {
        if (s.find(r.extension) != std::string::npos) continue;
        s.append(s.empty() ? "" : ", ").append(r.extension);
    }
    return s;
}

}  // namespace orv
