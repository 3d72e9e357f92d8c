#pragma once
#include <string>

#include "app/command_table.h"
#include "app/platform.h"
#include "app/slice_viewer.h"
#include "curves/ready_made.h"
#include "base/progress.h"
#include "kernel/view_axes.h"
#include "model/document.h"
#include "ops/transform.h"
#include "output/estimate.h"
#include "output/mesh_writer.h"
#include "output/slicer.h"
#include "surfaces/sweep_surfaces.h"

namespace orv {

class Interaction;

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
};

enum class CommandStatus {
    Done,          // the command ran (possibly changing nothing)
    Cancelled,     // the user cancelled its dialog or chooser
    Failed,        // refused: `message` says why
    NotAvailable,  // the command exists but is not built yet
    Unknown,       // no such command number
};

struct CommandOutcome {
    CommandStatus status = CommandStatus::Done;
    std::string message;
};

// Runs one command as chosen from a menu, toolbar, hotkey or script: opens a history step,
// gathers its arguments and runs it. The one way every command is started.
CommandOutcome dispatchCommand(int command, CommandContext& ctx);
// False for commands that are in the menus but not built yet (they show disabled).
bool commandAvailable(int command);
// The built-in main menu, built once.
const MenuNode& mainMenu();

}  // namespace orv
