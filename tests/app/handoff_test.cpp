#include "app/handoff.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "app/command_table.h"
#include "app/file_commands.h"
#include "base/ui_strings.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text, bool executable = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    if (executable)
        fs::permissions(p, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
}

// A program that notes how it was called: its arguments, one a line, in `log`.
void writeFakeProgram(const fs::path& p, const fs::path& log) {
    writeText(
        p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.string() + "'\n",
        true);
}

ConfigWords words(std::string_view text) {
    return parseConfigWords(text);
}

// The "Export/Print 3D to" popup lists what the configuration file names, in menu order, the
// CAM package's items in a popup of their own with its imports above its exports.
TEST(HandOffMenu, OffersWhatTheConfigurationNames) {
    struct Case {
        const char* config;
        std::vector<int> commands;
        std::string menu;  // the popup as "text[children]", "-" a separator; "" when left out
    } cases[] = {
        {"", {}, ""},
        {"meiko unknown", {}, ""},
        {"DeskProto", {1009}, "99902[1009]"},
        {"perfactory deskproto", {1009, 1011}, "99902[1009 1011]"},
        {"CIMAGRAPHI", {1006, 1005, 1008, 1007}, "99902[99903[1006 1005 - 1008 1007]]"},
        {"objet cimagraphi perfactory deskproto",
         {1006, 1005, 1008, 1007, 1009, 1010, 1011},
         "99902[99903[1006 1005 - 1008 1007] 1009 1010 1011]"},
    };
    std::function<std::string(const MenuNode&)> show = [&](const MenuNode& n) {
        if (n.kind == MenuNode::Kind::Separator) return std::string("-");
        if (n.kind == MenuNode::Kind::Item) return n.text;
        std::string s = n.text + "[";
        for (size_t i = 0; i < n.children.size(); ++i) s += (i ? " " : "") + show(n.children[i]);
        return s + "]";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const std::vector<int> commands = handOffMenuCommands(words(c.config));
        EXPECT_EQ(commands, c.commands);
        MenuNode bar = buildMenu(menuScript());
        addAfterBuildItems(
            bar, [](int n) { return std::to_string(n); }, commands);
        std::string popup;
        for (const MenuNode& item : bar.children[0].children)
            if (item.text == "99902") popup = show(item);
        EXPECT_EQ(popup, c.menu);
        for (int n : commands) EXPECT_TRUE(commandAvailable(n)) << n;
    }
}

// The batch line survives any path the shell could misread, and the program named in it is
// found again (a user's own line is checked by that name).
TEST(HandOffBatchLine, QuotesThePathForTheShell) {
    struct Case {
        HandOffProgram program;
        const char* executable;
        const char* line;
    } cases[] = {
        {HandOffProgram::DeskProto, "/opt/deskproto/deskproto.exe",
         "\"/opt/deskproto/deskproto.exe\" \"$1\"\n"},
        {HandOffProgram::ObjetStudio, "/opt/Objet Studio/x",
         "\"/opt/Objet Studio/x\" -slc \"$1\"\n"},
        {HandOffProgram::Perfactory, "/o/a\"b$c`d\\e", "\"/o/a\\\"b\\$c\\`d\\\\e\" -slc \"$1\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(batchLine(c.program, c.executable), c.line);
        EXPECT_EQ(batchLineProgram(c.line), fs::path(c.executable));
    }
    EXPECT_EQ(batchLineProgram("  /usr/bin/wine 'C:/x.exe' %1"), fs::path("/usr/bin/wine"));
    EXPECT_EQ(batchLineProgram("'/a b/c' x"), fs::path("/a b/c"));
    EXPECT_EQ(batchLineProgram("   "), fs::path());
    EXPECT_EQ(batchLineProgram("\"unterminated"), fs::path("unterminated"));
}

// What the commands are handed: a chooser and a dialog scripted per case, and a launcher that
// only notes what it was asked to start.
struct Desk final : DialogSource, MessageSink, FileChooser {
    std::optional<fs::path> program;  // the answer to "Please select ..."
    int programQuestions = 0;
    std::string lastQuestion;
    bool cancelDialog = false;
    std::vector<std::pair<std::string, std::string>> values;  // set in the dialog
    std::map<std::string, bool> enabled;                      // seen in the last dialog
    int dialogs = 0;

    Gathered gather(DialogRequest& r, Status& error) override {
        ++dialogs;
        enabled.clear();
        for (const DialogControl& c : r.controls) enabled[c.label] = !c.enabled || c.enabled();
        if (cancelDialog) return Gathered::Cancelled;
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
    std::optional<fs::path> choose(FileRole, std::string_view) override { return std::nullopt; }
    std::optional<fs::path> chooseProgram(std::string_view title, std::string_view) override {
        ++programQuestions;
        lastQuestion = std::string(title);
        return program;
    }
};

struct RecordingLauncher final : ProgramLauncher {
    std::vector<LaunchCommand> started;
    Status refuse;
    Status start(const LaunchCommand& c) override {
        if (!refuse.ok()) return refuse;
        started.push_back(c);
        return {};
    }
};

class HandOff : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("orv_handoff_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        setup.places.programDirectory = root / "bin";
        setup.places.temporaryDirectory = root / "tmp";
        setup.places.exchangeDirectory = root / "windows" / "temp";
        setup.places.programFiles = root / "programs";
        for (const fs::path& d : {setup.places.programDirectory, setup.places.temporaryDirectory,
                                  setup.places.exchangeDirectory, setup.places.programFiles})
            fs::create_directories(d);
        setup.launcher = &launcher;
        ASSERT_TRUE(openDesignFile(doc, fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").ok());
        ctx.handOff = &setup;
        // Coarse cells keep the printers' slices quick; their thickness is what is tested.
        memory.slicing.advanced = true;
        memory.slicing.xyResolution = 0.1;
    }
    void TearDown() override { fs::remove_all(root); }

    Status run(CommandId id) { return dispatchCommand(id, ctx); }
    bool exists(const fs::path& p) { return fs::exists(p); }
    std::vector<fs::path> filesUnder(const fs::path& dir) {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) out.push_back(e.path());
        return out;
    }

    fs::path root;
    HandOffSetup setup;
    RecordingLauncher launcher;
    Document doc;
    Desk desk;
    DirectFileStore store;
    DialogMemory memory;
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, store, memory};
};

// Nothing is started, and no file is written, for a program the configuration does not name,
// for one that is nowhere to be found, for a chosen file that cannot be run, and for a user's
// batch file whose program is gone.
TEST_F(HandOff, NothingStartsWithoutTheProgram) {
    const fs::path batch = setup.places.programDirectory / "orivantatodeskproto.bat";
    const fs::path notRunnable = root / "readme.txt";
    writeText(notRunnable, "text");
    struct Case {
        const char* name;
        const char* config;
        std::optional<fs::path> chosen;
        std::string batchText;  // empty: no batch file
        StatusCode code;
        int message;
        int questions;
    } cases[] = {
        {"not configured",
         "objet",
         {},
         "",
         StatusCode::NotAvailable,
         msg::kHandOffNotConfigured,
         0},
        {"missing, chooser cancelled",
         "deskproto",
         {},
         "",
         StatusCode::CannotOpen,
         msg::kHandOffProgramMissing,
         1},
        {"chosen file cannot run", "deskproto", notRunnable, "", StatusCode::BadArgument,
         msg::kHandOffNotAProgram, 1},
        {"chosen file does not exist", "deskproto", root / "gone", "", StatusCode::BadArgument,
         msg::kHandOffNotAProgram, 1},
        {"batch names a program that is gone",
         "deskproto",
         {},
         "\"" + (root / "uninstalled" / "deskproto.exe").string() + "\" \"$1\"\n",
         StatusCode::CannotOpen,
         msg::kHandOffBatchProgramMissing,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(batch);
        if (!c.batchText.empty()) writeText(batch, c.batchText);
        setup.words = words(c.config);
        desk.program = c.chosen;
        desk.programQuestions = 0;
        const size_t objects = doc.objects().size();
        const Status s = run(CommandId::DeskProto);
        EXPECT_EQ(s.code(), c.code) << s.message();
        EXPECT_EQ(s.messageId(), c.message) << s.message();
        EXPECT_EQ(desk.programQuestions, c.questions);
        EXPECT_TRUE(launcher.started.empty());
        EXPECT_FALSE(exists(setup.places.temporaryDirectory / "orivanta.stl"));
        EXPECT_FALSE(exists(setup.places.temporaryDirectory / "orivanta.slc"));
        EXPECT_EQ(exists(batch), !c.batchText.empty());
        if (!c.batchText.empty()) {
            EXPECT_EQ(slurp(batch), c.batchText);
        }
        EXPECT_EQ(doc.objects().size(), objects);
    }
    EXPECT_EQ(desk.lastQuestion, "Please select the DeskProto execution file...");
    // The message names the program and where it was looked for.
    fs::remove(batch);
    setup.words = words("deskproto");
    desk.program.reset();
    const std::string text = run(CommandId::DeskProto).message();
    EXPECT_NE(text.find("DeskProto"), std::string::npos) << text;
    EXPECT_NE(text.find((setup.places.programFiles / "deskproto" / "deskproto.exe").string()),
              std::string::npos)
        << text;
}

// DeskProto found where it installs itself: the batch file is written with its one line, the
// sliced mesh lands in the temporary directory, and the batch file is started on it. Run by
// the shell, the batch file hands the program the mesh's path unchanged.
TEST_F(HandOff, DeskProtoGetsTheSlicedMeshThroughItsBatchFile) {
    setup.words = words("deskproto");
    const fs::path program = setup.places.programFiles / "deskproto" / "deskproto.exe";
    const fs::path log = root / "called.txt";
    writeFakeProgram(program, log);
    const Status s = run(CommandId::DeskProto);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(desk.programQuestions, 0);

    const fs::path batch = setup.places.programDirectory / "orivantatodeskproto.bat";
    const fs::path mesh = setup.places.temporaryDirectory / "orivanta.stl";
    EXPECT_EQ(slurp(batch), "\"" + program.string() + "\" \"$1\"\n");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], batchCommand(batch, mesh));
    EXPECT_EQ(launcher.started[0].program, fs::path("/bin/sh"));

    // A binary STL of whole facets, made from the slices beside it.
    const std::string stl = slurp(mesh);
    ASSERT_GT(stl.size(), 84u);
    uint32_t facets = 0;
    std::memcpy(&facets, stl.data() + 80, 4);
    EXPECT_GT(facets, 0u);
    EXPECT_EQ(stl.size(), 84u + 50u * facets);
    EXPECT_EQ(slurp(setup.places.temporaryDirectory / "orivanta.slc").substr(0, 8), "-SLCVER ");
    // Nothing is written where the CAM package looks.
    EXPECT_TRUE(filesUnder(setup.places.exchangeDirectory).empty());

    const std::string command = "/bin/sh '" + batch.string() + "' '" + mesh.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(log), mesh.string() + "\n");
}

// A batch file that is already there is the user's: it is used as it stands, without a
// search or a question. Without one, the program the user chooses is written into it once.
TEST_F(HandOff, TheUsersBatchFileIsKeptAndAChosenProgramIsRemembered) {
    setup.words = words("perfactory");
    const fs::path batch = setup.places.programDirectory / "orivantatoperfactory.bat";
    const std::string own = "exec nice -n 5 my-printer --slices \"$1\"\n";
    writeText(batch, own);
    desk.values = {{"Slice thickness", "0.05"}};
    ASSERT_TRUE(run(CommandId::Perfactory).ok());
    EXPECT_EQ(slurp(batch), own);
    EXPECT_EQ(desk.programQuestions, 0);
    ASSERT_EQ(launcher.started.size(), 1u);

    fs::remove(batch);
    const fs::path chosen = root / "my programs" / "perfactory's rp";
    writeFakeProgram(chosen, root / "log");
    desk.program = chosen;
    ASSERT_TRUE(run(CommandId::Perfactory).ok());
    EXPECT_EQ(desk.programQuestions, 1);
    EXPECT_EQ(desk.lastQuestion, "Please select the EnvisionTec - Perfactory RP execution file...");
    EXPECT_EQ(slurp(batch), batchLine(HandOffProgram::Perfactory, chosen));
    ASSERT_TRUE(run(CommandId::Perfactory).ok());
    EXPECT_EQ(desk.programQuestions, 1);
    EXPECT_EQ(launcher.started.size(), 3u);
}

// The two slice printers go through Cut into Slices with their machine fixed: cancelling it
// starts nothing; OBJET Eden slices at its one thickness into the file the user names,
// Perfactory at the thickness the user picks into its fixed file. The plain Cut into Slices
// keeps its own machine afterwards.
TEST_F(HandOff, SlicePrintersUseTheSlicingDialogWithTheirMachine) {
    setup.words = words("objet perfactory");
    for (auto p : {HandOffProgram::ObjetStudio, HandOffProgram::Perfactory})
        writeFakeProgram(defaultExecutable(p, setup.places), root / "log");
    memory.slicing.setMachine(1);
    const SliceSettings before = memory.slicing;

    desk.cancelDialog = true;
    for (CommandId id : {CommandId::ObjetStudio, CommandId::Perfactory}) {
        SCOPED_TRACE(toInt(id));
        EXPECT_TRUE(run(id).isCancelled());
        EXPECT_TRUE(launcher.started.empty());
    }
    EXPECT_TRUE(filesUnder(setup.places.temporaryDirectory).empty());

    desk.cancelDialog = false;
    const fs::path named = root / "out" / "eden";
    fs::create_directories(named.parent_path());
    // Values for what the dialog greys out are overruled by the preset.
    desk.values = {
        {"Slice File", named.string()}, {"RP Machine", "Solidscape"}, {"Slice thickness", "0.2"}};
    ASSERT_TRUE(run(CommandId::ObjetStudio).ok());
    EXPECT_FALSE(desk.enabled["RP Machine"]);
    EXPECT_FALSE(desk.enabled["Slice thickness"]);
    EXPECT_FALSE(desk.enabled["Unit"]);
    EXPECT_TRUE(desk.enabled["Slice File"]);
    const fs::path edenFile = root / "out" / "eden.slc";
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0],
              batchCommand(setup.places.programDirectory / "orivantatoobjetstudio.bat", edenFile));
    const auto edenBytes = readFile(edenFile);
    ASSERT_TRUE(edenBytes.ok());
    auto eden = readSlc(*edenBytes);
    ASSERT_TRUE(eden.ok());
    EXPECT_NEAR(eden->thickness(), 0.016, 1e-7);

    desk.values = {{"Slice File", named.string()}, {"Slice thickness", "0.025"}};
    ASSERT_TRUE(run(CommandId::Perfactory).ok());
    EXPECT_FALSE(desk.enabled["RP Machine"]);
    EXPECT_TRUE(desk.enabled["Slice thickness"]);
    EXPECT_FALSE(desk.enabled["Slice File"]);
    const fs::path fixed = setup.places.temporaryDirectory / "orivanta.slc";
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[1].arguments.at(1), fixed.string());
    const auto fixedBytes = readFile(fixed);
    ASSERT_TRUE(fixedBytes.ok());
    auto perfactory = readSlc(*fixedBytes);
    ASSERT_TRUE(perfactory.ok());
    EXPECT_NEAR(perfactory->thickness(), 0.025, 1e-7);

    EXPECT_EQ(memory.slicing.machine, before.machine);
    EXPECT_EQ(memory.slicing.thickness, before.thickness);
    EXPECT_EQ(memory.slicing.preset, SliceSettings::Preset::None);
    EXPECT_EQ(memory.slicing.fileName, named.string());
}

// The CAM package's exchange: the mesh goes out as binary STL under its agreed name and is
// replaced each time; the curves as DXF curves; both come back in, and a missing file brings
// nothing.
TEST_F(HandOff, TheCamPackageExchangesFilesAtTheAgreedPlace) {
    setup.words = words("cimagraphi");
    const fs::path mesh = setup.places.exchangeDirectory / "ovsurface.sla";
    const fs::path curves = setup.places.exchangeDirectory / "ovgeom.dxf";
    const size_t objects = doc.objects().size();

    for (CommandId id : {CommandId::ImportSurfaceCimagraphi, CommandId::ImportGeometryCimagraphi}) {
        SCOPED_TRACE(toInt(id));
        const Status s = run(id);
        EXPECT_EQ(s.code(), StatusCode::CannotOpen) << s.message();
        EXPECT_EQ(doc.objects().size(), objects);
    }

    writeText(mesh, "an older mesh");
    ASSERT_TRUE(run(CommandId::ExportSurfaceCimagraphi).ok());
    const std::string stl = slurp(mesh);
    ASSERT_GT(stl.size(), 84u);
    uint32_t facets = 0;
    std::memcpy(&facets, stl.data() + 80, 4);
    EXPECT_EQ(stl.size(), 84u + 50u * facets);
    EXPECT_FALSE(exists(setup.places.exchangeDirectory / "ovsurface.stl"));
    EXPECT_TRUE(exists(setup.places.temporaryDirectory / "orivanta.slc"));

    // The ring's only curve is a removed one: the file holds no entity, but it is written.
    ASSERT_TRUE(run(CommandId::ExportGeometryCimagraphi).ok());
    EXPECT_EQ(slurp(curves), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");

    ASSERT_TRUE(run(CommandId::ImportSurfaceCimagraphi).ok());
    EXPECT_EQ(doc.objects().size(), objects + 1);
    EXPECT_EQ(doc.objects()[objects].classNumber(), 4u);
    // What the CAM package sends back: a line becomes a curve.
    writeText(curves,
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n"
              "6\n0\nENDSEC\n0\nEOF\n");
    const Status geometry = run(CommandId::ImportGeometryCimagraphi);
    EXPECT_TRUE(geometry.ok()) << geometry.message();
    ASSERT_EQ(doc.objects().size(), objects + 2);
    EXPECT_EQ(doc.objects()[objects + 1].classNumber(), 2u);
    EXPECT_TRUE(launcher.started.empty());
}

// A launcher that fails says so with the program's name; with no launcher at all the
// commands refuse before writing anything.
TEST_F(HandOff, AFailedStartIsReported) {
    setup.words = words("deskproto");
    writeFakeProgram(defaultExecutable(HandOffProgram::DeskProto, setup.places), root / "log");
    launcher.refuse = Status(StatusCode::CannotOpen).with("/bin/sh");
    Status s = run(CommandId::DeskProto);
    EXPECT_EQ(s.messageId(), msg::kHandOffNotStarted);
    EXPECT_NE(s.message().find("DeskProto"), std::string::npos) << s.message();

    ctx.handOff = nullptr;
    fs::remove_all(setup.places.temporaryDirectory);
    fs::create_directories(setup.places.temporaryDirectory);
    s = run(CommandId::DeskProto);
    EXPECT_EQ(s.messageId(), msg::kHandOffUnavailable);
    EXPECT_TRUE(filesUnder(setup.places.temporaryDirectory).empty());
}

}  // namespace
}  // namespace orv
