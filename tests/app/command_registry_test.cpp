/*
 * Checks that the core command table, the menus, the toolbars and dispatchCommand agree.
 * menuCommands walks the built menu depth-first to collect every item number, and the tests
 * cross-check those numbers against the registry rows. They also pin down which rows are
 * interaction-scoped, read the numbered failures dispatchCommand returns on a bare context, and
 * watch view commands change a camera and its radio marks. Finally they exercise enabled and
 * setHandler on a copied registry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "app/command_registry.h"
#include "app/command_table.h"
#include "app/dispatch.h"
#include "view/display_settings.h"

namespace orv {
namespace {

// A desk that answers nothing: dialogs and choosers cancel, messages are kept.
struct QuietDesk : DialogSource, MessageSink, FileChooser, FileStore {
    std::vector<std::string> shown;
    // Every dialog cancels, so a command that asks first ends Cancelled, as the circle case below
    // shows.
    Gathered gather(DialogRequest&, Status&) override { return Gathered::Cancelled; }
    void message(std::string_view text) override { shown.emplace_back(text); }
    std::optional<std::filesystem::path> choose(FileRole, std::string_view) override { return {}; }
    // Writes always fail with CannotWrite.
    Status writeAll(std::span<const PendingOutput>) override {
        return Status(StatusCode::CannotWrite);
    }
};

// A fresh document, desk and memory for each use, so no case sees another's state.
struct Context {
    Document doc;
    QuietDesk desk;
    DialogMemory memory;
    CommandContext ctx{doc, ViewAxes{}, desk, desk, desk, desk, memory};
};

// Collects item numbers depth-first in menu order; popups add nothing themselves, but their
// children are searched.
std::vector<int> menuCommands(const MenuNode& n) {
    std::vector<int> out;
    for (const MenuNode& c : n.children) {
        if (c.kind == MenuNode::Kind::Item) out.push_back(c.command);
        auto inner = menuCommands(c);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// The rows and the menu script describe the same commands: a menu item without a row could
// not run, a row nobody reaches is dead.
TEST(Registry, RowsAndMenusAgree) {
    const CommandRegistry& rows = coreCommands();
    MenuNode menu = buildMenu(menuScript());
    // Items 1005 to 1011 are added after building, named by their number, so their rows count as
    // reached by the menu.
    addAfterBuildItems(menu, [](int n) { return std::to_string(n); },
                       {1005, 1006, 1007, 1008, 1009, 1010, 1011});
    std::set<int> inMenu;
    for (int c : menuCommands(menu)) {
        inMenu.insert(c);
        EXPECT_NE(rows.find(c), nullptr) << "menu item " << c << " has no row";
    }
    // Reached only by hotkeys.
    inMenu.insert({toInt(CommandId::StlSupport), toInt(CommandId::NewWindowLike)});
    std::set<std::string_view> names;
    for (const CommandRow& r : rows.rows()) {
        SCOPED_TRACE(toInt(r.id));
        // Each row must be reachable from the menu or from the hotkey-only list above.
        EXPECT_TRUE(inMenu.count(toInt(r.id))) << "row in no menu";
        EXPECT_FALSE(r.scriptName.empty());
        // insert reports false for a name already seen, which catches duplicates.
        EXPECT_TRUE(names.insert(r.scriptName).second)
            << "script name used twice: " << r.scriptName;
        // The lookup by script name must return this very row, not an equal copy.
        EXPECT_EQ(rows.findScriptName(r.scriptName), &r);
        // A marked row says when; the desktop tells that for its own (toolbar) rows.
        if (r.mark != CommandMark::None && r.scope != CommandScope::Window) {
            EXPECT_TRUE(r.checked);
        }
        // An unmarked row must carry no checked value.
        if (r.mark == CommandMark::None) {
            EXPECT_FALSE(r.checked);
        }
    }
    // Each toolbar's toggle must be a check-marked row, its title must have text, and every button
    // other than None must have a row.
    for (const ToolbarLayout& t : toolbarLayouts()) {
        const CommandRow* toggle = rows.find(t.toggle);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->mark, CommandMark::Check);
        EXPECT_FALSE(uiText(t.titleId).empty());
        for (CommandId b : t.buttons)
            if (b != CommandId::None) {
                EXPECT_NE(rows.find(b), nullptr) << toInt(b);
            }
        // Every toolbar has exactly one place to dock.
        const auto& docking = toolbarDocking();
        EXPECT_EQ(std::count_if(docking.begin(), docking.end(),
                                [&](const ToolbarDock& d) { return d.toggle == t.toggle; }),
                  1)
            << toInt(t.toggle);
    }
    // The docking list has no more entries than there are toolbars.
    EXPECT_EQ(toolbarDocking().size(), toolbarLayouts().size());
}

// Only these switch the running operations without a history step; everything else (a
// deform such as Bend included) goes through the document or the windows.
TEST(Registry, InteractionScopeIsTheOperationSwitches) {
    std::set<CommandId> interaction;
    for (const CommandRow& r : coreCommands().rows())
        if (r.scope == CommandScope::Interaction) interaction.insert(r.id);
    using C = CommandId;
    // The set must match exactly, so adding or removing an Interaction row fails here.
    EXPECT_EQ(interaction, (std::set<CommandId>{C::Pick, C::PickCv, C::PickTLine, C::ZoomBox,
                                                C::FineSnap, C::ObjectAxis, C::Undo, C::Redo}));
    EXPECT_EQ(coreCommands().find(C::Bend)->scope, CommandScope::Document);
}

TEST(Registry, FailuresAreNumberedMessages) {
    struct Case {
        int command;
        StatusCode code;
        int messageId;
        const char* text;
    } cases[] = {
        {9999, StatusCode::Unknown, msg::kNoCommand, "no command 9999"},
        {1001, StatusCode::NotAvailable, msg::kCommandNotBuilt,
         "command 1001 (File/Save Views) is not available yet"},
        // The desktop carries these out; the core alone has no handler.
        {57600, StatusCode::NotAvailable, msg::kCommandNotBuilt,
         "command 57600 (File/New) is not available yet"},
        {3201, StatusCode::NotAvailable, msg::kNeedsView, "this command needs a view"},
        {7000, StatusCode::NotAvailable, msg::kCurvesNeedView,
         "drawing curves needs a view to draw in"},
        {9002, StatusCode::NotAvailable, msg::kSubtractNeedsView,
         "subtracting needs a view to pick the base in"},
        {5000, StatusCode::NotAvailable, msg::kTransformsNeedView,
         "moving, sizing, flipping and rolling need a view to drag in"},
        {5010, StatusCode::NotAvailable, msg::kObjectAxisNeedsOperations,
         "the object axis switch needs the running operations"},
        {7021, StatusCode::Cancelled, 0, ""},
    };
    // Each command runs on its own bare Context with no camera or operations attached, which is
    // why the view, curve, subtract, transform and axis commands fail. 1001 and 57600 have rows
    // but no core handler. 7021 opens a dialog that QuietDesk cancels, giving Cancelled with no
    // message id or text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Context t;
        Status s = dispatchCommand(c.command, t.ctx);
        EXPECT_EQ(s.code(), c.code);
        EXPECT_EQ(s.messageId(), c.messageId);
        EXPECT_EQ(s.message(), c.text);
    }
}

TEST(Registry, ViewCommandsMoveTheViewAndItsMarksFollow) {
    using C = CommandId;
    struct Case {
        C command;
        int renderMode, direction;
    } cases[] = {
        {C::QuickWire, rendermode::kQuickWire, viewdir::kFront},
        {C::FastShading, rendermode::kFastShading, viewdir::kFront},
        {C::ShadingInColour, rendermode::kShadingInColour, viewdir::kFront},
        {C::Rendering, rendermode::kRendering, viewdir::kFront},
        {C::TopView, rendermode::kNormalWire, viewdir::kTop},
        {C::ThreeDView, rendermode::kNormalWire, viewdir::kThreeD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toInt(c.command));
        Context t;
        // A 400 by 300 camera facing front is attached so the view commands have a view to act on.
        ViewCamera camera;
        camera.setSize(400, 300);
        CameraShared shared;
        camera.setDirection(viewdir::kFront, false, shared);
        t.ctx.camera = &camera;
        t.ctx.cameraShared = &shared;
        ASSERT_TRUE(dispatchCommand(c.command, t.ctx).ok());
        EXPECT_EQ(camera.renderMode, c.renderMode);
        EXPECT_EQ(camera.direction, c.direction);
        const CommandState state{&t.doc, &camera, nullptr};
        // Exactly one display mode and one direction are marked: the ones now in force.
        for (const CommandRow& r : coreCommands().rows()) {
            // Only radio rows are checked. Rows with a render mode are display modes, all others
            // are taken as directions, and only the one matching the camera's current mode or
            // direction may report checked.
            if (r.mark != CommandMark::Radio) continue;
            const bool isMode = renderModeForCommand(r.id) >= 0;
            const bool want = isMode ? r.id == commandForRenderMode(c.renderMode)
                                     : directionForCommand(r.id) == c.direction;
            EXPECT_EQ(coreCommands().checked(r.id, state), want) << toInt(r.id);
        }
    }
}

TEST(Registry, EnabledNeedsAHandlerAndUsuallyADesign) {
    // A copy, so setHandler here leaves coreCommands() untouched, as checked further down.
    CommandRegistry rows = coreCommands();
    Document doc;
    const CommandState none{}, open{&doc, nullptr, nullptr};
    // Delete is disabled without a document and enabled with one; Open needs none.
    EXPECT_FALSE(rows.enabled(CommandId::Delete, none));
    EXPECT_TRUE(rows.enabled(CommandId::Delete, open));
    EXPECT_TRUE(rows.enabled(CommandId::Open, none));
    EXPECT_FALSE(rows.enabled(CommandId::SaveViews, open));  // not built
    // A window row runs once the desktop gives it a handler, in its copy only.
    EXPECT_FALSE(rows.enabled(CommandId::New, none));
    bool ran = false;
    // setHandler returns true for a known row; the handler then runs through dispatch once
    // ctx.commands points at this copy.
    ASSERT_TRUE(rows.setHandler(CommandId::New, [&](CommandContext&) {
        ran = true;
        return Status{};
    }));
    EXPECT_TRUE(rows.enabled(CommandId::New, none));
    EXPECT_FALSE(coreCommands().enabled(CommandId::New, none));
    Context t;
    t.ctx.commands = &rows;
    EXPECT_TRUE(dispatchCommand(CommandId::New, t.ctx).ok());
    EXPECT_TRUE(ran);
    // An id with no row is refused.
    EXPECT_FALSE(rows.setHandler(static_cast<CommandId>(9999), {}));
}

}  // namespace
}  // namespace orv
