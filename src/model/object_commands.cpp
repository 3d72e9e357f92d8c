/*
 * Carries out the commands on picked objects: hiding, deleting, flag setting, jewel visibility,
 * quarter turns and picking. Every command walks the document list through a cursor, calls
 * doc.record on an object before changing it so undo can bring it back, and returns whether
 * anything changed. Hidden states are the visible ones plus 2, and deleted objects hold negative
 * states that sink by one with each later delete.
 */
#include "model/object_commands.h"

#include "model/objects.h"

namespace orv {

namespace {

template <class F>
bool forEachObject(Document& doc, int stateFilter, F&& f) {
    bool changed = false;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, stateFilter)) changed |= f(*o);
    return changed;
}

bool isCurveOrTLine(const ModelObject& o) {
    return o.classNumber() == kClassCurve || o.classNumber() == kClassTLine;
}

// Sets a flag on the picked objects whose flag actually changes.
bool setFlag(Document& doc, bool ModelObject::*flag, bool on, bool skipCurves) {
    return forEachObject(doc, objstate::kPicked, [&](ModelObject& o) {
        // Only turning a flag on is refused for curves and TLines; clearing it still reaches them,
        // and an unchanged flag records nothing.
        if (o.*flag == on || (skipCurves && on && isCurveOrTLine(o))) return false;
        doc.record(&o, RecordType::StateChanged);
        o.*flag = on;
        return true;
    });
}

void setHideCvDeep(ModelObject& o, bool hide) {
    if (auto* cv = dynamic_cast<CvObject*>(&o)) cv->hideCv = hide;
    if (auto* b = dynamic_cast<BooleanObject*>(&o))
        b->children.forEach([&](ModelObject& c) { setHideCvDeep(c, hide); });
}

// The children a jewel rule descends into: every child of a union, the first of a subtraction.
template <class F>
void jewelChildren(BooleanObject& b, F&& f) {
    if (b.operation == kUnion) {
        b.children.forEach(f);
    } else if (b.operation == kSubtract && !b.children.empty()) {
        f(b.children[0]);
    }
}

// x is the object tested and recorded the top-level one, so a jewel found inside a Boolean records
// its top-level owner. Adding 2 maps Normal 0 to Hidden 2 and Picked 1 to HiddenPicked 3; children
// are searched only when x itself is not a visible jewel.
bool hideJewelRule(Document& doc, ModelObject& x, ModelObject& recorded) {
    if (isJewel(x) && x.visible()) {
        doc.record(&recorded, RecordType::StateChanged);
        x.state += 2;
        return true;
    }
    bool changed = false;
    if (auto* b = dynamic_cast<BooleanObject*>(&x))
        jewelChildren(*b, [&](ModelObject& c) { changed |= hideJewelRule(doc, c, recorded); });
    return changed;
}

bool showJewelRule(Document& doc, ModelObject& x, ModelObject& recorded) {
    // Subtracting 2 brings Hidden 2 back to Normal 0 and HiddenPicked 3 to Picked 1.
    if (isJewel(x) && x.state > 1) {
        doc.record(&recorded, RecordType::StateChanged);
        x.state -= 2;
        return true;
    }
    bool changed = false;
    auto* b = dynamic_cast<BooleanObject*>(&x);
    // Children are searched only inside a picked Boolean.
    if (b && b->state == objstate::kPicked)
        jewelChildren(*b, [&](ModelObject& c) { changed |= showJewelRule(doc, c, recorded); });
    return changed;
}

}  // namespace

bool hideObjects(Document& doc) {
    return forEachObject(doc, objstate::kPicked, [&](ModelObject& o) {
        doc.record(&o, RecordType::StateChanged);
        o.state += 2;
        return true;
    });
}

bool unhideObjects(Document& doc) {
    return forEachObject(doc, -1, [&](ModelObject& o) {
        if (o.state != objstate::kHidden && o.state != objstate::kHiddenPicked) return false;
        doc.record(&o, RecordType::StateChanged);
        o.state -= 2;
        return true;
    });
}

bool swapHide(Document& doc) {
    return forEachObject(doc, -1, [&](ModelObject& o) {
        if (o.state < 0 || o.state > 3) return false;
        doc.record(&o, RecordType::StateChanged);
        // Swaps 0 with 2 and 1 with 3; states outside 0 to 3 are left alone.
        o.state = o.state < 2 ? o.state + 2 : o.state - 2;
        return true;
    });
}

bool restoreRemovedCurves(Document& doc) {
    return forEachObject(doc, -1, [&](ModelObject& o) {
        if (o.state != objstate::kRemovedCurve) return false;
        doc.record(&o, RecordType::StateChanged);
        o.state = objstate::kPicked;
        return true;
    });
}

bool deleteObjects(Document& doc, BoundingBox* damaged) {
    bool anyPicked = false;
    doc.objects().forEach([&](const ModelObject& o) { anyPicked |= o.state == objstate::kPicked; });
    // With nothing picked, Delete acts as Undelete.
    if (!anyPicked) return undeleteObjects(doc);
    // Older deletions age first, so the batch made below is the only one at -1; the other order
    // would age the new batch at once.
    forEachObject(doc, -1, [&](ModelObject& o) {
        if (o.state >= 0) return false;
        doc.record(&o, RecordType::Aged);
        o.state -= 1;
        return true;
    });
    BoundingBox box;
    // Each deleted object's box is grown with the identity matrix and handed to damaged when it is
    // given.
    forEachObject(doc, objstate::kPicked, [&](ModelObject& o) {
        doc.record(&o, RecordType::StateChanged);
        box.grow(o.boundingBox(Matrix4::identity()));
        o.state = -1;
        return true;
    });
    if (damaged) *damaged = box;
    return true;
}

bool undeleteObjects(Document& doc) {
    return forEachObject(doc, -1, [&](ModelObject& o) {
        // Two deletes leave batch A at -2 and batch B at -1; Undelete picks B again and lifts A to
        // -1, ready for the next Undelete. Each object is visited once, so A is not restored in
        // the same pass.
        if (o.state < -1) {
            doc.record(&o, RecordType::AgeUndone);
            o.state += 1;
            return true;
        }
        if (o.state == -1) {
            doc.record(&o, RecordType::StateChanged);
            o.state = objstate::kPicked;
            return true;
        }
        return false;
    });
}

bool setJewel(Document& doc, bool on) {
    return setFlag(doc, &ModelObject::jewel, on, true);
}
bool setSuperSubtractor(Document& doc, bool on) {
    return setFlag(doc, &ModelObject::superSubtractor, on, true);
}
bool setNonDeformable(Document& doc, bool on) {
    return setFlag(doc, &ModelObject::nonDeformable, on, false);
}

bool setHideCv(Document& doc, bool hide) {
    return forEachObject(doc, objstate::kPicked, [&](ModelObject& o) {
        // Only control-point objects (kind 1) and Booleans, whose children get the setting
        // recursively, are affected.
        if (o.kind() != 1 && o.classNumber() != kClassBoolean) return false;
        doc.record(&o, RecordType::StateChanged);
        setHideCvDeep(o, hide);
        return true;
    });
}

bool isJewel(const ModelObject& o) {
    if (auto* b = dynamic_cast<const BooleanObject*>(&o)) {
        if (b->children.empty()) return false;
        // A subtraction is a jewel when its head is; any other operation needs every child to be
        // one, and an empty Boolean is not.
        if (b->operation == kSubtract) return isJewel(b->children[0]);
        bool all = true;
        b->children.forEach([&](const ModelObject& c) { all = all && isJewel(c); });
        return all;
    }
    if (isCurveOrTLine(o)) return false;
    return o.classNumber() == kClassGem || o.jewel;
}

bool hideJewels(Document& doc) {
    return forEachObject(doc, objstate::kPicked,
                         [&](ModelObject& o) { return hideJewelRule(doc, o, o); });
}

bool showJewels(Document& doc) {
    return forEachObject(doc, -1,
                         [&](ModelObject& o) { return o.state > 0 && showJewelRule(doc, o, o); });
}

Matrix4 quarterTurnMatrix(const ViewAxes& axes, QuarterTurn dir) {
    // Turns 90 degrees in the plane of the depth axis b and screen axis i (horizontal for
    // Left/Right, vertical for Up/Down), the view's signs fixing the direction. With axes 0,1,2
    // and all signs +1, Right gives a = -1, so the row vector (1,0,0) becomes (0,0,-1).
    bool vertical = dir == QuarterTurn::Up || dir == QuarterTurn::Down;
    int i = axes.axis[vertical ? 1 : 0];
    int si = axes.sign[vertical ? 1 : 0];
    int b = axes.axis[2];
    int sb = axes.sign[2];
    int s = (dir == QuarterTurn::Up || dir == QuarterTurn::Right) ? -1 : 1;
    float a = static_cast<float>(s * sb * si);
    Matrix4 R = Matrix4::identity();
    R(i, i) = 0.0f;
    R(b, b) = 0.0f;
    R(i, b) = a;
    R(b, i) = -a;
    return R;
}

namespace {
Matrix4 turnFor(const Document& doc, const ModelObject& o, const Matrix4& R) {
    // In object-axis mode the turn is conjugated by the axis frame, so it happens about the
    // object's own axes and origin.
    return doc.objectAxisMode ? inverse(o.axisFrame) * R * o.axisFrame : R;
}
}  // namespace

bool flip90(Document& doc, const ViewAxes& axes, QuarterTurn dir) {
    Matrix4 R = quarterTurnMatrix(axes, dir);
    return forEachObject(doc, objstate::kPicked, [&](ModelObject& o) {
        doc.record(&o, RecordType::Transformed);
        o.transform(turnFor(doc, o, R), true);
        return true;
    });
}

bool copyFlip90(Document& doc, const ViewAxes& axes, QuarterTurn dir) {
    Matrix4 R = quarterTurnMatrix(axes, dir);
    return forEachObject(doc, objstate::kPicked, [&](ModelObject& o) {
        // The original is recorded and unpicked while the turned clone, on the current layer with
        // a new serial, becomes the picked one; the cursor never reaches the appended copy, so it
        // is not turned twice.
        doc.record(&o, RecordType::StateChanged);
        auto copy = o.clone();
        copy->state = objstate::kPicked;
        copy->layer = doc.currentLayer;
        copy->serial = doc.takeSerial();
        copy->transform(turnFor(doc, o, R), true);
        doc.addObject(std::move(copy), false);
        o.state = objstate::kNormal;
        return true;
    });
}

}  // namespace orv

namespace orv {

bool pickAll(Document& doc, uint32_t filter, const std::function<bool(int)>& layerPickable) {
    // All excludes TLines, Jewels uses isJewel, and any other value is compared with the class
    // number; only Normal objects are considered.
    auto wanted = [filter](const ModelObject& o) {
        switch (filter) {
            case static_cast<uint32_t>(PickAllFilter::All):
                return o.classNumber() != kClassTLine;
            case static_cast<uint32_t>(PickAllFilter::Jewels):
                return isJewel(o);
            default:
                return o.classNumber() == filter;
        }
    };
    ObjectList::Cursor c;
    bool changed = false;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kNormal)) {
        // An empty layerPickable lets every layer through.
        if (!wanted(*o) || (layerPickable && !layerPickable(o->layer))) continue;
        doc.record(o, RecordType::StateChanged);
        o->state = objstate::kPicked;
        changed = true;
    }
    return changed;
}

bool pickNone(Document& doc) {
    ObjectList::Cursor c;
    bool changed = false;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked)) {
        // TLines keep their picked state.
        if (o->classNumber() == kClassTLine) continue;
        doc.record(o, RecordType::StateChanged);
        o->state = objstate::kNormal;
        changed = true;
    }
    return changed;
}

}  // namespace orv
