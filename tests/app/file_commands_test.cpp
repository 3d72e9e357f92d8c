/*
 * Checks the output format table and the Export command that uses it. The table's rows produce the
 * chooser's filter, are found by file extension, id or format, and supply each format's writer.
 * Mesh and slicing refusals are tested on empty input. Export is then driven with a scripted
 * chooser, through the command dispatcher, on an example design, and the start of each written
 * file is compared.
 */
#include "app/file_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <sstream>

#include "base/ui_strings.h"
#include "output/formats.h"

namespace orv {
namespace {

// The Export chooser offers what it always did, and every choice and extension finds its row.
TEST(OutputFormats, TheTableServesTheChooserAndTheCommandLine) {
    EXPECT_EQ(
        exportFilter(),
        "DXF (*.dxf) 3DFace|*.dxf|DXF (*.dxf) PolyLine|*.dxf|DXF (*.dxf) Curves|*.dxf|"
        "IGES (*.igs)|*.igs|"
        "STL (*.stl) Binary|*.stl|STL (*.stl) ASCII|*.stl|Orivanta Viewer File (*.ovv)|*.ovv|");
    // A null format means no row should match the path.
    struct Case {
        const char* path;
        std::optional<OutputFormat> format;
    } cases[] = {
        {"a.stl", OutputFormat::StlBinary},
        {"A.STL", OutputFormat::StlBinary},
        {"a.ovv", OutputFormat::Viewer},
        {"a.DXF", OutputFormat::DxfFaces},
        {"a.igs", OutputFormat::Iges},
        {"dir.stl/a.ovd", OutputFormat::Design},
        {"a.xyz", std::nullopt},
        {"stl", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FormatRow* row = formatForPath(c.path);
        // Asserting on presence first means the optional is dereferenced only when a row was
        // found.
        ASSERT_EQ(row != nullptr, c.format.has_value());
        if (row) {
            EXPECT_EQ(row->format, *c.format);
        }
    }
    // Every row is found again by its id and by its format as the same object, compared by
    // address.
    for (const FormatRow& row : outputFormats()) {
        EXPECT_EQ(formatById(row.id), &row);
        EXPECT_EQ(&formatRow(row.format), &row);
    }
    EXPECT_EQ(formatById("nope"), nullptr);
    EXPECT_TRUE(formatRow(OutputFormat::Design).keepBackup);
    EXPECT_NE(formatRow(OutputFormat::Design).read, nullptr);
}

// Nothing to draw is not a file: mesh formats refuse an empty list instead of writing a
// header with no facets.
TEST(OutputFormats, MeshesOfNothingAreRefused) {
    ObjectList none;
    // Both STL writers refuse an empty list, while the Design writer still produces non-empty
    // output for it.
    for (OutputFormat f : {OutputFormat::StlBinary, OutputFormat::StlAscii}) {
        std::ostringstream out;
        Status s = formatRow(f).write(none, out, {});
        EXPECT_EQ(s.code(), StatusCode::NothingToDo);
        EXPECT_EQ(s.messageId(), msg::kNothingToExport);
    }
    std::ostringstream design;
    EXPECT_TRUE(formatRow(OutputFormat::Design).write(none, design, {}).ok());
    EXPECT_FALSE(design.str().empty());
}

// Each slicing refusal says what happened in its own words: a refused setting or an empty
// design is not a failure to write.
TEST(OutputFormats, SliceRefusalsHaveTheirOwnMessages) {
    // The set starts with the generic write and memory messages, so an insert that succeeds shows
    // that the refusal's text differs from both and from the other refusal.
    std::set<std::string> texts{Status(StatusCode::CannotWrite).message(),
                                Status(StatusCode::NotEnoughMemory).message()};
    ObjectList empty;
    SliceJob thin;
    thin.thickness = 0;
    std::ostringstream out;
    for (const Status& s :
         {sliceObjects(empty, SliceJob{}, out).status, sliceObjects(empty, thin, out).status}) {
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(texts.insert(s.message()).second) << s.message();
    }
}

// The desktop's Export: the chooser's entry decides between binary and ASCII STL, which share
// an extension; a chooser that cannot say falls back to the extension.
struct ExportDesk final : DialogSource, MessageSink, FileChooser {
    // This holds the scripted answer; leaving it empty acts as a cancelled chooser.
    std::optional<ChosenFile> next;
    Gathered gather(DialogRequest&, Status&) override { return Gathered::Ok; }
    void message(std::string_view) override {}
    // The plain path chooser drops the entry index, so only chooseFile can report which entry was
    // picked.
    std::optional<std::filesystem::path> choose(FileRole, std::string_view) override {
        if (!next) return std::nullopt;
        return next->path;
    }
    std::optional<ChosenFile> chooseFile(FileRole, std::string_view filter) override {
        // Export must offer exactly the format table's filter.
        EXPECT_EQ(filter, exportFilter());
        return next;
    }
};

TEST(OutputFormats, ExportWritesWhatTheChooserEntrySays) {
    namespace fs = std::filesystem;
    // A directory named with the process id keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("orv_export_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Document doc;
    ASSERT_TRUE(openDesignFile(doc, fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").ok());
    ExportDesk desk;
    DirectFileStore store;
    DialogMemory memory;
    // The one desk object serves as the dialog source, the message sink and the chooser.
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, store, memory};
    struct Case {
        const char* name;
        int entry;
        const char* written;
        const char* begins;
    } cases[] = {
        {"a.stl", 5, "a.stl", "solid Orivanta"},
        {"b.stl", 4, "b.stl", "Orivanta"},
        {"c", 5, "c.stl", "solid Orivanta"},
        {"d.stl", -1, "d.stl", "Orivanta"},
        {"f", 3, "f.igs", "Orivanta IGES conversion"},
        {"g", 2, "g.dxf", "0\nSECTION\n2\nENTITIES\n0\n"},
        {"h.dxf", 1, "h.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n"},
        {"i.dxf", -1, "i.dxf", "0\nSECTION\n2\nENTITIES\n0\n3DFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries count from 0 in filter order, so 4 is binary STL and 5 is ASCII STL. A name
        // without an extension, such as "c", gets the entry's extension added. With -1, the
        // extension decides: .stl gives binary and .dxf gives 3DFace.
        desk.next = ChosenFile{dir / c.name, c.entry};
        const Status done = dispatchCommand(1004, ctx);
        ASSERT_TRUE(done.ok()) << done.message();
        std::vector<uint8_t> bytes;
        auto bytesRead = readFile(dir / c.written);
        ASSERT_TRUE(bytesRead.ok()) << bytesRead.status().message();
        bytes = std::move(*bytesRead);
        const std::string begins(c.begins);
        // Guarantees the prefix comparison stays inside the bytes that were read.
        ASSERT_GE(bytes.size(), begins.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(begins.size())),
                  begins);
    }
    // An unknown extension with no entry fails, is not a cancellation, and names the file in its
    // message.
    desk.next = ChosenFile{dir / "e.xyz", -1};
    const Status unknown = dispatchCommand(1004, ctx);
    EXPECT_FALSE(unknown.ok());
    EXPECT_FALSE(unknown.isCancelled());
    EXPECT_NE(unknown.message().find("e.xyz"), std::string::npos) << unknown.message();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orv
