/*
 * Builds a loft's CV net one section at a time. add appends a curve or surface as rows whose
 * column count the first section fixes, and fillLast writes that section's CVs into net_ with its
 * transpose and reverse flags applied. The reverse and swap buttons only toggle the last section's
 * flags and refill its rows, so earlier rows never move. surface turns the net into a new surface
 * once there are two sections, and commit adds it to the document and sets the sections aside.
 */
#include "surfaces/loft.h"

#include <utility>

#include "model/document.h"
#include "model/objects.h"
#include "surfaces/sweep_surfaces.h"

namespace orv {

namespace {

// The surface is closed in U and open in V: lofting it means going along its rows.
bool runsAlongRows(const SurfaceObject& s) {
    return s.rowClosed != 0 && s.columnClosed == 0;
}

}  // namespace

bool LoftBuilder::canSwapUV() const {
    if (sections_.empty()) return false;
    const Section& e = sections_.back();
    // A lone section may change the column count, but a later one must be square: with 6 columns,
    // a 6-row section can swap and a 4-row one cannot.
    return e.rows >= 2 && (sections_.size() == 1 || e.rows == columns_);
}

int LoftBuilder::firstRowOf(size_t entry) const {
    int r = 0;
    // Sections are stacked in order, so a section's first row is the sum of the rows before it.
    for (size_t k = 0; k < entry; ++k) r += sections_[k].rows;
    return r;
}

LoftRefusal LoftBuilder::add(ModelObject& object) {
    Section e;
    e.object = &object;
    int s = columns_;
    bool closed = columnClosed_;
    const bool first = sections_.empty();
    if (object.classNumber() == kClassCurve) {
        const auto& c = static_cast<const CurveObject&>(object);
        if (first) {
            s = c.cvCount();
            closed = c.closed != 0;
        } else if (c.cvCount() != s) {
            return LoftRefusal::Mismatch;
        }
        e.rows = 1;
    } else if (object.classNumber() == kClassSurface) {
        const auto& f = static_cast<const SurfaceObject&>(object);
        if (!f.netValid()) return LoftRefusal::Mismatch;
        const int rows = int(f.rows), cols = int(f.columns);
        if (first) {
            // Closed in U and open in V: its columns become loft rows, so the section is
            // transposed.
            if (runsAlongRows(f)) {
                s = rows;
                closed = f.rowClosed != 0;
                e.transposed = true;
                e.rows = cols;
            } else {
                s = cols;
                closed = f.columnClosed != 0;
                e.rows = rows;
            }
        } else if (rows == s && (cols != s || runsAlongRows(f))) {
            e.transposed = true;
            e.rows = cols;
        } else if (cols == s) {
            e.rows = rows;
        } else {
            return LoftRefusal::Mismatch;
        }
    } else {
        return LoftRefusal::NotASection;
    }
    // Every check comes before any member changes, so a refusal leaves the builder as it was.
    if (e.rows <= 0 || s <= 0) return LoftRefusal::Mismatch;
    if (int(sections_.size()) >= kMaxLoftSections ||
        size_t(rows_ + e.rows) * size_t(s) > kMaxLoftCvs)
        return LoftRefusal::TooLarge;
    columns_ = s;
    columnClosed_ = closed;
    sections_.push_back(e);
    rows_ += e.rows;
    // Rows are appended at the end of row-major storage, so growing net_ keeps earlier rows in
    // place.
    net_.resize(size_t(rows_) * size_t(columns_));
    fillLast();
    return LoftRefusal::None;
}

void LoftBuilder::fillLast() {
    if (sections_.empty()) return;
    const Section& e = sections_.back();
    const auto& src = static_cast<const CvObject&>(*e.object).cvs;
    const int b = e.rows, s = columns_;
    const int firstRow = firstRowOf(sections_.size() - 1);
    for (int h = 0; h < b; ++h) {
        const int r = e.reverseRows ? b - 1 - h : h;
        for (int i = 0; i < s; ++i) {
            const int at = e.reverseCvs ? s - 1 - i : i;
            // When transposed, net row r is source column r, so with b source columns, CV at of
            // that column sits at r + at * b. An index past the source's CVs gives a zero point.
            const size_t from = e.transposed ? size_t(r) + size_t(at) * b : size_t(r) * s + at;
            net_[size_t(firstRow + h) * s + i] = from < src.size() ? src[from] : Point3{};
        }
    }
}

bool LoftBuilder::removeLast() {
    if (sections_.empty()) return false;
    rows_ -= sections_.back().rows;
    sections_.pop_back();
    // Shrinking drops only the removed rows, and the new last section's rows are rewritten in
    // place below.
    net_.resize(size_t(rows_) * size_t(columns_));
    if (sections_.empty()) {
        columns_ = 0;
        columnClosed_ = false;
        net_.clear();
    }
    fillLast();
    return true;
}

bool LoftBuilder::reverseSection() {
    if (!canReverseSection()) return false;
    sections_.back().reverseCvs = !sections_.back().reverseCvs;
    fillLast();
    return true;
}

bool LoftBuilder::reverseSurface() {
    if (!canReverseSurface()) return false;
    sections_.back().reverseRows = !sections_.back().reverseRows;
    fillLast();
    return true;
}

bool LoftBuilder::swapUV() {
    if (!canSwapUV()) return false;
    Section& e = sections_.back();
    if (sections_.size() == 1) {
        // Only a surface can add two or more rows, so this cast holds. A lone section may take the
        // surface's other dimension as the column count.
        const auto& f = static_cast<const SurfaceObject&>(*e.object);
        if (e.transposed) {
            e.rows = int(f.rows);
            columns_ = int(f.columns);
            columnClosed_ = f.columnClosed != 0;
        } else {
            e.rows = int(f.columns);
            columns_ = int(f.rows);
            columnClosed_ = f.rowClosed != 0;
        }
        rows_ = e.rows;
        net_.resize(size_t(rows_) * size_t(columns_));
    }
    e.transposed = !e.transposed;
    // What was reversed along the section stays reversed along the same surface direction.
    std::swap(e.reverseCvs, e.reverseRows);
    fillLast();
    return true;
}

std::vector<Point3> LoftBuilder::lastSectionRows() const {
    if (sections_.empty()) return {};
    const size_t from = size_t(firstRowOf(sections_.size() - 1)) * columns_;
    // Copies from the last section's first row to the end of the net.
    return {net_.begin() + std::ptrdiff_t(from), net_.end()};
}

std::unique_ptr<SurfaceObject> LoftBuilder::surface() const {
    if (sections_.size() < 2) return nullptr;
    auto s = std::make_unique<SurfaceObject>();
    s->setCvs(net_);
    s->rows = uint32_t(rows_);
    s->columns = uint32_t(columns_);
    s->columnClosed = columnClosed_ ? 1 : 0;
    s->orientation = netOrientation(s->cvs, rows_, columns_, false, columnClosed_);
    return s;
}

SurfaceObject* LoftBuilder::commit(Document& doc) {
    std::unique_ptr<SurfaceObject> s = surface();
    if (!s) return nullptr;
    // Steps opened before and after keep the new surface and the state changes of the sections
    // together as one undoable step.
    doc.beginStep();
    auto* added = static_cast<SurfaceObject*>(doc.addObject(std::move(s), true));
    for (const Section& e : sections_) {
        // A section picked twice is set aside once; one deleted meanwhile stays deleted.
        if (e.object->state == objstate::kRemovedCurve || e.object->state < 0) continue;
        // The change is recorded before the state is set, so the step can restore it.
        doc.record(e.object, RecordType::StateChanged);
        e.object->state = objstate::kRemovedCurve;
    }
    doc.beginStep();
    return added;
}

}  // namespace orv
