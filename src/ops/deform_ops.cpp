/*
 * Deforms picked objects and picked CVs (bends, tapers, skews, twists, whirl) by one parameter k,
 * set by dragging in a view. DeformTargets is filled once, when the operation starts, with the
 * original value and target address of every free CV, frame and carried point. Every later change
 * of k recomputes each target from its original, so changes never pile up and k = 0 puts
 * everything back exactly. The first drag fixes the axes: w is the view's depth axis and u is the
 * axis the snap first locks onto; later drags add to k along u. Undo and Redo swap k with 0 inside
 * the operation, and finish() records the touched objects in one history step.
 */
#include "ops/deform_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/document.h"
#include "model/layers.h"
#include "model/objects.h"
#include "ops/transform.h"
#include "view/wire_drawing.h"

namespace orv {

namespace {

struct KindInfo {
    DeformKind kind;
    CommandId command;
    const char* name;
};

// info() indexes this table by the DeformKind value, so its rows must stay in the enum's order.
constexpr KindInfo kKinds[] = {
    {DeformKind::Bend, CommandId::Bend, "Bending"},
    {DeformKind::BendTwoSides, CommandId::BendTwoSides, "Bending (Two sides)"},
    {DeformKind::Taper, CommandId::Taper, "Tapering"},
    {DeformKind::TaperTwoSides, CommandId::TaperTwoSides, "Tapering (Two sides)"},
    {DeformKind::ScaledTaper, CommandId::ScaledTaper, "Scaled Tapering"},
    {DeformKind::ScaledTaperTwoSides, CommandId::ScaledTaperTwoSides,
     "Scaled Tapering (Two sides)"},
    {DeformKind::Skew, CommandId::Skew, "Skewing"},
    {DeformKind::SkewTwoSides, CommandId::SkewTwoSides, "Skewing (Two sides)"},
    {DeformKind::Twist, CommandId::Twist, "Twisting"},
    {DeformKind::SkewTwist, CommandId::SkewTwist, "Skew Twisting"},
    {DeformKind::Whirl, CommandId::Whirl, "Whirling"},
};

const KindInfo& info(DeformKind kind) {
    return kKinds[static_cast<int>(kind)];
}

// (1 + k) to a fractional power is undefined for k <= -1: the scaled tapers keep k above it,
// so that a long drag flattens the selection toward the V origin instead of producing NaNs.
constexpr float kScaledTaperMinimum = -0.999f;

bool scaledTaper(DeformKind kind) {
    return kind == DeformKind::ScaledTaper || kind == DeformKind::ScaledTaperTwoSides;
}

// Right-handed rotation about world axis `a` by `t` radians for row vectors: (a+1) turns
// toward (a+2).
Matrix4 rotation(int a, double t) {
    // For a = 2 (Z), c = 0 and e = 1: the row vector (1,0,0) times m gives (cos t, sin t, 0), so X
    // turns toward Y.
    Matrix4 m = Matrix4::identity();
    const int c = (a + 1) % 3, e = (a + 2) % 3;
    m(c, c) = m(e, e) = static_cast<float>(std::cos(t));
    m(c, e) = static_cast<float>(std::sin(t));
    m(e, c) = static_cast<float>(-std::sin(t));
    return m;
}

// p rotated about world axis `a` by `t`, in double precision.
void rotatePoint(double q[3], int a, double t) {
    // Same turn as rotation(): for a = 2 and t = π/2, (1,0,0) becomes (0,1,0).
    const int c = (a + 1) % 3, e = (a + 2) % 3;
    const double cs = std::cos(t), sn = std::sin(t);
    const double pc = q[c], pe = q[e];
    q[c] = pc * cs - pe * sn;
    q[e] = pc * sn + pe * cs;
}

// Rounds to the nearest multiple of step, with halves going up (0.25 at step 0.5 gives 0.5). A
// step of zero, a negative step or NaN leaves v unchanged.
float roundTo(float v, float step) {
    if (!(step > 0.0f)) return v;
    return std::floor(v / step + 0.5f) * step;
}

}  // namespace

CommandId deformCommand(DeformKind kind) {
    return info(kind).command;
}

// Linear search. On false, `kind` is left as it was.
bool deformKindOf(CommandId command, DeformKind& kind) {
    for (const KindInfo& i : kKinds)
        if (i.command == command) {
            kind = i.kind;
            return true;
        }
    return false;
}

const char* deformName(DeformKind kind) {
    return info(kind).name;
}

// v is the remaining axis because 0 + 1 + 2 = 3. orientation is +1 when u follows w cyclically.
// For example, u = 0 and w = 2 give v = 1 and orientation 1, while u = 1 and w = 2 give v = 0 and
// orientation -1. u and w must be different axes in 0..2.
DeformAxes DeformAxes::from(int u, int w) {
    DeformAxes a;
    a.u = u;
    a.w = w;
    a.v = 3 - u - w;
    a.orientation = u == (w + 1) % 3 ? 1 : -1;
    return a;
}

// U is the coordinate that moves, V drives the amount and W is the depth axis. The work is done in
// double precision and converted back to float at the end.
Point3 deformPoint(DeformKind kind, float kf, const DeformAxes& ax, const Point3& p) {
    if (kf == 0.0f) return p;
    const double k = kf;
    const int U = ax.u, V = ax.v, W = ax.w;
    double q[3] = {p.x, p.y, p.z};
    const double pu = p[U], pv = p[V], pw = p[W];
    switch (kind) {
        // The V line is wrapped onto a circle of radius 1/k around u = 1/k. With k = 1, the point
        // (u 0, v π/2) goes to (u 1, v 1), and the origin stays where it is.
        case DeformKind::Bend: {
            const double t = k * pv, r = 1.0 / k - pu;
            q[V] = r * std::sin(t);
            q[U] = pu + (1.0 - std::cos(t)) * r;
            break;
        }
        // As Bend, but the radial distance rho in the V-W plane is bent while its direction phi is
        // kept.
        case DeformKind::BendTwoSides: {
            const double rho = std::sqrt(pv * pv + pw * pw), t = k * rho;
            const double phi = std::atan2(pw, pv), r = 1.0 / k - pu;
            q[V] = std::cos(phi) * std::sin(t) * r;
            q[W] = std::sin(phi) * std::sin(t) * r;
            q[U] = pu + (1.0 - std::cos(t)) * r;
            break;
        }
        case DeformKind::Taper:
            q[U] = (1.0 + k * pv) * pu;
            break;
        case DeformKind::TaperTwoSides:
            q[U] = (1.0 + k * pv) * pu;
            q[W] = (1.0 + k * pv) * pw;
            break;
        case DeformKind::ScaledTaper:
        case DeformKind::ScaledTaperTwoSides: {
            // e = (1 + k)^pv. For k = 1 and pv = 1, e = 2, so q[V] = 1 and U is doubled. The base
            // uses the clamped k and the divisor uses k as given.
            const double e = std::pow(1.0 + std::max(k, double(kScaledTaperMinimum)), pv);
            q[V] = (e - 1.0) / k;
            q[U] = e * pu;
            if (kind == DeformKind::ScaledTaperTwoSides) q[W] = e * pw;
            break;
        }
        case DeformKind::Skew:
            q[U] = pu + k * pv;
            break;
        case DeformKind::SkewTwoSides:
            q[U] = pu + k * pv;
            q[W] = pw + k * pv;
            break;
        // The angle grows with the distance along V. Whirl (below) turns about W by k times the
        // distance from the W axis in the U-V plane.
        case DeformKind::Twist:
            rotatePoint(q, V, k * pv);
            break;
        case DeformKind::SkewTwist:
            // The shear along U is proportional to both pv and pw.
            q[U] = pu + k * pv * pw;
            break;
        case DeformKind::Whirl:
            rotatePoint(q, W, k * std::sqrt(pu * pu + pv * pv));
            break;
    }
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
}

// Rows 0-2 of m are the frame's axes and row 3 is its origin, for row vectors. The bends also turn
// the axes; the other kinds only move the origin through deformPoint. r(3,3) is put back to m's
// value after the row is set.
Matrix4 deformFrame(DeformKind kind, float kf, const DeformAxes& ax, const Matrix4& m) {
    if (kf == 0.0f) return m;
    const double k = kf;
    const Point3 o = m.row(3);
    Matrix4 r = m;
    switch (kind) {
        case DeformKind::Bend:
            // The turn about W follows the bend angle k * v at the frame origin, with its sign
            // taken from the axis orientation.
            r = m * rotation(ax.w, -ax.orientation * k * o[ax.v]);
            break;
        case DeformKind::BendTwoSides: {
            double phi = std::atan2(double(o[ax.w]), double(o[ax.v]));
            // phi changes sign when w is not (v + 1) % 3. The frame is turned by -phi about u,
            // bent about w by k * rho, then turned back by phi.
            if (ax.w - ax.v == 2 || ax.v - ax.w == 1) phi = -phi;
            const double rho = std::sqrt(double(o[ax.v]) * o[ax.v] + double(o[ax.w]) * o[ax.w]);
            r = m * rotation(ax.u, -phi) * rotation(ax.w, -ax.orientation * k * rho) *
                rotation(ax.u, phi);
            break;
        }
        case DeformKind::Whirl:
            // The origin turns with the axes: the rotation already moves row 3 there.
            return m * rotation(ax.w, k * std::sqrt(double(o[ax.u]) * o[ax.u] +
                                                    double(o[ax.v]) * o[ax.v]));
        default:
            break;
    }
    r.setRow(3, deformPoint(kind, kf, ax, o));
    r(3, 3) = m(3, 3);
    return r;
}

// Turns a drag distance d along U into a change of k. c = 0.5 / snapStep, and the gain grows as c²
// up to a cap: 100 for the bends (c > 10), and linear in c beyond 64 for the others. At a snap
// step of 0.05, c = 10, so a one-unit drag adds 0.05 to a bend and 0.5 to a skew.
float deformStep(DeformKind kind, float d, float c) {
    switch (kind) {
        case DeformKind::Bend:
        case DeformKind::BendTwoSides:
            return d * (c > 10.0f ? 100.0f : c * c) * 0.0005f;
        case DeformKind::Skew:
        case DeformKind::SkewTwoSides:
        case DeformKind::Twist:
            return d * (c > 64.0f ? c : c * c) * 0.005f;
        default:
            return d * (c > 64.0f ? c : c * c) * 0.0005f;
    }
}

// ---- DeformTargets ----

void DeformTargets::touch(ModelObject& top) {
    // Drops only a repeat of the last entry. This is enough because all calls for one top-level
    // object come one after another.
    if (touched_.empty() || touched_.back() != &top) touched_.push_back(&top);
}

// Only kinds 1 and 2 are gathered. A selected top-level object (parent < 0) has its axis frame and
// placement deformed directly. Below a carrier (parent >= 0), frames and CVs move rigidly with
// frames_[parent].
void DeformTargets::collect(ModelObject& o, bool selected, long parent, ModelObject& top) {
    const int kind = o.kind();
    if (kind != 1 && kind != 2) return;
    auto* placed = dynamic_cast<PlacedObject*>(&o);
    if (selected) {
        if (parent < 0) {
            frames_.push_back({o.axisFrame, &o.axisFrame});
            if (placed) frames_.push_back({placed->placement, &placed->placement});
        } else {
            carriedFrames_.push_back({o.axisFrame, &o.axisFrame, size_t(parent)});
            if (placed)
                carriedFrames_.push_back({placed->placement, &placed->placement, size_t(parent)});
        }
        touch(top);
    }
    if (auto* cv = dynamic_cast<CvObject*>(&o)) {
        // Top-level deformable CV objects give free points: all CVs when the object is selected,
        // otherwise only the CVs whose flag is set.
        if (parent < 0 && !o.nonDeformable) {
            for (size_t i = 0; i < cv->cvs.size(); ++i)
                if (selected || cv->cvFlags[i] != 0) {
                    free_.push_back({cv->cvs[i], &cv->cvs[i]});
                    touch(top);
                }
        } else if (selected) {
            // A CV object collected selected with parent < 0 has just added its frame last.
            const size_t carrier = parent >= 0 ? size_t(parent) : frames_.size() - 1;
            for (Point3& p : cv->cvs) carried_.push_back({p, &p, carrier});
        }
        return;
    }
    auto* b = dynamic_cast<BooleanObject*>(&o);
    if (!b) return;
    if (b->nonDeformable && parent < 0) {
        // Unselected, it has no frame to carry its children by: picked CVs inside a
        // non-deformable Boolean stay, as those of a non-deformable curve do.
        if (!selected) return;
        // The children ride on the frame two from the end, which is its axis frame when a
        // placement followed it.
        parent = long(frames_.size()) - 2;
    }
    for (size_t i = 0; i < b->children.size(); ++i) {
        ModelObject& c = b->children[i];
        if (selected) {
            collect(c, true, parent, top);
        } else {
            // An unselected Boolean is searched only through its visible children. With hidden
            // subtractors, only the first child of a subtraction is searched.
            if (!c.visible()) continue;
            if (b->operation == kSubtract && !b->showSubtractors && i > 0) break;
            collect(c, false, parent, top);
        }
    }
}

// With k = 0 the originals are copied back as they are, rather than sent through a frame motion
// that would bring float error.
void DeformTargets::apply(DeformKind kind, float k, const DeformAxes& axes) {
    if (k == 0.0f) {
        for (const FreePoint& p : free_) *p.target = p.original;
        for (const Frame& f : frames_) *f.target = f.original;
        for (const Carried& p : carried_) *p.target = p.original;
        for (const CarriedFrame& f : carriedFrames_) *f.target = f.original;
        return;
    }
    applyWith([&](const Point3& p) { return deformPoint(kind, k, axes, p); },
              [&](const Matrix4& m) { return deformFrame(kind, k, axes, m); });
}

// Free and carried points come first. Frame origins are passed only when there are no points.
void DeformTargets::forEachOriginalPoint(const std::function<void(const Point3&)>& f) const {
    for (const FreePoint& p : free_) f(p.original);
    for (const Carried& p : carried_) f(p.original);
    // A drawn curve's frame sits at the world origin, far from its CVs: frames count only
    // where there are no points at all (placed objects alone).
    if (free_.empty() && carried_.empty())
        for (const Frame& m : frames_) f(m.original.row(3));
}

void DeformTargets::applyWith(const std::function<Point3(const Point3&)>& point,
                              const std::function<Matrix4(const Matrix4&)>& frame) {
    // Frames must be deformed before carried items, which need motion. With original * motion =
    // deformed, each carried item keeps its place relative to its frame.
    for (const FreePoint& p : free_) *p.target = point(p.original);
    // How each frame moved: original frame to deformed frame, for what it carries.
    std::vector<Matrix4> motion(frames_.size());
    for (size_t i = 0; i < frames_.size(); ++i) {
        const Frame& f = frames_[i];
        *f.target = frame(f.original);
        motion[i] = inverse(f.original) * *f.target;
    }
    for (const Carried& p : carried_) *p.target = transformPoint(p.original, motion[p.frame]);
    for (const CarriedFrame& f : carriedFrames_) *f.target = f.original * motion[f.frame];
}

// ---- DeformOperation ----

DeformOperation::DeformOperation(Interaction& host, DeformKind kind)
    : Operation(host), kind_(kind) {
    // Targets come from the current view's document only, with the picked state as the selection.
    // With no view, doc_ stays null and presses are ignored.
    OperationView* v = host.currentView();
    doc_ = v ? v->document() : nullptr;
    if (!doc_) return;
    const LayerTable& layers = host.layers();
    ObjectList::Cursor c;
    while (ModelObject* o = doc_->objects().nextObject(c, -1)) {
        if (!o->visible() || !layers.visible(o->layer)) continue;
        targets_.collect(*o, o->state == objstate::kPicked, -1, *o);
    }
}

// Prefers the view of the running drag. The camera is applied before it is returned.
ViewCamera* DeformOperation::dragCamera() const {
    OperationView* v = dragView_ ? dragView_ : host().currentView();
    if (!v) return nullptr;
    ViewCamera& cam = v->camera();
    cam.applyCamera();
    return &cam;
}

std::string DeformOperation::parameterText() const {
    char buf[128];
    // Adding 0.0 turns -0.0 into 0.0, so the status never shows a negative zero.
    std::snprintf(buf, sizeof buf, "%s...   %8.7g", deformName(kind_), double(k_) + 0.0);
    return buf;
}

void DeformOperation::showParameter() {
    host().showStatus(parameterText());
}

void DeformOperation::applyAll() {
    targets_.apply(kind_, k_, axes_);
    // The document is marked modified only for a non-zero k.
    if (doc_ && k_ != 0.0f) doc_->modified = true;
}

void DeformOperation::setParameter(float k, const DeformAxes& axes) {
    // The axes are taken only while none have been decided. Later calls keep the first axes and
    // only set k.
    if (!decided_) {
        axes_ = axes;
        decided_ = true;
    }
    k_ = scaledTaper(kind_) ? std::max(k, kScaledTaperMinimum) : k;
    applyAll();
}

void DeformOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    // A press is ignored during a drag, or in a view of another document.
    if (dragging_ || !v || v->document() != doc_ || !doc_) return;
    dragging_ = true;
    dragView_ = v;
    ViewCamera& cam = v->camera();
    cam.applyCamera();
    dragDepthAxis_ = cam.dominantAxis(2);
    const float step = currentSnapStep(cam, host().snap);
    // On the first drag, the anchor is a snapped point and w is the depth axis. On later drags,
    // the anchor lies in the depth-zero plane.
    if (!decided_) {
        axes_.w = dragDepthAxis_;
        anchor_ = snapPointer(cam, host().snap, x, y, snapmode::kAnchor).point;
    } else {
        Point3 p{0, 0, 0};
        cam.screenToPlane(dragDepthAxis_, float(x), float(y), p);
        p[dragDepthAxis_] = 0.0f;
        anchor_ = p;
    }
    for (int i = 0; i < 3; ++i) anchor_[i] = roundTo(anchor_[i], step);
    offset_ = lastOffset_ = Point3{0, 0, 0};
    // Each drag adds its step to the k reached before it.
    kAtDragStart_ = k_;
    host().refreshFeedbackAllViews(feedback::kDraw);
    interactive_ = true;
}

void DeformOperation::onMouseMove(int, int x, int y) {
    OperationView* v = host().currentView();
    // Moves are taken only from the view in which the drag began.
    if (!dragging_ || !v || v != dragView_) return;
    ViewCamera& cam = v->camera();
    cam.applyCamera();
    int lock = kNoLock;
    Point3 d;
    if (!decided_) {
        SnapResult r = snapPointer(cam, host().snap, x, y, snapmode::kTrack);
        lock = r.lockState;
        d = r.point - anchor_;
    } else {
        // Once the axes are decided, only the U component of the offset is kept.
        Point3 p = anchor_;
        cam.screenToPlane(dragDepthAxis_, float(x), float(y), p);
        d = p - anchor_;
        d[axes_.w] = 0.0f;
        d[axes_.v] = 0.0f;
    }
    const float step = currentSnapStep(cam, host().snap);
    for (int i = 0; i < 3; ++i) d[i] = roundTo(d[i], step);
    offset_ = d;
    // An offset that has not changed since the last update does no work.
    if (samePoint(offset_, lastOffset_)) return;
    if (!decided_) {
        // The axis is final once the drag has gone two coarse steps along it.
        if (lock < 0 || lock == axes_.w || offset_[lock] == 0.0f) return;
        axes_ = DeformAxes::from(lock, axes_.w);
        decided_ = true;
    }
    const float c = 0.5f / (cam.snapStep > 0.0f ? cam.snapStep : 1.0f);
    float k = kAtDragStart_ + deformStep(kind_, offset_[axes_.u], c);
    if (scaledTaper(kind_)) k = std::max(k, kScaledTaperMinimum);
    const bool wire = cam.renderMode < rendermode::kFastShading;
    // In wire modes the feedback is toggled off before the change and on again after it; shaded
    // modes redraw every view.
    if (wire) host().refreshFeedbackAllViews(feedback::kToggle);
    lastOffset_ = offset_;
    k_ = k;
    // A new deformation makes the one taken back by Undo unreachable, as in the history.
    kRedo_ = 0.0f;
    applyAll();
    showParameter();
    if (wire)
        host().refreshFeedbackAllViews(feedback::kToggle);
    else
        host().redrawAllViews();
}

void DeformOperation::onLeftUp(int, int, int) {
    if (!dragging_) return;
    dragging_ = false;
    dragView_ = nullptr;
    // A drag that never decided the axes leaves k as it was and only clears its feedback.
    if (!decided_) {
        host().refreshFeedbackAllViews(feedback::kToggle);
        interactive_ = false;
        return;
    }
    applyAll();
    interactive_ = false;
    host().redrawAllViews();
}

void DeformOperation::drawFeedback(LineRenderer& renderer, int) {
    if (!dragging_) return;
    const Point3 pointer = anchor_ + lastOffset_;
    // Markers and a line from the anchor to the pointer are drawn first.
    renderer.beginPrimitive(primitive::kMarkers);
    renderer.vertex(anchor_);
    renderer.vertex(pointer);
    renderer.endPrimitive();
    renderer.beginPrimitive(primitive::kOpen);
    renderer.vertex(anchor_);
    renderer.vertex(pointer);
    renderer.endPrimitive();

    OperationView* v = host().currentView();
    if (!v || !doc_ || v->document() != doc_) return;
    const int mode = v->camera().renderMode;
    if (mode >= rendermode::kFastShading) return;
    // In wire modes the picked objects, and those with picked CVs, are drawn in the pick colour;
    // the pen is restored afterwards.
    const int drawMode = mode == rendermode::kNormalWire ? -10 : mode;
    const LayerTable& layers = host().layers();
    const uint32_t previous = renderer.setPen(renderer.colours().pick);
    ObjectList::Cursor c;
    while (ModelObject* o = doc_->objects().nextObject(c, -1)) {
        if (!o->visible() || !layers.visible(o->layer)) continue;
        const bool deformable = !o->nonDeformable;
        if (o->state == objstate::kPicked || (deformable && hasPickedCvs(*o)))
            drawObject(*o, renderer, drawMode);
    }
    renderer.setPen(previous);
}

void DeformOperation::undo() {
    // In a view of another document, Undo is that document's.
    if (document() != doc_) {
        Operation::undo();
        return;
    }
    // Only one level is kept: k goes to kRedo_ and the geometry returns to its originals. Nothing
    // happens during a drag or when k is already 0.
    if (dragging_ || k_ == 0.0f) return;
    kRedo_ = k_;
    k_ = 0.0f;
    host().showStatusId(msg::kDeformUndone);
    applyAll();
    host().redrawAllViews();
}

void DeformOperation::redo() {
    if (document() != doc_) {
        Operation::redo();
        return;
    }
    // Restores the k that Undo took back. kRedo_ is cleared, so a second Redo does nothing.
    if (dragging_ || kRedo_ == 0.0f) return;
    k_ = kRedo_;
    kRedo_ = 0.0f;
    host().showStatusId(msg::kDeformRedone);
    applyAll();
    host().redrawAllViews();
}

void DeformOperation::finish() {
    // committed_ makes the work run at most once. A zero k records nothing.
    if (committed_ || !doc_) return;
    committed_ = true;
    dragging_ = false;
    if (k_ == 0.0f) return;
    // The history keeps copies from before the change: the originals go back for a moment
    // while each object is recorded, then the deformation is applied again.
    const float k = k_;
    k_ = 0.0f;
    applyAll();
    doc_->beginStep();
    // The record calls sit between two beginStep calls and run while the originals are in place.
    for (ModelObject* o : targets_.touched()) doc_->record(o, RecordType::Transformed);
    k_ = k;
    applyAll();
    doc_->beginStep();
}

void DeformOperation::viewClosing(OperationView& closing) {
    if (!doc_ || closing.document() != doc_) return;
    // Acts only when the last view of the operation's document closes. It commits the change and
    // then drops every target pointer into that document.
    for (OperationView* other : host().platform().viewsOf(*doc_))
        if (other != &closing) return;
    finish();
    doc_ = nullptr;
    targets_ = DeformTargets{};
    dragging_ = false;
    dragView_ = nullptr;
}

DeformOperation* startDeformOperation(Interaction& interaction, CommandId command) {
    DeformKind kind;
    // Gives null for a non-deform command or when there is no current view. The status starts with
    // the kind's name and the current k.
    if (!deformKindOf(command, kind) || !interaction.currentView()) return nullptr;
    auto* running = static_cast<DeformOperation*>(
        interaction.installDefault(std::make_unique<DeformOperation>(interaction, kind)));
    interaction.showStatus(running->parameterText());
    return running;
}

}  // namespace orv
