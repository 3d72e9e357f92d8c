/*
 * Keeps a private clipboard of cloned objects and adds a fresh copy of it to the document on each
 * left click, then lets the copy placed last be sized or turned by Shift-drags. A press sets mode_
 * to placing, scaling or rotating, mouse moves update placement_ or change_, and the release
 * either commits a placement or folds the drag's linear part into shape_. placement_ and shape_
 * feed both the outline feedback and commit, so the outline drawn while dragging is the box of
 * what gets added. lastPlaced_ and placedIn_ tie sizing and turning to one document and are
 * dropped on undo, redo, or when that document's last view closes.
 */
#include "ops/paste_op.h"

#include <cmath>
#include <cstdio>

#include "model/document.h"
#include "model/objects.h"
#include "ops/transform_ops.h"
#include "view/display_settings.h"

namespace orv {

namespace {

// Box of the objects in their own coordinates (identity placement); an empty list gives an empty
// box.
BoundingBox boxOf(const std::vector<ModelObject*>& objects) {
    BoundingBox box;
    for (const ModelObject* o : objects) box.grow(o->boundingBox(Matrix4::identity()));
    return box;
}

Point3 centreOf(const BoundingBox& box) {
    // An empty box has no centre, so the origin is used: an empty clipboard puts its reference
    // point at 0,0,0.
    return box.empty() ? Point3{0, 0, 0} : 0.5f * (box.lo + box.hi);
}

// `linear` applied about `centre`.
Matrix4 about(const Point3& centre, const Matrix4& linear) {
    // The translation to the origin comes first in the product and the one back comes last,
    // matching the row-3 translations set elsewhere, so a point at centre stays put and the rest
    // move about it.
    return Matrix4::translation(-centre.x, -centre.y, -centre.z) * linear *
           Matrix4::translation(centre.x, centre.y, centre.z);
}

// A sizing drag toward the far side of its anchor would flatten the group for good.
constexpr float kSmallestFactor = 0.01f;

}  // namespace

PasteOperation::PasteOperation(Interaction& host,
                               std::vector<std::unique_ptr<ModelObject>> clipboard)
    : Operation(host), clipboard_(std::move(clipboard)) {
    BoundingBox box;
    for (const auto& o : clipboard_) box.grow(o->boundingBox(Matrix4::identity()));
    // The reference point is fixed for the life of the operation; every placement and every shape_
    // change is measured from it.
    reference_ = centreOf(box);
}

ViewCamera* PasteOperation::camera() const {
    OperationView* v = host().currentView();
    if (!v) return nullptr;
    // The view's camera is applied on each call, so the snapping and surface casting that follow
    // work in the current view.
    v->camera().applyCamera();
    return &v->camera();
}

void PasteOperation::place(int x, int y) {
    ViewCamera* cam = camera();
    if (!cam) return;
    if (surfaces_) {
        const SurfaceFrame f = surfaceFrameAt(*cam, *surfaces_, x, y);
        // Moves the reference point to the origin, turns the screen frame onto the surface frame,
        // then carries it to the surface point; shape_ is not part of this and is applied before
        // it in commit and drawFeedback.
        placement_ = Matrix4::translation(-reference_.x, -reference_.y, -reference_.z) * f.turn *
                     Matrix4::translation(f.origin.x, f.origin.y, f.origin.z);
        host().showStatus(coordinateStatus(f.origin));
        return;
    }
    // Off surfaces the pointer is snapped on a plane through the reference point and the placement
    // is a pure move: reference 1,2,0 and snapped point 4,2,0 give a move of 3 along X.
    const Point3 p = snapInPlane(*cam, host().snap, reference_, x, y);
    const Point3 d = p - reference_;
    placement_ = Matrix4::translation(d.x, d.y, d.z);
    host().showStatus(coordinateStatus(p));
}

void PasteOperation::onLeftDown(int flags, int x, int y) {
    Document* doc = document();
    ViewCamera* cam = camera();
    // A second press during a drag is ignored.
    if (mode_ != kIdle || !doc || !cam) return;
    if (flags & keyflag::kShift) {
        // Only the group of this view's design can be sized here.
        if (lastPlaced_.empty() || doc != placedIn_) return;
        mode_ = kScaling;
    } else {
        mode_ = kPlacing;
        lastPlaced_.clear();
        // The design does not change while the button is down: its surfaces are gathered
        // once per placement.
        surfaces_.reset();
        // Surfaces are only gathered in the shaded modes, so wire views always place on the plane.
        if (cam->renderMode >= rendermode::kFastShading)
            surfaces_.emplace(shownSurfaces(*cam, doc->objects(), host().layers()));
        place(x, y);
        host().refreshFeedbackAllViews(feedback::kDraw);
        return;
    }
    // The anchor is snapped in anchor mode while later moves use track mode; the group's centre is
    // taken once here so the whole drag sizes or turns about the same point.
    anchor_ = pointer_ = snapPointer(*cam, host().snap, x, y, snapmode::kAnchor).point;
    centre_ = centreOf(boxOf(lastPlaced_));
    change_ = Matrix4::identity();
    step_.finish(*doc);
}

void PasteOperation::onRightDown(int flags, int x, int y) {
    if (mode_ == kPlacing) {
        // Given up: nothing is placed.
        mode_ = kIdle;
        surfaces_.reset();
        host().redrawAllViews();
        return;
    }
    Document* doc = document();
    ViewCamera* cam = camera();
    // Turning needs Shift and a group placed in the current document, as sizing does.
    if (mode_ != kIdle || !(flags & keyflag::kShift) || lastPlaced_.empty() || !doc ||
        doc != placedIn_ || !cam)
        return;
    mode_ = kRotating;
    anchor_ = pointer_ = snapPointer(*cam, host().snap, x, y, snapmode::kAnchor).point;
    centre_ = centreOf(boxOf(lastPlaced_));
    change_ = Matrix4::identity();
    step_.finish(*doc);
}

void PasteOperation::onMouseMove(int, int x, int y) {
    if (mode_ == kPlacing) {
        // The first toggle takes the outline off at the old placement and the second puts it on at
        // the new one.
        host().refreshFeedbackAllViews(feedback::kToggle);
        place(x, y);
        host().refreshFeedbackAllViews(feedback::kToggle);
    } else if (mode_ == kScaling || mode_ == kRotating) {
        reshape(x, y);
    }
}

void PasteOperation::reshape(int x, int y) {
    Document* doc = document();
    ViewCamera* cam = camera();
    if (!doc || !cam) return;
    const SnapResult r = snapPointer(*cam, host().snap, x, y, snapmode::kTrack);
    // A negative lock state -(n+1) stands for axis n: -1 reads as 0 and -3 as 2; that coordinate
    // of the pointer's offset from the anchor drives the change.
    const int lock = r.lockState >= 0 ? r.lockState : -(r.lockState + 1);
    pointer_ = r.point;
    const float d = (r.point - anchor_)[lock];
    // A view with no positive snap step counts one unit per step.
    const float step = cam->snapStep > 0.0f ? cam->snapStep : 1.0f;
    char text[64];
    Matrix4 linear;
    if (mode_ == kScaling) {
        // Each snap step of travel adds 5% of size: with step 1, d=10 gives 1.5 and d=-10 gives
        // 0.5; d=-20 would give 0, so the factor is held at kSmallestFactor.
        float f = std::fabs(0.05f * d / step + 1.0f);
        if (f < kSmallestFactor) f = kSmallestFactor;
        linear = Matrix4::scaling(f, f, f);
        std::snprintf(text, sizeof text, "%s... %g", "Sizing", double(f));
    } else {
        // Half a degree per snap step: d=10 with step 1 turns 5 degrees about axis 2.
        const float degrees = 0.5f * d / step;
        linear = axisRotation(2, degrees);
        // Adding 0.0 turns a negative zero into plain zero, so no angle shows as -0.
        std::snprintf(text, sizeof text, "%s... %g", "Rolling", double(degrees) + 0.0);
    }
    // change_ comes from the total offset since the anchor, not from the last move alone.
    change_ = about(centre_, linear);
    const Matrix4 M = change_;
    // An identity change records nothing, so a drag that ends where it began leaves the objects
    // untouched.
    const bool unchanged = M == Matrix4::identity();
    step_.apply(*doc, [&](Document& target) {
        if (unchanged) return;
        for (ModelObject* o : lastPlaced_) {
            target.record(o, RecordType::Transformed);
            o->transform(M, true);
        }
    });
    host().showStatus(text);
    host().redrawAllViews();
}

void PasteOperation::commit() {
    Document* doc = document();
    if (!doc) return;
    // The two beginStep calls bracket the clones, so one undo takes the whole placement back.
    doc->beginStep();
    lastPlaced_.clear();
    placedIn_ = doc;
    // shape_ is applied about the reference point first, then placement_ carries the result to the
    // pointer, so a group sized by 2 stays centred on its reference point before it moves.
    const Matrix4 M = about(reference_, shape_) * placement_;
    for (const auto& c : clipboard_) {
        std::unique_ptr<ModelObject> copy = c->clone();
        copy->transform(M, true);
        // Each copy comes in picked, on the current layer, with a serial of its own; lastPlaced_
        // keeps the document's pointers so later drags can reach them.
        copy->state = objstate::kPicked;
        copy->layer = doc->currentLayer;
        copy->serial = doc->takeSerial();
        lastPlaced_.push_back(doc->addObject(std::move(copy), false));
    }
    doc->beginStep();
    surfaces_.reset();
}

void PasteOperation::onLeftUp(int, int x, int y) {
    if (mode_ == kPlacing) {
        place(x, y);
        commit();
    } else if (mode_ == kScaling) {
        // Later placements take the same size.
        Matrix4 linear = change_;
        // Row 3 holds the move about centre_; dropping it keeps only the size, so the next
        // placement, taken about reference_, gets the same size without this group's offset.
        linear.setRow(3, Point3{0, 0, 0});
        shape_ = shape_ * linear;
        if (Document* doc = document()) step_.finish(*doc);
    } else {
        return;
    }
    mode_ = kIdle;
    host().redrawAllViews();
}

void PasteOperation::onRightUp(int, int, int) {
    if (mode_ != kRotating) return;
    Matrix4 linear = change_;
    // The turn joins shape_ the same way a size does, so later placements come in turned.
    linear.setRow(3, Point3{0, 0, 0});
    shape_ = shape_ * linear;
    if (Document* doc = document()) step_.finish(*doc);
    mode_ = kIdle;
    host().redrawAllViews();
}

void PasteOperation::drawFeedback(LineRenderer& renderer, int) {
    if (mode_ == kScaling || mode_ == kRotating) {
        // During a drag the anchor and the pointer are marked and joined by a line.
        renderer.beginPrimitive(primitive::kMarkers);
        renderer.vertex(anchor_);
        renderer.vertex(pointer_);
        renderer.endPrimitive();
        renderer.beginPrimitive(primitive::kOpen);
        renderer.vertex(anchor_);
        renderer.vertex(pointer_);
        renderer.endPrimitive();
        return;
    }
    if (mode_ != kPlacing) return;
    // Where the clipboard goes: its box at the pointer.
    BoundingBox box;
    // The same matrix as in commit, so the outline is the box of what a click would add.
    const Matrix4 M = about(reference_, shape_) * placement_;
    for (const auto& o : clipboard_) box.grow(o->boundingBox(M));
    if (box.empty()) return;
    const Point3 lo = box.lo, hi = box.hi;
    auto corner = [&](int i) {
        // Bit 0 picks X, bit 1 Y and bit 2 Z from hi rather than lo.
        return Point3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    };
    // Each corner is joined to the corners one bit above it; 8 corners with 12 zero bits in all
    // give the box's 12 edges.
    for (int i = 0; i < 8; ++i)
        for (int axis = 1; axis < 8; axis <<= 1)
            if (!(i & axis)) {
                renderer.beginPrimitive(primitive::kOpen);
                renderer.vertex(corner(i));
                renderer.vertex(corner(i | axis));
                renderer.endPrimitive();
            }
}

void PasteOperation::undo() {
    if (mode_ != kIdle) return;
    // What was placed last may be taken back: it is no longer there to size or turn.
    if (stepDocument(true)) lastPlaced_.clear();
}

void PasteOperation::redo() {
    if (mode_ != kIdle) return;
    if (stepDocument(false)) lastPlaced_.clear();
}

void PasteOperation::viewClosing(OperationView& closing) {
    // Nothing happens unless the closing view shows the document of the group placed last.
    if (lastPlaced_.empty() || closing.document() != placedIn_ || !placedIn_) return;
    // Any other view of that document keeps the group.
    for (OperationView* other : host().platform().viewsOf(*placedIn_))
        if (other != &closing) return;
    placedIn_ = nullptr;
    lastPlaced_.clear();
    // The mode is reset too, since no drag can go on with the group forgotten.
    mode_ = kIdle;
}

bool startCutAndPaste(Interaction& interaction) {
    OperationView* v = interaction.currentView();
    Document* doc = v ? v->document() : nullptr;
    if (!doc) return false;
    bool any = false;
    doc->objects().forEach([&](const ModelObject& o) { any |= o.state == objstate::kPicked; });
    // With nothing picked the document is left as it was.
    if (!any) return false;
    // One step: the earlier deletions move one level back and the picked objects are deleted,
    // so that Undo brings the cut objects back where they were.
    ObjectList::Cursor c;
    while (ModelObject* o = doc->objects().nextObject(c, -1))
        if (o->state < 0) {
            doc->record(o, RecordType::Aged);
            o->state -= 1;
        }
    std::vector<std::unique_ptr<ModelObject>> clipboard;
    ObjectList::Cursor p;
    while (ModelObject* o = doc->objects().nextObject(p, objstate::kPicked)) {
        doc->record(o, RecordType::StateChanged);
        // Picked objects take -1, the newest deleted level, and a clone of each goes to the
        // clipboard.
        o->state = -1;
        clipboard.push_back(o->clone());
    }
    // The new operation owns the clipboard; the originals stay in the document as deleted objects.
    interaction.installDefault(std::make_unique<PasteOperation>(interaction, std::move(clipboard)));
    interaction.showStatusId(msg::kCopying);
    interaction.redrawAllViews();
    return true;
}

}  // namespace orv
