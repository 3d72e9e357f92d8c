#pragma once
// Handing the design to outside programs: a CAM package that exchanges a mesh and curves with
// us through two files at an agreed place, and three printers' programs that are started on a
// file we write. Only the files, their places and the command lines are ours; what the
// programs do with the files is not observed, and nothing waits for them.
//
// A printer's program is started through a one-line batch file in the program directory,
// which the user may edit: when it is there it is used as it stands. Otherwise the program is
// looked for where it installs itself and, failing that, asked for; the batch file is then
// written with its one line. The line is run by /bin/sh with the data file as its first
// argument, so the batch file needs no execute permission.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "app/platform.h"
#include "base/command_id.h"
#include "base/status.h"
#include "output/slicer.h"

namespace orv {

struct CommandContext;
class ObjectList;

enum class HandOffProgram { Cimagraphi, DeskProto, ObjetStudio, Perfactory };

// Where the hand-off files go.
struct HandOffPlaces {
    std::filesystem::path programDirectory;    // the batch files
    std::filesystem::path temporaryDirectory;  // "orivanta.slc", "orivanta.stl"
    std::filesystem::path exchangeDirectory;   // the CAM package's "ovsurface.sla", "ovgeom.dxf"
    std::filesystem::path programFiles;        // where the printers' programs install themselves

    // This machine's: the system's temporary directory for the data and the exchange files,
    // and /opt for installed programs.
    static HandOffPlaces system(const std::filesystem::path& programDirectory);
};

// What the hand-off commands work with; the desktop and the batch tool each hold one.
struct HandOffSetup {
    ConfigWords words;
    HandOffPlaces places;
    ProgramLauncher* launcher = nullptr;  // null: nothing is ever started
};

// A program is offered when the configuration file names it; nothing else is probed.
bool handOffOffered(HandOffProgram program, const ConfigWords& words);
// The "Export/Print 3D to" items that are offered, in menu order (the CAM package's four
// first: its two imports, then its two exports). Empty: the popup is left out.
std::vector<int> handOffMenuCommands(const ConfigWords& words);
// The program a hand-off command serves, nothing for other commands.
std::optional<HandOffProgram> handOffProgramOf(CommandId command);
// Its name as the menu shows it ("DeskProto"), in the built-in language.
std::string handOffName(HandOffProgram program);

// ---- files and places ----

inline constexpr std::string_view kHandOffSlices = "orivanta.slc";
inline constexpr std::string_view kHandOffMesh = "orivanta.stl";
inline constexpr std::string_view kExchangeMesh = "ovsurface.sla";  // binary STL
inline constexpr std::string_view kExchangeCurves = "ovgeom.dxf";

std::filesystem::path exchangeMeshPath(const HandOffPlaces& places);
std::filesystem::path exchangeCurvesPath(const HandOffPlaces& places);
// "orivanta.slc" and "orivanta.stl" in the temporary directory.
std::filesystem::path handOffSlicesPath(const HandOffPlaces& places);
std::filesystem::path handOffMeshPath(const HandOffPlaces& places);

// The printers' programs only (the CAM package has no batch file).
std::filesystem::path batchFilePath(HandOffProgram program, const HandOffPlaces& places);
std::filesystem::path defaultExecutable(HandOffProgram program, const HandOffPlaces& places);
// The one line of a batch file: the executable quoted for the shell, then "-slc" for the two
// slice printers, then the data file ("$1").
std::string batchLine(HandOffProgram program, const std::filesystem::path& executable);
// The program a batch line starts: its first word, unquoted. Empty when there is none.
std::filesystem::path batchLineProgram(std::string_view line);
// The title of the chooser that asks for the executable.
std::string_view executableQuestion(HandOffProgram program);
inline constexpr std::string_view kExecutableFilter =
    "Execution File (*.exe)|*.exe|All Files (*)|*|";
// What starts a batch file on the data file.
LaunchCommand batchCommand(const std::filesystem::path& batchFile,
                           const std::filesystem::path& dataFile);

// The batch file to start the program with, written when it was not there: its path, or why
// there is none (the program is missing, the chosen file cannot be run, the file cannot be
// written). An existing readable batch file is used as it stands, unless the program its line
// names by an absolute path is gone.
Result<std::filesystem::path> prepareBatchFile(HandOffProgram program, const HandOffSetup& setup,
                                               FileChooser& chooser, FileStore& store);

// ---- the data ----

// The fixed slicing of the sliced mesh: 0.05 mm slices and cells, millimetres, no offsets.
SliceJob handOffSliceJob();
// Slices the shown objects into `slices` and turns them into a binary STL with caps at `mesh`:
// a stack of 0.05 mm slabs with Booleans, subtractors and jewels resolved. Both files or
// neither.
Status writeSlicedMesh(const ObjectList& objects, const std::filesystem::path& slices,
                       const std::filesystem::path& mesh, FileStore& store,
                       std::vector<std::filesystem::path> inputs, Progress* progress);

// The hand-off commands (1005-1011); each refuses when its program is not configured.
Status handOffCommand(CommandContext& ctx, CommandId command);

}  // namespace orv
