/*
 * Subtracts the picked objects from a base the user clicks. The click is picked in the current
 * view, a base that acceptsSubtractBase rejects leaves the prompt up, and an accepted one is
 * subtracted in a new document step.
 */
#include "ops/boolean_ops.h"

#include "model/boolean_commands.h"
#include "model/document.h"
#include "view/picking.h"

namespace orv {

void SubtractOperation::onLeftUp(int, int x, int y) {
    Document* doc = document();
    OperationView* v = host().currentView();
    if (!doc || !v) return;
    ModelObject* base =
        pickObjectAt(v->camera(), doc->objects(), host().layers(), host().pick, x, y, 0);
    // A miss and an unusable base get the same prompt, and the operation stays installed for the
    // next click.
    if (!base || !acceptsSubtractBase(*doc, base)) {
        host().showStatusId(kPickSubtractBase.id);
        return;
    }
    doc->beginStep();
    subtractObjects(*doc, *base);
    host().redrawAllViews();
    // Done: picking takes over again once this event is over.
    host().postCommand(CommandId::Pick);
}

bool startSubtract(Interaction& interaction) {
    if (!interaction.currentView()) return false;
    interaction.installCommand(std::make_unique<SubtractOperation>(interaction));
    interaction.showStatusId(kPickSubtractBase.id);
    return true;
}

}  // namespace orv
