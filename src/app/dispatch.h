#pragma once
#include <functional>
#include <string>

#include "app/command_registry.h"
#include "app/command_table.h"
#include "app/config.h"
#include "app/platform.h"
#include "app/slice_viewer.h"
#include "base/progress.h"
#include "curves/block_text.h"
#include "curves/curve_edits.h"
#include "curves/ready_made.h"
#include "kernel/view_axes.h"
#include "model/blocks.h"
#include "model/document.h"
#include "model/facet_commands.h"
#include "model/jewels.h"
#include "ops/proj_map.h"
#include "ops/transform.h"
#include "ops/uv_map.h"
#include "output/estimate.h"
#include "output/heightmap.h"
#include "output/material.h"
#include "output/mesh_writer.h"
#include "output/nc.h"
#include "output/render.h"
#include "output/slicer.h"
#include "surfaces/offsets.h"
#include "surfaces/pipes_rails.h"
#include "surfaces/surface_edits.h"
#include "surfaces/sweep_surfaces.h"
#include "view/view_camera.h"

namespace orv {

class Interaction;
struct HandOffSetup;

// Dialog values that commands remember until the program ends (they are never saved).
struct DialogMemory {
    LineArgs line;
    CircleArgs circle;
    PolygonArgs polygon;
    HelixArgs helix;
    ExtendSurfaceArgs extendSurface;
    RevolveSurfaceArgs revolveSurface;
    TransformArgs transform;
    TransformSeriesArgs transformSeries;
    // The Extend and Revolve dialogs as the extend and revolve curves open them.
    ExtendArgs extendCurve;
    RevolveArgs revolveCurve;
    WeightArgs weight;
    SliceSettings slicing;
    SliceViewer sliceViewer;
    PipeArgs pipe;
    RailArgs rail;
    JewelArgs jewel;
    RingSizeArgs ringSize;
    // The Extend and Revolve dialogs as the extend and revolve copies open them.
    ExtendArgs extendCopy;
    RevolveArgs revolveCopy;
    UvMapArgs uvMap;
    ProjMapArgs projMap;
    NcSettings nc;
    NcShowSettings showNc;
    ThreeAxisStlArgs threeAxisStl;
    RotaryStlArgs rotaryStl;
    // The current material name and the render dialog.
    MaterialChoice material;
    MaterialEdit editMaterial;
    RenderSettings render;
    // The curve and surface edits; the two Offset dialogs remember their values apart.
    DivideArgs divideCurve;
    OffsetArgs offsetCurve;
    DivideSurfaceArgs divideSurface;
    SurfaceStepArgs surfaceStep;
    OffsetArgs offsetSurface;
    BlockArgs block;
    FacetSolidArgs facetSolid;
    TextArgs text;
};

// Everything one command may use. The view axes are those of the active view.
struct CommandContext {
    Document& doc;
    ViewAxes axes;
    DialogSource& dialogs;
    MessageSink& messages;
    FileChooser& files;
    FileStore& store;
    DialogMemory& memory;
    MeshExportOptions exportOptions{};
    // The running operations, for commands that continue with the mouse; may be null
    // (such commands then refuse).
    Interaction* interaction = nullptr;
    // Shows how far long commands (outputs, estimates) have come and lets the user cancel
    // them; may be null (nothing shown, never cancelled).
    Progress* progress = nullptr;
    // Whether a damaged design may be opened as far as it goes (the desktop tells the user);
    // scripts refuse it, so that nothing is ever made from half a design.
    bool acceptDamaged = true;
    // The active view, for the view commands; null when there is none (they then refuse).
    ViewCamera* camera = nullptr;
    CameraShared* cameraShared = nullptr;
    // What a view command asks of its window (redraw, new caption).
    ViewResponse viewResponse{};
    // The rows to run; the core's own (without window handlers) when null.
    const CommandRegistry* commands = nullptr;
    // Where material files are read and written (see materialDirectory()).
    std::filesystem::path materialDirectory{};
    // Opens a finished picture with the system's default program; empty headless.
    std::function<void(const std::filesystem::path&)> showFile{};
    // The outside programs the design can be handed to, where their files go and how they
    // are started (app/handoff.h); null: the hand-off commands refuse.
    const HandOffSetup* handOff = nullptr;
    // The words of the configuration file, for the dialogs they change (Meiko mode).
    const ConfigWords* configWords = nullptr;
};

// Runs one command as chosen from a menu, toolbar, hotkey or script. Document commands open
// a history step and gather their arguments first. The one way every command is started.
Status dispatchCommand(CommandId command, CommandContext& ctx);
inline Status dispatchCommand(int command, CommandContext& ctx) {
    return dispatchCommand(static_cast<CommandId>(command), ctx);
}
// False for commands that are in the menus but not built yet (they show disabled).
bool commandAvailable(CommandId command);
inline bool commandAvailable(int command) {
    return commandAvailable(static_cast<CommandId>(command));
}
// The built-in main menu, built once.
const MenuNode& mainMenu();

}  // namespace orv
