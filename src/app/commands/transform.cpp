// The copy and deform menus: quarter turns, the transform dialog, and the operations that
// move, size, flip and roll with the mouse.
#include <cmath>
#include <memory>

#include "app/commands/helpers.h"
#include "model/layers.h"
#include "model/object_commands.h"
#include "ops/copy_ops.h"
#include "ops/deform_ops.h"
#include "ops/paste_op.h"
#include "ops/proj_map.h"
#include "ops/transform_ops.h"
#include "ops/uv_map.h"

namespace orv {

namespace {

using namespace commands;

// Move, Size, Flip and Roll go on with the mouse as the default operation.
CommandHandler transformOperation(CommandId command) {
    return [command](CommandContext& ctx) {
        if (!ctx.interaction)
            return Status::failed(StatusCode::NotAvailable, msg::kTransformsNeedView);
        startTransformOperation(*ctx.interaction, command);
        return Status{};
    };
}

// Copies made at once in the active view's axes.
CommandHandler viewCopy(int (*f)(Document&, const ViewAxes&)) {
    return [f](CommandContext& ctx) {
        f(ctx.doc, ctx.axes);
        return Status{};
    };
}

Status copyExtendCommand(CommandContext& c) {
    return withDialog<ExtendArgs>(c, CommandId::CopyExtend, "Extend", c.memory.extendCopy,
                                  [&](const ExtendArgs& a) {
                                      copyExtend(c.doc, c.axes, a);
                                      return Status{};
                                  });
}

// "Full revolution" is ticked anew at every opening, as for the revolve curve.
Status copyRevolveCommand(CommandContext& c) {
    c.memory.revolveCopy.fullRevolution = true;
    return withDialog<RevolveArgs>(c, CommandId::CopyRevolve, "Revolve", c.memory.revolveCopy,
                                   [&](const RevolveArgs& a) {
                                       copyRevolve(c.doc, c.axes, a);
                                       return Status{};
                                   });
}

// Objects on hidden or unpickable layers are not copied: the user can neither see nor pick
// them.
Status copyTransformCommand(CommandContext& c) {
    return withDialog<TransformSeriesArgs>(
        c, CommandId::CopyTransform, "Transform", c.memory.transformSeries,
        [&](const TransformSeriesArgs& a) {
            LayerFilter layers;
            if (c.interaction) {
                const LayerTable& table = c.interaction->layers();
                layers = [&table](int layer) {
                    return table.visible(layer) && table.pickable(layer);
                };
            }
            copyTransform(c.doc, c.axes, a, layers);
            return Status{};
        });
}

Status copyToHideCommand(CommandContext& c) {
    const int copies = copyToHide(c.doc);
    c.messages.message(std::to_string(copies) + " " + std::string(uiText(msg::kCopiedToHidden)));
    return Status{};
}

// Until a direction has been chosen in this run, the dialog opens with the direction of the
// wider extent. ALL maps at once; ONE waits for a click on the target.
Status uvMapCommand(CommandContext& c) {
    UvMapArgs& remembered = c.memory.uvMap;
    if (!remembered.directionChosen)
        remembered.horizontal = std::fabs(remembered.right - remembered.left) >=
                                std::fabs(remembered.top - remembered.bottom);
    return withDialog<UvMapArgs>(c, CommandId::UvMap, "UVMap", remembered, [&](const UvMapArgs& a) {
        LayerTable defaults;
        const LayerTable& layers = c.interaction ? c.interaction->layers() : defaults;
        if (a.all) {
            uvMapAll(c.doc, layers, c.axes, a);
            return Status{};
        }
        if (!c.interaction || !c.interaction->currentView())
            return Status::failed(StatusCode::NotAvailable, msg::kMappingNeedsView);
        c.interaction->installCommand(std::make_unique<UvMapOperation>(*c.interaction, a));
        c.interaction->showStatusId(msg::kPickUvTarget);
        return Status{};
    });
}

// The target is picked with the mouse, so even scripts need a view.
Status projMapCommand(CommandContext& c) {
    return withDialog<ProjMapArgs>(
        c, CommandId::ProjMap, "Project Mapping", c.memory.projMap, [&](const ProjMapArgs& a) {
            if (!c.interaction || !c.interaction->currentView())
                return Status::failed(StatusCode::NotAvailable, msg::kMappingNeedsView);
            c.interaction->installCommand(std::make_unique<ProjMapOperation>(*c.interaction, a));
            c.interaction->showStatusId(msg::kPickProjectionTarget);
            return Status{};
        });
}

// The cut goes to a clipboard and the placing goes on with the mouse.
Status cutPasteCommand(CommandContext& c) {
    if (!c.interaction || !c.interaction->currentView())
        return Status::failed(StatusCode::NotAvailable, msg::kPasteNeedsView);
    if (!startCutAndPaste(*c.interaction)) c.messages.message(uiText(msg::kNothingToCopy));
    return Status{};
}

// The deform commands go on with the mouse as the default operation.
CommandHandler deformOperation(CommandId command) {
    return [command](CommandContext& ctx) {
        if (!ctx.interaction || !startDeformOperation(*ctx.interaction, command))
            return Status::failed(StatusCode::NotAvailable, msg::kDeformNeedsView);
        return Status{};
    };
}

Status transformDialog(CommandContext& c) {
    return withDialog<TransformArgs>(c, CommandId::Transform, "Transform", c.memory.transform,
                                     [&](const TransformArgs& a) {
                                         applyTransform(c.doc, a.objectAxis, a.matrix(c.axes));
                                         return Status{};
                                     });
}

// Switched by the running operations rather than as a document command, so that a running
// transform operation survives it and follows the new frame.
Status objectAxis(CommandContext& c) {
    if (!c.interaction)
        return Status::failed(StatusCode::NotAvailable, msg::kObjectAxisNeedsOperations);
    toggleObjectAxis(*c.interaction);
    c.doc.objectAxisMode = c.interaction->frameModeSetting == framemode::kObjectAxisSetting;
    return Status{};
}

}  // namespace

void addTransformCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    using Q = QuarterTurn;
    r.add({
        row(C::CutPaste, "copy.cut-paste", cutPasteCommand),
        row(C::CopyFlipUp, "copy.flip-up", turn(copyFlip90, Q::Up)),
        row(C::CopyFlipDown, "copy.flip-down", turn(copyFlip90, Q::Down)),
        row(C::CopyFlipLeft, "copy.flip-left", turn(copyFlip90, Q::Left)),
        row(C::CopyFlipRight, "copy.flip-right", turn(copyFlip90, Q::Right)),
        row(C::CopyToHide, "copy.to-hide", copyToHideCommand),
        row(C::CopyVerticalMirror, "copy.vertical-mirror", viewCopy(copyVerticalMirror)),
        row(C::CopyHorizontalMirror, "copy.horizontal-mirror", viewCopy(copyHorizontalMirror)),
        row(C::CopyRevolve180, "copy.revolve-180", viewCopy(copyRevolve180)),
        row(C::CopyCycle, "copy.cycle", viewCopy(copyCycle)),
        row(C::CopyExtend, "copy.extend", copyExtendCommand),
        row(C::CopyRevolve, "copy.revolve", copyRevolveCommand),
        row(C::CopyTransform, "copy.transform", copyTransformCommand),

        row(C::Move, "deform.move", transformOperation(C::Move)),
        row(C::Size, "deform.size", transformOperation(C::Size)),
        row(C::Flip, "deform.flip", transformOperation(C::Flip)),
        row(C::Roll, "deform.roll", transformOperation(C::Roll)),
        marked(scoped(S::Interaction, C::ObjectAxis, "deform.object-axis", objectAxis),
               CommandMark::Check,
               [](const CommandState& s) {
                   return s.interaction && s.interaction->frameModeSetting != 0;
               }),
        row(C::Transform, "deform.transform", transformDialog),
        row(C::Flip90Up, "deform.flip90-up", turn(flip90, Q::Up)),
        row(C::Flip90Down, "deform.flip90-down", turn(flip90, Q::Down)),
        row(C::Flip90Left, "deform.flip90-left", turn(flip90, Q::Left)),
        row(C::Flip90Right, "deform.flip90-right", turn(flip90, Q::Right)),
        row(C::Bend, "deform.bend", deformOperation(C::Bend)),
        row(C::BendTwoSides, "deform.bend-two-sides", deformOperation(C::BendTwoSides)),
        row(C::Taper, "deform.taper", deformOperation(C::Taper)),
        row(C::TaperTwoSides, "deform.taper-two-sides", deformOperation(C::TaperTwoSides)),
        row(C::ScaledTaper, "deform.scaled-taper", deformOperation(C::ScaledTaper)),
        row(C::ScaledTaperTwoSides, "deform.scaled-taper-two-sides",
            deformOperation(C::ScaledTaperTwoSides)),
        row(C::Skew, "deform.skew", deformOperation(C::Skew)),
        row(C::SkewTwoSides, "deform.skew-two-sides", deformOperation(C::SkewTwoSides)),
        row(C::Twist, "deform.twist", deformOperation(C::Twist)),
        row(C::SkewTwist, "deform.skew-twist", deformOperation(C::SkewTwist)),
        row(C::Whirl, "deform.whirl", deformOperation(C::Whirl)),
        row(C::UvMap, "deform.uv-map", uvMapCommand),
        row(C::ProjMap, "deform.proj-map", projMapCommand),
    });
}

}  // namespace orv
