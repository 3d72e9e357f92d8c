/*
 * Carries out the hand-off commands: it maps a command to its program, checks that the
 * configuration offers that program, and then does one of two things. For the CAM package it
 * exchanges a mesh or curve file at fixed paths. For a printer's program it prepares the batch
 * file, writes the data file and starts the batch through the launcher. A constant table, indexed
 * by the program enumerator, gives each program its menu text, batch name, install path, slice
 * flag and chooser title. For the printers, handOffCommand calls prepareBatchFile before any
 * slicing, then slicedMeshTo or slicesForPrinter, then start; the slicing dialog's choices are
 * written back to ctx.memory.slicing.
 */
#include "app/handoff.h"

#include <system_error>

#include "app/commands/helpers.h"
#include "app/file_commands.h"
#include "base/file_io.h"
#include "base/ui_strings.h"
#include "output/mesh_import.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// One row per hand-off program; the CAM package's row has an empty batch name, install path and
// question because it is never started.
struct ProgramRow {
    HandOffProgram program;
    int nameId;                      // the menu text
    std::string_view batchName;      // empty: no batch file
    std::string_view installedPath;  // under the program files place
    bool slices;                     // started on a slice file ("-slc")
    // Title of the chooser that asks for the executable when installedPath holds no regular file.
    std::string_view question;
};

// Rows must stay in the enumerator's declared order, since rowOf finds a row by position rather
// than by searching.
constexpr ProgramRow kPrograms[] = {
    {HandOffProgram::Cimagraphi, 99903, {}, {}, false, {}},
    {HandOffProgram::DeskProto, 1009, "orivantatodeskproto.bat", "deskproto/deskproto.exe", false,
     "Please select the DeskProto execution file..."},
    {HandOffProgram::ObjetStudio, 1010, "orivantatoobjetstudio.bat",
     "ObjetStudio/GRender/Bin/Obstudio.exe", true,
     "Please select the Objet Studio execution file..."},
    {HandOffProgram::Perfactory, 1011, "orivantatoperfactory.bat",
     "Envisiontec/Perfactory Software Suite/perfactory rp/Perfactory RP.exe", true,
     "Please select the EnvisionTec - Perfactory RP execution file..."},
};

// Precondition: p is one of the four enumerators; its integer value is used directly as the array
// index.
const ProgramRow& rowOf(HandOffProgram p) {
    return kPrograms[static_cast<size_t>(p)];
}

// Errors, such as a missing path or an unreadable directory, count as not a regular file instead
// of throwing.
bool isRegular(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// True for a regular file with any one of the owner, group or other execute bits; an error reading
// its status gives false.
bool isExecutable(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    const fs::perms perms = fs::status(p, ec).permissions();
    if (ec) return false;
    return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

// Inside double quotes the shell still expands these.
std::string shellQuoted(std::string_view text) {
    // Wraps the text in double quotes and backslash-escapes the four characters the shell still
    // interprets there; for example a"b$c becomes "a\"b\$c".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The error for a program that is neither at its install path nor chosen by the user; `where` is
// the install path that was looked at.
Status missing(HandOffProgram p, const fs::path& where) {
    return Status::failed(StatusCode::CannotOpen, msg::kHandOffProgramMissing,
                          {handOffName(p), where.string()});
}

}  // namespace

// If the system reports no temporary directory, /tmp is used; the exchange files share that same
// directory.
HandOffPlaces HandOffPlaces::system(const fs::path& programDirectory) {
    HandOffPlaces p;
    p.programDirectory = programDirectory;
    std::error_code ec;
    p.temporaryDirectory = fs::temp_directory_path(ec);
    if (ec) p.temporaryDirectory = "/tmp";
    p.exchangeDirectory = p.temporaryDirectory;
    p.programFiles = "/opt";
    return p;
}

// The final return covers values outside the enumerators, which the switch does not name.
bool handOffOffered(HandOffProgram program, const ConfigWords& words) {
    switch (program) {
        case HandOffProgram::Cimagraphi:
            return words.cimagraphi;
        case HandOffProgram::DeskProto:
            return words.deskproto;
        case HandOffProgram::ObjetStudio:
            return words.objet;
        case HandOffProgram::Perfactory:
            return words.perfactory;
    }
    return false;
}

// Command ids come out in a fixed order: the CAM package's two imports and two exports, then the
// three printer programs, each only when its configuration word is set.
std::vector<int> handOffMenuCommands(const ConfigWords& words) {
    using C = CommandId;
    std::vector<int> out;
    if (words.cimagraphi)
        for (C c : {C::ImportGeometryCimagraphi, C::ImportSurfaceCimagraphi,
                    C::ExportGeometryCimagraphi, C::ExportSurfaceCimagraphi})
            out.push_back(toInt(c));
    if (words.deskproto) out.push_back(toInt(C::DeskProto));
    if (words.objet) out.push_back(toInt(C::ObjetStudio));
    if (words.perfactory) out.push_back(toInt(C::Perfactory));
    return out;
}

// All four CAM commands map to one program; any other command gives no value, which handOffCommand
// turns into an Unknown status.
std::optional<HandOffProgram> handOffProgramOf(CommandId command) {
    switch (command) {
        case CommandId::ImportSurfaceCimagraphi:
        case CommandId::ImportGeometryCimagraphi:
        case CommandId::ExportSurfaceCimagraphi:
        case CommandId::ExportGeometryCimagraphi:
            return HandOffProgram::Cimagraphi;
        case CommandId::DeskProto:
            return HandOffProgram::DeskProto;
        case CommandId::ObjetStudio:
            return HandOffProgram::ObjetStudio;
        case CommandId::Perfactory:
            return HandOffProgram::Perfactory;
        default:
            return std::nullopt;
    }
}

std::string handOffName(HandOffProgram program) {
    return std::string(uiText(rowOf(program).nameId));
}

fs::path exchangeMeshPath(const HandOffPlaces& places) {
    return places.exchangeDirectory / kExchangeMesh;
}
fs::path exchangeCurvesPath(const HandOffPlaces& places) {
    return places.exchangeDirectory / kExchangeCurves;
}
fs::path handOffSlicesPath(const HandOffPlaces& places) {
    return places.temporaryDirectory / kHandOffSlices;
}
fs::path handOffMeshPath(const HandOffPlaces& places) {
    return places.temporaryDirectory / kHandOffMesh;
}

// Only meaningful for the printers; the CAM row's empty batch name adds no file name to the
// program directory.
fs::path batchFilePath(HandOffProgram program, const HandOffPlaces& places) {
    return places.programDirectory / rowOf(program).batchName;
}

fs::path defaultExecutable(HandOffProgram program, const HandOffPlaces& places) {
    return places.programFiles / rowOf(program).installedPath;
}

// For example, executable /opt/a b/run.exe of a slice printer gives "/opt/a b/run.exe" -slc "$1"
// and a newline; quoting $1 keeps a data path with spaces as one argument.
std::string batchLine(HandOffProgram program, const fs::path& executable) {
    return shellQuoted(executable.string()) + (rowOf(program).slices ? " -slc" : "") + " \"$1\"\n";
}

// Reads the first shell word. In a double-quoted word a backslash keeps the next character; a
// single-quoted word is taken literally; an unquoted word ends at a space, tab or line end. For
// example "/a b/c" -slc "$1" gives /a b/c, and /usr/bin/tool x gives /usr/bin/tool. An unclosed
// quote takes the rest of the line.
fs::path batchLineProgram(std::string_view line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos) return {};
    std::string word;
    if (line[at] == '"' || line[at] == '\'') {
        const char quote = line[at++];
        for (; at < line.size() && line[at] != quote; ++at) {
            if (quote == '"' && line[at] == '\\' && at + 1 < line.size()) ++at;
            word += line[at];
        }
    } else {
        for (; at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' &&
               line[at] != '\n';
             ++at)
            word += line[at];
    }
    return word;
}

std::string_view executableQuestion(HandOffProgram program) {
    return rowOf(program).question;
}

// The batch file is given to /bin/sh as its script, with the data file as $1, so the batch needs
// no execute bit.
LaunchCommand batchCommand(const fs::path& batchFile, const fs::path& dataFile) {
    return {"/bin/sh", {batchFile.string(), dataFile.string()}};
}

Result<fs::path> prepareBatchFile(HandOffProgram program, const HandOffSetup& setup,
                                  FileChooser& chooser, FileStore& store) {
    const fs::path batch = batchFilePath(program, setup.places);
    // The user's own line is kept as it stands; only a program it names for certain and that
    // is gone stops the start, since the shell would fail where nobody sees it.
    if (auto bytes = readFilePrefix(batch, 4096); bytes.ok() && isRegular(batch)) {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // Only the first line found within the first 4096 bytes is examined; any later lines are
        // run by the shell but not checked here.
        const fs::path named = batchLineProgram(text.substr(0, text.find('\n')));
        // A relative or bare name, which the shell may look up on its search path, is not checked,
        // and the batch is used as it stands.
        if (named.is_absolute() && !isRegular(named))
            return Status::failed(StatusCode::CannotOpen, msg::kHandOffBatchProgramMissing,
                                  {handOffName(program), batch.string(), named.string()});
        return batch;
    }
    // Without a readable batch file, the default install path is tried first and then the user is
    // asked; cancelling reports the install path as missing.
    fs::path executable = defaultExecutable(program, setup.places);
    if (!isRegular(executable)) {
        auto chosen = chooser.chooseProgram(executableQuestion(program), kExecutableFilter);
        if (!chosen) return missing(program, executable);
        executable = *chosen;
    }
    // A chosen file is checked just like the default one, and a file without any execute bit is
    // refused before a batch is written.
    if (!isExecutable(executable))
        return Status::failed(StatusCode::BadArgument, msg::kHandOffNotAProgram,
                              {handOffName(program), executable.string()});
    const std::string line = batchLine(program, executable);
    // The writer reports CannotWrite when the stream has failed after the line; the batch path is
    // returned only after a successful write.
    if (Status s = store.write(batch,
                               [&line](std::ostream& out) {
                                   out << line;
                                   return out ? Status{} : Status(StatusCode::CannotWrite);
                               });
        !s.ok())
        return s;
    return batch;
}

// Every sliced mesh starts from these fixed values; slicedMeshTo then takes only the scan layer
// flag from the export options.
SliceJob handOffSliceJob() {
    SliceJob job;
    job.inch = false;
    job.thickness = 0.05;
    job.xy = 0.05;
    job.autoXyOffset = false;
    job.autoZOffset = false;
    return job;
}

// Same slicing as slicedMeshTo, but with caller-given slice path and inputs and without the export
// options' layer flag; only the status of writeSlices is kept.
Status writeSlicedMesh(const ObjectList& objects, const fs::path& slices, const fs::path& mesh,
                       FileStore& store, std::vector<fs::path> inputs, Progress* progress) {
    return writeSlices(objects, handOffSliceJob(), slices, SliceMeshFormat::StlBinary, store,
                       std::move(inputs), progress, mesh)
        .status;
}

namespace {

// An unsaved document, whose path is empty, gives no inputs.
std::vector<fs::path> documentInputs(const CommandContext& ctx) {
    std::vector<fs::path> inputs;
    if (!ctx.doc.path.empty()) inputs.push_back(ctx.doc.path);
    return inputs;
}

// The slices always go to the temporary slice path, whichever mesh path is given.
Status slicedMeshTo(CommandContext& ctx, const HandOffSetup& setup, const fs::path& mesh) {
    SliceJob job = handOffSliceJob();
    job.scan.layerOn = ctx.exportOptions.layerOn;
    return writeSlices(ctx.doc.objects(), job, handOffSlicesPath(setup.places),
                       SliceMeshFormat::StlBinary, ctx.store, documentInputs(ctx), ctx.progress,
                       mesh)
        .status;
}

// A missing launcher means nothing can be started; a launcher failure is reported with the
// program's name and the launcher's own message.
Status start(const HandOffSetup& setup, HandOffProgram program, const fs::path& batch,
             const fs::path& data) {
    if (!setup.launcher) return Status::failed(StatusCode::NotAvailable, msg::kHandOffUnavailable);
    if (Status s = setup.launcher->start(batchCommand(batch, data)); !s.ok())
        return Status::failed(StatusCode::CannotOpen, msg::kHandOffNotStarted,
                              {handOffName(program), s.message()});
    return {};
}

// Cut into Slices for a printer: its machine is fixed and, for OBJET Eden, the one thickness
// it prints; Perfactory always reads the same slice file. The values the user may change are
// remembered for the next time; the fixed ones never reach the plain Cut into Slices.
Status slicesForPrinter(CommandContext& ctx, HandOffProgram program, const HandOffSetup& setup,
                        fs::path& written) {
    // Only the two slice printers reach here: eden is true for one of them, and the other takes
    // the else branches throughout.
    const bool eden = program == HandOffProgram::ObjetStudio;
    SliceSettings args = ctx.memory.slicing;
    args.preset = eden ? SliceSettings::Preset::ObjetEden : SliceSettings::Preset::Perfactory;
    // OBJET Eden prints 0.016 mm only; Perfactory starts from its first preset.
    if (eden) args.unit = ThicknessUnit::Mm;
    args.setMachine(eden ? 4 : 3);
    // The printers read slices only; a hatching program is for the Meiko machine.
    args.meikoNc = false;
    // Snapshot taken after the presets and machine are applied, so the fields the dialog greys out
    // can be put back afterwards.
    const SliceSettings before = args;
    DialogRequest request =
        commands::dialogFor(toInt(CommandId::CutIntoSlices), std::string(uiText(33100)), args);
    Status error;
    // On cancel, nothing is written and memory is unchanged; a failed gather returns the error the
    // dialog filled in.
    switch (ctx.dialogs.gather(request, error)) {
        case Gathered::Cancelled:
            return Status::cancelled();
        case Gathered::Failed:
            return error;
        case Gathered::Ok:
            break;
    }
    // What the dialog greys out keeps its preset, whatever a script wrote into it.
    args.machine = before.machine;
    if (eden) {
        args.unit = before.unit;
        args.thickness = before.thickness;
    } else {
        args.fileName = before.fileName;
    }
    // Validation runs on the restored settings, so an invalid entry is refused before it is
    // remembered.
    if (Status invalid = validate(args); !invalid.ok()) return invalid;
    // The remembered copy keeps the user's choices but drops the preset and puts back the previous
    // machine, unit and thickness, so the printer's fixed values never reach the plain Cut into
    // Slices.
    SliceSettings remembered = args;
    remembered.preset = SliceSettings::Preset::None;
    remembered.machine = ctx.memory.slicing.machine;
    remembered.unit = ctx.memory.slicing.unit;
    remembered.thickness = ctx.memory.slicing.thickness;
    ctx.memory.slicing = remembered;

    fs::path name = args.fileName;
    // With no file name given, eden asks for one; cancelling the chooser cancels the command even
    // though the settings were already remembered.
    if (eden && name.empty()) {
        auto chosen = ctx.files.choose(FileRole::Export, kSliceFilter);
        if (!chosen) return Status::cancelled();
        name = *chosen;
    }
    // `written` is set before slicing so the caller has the data path; the other printer always
    // gets the fixed temporary slice file.
    written = eden ? withDefaultExtension(name, "slc") : handOffSlicesPath(setup.places);
    return sliceIntoFile(ctx, args, written);
}

}  // namespace

// The checks run in order: a command that is not a hand-off command, no setup in the context, then
// a program the configuration does not offer.
Status handOffCommand(CommandContext& ctx, CommandId command) {
    const std::optional<HandOffProgram> program = handOffProgramOf(command);
    if (!program) return Status(StatusCode::Unknown);
    if (!ctx.handOff) return Status::failed(StatusCode::NotAvailable, msg::kHandOffUnavailable);
    const HandOffSetup& setup = *ctx.handOff;
    if (!handOffOffered(*program, setup.words))
        return Status::failed(StatusCode::NotAvailable, msg::kHandOffNotConfigured,
                              {handOffName(*program)});

    // The CAM package's four commands only read or write files at the exchange paths; nothing is
    // started for them.
    switch (command) {
        case CommandId::ImportGeometryCimagraphi:
            return importIntoDocument(ctx.doc, exchangeCurvesPath(setup.places));
        case CommandId::ImportSurfaceCimagraphi: {
            // Binary STL whatever its extension says.
            const fs::path path = exchangeMeshPath(setup.places);
            // The exchange mesh is read whole and parsed as STL; a read or parse error carries the
            // path.
            auto bytes = readFile(path);
            if (!bytes.ok()) return Status(bytes.status()).with(path.string());
            Result<Imported> read = readStl(*bytes);
            if (!read.ok()) return Status(read.status()).with(path.string());
            ObjectList& objects = read->objects;
            // Each object is moved out of the imported list, given a fresh serial from the
            // document and added; taking index 0 each time keeps the file's order.
            while (!objects.empty()) {
                auto o = objects.takeAt(0);
                o->serial = ctx.doc.takeSerial();
                ctx.doc.addObject(std::move(o), false);
            }
            // A damaged file still adds the objects that were read; the failure status reports
            // that part of it was skipped.
            return read->damaged ? Status::failed(StatusCode::Damaged, msg::kImportPartSkipped,
                                                  {path.string()})
                                 : Status{};
        }
        case CommandId::ExportGeometryCimagraphi:
            return exportObjects(ctx.doc.objects(), exchangeCurvesPath(setup.places),
                                 OutputFormat::DxfCurves, ctx.store, ctx.exportOptions,
                                 documentInputs(ctx));
        case CommandId::ExportSurfaceCimagraphi:
            // The surface export writes the sliced mesh at the exchange mesh path.
            return slicedMeshTo(ctx, setup, exchangeMeshPath(setup.places));
        default:
            break;
    }

    // A printer's program: found first, so that nobody waits for slices that cannot be used.
    Result<fs::path> batch = prepareBatchFile(*program, setup, ctx.files, ctx.store);
    if (!batch.ok()) return batch.status();
    fs::path data;
    // The mesh printer gets the sliced mesh at the temporary mesh path; the two slice printers go
    // through the slicing dialog instead.
    if (*program == HandOffProgram::DeskProto) {
        data = handOffMeshPath(setup.places);
        if (Status s = slicedMeshTo(ctx, setup, data); !s.ok()) return s;
    } else if (Status s = slicesForPrinter(ctx, *program, setup, data); !s.ok()) {
        return s;
    }
    // The batch is started on the data file only after both the batch and the data were prepared
    // without error.
    return start(setup, *program, *batch, data);
}

}  // namespace orv
