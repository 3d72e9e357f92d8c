// Show NC program as the desktop and scripts run it: the path object keeps the program's
// points, read once when it is made, so the views can draw it without reading files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/dispatch.h"
#include "base/ui_strings.h"
#include "model/nc_path.h"
#include "model/objects.h"
#include "output/nc.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Answers the dialog with the values given, by label, as a script line would.
struct Desk : DialogSource, MessageSink, FileChooser, FileStore {
    std::vector<std::pair<std::string, std::string>> values;
    Gathered gather(DialogRequest& r, Status& error) override {
        for (const auto& [label, value] : std::exchange(values, {})) {
            const DialogControl* c = r.find(label);
            if (!c) {
                error = refused(msg::kNoSuchField, {label});
                return Gathered::Failed;
            }
            if (Status e = c->set(value); !e.ok()) {
                error = e;
                return Gathered::Failed;
            }
        }
        return Gathered::Ok;
    }
    void message(std::string_view) override {}
    std::optional<fs::path> choose(FileRole, std::string_view) override { return {}; }
    Status writeAll(std::span<const PendingOutput>) override { return {}; }
};

TEST(ShowNcProgram, ThePathObjectHoldsTheProgramsPointsAtTheObjectScale) {
    const fs::path dir = fs::temp_directory_path() / ("orv_nc_show_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string program = "G90\nG00\n X10 Y4 Z2\nG01\n Z-2\n X-6\n Z2\nM02\n";
    std::ofstream(dir / "part.nc") << program;
    struct Case {
        const char* name;
        std::string file;
        std::string scale;
        std::vector<Point3> path;
    };
    const Case cases[] = {
        // The default extension is added, and coordinates shrink by the scale.
        {"scaled", (dir / "part").string(), "2", readNcPath(program, 2.0)},
        {"missing file", (dir / "none").string(), "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        Desk desk;
        DialogMemory memory;
        CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, desk, memory};
        desk.values = {{std::string(uiText(ncmsg::kShowFileLabel)), c.file},
                       {std::string(uiText(ncmsg::kShowScaleLabel)), c.scale}};
        ASSERT_TRUE(dispatchCommand(CommandId::ShowNcProgram, ctx).ok());
        ASSERT_EQ(doc.objects().size(), 1u);
        const auto& shown = static_cast<const NcPathObject&>(doc.objects()[0]);
        EXPECT_EQ(shown.ncFile, c.file + ".nc");
        EXPECT_EQ(shown.path, c.path);
    }
    EXPECT_EQ(readNcPath(program, 2.0).front(), (Point3{5, 2, 1}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orv
