/*
 * Implements the loft, pipe and rail operations, which build their inputs from clicks: each
 * handler picks the object under the pointer in the current view with curveAt or pickObjectAt and
 * checks it against what was collected before. On a mismatch the handler shows a message and
 * leaves its state unchanged. The loft keeps everything in its LoftBuilder and commits only when
 * the operation finishes. The pipe and rail build as soon as their last input arrives, between
 * beginStep calls, and then post the Pick command. The loft bar helpers reach the running loft
 * through the host's command operation and map button texts to buttons.
 */
#include "ops/sweep_ops.h"

#include <cctype>
#include <cstdio>

#include "base/ui_strings.h"
#include "model/document.h"
#include "model/objects.h"
#include "ops/curve_operation.h"
#include "view/picking.h"
#include "view/wire_drawing.h"

namespace orv {

namespace {

// UI string ids, passed to host.text or showStatusId; the loft caption is also the start of the
// loft bar's caption.
inline constexpr int kLoftPrompt = 10096;
inline constexpr int kLoftMismatch = 10097;
inline constexpr int kPipePrompt = 10098;
inline constexpr int kRailMismatch = 10102;
inline constexpr int kSectionMismatch = 10103;
inline constexpr int kLoftCaption = 33600;

// Picks only curve objects on the host's layers in the view's document, so the cast rests on the
// kClassCurve filter; null without a document or without a hit.
CurveObject* curveAt(Interaction& host, OperationView& v, int x, int y) {
    Document* doc = v.document();
    if (!doc) return nullptr;
    return static_cast<CurveObject*>(
        pickObjectAt(v.camera(), doc->objects(), host.layers(), host.pick, x, y, kClassCurve));
}

}  // namespace

// Without a current view the sweep view comes from directionRotation(1), which the header names
// the front view.
SweepView currentSweepView(Interaction& host) {
    OperationView* v = host.currentView();
    if (!v) return sweepViewFrom(directionRotation(1));
    return sweepViewFrom(v->camera().viewMatrix);
}

// ---- loft ----

void LoftOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    Document* doc = v ? v->document() : nullptr;
    // Once a section has been taken (doc_ set), clicks in a view of another document are ignored,
    // so every section comes from one document.
    if (!v || !doc || (doc_ && doc != doc_)) return;
    // Curves win over surfaces: the surface pick runs only when no curve lies under the pointer.
    ModelObject* o = curveAt(host(), *v, x, y);
    if (!o)
        o = pickObjectAt(v->camera(), doc->objects(), host().layers(), host().pick, x, y,
                         kClassSurface);
    if (!o) return;
    // Any refusal by the builder leaves the loft as it was; doc_ is set only after a section is
    // accepted.
    if (loft_.add(*o) != LoftRefusal::None) {
        host().platform().message(host().text(kLoftMismatch));
        return;
    }
    doc_ = doc;
    changed();
}

// Removes the last section wherever the pointer is, redrawing only when there was one to remove.
void LoftOperation::onLeftDoubleClick(int, int, int) {
    if (loft_.removeLast()) changed();
}

// All three bar buttons follow one pattern: false from the builder means the button is disabled,
// and nothing is redrawn.
bool LoftOperation::reverseSection() {
    if (!loft_.reverseSection()) return false;
    changed();
    return true;
}

bool LoftOperation::reverseSurface() {
    if (!loft_.reverseSurface()) return false;
    changed();
    return true;
}

bool LoftOperation::swapUV() {
    if (!loft_.swapUV()) return false;
    changed();
    return true;
}

LoftBarState LoftOperation::bar() {
    LoftBarState s;
    s.caption = host().text(kLoftCaption);
    // The bracketed count is the builder's row count, appended once any section exists, e.g. the
    // caption followed by " (3)".
    if (!loft_.sections().empty()) s.caption += " (" + std::to_string(loft_.rows()) + ")";
    s.reverseSection = loft_.canReverseSection();
    s.reverseSurface = loft_.canReverseSurface();
    s.swapUV = loft_.canSwapUV();
    return s;
}

// The status line gets the caption with its count, and every view redraws so the preview follows
// each change.
void LoftOperation::changed() {
    host().showStatus(bar().caption);
    host().redrawAllViews();
}

void LoftOperation::drawFeedback(LineRenderer& renderer, int) {
    OperationView* v = host().currentView();
    // Nothing is drawn before the first section or in a view of another document; with no current
    // view it still draws.
    if (loft_.sections().empty() || (v && v->document() != doc_)) return;
    // s is the number of CVs per row, the stride used below to cut the last section's points into
    // rows.
    const int s = loft_.columns();
    const uint32_t old = renderer.setPen(kLoftColour);
    // The preview needs at least two rows; it is a temporary surface filled from the builder's net
    // and never added to the document.
    if (loft_.rows() >= 2) {
        SurfaceObject preview;
        preview.setCvs(loft_.net());
        preview.rows = uint32_t(loft_.rows());
        preview.columns = uint32_t(s);
        preview.columnClosed = loft_.columnClosed() ? 1 : 0;
        drawObject(preview, renderer, -1);
    }
    renderer.setPen(kSectionColour);
    const std::vector<Point3> last = loft_.lastSectionRows();
    // Walks the last section s points at a time, drawing each complete row as a polyline that is
    // closed when the columns are closed.
    for (size_t r = 0; r + size_t(s) <= last.size(); r += size_t(s))
        renderer.drawPolyline(last.data() + r, size_t(s), loft_.columnClosed());
    renderer.setPen(old);
}

// The feedback area is the box around every point of the builder's net.
BoundingBox LoftOperation::feedbackBounds() const {
    BoundingBox b;
    for (const Point3& p : loft_.net()) b.grow(p);
    return b;
}

// With no accepted section there is nothing to commit; otherwise the builder commits into the
// sections' document, and made_ keeps what it returns.
void LoftOperation::finish() {
    if (!doc_) return;
    made_ = loft_.commit(*doc_);
    host().redrawAllViews();
}

// Fails without a current view; otherwise installs a fresh loft as the command and shows the loft
// prompt.
bool startLoft(Interaction& host) {
    if (!host.currentView()) return false;
    host.installCommand(std::make_unique<LoftOperation>(host));
    host.showStatusId(kLoftPrompt);
    return true;
}

// Null when no command runs or when the running command is not a loft.
LoftOperation* runningLoft(Interaction& host) {
    return dynamic_cast<LoftOperation*>(host.commandOperation());
}

namespace {

struct LoftButtonText {
    LoftButton button;
    int text;
    std::string_view english;
};
// Each button with its UI string id and English text; loftButtonNamed accepts either, and the id
// also names the button in the disabled message.
constexpr LoftButtonText kLoftButtons[] = {
    {LoftButton::ReverseSection, 33601, "Reverse Section"},
    {LoftButton::ReverseSurface, 33602, "Reverse Surface"},
    {LoftButton::SwapUV, 33603, "Swap UV"},
};

// Lengths must match; then each byte is compared after tolower as unsigned char, so case folding
// covers single-byte letters only.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// For each button in table order the program's text is tried first, then the English one; no match
// gives nullopt.
std::optional<LoftButton> loftButtonNamed(Interaction& host, std::string_view text) {
    for (const LoftButtonText& b : kLoftButtons)
        if (sameText(text, host.text(b.text)) || sameText(text, b.english)) return b.button;
    return std::nullopt;
}

Status pressLoftButton(Interaction& host, LoftButton button) {
    LoftOperation* loft = runningLoft(host);
    if (!loft) return Status::failed(StatusCode::NothingToDo, msg::kNoLoftRunning);
    // Any value other than ReverseSection or ReverseSurface presses Swap UV.
    const bool pressed = button == LoftButton::ReverseSection   ? loft->reverseSection()
                         : button == LoftButton::ReverseSurface ? loft->reverseSurface()
                                                                : loft->swapUV();
    if (pressed) return {};
    // The refusal names the button by its text in the program's language; the last return, with no
    // detail, is reached only for a button missing from the table.
    for (const LoftButtonText& b : kLoftButtons)
        if (b.button == button)
            return Status::failed(StatusCode::BadArgument, msg::kLoftButtonDisabled,
                                  {host.text(b.text)});
    return Status::failed(StatusCode::BadArgument, msg::kLoftButtonDisabled, {});
}

// ---- pipe ----

void PipeOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    // Clicks stop counting once the pipe has built or holds as many sections as wanted: one, or
    // two for PipeSectionKind::Two.
    if (!v || done_ || int(sections_.size()) >= wanted()) return;
    CurveObject* c = curveAt(host(), *v, x, y);
    if (!c) return;
    // The first section is taken without a check; a second must come from the same document and
    // match the first's shape.
    if (!sections_.empty() &&
        (v->document() != document() || !sameSectionShape(*sections_[0], *c))) {
        host().platform().message(host().text(kSectionMismatch));
        return;
    }
    sections_.push_back(c);
    // The axes are recomputed from the section just added, so with two sections the second's CVs
    // set them; vertical piping swaps u and v.
    axes_ = sectionAxes(c->cvs);
    if (args_.verticalPiping) std::swap(axes_.u, axes_.v);
    host().redrawAllViews();
}

void PipeOperation::onLeftUp(int, int, int) {
    // Building waits for the release after the click that completed the sections, and done_ lets
    // it happen once.
    if (done_ || int(sections_.size()) < wanted()) return;
    Document* doc = document();
    if (!doc) return;
    done_ = true;
    // The second section is passed only when two were collected, null otherwise.
    const LocalSection section =
        pipeSection(*sections_[0], sections_.size() > 1 ? sections_[1] : nullptr, axes_);
    doc->beginStep();
    // The beginStep before makePipes opens the step its changes go into, and the one after starts
    // a fresh step; the current view's sweep view sets the orientation.
    makePipes(*doc, section, currentSweepView(host()));
    doc->beginStep();
    host().redrawAllViews();
    // Posting Pick ends the pipe and returns to picking.
    host().postCommand(CommandId::Pick);
}

void PipeOperation::drawFeedback(LineRenderer& renderer, int) {
    const uint32_t old = renderer.setPen(kSectionColour);
    for (const CurveObject* c : sections_) drawObject(*c, renderer, -1);
    renderer.setPen(old);
}

bool startPipe(Interaction& host, const PipeArgs& args) {
    if (!host.currentView()) return false;
    host.installCommand(std::make_unique<PipeOperation>(host, args));
    host.showStatusId(kPipePrompt);
    return true;
}

// ---- rail ----

RailOperation::RailOperation(Interaction& host, const RailArgs& args)
    : Operation(host), args_(args) {}

// All rails come first (railCount). With a fixed section count the operation is done once that
// many sections exist. A negative fixed count alternates section and rail-CV clicks until p_
// reaches the first rail's CV count.
RailOperation::Want RailOperation::want() const {
    if (int(in_.rails.size()) < args_.railCount()) return Want::Rail;
    const int fixed = args_.fixedSectionCount();
    if (fixed >= 0) return int(in_.sections.size()) < fixed ? Want::Section : Want::Done;
    const int U = in_.rails[0]->cvCount();
    if (p_ >= U) return Want::Done;
    return expectCv_ ? Want::RailCv : Want::Section;
}

std::string RailOperation::prompt() {
    // a, the across value, indexes the rail prompt table; c, the anchor height, picks among
    // prompts from two rails on.
    const int a = args_.across(), c = args_.anchorHeight();
    const int n = int(in_.rails.size());
    auto text = [&](int id) { return host().text(id); };
    switch (want()) {
        case Want::Rail: {
            if (args_.railCount() == 1) return text(10099);
            static constexpr int kAfter[4][2] = {
                {10101, 10100}, {10112, 10111}, {0, 0}, {0, 0}};  // [rails][a]
            // Before two rails the prompt comes from the table by rails picked and a; at two rails
            // it depends on a and c, and from three rails on each choice is the reverse of the one
            // for two.
            if (n < 2) return text(kAfter[n][a]);
            if (n == 2) return text(a == 1 ? (c == 2 ? 10101 : 10112) : (c == 2 ? 10111 : 10100));
            return text(a == 1 ? (c == 2 ? 10112 : 10101) : (c == 2 ? 10100 : 10111));
        }
        case Want::Section: {
            switch (args_.section) {
                case RailSectionKind::Single:
                    return text(10106);
                case RailSectionKind::Dual:
                case RailSectionKind::Mirror:
                    return text(in_.sections.empty() ? 10104 : 10105);
                default:
                    break;
            }
            // The section prompt for the remaining kind ends with the rail CV the section will be
            // placed at, e.g. "  4...".
            char buf[64];
            std::snprintf(buf, sizeof buf, "  %d...", pending_);
            return text(10110) + buf;
        }
        case Want::RailCv: {
            // The CV prompt ends with p_, the first CV the click may take, e.g. " 5+...".
            const int id = args_.railCount() == 1 ? 10107 : (a == 1 ? 10108 : 10109);
            char buf[64];
            std::snprintf(buf, sizeof buf, " %d+...", p_);
            return text(id) + buf;
        }
        case Want::Done:
            break;
    }
    return {};
}

// A rail picked twice is skipped silently; every later rail must match the first rail's shape.
void RailOperation::pickRail(CurveObject& c) {
    for (const CurveObject* r : in_.rails)
        if (r == &c) return;  // already a rail: ignored without a word
    if (!in_.rails.empty() && !sameRailShape(*in_.rails[0], c)) {
        host().platform().message(host().text(kRailMismatch));
        return;
    }
    in_.rails.push_back(&c);
}

void RailOperation::pickSection(CurveObject& c) {
    if (!in_.sections.empty() && !sameSectionShape(*in_.sections[0], c)) {
        host().platform().message(host().text(kSectionMismatch));
        return;
    }
    in_.sections.push_back(&c);
    // A "Multiple" section records the pending CV as its position. The next CV click may take only
    // CVs after it, and that click is awaited next.
    if (args_.section == RailSectionKind::Multiple) {
        in_.positions.push_back(pending_);
        p_ = pending_ + 1;
        expectCv_ = true;
    }
}

void RailOperation::onLeftUp(int, int x, int y) {
    OperationView* v = host().currentView();
    Document* doc = v ? v->document() : nullptr;
    // As in the loft, once something has been taken, clicks in another document's view are
    // ignored.
    if (!v || !doc || (doc_ && doc != doc_)) return;
    switch (want()) {
        case Want::Rail:
        case Want::Section:
            // doc_ is set on any curve hit, even one that pickRail or pickSection then refuses.
            if (CurveObject* c = curveAt(host(), *v, x, y)) {
                doc_ = doc;
                if (want() == Want::Rail)
                    pickRail(*c);
                else
                    pickSection(*c);
            }
            break;
        case Want::RailCv: {
            ViewCamera& cam = v->camera();
            // The view's camera is applied before the CVs under the pointer are tested.
            cam.applyCamera();
            const auto& cvs = in_.rails[0]->cvs;
            if (p_ >= int(cvs.size())) break;
            // Only the first rail's CVs from p_ on are tested, so the hit is relative: p_ = 3 and
            // hit = 2 give pending_ = 5. A miss changes nothing.
            const int hit = cvIndexAt(cam, std::span<const Point3>(cvs).subspan(size_t(p_)), x, y,
                                      PickSettings::kCvEditAperture);
            if (hit < 0) break;
            pending_ = p_ + hit;
            p_ = pending_;
            expectCv_ = false;
            break;
        }
        case Want::Done:
            return;
    }
    // Once the last required input arrives the surface is built at once; otherwise the prompt and
    // the feedback are refreshed.
    if (want() == Want::Done) {
        build();
        return;
    }
    host().showStatus(prompt());
    host().redrawAllViews();
}

void RailOperation::build() {
    // Falls back to the operation's document when no click has set doc_.
    if (!doc_) doc_ = document();
    if (!doc_) return;
    doc_->beginStep();
    SurfaceResult r = makeRailSurface(*doc_, args_, in_, currentSweepView(host()));
    doc_->beginStep();
    // A failed build shows its message; Pick is posted either way, which ends the rail.
    if (!r.error.ok()) host().platform().message(r.error.message());
    host().redrawAllViews();
    host().postCommand(CommandId::Pick);
}

void RailOperation::drawFeedback(LineRenderer& renderer, int) {
    const uint32_t old = renderer.setPen(kSectionColour);
    for (const CurveObject* c : in_.rails) drawObject(*c, renderer, -1);
    for (const CurveObject* c : in_.sections) drawObject(*c, renderer, -1);
    if (!in_.rails.empty()) {
        renderer.setPen(kRailCvColour);
        const auto& cvs = in_.rails[0]->cvs;
        // Dots mark each placed section's rail CV, and the CV chosen for the next section once its
        // click is made; index 0 and indices past the first rail's last CV get no dot.
        for (int k : in_.positions)
            if (k > 0 && k < int(cvs.size())) renderer.drawDot(cvs[size_t(k)], kRailCvDot);
        if (!expectCv_ && pending_ > 0 && pending_ < int(cvs.size()))
            renderer.drawDot(cvs[size_t(pending_)], kRailCvDot);
    }
    renderer.setPen(old);
}

bool startRail(Interaction& host, const RailArgs& args) {
    if (!host.currentView()) return false;
    auto op = std::make_unique<RailOperation>(host, args);
    RailOperation* rail = op.get();
    host.installCommand(std::move(op));
    // The first prompt is shown after installing, taken from the new operation's state.
    host.showStatus(rail->prompt());
    return true;
}

}  // namespace orv
