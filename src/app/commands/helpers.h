#pragma once
// What the command files share: dialogs bound to argument structs, and wrappers for the many
// commands that act at once on the picked objects.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "app/dispatch.h"
#include "base/ui_strings.h"
#include "ops/box_drag.h"
#include "ops/dialog_drag.h"
#include "output/nc.h"

namespace orv::commands {

// Binds an argument struct's labelled fields to a dialog request.
template <class Args>
DialogRequest dialogFor(int command, std::string caption, Args& args) {
    DialogRequest r;
    r.command = command;
    r.caption = std::move(caption);
    for (const auto& f : Args::fields()) {
        auto set = f.set;
        auto get = f.get;
        DialogControl c{f.label,
                        f.otherLabels,
                        [&args, set](std::string_view t) { return set(args, t); },
                        [&args, get] { return get(args); },
                        f.choices,
                        f.kind,
                        f.minimum,
                        f.maximum,
                        f.unit,
                        f.filter,
                        f.saving};
        if (f.enabled) c.enabled = [&args, enabled = f.enabled] { return enabled(args); };
        r.controls.push_back(std::move(c));
    }
    r.validate = [&args] { return validate(args); };
    // The Extend and Revolve dialogs also take their vector or angle from a drag in a view.
    if constexpr (std::is_base_of_v<ExtendArgs, Args>) {
        r.dragInput = [&args, command](
                          Interaction& i,
                          std::function<void()> changed) -> std::unique_ptr<Operation> {
            return std::make_unique<ExtendDragOperation>(i, args, command, std::move(changed));
        };
    } else if constexpr (std::is_base_of_v<RevolveArgs, Args>) {
        r.dragInput = [&args, command](
                          Interaction& i,
                          std::function<void()> changed) -> std::unique_ptr<Operation> {
            return std::make_unique<RevolveDragOperation>(i, args, command, std::move(changed));
        };
    } else if constexpr (std::is_same_v<Args, FacetSolidArgs>) {
        // "Setup...": the offset dragged in the views.
        r.dragInput = [&args, command](
                          Interaction& i,
                          std::function<void()> changed) -> std::unique_ptr<Operation> {
            return std::make_unique<FacetOffsetDragOperation>(i, args, command, std::move(changed));
        };
    } else if constexpr (std::is_same_v<Args, ProjMapArgs>) {
        // "Arbitrary": the projection direction dragged in the views.
        r.dragInput = [&args, command](
                          Interaction& i,
                          std::function<void()> changed) -> std::unique_ptr<Operation> {
            return std::make_unique<ProjMapDragOperation>(i, args, command, std::move(changed));
        };
    } else if constexpr (std::is_same_v<Args, NcSettings>) {
        // "Setup...": the stock box's faces dragged in the views.
        r.dragInput = [&args, command](
                          Interaction& i,
                          std::function<void()> changed) -> std::unique_ptr<Operation> {
            return std::make_unique<BoxDragOperation>(i, args.corner1, args.corner2, command,
                                                      std::move(changed));
        };
    }
    return r;
}

// Gathers into a scratch copy so that a cancelled or refused dialog leaves the remembered
// values as they were.
template <class Args>
Status withDialog(CommandContext& ctx, CommandId command, const char* caption, Args& remembered,
                  const std::function<Status(const Args&)>& run) {
    Args args = remembered;
    DialogRequest request = dialogFor(toInt(command), caption, args);
    Status error;
    switch (ctx.dialogs.gather(request, error)) {
        case Gathered::Cancelled:
            return Status::cancelled();
        case Gathered::Failed:
            return error;
        case Gathered::Ok:
            break;
    }
    if (Status invalid = validate(args); !invalid.ok()) return invalid;
    remembered = args;
    return run(args);
}

template <class R>
Status fromResult(const R& r) {
    return r.error;
}

// A file command's outcome as the command's status. A damaged file is opened as far as it
// goes where the context accepts that (the desktop tells the user and the command succeeded);
// a script refuses to go on from half a design.
inline Status fileOutcome(CommandContext& ctx, Status s) {
    if (s.code() == StatusCode::Damaged && ctx.acceptDamaged) {
        ctx.messages.message(s.message());
        return {};
    }
    return s;
}

// Commands that act at once on the document.
inline CommandHandler immediate(bool (*f)(Document&)) {
    return [f](CommandContext& ctx) {
        f(ctx.doc);
        return Status{};
    };
}

inline CommandHandler flag(bool (*f)(Document&, bool), bool on) {
    return [f, on](CommandContext& ctx) {
        f(ctx.doc, on);
        return Status{};
    };
}

template <class Turn>
CommandHandler turn(bool (*f)(Document&, const ViewAxes&, Turn), Turn dir) {
    return [f, dir](CommandContext& ctx) {
        f(ctx.doc, ctx.axes, dir);
        return Status{};
    };
}

// Row builders: a document command, and one of another scope.
inline CommandRow row(CommandId id, std::string_view name, CommandHandler run = {}) {
    return CommandRow{id, name, CommandScope::Document, CommandMark::None, {}, {}, std::move(run)};
}
inline CommandRow scoped(CommandScope scope, CommandId id, std::string_view name,
                         CommandHandler run = {}) {
    return CommandRow{id, name, scope, CommandMark::None, {}, {}, std::move(run)};
}
inline CommandRow marked(CommandRow r, CommandMark mark, CommandPredicate checked) {
    r.mark = mark;
    r.checked = std::move(checked);
    return r;
}

inline CommandRow enabledAlways(CommandRow r) {
    r.enabled = [](const CommandState&) { return true; };
    return r;
}

}  // namespace orv::commands

namespace orv {
// Each subsystem's rows, in the order the registry lists them.
void addFileCommands(CommandRegistry& r);
void addObjectCommands(CommandRegistry& r);
void addViewCommands(CommandRegistry& r);
void addTransformCommands(CommandRegistry& r);
void addCurveCommands(CommandRegistry& r);
void addSurfaceCommands(CommandRegistry& r);
void addBooleanCommands(CommandRegistry& r);
void addOutputCommands(CommandRegistry& r);
void addHelpCommands(CommandRegistry& r);
void addJewelCommands(CommandRegistry& r);
}  // namespace orv
