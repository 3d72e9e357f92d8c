/*
 * Tests for the pick operation and the operation framework, run on a headless scene whose front
 * view shows +X right and +Z up at 12 pixels a unit around (400, 300). Clicks, zero-height
 * rectangles and lassos toggle objects, CVs or T-lines. Double and right clicks deselect by mode,
 * and every gesture leaves one undo step. Probe, SelfEnding and MoveDrag are small operations
 * installed to watch how pointer events are dispatched, how operations replace each other and how
 * drags commit. Each test builds its own Scene, so no state carries over between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/document.h"
#include "model/fixtures.h"
#include "model/layers.h"
#include "model/objects.h"
#include "ops/operation.h"
#include "ops/scene.h"
#include "view/picking.h"
#include "view/snapping.h"
#include "view/view_camera.h"

namespace orv {
namespace {

using test::makeCurve;

// Puts the modifier keys before the button in send and drag, and leaves the button at 0, the left
// one, unless asked.
struct Scene : test::HeadlessScene {
    // Shift and Ctrl first: most of these tests hold a key rather than another button.
    void send(PointerEvent::Kind kind, int x, int y, bool shift = false, bool ctrl = false,
              int button = 0) {
        // HeadlessScene takes the button before the flags, so the arguments are passed in its
        // order.
        HeadlessScene::send(kind, x, y, button, shift, ctrl);
    }
    // A press and release at the same pixel with no move between, so the pick operation sees a
    // click and not a drag.
    void click(int x, int y, bool shift = false) {
        send(PointerEvent::Down, x, y, shift);
        send(PointerEvent::Up, x, y, shift);
    }
    // Drags always use the left button.
    void drag(const std::vector<PixelPoint>& path, bool shift = false, bool ctrl = false) {
        HeadlessScene::drag(path, 0, shift, ctrl);
    }
};

// Returns cvs points spread evenly from a to b, both ends included. For example, the default 4
// from x -9 to 9 gives -9, -3, 3 and 9. cvs must be at least 2, since cvs - 1 is the divisor.
std::unique_ptr<CurveObject> line(Point3 a, Point3 b, int cvs = 4) {
    std::vector<Point3> pts;
    for (int i = 0; i < cvs; ++i) pts.push_back(a + (b - a) * (float(i) / float(cvs - 1)));
    return makeCurve(pts);
}

TEST(PickOperation, ClickWhereCurvesCrossTogglesTheLaterOneOnly) {
    Scene s;
    ModelObject* flat = s.add(line({-9, 0, 0}, {9, 0, 0}));
    ModelObject* diagonal = s.add(line({-9, 0, -9}, {9, 0, 9}));
    // Both curves pass through the origin, drawn at pixel (400, 300). Only the one added later is
    // toggled.
    s.click(400, 300);
    EXPECT_EQ(flat->state, objstate::kNormal);
    EXPECT_EQ(diagonal->state, objstate::kPicked);
    EXPECT_EQ(s.platform.statuses.back(), "#10040 (1 #10138)");
    s.click(400, 300);
    EXPECT_EQ(diagonal->state, objstate::kNormal);

    // A click in empty space keeps the selection and leaves no undo step behind.
    s.click(400, 300);
    // Undoes until the document has nothing left, counting the steps the three clicks recorded.
    int steps = 0;
    while (s.doc.undo()) ++steps;
    EXPECT_EQ(steps, 3);
}

TEST(PickOperation, ZeroHeightRectangleTogglesEverythingOnItsLine) {
    Scene s;
    // Without CVs and their numbers, so only the curves themselves are near the line.
    s.view.camera().renderMode = rendermode::kQuickWire;
    // Each vertical runs z -10..10, pixels y 180..420, so it crosses row 330 at x 340, 400 and
    // 460.
    std::vector<ModelObject*> verticals;
    for (float x : {-5.0f, 0.0f, 5.0f})
        verticals.push_back(s.add(line({x, 0, -10}, {x, 0, 10}, 3)));
    // Two pixels below the drag line (y 331): reached only through the widening.
    ModelObject* near = s.add(line({-1, 0, -31.0f / 12}, {1, 0, -31.0f / 12}));
    // Three pixels below: out of reach.
    ModelObject* far = s.add(line({-1, 0, -33.0f / 12}, {1, 0, -33.0f / 12}));
    // All points lie on y 330, so the rectangle spans x 300..500 with zero height.
    s.drag({{300, 330}, {420, 330}, {500, 330}});
    for (ModelObject* o : verticals) EXPECT_EQ(o->state, objstate::kPicked);
    EXPECT_EQ(near->state, objstate::kPicked);
    EXPECT_EQ(far->state, objstate::kNormal);

    // The whole gesture is one step.
    ASSERT_TRUE(s.doc.undo());
    // A single undo restores every object the drag touched.
    for (ModelObject* o : verticals) EXPECT_EQ(o->state, objstate::kNormal);
    EXPECT_EQ(near->state, objstate::kNormal);
    EXPECT_FALSE(s.doc.undo());
}

TEST(PickOperation, HiddenLockedAndDeletedObjectsAreNeverHit) {
    Scene s;
    LayerTable layers;
    // Layer 3 is marked not pickable, and the table is handed to the interaction, so objects on
    // that layer are passed over.
    layers.at(3).pickable = false;
    s.interaction.setLayers(&layers);
    ModelObject* locked = s.add(line({-9, 0, 0}, {9, 0, 0}));
    locked->layer = 3;
    ModelObject* hidden = s.add(line({-9, 0, 0}, {9, 0, 0}));
    hidden->state = objstate::kHidden;
    ModelObject* deleted = s.add(line({-9, 0, 0}, {9, 0, 0}));
    deleted->state = -1;
    // The rectangle crosses all three lines, which span pixels 292..508 on y 300. The same
    // rectangle picks such a line in TLineVariantTogglesOnlyTLines, so only their flags and layer
    // keep them out.
    s.drag({{300, 250}, {500, 350}});
    EXPECT_EQ(locked->state, objstate::kNormal);
    EXPECT_EQ(hidden->state, objstate::kHidden);
    EXPECT_EQ(deleted->state, -1);
    // Nothing changed, so no step was recorded.
    EXPECT_FALSE(s.doc.history().canUndo());
}

TEST(PickOperation, ShiftCtrlLassoTogglesExactlyTheCvsInside) {
    Scene s;
    // CVs at pixels x 352, 376, 400, 424, 448 on y 300.
    auto* curve = static_cast<CurveObject*>(s.add(line({-4, 0, 0}, {4, 0, 0}, 5)));
    // Its first CV, at pixel 388, lies inside the lasso, yet the CVs of a picked curve are left
    // untouched.
    auto* picked = static_cast<CurveObject*>(s.add(line({-1, 0, 0}, {1, 0, 0}, 2)));
    picked->state = objstate::kPicked;
    auto* hiddenCvs = static_cast<CurveObject*>(s.add(line({-1, 0, 0}, {1, 0, 0}, 2)));
    // With hideCv set, its CV at 388 is out of reach although it lies inside the lasso.
    hiddenCvs->hideCv = true;
    // Around the CVs at 376 and 400 only.
    s.drag({{365, 290}, {410, 290}, {410, 311}, {365, 311}, {366, 291}}, true, true);
    // A 1 marks a toggled CV: the ones at 376 and 400.
    EXPECT_EQ(curve->cvFlags, (std::vector<uint32_t>{0, 1, 1, 0, 0}));
    EXPECT_EQ(picked->cvFlags, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(hiddenCvs->cvFlags, (std::vector<uint32_t>{0, 0}));
    // A CV lasso leaves the object's own state alone.
    EXPECT_EQ(curve->state, objstate::kNormal);

    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(curve->cvFlags, (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    // The lasso made one step, so nothing remains after it is undone.
    EXPECT_FALSE(s.doc.undo());
}

TEST(PickOperation, LassoOfObjectsAndDegenerateLassos) {
    Scene s;
    // At z = 0 the line lies on y 300, inside the lasso's 280..320, and spans x 388..412, inside
    // 380..420.
    ModelObject* inside = s.add(line({-1, 0, 0}, {1, 0, 0}));   // pixels 388..412
    ModelObject* outside = s.add(line({-1, 0, 6}, {1, 0, 6}));  // y 228, above the lasso
    s.drag({{380, 320}, {420, 320}, {420, 280}, {380, 280}}, false, true);
    EXPECT_EQ(inside->state, objstate::kPicked);
    EXPECT_EQ(outside->state, objstate::kNormal);

    // A Ctrl click makes a one-vertex lasso: nothing happens.
    s.drag({{400, 300}}, false, true);
    // The one-vertex lasso left the earlier pick in place.
    EXPECT_EQ(inside->state, objstate::kPicked);
    // Moves of less than 2 pixels add no vertex.
    s.send(PointerEvent::Down, 400, 300, false, true);
    s.send(PointerEvent::Move, 401, 301, false, true);
    // The default operation here is the pick operation, which holds the lasso being drawn.
    auto* op = static_cast<PickOperation*>(s.interaction.defaultOperation());
    // The press point is the first vertex. (401, 301) is only one pixel off on each axis, too near
    // to add another.
    EXPECT_EQ(op->lasso().size(), 1u);
    s.send(PointerEvent::Move, 402, 300, false, true);
    // (402, 300) is two pixels from the press point, far enough to count.
    EXPECT_EQ(op->lasso().size(), 2u);
    s.send(PointerEvent::Up, 402, 300, false, true);
}

TEST(PickOperation, DoubleClickAndRightClickDeselectByMode) {
    // Each row gives the mode, Shift, a right click instead of a double click, and the states
    // expected afterwards. For example, a plain double click in object mode unpicks the curve but
    // keeps the T-line and the CV flags, while Shift clears only the CV flags.
    struct Case {
        PickMode mode;
        bool shift;
        bool rightClick;
        int curveState, tLineState;
        bool flagsCleared;
    } cases[] = {
        {PickMode::Objects, false, false, objstate::kNormal, objstate::kPicked, false},
        {PickMode::Objects, false, true, objstate::kNormal, objstate::kPicked, false},
        {PickMode::Objects, true, false, objstate::kPicked, objstate::kPicked, true},
        {PickMode::Cvs, false, false, objstate::kPicked, objstate::kPicked, true},
        {PickMode::Cvs, false, true, objstate::kPicked, objstate::kPicked, true},
        {PickMode::TLines, false, false, objstate::kPicked, objstate::kNormal, false},
    };
    for (const Case& c : cases) {
        Scene s;
        // Picking starts before the objects are added, so the mode is set when the click arrives.
        s.interaction.startPicking(c.mode);
        ModelObject* curve = s.add(line({-1, 0, 0}, {1, 0, 0}));
        curve->state = objstate::kPicked;
        auto t = std::make_unique<TLineObject>();
        t->state = objstate::kPicked;
        ModelObject* tLine = s.add(std::move(t));
        auto* flagged = static_cast<CurveObject*>(s.add(line({-1, 0, 3}, {1, 0, 3})));
        flagged->cvFlags = {1, 0, 1, 0};
        // Pixel (10, 10) is far from every object, so only the deselection can change anything.
        // Button 1 is the right button.
        if (c.rightClick) {
            s.send(PointerEvent::Down, 10, 10, c.shift, false, 1);
            s.send(PointerEvent::Up, 10, 10, c.shift, false, 1);
        } else {
            s.send(PointerEvent::DoubleClick, 10, 10, c.shift);
        }
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " shift " << c.shift
                                        << " right " << c.rightClick);
        EXPECT_EQ(curve->state, c.curveState);
        EXPECT_EQ(tLine->state, c.tLineState);
        // Only rows whose mode deselects CVs expect the flags cleared.
        EXPECT_EQ(flagged->cvFlags, c.flagsCleared ? (std::vector<uint32_t>{0, 0, 0, 0})
                                                   : (std::vector<uint32_t>{1, 0, 1, 0}));
        // One undo brings everything back.
        ASSERT_TRUE(s.doc.undo());
        EXPECT_EQ(curve->state, objstate::kPicked);
        EXPECT_EQ(tLine->state, objstate::kPicked);
        EXPECT_EQ(flagged->cvFlags, (std::vector<uint32_t>{1, 0, 1, 0}));
    }
}

TEST(PickOperation, TLineVariantTogglesOnlyTLines) {
    Scene s;
    s.interaction.startPicking(PickMode::TLines);
    // Starting a pick mode puts that mode's text in the status line.
    EXPECT_EQ(s.platform.statuses.back(), "#10042");
    ModelObject* curve = s.add(line({-9, 0, 0}, {9, 0, 0}));
    auto t = std::make_unique<TLineObject>();
    t->axis = 0;  // the plane x = 0: a vertical line in the front view
    ModelObject* tLine = s.add(std::move(t));
    // This is the rectangle that picks crossing curves in object mode; in T-line mode the curve
    // stays as it was.
    s.drag({{300, 250}, {500, 350}});
    EXPECT_EQ(curve->state, objstate::kNormal);
    EXPECT_EQ(tLine->state, objstate::kPicked);
    // The object pick never takes T-lines.
    s.interaction.startPicking(PickMode::Objects);
    s.drag({{300, 250}, {500, 350}});
    // The T-line keeps the picked state it got earlier; the object pick neither sets nor clears
    // it.
    EXPECT_EQ(curve->state, objstate::kPicked);
    EXPECT_EQ(tLine->state, objstate::kPicked);
}

TEST(PickOperation, LargerApertureAfterCvEditing) {
    Scene s;
    ModelObject* vertical = s.add(line({0, 0, -10}, {0, 0, 10}, 5));
    // Four pixels right of the line, away from its CVs and their numbers.
    s.click(404, 330);
    // Between the CVs at y 300 and 360, four pixels is beyond the default aperture.
    EXPECT_EQ(vertical->state, objstate::kNormal);
    // The CV-editing aperture is wide enough to reach four pixels.
    s.interaction.pick.aperture = PickSettings::kCvEditAperture;
    s.click(404, 330);
    EXPECT_EQ(vertical->state, objstate::kPicked);
}

TEST(PickOperation, UndoAndRedoGoToTheDocument) {
    Scene s;
    ModelObject* c = s.add(line({-9, 0, 0}, {9, 0, 0}));
    // With nothing to undo, the interaction reports it as a platform message.
    s.interaction.undo();
    EXPECT_EQ(s.platform.messages, std::vector<std::string>{"#10020"});
    s.click(400, 300);
    ASSERT_EQ(c->state, objstate::kPicked);
    // The redraw counter shows that undo repaints the view.
    const int redraws = s.view.redraws();
    s.interaction.undo();
    EXPECT_EQ(c->state, objstate::kNormal);
    EXPECT_GT(s.view.redraws(), redraws);
    s.interaction.redo();
    EXPECT_EQ(c->state, objstate::kPicked);
    // The only step is already redone, so this call just reports a message.
    s.interaction.redo();
    EXPECT_EQ(s.platform.messages.back(), "#10019");
}

// ---- the framework ----

// A command operation that keeps what it is told, for watching dispatch.
struct Probe final : Operation {
    // Logs each handler as "name flags x,y" into the caller's vector and counts left presses. The
    // optional flag is set on destruction so tests can see when an operation is released.
    Probe(Interaction& host, std::vector<std::string>& sink, bool* gone = nullptr)
        : Operation(host), log(sink), destroyed(gone) {}
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }
    // While the probe is current, this id is what current() reports.
    CommandId commandId() const override { return CommandId::CurveSimple; }
    void onLeftDown(int f, int x, int y) override { note("down", f, x, y), ++clicks; }
    void onLeftUp(int f, int x, int y) override { note("up", f, x, y); }
    void onLeftDoubleClick(int f, int x, int y) override { note("double", f, x, y); }
    void onRightUp(int f, int x, int y) override { note("rup", f, x, y); }
    void onMouseMove(int f, int x, int y) override { note("move", f, x, y); }
    // The rectangle widens with clicks, so changing clicks changes the drawn feedback.
    void drawFeedback(LineRenderer& r, int) override { r.drawScreenRect(10, 10, 50 + clicks, 50); }
    void note(const char* what, int f, int x, int y) {
        log.push_back(std::string(what) + " " + std::to_string(f) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
    std::vector<std::string>& log;
    bool* destroyed;
    int clicks = 0;
};

TEST(MouseProtocol, ButtonBitsCaptureAndKeyFlags) {
    Scene s;
    std::vector<std::string> log;
    s.interaction.installCommand(std::make_unique<Probe>(s.interaction, log));
    s.send(PointerEvent::Move, 5, 5);        // no button held: dropped
    s.send(PointerEvent::Up, 5, 5);          // no press: dropped
    s.send(PointerEvent::Down, 1, 2, true);  // Shift
    s.send(PointerEvent::Down, 1, 2);        // left already down: ignored
    s.send(PointerEvent::Move, 3, 4, false, true);
    PointerEvent queued;
    queued.kind = PointerEvent::Move;
    queued.moreQueued = true;
    s.interaction.pointer(s.view, queued);              // another message waits: dropped
    s.send(PointerEvent::Down, 3, 4, false, false, 1);  // right as well
    s.send(PointerEvent::Up, 3, 4, false, false, 1);
    s.send(PointerEvent::Up, 6, 7);
    s.send(PointerEvent::Move, 8, 8);  // released: dropped
    s.send(PointerEvent::DoubleClick, 9, 9);
    // Six of the eleven events reach the probe: the Shift press, the Ctrl move, the right press
    // (delivered as a double click because Probe has no right-down handler), the right release
    // with the left button still held, the left release and the double click.
    EXPECT_EQ(log, (std::vector<std::string>{"down 5 1,2", "move 9 3,4", "double 3 3,4",
                                             "rup 1 3,4", "up 0 6,7", "double 1 9,9"}));
    // All buttons were released, so the camera holds none.
    EXPECT_EQ(s.view.camera().buttons, 0);
}

TEST(Levels, StartingOperationsEndTheRunningCommand) {
    Scene s;
    std::vector<std::string> log;
    bool firstGone = false, secondGone = false;
    s.interaction.installCommand(std::make_unique<Probe>(s.interaction, log, &firstGone));
    EXPECT_EQ(s.interaction.current()->commandId(), CommandId::CurveSimple);
    s.interaction.installCommand(std::make_unique<Probe>(s.interaction, log, &secondGone));
    // Installing a second command destroys the first.
    EXPECT_TRUE(firstGone);
    // A new default operation ends the command too ("Move" while a curve is being drawn).
    s.interaction.startPicking(PickMode::Cvs);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(s.interaction.commandOperation(), nullptr);
    EXPECT_EQ(s.interaction.current()->commandId(), CommandId::PickCv);
    EXPECT_EQ(s.platform.statuses.back(), "#10041");

    // Without a view operation, finishing one asks for a fresh pick.
    s.interaction.finishViewOperation();
    // Taking the posted commands empties the queue, so the second take finds nothing.
    EXPECT_EQ(s.interaction.takePostedCommands(), std::vector<CommandId>{CommandId::Pick});
    EXPECT_TRUE(s.interaction.takePostedCommands().empty());
}

// Ends itself from inside its own handler, then keeps using its members.
struct SelfEnding final : Operation {
    SelfEnding(Interaction& host, bool& gone, bool& goneDuringHandler)
        : Operation(host), destroyed(gone), during(goneDuringHandler) {}
    ~SelfEnding() override { destroyed = true; }
    // startPicking replaces this command while its own handler still runs. Reading destroyed
    // afterwards shows the object is still alive, and the test then checks it is destroyed once
    // the event ends.
    void onLeftDown(int, int, int) override {
        host().startPicking(PickMode::Objects);
        during = destroyed;
    }
    bool& destroyed;
    bool& during;
};

TEST(Levels, AnOperationReplacedInItsOwnHandlerLivesUntilTheEventEnds) {
    Scene s;
    bool destroyed = false, during = true;
    s.interaction.installCommand(std::make_unique<SelfEnding>(s.interaction, destroyed, during));
    s.send(PointerEvent::Down, 1, 1);
    // The operation was alive when its handler read its members.
    EXPECT_FALSE(during);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(s.interaction.commandOperation(), nullptr);
}

TEST(Levels, ZoomBoxInTheMiddleOfACommandLeavesTheCommandIntact) {
    Scene s;
    std::vector<std::string> log;
    auto* probe = static_cast<Probe*>(
        s.interaction.installCommand(std::make_unique<Probe>(s.interaction, log)));
    s.click(100, 100);
    ASSERT_EQ(probe->clicks, 1);

    // The zoom box goes above the command, so current() now reports it.
    s.interaction.startZoomBox();
    EXPECT_EQ(s.interaction.current()->commandId(), CommandId::ZoomBox);
    const float zoom = s.view.camera().zoom;
    s.drag({{400, 300}, {450, 320}, {500, 330}});
    // Dragging a box over part of the view zooms in.
    EXPECT_GT(s.view.camera().zoom, zoom);
    EXPECT_EQ(probe->clicks, 1);  // the box's clicks never reached the command

    // When the box finishes, it removes itself and the command is current again.
    EXPECT_EQ(s.interaction.viewOperation(), nullptr);
    EXPECT_EQ(s.interaction.commandOperation(), probe);
    s.click(200, 200);
    EXPECT_EQ(probe->clicks, 2);
    // Unlike finishing a view operation with no command (in
    // StartingOperationsEndTheRunningCommand), no Pick is posted while a command runs.
    EXPECT_TRUE(s.interaction.takePostedCommands().empty());
}

TEST(Levels, RightClickWithoutItsOwnHandlerActsAsADoubleClick) {
    Scene s;
    std::vector<std::string> log;
    s.interaction.installCommand(std::make_unique<Probe>(s.interaction, log));
    s.send(PointerEvent::Down, 7, 8, false, true, 1);
    // The right press arrives at the double-click handler with the right-button and Ctrl flags as
    // given.
    EXPECT_EQ(log, std::vector<std::string>{"double 10 7,8"});
}

TEST(Feedback, TwoToggleRefreshesRestoreTheView) {
    Scene s;
    s.add(line({-9, 0, 0}, {9, 0, 0}));
    std::vector<std::string> log;
    s.interaction.installCommand(std::make_unique<Probe>(s.interaction, log));
    s.interaction.redrawView(s.view);  // scene, clean scene saved, feedback drawn
    const auto withFeedback = s.view.image().segments;
    // The scene's curve is drawn in other colours, so this counts only the probe's rectangle.
    const size_t feedbackPieces = s.view.image().countColour(kCommandFeedbackColour);
    ASSERT_GT(feedbackPieces, 0u);

    s.interaction.refreshFeedback(s.view, feedback::kToggle);  // erase
    EXPECT_EQ(s.view.image().countColour(kCommandFeedbackColour), 0u);
    // Erasing restores the saved clean scene, which holds fewer segments.
    EXPECT_LT(s.view.image().segments.size(), withFeedback.size());
    s.interaction.refreshFeedback(s.view, feedback::kToggle);  // draw again
    // Drawing again rebuilds exactly the same segments.
    EXPECT_EQ(s.view.image().segments, withFeedback);

    // The rubber band moves: erase, change, draw; then erase for good.
    s.interaction.refreshFeedback(s.view, feedback::kToggle);
    // The rectangle's right edge moves from x 50 to 80, so the segment count stays the same while
    // the segments differ.
    static_cast<Probe*>(s.interaction.commandOperation())->clicks = 30;
    s.interaction.refreshFeedback(s.view, feedback::kToggle);
    EXPECT_EQ(s.view.image().segments.size(), withFeedback.size());
    EXPECT_NE(s.view.image().segments, withFeedback);
    s.interaction.refreshFeedback(s.view, feedback::kEraseEnd);
    EXPECT_EQ(s.view.image().countColour(kCommandFeedbackColour), 0u);
    // After balanced toggles and the final erase, the view has no hidden-feedback count left.
    EXPECT_EQ(s.view.camera().feedbackHidden, 0);
}

TEST(Feedback, PickRectangleIsDrawnWhileDraggingAndGoneAfter) {
    Scene s;
    HeadlessView top(&s.doc, viewdir::kTop, 400, 300);
    s.platform.views.push_back(&top);
    s.interaction.redrawAllViews();
    s.send(PointerEvent::Down, 100, 100);
    s.send(PointerEvent::Move, 200, 150);
    // The four sides of the rectangle appear only in the view being dragged in.
    EXPECT_EQ(s.view.image().countColour(kDefaultFeedbackColour), 4u);
    EXPECT_EQ(top.image().countColour(kDefaultFeedbackColour), 0u);  // only where it is dragged
    s.send(PointerEvent::Move, 900, 700);  // the corner stays in the drawing area
    auto* op = static_cast<PickOperation*>(s.interaction.defaultOperation());
    EXPECT_TRUE(op->dragging());
    EXPECT_EQ(s.view.image().countColour(kDefaultFeedbackColour), 4u);
    s.send(PointerEvent::Up, 900, 700);
    // Release erases the rectangle and ends the drag.
    EXPECT_EQ(s.view.image().countColour(kDefaultFeedbackColour), 0u);
    EXPECT_FALSE(op->dragging());
}

TEST(Feedback, ObscuredViewsAreLeftAlone) {
    // Each drawing hook fails the test if called, so refreshFeedback must not draw on an obscured
    // view.
    struct Obscured final : OperationView {
        HeadlessView& inner;
        explicit Obscured(HeadlessView& v) : inner(v) {}
        ViewCamera& camera() override { return inner.camera(); }
        Document* document() override { return inner.document(); }
        bool obscured() const override { return true; }
        void saveCleanScene() override { ADD_FAILURE(); }
        void restoreCleanScene() override { ADD_FAILURE(); }
        LineRenderer& overlay() override {
            ADD_FAILURE();
            return inner.overlay();
        }
        void redrawScene() override {}
    };
    Scene s;
    Obscured o(s.view);
    s.interaction.refreshFeedback(o, feedback::kSaveDraw);
    s.interaction.refreshFeedback(o, feedback::kToggle);
    // The toggle on the obscured view changed no hidden count.
    EXPECT_EQ(s.view.camera().feedbackHidden, 0);
}

// Moves the picked objects with the pointer, snapped, re-applying the whole move from the
// start of the drag on every step.
struct MoveDrag final : Operation {
    using Operation::Operation;
    // The press snaps in anchor mode, which sets snap.anchor for the moves that follow.
    void onLeftDown(int, int x, int y) override {
        snapPointer(host().currentView()->camera(), host().snap, x, y, snapmode::kAnchor);
    }
    void onMouseMove(int, int x, int y) override {
        SnapResult r =
            snapPointer(host().currentView()->camera(), host().snap, x, y, snapmode::kTrack);
        // The offset is always measured from the press anchor, not from the previous move.
        const Point3 by = r.point - host().snap.anchor;
        // A move that snaps back onto the anchor returns before touching the step, so no empty
        // step is opened.
        if (by == Point3{0, 0, 0}) return;
        step.apply(*document(), [&](Document& doc) {
            doc.objects().forEach([&](ModelObject& o) {
                if (o.state != objstate::kPicked) return;
                // Each object is recorded before it is transformed, so undo can put it back.
                doc.record(&o, RecordType::Transformed);
                o.transform(Matrix4::translation(by.x, by.y, by.z), true);
            });
        });
    }
    // Closing the step on release turns the whole drag into one undo step.
    void onLeftUp(int, int, int) override { step.finish(*document()); }
    DragStep step;
};

TEST(Commit, OneDragLeavesOneUndoStep) {
    Scene s;
    auto* c = static_cast<CurveObject*>(s.add(line({0, 0, 0}, {1, 0, 0}, 2)));
    c->state = objstate::kPicked;
    const auto before = c->cvs;
    s.interaction.installDefault(std::make_unique<MoveDrag>(s.interaction));
    // 120 pixels right at 12 pixels a unit gives 10 units. The one-pixel wobble in y snaps away,
    // leaving z at 0.
    s.drag({{400, 300}, {430, 300}, {460, 301}, {520, 299}});  // 10 units right
    EXPECT_FLOAT_EQ(c->cvs[0].x, 10.0f);
    EXPECT_FLOAT_EQ(c->cvs[0].z, 0.0f);
    // 24 pixels up gives 2 units of +Z.
    s.drag({{400, 300}, {400, 276}});  // 2 units up
    EXPECT_FLOAT_EQ(c->cvs[0].z, 2.0f);

    // The first undo takes back only the second drag.
    ASSERT_TRUE(s.doc.undo());
    EXPECT_FLOAT_EQ(c->cvs[0].x, 10.0f);
    EXPECT_FLOAT_EQ(c->cvs[0].z, 0.0f);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(c->cvs, before);
    EXPECT_FALSE(s.doc.undo());

    // A move that changes nothing records nothing, so the next one must not take back the
    // previous drag.
    ASSERT_TRUE(s.doc.redo());
    s.interaction.installDefault(std::make_unique<MoveDrag>(s.interaction));
    auto* op = static_cast<MoveDrag*>(s.interaction.defaultOperation());
    s.send(PointerEvent::Down, 400, 300);
    // A one-pixel move snaps onto the anchor, so the step stays closed.
    s.send(PointerEvent::Move, 401, 300);
    EXPECT_FALSE(op->step.open());
    s.send(PointerEvent::Move, 430, 300);
    s.send(PointerEvent::Up, 430, 300);
    // 30 pixels give 2.5 units on top of the redone 10.
    EXPECT_FLOAT_EQ(c->cvs[0].x, 12.5f);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_FLOAT_EQ(c->cvs[0].x, 10.0f);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(c->cvs, before);
}

TEST(Commands, FineSnapTogglesWithItsMessages) {
    Scene s;
    // The toggle returns the new state: on sets the fine factor to 0.1, off puts it back to 1.
    EXPECT_TRUE(s.interaction.toggleFineSnap());
    EXPECT_FLOAT_EQ(s.interaction.snap.fineFactor, 0.1f);
    EXPECT_EQ(s.platform.statuses.back(), "#10022");
    EXPECT_FALSE(s.interaction.toggleFineSnap());
    EXPECT_FLOAT_EQ(s.interaction.snap.fineFactor, 1.0f);
    EXPECT_EQ(s.platform.statuses.back(), "#10023");
}

}  // namespace
}  // namespace orv
