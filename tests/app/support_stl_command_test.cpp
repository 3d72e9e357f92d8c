// "STL Output for building support" as the desktop and scripts run it: the chosen filter
// decides the format, the name always ends in ".stl", and the file is the closed surface of
// the slabs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "app/dispatch.h"
#include "base/file_io.h"
#include "output/solids.h"
#include "output/stl_edges.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct Desk : DialogSource, MessageSink, FileChooser {
    std::optional<ChosenFile> answer;
    Gathered gather(DialogRequest&, Status&) override { return Gathered::Ok; }
    void message(std::string_view) override {}
    std::optional<fs::path> choose(FileRole, std::string_view) override { return {}; }
    std::optional<ChosenFile> chooseFile(FileRole, std::string_view) override { return answer; }
};

TEST(SupportStlCommand, TheChosenFilterDecidesTheFormat) {
    const fs::path dir = fs::temp_directory_path() / ("orv_support_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* chosen;
        int filter;
        const char* written;
        bool ascii;
    };
    const Case cases[] = {
        {"a", 0, "a.stl", true},
        {"b.stl", 1, "b.stl", false},
        // A short extension of another kind is replaced; a chooser that cannot tell the
        // filter gets binary.
        {"c.txt", -1, "c.stl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Document doc;
        doc.addObject(test::sphere({0, 0, 0}, 2.0f), true);
        doc.addObject(test::box({-1, -3, -1}, {1, -1.5f, 1}), true);
        Desk desk;
        desk.answer = ChosenFile{dir / c.chosen, c.filter};
        DirectFileStore store;
        DialogMemory memory;
        CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, store, memory};
        ASSERT_TRUE(dispatchCommand(CommandId::StlSupport, ctx).ok());
        auto bytes = readFile(dir / c.written);
        ASSERT_TRUE(bytes.ok());
        const std::string head(bytes->begin(), bytes->begin() + 16);
        EXPECT_EQ(head == "solid Orivanta\r\n", c.ascii);
        if (!c.ascii) {
            uint32_t facets = 0;
            EXPECT_EQ(test::badBinaryStlEdges(bytes->data(), bytes->size(), &facets), 0) << facets;
            EXPECT_GT(facets, 0u);
            EXPECT_GT(facets, 1000u);
        }
    }
    // Cancelling the file choice writes nothing.
    Document doc;
    doc.addObject(test::sphere({0, 0, 0}, 2.0f), true);
    Desk desk;
    DirectFileStore store;
    DialogMemory memory;
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, store, memory};
    EXPECT_EQ(dispatchCommand(CommandId::StlSupport, ctx).code(), StatusCode::Cancelled);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orv
