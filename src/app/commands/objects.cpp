// The edit menu, picking by class, and the special objects of the misc menu.
#include "model/objects.h"
#include "app/commands/helpers.h"
#include "app/render_commands.h"
#include "model/object_commands.h"
#include "ops/operation.h"
#include "ops/tline_operation.h"

namespace orv {

namespace {

using namespace commands;

// The filter is either a class bit such as kClassCurve or a PickAllFilter value cast to uint32_t,
// as the rows below pass it. The handler reports success whatever pickAll does.
CommandHandler pickAllOf(uint32_t filter) {
    return [filter](CommandContext& ctx) {
        pickAll(ctx.doc, filter);
        return Status{};
    };
}

// Nothing is asked when no curve qualifies, so the user learns at once why nothing came.
Status block(CommandContext& c) {
    // nextObject walks only the picked objects of the curve class. There is no break, so the loop
    // visits all of them while any becomes true once one has more than two CVs.
    ObjectList::Cursor cursor;
    bool any = false;
    while (ModelObject* o = c.doc.objects().nextObject(cursor, objstate::kPicked, kClassCurve))
        any |= static_cast<CurveObject*>(o)->cvCount() > 2;
    // A pick of nothing but curves with two CVs or fewer, or no picked curve at all, fails here
    // before the block dialog is shown.
    if (!any) return Status::failed(StatusCode::NothingToDo, msg::kBlockNeedsCurves);
    const std::string caption(uiText(30200));
    // withDialog edits a copy of c.memory.block and stores it back only after the dialog is
    // accepted and validated. The handler reports success whatever makeBlock returns.
    return withDialog<BlockArgs>(c, CommandId::Block, caption.c_str(), c.memory.block,
                                 [&](const BlockArgs& a) {
                                     makeBlock(c.doc, a, c.axes);
                                     return Status{};
                                 });
}

// The new objects come picked; their sources leave the design.
Status extendToSolid(CommandContext& c) {
    // The FacetSolidArgs dialog also offers the offset as a drag in the views. The value passed on
    // is whatever a.offset() derives from the accepted arguments.
    const std::string caption(uiText(33000));
    return withDialog<FacetSolidArgs>(c, CommandId::FacetExtendToSolid, caption.c_str(),
                                      c.memory.facetSolid, [&](const FacetSolidArgs& a) {
                                          extendFacetsToSolid(c.doc, a.offset());
                                          return Status{};
                                      });
}

// Curves, or one block with the block dialog's values centred across the view, in the
// view's plane. A family that is not installed is set in its nearest substitute, and the
// user is told so.
Status text(CommandContext& c) {
    // The text memory and the block memory are copied into the two base parts of one
    // BlockTextArgs, so one dialog shows both sets of fields from their remembered values.
    BlockTextArgs remembered;
    static_cast<TextArgs&>(remembered) = c.memory.text;
    static_cast<BlockArgs&>(remembered) = c.memory.block;
    const std::string caption(uiText(32000));
    return withDialog<BlockTextArgs>(
        c, CommandId::Text, caption.c_str(), remembered, [&](const BlockTextArgs& a) -> Status {
            // The text values are always remembered once the dialog is accepted. The block values
            // overwrite the Block command's memory only when blockText is set, so a curves-only
            // run leaves the Block dialog as it was.
            c.memory.text = a;
            if (a.blockText) c.memory.block = a;
            Result<TextOutlines> r = textOutlines(a.text, a.font, a.height, c.axes);
            if (!r.ok()) return r.status();
            if (r->substituted)
                c.messages.message(
                    formatMessage(uiText(msg::kFontSubstituted), {a.font, r->family}));
            // The result is success with nothing added, for example when the text is only spaces.
            if (r->contours.empty()) return Status{};  // nothing with an outline
            // In curve mode each contour becomes its own closed curve, added one by one.
            if (!a.blockText) {
                for (auto& cvs : r->contours) {
                    auto curve = std::make_unique<CurveObject>();
                    curve->setCvs(std::move(cvs));
                    curve->closed = 1;
                    c.doc.addObject(std::move(curve), true);
                }
                return Status{};
            }
            // h is the view's first axis. lo and hi are the extent of every contour point along
            // it, and each point is then shifted by their midpoint. For example, lo 2 and hi 10
            // shift every point by 6, so the text spans -4 to 4 and is centred at zero on that
            // axis.
            const int h = c.axes.axis[0];
            float lo = 1e30f, hi = -1e30f;
            for (const auto& cvs : r->contours)
                for (const Point3& p : cvs) {
                    lo = std::min(lo, p[h]);
                    hi = std::max(hi, p[h]);
                }
            std::vector<std::pair<std::vector<Point3>, int>> profiles;
            for (auto& cvs : r->contours) {
                for (Point3& p : cvs) p[h] -= 0.5f * (lo + hi);
                profiles.emplace_back(std::move(cvs), 8);
            }
            c.doc.addObject(buildBlock(profiles, a, c.axes), true);
            return Status{};
        });
}

// Undo and Redo go to the running operation, which knows what its last step was; without
// one they step the design's history.
CommandHandler undoRedo(bool undo) {
    // With a current view the interaction handles undo or redo, and no result is checked.
    // Otherwise a false return from the document's undo or redo produces the "no more" message.
    // Either way the command reports success.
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
    // Without an interaction or a current view, the command fails before any pick mode is started.
    return [mode](CommandContext& c) {
        if (!c.interaction || !c.interaction->currentView())
            return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
        c.interaction->startPicking(mode);
        return Status{};
    };
}

}  // namespace

// Undo, Redo and the three pick-mode rows are Interaction-scoped, and ObjectLayers is
// Window-scoped. The names are inverted between Deformable and NonDeformable: Deformable passes
// false to setNonDeformable and NonDeformable passes true.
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

        row(C::Block, "misc.block", block),
        row(C::FacetFlatShaded, "facet.flat-shaded",
            [](CommandContext& c) {
                // Flat shading passes true to setFacetShading and smooth shading passes false.
                // Both report success regardless of its result.
                setFacetShading(c.doc, true);
                return Status{};
            }),
        row(C::FacetSmoothShaded, "facet.smooth-shaded",
            [](CommandContext& c) {
                setFacetShading(c.doc, false);
                return Status{};
            }),
        row(C::FacetFlipNormal, "facet.flip-normal", immediate(flipFacetNormals)),
        row(C::FacetExtendToSolid, "facet.extend-to-solid", extendToSolid),
        row(C::Text, "misc.text", text),
        row(C::TLine, "misc.t-line",
            [](CommandContext& c) {
                // The command fails with kNeedsView both when there is no interaction and when
                // startTLines returns false.
                if (!c.interaction || !startTLines(*c.interaction))
                    return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
                return Status{};
            }),
    });
}

}  // namespace orv
