#include "app/file_commands.h"

#include <gtest/gtest.h>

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
        "STL (*.stl) Binary|*.stl|STL (*.stl) ASCII|*.stl|Orivanta Viewer File (*.ovv)|*.ovv|");
    struct Case {
        const char* path;
        std::optional<OutputFormat> format;
    } cases[] = {
        {"a.stl", OutputFormat::StlBinary},
        {"A.STL", OutputFormat::StlBinary},
        {"a.ovv", OutputFormat::Viewer},
        {"dir.stl/a.ovd", OutputFormat::Design},
        {"a.xyz", std::nullopt},
        {"stl", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FormatRow* row = formatForPath(c.path);
        ASSERT_EQ(row != nullptr, c.format.has_value());
        if (row) {
            EXPECT_EQ(row->format, *c.format);
        }
    }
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

// Each slicing outcome says what happened in its own words: a refused setting is not a
// failure to write.
TEST(OutputFormats, SliceOutcomesHaveTheirOwnMessages) {
    std::set<std::string> texts;
    for (OutputStatus s :
         {OutputStatus::CannotOpen, OutputStatus::InvalidFormat, OutputStatus::CannotWrite,
          OutputStatus::NothingToSlice, OutputStatus::BadSettings}) {
        const Status status = toStatus(s);
        EXPECT_FALSE(status.ok());
        EXPECT_TRUE(texts.insert(status.message()).second) << status.message();
    }
    EXPECT_TRUE(toStatus(OutputStatus::Ok).ok());
    EXPECT_TRUE(toStatus(OutputStatus::Cancelled).isCancelled());
    EXPECT_EQ(texts.count(Status(StatusCode::NotEnoughMemory).message()), 0u);
}

}  // namespace
}  // namespace orv
