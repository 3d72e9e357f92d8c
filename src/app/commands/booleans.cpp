// The Boolean popup of the misc menu.
#include "app/commands/helpers.h"
#include "model/boolean_commands.h"
#include "ops/boolean_ops.h"

namespace orv {

namespace {

using namespace commands;

// The base to subtract from is picked with the mouse.
Status subtract(CommandContext& c) {
    // Fails with NotAvailable when there is no interaction (no view to pick in) or startSubtract
    // refuses. Otherwise the base is picked later with the mouse, and this handler returns success
    // at once.
    if (!c.interaction || !startSubtract(*c.interaction))
        return Status::failed(StatusCode::NotAvailable, msg::kSubtractNeedsView);
    return {};
}

}  // namespace

void addBooleanCommands(CommandRegistry& r) {
    using C = CommandId;
    // Show and Hide Subtractors share setShowSubtractors and differ only in the flag passed.
    r.add({
        row(C::Union, "boolean.union",
            [](CommandContext& c) {
                // Acts on the document at once, with no dialog or mouse step.
                unionObjects(c.doc);
                // An empty Status reports success to the caller.
                return Status{};
            }),
        row(C::Intersect, "boolean.intersect",
            [](CommandContext& c) {
                intersectObjects(c.doc);
                return Status{};
            }),
        row(C::Subtract, "boolean.subtract", subtract),
        row(C::DisBoolean, "boolean.dis-boolean", immediate(disBoolean)),
        row(C::ShowSubtractors, "boolean.show-subtractors", flag(setShowSubtractors, true)),
        row(C::HideSubtractors, "boolean.hide-subtractors", flag(setShowSubtractors, false)),
    });
}

}  // namespace orv
