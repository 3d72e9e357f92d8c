/*
 * Implements the mouse handlers of the four pick-driven curve edits and the function that installs
 * them. Each handler finds a curve under the pointer through curveAt and hands the work to a curve
 * edit: the join builder, splitCurve, inBetweenCurve or curveLength. Any change to the document
 * sits between two beginStep calls, so it forms an undo step of its own. Join and in-between keep
 * state across presses (the join with its document, the first curve), while split keeps its curve
 * only from press to release.
 */
#include "ops/curve_edit_ops.h"

#include "model/document.h"
#include "model/objects.h"
#include "ops/curve_operation.h"
#include "view/picking.h"
#include "view/wire_drawing.h"

namespace orv {

namespace {

inline constexpr int kJoinPrompt = 10094;
inline constexpr int kSplitPrompt = 10095;
inline constexpr int kInBetweenPrompt = 10139;
inline constexpr int kInBetweenMismatch = 10140;
inline constexpr int kLengthPrompt = 10141;
inline constexpr int kLengthLabel = 10142;

// Returns null when the view has no document or the object under the pointer is not a CurveObject;
// picking honours the host's visible layers and pick settings.
CurveObject* curveAt(Interaction& host, OperationView& v, int x, int y) {
    Document* doc = v.document();
    if (!doc) return nullptr;
    return dynamic_cast<CurveObject*>(
        pickObjectAt(v.camera(), doc->objects(), host.layers(), host.pick, x, y, kClassCurve));
}

}  // namespace

// ---- join ----

void JoinOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    Document* doc = v ? v->document() : nullptr;
    // Once the first curve is joined, presses in views of another document are ignored, so every
    // joined curve comes from one document.
    if (!v || !doc || (doc_ && doc != doc_)) return;
    CurveObject* c = curveAt(host(), *v, x, y);
    if (!c) return;
    // When the join refuses the curve, the message is shown and doc_ stays unset if this was the
    // first pick, so finishing then changes nothing.
    if (!join_.add(*c)) {
        host().platform().message(host().text(msg::kJoinTooMany));
        return;
    }
    doc_ = doc;
    host().redrawAllViews();
}

void JoinOperation::onLeftDoubleClick(int, int, int) {
    if (join_.removeLast()) host().redrawAllViews();
}

void JoinOperation::drawFeedback(LineRenderer& renderer, int) {
    OperationView* v = host().currentView();
    // Views of other documents get no feedback; with no current view the preview is still drawn.
    if (join_.cvs().empty() || (v && v->document() != doc_)) return;
    const uint32_t old = renderer.setPen(kJoinColour);
    drawObject(*join_.preview(), renderer, -1);
    renderer.setPen(old);
}

BoundingBox JoinOperation::feedbackBounds() const {
    BoundingBox b;
    // An empty join gives the default, empty box.
    for (const Point3& p : join_.cvs()) b.grow(p);
    return b;
}

void JoinOperation::finish() {
    // With no curve ever joined there is nothing to commit, and made_ stays null.
    if (!doc_) return;
    doc_->beginStep();
    made_ = join_.commit(*doc_);
    doc_->beginStep();
    host().redrawAllViews();
}

// ---- split ----

void SplitOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    curve_ = v ? curveAt(host(), *v, x, y) : nullptr;
}

void SplitOperation::onLeftUp(int, int x, int y) {
    OperationView* v = host().currentView();
    CurveObject* c = curve_;
    curve_ = nullptr;
    Document* doc = v ? v->document() : nullptr;
    // The curve is taken from curve_ and cleared first, so a release without a matching press does
    // nothing; a curve whose state turned negative in between is skipped too.
    if (!c || !doc || c->state < 0) return;
    const int at = cvIndexAt(v->camera(), c->cvs, x, y,
                             std::max(host().pick.aperture, PickSettings::kCvEditAperture));
    // Only inner CVs split: with 5 CVs an index of 1 to 3 splits, while 0, 4 and -1 (no CV under
    // the pointer) are ignored.
    if (at <= 0 || at >= c->cvCount() - 1) return;
    doc->beginStep();
    splitCurve(*doc, *c, at);
    doc->beginStep();
    host().redrawAllViews();
}

// ---- in-between ----

void InBetweenOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    Document* doc = v ? v->document() : nullptr;
    if (!doc) return;
    CurveObject* c = curveAt(host(), *v, x, y);
    if (!c) return;
    // A first curve that has since been deleted (negative state) is replaced by this pick, not
    // paired with it.
    if (!first_ || first_->state < 0) {
        first_ = c;
        host().redrawAllViews();
        return;
    }
    if (c->cvCount() != first_->cvCount()) {
        host().platform().message(host().text(kInBetweenMismatch));
        return;
    }
    doc->beginStep();
    inBetweenCurve(*doc, *first_, *c);
    doc->beginStep();
    first_ = nullptr;
    host().redrawAllViews();
    // Posting the pick command ends this operation after one in-between curve.
    host().postCommand(CommandId::Pick);
}

void InBetweenOperation::drawFeedback(LineRenderer& renderer, int) {
    if (!first_ || first_->state < 0) return;
    const uint32_t old = renderer.setPen(kJoinColour);
    drawObject(*first_, renderer, -1);
    renderer.setPen(old);
}

// ---- length ----

void CurveLengthOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    CurveObject* c = v ? curveAt(host(), *v, x, y) : nullptr;
    if (!c) return;
    // last_ keeps the latest length for lastLength(); every pick overwrites it.
    last_ = curveLength(*c);
    host().showStatus(
        curveLengthText(host().text(kLengthPrompt), host().text(kLengthLabel), last_));
}

bool isCurveEditCommand(CommandId command) {
    return command == CommandId::JoinCurves || command == CommandId::SplitCurve ||
           command == CommandId::InBetweenCurve || command == CommandId::CurveLength;
}

bool startCurveEdit(Interaction& host, CommandId command) {
    if (!host.currentView()) return false;
    std::unique_ptr<Operation> op;
    int prompt = 0;
    // The switch picks both the operation and its prompt; any other command returns false before
    // anything is installed.
    switch (command) {
        case CommandId::JoinCurves:
            op = std::make_unique<JoinOperation>(host);
            prompt = kJoinPrompt;
            break;
        case CommandId::SplitCurve:
            op = std::make_unique<SplitOperation>(host);
            prompt = kSplitPrompt;
            break;
        case CommandId::InBetweenCurve:
            op = std::make_unique<InBetweenOperation>(host);
            prompt = kInBetweenPrompt;
            break;
        case CommandId::CurveLength:
            op = std::make_unique<CurveLengthOperation>(host);
            prompt = kLengthPrompt;
            break;
        default:
            return false;
    }
    host.installCommand(std::move(op));
    host.showStatusId(prompt);
    return true;
}

}  // namespace orv
