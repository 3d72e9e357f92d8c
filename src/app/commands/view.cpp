// The view menu: display modes, directions, layouts, pan, zoom, flip and roll, snapping and
// the toolbars.
#include "app/commands/helpers.h"
#include "ops/operation.h"
#include "view/display_settings.h"

namespace orv {

namespace {

using namespace commands;

// Pan, zoom, flip, roll, the directions, 1 : 1 and reset, scaled by the toolbar's repeat.
CommandHandler cameraCommand(CommandId id) {
    // Dereferences c.camera and c.cameraShared without checks; it is used only by cameraRow and
    // directionRow, and both register it under CommandScope::View.
    return [id](CommandContext& c) {
        // The camera change and any redraw request are reported through c.viewResponse rather than
        // through the returned Status.
        runViewCommand(*c.camera, *c.cameraShared, id, c.viewResponse);
        return Status{};
    };
}

CommandHandler displayMode(CommandId id) {
    return [id](CommandContext& c) {
        const int mode = renderModeForCommand(id);
        // Redraw is requested only on a real change, so choosing the mode already shown leaves the
        // view alone.
        if (c.camera->renderMode != mode) {
            c.camera->renderMode = mode;
            c.viewResponse.redraw = true;
        }
        return Status{};
    };
}

CommandRow modeRow(CommandId id, std::string_view name) {
    // The radio mark is derived from the view's current render mode rather than stored: the row is
    // checked when that mode equals the one its handler would set. With no view (s.view null) the
    // row is unchecked.
    return marked(scoped(CommandScope::View, id, name, displayMode(id)), CommandMark::Radio,
                  [id](const CommandState& s) {
                      return s.view && s.view->renderMode == renderModeForCommand(id);
                  });
}

CommandRow directionRow(CommandId id, std::string_view name) {
    // Picking a direction runs through cameraCommand like pan and zoom; the radio mark compares
    // the view's direction with the one mapped from this id.
    return marked(scoped(CommandScope::View, id, name, cameraCommand(id)), CommandMark::Radio,
                  [id](const CommandState& s) {
                      return s.view && s.view->direction == directionForCommand(id);
                  });
}

CommandRow cameraRow(CommandId id, std::string_view name) {
    // Plain camera actions carry no mark, since they change the view rather than select a state.
    return scoped(CommandScope::View, id, name, cameraCommand(id));
}

// The toolbar switches work without a design.
CommandRow toolbarRow(CommandId id, std::string_view name) {
    // No handler is given here; enabledAlways keeps the row available even when no design is open.
    CommandRow r = enabledAlways(scoped(CommandScope::Window, id, name));
    // Every toolbar row is a check box except reset, which is an action with no on or off state.
    if (id != CommandId::ResetToolbars) r.mark = CommandMark::Check;
    return r;
}

}  // namespace

void addViewCommands(CommandRegistry& r) {
    using S = CommandScope;
    using C = CommandId;
    // Rows built by scoped with no handler (background, grid, layouts, calibrate, new window like)
    // register only their id, scope and name.
    r.add({
        scoped(S::Window, C::Background, "view.background"),
        scoped(S::Window, C::GridSettings, "view.grid"),
        marked(scoped(S::Interaction, C::FineSnap, "view.fine-snap",
                      [](CommandContext& c) {
                          // Fine snap lives on the interaction, not the view, so without an
                          // interaction it is refused; the check mark reads snap.fine() back.
                          if (!c.interaction)
                              return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
                          c.interaction->toggleFineSnap();
                          return Status{};
                      }),
               CommandMark::Check,
               [](const CommandState& s) { return s.interaction && s.interaction->snap.fine(); }),
        modeRow(C::NormalWire, "view.normal-wire"),
        modeRow(C::QuickWire, "view.quick-wire"),
        modeRow(C::MeshWire, "view.mesh-wire"),
        modeRow(C::FastShading, "view.fast-shading"),
        modeRow(C::ShadingInColour, "view.shading-in-colour"),
        modeRow(C::Rendering, "view.rendering"),
        directionRow(C::FrontView, "view.front"),
        directionRow(C::RightView, "view.right"),
        directionRow(C::TopView, "view.top"),
        directionRow(C::BackView, "view.back"),
        directionRow(C::LeftView, "view.left"),
        directionRow(C::BottomView, "view.bottom"),
        directionRow(C::ThreeDView, "view.3d"),
        // Layouts open and arrange windows.
        scoped(S::Window, C::FrontAndRight, "view.front-and-right"),
        scoped(S::Window, C::FrontAndTop, "view.front-and-top"),
        scoped(S::Window, C::FourViewsFront, "view.four-front"),
        scoped(S::Window, C::FourViewsBack, "view.four-back"),
        scoped(S::Window, C::NewView, "view.new-window"),
        cameraRow(C::PanUp, "view.pan-up"),
        cameraRow(C::PanDown, "view.pan-down"),
        cameraRow(C::PanLeft, "view.pan-left"),
        cameraRow(C::PanRight, "view.pan-right"),
        cameraRow(C::ZoomIn, "view.zoom-in"),
        cameraRow(C::ZoomOut, "view.zoom-out"),
        scoped(S::Interaction, C::ZoomBox, "view.zoom-box",
               [](CommandContext& c) {
                   // Unlike fine snap, the zoom box also needs a current view, because the box is
                   // drawn in it.
                   if (!c.interaction || !c.interaction->currentView())
                       return Status::failed(StatusCode::NotAvailable, msg::kNeedsView);
                   c.interaction->startZoomBox();
                   return Status{};
               }),
        scoped(S::View, C::ZoomAll, "view.zoom-all",
               [](CommandContext& c) {
                   // Which layers count comes from the export options' layerOn table, read by
                   // reference for the duration of the call.
                   const auto& on = c.exportOptions.layerOn;
                   // The filter hides a layer only when the table holds false for it: a negative
                   // index or one past the end counts as on. With layerOn = {true, false, true},
                   // layer 1 is skipped while layers 0, 2, 5 and -1 are included.
                   zoomAll(
                       *c.camera, c.doc.objects(),
                       {[&on](int l) { return l < 0 || size_t(l) >= on.size() || on[size_t(l)]; },
                        {}});
                   // Redraw is requested unconditionally, even when the fitted camera does not
                   // change.
                   c.viewResponse.redraw = true;
                   return Status{};
               }),
        cameraRow(C::ZoomOneToOne, "view.zoom-1-1"),
        scoped(S::Window, C::Calibrate, "view.calibrate"),
        cameraRow(C::FlipUp, "view.flip-up"),
        cameraRow(C::FlipDown, "view.flip-down"),
        cameraRow(C::FlipLeft, "view.flip-left"),
        cameraRow(C::FlipRight, "view.flip-right"),
        cameraRow(C::RollLeft, "view.roll-left"),
        cameraRow(C::RollRight, "view.roll-right"),
        cameraRow(C::ResetView, "view.reset"),
        scoped(S::View, C::NewWindowLike, "view.new-window-like"),
        toolbarRow(C::FileToolbar, "toolbar.file"),
        toolbarRow(C::ViewToolbar, "toolbar.view"),
        toolbarRow(C::GeneralToolbar, "toolbar.general"),
        toolbarRow(C::CopyToolbar, "toolbar.copy"),
        toolbarRow(C::TransformToolbar, "toolbar.transform"),
        toolbarRow(C::DeformToolbar, "toolbar.deform"),
        toolbarRow(C::CurveToolbar, "toolbar.curve"),
        toolbarRow(C::SurfaceToolbar, "toolbar.surface"),
        toolbarRow(C::BooleanToolbar, "toolbar.boolean"),
        toolbarRow(C::ResetToolbars, "toolbar.reset"),
    });
}

}  // namespace orv
