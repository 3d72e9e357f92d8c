/*
 * Picks model objects by drawing them again through a LineRenderer with a PickTester attached. The
 * tester tests each moveTo/lineTo in window pixels against a rectangle, narrowed by a lasso
 * polygon when one is set, and records the registered object at most once. pickPass walks the
 * objects, skipping hidden, unpickable, filtered and off-region ones, and registers each one
 * before drawing and flushing it. pickObjectAt and pickChildAt begin a region, run that drawing
 * and take the last hit. The CV helpers instead project each CV and test it directly, calling
 * `record` on the top-level object before changing any flag.
 */
#include "view/picking.h"
#include "view/view_drawing.h"

#include <algorithm>
#include <cmath>

#include "model/layers.h"
#include "model/objects.h"
#include "view/view_camera.h"
#include "view/wire_drawing.h"

namespace orv {

bool pointInPolygon(std::span<const PixelF> polygon, float x, float y) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    // j trails i by one, starting at the last vertex, so every edge including the closing one
    // (n-1, 0) is visited exactly once.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        PixelF a = polygon[j], b = polygon[i];
        if (a.y > b.y) std::swap(a, b);
        // The half-open test skips horizontal edges (a.y == b.y fails it for every y), so the
        // division below never divides by zero, and a vertex shared by two edges is counted only
        // once.
        if (y < a.y || y >= b.y) continue;
        // x where the edge meets height y; only crossings strictly to the right of x flip the
        // parity.
        const float ex = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (ex > x) inside = !inside;
    }
    return inside;
}

// ---- PickTester ----

void PickTester::start() {
    active_ = true;
    hits_.clear();
    current_ = nullptr;
    objectHit_ = false;
}

void PickTester::beginPoint(int x, int y, int aperture) {
    // A negative aperture is treated as 0, giving a one-pixel region. With x=100, y=50 and
    // aperture 2 the region is 98..102 by 48..52, inclusive: 5 by 5 pixels.
    aperture = std::max(aperture, 0);
    beginRect(x - aperture, y - aperture, x + aperture, y + aperture);
}

void PickTester::beginRect(int left, int top, int right, int bottom) {
    // Corners may be given in either order; they are normalised so that code() can compare against
    // lo <= hi.
    left_ = std::min(left, right);
    right_ = std::max(left, right);
    top_ = std::min(top, bottom);
    bottom_ = std::max(top, bottom);
    polygon_.clear();
    start();
}

void PickTester::beginPolygon(std::span<const PixelF> vertices, int aperture) {
    if (vertices.empty()) {
        beginRect(0, 0, -1, -1);
        return;
    }
    float lx = vertices[0].x, hx = lx, ly = vertices[0].y, hy = ly;
    for (const PixelF& v : vertices) {
        lx = std::min(lx, v.x), hx = std::max(hx, v.x);
        ly = std::min(ly, v.y), hy = std::max(hy, v.y);
    }
    // Rounding outward keeps every vertex inside the integer rectangle.
    const int l = int(std::floor(lx)), r = int(std::ceil(hx));
    const int t = int(std::floor(ly)), b = int(std::ceil(hy));
    // Integer halving needs a span of at least 4 pixels on both axes. With l=10 and r=13, 3/2 is
    // 1, so the lasso collapses to the aperture square around (11, centre y).
    if ((r - l) / 2 > 1 && (b - t) / 2 > 1) {
        beginRect(l, t, r, b);
        // With fewer than three vertices the rectangle is used alone, because pointInPolygon would
        // reject every point.
        if (vertices.size() >= 3) polygon_.assign(vertices.begin(), vertices.end());
    } else {
        beginPoint((l + r) / 2, (t + b) / 2, aperture);
    }
}

void PickTester::registerObject(ModelObject* object) {
    current_ = object;
    // Clearing the flag here lets the next object be recorded even after the previous one was hit.
    objectHit_ = false;
}

int PickTester::endPick() {
    active_ = false;
    return int(hits_.size());
}

void PickTester::hit() {
    // Further segments of an already hit object add nothing, so hits_ holds each object at most
    // once per registration.
    if (objectHit_) return;
    objectHit_ = true;
    // A hit while no object is registered (current_ null) only sets the flag.
    if (current_) hits_.push_back(current_);
}

void PickTester::moveTo(float x, float y) {
    // The position and its outcodes are stored even when inactive or already hit, so the next
    // lineTo starts from the right point.
    lastX_ = x, lastY_ = y;
    lastCx_ = code(x, left_, right_);
    lastCy_ = code(y, top_, bottom_);
    if (objectHit_ || !active_) return;
    // A lone point counts when both outcodes are 0 (inside the inclusive rectangle) and, with a
    // lasso, the point lies inside it.
    if (lastCx_ == 0 && lastCy_ == 0 && (polygon_.empty() || pointInPolygon(polygon_, x, y))) hit();
}

namespace {

float side(float ax, float ay, float bx, float by, float px, float py) {
    // Twice the signed area of triangle a, b, p: its sign tells which side of line ab the point p
    // lies on, and 0 means it lies on the line.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool segmentsCross(float ax, float ay, float bx, float by, PixelF c, PixelF d) {
    // The segments cross when c and d are not strictly on the same side of ab, and a and b are not
    // strictly on the same side of cd. Touching or collinear cases count as crossing.
    const float d1 = side(ax, ay, bx, by, c.x, c.y), d2 = side(ax, ay, bx, by, d.x, d.y);
    const float d3 = side(c.x, c.y, d.x, d.y, ax, ay), d4 = side(c.x, c.y, d.x, d.y, bx, by);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
           ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

}  // namespace

bool PickTester::crossesPolygon(float x0, float y0, float x1, float y1) const {
    const size_t n = polygon_.size();
    // With an empty polygon the loop body never runs, so n - 1 wrapping around is never used.
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (segmentsCross(x0, y0, x1, y1, polygon_[j], polygon_[i])) return true;
    return false;
}

void PickTester::lineTo(float x, float y) {
    const float x0 = lastX_, y0 = lastY_;
    const int cx0 = lastCx_, cy0 = lastCy_;
    lastX_ = x, lastY_ = y;
    lastCx_ = code(x, left_, right_);
    lastCy_ = code(y, top_, bottom_);
    if (objectHit_ || !active_) return;
    const int cx1 = lastCx_, cy1 = lastCy_;
    // Trivial rejection: both ends lie beyond the same edge of the rectangle (both left, both
    // right, both above or both below).
    if ((cx0 == cx1 && cx0 != 0) || (cy0 == cy1 && cy0 != 0)) return;
    // Either end inside the rectangle means the segment touches it, with no further test.
    bool touches = (cx0 == 0 && cy0 == 0) || (cx1 == 0 && cy1 == 0);
    if (!touches) {
        // Both ends outside: the rectangle is crossed when its corners do not all lie on one
        // side of the segment's line. Lying on the line counts as a crossing.
        const float corners[4][2] = {{float(left_), float(top_)},
                                     {float(right_), float(top_)},
                                     {float(right_), float(bottom_)},
                                     {float(left_), float(bottom_)}};
        bool neg = false, pos = false;
        for (const auto& c : corners) {
            const float s = side(x0, y0, x, y, c[0], c[1]);
            if (s == 0) neg = pos = true;
            if (s < 0) neg = true;
            if (s > 0) pos = true;
        }
        touches = neg && pos;
    }
    if (!touches) return;
    // With a lasso, a segment that touches the rectangle still counts only when its end lies
    // inside the lasso or it crosses a lasso edge.
    if (!polygon_.empty() && !pointInPolygon(polygon_, x, y) && !crossesPolygon(x0, y0, x, y))
        return;
    hit();
}

// ---- passes ----

namespace {

int wireMode(int renderMode) {
    // Shaded render modes are drawn as wire mode 0 for picking; wire modes pass through unchanged.
    return renderMode >= rendermode::kFastShading ? 0 : renderMode;
}

bool classWanted(const ModelObject& o, uint32_t filter) {
    // kPickAnyClass accepts every class except T-lines; any other filter accepts that one class
    // only.
    return filter == kPickAnyClass ? o.classNumber() != kClassTLine : o.classNumber() == filter;
}

// The renderer with the tester on for the lifetime of the scope, so an early return never
// leaves later drawing suppressed.
struct TesterScope {
    TesterScope(LineRenderer& r, PickTester& t) : r_(r) { r_.setTester(&t); }
    ~TesterScope() { r_.setTester(nullptr); }
    LineRenderer& r_;
};

}  // namespace

namespace {

// True when nothing `object` draws can reach the tester's rectangle: its display box, seen
// through the view, lies wholly beside it. Saves drawing every object of a large design for
// one click. The margin covers CV markers and numbers drawn beside their points.
bool outsidePick(const ModelObject& object, const Matrix4& view, const PickTester& tester) {
    // T-lines are never culled here, so they are always drawn and tested.
    if (object.classNumber() == kClassTLine) return false;  // reaches across every view
    BoundingBox box = displayBox(object);
    // An empty box gives no bounds to test, so the object is drawn rather than skipped.
    if (box.empty()) return false;
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 8; ++k) {
        // The three low bits of k choose lo or hi per axis, so k = 0..7 visits all eight corners;
        // for example k=5 takes hi.x, lo.y and hi.z.
        Point3 c{k & 1 ? box.hi.x : box.lo.x, k & 2 ? box.hi.y : box.lo.y,
                 k & 4 ? box.hi.z : box.lo.z};
        Point3 p = transformPoint(c, view);
        // A corner that does not project to a finite point makes the screen bounds unknown, so the
        // object is drawn.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        lo[0] = std::min(lo[0], p.x);
        hi[0] = std::max(hi[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[1] = std::max(hi[1], p.y);
    }
    constexpr float kMargin = 60.0f;
    return hi[0] + kMargin < float(tester.left()) || lo[0] - kMargin > float(tester.right()) ||
           hi[1] + kMargin < float(tester.top()) || lo[1] - kMargin > float(tester.bottom());
}

}  // namespace

void pickPass(PickTester& tester, LineRenderer& renderer, ObjectList& objects,
              const LayerTable& layers, int renderMode, uint32_t classFilter) {
    TesterScope scope(renderer, tester);
    const int mode = wireMode(renderMode);
    const Matrix4 view = renderer.viewTransform();
    objects.forEach([&](ModelObject& o) {
        // registerObject is called only for objects that pass every filter, so skipped objects can
        // never be recorded.
        if (!o.visible() || !layers.pickable(o.layer) || !classWanted(o, classFilter)) return;
        if (outsidePick(o, view, tester)) return;
        tester.registerObject(&o);
        // Each object is flushed before the next one is registered, so the segments it drew are
        // tested while it is still current_.
        drawObject(o, renderer, mode);
        renderer.flush();
    });
    // Unregistering at the end keeps anything drawn later with this tester from being recorded
    // against the last object.
    tester.registerObject(nullptr);
}

ModelObject* pickObjectAt(ViewCamera& camera, ObjectList& objects, const LayerTable& layers,
                          const PickSettings& settings, int x, int y, uint32_t classFilter) {
    camera.applyCamera();
    NullCanvas canvas;
    LineRenderer renderer(canvas, {}, &layers);
    renderer.bindView(camera);
    PickTester tester;
    tester.beginPoint(x, y, settings.aperture);
    pickPass(tester, renderer, objects, layers, camera.renderMode, classFilter);
    int n = tester.endPick();
    // hits_ is in drawing order, so the result is the last-drawn object that was hit, for example
    // the one drawn on top.
    return n > 0 ? tester.hitAt(size_t(n - 1)) : nullptr;
}

ModelObject* pickChildAt(BooleanObject& boolean, ViewCamera& camera, const LayerTable& layers,
                         const PickSettings& settings, int x, int y, uint32_t classFilter) {
    camera.applyCamera();
    NullCanvas canvas;
    LineRenderer renderer(canvas, {}, &layers);
    renderer.bindView(camera);
    const int mode = wireMode(camera.renderMode);
    BooleanObject* b = &boolean;
    // Nesting is bounded by the readers; the limit also stops a cycle built in memory.
    for (int depth = 0; depth < kMaxBooleanDepth; ++depth) {
        PickTester tester;
        tester.beginPoint(x, y, settings.aperture);
        {
            TesterScope scope(renderer, tester);
            for (size_t i = 0; i < b->children.size(); ++i) {
                // In a subtraction with hidden subtractors, only child 0 is drawn, so only it can
                // be picked.
                if (b->operation == kSubtract && !b->showSubtractors && i > 0) break;
                ModelObject& c = b->children[i];
                if (!c.visible()) continue;
                if (c.classNumber() != classFilter && c.classNumber() != kClassBoolean) continue;
                tester.registerObject(&c);
                drawObject(c, renderer, mode);
                renderer.flush();
            }
        }
        int n = tester.endPick();
        if (n == 0) return nullptr;
        ModelObject* hit = tester.hitAt(size_t(n - 1));
        // A non-Boolean hit is the answer. A Boolean hit can only be a Boolean, because the filter
        // above admits no other class, so the static_cast is sound.
        if (hit->classNumber() != kClassBoolean) return hit;
        b = static_cast<BooleanObject*>(hit);
    }
    return nullptr;
}

void highlightObject(const ModelObject& object, LineRenderer& renderer, int renderMode,
                     int64_t colour) {
    if (colour < 0) return;
    // Colours above 0xFFFFFF are replaced by the fixed pen 0x0000FF; others are used as given.
    renderer.setPen(colour > 0xFFFFFF ? 0x0000FFu : uint32_t(colour));
    drawObject(object, renderer, wireMode(renderMode));
    renderer.flush();
}

// ---- CVs ----

namespace {

// Visits the CV objects whose CVs can be picked within `o`: `o` itself or the shown children
// of its Booleans.
template <class F>
void forCvObjects(ModelObject& o, bool withHidden, F&& f, int depth = 0) {
    // The depth limit stops recursion through deeply nested or cyclic Booleans.
    if (depth > kMaxBooleanDepth) return;
    // Objects whose kind() is 1 are handled as CvObject and are not searched further.
    if (o.kind() == 1) {
        auto& cv = static_cast<CvObject&>(o);
        if (withHidden || !cv.hideCv) f(cv);
        return;
    }
    if (o.classNumber() == kClassBoolean) {
        auto& b = static_cast<BooleanObject&>(o);
        b.children.forEach([&](ModelObject& c) {
            // Hidden children, and everything below them, are skipped.
            if (c.visible()) forCvObjects(c, withHidden, f, depth + 1);
        });
    }
}

}  // namespace

int toggleCvsIn(ObjectList& objects, const LayerTable& layers, const ViewCamera& camera,
                const CvRegion& region, const std::function<void(ModelObject&)>& record) {
    int toggled = 0;
    objects.forEach([&](ModelObject& top) {
        if (top.state != objstate::kNormal || !layers.pickable(top.layer)) return;
        // Which CVs fall inside is decided before anything is recorded, so that objects
        // without a CV in the region leave no entry in the history.
        std::vector<std::pair<CvObject*, size_t>> inside;
        forCvObjects(top, false, [&](CvObject& o) {
            // The shorter of the two arrays bounds the loop, so a CV without a flag slot is never
            // indexed.
            const size_t n = std::min(o.cvs.size(), o.cvFlags.size());
            for (size_t i = 0; i < n; ++i) {
                // CVs that project to non-finite coordinates are never handed to `region`.
                const Point3 p = transformPoint(o.cvs[i], camera.transform);
                if (std::isfinite(p.x) && std::isfinite(p.y) && region(p.x, p.y))
                    inside.emplace_back(&o, i);
            }
        });
        if (inside.empty()) return;
        if (record) record(top);
        // The flag is toggled: any nonzero value becomes 0 and 0 becomes 1. The count is in CVs,
        // not objects.
        for (auto [o, i] : inside) o->cvFlags[i] = o->cvFlags[i] ? 0 : 1;
        toggled += int(inside.size());
    });
    return toggled;
}

int clearCvFlags(ObjectList& objects, const std::function<void(ModelObject&)>& record) {
    int changed = 0;
    objects.forEach([&](ModelObject& top) {
        if (top.state != objstate::kNormal) return;
        bool any = false;
        // The first walk only detects whether any flag is set, hidden CVs included, so `record`
        // runs once and only for objects that will change.
        forCvObjects(top, true, [&](CvObject& o) {
            any = any || std::any_of(o.cvFlags.begin(), o.cvFlags.end(),
                                     [](uint32_t f) { return f != 0; });
        });
        if (!any) return;
        if (record) record(top);
        forCvObjects(top, true,
                     [&](CvObject& o) { std::fill(o.cvFlags.begin(), o.cvFlags.end(), 0u); });
        // The count is in top-level objects, not in flags cleared.
        ++changed;
    });
    return changed;
}

int pickedCount(const ObjectList& objects, const LayerTable& layers) {
    int n = 0;
    objects.forEach([&](const ModelObject& o) {
        // Objects are counted only when in the picked state and on a pickable layer.
        if (o.state == objstate::kPicked && layers.pickable(o.layer)) ++n;
    });
    return n;
}

}  // namespace orv
