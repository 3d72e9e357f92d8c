// The edit menu, picking by class, and the special objects of the misc menu.
#include "model/objects.h"
#include "app/commands/helpers.h"
#include "app/render_commands.h"
#include "model/object_commands.h"
#include "ops/operation.h"

namespace orv {

namespace {

using namespace commands;

CommandHandler pickAllOf(uint32_t filter) {
    return [filter](CommandContext& ctx) {
        pickAll(ctx.doc, filter);
        return Status{};
    };
}

// Undo and Redo go to the running operation, which knows what its last step was; without
// one they step the design's history.
CommandHandler undoRedo(bool undo) {
    return [undo](CommandContext& c) {
        if (c.interaction && c.interaction->currentView()) {
            undo ? c.interaction->undo() : c.interaction->redo();
        } else if (!(undo ? c.doc.undo() : c.doc.redo())) {
            c.messages.message(uiText(undo ? msg::kNoMoreUndo : msg::kNoMoreRedo));
        }
        return Status{};
    };
}

// The pick operations replace the default operation and need a view to pick in.
CommandHandler picking(PickMode mode) {
    return [mode](CommandContext& c) {
        if (!c.interaction || !c.interaction->currentView())
            return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
        c.interaction->startPicking(mode);
        return Status{};
    };
}

}  // namespace

void addObjectCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    r.add({
        scoped(S::Interaction, C::Undo, "edit.undo", undoRedo(true)),
        scoped(S::Interaction, C::Redo, "edit.redo", undoRedo(false)),
        row(C::Delete, "edit.delete",
            [](CommandContext& c) {
                deleteObjects(c.doc);
                return Status{};
            }),
        row(C::Undelete, "edit.undelete", immediate(undeleteObjects)),
        row(C::Hide, "edit.hide", immediate(hideObjects)),
        row(C::Unhide, "edit.unhide", immediate(unhideObjects)),
        row(C::SwapHide, "edit.swap-hide", immediate(swapHide)),
        row(C::HideCv, "edit.hide-cv", flag(setHideCv, true)),
        row(C::ShowCv, "edit.show-cv", flag(setHideCv, false)),
        row(C::HideJewel, "edit.hide-jewel", immediate(hideJewels)),
        row(C::ShowJewel, "edit.show-jewel", immediate(showJewels)),
        row(C::BeJewel, "edit.be-jewel", flag(setJewel, true)),
        row(C::NotJewel, "edit.not-jewel", flag(setJewel, false)),
        row(C::SuperSubtractor, "edit.super-subtractor", flag(setSuperSubtractor, true)),
        row(C::NotSuperSubtractor, "edit.not-super-subtractor", flag(setSuperSubtractor, false)),
        row(C::Deformable, "edit.deformable", flag(setNonDeformable, false)),
        row(C::NonDeformable, "edit.non-deformable", flag(setNonDeformable, true)),
        scoped(S::Window, C::ObjectLayers, "edit.layers"),
        row(C::Material, "edit.material", materialCommand),
        row(C::EditMaterial, "edit.edit-material", editMaterialCommand),

        scoped(S::Interaction, C::Pick, "pick.pick", picking(PickMode::Objects)),
        scoped(S::Interaction, C::PickCv, "pick.cv", picking(PickMode::Cvs)),
        scoped(S::Interaction, C::PickTLine, "pick.t-line", picking(PickMode::TLines)),
        row(C::PickAll, "pick.all", pickAllOf(static_cast<uint32_t>(PickAllFilter::All))),
        row(C::PickCurves, "pick.curves", pickAllOf(kClassCurve)),
        row(C::PickSurfaces, "pick.surfaces", pickAllOf(kClassSurface)),
        row(C::PickBooleans, "pick.booleans", pickAllOf(kClassBoolean)),
        row(C::PickBlocks, "pick.blocks", pickAllOf(kClassBlock)),
        row(C::PickJewels, "pick.jewels", pickAllOf(static_cast<uint32_t>(PickAllFilter::Jewels))),
        row(C::PickTLines, "pick.t-lines", pickAllOf(kClassTLine)),
        row(C::PickFacets, "pick.facets", pickAllOf(kClassFacet)),

        row(C::Block, "misc.block"),
        row(C::FacetFlatShaded, "facet.flat-shaded"),
        row(C::FacetSmoothShaded, "facet.smooth-shaded"),
        row(C::FacetFlipNormal, "facet.flip-normal"),
        row(C::FacetExtendToSolid, "facet.extend-to-solid"),
        row(C::Text, "misc.text"),
        row(C::TLine, "misc.t-line"),
    });
}

}  // namespace orv
