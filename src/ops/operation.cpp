/*
 * Routes each mouse event of a view to one of three installed operations (a view operation, else
 * the running command, else the default one) and draws their rubber bands through a
 * save-and-restore overlay. The erase/draw protocol rests on the clean scene each view keeps: a
 * toggle refresh either restores that image (erase) or draws the feedback over it. Handlers change
 * their state between a pair of toggles, so the old band is erased and the new one drawn. A
 * Dispatch guard keeps operations replaced during a handler alive until the event returns. The
 * pick and zoom box operations and a recording headless view and platform are built on these.
 */
#include "ops/operation.h"

#include <algorithm>
#include <cstdlib>

#include "model/document.h"
#include "model/objects.h"
#include "ops/transform_ops.h"
#include "view/view_drawing.h"

namespace orv {

// Undo or redo one document step and redraw every view; without a document, or with nothing left
// to step, only the message is shown and false returned.
bool Operation::stepDocument(bool back) {
    Document* doc = document();
    if (doc && (back ? doc->undo() : doc->redo())) {
        host().redrawAllViews();
        return true;
    }
    host().platform().message(host().text(back ? msg::kNoMoreUndo : msg::kNoMoreRedo));
    return false;
}

Document* Operation::document() const {
    // The bound view wins over the current view; with neither, there is no document.
    OperationView* v = view ? view : host_.currentView();
    return v ? v->document() : nullptr;
}

// ---- DragStep ----

void DragStep::apply(Document& doc, const std::function<void(Document&)>& change) {
    // Takes back what the previous apply recorded, so `change` always starts from the state at the
    // start of the drag. Example: moves of 5 then 8 leave one undo step of 8, not 5 followed by 8.
    if (open_) doc.undo();
    open_ = false;
    doc.beginStep();
    // The history position before the change; comparing it afterwards tells whether `change`
    // recorded anything.
    const int before = doc.history().current();
    change(doc);
    // Only a change that recorded something owns a step; undoing otherwise would take back
    // the user's previous action.
    open_ = doc.history().current() != before;
}

// Closing the step keeps it in the history: the next apply() finds open_ false and does not undo
// it.
void DragStep::finish(Document& doc) {
    doc.beginStep();
    open_ = false;
}

// ---- Interaction ----

// Counts handlers in progress so that operations replaced meanwhile outlive them.
class Interaction::Dispatch {
  public:
    // Handlers can nest, so a depth is kept; only the outermost guard's destructor destroys the
    // retired operations. An operation that replaces itself from inside its own handler is
    // therefore still alive when that handler returns.
    explicit Dispatch(Interaction& i) : i_(i) { ++i_.dispatchDepth_; }
    ~Dispatch() {
        if (--i_.dispatchDepth_ == 0) i_.retired_.clear();
    }

  private:
    Interaction& i_;
};

Interaction::Interaction(InteractionPlatform& platform)
    : platform_(platform), zoomBox_(std::make_unique<ZoomBoxOperation>(*this)) {}

Interaction::~Interaction() = default;

void Interaction::retire(std::unique_ptr<Operation> op) {
    if (!op) return;
    // Outside any dispatch nobody can still be running `op`, so it is destroyed when this function
    // returns.
    if (dispatchDepth_ > 0) retired_.push_back(std::move(op));
    // else: destroyed here
}

Operation* Interaction::current() const {
    if (view_) return view_;
    if (command_) return command_.get();
    return default_.get();
}

// The command ends first, so its finish() runs before the old default's. The view operation stack
// holds references it does not own, so clearing it destroys nothing.
Operation* Interaction::installDefault(std::unique_ptr<Operation> op) {
    endCommand();
    view_ = nullptr;
    replacedViewOps_.clear();
    // The new default starts unbound: it draws in every view until bound.
    op->view = nullptr;
    op->history = nullptr;
    // The old default operation commits what it holds before the new one starts, so that its
    // step comes before anything the new one records.
    std::unique_ptr<Operation> old = std::move(default_);
    // `old` is already out of default_, so it runs finish() no longer installed.
    if (old) old->finish();
    retire(std::move(old));
    default_ = std::move(op);
    if (currentView_)
        if (Document* doc = currentView_->document()) doc->beginStep();
    return default_.get();
}

Operation* Interaction::installCommand(std::unique_ptr<Operation> op) {
    endCommand();
    command_ = std::move(op);
    return command_.get();
}

void Interaction::endCommand() {
    if (!command_) return;
    // Moved out first, so the interaction has no command while finish() runs.
    std::unique_ptr<Operation> op = std::move(command_);
    op->finish();
    retire(std::move(op));
}

void Interaction::installViewOperation(Operation& op) {
    // Installing the running one again is ignored; otherwise the previous one, nullptr included,
    // is pushed so that finishing brings it back.
    if (view_ == &op) return;
    replacedViewOps_.push_back(view_);
    view_ = &op;
}

void Interaction::finishViewOperation() {
    if (view_) {
        // Pops the operation this one replaced; over an empty stack the view level becomes empty.
        view_ = replacedViewOps_.empty() ? nullptr : replacedViewOps_.back();
        if (!replacedViewOps_.empty()) replacedViewOps_.pop_back();
        return;
    }
    // Posted, not run: the application handles it after the event, outside this handler.
    postCommand(CommandId::Pick);
}

void Interaction::forgetViewOperation(Operation& op) {
    // Removes every waiting entry of `op` first, so it can never be popped back later.
    std::erase(replacedViewOps_, &op);
    if (view_ == &op) {
        view_ = replacedViewOps_.empty() ? nullptr : replacedViewOps_.back();
        if (!replacedViewOps_.empty()) replacedViewOps_.pop_back();
    }
}

void Interaction::setCurrentView(OperationView* view) {
    currentView_ = view;
    // An unbound default stays unbound; a bound one moves to `view` only when that view's document
    // uses the same history.
    if (!view || !default_ || !default_->view || default_->view == view) return;
    Document* doc = view->document();
    if (doc && default_->history == &doc->history()) default_->view = view;
}

void Interaction::viewClosed(OperationView& view) {
    // Two passes: operations see the closing view while still bound to it, and only afterwards are
    // the bindings cleared.
    for (Operation* op : {default_.get(), command_.get(), view_})
        if (op) op->viewClosing(view);
    if (currentView_ == &view) currentView_ = nullptr;
    if (captured_ == &view) captured_ = nullptr;
    for (Operation* op : {default_.get(), command_.get(), view_})
        if (op && op->view == &view) op->view = nullptr;
}

std::vector<OperationView*> Interaction::documentViews() {
    std::vector<OperationView*> out;
    if (!currentView_) return out;
    Document* doc = currentView_->document();
    if (doc) out = platform_.viewsOf(*doc);
    // Removed before being appended, so the current view appears exactly once; without a document
    // the result is just the current view.
    std::erase(out, currentView_);
    out.push_back(currentView_);
    return out;
}

bool Interaction::pointer(OperationView& view, const PointerEvent& e) {
    Dispatch guard(*this);
    ViewCamera& cam = view.camera();
    // Key flags from the event; button 1 maps to the right bit, any other value to the left.
    const int mods = (e.shift ? keyflag::kShift : 0) | (e.ctrl ? keyflag::kCtrl : 0);
    const int bit = e.button == 1 ? keyflag::kRight : keyflag::kLeft;
    switch (e.kind) {
        case PointerEvent::Down: {
            platform_.capture(view, true);
            captured_ = &view;
            setCurrentView(&view);
            // A second press of a button already held is ignored, after capture and the view
            // change have been done.
            if (cam.buttons & bit) return false;
            cam.buttons |= bit;
            cam.applyCamera();
            Operation* op = current();
            if (!op) return false;
            op->buttons = cam.buttons;
            // The low two bits hold the buttons now down. Example: left held, right pressed with
            // Shift: buttons 3, flags 3|4 = 7.
            const int flags = (cam.buttons & 3) | mods;
            if (bit == keyflag::kLeft)
                op->onLeftDown(flags, e.x, e.y);
            else
                op->onRightDown(flags, e.x, e.y);
            return true;
        }
        case PointerEvent::Up: {
            // A release is taken only for a held button and only from the view that captured the
            // mouse.
            if (!(cam.buttons & bit) || captured_ != &view) return false;
            cam.buttons &= ~bit;
            cam.applyCamera();
            Operation* op = current();
            if (op) {
                op->buttons = cam.buttons;
                const int flags = (cam.buttons & 3) | mods;
                if (bit == keyflag::kLeft)
                    op->onLeftUp(flags, e.x, e.y);
                else
                    op->onRightUp(flags, e.x, e.y);
            }
            // Capture is released only when both left and right are up.
            if ((cam.buttons & 3) == 0) {
                platform_.capture(view, false);
                captured_ = nullptr;
            }
            return op != nullptr;
        }
        case PointerEvent::DoubleClick: {
            setCurrentView(&view);
            cam.applyCamera();
            Operation* op = current();
            if (!op) return false;
            op->buttons = cam.buttons;
            // The clicked button's bit is added although it is not held. Example: a right double
            // click with nothing down gives flags 2.
            const int flags = ((cam.buttons & 3) | bit) | mods;
            if (bit == keyflag::kLeft)
                op->onLeftDoubleClick(flags, e.x, e.y);
            else
                op->onRightDoubleClick(flags, e.x, e.y);
            return true;
        }
        case PointerEvent::Move: {
            // Moves count only during a drag in the captured view, and are dropped while more
            // messages wait; op->buttons is not updated on a move.
            if ((cam.buttons & 3) == 0 || captured_ != &view || e.moreQueued) return false;
            cam.applyCamera();
            Operation* op = current();
            if (!op) return false;
            op->onMouseMove((cam.buttons & 3) | mods, e.x, e.y);
            return true;
        }
    }
    return false;
}

void Interaction::refreshFeedback(OperationView& view, int type) {
    if (view.obscured()) return;
    // Ending for good is a toggle that erases, with the hidden state reset afterwards.
    const bool endForGood = type == feedback::kEraseEnd;
    if (endForGood) type = feedback::kToggle;
    OperationView* previous = currentView_;
    // Made current for the duration, so drawFeedback and what it calls see this view; restored at
    // the end.
    currentView_ = &view;
    ViewCamera& cam = view.camera();
    cam.applyCamera();
    // A toggle flips 0 to 1 and 1 to 0; kDraw and kSaveDraw set 0, that is shown.
    cam.feedbackHidden = (type == feedback::kToggle && cam.feedbackHidden == 0) ? 1 : 0;
    // Saved before any drawing, so the clean scene holds no feedback.
    if (type == feedback::kSaveDraw) view.saveCleanScene();

    Operation* foreground = view_ ? view_ : command_.get();
    // A default bound to another view draws nothing here.
    Operation* byDefault = default_ && (default_->view == nullptr || default_->view == &view)
                               ? default_.get()
                               : nullptr;
    if (foreground || default_) {
        // Restoring wipes the feedback of both levels at once.
        if (cam.feedbackHidden == 1) view.restoreCleanScene();
        LineRenderer& r = view.overlay();
        r.bindView(cam);
        bool foregroundDrew = false;
        if (foreground && cam.feedbackHidden == 0) {
            r.setPen(kCommandFeedbackColour);
            foreground->drawFeedback(r, cam.buttons);
            foregroundDrew = true;
        }
        // While the foreground is erased the default's band is drawn back, since the restore took
        // it away too; with no foreground an erase leaves the clean scene.
        if (byDefault && (foreground || cam.feedbackHidden == 0)) {
            r.setPen(kDefaultFeedbackColour);
            // The held buttons belong to the foreground's drag when it drew, so the default gets
            // 0.
            byDefault->drawFeedback(r, foregroundDrew ? 0 : cam.buttons);
        }
        r.flush();
        view.overlayDone();
    }
    // Left at 0, as kDraw leaves it, so the next toggle is taken as an erase.
    if (endForGood) cam.feedbackHidden = 0;
    currentView_ = previous;
}

void Interaction::refreshFeedbackAllViews(int type) {
    for (OperationView* v : documentViews()) refreshFeedback(*v, type);
}

void Interaction::redrawView(OperationView& view) {
    view.redrawScene();
    // The fresh scene becomes the clean image, then the feedback goes on top.
    refreshFeedback(view, feedback::kSaveDraw);
}

void Interaction::redrawAllViews() {
    for (OperationView* v : documentViews()) redrawView(*v);
}

void Interaction::redrawChanged(const std::vector<const ModelObject*>& changed) {
    for (OperationView* v : documentViews()) {
        ViewCamera& cam = v->camera();
        cam.applyCamera();
        const int mode = cam.renderMode;
        // Only the normal wire frame culls with room for all an object draws beside its CVs
        // (their numbers reach 50 pixels up and right); in the mesh wire frame a neighbour's
        // number could be cut at the area's edge, quick wire does not cull and shading repaints
        // the surface: whole redraws there.
        if (v->obscured() || mode != rendermode::kNormalWire) {
            redrawView(*v);
            continue;
        }
        std::optional<PixelRect> area;
        // Union of the drawn areas. Example: (10,10,50,40) and (30,0,80,20) give (10,0,80,40).
        for (const ModelObject* o : changed) {
            const std::optional<PixelRect> a = drawnArea(*o, cam, mode);
            if (!a) continue;
            if (!area) {
                area = a;
                continue;
            }
            area->left = std::min(area->left, a->left);
            area->top = std::min(area->top, a->top);
            area->right = std::max(area->right, a->right);
            area->bottom = std::max(area->bottom, a->bottom);
        }
        if (!area) {  // this view shows none of it: only its feedback is brought up to date
            v->restoreCleanScene();
            refreshFeedback(*v, feedback::kSaveDraw);
            continue;
        }
        // Past half the window a whole redraw costs about the same and keeps it simple.
        const int64_t areaPixels = int64_t(area->right - area->left) * (area->bottom - area->top);
        // Example: an 800x600 view has 480000 pixels; a 700x400 area doubles to 560000, which is
        // more, so the view is redrawn whole.
        if (2 * areaPixels > int64_t(cam.width) * cam.height) {
            redrawView(*v);
            continue;
        }
        // The area is redrawn over the clean image, not over feedback; a view that reports it
        // cannot redraw an area has drawn nothing and is redrawn whole.
        v->restoreCleanScene();
        if (v->redrawArea(*area)) {
            refreshFeedback(*v, feedback::kSaveDraw);
        } else {
            redrawView(*v);
        }
    }
}

BoundingBox Interaction::feedbackBounds() const {
    // Only the default operation's feedback counts.
    return default_ ? default_->feedbackBounds() : BoundingBox{};
}

std::vector<CommandId> Interaction::takePostedCommands() {
    // Drained in posting order, leaving the queue empty.
    std::vector<CommandId> out(posted_.begin(), posted_.end());
    posted_.clear();
    return out;
}

void Interaction::startPicking(PickMode mode) {
    Dispatch guard(*this);
    auto op = std::make_unique<PickOperation>(*this, mode);
    // Read before `op` is moved into installDefault.
    const int prompt = op->promptId();
    installDefault(std::move(op));
    showStatusId(prompt);
}

void Interaction::startZoomBox() {
    Dispatch guard(*this);
    // The zoom box belongs to the interaction and is installed by reference, over whatever view
    // operation runs.
    installViewOperation(*zoomBox_);
}

bool Interaction::toggleFineSnap() {
    // toggleFine() returns the id of the status text shown.
    showStatusId(snap.toggleFine());
    return snap.fine();
}

void Interaction::undo() {
    Dispatch guard(*this);
    // The current operation decides: the default takes a document step, an operation holding work
    // may take that back first.
    if (Operation* op = current()) op->undo();
}

void Interaction::redo() {
    Dispatch guard(*this);
    if (Operation* op = current()) op->redo();
}

// ---- PickOperation ----

PickOperation::PickOperation(Interaction& host, Mode mode) : Operation(host), mode_(mode) {}

CommandId PickOperation::commandId() const {
    switch (mode_) {
        case Mode::Cvs:
            return CommandId::PickCv;
        case Mode::TLines:
            return CommandId::PickTLine;
        default:
            return CommandId::Pick;
    }
}

int PickOperation::promptId() const {
    switch (mode_) {
        case Mode::Cvs:
            return msg::kPickingCvs;
        case Mode::TLines:
            return msg::kPickingTLines;
        default:
            return msg::kPicking;
    }
}

// T-line mode never picks CVs, CV mode always does, object mode only with Shift.
bool PickOperation::cvPicking(int flags) const {
    if (mode_ == Mode::TLines) return false;
    return mode_ == Mode::Cvs || (flags & keyflag::kShift);
}

// Example: origin 0, width 640: x 700 becomes 639 and -5 becomes 0. A view of zero size leaves the
// point as it is.
PixelPoint PickOperation::clampToArea(int x, int y) const {
    OperationView* v = host().currentView();
    if (!v) return {x, y};
    const ViewCamera& c = v->camera();
    if (c.width <= 0 || c.height <= 0) return {x, y};
    return {std::clamp(x, c.originX, c.originX + c.width - 1),
            std::clamp(y, c.originY, c.originY + c.height - 1)};
}

void PickOperation::onLeftDown(int flags, int x, int y) {
    // Remembered so drawFeedback draws the band only in the view it is dragged in.
    dragView_ = host().currentView();
    // Ctrl starts a lasso from the unclamped press point; otherwise a rectangle from the clamped
    // point, both corners equal.
    if (flags & keyflag::kCtrl) {
        lassoActive_ = true;
        rectMode_ = false;
        lasso_.clear();
        lasso_.push_back({float(x), float(y)});
    } else {
        lassoActive_ = false;
        lasso_.clear();
        start_ = corner_ = clampToArea(x, y);
        rectMode_ = true;
    }
    host().refreshFeedbackAllViews(feedback::kDraw);
}

void PickOperation::onMouseMove(int flags, int x, int y) {
    if (!(flags & keyflag::kLeft)) return;
    if (rectMode_) {
        // Erase, move the corner, draw again.
        host().refreshFeedbackAllViews(feedback::kToggle);
        corner_ = clampToArea(x, y);
        host().refreshFeedbackAllViews(feedback::kToggle);
        return;
    }
    if (!lassoActive_ || lasso_.empty()) return;
    const PixelF last = lasso_.back();
    // A move under 2 pixels from the last point on both axes is skipped. Example: after (100,100),
    // (101,99) is dropped and (102,100) added.
    if (std::abs(float(x) - last.x) < 2 && std::abs(float(y) - last.y) < 2) return;
    lasso_.push_back({float(x), float(y)});
    // The new piece goes straight onto the view; the lasso is erased with the feedback.
    if (OperationView* v = host().currentView()) {
        LineCanvas& c = v->overlay().canvas();
        c.setPen(kDefaultFeedbackColour);
        c.moveTo(int(last.x), int(last.y));
        c.lineTo(x, y);
        v->overlayDone();
    }
}

void PickOperation::onLeftUp(int flags, int, int) {
    if (rectMode_) {
        rectMode_ = false;
        // The feedback is erased before picking, so the pick's redraws start from the clean scene.
        host().refreshFeedbackAllViews(feedback::kEraseEnd);
        pickRect(flags);
    } else if (lassoActive_) {
        lassoActive_ = false;
        host().refreshFeedbackAllViews(feedback::kEraseEnd);
        pickLasso(flags);
        lasso_.clear();
    }
}

void PickOperation::showCount(int count) {
    host().showStatus(host().text(msg::kPicking) + " (" + std::to_string(count) + " " +
                      host().text(msg::kPickedObjects) + ")");
}

void PickOperation::objectPass(Document& doc, PickTester& tester, bool lastOnly) {
    OperationView* v = host().currentView();
    ViewCamera& cam = v->camera();
    cam.applyCamera();
    NullCanvas canvas;
    LineRenderer r(canvas, host().colours, &host().layers());
    r.bindView(cam);
    // In T-line mode only T-lines can be hit.
    const uint32_t filter = mode_ == Mode::TLines ? uint32_t(kClassTLine) : kPickAnyClass;
    pickPass(tester, r, doc.objects(), host().layers(), cam.renderMode, filter);
    const int n = tester.endPick();
    std::vector<const ModelObject*> changed;
    // With lastOnly just the last hit is toggled; with no hits n-1 is -1 and the loop runs none.
    for (int i = lastOnly ? n - 1 : 0; i >= 0 && i < n; ++i) {
        ModelObject* o = tester.hitAt(size_t(i));
        doc.record(o, RecordType::StateChanged);
        // A picked object becomes normal; any other state becomes picked.
        o->state = o->state == objstate::kPicked ? objstate::kNormal : objstate::kPicked;
        changed.push_back(o);
    }
    // Closes the step, so one pick is one undo step.
    doc.beginStep();
    // Only the picked objects change colour: the views redraw where they are.
    host().redrawChanged(changed);
    showCount(pickedCount(doc.objects(), host().layers()));
}

void PickOperation::pickRect(int flags) {
    Document* doc = document();
    OperationView* v = host().currentView();
    if (!doc || !v) return;
    // Closes any open step, so the pick's records start their own.
    doc->beginStep();
    int l = std::min(start_.x, corner_.x), r = std::max(start_.x, corner_.x);
    int t = std::min(start_.y, corner_.y), b = std::max(start_.y, corner_.y);
    // Example: start (40,30), corner (10,30) give l 10, r 40, t = b = 30; not a click, so t and b
    // become 28 and 32.
    const bool click = l == r && t == b;
    if (!click) {
        // A drag along a line still has to touch what lies on that line.
        if (l == r) l -= 2, r += 2;
        if (t == b) t -= 2, b += 2;
    }
    if (cvPicking(flags)) {
        // CVs get 2 more pixels on every side, a click too: a click at (50,50) tests 48..52.
        l -= 2, t -= 2, r += 2, b += 2;
        ViewCamera& cam = v->camera();
        cam.applyCamera();
        toggleCvsIn(
            doc->objects(), host().layers(), cam,
            [&](float x, float y) {
                return x >= float(l) && x <= float(r) && y >= float(t) && y <= float(b);
            },
            [&](ModelObject& o) { doc->record(&o, RecordType::Transformed); });
        doc->beginStep();
        host().redrawAllViews();
        return;
    }
    PickTester tester;
    // A click tests a point with the pick aperture and toggles only the last hit.
    if (click)
        tester.beginPoint(l, t, host().pick.aperture);
    else
        tester.beginRect(l, t, r, b);
    objectPass(*doc, tester, click);
}

void PickOperation::pickLasso(int flags) {
    Document* doc = document();
    OperationView* v = host().currentView();
    if (!doc || !v) return;
    doc->beginStep();
    // Fewer than two points pick nothing; the step was already closed.
    if (lasso_.size() < 2) return;
    if (cvPicking(flags)) {
        ViewCamera& cam = v->camera();
        cam.applyCamera();
        // The polygon tested is a copy of the lasso.
        const std::vector<PixelF> polygon = lasso_;
        toggleCvsIn(
            doc->objects(), host().layers(), cam,
            [&](float x, float y) { return pointInPolygon(polygon, x, y); },
            [&](ModelObject& o) { doc->record(&o, RecordType::Transformed); });
        doc->beginStep();
        host().redrawAllViews();
        return;
    }
    PickTester tester;
    tester.beginPolygon(lasso_, host().pick.aperture);
    objectPass(*doc, tester, false);
}

void PickOperation::onLeftDoubleClick(int flags, int, int) {
    // Also reached by a right press, since the base onRightDown calls onLeftDoubleClick and this
    // class does not override it.
    Document* doc = document();
    if (!doc) return;
    doc->beginStep();
    if (cvPicking(flags)) {
        clearCvFlags(doc->objects(),
                     [&](ModelObject& o) { doc->record(&o, RecordType::Transformed); });
        doc->beginStep();
        host().redrawAllViews();
        return;
    }
    const bool tLines = mode_ == Mode::TLines;
    doc->objects().forEach([&](ModelObject& o) {
        // Only objects of the mode's kind are cleared: T-lines in T-line mode, all others
        // otherwise.
        if (o.state != objstate::kPicked || (o.classNumber() == kClassTLine) != tLines) return;
        doc->record(&o, RecordType::StateChanged);
        o.state = objstate::kNormal;
    });
    doc->beginStep();
    host().redrawAllViews();
    showCount(0);
}

void PickOperation::drawFeedback(LineRenderer& renderer, int) {
    // The band is in the pixels of the view it is dragged in; other views of the document
    // would show it over unrelated parts of their scene.
    if (host().currentView() != dragView_) return;
    if (rectMode_) renderer.drawScreenRect(start_.x, start_.y, corner_.x, corner_.y);
    if (lassoActive_ && lasso_.size() >= 2) {
        LineCanvas& c = renderer.canvas();
        renderer.flush();
        c.moveTo(int(lasso_[0].x), int(lasso_[0].y));
        for (size_t i = 1; i < lasso_.size(); ++i) c.lineTo(int(lasso_[i].x), int(lasso_[i].y));
    }
}

// ---- ZoomBoxOperation ----

void ZoomBoxOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    if (!v) return;
    // The press is recorded together with the view's size.
    drag_.press(x, y, v->camera().width, v->camera().height);
    host().refreshFeedback(*v, feedback::kDraw);
}

void ZoomBoxOperation::onMouseMove(int flags, int x, int y) {
    OperationView* v = host().currentView();
    if (!v || !(flags & keyflag::kLeft) || !drag_.active()) return;
    // Erase, move, draw again, as in the pick rectangle.
    host().refreshFeedback(*v, feedback::kToggle);
    drag_.move(x, y);
    host().refreshFeedback(*v, feedback::kToggle);
}

void ZoomBoxOperation::onLeftUp(int, int, int) {
    OperationView* v = host().currentView();
    if (!v || !drag_.active()) return;
    // Erased before release() changes the camera, while the band still matches the image.
    host().refreshFeedback(*v, feedback::kEraseEnd);
    const bool zoomed = drag_.release(v->camera());
    // Brings back the view operation the box replaced; the view is redrawn only when release()
    // reports a zoom.
    host().finishViewOperation();
    if (zoomed) host().redrawView(*v);
}

void ZoomBoxOperation::onRightDown(int, int, int) {
    OperationView* v = host().currentView();
    // Only an active box has feedback to erase; the drag is reset either way.
    if (v && drag_.active()) host().refreshFeedback(*v, feedback::kEraseEnd);
    drag_ = ZoomBoxDrag{};
    host().finishViewOperation();
}

void ZoomBoxOperation::drawFeedback(LineRenderer& renderer, int) {
    if (!drag_.active()) return;
    // The box is drawn around the drag's centre, half its size on each side.
    renderer.drawScreenRect(
        drag_.centreX() - drag_.halfWidth(), drag_.centreY() - drag_.halfHeight(),
        drag_.centreX() + drag_.halfWidth(), drag_.centreY() + drag_.halfHeight());
}

// ---- headless ----

HeadlessView::HeadlessView(Document* doc, int direction, int width, int height)
    : doc_(doc), renderer_(canvas_) {
    // The camera gets its direction, is reset, then sized to the view and applied.
    camera_.direction = direction;
    camera_.resetView();
    camera_.setSize(width, height);
    camera_.applyCamera();
}

void HeadlessView::saveCleanScene() {
    // The clean scene is just the recording's counts at this moment.
    cleanSegments_ = canvas_.segments.size();
    cleanFills_ = canvas_.fills.size();
}

void HeadlessView::restoreCleanScene() {
    // Cuts the recording back to the counts; min covers a recording already shorter than them.
    canvas_.segments.resize(std::min(cleanSegments_, canvas_.segments.size()));
    canvas_.fills.resize(std::min(cleanFills_, canvas_.fills.size()));
}

bool HeadlessView::redrawArea(const PixelRect& area) {
    // Without a document false is returned and nothing drawn, so the interaction redraws whole.
    if (!doc_) return false;
    ++areaRedraws_;
    RedrawOptions options;
    options.layers = &renderer_.layers();
    camera_.clearDirty();
    // Only the given area is marked dirty, and its redraw is appended to the recording.
    camera_.markDirty(area.left, area.top, area.right, area.bottom);
    orv::redrawView(camera_, doc_->objects(), renderer_, options);
    return true;
}

void HeadlessView::redrawScene() {
    ++redraws_;
    canvas_.clear();
    // The recording is cleared and the clean counts zeroed; without a document it stays empty.
    cleanSegments_ = cleanFills_ = 0;
    if (!doc_) return;
    RedrawOptions options;
    options.layers = &renderer_.layers();
    camera_.markAllDirty();
    orv::redrawView(camera_, doc_->objects(), renderer_, options);
}

std::string HeadlessPlatform::text(int id) {
    if (lookup) return lookup(id);
    // Example: id 12 gives "#12".
    return "#" + std::to_string(id);
}

std::vector<OperationView*> HeadlessPlatform::viewsOf(Document& doc) {
    std::vector<OperationView*> out;
    // Matched by document pointer, in registration order.
    for (OperationView* v : views)
        if (v->document() == &doc) out.push_back(v);
    return out;
}

}  // namespace orv
