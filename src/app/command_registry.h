#pragma once
// One row per command: what it is called in scripts, what it needs to run (its scope), how
// its menu item is marked, when it is enabled, and what it does. Menus, toolbars, icons,
// check marks, script verbs and the batch tool all read these rows; each subsystem adds its
// own rows from its file in app/commands/.
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/command_id.h"
#include "base/status.h"

namespace orv {

class Document;
class Interaction;
class ViewCamera;
struct CommandContext;

// What a command needs before it can run.
enum class CommandScope {
    Document,     // acts on the active design: opens a history step, starts from picking
    View,         // changes the active view's camera or display mode
    Window,       // the desktop's windows, dialogs and toolbars; handlers set by the desktop
    Interaction,  // switches the running mouse operations; never opens a history step
};

enum class CommandMark {
    None,
    Check,  // an on/off setting
    Radio,  // one of a group (display modes, view directions)
};

// What the predicates of a row may look at: the active design and view, when there are
// some, and the running operations.
struct CommandState {
    const Document* doc = nullptr;
    const ViewCamera* view = nullptr;
    const Interaction* interaction = nullptr;
};

using CommandHandler = std::function<Status(CommandContext&)>;
using CommandPredicate = std::function<bool(const CommandState&)>;

struct CommandRow {
    CommandId id = CommandId::None;
    std::string_view scriptName;  // "curve.circle": what scripts and the batch tool call it
    CommandScope scope = CommandScope::Document;
    CommandMark mark = CommandMark::None;
    CommandPredicate checked;  // the mark is shown while this holds
    CommandPredicate enabled;  // empty: enabled while a design is open
    CommandHandler run;        // empty: the command is in the menus but not built yet
};

class CommandRegistry {
  public:
    // Appends rows; a number already present keeps its first row.
    void add(std::vector<CommandRow> rows);
    const CommandRow* find(CommandId id) const;
    const CommandRow* find(int number) const { return find(static_cast<CommandId>(number)); }
    const CommandRow* findScriptName(std::string_view name) const;
    const std::vector<CommandRow>& rows() const { return rows_; }

    // The desktop fills in its window rows; false when there is no such row.
    bool setHandler(CommandId id, CommandHandler run, CommandPredicate checked = {},
                    CommandPredicate enabled = {});

    // Runnable (a handler) and enabled in `state`.
    bool enabled(CommandId id, const CommandState& state) const;
    // Shows a check mark in `state`.
    bool checked(CommandId id, const CommandState& state) const;

  private:
    std::vector<CommandRow> rows_;
    std::unordered_map<int, size_t> index_;
};

// Every command of the program, built from the subsystems' registration list once. The
// window rows have no handlers here; the desktop copies the registry and sets them.
const CommandRegistry& coreCommands();

}  // namespace orv
