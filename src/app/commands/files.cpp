// The file menu: open, insert, save, export, and the rows the desktop runs itself.
#include "app/commands/helpers.h"
#include "app/file_commands.h"
#include "app/handoff.h"

namespace orv {

namespace {

using namespace commands;

// Open and Insert share one path through openFileCommand and differ only in the role passed.
// fileOutcome turns a damaged-file status into a message plus success when ctx.acceptDamaged is
// set; any other status passes through unchanged.
Status openCommand(CommandContext& ctx, FileRole role) {
    return fileOutcome(ctx, openFileCommand(ctx, role));
}

// askName is false for the Save row and true for Save As, as the rows below pass it. The outcome
// goes through fileOutcome like the other file commands.
Status saveCommand(CommandContext& ctx, bool askName) {
    return fileOutcome(ctx, saveFileCommand(ctx, askName));
}

Status importCommand(CommandContext& ctx) {
    return fileOutcome(ctx, importFileCommand(ctx));
}

Status exportCommand(CommandContext& ctx) {
    return fileOutcome(ctx, exportFileCommand(ctx));
}

// The id is captured by value, so each hand-off row gets its own handler that passes that row's id
// to handOffCommand. The result goes through the same damaged-file rule as Open and Save.
CommandHandler handOff(CommandId id) {
    return [id](CommandContext& ctx) { return fileOutcome(ctx, handOffCommand(ctx, id)); };
}

}  // namespace

void addFileCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    // row() gives a document-scoped row with no enabled predicate, while scoped() picks the scope.
    // Rows given no handler here carry an empty CommandHandler: New, SaveViews, Database, the
    // config rows, RecentFiles and Exit. Only New, Open and Exit are wrapped in enabledAlways,
    // whose predicate returns true for every CommandState.
    r.add({
        // Without a design open, New and Open still make one.
        enabledAlways(scoped(S::Window, C::New, "file.new")),
        enabledAlways(row(C::Open, "file.open",
                          [](CommandContext& c) { return openCommand(c, FileRole::Open); })),
        row(C::Insert, "file.insert",
            [](CommandContext& c) { return openCommand(c, FileRole::Insert); }),
        row(C::Save, "file.save", [](CommandContext& c) { return saveCommand(c, false); }),
        row(C::SaveAs, "file.save-as", [](CommandContext& c) { return saveCommand(c, true); }),
        row(C::SaveViews, "file.save-views"),
        row(C::Database, "file.database"),
        row(C::Import, "file.import", importCommand),
        row(C::Export, "file.export", exportCommand),
        row(C::ImportSurfaceCimagraphi, "file.import-surface-cimagraphi",
            handOff(C::ImportSurfaceCimagraphi)),
        row(C::ImportGeometryCimagraphi, "file.import-geometry-cimagraphi",
            handOff(C::ImportGeometryCimagraphi)),
        row(C::ExportSurfaceCimagraphi, "file.export-surface-cimagraphi",
            handOff(C::ExportSurfaceCimagraphi)),
        row(C::ExportGeometryCimagraphi, "file.export-geometry-cimagraphi",
            handOff(C::ExportGeometryCimagraphi)),
        row(C::DeskProto, "file.deskproto", handOff(C::DeskProto)),
        row(C::ObjetStudio, "file.objet-studio", handOff(C::ObjetStudio)),
        row(C::Perfactory, "file.perfactory", handOff(C::Perfactory)),
        scoped(S::Window, C::Colours, "config.colours"),
        scoped(S::Window, C::Directories, "config.directories"),
        scoped(S::Window, C::Hotkeys, "config.hotkeys"),
        scoped(S::Window, C::Language, "config.language"),
        scoped(S::Window, C::RecentFiles, "file.recent"),
        enabledAlways(scoped(S::Window, C::Exit, "file.exit")),
    });
}

// Every help row is window-scoped and has no handler here; About is the only one made enabled
// always.
void addHelpCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    r.add({
        scoped(S::Window, C::HelpContents, "help.contents"),
        scoped(S::Window, C::ContextHelp, "help.context"),
        enabledAlways(scoped(S::Window, C::About, "help.about")),
        scoped(S::Window, C::HomePage, "help.home-page"),
    });
}

}  // namespace orv
