/*
 * Keeps the command rows in the order they were added, with a hash index from each command's
 * number to its row's position. Lookups by id go through the index, while script-name lookup walks
 * the rows. The desktop can replace a row's handler and predicates after registration. enabled and
 * checked fall back to defaults when a row has no predicate of its own.
 */
#include "app/command_registry.h"

#include "app/commands/helpers.h"

namespace orv {

void CommandRegistry::add(std::vector<CommandRow> rows) {
    for (CommandRow& r : rows) {
        // emplace fails for a number that is already indexed, so the later row is dropped and the
        // first one stays. The index records the position before the push, so index and rows stay
        // in step.
        if (!index_.emplace(toInt(r.id), rows_.size()).second) continue;
        rows_.push_back(std::move(r));
    }
}

const CommandRow* CommandRegistry::find(CommandId id) const {
    auto it = index_.find(toInt(id));
    return it == index_.end() ? nullptr : &rows_[it->second];
}

const CommandRow* CommandRegistry::findScriptName(std::string_view name) const {
    for (const CommandRow& r : rows_)
        if (r.scriptName == name) return &r;
    return nullptr;
}

bool CommandRegistry::setHandler(CommandId id, CommandHandler run, CommandPredicate checked,
                                 CommandPredicate enabled) {
    auto it = index_.find(toInt(id));
    if (it == index_.end()) return false;
    CommandRow& r = rows_[it->second];
    r.run = std::move(run);
    // An empty predicate passed here leaves the row's existing one in place, whereas run is always
    // replaced.
    if (checked) r.checked = std::move(checked);
    if (enabled) r.enabled = std::move(enabled);
    return true;
}

bool CommandRegistry::enabled(CommandId id, const CommandState& state) const {
    const CommandRow* r = find(id);
    if (!r || !r->run) return false;
    // With no enabled predicate, a row with a handler is enabled only while a design is open.
    return r->enabled ? r->enabled(state) : state.doc != nullptr;
}

bool CommandRegistry::checked(CommandId id, const CommandState& state) const {
    const CommandRow* r = find(id);
    // A row whose mark is None never shows a check, even when it has a checked predicate.
    return r && r->mark != CommandMark::None && r->checked && r->checked(state);
}

const CommandRegistry& coreCommands() {
    // Built on first use and never changed afterwards.
    static const CommandRegistry registry = [] {
        CommandRegistry r;
        addFileCommands(r);
        addObjectCommands(r);
        addViewCommands(r);
        addTransformCommands(r);
        addCurveCommands(r);
        addSurfaceCommands(r);
        addBooleanCommands(r);
        addOutputCommands(r);
        addHelpCommands(r);
        addJewelCommands(r);
        return r;
    }();
    return registry;
}

}  // namespace orv
