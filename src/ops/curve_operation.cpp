/*
 * Runs the drawing and editing of a curve's control vertices (CVs), with or without a symmetry,
 * together with the freehand sketch command and the factories that start them. The operation owns
 * a working CurveObject whose full CV polygon is always regenerated from the symmetry's stored
 * CVs. locate maps a full index back to its copy and stored index, and mapBack carries a point
 * placed on a copy back into stored space. Mouse handlers open a gesture, change stored CVs
 * through press, dragTo, deleteCurrent or the double-click twin, and close it, which pushes a
 * snapshot onto the operation's own undo stack. finishCurve then hands the curve to the document
 * as one step; a curve taken for editing is set aside with state -1 until finishing or undo gives
 * it back.
 */
#include "ops/curve_operation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/ready_made.h"
#include "model/document.h"
#include "model/objects.h"
#include "view/wire_drawing.h"

namespace orv {

bool isCurveOperationCommand(CommandId command) {
    // Sketch has no curve kind, so it is named on its own; every other command qualifies when it
    // maps to a kind.
    return command == CommandId::Sketch || curveKindForCommand(toInt(command)).has_value();
}

// Projects each CV to window coordinates and keeps those inside a square of half-width aperture
// around the pointer, returning the nearest by squared distance; ties keep the lower index, and
// none or an empty list gives -1. Example: a CV at (10,10) with the pointer at (13,12) and
// aperture 4 gives dx -3, dy -2 and distance 13.
int cvIndexAt(const ViewCamera& camera, std::span<const Point3> cvs, int x, int y, int aperture) {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < cvs.size(); ++i) {
        const Point3 w = camera.project(cvs[i]);
        const double dx = double(w.x) - x, dy = double(w.y) - y;
        if (std::fabs(dx) > aperture || std::fabs(dy) > aperture) continue;
        const double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Returns k when the edge from CV k-1 to CV k is the one to insert into, else -1. The pointer must
// lie within kInsertEdgePixels of the edge's line, with its foot between the ends, and nearer than
// the competitor: both end CVs for an open curve, or the closing edge for a closed one. That
// closing edge only raises the bar and is never returned itself.
int insertionEdge(std::span<const PixelF> pixels, bool closed, PixelF mouse) {
    const int n = static_cast<int>(pixels.size());
    if (n < 2) return -1;
    auto rx = [&](int i) { return double(pixels[size_t(i)].x) - mouse.x; };
    auto ry = [&](int i) { return double(pixels[size_t(i)].y) - mouse.y; };
    // The perpendicular foot has to fall strictly between the two CVs.
    auto usable = [&](int a, int b, double& distance) {
        // pa and pb project the vectors from the pointer to each end onto the edge; opposite signs
        // put the foot between them. A zero-length edge gives both as 0 and is refused before the
        // division. Example: ends (0,0) and (10,0) with the pointer at (4,3) give pa -40, pb 60
        // and distance 30/10 = 3.
        const double ex = rx(b) - rx(a), ey = ry(b) - ry(a);
        const double pa = rx(a) * ex + ry(a) * ey, pb = rx(b) * ex + ry(b) * ey;
        if (!((pa < 0 && pb > 0) || (pa > 0 && pb < 0))) return false;
        distance = std::fabs(rx(a) * ey - ry(a) * ex) / std::sqrt(ex * ex + ey * ey);
        return true;
    };
    double best = std::numeric_limits<double>::max();
    if (!closed) {
        // On an open curve a pointer nearer an end CV than to any edge extends the curve at that
        // end instead.
        best = std::min(std::hypot(rx(0), ry(0)), std::hypot(rx(n - 1), ry(n - 1)));
    } else {
        double d = 0;
        if (usable(n - 1, 0, d)) best = d;
    }
    int found = -1;
    for (int k = 1; k < n; ++k) {
        double d = 0;
        if (usable(k - 1, k, d) && d < kInsertEdgePixels && d < best) {
            best = d;
            found = k;
        }
    }
    return found;
}

// ---- CurveOperation ----

CurveOperation::CurveOperation(Interaction& host, bool editing)
    : CurveOperation(host, editing, CurveSymmetry(CurveKind::Simple)) {}

CurveOperation::CurveOperation(Interaction& host, bool editing, CurveSymmetry symmetry)
    : Operation(host), symmetry_(std::move(symmetry)), editCommand_(editing), editMode_(editing) {
    startNewCurve();
}

CurveOperation::~CurveOperation() = default;

CvSource CurveOperation::locate(int fullIndex) const {
    // Without a symmetry each full index is the stored index in copy 0; out of range gives the
    // default CvSource, which is not valid.
    if (fullIndex < 0 || fullIndex >= storedCount()) return {};
    return {0, fullIndex};
}

void CurveOperation::generate(CurveObject& curve) const {
    curve.setCvs(symmetry_.stored());
}

int CurveOperation::promptId() const {
    const CurveKindInfo& info = curveKindInfo(symmetry_.kind());
    // Edit mode shows the kind's edit prompt; otherwise its create prompt.
    return editMode_ ? info.editPrompt : info.createPrompt;
}

bool CurveOperation::reversedCopy(int copy) const {
    switch (symmetry_.kind()) {
        case CurveKind::VerticalMirror:
        case CurveKind::HorizontalMirror:
        case CurveKind::Revolve180:
        case CurveKind::Cycle:
            // For these kinds the odd copies run backwards, which press needs when inserting
            // across a copy boundary.
            return copy % 2 == 1;
        default:
            return false;
    }
}

void CurveOperation::startNewCurve() {
    working_ = std::make_unique<CurveObject>();
    working_->state = objstate::kPicked;
    working_->closed = symmetry_.closedWhenCreated() ? 1 : 0;
    working_->freeStart = working_->freeEnd = 0;
    // Clearing the local history here means an undo after finishing goes to the document.
    working_->resolution = 8;
    stored().clear();
    original_ = nullptr;
    current_ = -1;
    run_ = 0;
    clearLocalHistory();
}

void CurveOperation::bind(Document& doc) {
    doc_ = &doc;
}

void CurveOperation::startEditing(Document& doc, CurveObject& original, const ViewAxes& axes) {
    bind(doc);
    auto copy = original.clone();
    working_.reset(static_cast<CurveObject*>(copy.release()));
    working_->state = objstate::kPicked;
    // Set aside until finishing, which records the change; see the header on undo.
    original_ = &original;
    originalState_ = original.state;
    original.state = -1;
    const int total = working_->cvCount(), m = copyCount();
    // Stored CVs are the first ceil(total / copies) of the polygon: 7 CVs and 2 copies give 4.
    // Regenerating then rebuilds the polygon from them in this view's axes.
    const int n = (total + m - 1) / m;
    stored().assign(working_->cvs.begin(), working_->cvs.begin() + n);
    setUpAxes(axes);
    generate(*working_);
    // Cleared so the following presses work on the CVs; Shift still picks another curve.
    editMode_ = false;
    current_ = -1;
    run_ = 0;
    clearLocalHistory();
    redrawDocumentViews(doc);
}

void CurveOperation::finishCurve() {
    endGesture();
    Document* d = doc_;
    // Nothing happens without a bound document, or when there are neither CVs nor an edited
    // original.
    if (d && (storedCount() > 0 || original_)) {
        d->beginStep();
        if (original_) {
            // The original's former state is put back just for the record call, then set aside
            // again, so the edited copy stands in its place.
            original_->state = originalState_;
            d->record(original_, RecordType::StateChanged);
            original_->state = -1;
        }
        // A curve left without CVs is dropped; an edited one then stays deleted.
        if (storedCount() > 0) {
            std::unique_ptr<CurveObject> curve = std::move(working_);
            curve->state = objstate::kPicked;
            // The second argument is true only for a curve drawn from scratch.
            d->addObject(std::move(curve), original_ == nullptr);
        }
        d->beginStep();
    }
    // working_ was moved out above when it had CVs; a fresh empty curve replaces it either way.
    startNewCurve();
    if (d) redrawDocumentViews(*d);
}

void CurveOperation::finish() {
    finishCurve();
}

bool CurveOperation::setWorkingClosed(bool closed) {
    const uint32_t value = closed ? 1 : 0;
    // No change makes no undo entry and returns false.
    if (working_->closed == value) return false;
    // Closing any open gesture first keeps the toggle a separate undo entry; the two kToggle
    // refreshes around a change, used throughout, take the old feedback off and put the new one
    // on.
    endGesture();
    beginGesture();
    refresh(feedback::kToggle);
    working_->closed = value;
    refresh(feedback::kToggle);
    endGesture();
    return true;
}

// Searches only the n full indices from copy * n, so each copy is taken to occupy n consecutive
// places; -1 when no match is there.
int CurveOperation::fullIndexOf(int copy, int storedIndex) const {
    const int n = storedCount();
    for (int j = copy * n; j < (copy + 1) * n; ++j) {
        const CvSource s = locate(j);
        if (s.copy == copy && s.stored == storedIndex) return j;
    }
    return -1;
}

int CurveOperation::runFrom(int index, const Point3& p) const {
    const auto& full = working_->cvs;
    int run = 0;
    // Counts coincident CVs from index on, such as a CV on a mirror plane next to its image, so
    // they are picked and dragged as one.
    for (size_t j = size_t(index); j < full.size() && samePoint(full[j], p); ++j) ++run;
    return run;
}

void CurveOperation::regenerate() {
    generate(*working_);
}

void CurveOperation::insertStored(int pos, int copy, const Point3& placed) {
    refresh(feedback::kToggle);
    pos = std::clamp(pos, 0, storedCount());
    // The clamp keeps pos within 0 to storedCount; the point is placed on copy `copy` and stored
    // in the frame mapBack gives.
    stored().insert(stored().begin() + pos, mapBack(copy, placed));
    regenerate();
    // The new CV becomes current with a run of 1, so the same press can drag it at once.
    current_ = fullIndexOf(copy, pos);
    run_ = current_ >= 0 ? 1 : 0;
    refresh(feedback::kToggle);
    host().showStatus(coordinateStatus(placed));
}

void CurveOperation::press(OperationView& where, int x, int y) {
    ViewCamera& cam = where.camera();
    SnapState& snap = host().snap;
    // CV editing always uses the edit aperture, and it stays set for later picks.
    host().pick.aperture = PickSettings::kCvEditAperture;
    // The first CV fixes the symmetry's axes to this view's.
    if (storedCount() == 0) setUpAxes(cam.axes());

    const std::vector<Point3>& full = working_->cvs;
    const int total = static_cast<int>(full.size());
    const int hit = cvIndexAt(cam, full, x, y, host().pick.aperture);
    // Pressing on an existing CV only selects it and its coincident run; nothing changes until a
    // drag.
    if (hit >= 0) {
        current_ = hit;
        run_ = runFrom(hit, full[size_t(hit)]);
        host().showStatus(coordinateStatus(full[size_t(hit)]));
        return;
    }
    if (total == 0) {
        // The first CV lands in the view plane through the world origin.
        insertStored(0, 0, snapInPlane(cam, snap, Point3{0, 0, 0}, x, y));
        return;
    }

    std::vector<PixelF> pixels(full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        const Point3 w = cam.project(full[i]);
        pixels[i] = {w.x, w.y};
    }
    const int k = insertionEdge(pixels, working_->closed != 0, {float(x), float(y)});
    if (k > 0) {
        const CvSource a = locate(k - 1), b = locate(k);
        // Between two CVs of one copy the new stored CV goes before the later of their
        // stored CVs, whichever way the copy runs. Across a copy boundary it goes at the end
        // of the stored CVs when the copy before the edge runs forwards (its last CV is the
        // last stored one), else at the front.
        int pos;
        if (a.copy == b.copy)
            pos = std::max(a.stored, b.stored);
        else
            pos = reversedCopy(a.copy) ? 0 : storedCount();
        insertStored(pos, a.copy, snapInPlane(cam, snap, full[size_t(k - 1)], x, y));
        return;
    }

    // An end: the first CV, the last stored CV or the last CV of the full polygon, whichever
    // the pointer is nearest to.
    const int n = storedCount(), m = copyCount();
    const Point3& first = full.front();
    const Point3& last = full.back();
    const Point3& lastStored = full[size_t(n - 1)];
    const Point3 c0 = snapInPlane(cam, snap, first, x, y);
    const Point3 cN = snapInPlane(cam, snap, last, x, y);
    const Point3 cn = snapInPlane(cam, snap, lastStored, x, y);
    const float d0 = length(c0 - first), dN = length(cN - last), dn = length(cn - lastStored);
    // The start wins only when there are at least 2 stored CVs and it is strictly nearest; a
    // single stored CV is therefore always extended at its end.
    if (n > 1 && d0 < dN && d0 < dn) {
        insertStored(0, 0, c0);
    } else if (m == 1 || dN > dn) {
        insertStored(n, 0, cn);
    } else {
        // The stored position that will produce the last CV of the grown polygon.
        stored().push_back(Point3{});
        // The dummy makes locate describe the polygon with n + 1 stored CVs, so it reports which
        // stored position yields the grown polygon's last CV; it is popped before the real insert,
        // and n is the fallback.
        const CvSource s = locate(m * (n + 1) - 1);
        stored().pop_back();
        insertStored(s.valid() ? s.stored : n, m - 1, cN);
    }
}

void CurveOperation::deleteCurrent() {
    const int total = working_->cvCount();
    // Without a current CV, or one that locate cannot place, nothing is deleted.
    if (current_ < 0 || current_ >= total) return;
    const CvSource src = locate(current_);
    if (!src.valid()) return;
    const Point3 former = working_->cvs[size_t(current_)];
    refresh(feedback::kToggle);
    // Erasing the stored CV takes out every copy's image of it.
    stored().erase(stored().begin() + src.stored);
    regenerate();
    // The selection moves to full index current_ - src.copy and stays only while CVs there still
    // sit at the deleted CV's place, as with a doubled CV; otherwise none is current.
    const int next = current_ - src.copy;
    const int run = next >= 0 && next < working_->cvCount() ? runFrom(next, former) : 0;
    current_ = run > 0 ? next : -1;
    run_ = run;
    refresh(feedback::kToggle);
}

void CurveOperation::dragTo(OperationView& where, int x, int y) {
    const int total = working_->cvCount();
    if (current_ < 0 || current_ >= total) return;
    const Point3 p =
        snapInPlane(where.camera(), host().snap, working_->cvs[size_t(current_)], x, y);
    host().showStatus(coordinateStatus(p));
    // An unchanged position skips the refresh, though the status still shows it.
    if (p == working_->cvs[size_t(current_)]) return;
    refresh(feedback::kToggle);
    // CVs of the run that come from the same stored CV (a CV on a mirror plane next to its
    // own image) take the position of the first of them, the one under the pointer.
    std::vector<bool> moved(size_t(storedCount()), false);
    for (int j = current_; j < current_ + run_ && j < total; ++j) {
        const CvSource s = locate(j);
        if (!s.valid() || moved[size_t(s.stored)]) continue;
        stored()[size_t(s.stored)] = mapBack(s.copy, p);
        moved[size_t(s.stored)] = true;
    }
    regenerate();
    refresh(feedback::kToggle);
}

// Holding the right button as the left goes down deletes the current CV instead of pressing.
void CurveOperation::onLeftDown(int flags, int x, int y) {
    OperationView* v = host().currentView();
    Document* viewDoc = v ? v->document() : nullptr;
    if (!v || !viewDoc) return;
    if (flags & keyflag::kRight) {
        beginGesture();
        deleteCurrent();
        return;
    }
    // Shift or edit mode picks a curve to edit; the curve under way is finished first so its CVs
    // are kept.
    if ((flags & keyflag::kShift) || editMode_) {
        auto* picked = dynamic_cast<CurveObject*>(pickObjectAt(
            v->camera(), viewDoc->objects(), host().layers(), host().pick, x, y, kClassCurve));
        if (!picked) return;
        finishCurve();
        startEditing(*viewDoc, *picked, v->camera().axes());
        return;
    }
    // Ctrl, or a press in a view of another document, finishes the curve under way and starts a
    // new one here.
    if ((flags & keyflag::kCtrl) || (doc_ && doc_ != viewDoc)) finishCurve();
    bind(*viewDoc);
    // The gesture opened here spans the press and any drag, up to the release.
    beginGesture();
    press(*v, x, y);
}

void CurveOperation::onMouseMove(int flags, int x, int y) {
    OperationView* v = host().currentView();
    // Drags need the left button held, a current CV and a view of the bound document.
    if (!v || !(flags & keyflag::kLeft) || current_ < 0 || v->document() != doc_) return;
    dragTo(*v, x, y);
}

void CurveOperation::onLeftUp(int flags, int, int) {
    current_ = -1;
    run_ = 0;
    // With the right button still held the gesture stays open, and the right release closes it.
    if (!(flags & keyflag::kRight)) endGesture();
}

void CurveOperation::onRightDown(int flags, int, int) {
    // Deleting with the right button works only during a left drag; beginGesture does nothing
    // then, since the left press opened one.
    if (!(flags & keyflag::kLeft) || current_ < 0) return;
    beginGesture();
    deleteCurrent();
}

void CurveOperation::onRightUp(int flags, int, int) {
    // The current CV is dropped unless the left drag that owns it is still going on.
    if (!(flags & keyflag::kLeft) || current_ < 0) {
        current_ = -1;
        run_ = 0;
    }
    if (!(flags & keyflag::kLeft)) endGesture();
}

void CurveOperation::onLeftDoubleClick(int flags, int x, int y) {
    OperationView* v = host().currentView();
    // The double click doubles the stored CV under the pointer in place; the twin is coincident,
    // so later presses find both CVs as one run.
    if (!(flags & keyflag::kRight) && v && v->document() == doc_) {
        const int i = cvIndexAt(v->camera(), working_->cvs, x, y, host().pick.aperture);
        const CvSource s = locate(i);
        if (s.valid()) {
            // Ending the gesture of the double click's first press keeps the twin a separate undo
            // entry.
            endGesture();
            beginGesture();
            refresh(feedback::kToggle);
            const Point3 twin = stored()[size_t(s.stored)];
            stored().insert(stored().begin() + s.stored, twin);
            regenerate();
            refresh(feedback::kToggle);
            endGesture();
        }
    }
    current_ = -1;
    run_ = 0;
}

void CurveOperation::drawFeedback(LineRenderer& renderer, int) {
    if (working_->cvs.empty()) return;
    OperationView* v = host().currentView();
    // Views of other documents get no feedback.
    if (doc_ && v && v->document() != doc_) return;
    // The CVs are what the user works on: show them even for a curve that hides them.
    const bool hidden = working_->hideCv;
    working_->hideCv = false;
    drawObject(*working_, renderer, -1);
    working_->hideCv = hidden;
}

BoundingBox CurveOperation::feedbackBounds() const {
    // The working curve is not in a document, so its bounds are taken without any placement.
    return working_->boundingBox(Matrix4::identity());
}

// ---- undo while running ----

CurveOperation::Snapshot CurveOperation::snapshot() const {
    // Only the stored CVs and the closed flag are kept; restore rebuilds the polygon from them.
    return {symmetry_.stored(), working_->closed};
}

void CurveOperation::restore(const Snapshot& s) {
    stored() = s.stored;
    working_->closed = s.closed;
    regenerate();
    current_ = -1;
    run_ = 0;
}

void CurveOperation::beginGesture() {
    // Nested calls keep the first snapshot, so a gesture records the state from before its first
    // change.
    if (gestureOpen_) return;
    gestureStart_ = snapshot();
    gestureOpen_ = true;
}

void CurveOperation::endGesture() {
    if (!gestureOpen_) return;
    gestureOpen_ = false;
    // A gesture that changed nothing adds no entry; one that did clears the redo stack.
    if (snapshot() == gestureStart_) return;
    undo_.push_back(std::move(gestureStart_));
    redo_.clear();
}

void CurveOperation::clearLocalHistory() {
    gestureOpen_ = false;
    undo_.clear();
    redo_.clear();
}

void CurveOperation::undo() {
    // Undo goes in order: local steps, then giving back a curve taken for editing, then a message
    // while a new curve has CVs, and only then the document's own undo.
    endGesture();
    if (!undo_.empty()) {
        refresh(feedback::kToggle);
        redo_.push_back(snapshot());
        restore(undo_.back());
        undo_.pop_back();
        refresh(feedback::kToggle);
        return;
    }
    if (original_) {
        // Taking the curve for editing was the first thing done to it: give it back.
        original_->state = originalState_;
        // doc_ is read before startNewCurve, which forgets the original but not the binding.
        Document& d = *doc_;
        startNewCurve();
        editMode_ = editCommand_;
        redrawDocumentViews(d);
        host().showStatusId(promptId());
        return;
    }
    if (storedCount() > 0) {
        host().platform().message(host().text(msg::kNoMoreUndo));
        return;
    }
    // The redo stack is cleared before the document's undo.
    redo_.clear();
    stepDocument(true);
}

void CurveOperation::redo() {
    endGesture();
    if (!redo_.empty()) {
        refresh(feedback::kToggle);
        undo_.push_back(snapshot());
        restore(redo_.back());
        redo_.pop_back();
        refresh(feedback::kToggle);
        return;
    }
    // A curve under way or taken for editing has nothing of the design's to redo.
    if (storedCount() > 0 || original_) {
        host().platform().message(host().text(msg::kNoMoreRedo));
        return;
    }
    stepDocument(false);
}

// ---- drawing ----

void CurveOperation::refresh(int type) {
    // Before any document is bound every view refreshes; after that only the views of that
    // document do.
    if (!doc_) {
        host().refreshFeedbackAllViews(type);
        return;
    }
    for (OperationView* v : host().platform().viewsOf(*doc_)) host().refreshFeedback(*v, type);
}

void CurveOperation::redrawDocumentViews(Document& doc) {
    for (OperationView* v : host().platform().viewsOf(doc)) host().redrawView(*v);
}

// ---- the kinds ----

namespace {

CurveKind mirrorKind(int mode) {
    // Mode 1 gives the horizontal mirror, 2 the half turn and any other value the vertical mirror;
    // mode_ itself is clamped to 0 to 2.
    switch (mode) {
        case 1:
            return CurveKind::HorizontalMirror;
        case 2:
            return CurveKind::Revolve180;
        default:
            return CurveKind::VerticalMirror;
    }
}

}  // namespace

MirrorCurveOperation::MirrorCurveOperation(Interaction& host, bool editing, int mode)
    : CurveOperation(host, editing, CurveSymmetry(mirrorKind(mode))),
      mode_(std::clamp(mode, 0, 2)) {}

CycleCurveOperation::CycleCurveOperation(Interaction& host, bool editing)
    : CurveOperation(host, editing, CurveSymmetry(CurveKind::Cycle)) {}

MotionCurveOperation::MotionCurveOperation(Interaction& host, bool editing,
                                           const CurveSymmetry& kind)
    : CurveOperation(host, editing, kind) {}

CommandId MotionCurveOperation::commandId() const {
    // The kind's create command is reported, even for the edit variant.
    return static_cast<CommandId>(curveKindInfo(symmetry().kind()).createCommand);
}

// ---- SketchOperation ----

void SketchOperation::onLeftDown(int, int x, int y) {
    strokeView_ = host().currentView();
    // The trail starts at the press point and belongs to the view pressed in.
    trail_.assign(1, PixelPoint{x, y});
    host().refreshFeedbackAllViews(feedback::kDraw);
}

void SketchOperation::onMouseMove(int flags, int x, int y) {
    if (!(flags & keyflag::kLeft) || trail_.empty() || host().currentView() != strokeView_) return;
    // Past kMaxSketchTrail points, or on an unchanged position, the move adds nothing.
    if (trail_.size() >= size_t(kMaxSketchTrail)) return;
    const PixelPoint last = trail_.back();
    if (last.x == x && last.y == y) return;
    trail_.push_back({x, y});
    // The new piece goes straight onto the view; the whole trail is erased at the release.
    if (strokeView_) {
        LineCanvas& c = strokeView_->overlay().canvas();
        c.setPen(kCommandFeedbackColour);
        c.moveTo(last.x, last.y);
        c.lineTo(x, y);
        strokeView_->overlayDone();
    }
}

void SketchOperation::onLeftUp(int, int, int) {
    if (trail_.empty()) return;
    host().refreshFeedbackAllViews(feedback::kEraseEnd);
    // The trail is moved out and the view forgotten first, so later events find no stroke.
    std::vector<PixelPoint> trail = std::move(trail_);
    trail_.clear();
    OperationView* v = strokeView_;
    strokeView_ = nullptr;
    Document* doc = v ? v->document() : nullptr;
    if (!doc) return;
    ViewCamera& cam = v->camera();
    // The camera is applied before the trail's points are snapped into its view plane through the
    // world origin.
    cam.applyCamera();
    SnapState& snap = host().snap;
    doc->beginStep();
    // makeSketch runs between two beginStep calls, so the sketched curve is one undo step; views
    // are redrawn only when it made a curve.
    const CurveResult r = makeSketch(*doc, trail, [&](const PixelPoint& p) {
        return snapInPlane(cam, snap, Point3{0, 0, 0}, p.x, p.y);
    });
    doc->beginStep();
    if (r.curve) host().redrawAllViews();
}

void SketchOperation::drawFeedback(LineRenderer& renderer, int) {
    // Only the stroke's own view redraws the trail, and only once it has a segment; flush comes
    // before drawing on the canvas directly.
    if (host().currentView() != strokeView_ || trail_.size() < 2) return;
    renderer.flush();
    LineCanvas& c = renderer.canvas();
    c.moveTo(trail_[0].x, trail_[0].y);
    for (size_t i = 1; i < trail_.size(); ++i) c.lineTo(trail_[i].x, trail_[i].y);
}

// ---- starting ----

std::unique_ptr<CurveOperation> makeCurveOperation(Interaction& host, CommandId command,
                                                   const CurveSymmetry* dialogKind) {
    bool editing = false;
    // The editing flag comes from the same lookup, so one kind serves both its create and edit
    // commands.
    const auto kind = curveKindForCommand(toInt(command), &editing);
    if (!kind) return nullptr;
    switch (*kind) {
        case CurveKind::Simple:
            return std::make_unique<CurveOperation>(host, editing);
        case CurveKind::VerticalMirror:
            return std::make_unique<MirrorCurveOperation>(host, editing, 0);
        case CurveKind::HorizontalMirror:
            return std::make_unique<MirrorCurveOperation>(host, editing, 1);
        case CurveKind::Revolve180:
            return std::make_unique<MirrorCurveOperation>(host, editing, 2);
        case CurveKind::Cycle:
            return std::make_unique<CycleCurveOperation>(host, editing);
        case CurveKind::Extend:
        case CurveKind::Revolve:
        case CurveKind::Transform:
            // The kinds set up by a dialog need a dialog result of the same kind; otherwise no
            // operation is made.
            if (!dialogKind || dialogKind->kind() != *kind) return nullptr;
            return std::make_unique<MotionCurveOperation>(host, editing, *dialogKind);
    }
    return nullptr;
}

Operation* startCurveOperation(Interaction& host, CommandId command,
                               const CurveSymmetry* dialogKind) {
    if (command == CommandId::Sketch) {
        Operation* op = host.installCommand(std::make_unique<SketchOperation>(host));
        host.showStatusId(msg::kSketchPrompt);
        return op;
    }
    std::unique_ptr<CurveOperation> op = makeCurveOperation(host, command, dialogKind);
    if (!op) return nullptr;
    // The prompt is read before op is moved into the host.
    const int prompt = op->promptId();
    Operation* installed = host.installCommand(std::move(op));
    host.showStatusId(prompt);
    return installed;
}

CurveOperation* runningCurveOperation(Interaction& host) {
    // Null when the command operation is not a CurveOperation.
    return dynamic_cast<CurveOperation*>(host.commandOperation());
}

}  // namespace orv
