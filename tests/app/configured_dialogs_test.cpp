// Dialogs that the configuration file's words change, and the Import chooser.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "app/file_commands.h"
#include "output/mesh_import.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct Desk final : DialogSource, MessageSink, FileChooser {
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> labels;  // of the last dialog
    std::optional<ChosenFile> file;
    FileRole role = FileRole::Open;
    std::string filter;

    Gathered gather(DialogRequest& r, Status& error) override {
        labels.clear();
        for (const DialogControl& c : r.controls) labels.push_back(c.label);
        for (const auto& [label, value] : values) {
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
    std::optional<fs::path> choose(FileRole r, std::string_view f) override {
        auto c = chooseFile(r, f);
        if (!c) return std::nullopt;
        return c->path;
    }
    std::optional<ChosenFile> chooseFile(FileRole r, std::string_view f) override {
        role = r;
        filter = std::string(f);
        return file;
    }
};

class ConfiguredDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("orv_configured_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(openDesignFile(doc, fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").ok());
        // Thick slices keep the ring quick to cut.
        memory.slicing.thickness = 0.5;
        memory.slicing.advanced = true;
        memory.slicing.xyResolution = 0.1;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    Document doc;
    Desk desk;
    DirectFileStore store;
    DialogMemory memory;
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, store, memory};
};

bool has(const std::vector<std::string>& labels, std::string_view label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// "meiko" in the configuration file adds the hatching program to Cut into Slices: its
// controls show, and when asked for the program lands beside the slices. Without the word
// the controls are not there and no program is made, whatever was remembered.
TEST_F(ConfiguredDialogs, MeikoModeAddsTheHatchingProgramToSlicing) {
    const char* meikoLabels[] = {"Generate Meiko NC File", "Hatching Interval (mm)",
                                 "Hatching per No. of Layers"};
    struct Case {
        const char* name;
        const char* config;
        std::vector<std::pair<std::string, std::string>> values;
        bool controls;
        bool program;
    } cases[] = {
        {"plain", "", {}, false, false},
        {"meiko, not asked", "MEIKO", {{"Generate Meiko NC File", "0"}}, true, false},
        {"meiko, asked",
         "meiko",
         {{"Generate Meiko NC File", "1"}, {"Hatching per No. of Layers", "2"}},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigWords words = parseConfigWords(c.config);
        ctx.configWords = &words;
        const fs::path name = dir / c.name;
        desk.values = c.values;
        desk.values.emplace_back("Slice File", name.string());
        const Status s = dispatchCommand(CommandId::CutIntoSlices, ctx);
        ASSERT_TRUE(s.ok()) << s.message();
        for (const char* label : meikoLabels) EXPECT_EQ(has(desk.labels, label), c.controls);
        EXPECT_TRUE(fs::exists(fs::path(name.string() + ".slc")));
        const fs::path nc = name.string() + ".nc";
        ASSERT_EQ(fs::exists(nc), c.program);
        if (c.program) {
            std::ifstream in(nc);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first.substr(0, 4), "BOX ");
            EXPECT_EQ(memory.slicing.hatchEvery, 2);
        }
    }
    // Remembered from the Meiko dialog, but the word is gone: no program.
    ASSERT_TRUE(memory.slicing.meikoNc);
    const ConfigWords none;
    ctx.configWords = &none;
    desk.values = {{"Slice File", (dir / "later").string()}};
    ASSERT_TRUE(dispatchCommand(CommandId::CutIntoSlices, ctx).ok());
    EXPECT_FALSE(fs::exists(dir / "later.nc"));
}

// Hatching values the program cannot use refuse the whole run: no slices, no program.
TEST_F(ConfiguredDialogs, MeikoModeRefusesUnusableHatching) {
    const ConfigWords words = parseConfigWords("meiko");
    ctx.configWords = &words;
    const fs::path name = dir / "refused";
    desk.values = {{"Slice File", name.string()},
                   {"Generate Meiko NC File", "1"},
                   {"Hatching Interval (mm)", "0"}};
    const Status s = dispatchCommand(CommandId::CutIntoSlices, ctx);
    EXPECT_EQ(s.code(), StatusCode::BadArgument);
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(memory.slicing.hatchInterval, 0.05);
}

// File > Import asks with its own role and the readers' filter, and a bare name gets the
// extension of the entry it was chosen under.
TEST_F(ConfiguredDialogs, ImportHasItsOwnChooser) {
    EXPECT_EQ(importFilter(),
              "DXF (*.dxf)|*.dxf|IGES (*.igs *.iges)|*.igs;*.iges|STL (*.stl)|*.stl|");
    ASSERT_TRUE(
        exportObjects(doc.objects(), dir / "ring.stl", OutputFormat::StlBinary, store).ok());
    const size_t before = doc.objects().size();
    desk.file = ChosenFile{dir / "ring", 2};
    const Status s = dispatchCommand(CommandId::Import, ctx);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(desk.role, FileRole::Import);
    EXPECT_EQ(desk.filter, importFilter());
    EXPECT_EQ(doc.objects().size(), before + 1);

    // Under the DXF entry the same bare name is another file, which is not there.
    desk.file = ChosenFile{dir / "ring", 0};
    EXPECT_EQ(dispatchCommand(CommandId::Import, ctx).code(), StatusCode::CannotOpen);
    EXPECT_EQ(doc.objects().size(), before + 1);
    for (const ImportFormat& f : importFormats())
        for (std::string_view e : f.extensions) {
            SCOPED_TRACE(e);
            EXPECT_EQ(importFormatFor("A" + std::string(e)), &f);
            std::string upper(e);
            for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
            EXPECT_EQ(importFormatFor("b" + upper), &f);
        }
    EXPECT_EQ(importFormatFor("ring.ovd"), nullptr);
}

}  // namespace
}  // namespace orv
