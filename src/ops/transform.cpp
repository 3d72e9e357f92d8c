/*
 * Applies a matrix to the picked objects and to the objects with picked CVs, and builds that
 * matrix and its dialog fields from TransformArgs. Row switches decide which parts of the matrix
 * take effect, and clickRow keeps Size and Scale from being on together. TransformSeriesArgs
 * reuses the same fields and adds a copy count. The validate functions refuse non-finite or zero
 * values.
 */
#include "ops/transform.h"

#include <cmath>
#include <numbers>

#include "model/document.h"
#include "model/layers.h"
#include "model/objects.h"

namespace orv {

// CVs count only while shown, and then only when some flag is nonzero. A boolean object asks its
// visible children in turn; any other type has none.
bool hasPickedCvs(const ModelObject& o) {
    if (auto* cv = dynamic_cast<const CvObject*>(&o)) {
        if (cv->hideCv) return false;
        for (uint32_t f : cv->cvFlags)
            if (f) return true;
        return false;
    }
    if (auto* b = dynamic_cast<const BooleanObject*>(&o)) {
        bool any = false;
        b->children.forEach(
            [&](const ModelObject& c) { any = any || (c.visible() && hasPickedCvs(c)); });
        return any;
    }
    return false;
}

namespace {

// Takes every visible object (on a pickable layer when a table is given) that is picked or has
// picked CVs; transform is told whether the object itself is picked.
bool applyWhere(Document& doc, bool objectAxis, const Matrix4& M, const LayerTable* layers) {
    bool changed = false;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, -1)) {
        if (!o->visible()) continue;
        if (layers && !layers->pickable(o->layer)) continue;
        bool selected = o->state == objstate::kPicked;
        if (!selected && !hasPickedCvs(*o)) continue;
        // With object axes the matrix is wrapped in the object's frame, so a rotation turns about
        // the object's own axes and origin instead of the world's.
        Matrix4 m = objectAxis ? inverse(o->axisFrame) * M * o->axisFrame : M;
        // Each object is recorded before it is changed.
        doc.record(o, RecordType::Transformed);
        o->transform(m, selected);
        changed = true;
    }
    // False when nothing qualified, e.g. with nothing picked.
    return changed;
}

}  // namespace

bool applyTransform(Document& doc, bool objectAxis, const Matrix4& M) {
    return applyWhere(doc, objectAxis, M, nullptr);
}

bool applyTransform(Document& doc, bool objectAxis, const Matrix4& M, const LayerTable& layers) {
    return applyWhere(doc, objectAxis, M, &layers);
}

// Clicking a row that is on leaves it as the only row on: Move|Rotate and a click on Move give
// Move. Clicking an off row adds it, and Size and Scale turn each other off.
void TransformArgs::clickRow(Row row) {
    if (rows & row) {
        rows = row;
        return;
    }
    rows |= row;
    if (row == kSize) rows &= ~kScale;
    if (row == kScale) rows &= ~kSize;
}

Matrix4 TransformArgs::matrix(const ViewAxes& axes) const {
    // The view's third screen axis points toward the viewer, which is the dialog's "In / Out".
    auto axisOf = [&](int k) { return axes.axis[k]; };
    auto signOf = [&](int k) { return axes.sign[k]; };
    Matrix4 T = Matrix4::identity(), S = Matrix4::identity(), R = Matrix4::identity();
    if (rows & kMove)
        for (int k = 0; k < 3; ++k) T(3, axisOf(k)) += static_cast<float>(signOf(k) * move[k]);
    if (rows & kSize)
        for (int k = 0; k < 3; ++k) S(k, k) = static_cast<float>(size);
    if (rows & kScale)
        for (int k = 0; k < 3; ++k) S(axisOf(k), axisOf(k)) = static_cast<float>(scale[k]);
    if (rows & kRotate) {
        std::array<Matrix4, 3> byAxis{Matrix4::identity(), Matrix4::identity(),
                                      Matrix4::identity()};
        for (int k = 0; k < 3; ++k) {
            int a = axisOf(k);
            double t = signOf(k) * rotate[k] * std::numbers::pi / 180.0;
            // Turns axis (a+1) toward (a+2), the right-handed sense about axis a.
            int p = (a + 1) % 3, q = (a + 2) % 3;
            Matrix4& m = byAxis[a];
            m(p, p) = m(q, q) = static_cast<float>(std::cos(t));
            m(p, q) = static_cast<float>(std::sin(t));
            m(q, p) = static_cast<float>(-std::sin(t));
        }
        // The rotations about world axes 2, 1 and 0 are multiplied in that order.
        R = byAxis[2] * byAxis[1] * byAxis[0];
    }
    // With points as rows, R * S * T rotates first, then scales, then moves; any row that is off
    // stays identity.
    return R * S * T;
}

namespace {

DialogField<TransformArgs> rowSwitch(std::string label, TransformArgs::Row row) {
    return {std::move(label),
            {},
            [row](TransformArgs& a, std::string_view t) -> Status {
                auto v = parseCheck(t);
                if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                // Turning a row on goes through clickRow, so Size and Scale stay exclusive;
                // turning it off only clears its bit, and an unchanged value does nothing.
                if (*v != bool(a.rows & row)) {
                    if (*v) {
                        a.clickRow(row);
                    } else {
                        a.rows &= ~row;
                    }
                }
                return {};
            },
            [row](const TransformArgs& a) { return std::string(a.rows & row ? "1" : "0"); },
            {},
            {},
            FieldKind::Check};
}

// Edits component k of a three-value member, refusing text that is not a number.
DialogField<TransformArgs> edit(std::string label, std::array<double, 3> TransformArgs::*row,
                                int k) {
    return {std::move(label),
            {},
            [row, k](TransformArgs& a, std::string_view t) -> Status {
                auto v = parseNumber(t);
                if (!v) return refused(msg::kScriptNotANumber, {std::string(t)});
                (a.*row)[k] = *v;
                return {};
            },
            [row, k](const TransformArgs& a) { return formatNumber((a.*row)[k]); },
            {},
            {},
            FieldKind::Number};
}

}  // namespace

const std::vector<DialogField<TransformArgs>>& TransformArgs::fields() {
    static const auto list = [] {
        std::vector<DialogField<TransformArgs>> f;
        const char* dirs[3] = {"Horizontal", "Vertical", "In / Out"};
        // Only the edits of rows that are on take part, so only they can be changed.
        auto ofRow = [&f](Row row) {
            // Sets enabled on the field pushed last, so it must run right after each edit is
            // pushed.
            f.back().enabled = [row](const TransformArgs& a) { return (a.rows & row) != 0; };
        };
        f.push_back(rowSwitch("Move", kMove));
        for (int k = 0; k < 3; ++k) {
            f.push_back(edit(std::string("Move ") + dirs[k], &TransformArgs::move, k));
            f.back().unit = "mm";
            ofRow(kMove);
        }
        f.push_back(rowSwitch("Size", kSize));
        f.push_back(numberField("Size factor", &TransformArgs::size));
        ofRow(kSize);
        f.push_back(rowSwitch("Scale", kScale));
        for (int k = 0; k < 3; ++k) {
            f.push_back(edit(std::string("Scale ") + dirs[k], &TransformArgs::scale, k));
            ofRow(kScale);
        }
        f.push_back(rowSwitch("Rotate", kRotate));
        for (int k = 0; k < 3; ++k) {
            f.push_back(edit(std::string("Rotate ") + dirs[k], &TransformArgs::rotate, k));
            f.back().unit = "\u00b0";
            ofRow(kRotate);
        }
        // Both radio fields write objectAxis: World origin sets false, Object axis sets true.
        f.push_back(radioField("World origin", &TransformArgs::objectAxis, false, true));
        f.push_back(radioField("Object axis", &TransformArgs::objectAxis, true, false));
        return withDefaults(std::move(f));
    }();
    return list;
}

const std::vector<DialogField<TransformSeriesArgs>>& TransformSeriesArgs::fields() {
    static const auto list = [] {
        // The same fields as TransformArgs, plus the copy count limited to 2 through 10000.
        auto f = fieldsAs<TransformSeriesArgs>(TransformArgs::fields());
        f.push_back(within(integerField("Copy No.", &TransformSeriesArgs::copyNo), 2, 10000));
        return withDefaults(std::move(f));
    }();
    return list;
}

// The copy count is checked before the shared transform checks.
Status validate(const TransformSeriesArgs& a) {
    if (a.copyNo < 2 || a.copyNo > 10000)
        return refused(msg::kWholeNumberRange,
                       {Status::textDetail(msg::kNounCopyNo), "2", "10000"});
    return validate(static_cast<const TransformArgs&>(a));
}

Status validate(const TransformArgs& a) {
    auto finite = [](double v) { return std::isfinite(v); };
    for (double v : a.move)
        if (!finite(v))
            return refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounMoveDistances)});
    for (double v : a.rotate)
        if (!finite(v)) return refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounAngles)});
    // Size and scale factors are checked only while their rows are on; moves and angles are always
    // checked.
    if ((a.rows & TransformArgs::kSize) && (!finite(a.size) || a.size == 0.0))
        return refused(msg::kMustBeNonZero, {Status::textDetail(msg::kNounSizeFactor)});
    if (a.rows & TransformArgs::kScale)
        for (double v : a.scale)
            if (!finite(v) || v == 0.0)
                return refused(msg::kMustBeNonZero,
                               {Status::textDetail(msg::kNounEachScaleFactor)});
    return {};
}

}  // namespace orv
