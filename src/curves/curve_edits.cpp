/*
 * Carries out the whole-curve edits on the document's curves. Commands on the picked curves first
 * collect them into a vector, then for each one record it with doc.record before changing it. A
 * curve is deleted by setting its state to -1, and new curves go in through addObject. Divide
 * extends the control polygon, refines it with refinePolygon and trims it back. CurveJoin builds
 * the joined CV list with each curve's start offset so the last curve can be taken off again, and
 * commit turns that list into one plain curve.
 */
#include "curves/curve_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "kernel/bspline.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {

namespace {

// The picked curves in document order, gathered first: the edits add objects to the list
// they walk.
std::vector<CurveObject*> pickedCurves(Document& doc) {
    std::vector<CurveObject*> out;
    ObjectList::Cursor c;
    // The class filter passes curve-class objects. The dynamic_cast then skips any of them that
    // are not CurveObject instances.
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked, kClassCurve))
        if (auto* curve = dynamic_cast<CurveObject*>(o)) out.push_back(curve);
    return out;
}

// A copy of `source` that takes the original's flags and settings but is a new object of the
// current layer.
CurveObject* addCopy(Document& doc, const CurveObject& source, std::vector<Point3> cvs,
                     std::vector<uint32_t> flags = {}) {
    // The clone brings over every setting of the source, including its closed and free-end flags.
    // Only the CVs, state, layer and serial are replaced below.
    auto copy = source.clone();
    auto* curve = static_cast<CurveObject*>(copy.get());
    curve->setCvs(std::move(cvs), std::move(flags));
    // The copy is picked whatever the source's state was. This matters in divideCurves, where the
    // source has already been set to -1 before it is copied.
    copy->state = objstate::kPicked;
    copy->layer = doc.currentLayer;
    // The copy gets a fresh serial, so it never shares the original's.
    copy->serial = doc.takeSerial();
    return static_cast<CurveObject*>(doc.addObject(std::move(copy), false));
}

void deleteObject(Document& doc, ModelObject& o) {
    // The record comes before the change, so the state that is recorded is the one before
    // deletion.
    doc.record(&o, RecordType::StateChanged);
    o.state = -1;
}

CurveObject* addPlainCurve(Document& doc, std::vector<Point3> cvs, std::vector<uint32_t> flags) {
    auto curve = std::make_unique<CurveObject>();
    curve->setCvs(std::move(cvs), std::move(flags));
    // The curve is open with both ends anchored, whatever the curve or curves the CVs came from.
    curve->closed = curve->freeStart = curve->freeEnd = 0;
    curve->resolution = 8;
    return static_cast<CurveObject*>(doc.addObject(std::move(curve), true));
}

}  // namespace

bool setCurvesClosed(Document& doc, bool closed) {
    const uint32_t value = closed ? 1 : 0;
    bool changed = false;
    for (CurveObject* c : pickedCurves(doc)) {
        // Curves already in the requested state get no record, so a call that changes nothing
        // returns false and leaves nothing to undo.
        if ((c->closed != 0) == closed) continue;
        doc.record(c, RecordType::StateChanged);
        c->closed = value;
        changed = true;
    }
    return changed;
}

bool reverseCurves(Document& doc) {
    bool changed = false;
    for (CurveObject* c : pickedCurves(doc)) {
        doc.record(c, RecordType::StateChanged);
        // The free flags follow their end points. The CV that was first, and its flag, both move
        // to the end.
        std::swap(c->freeStart, c->freeEnd);
        std::reverse(c->cvs.begin(), c->cvs.end());
        // The flags are reversed in step with the CVs so each flag stays with its CV. An empty
        // flag list stays empty.
        std::reverse(c->cvFlags.begin(), c->cvFlags.end());
        changed = true;
    }
    return changed;
}

// ---- Divide ----

const std::vector<DialogField<DivideArgs>>& DivideArgs::fields() {
    static const auto list = [] {
        auto f = integerField("Dividing no.:", &DivideArgs::dividingNo);
        // The choices are the strings "2" through "10".
        for (int i = kMinDividing; i <= kMaxDividing; ++i) f.choices.push_back(std::to_string(i));
        return withDefaults<DivideArgs>({f});
    }();
    return list;
}

Status validate(const DivideArgs& args) {
    if (args.dividingNo >= kMinDividing && args.dividingNo <= kMaxDividing) return {};
    return refused(msg::kWholeNumberRange,
                   {Status::textDetail(msg::kNounDividingNo), std::to_string(kMinDividing),
                    std::to_string(kMaxDividing)});
}

std::vector<Point3> dividePolygon(const Point3* cvs, int n, int stride, bool freeStart,
                                  bool freeEnd, bool closed, int dividing) {
    // Fewer than 2 CVs, or a dividing number below 1, gives empty, and divideCurves then leaves
    // the curve alone.
    if (dividing < 1 || n < 2) return {};
    const PointArray extended = extendCurve(cvs, n, stride, freeStart, freeEnd, closed);
    PointArray refined =
        refinePolygon(extended.data(), static_cast<int>(extended.size()), dividing);
    if (refined.empty()) return {};
    // Drawing extends the polygon again: what the first extension added comes off here.
    size_t dropFront = 0, dropBack = 0;
    if (closed) {
        dropFront = 1;
        dropBack = 2;
    } else {
        // Only an anchored end had a point added by the extension. An open curve with a free start
        // and an anchored end therefore loses one point at the back only.
        dropFront = freeStart ? 0 : 1;
        dropBack = freeEnd ? 0 : 1;
    }
    // If trimming would leave nothing, the result is empty rather than a bad range.
    if (refined.size() <= dropFront + dropBack) return {};
    return {refined.begin() + static_cast<std::ptrdiff_t>(dropFront),
            refined.end() - static_cast<std::ptrdiff_t>(dropBack)};
}

bool divideCurves(Document& doc, int dividing) {
    bool changed = false;
    for (CurveObject* c : pickedCurves(doc)) {
        std::vector<Point3> cvs = dividePolygon(c->cvs.data(), c->cvCount(), 1, c->freeStart != 0,
                                                c->freeEnd != 0, c->closed != 0, dividing);
        if (cvs.empty()) continue;
        // The original is read again by addCopy after this. Its state of -1 does not carry over
        // because addCopy overwrites the copy's state.
        deleteObject(doc, *c);
        addCopy(doc, *c, std::move(cvs));
        changed = true;
    }
    return changed;
}

// ---- Join ----

bool CurveJoin::add(CurveObject& c) {
    // The limit is checked before anything is touched, so a refused add leaves all four vectors as
    // they were.
    if (static_cast<int>(curves_.size()) >= kMaxJoinedCurves) return false;
    // The offset is taken before the CVs are appended, so removeLast can cut back to exactly this
    // point.
    starts_.push_back(cvs_.size());
    curves_.push_back(&c);
    cvs_.insert(cvs_.end(), c.cvs.begin(), c.cvs.end());
    flags_.insert(flags_.end(), c.cvFlags.begin(), c.cvFlags.end());
    // Flags are padded with 0, or cut, to the CV count, so flags_ always has the same length as
    // cvs_ even for a curve with no flags.
    flags_.resize(cvs_.size(), 0);
    return true;
}

bool CurveJoin::removeLast() {
    if (curves_.empty()) return false;
    // Because add kept both lists the same length, cutting both to the last start restores the
    // state before that add.
    cvs_.resize(starts_.back());
    flags_.resize(starts_.back());
    starts_.pop_back();
    curves_.pop_back();
    return true;
}

std::unique_ptr<CurveObject> CurveJoin::preview() const {
    // The preview is never added to the document, and the caller owns it.
    auto c = std::make_unique<CurveObject>();
    c->setCvs(cvs_, flags_);
    return c;
}

CurveObject* CurveJoin::commit(Document& doc) const {
    if (cvs_.empty()) return nullptr;
    CurveObject* joined = addPlainCurve(doc, cvs_, flags_);
    std::vector<CurveObject*> sources = curves_;
    // Sorting and then applying unique by pointer means a curve picked several times is deleted
    // only once.
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    for (CurveObject* c : sources)
        if (c->state >= 0) deleteObject(doc, *c);
    return joined;
}

// ---- Split ----

bool splitCurve(Document& doc, CurveObject& c, int at) {
    const int n = c.cvCount();
    // The split CV must be an inner one. For a curve of 5 CVs, at may be 1 to 3, and a curve of
    // under 3 CVs cannot be split.
    if (at <= 0 || at >= n - 1) return false;
    auto part = [&](int from, int to) {
        // Both parts include the CV at index at. For 5 CVs split at 2, the parts are CVs 0 to 2
        // and CVs 2 to 4.
        std::vector<Point3> cvs(c.cvs.begin() + from, c.cvs.begin() + to + 1);
        std::vector<uint32_t> flags;
        // Flags are copied only when there is one per CV. Otherwise the part gets an empty flag
        // list.
        if (c.cvFlags.size() == c.cvs.size())
            flags.assign(c.cvFlags.begin() + from, c.cvFlags.begin() + to + 1);
        CurveObject* made = addCopy(doc, c, std::move(cvs), std::move(flags));
        // This is cleared after the copy because the clone brought over the original's closed
        // flag.
        made->closed = 0;
    };
    // The original is deleted first, but part still reads its CVs and flags, which deletion leaves
    // in place.
    deleteObject(doc, c);
    part(0, at);
    part(at, n - 1);
    return true;
}

// ---- In-between ----

CurveObject* inBetweenCurve(Document& doc, const CurveObject& a, const CurveObject& b) {
    if (a.cvCount() != b.cvCount() || a.cvCount() == 0) return nullptr;
    std::vector<Point3> cvs(a.cvs.size());
    // CVs are paired by index, so CV k of a is averaged with CV k of b.
    for (size_t k = 0; k < cvs.size(); ++k) cvs[k] = 0.5f * (a.cvs[k] + b.cvs[k]);
    return addPlainCurve(doc, std::move(cvs), {});
}

// ---- Length ----

double curveLength(const CurveObject& c) {
    const PointArray pts = c.points();
    double sum = 0.0;
    // The length is the sum of the straight segments between consecutive drawn points. Fewer than
    // 2 points gives 0.
    for (size_t i = 1; i < pts.size(); ++i) sum += static_cast<double>(length(pts[i] - pts[i - 1]));
    return sum;
}

std::string curveLengthText(std::string_view prompt, std::string_view label, double length) {
    char number[64];
    // The number is right-aligned in 8 characters, so 12.5 becomes "  12.500".
    std::snprintf(number, sizeof number, "%8.3f", length);
    std::string out(prompt);
    out += "  ";
    out += label;
    out += " = ";
    out += number;
    return out;
}

}  // namespace orv
