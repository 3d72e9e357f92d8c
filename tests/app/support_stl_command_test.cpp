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

// Directed edges of a binary STL, each of which must meet its reverse exactly once.
bool binaryClosed(const std::vector<uint8_t>& bytes, uint32_t& facets) {
    if (bytes.size() < 84) return false;
    std::memcpy(&facets, bytes.data() + 80, 4);
    if (bytes.size() != 84u + 50u * facets) return false;
    std::map<std::array<float, 6>, int> edges;
    for (uint32_t f = 0; f < facets; ++f) {
        float p[9];
        std::memcpy(p, bytes.data() + 84 + 50 * f + 12, sizeof p);
        for (int k = 0; k < 3; ++k) {
            const float* a = p + 3 * k;
            const float* b = p + 3 * ((k + 1) % 3);
            ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
        }
    }
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
        if (n != 1 || back == edges.end() || back->second != 1) return false;
    }
    return facets > 0;
}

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
            EXPECT_TRUE(binaryClosed(*bytes, facets)) << facets;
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
