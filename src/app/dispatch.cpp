#include "app/dispatch.h"

#include "base/ui_strings.h"
#include "ops/curve_operation.h"
#include "ops/operation.h"
#include "ops/transform_ops.h"

namespace orv {

const MenuNode& mainMenu() {
    static const MenuNode menu = [] {
        MenuNode m = buildMenu(menuScript());
        addAfterBuildItems(m, [](int n) { return std::string(uiText(n)); });
        return m;
    }();
    return menu;
}

bool commandAvailable(CommandId command) {
    const CommandRow* row = coreCommands().find(command);
    return row && row->run;
}

Status dispatchCommand(CommandId command, CommandContext& ctx) {
    const CommandRegistry& registry = ctx.commands ? *ctx.commands : coreCommands();
    const std::string number = std::to_string(toInt(command));
    const CommandRow* row = registry.find(command);
    if (!row) return Status::failed(StatusCode::Unknown, msg::kNoCommand, {number});
    if (!row->run)
        return Status::failed(StatusCode::NotAvailable, msg::kCommandNotBuilt,
                              {number, menuPath(mainMenu(), toInt(command))});
    // Close and Open while a curve is being drawn act on that curve alone: the drawing goes on
    // and the curve is recorded when it is finished, so the fresh pick must not end it first.
    if ((command == CommandId::CloseCurve || command == CommandId::OpenCurve) && ctx.interaction)
        if (CurveOperation* drawing = runningCurveOperation(*ctx.interaction)) {
            if (drawing->setWorkingClosed(command == CommandId::CloseCurve))
                ctx.interaction->redrawAllViews();
            return {};
        }
    switch (row->scope) {
        case CommandScope::Document:
            // A command starts from a fresh pick operation, which ends whatever was running.
            if (ctx.interaction && ctx.interaction->currentView())
                ctx.interaction->startPicking(PickMode::Objects);
            ctx.doc.beginStep();
            // The quarter turns read the frame from the document; the program-wide switch
            // decides.
            if (ctx.interaction)
                ctx.doc.objectAxisMode =
                    ctx.interaction->frameModeSetting == framemode::kObjectAxisSetting;
            break;
        case CommandScope::View:
            if (!ctx.camera || !ctx.cameraShared)
                return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
            break;
        case CommandScope::Window:
        case CommandScope::Interaction:
            break;
    }
    return row->run(ctx);
}

}  // namespace orv
