/*
 * Bends geometry onto a target surface, or onto a ribbon built along a target curve, by turning
 * each point's view coordinates into B-spline parameters and evaluating the target there.
 * MappingSurface holds the extended control net and its span counts. Its evaluate method sums a
 * 4×4 block of CVs with the cubic basis, and measure fills the arc-length table that
 * vForLengthFraction inverts for uniform mapping along a curve. uvMapOnto gathers the objects to
 * move, finds the extent, builds the MappingSurface, records the objects and then applies the
 * point and frame maps. uvMapAll and the click operation both call it, the first once per target
 * on fresh copies.
 */
#include "ops/uv_map.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/tolerances.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/objects.h"
#include "ops/deform_ops.h"
#include "view/picking.h"

namespace orv {

namespace {

// An extent not wider than this maps every point to one parameter (scale factor 0).
constexpr double kNarrowExtent = 0.0001;

// Uniform cubic B-spline basis at s, and its derivative.
void basis(double s, double b[4], double d[4]) {
    // At s = 0 the weights are 1/6, 4/6, 1/6, 0 and at s = 1 they are 0, 1/6, 4/6, 1/6, so
    // neighbouring patches meet; the four always sum to 1.
    const double t = 1.0 - s;
    b[0] = t * t * t / 6.0;
    b[1] = (3 * s * s * s - 6 * s * s + 4) / 6.0;
    b[2] = (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6.0;
    b[3] = s * s * s / 6.0;
    // Derivatives with respect to s in per-patch units; at s = 0 they are -1/2, 0, 1/2, 0.
    d[0] = -t * t / 2.0;
    d[1] = (3 * s * s - 4 * s) / 2.0;
    d[2] = (-3 * s * s + 2 * s + 1) / 2.0;
    d[3] = s * s / 2.0;
}

// The patch of parameter x and the local parameter on it: a closed direction wraps, an open
// one extends its first or last patch (the local parameter then lies outside 0 ... 1).
void locate(double x, int spans, bool closed, int& patch, double& local) {
    const double f = std::floor(x);
    if (closed) {
        // C++ % keeps the dividend's sign, so a negative patch is brought back into range: with
        // spans 4 and x = -0.25, f = -1, i = -1, and the result is patch 3 with local 0.75.
        const long i = static_cast<long>(f) % spans;
        patch = static_cast<int>(i < 0 ? i + spans : i);
        local = x - f;
        return;
    }
    // With spans 4, x = 5.2 clamps to patch 3 with local 2.2, and x = -0.5 gives patch 0 with
    // local -0.5, so the end patches' polynomials are extrapolated.
    patch = static_cast<int>(std::clamp(f, 0.0, double(spans - 1)));
    local = x - patch;
}

}  // namespace

// ---- UvMapArgs ----

const std::vector<DialogField<UvMapArgs>>& UvMapArgs::fields() {
    static const auto list = [] {
        std::vector<DialogField<UvMapArgs>> f;
        // Horizontal and Vertical write one flag. Checking Horizontal sets it true, checking
        // Vertical sets it false, and unchecking either sets the opposite, so the two act as a
        // radio pair. Each reads back 1 only when the flag matches its own side.
        auto direction = [](std::string label, bool across) {
            return DialogField<UvMapArgs>{
                std::move(label),
                {},
                [across](UvMapArgs& a, std::string_view t) -> Status {
                    auto v = parseCheck(t);
                    if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                    a.horizontal = *v ? across : !across;
                    a.directionChosen = true;
                    return {};
                },
                [across](const UvMapArgs& a) {
                    return std::string(a.horizontal == across ? "1" : "0");
                }};
        };
        f.push_back(direction("Horizontal", true));
        f.push_back(direction("Vertical", false));
        f.push_back(numberField("Left", &UvMapArgs::left));
        f.push_back(numberField("Right", &UvMapArgs::right));
        f.push_back(numberField("Bottom", &UvMapArgs::bottom));
        f.push_back(numberField("Top", &UvMapArgs::top));
        f.push_back(checkField("Auto mapping direction and extent", &UvMapArgs::autoExtent));
        f.push_back(checkField("Uniformly mapping onto curve", &UvMapArgs::uniform));
        f.push_back(radioField("Map onto ONE curve or surface", &UvMapArgs::all, false, true));
        f.push_back(
            radioField("Map onto ALL unpicked curves and surfaces", &UvMapArgs::all, true, false));
        return withDefaults(std::move(f));
    }();
    return list;
}

Status validate(const UvMapArgs& a) {
    // Any NaN or infinite extent is refused, even when auto extent is on.
    for (double v : {a.left, a.right, a.bottom, a.top})
        if (!std::isfinite(v))
            return refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounExtent)});
    return {};
}

// ---- MappingSurface ----

MappingSurface MappingSurface::fromSurface(const SurfaceObject& s) {
    MappingSurface m;
    // An invalid net, or fewer than two rows or columns, yields the default MappingSurface, whose
    // zero spans make empty() true.
    if (!s.netValid() || s.rows < 2 || s.columns < 2) return m;
    NetEnds ends;
    ends.rowFreeStart = s.rowFreeStart != 0;
    ends.rowFreeEnd = s.rowFreeEnd != 0;
    ends.rowClosed = s.rowClosed != 0;
    ends.columnFreeStart = s.columnFreeStart != 0;
    ends.columnFreeEnd = s.columnFreeEnd != 0;
    ends.columnClosed = s.columnClosed != 0;
    // Each patch reads four consecutive extended rows and columns, hence spans = extended count -
    // 3.
    m.net = extendNet(s.cvs.data(), int(s.rows), int(s.columns), ends);
    m.rows = int(s.rows);
    m.columns = int(s.columns);
    m.spansU = m.net.rows - 3;
    m.spansV = m.net.columns - 3;
    m.closedU = ends.rowClosed;
    m.closedV = ends.columnClosed;
    // measure evaluates the net, so it runs only once the spans are set and non-zero.
    if (!m.empty()) m.measure();
    return m;
}

MappingSurface MappingSurface::ribbon(const CurveObject& c, const ViewAxes& axes, float width) {
    MappingSurface m;
    const int n = c.cvCount();
    if (n < 2) return m;
    // A unit vector along the view's depth axis with its sign, so the across direction below lies
    // in the view plane.
    Point3 depth{0, 0, 0};
    depth[axes.axis[2]] = float(axes.sign[2]);
    std::vector<Point3> rows(2 * size_t(n));
    for (int i = 0; i < n; ++i) {
        // The tangent by central differences; ends use their one neighbour unless closed.
        const int prev = i > 0 ? i - 1 : (c.closed ? n - 1 : 0);
        const int next = i + 1 < n ? i + 1 : (c.closed ? 0 : n - 1);
        const Point3 across = normalize(cross(depth, c.cvs[next] - c.cvs[prev]));
        // Row 0 is the curve itself, so u = 0 runs along the curve, which is the row that measure
        // samples.
        rows[i] = c.cvs[i];
        rows[n + i] = c.cvs[i] + width * across;
    }
    // Only the column direction, along the curve, takes the curve's end flags; the two rows keep
    // default ends and closedU stays false.
    NetEnds ends;
    ends.columnFreeStart = c.freeStart != 0;
    ends.columnFreeEnd = c.freeEnd != 0;
    ends.columnClosed = c.closed != 0;
    m.net = extendNet(rows.data(), 2, n, ends);
    m.rows = 2;
    m.columns = n;
    m.spansU = m.net.rows - 3;
    m.spansV = m.net.columns - 3;
    m.closedV = ends.columnClosed;
    if (!m.empty()) m.measure();
    return m;
}

void MappingSurface::evaluate(double u, double v, Point3& s, Point3& su, Point3& sv) const {
    int i, j;
    double a, b;
    locate(u, spansU, closedU, i, a);
    locate(v, spansV, closedV, j, b);
    double bu[4], du[4], bv[4], dv[4];
    basis(a, bu, du);
    basis(b, bv, dv);
    double p[3] = {0, 0, 0}, pu[3] = {0, 0, 0}, pv[3] = {0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            // locate keeps i within 0 to spansU-1 and j within 0 to spansV-1, so the 4×4 block
            // stays inside the extended net.
            const Point3& q = net.at(i + r, j + k);
            for (int x = 0; x < 3; ++x) {
                p[x] += bu[r] * bv[k] * q[x];
                pu[x] += du[r] * bv[k] * q[x];
                pv[x] += bu[r] * dv[k] * q[x];
            }
        }
    s = {float(p[0]), float(p[1]), float(p[2])};
    su = {float(pu[0]), float(pu[1]), float(pu[2])};
    sv = {float(pv[0]), float(pv[1]), float(pv[2])};
}

void MappingSurface::measure() {
    constexpr int kPerSpan = 8;
    // lengths_[k] is the polyline length from v = 0 to v = k/8 along row u = 0; with spansV = 3
    // there are 25 entries.
    lengths_.assign(1, 0.0);
    Point3 last, du, dv;
    evaluate(0.0, 0.0, last, du, dv);
    for (int k = 1; k <= spansV * kPerSpan; ++k) {
        Point3 p;
        evaluate(0.0, double(k) / kPerSpan, p, du, dv);
        lengths_.push_back(lengths_.back() + length(p - last));
        last = p;
    }
}

double MappingSurface::vForLengthFraction(double fraction) const {
    // Without a positive measured length, the fraction is spread linearly over the spans; the
    // negated test also catches a NaN total.
    if (lengths_.size() < 2 || !(lengths_.back() > 0.0)) return fraction * spansV;
    const double want = fraction * lengths_.back();
    // Outside the curve the spans at its ends go on at their own rate.
    size_t k = std::upper_bound(lengths_.begin(), lengths_.end(), want) - lengths_.begin();
    k = std::clamp<size_t>(k, 1, lengths_.size() - 1);
    const double l0 = lengths_[k - 1], l1 = lengths_[k];
    const double t = l1 > l0 ? (want - l0) / (l1 - l0) : 0.0;
    // Sample k - 1 lies at v = (k - 1) / 8, matching measure's eight samples per span.
    return (double(k - 1) + t) / 8.0;
}

// ---- mapping ----

int uvMapOnto(Document& doc, const LayerTable& layers, const ViewAxes& axes, const UvMapArgs& args,
              const ModelObject& target, const std::vector<ModelObject*>* only) {
    auto* targetSurface = dynamic_cast<const SurfaceObject*>(&target);
    auto* targetCurve = dynamic_cast<const CurveObject*>(&target);
    if (!targetSurface && !targetCurve) return 0;

    DeformTargets items;
    if (only) {
        for (ModelObject* o : *only) items.collect(*o, true, -1, *o);
    } else {
        ObjectList::Cursor c;
        while (ModelObject* o = doc.objects().nextObject(c, -1)) {
            // The target is skipped so it never moves, as are hidden objects and objects on hidden
            // layers; the picked state is passed on to collect.
            if (o == &target || !o->visible() || !layers.visible(o->layer)) continue;
            items.collect(*o, o->state == objstate::kPicked, -1, *o);
        }
    }
    if (items.empty()) return 0;

    // H, V and D index the world axes of the view's horizontal, vertical and depth directions; the
    // signs make coordinates increase the way the view shows them.
    const int H = axes.axis[0], V = axes.axis[1], D = axes.axis[2];
    const double sH = axes.sign[0], sV = axes.sign[1], sD = axes.sign[2];
    double x0, x1, y0, y1;
    bool horizontal;
    if (args.autoExtent) {
        x0 = y0 = 1e30;
        x1 = y1 = -1e30;
        items.forEachOriginalPoint([&](const Point3& p) {
            x0 = std::min(x0, sH * p[H]);
            x1 = std::max(x1, sH * p[H]);
            y0 = std::min(y0, sV * p[V]);
            y1 = std::max(y1, sV * p[V]);
        });
        // The wider extent is laid along the target, and a tie picks horizontal: with x spanning
        // 20 and y spanning 5, horizontal is true.
        horizontal = y1 - y0 <= x1 - x0;
    } else {
        x0 = std::min(args.left, args.right), x1 = std::max(args.left, args.right);
        y0 = std::min(args.bottom, args.top), y1 = std::max(args.bottom, args.top);
        horizontal = args.horizontal;
    }

    // A curve has more CVs along it than the ribbon has rows, so the chosen direction runs
    // along the curve and the other one across, over a ribbon as wide as that extent.
    MappingSurface surface;
    if (targetSurface) {
        surface = MappingSurface::fromSurface(*targetSurface);
    } else {
        // The ribbon is as wide as the extent across the curve, or 1 when that extent is too
        // narrow.
        const double across = horizontal ? y1 - y0 : x1 - x0;
        surface = MappingSurface::ribbon(*targetCurve, axes,
                                         float(across > kNarrowExtent ? across : 1.0));
    }
    if (surface.empty()) return 0;

    // The chosen direction runs along the target's direction with more CVs.
    const bool exchange = (!horizontal && surface.rows >= surface.columns) ||
                          (horizontal && surface.rows < surface.columns);
    const int au = exchange ? V : H, av = exchange ? H : V;
    const double su = exchange ? sV : sH, sv = exchange ? sH : sV;
    const double u0 = exchange ? y0 : x0, u1 = exchange ? y1 : x1;
    const double v0 = exchange ? x0 : y0, v1 = exchange ? x1 : y1;
    // The extent is stretched over all spans: with u0 = 0, u1 = 10 and spansU = 5, ku = 0.5 and a
    // point at 4 gets u = 2. A narrow extent leaves every point at the offset.
    const double ku = u1 - u0 > kNarrowExtent ? surface.spansU / (u1 - u0) : 0.0;
    const double kv = v1 - v0 > kNarrowExtent ? surface.spansV / (v1 - v0) : 0.0;
    // In a closed direction the extent starts at -0.5, which locate wraps to the middle of the
    // last patch.
    const double ou = surface.closedU ? -0.5 : 0.0, ov = surface.closedV ? -0.5 : 0.0;
    // Along a curve, "Uniformly" spreads the extent by length instead of span by span.
    const bool byLength = targetCurve && args.uniform && kv != 0.0;

    auto parameters = [&](const Point3& p, double& u, double& v) {
        u = (su * p[au] - u0) * ku + ou;
        v = byLength ? surface.vForLengthFraction((sv * p[av] - v0) / (v1 - v0)) + ov
                     : (sv * p[av] - v0) * kv + ov;
    };
    auto mapPoint = [&](const Point3& p) {
        double u, v;
        parameters(p, u, v);
        Point3 s, du, dv;
        surface.evaluate(u, v, s, du, dv);
        // The point's depth coordinate becomes its distance along the unit normal at its mapped
        // position, so depth 0 lands on the surface.
        const Point3 n = normalize(cross(du, dv));
        return s + float(sD * p[D]) * n;
    };
    // The frame's axes follow the surface's local frame at its origin: the world axes of u, v
    // and depth go to the unit tangent along u, the unit tangent across it within the
    // surface, and the unit normal, with their signs; the origin is mapped like a point.
    auto mapFrame = [&](const Matrix4& m) {
        const Point3 o = m.row(3);
        double u, v;
        parameters(o, u, v);
        Point3 s, du, dv;
        surface.evaluate(u, v, s, du, dv);
        const Point3 n = normalize(cross(du, dv));
        const Point3 tu = normalize(du);
        // tv is rebuilt from n and tu, so the three axes are orthonormal even where du and dv are
        // not perpendicular.
        const Point3 tv = normalize(cross(n, tu));
        Matrix4 local = Matrix4::identity();
        local.setRow(au, float(su) * tu);
        local.setRow(av, float(sv) * tv);
        local.setRow(D, float(sD) * n);
        // turn is the input frame with its origin zeroed; multiplying by local carries its axes
        // into the surface's frame.
        Matrix4 turn = m;
        turn.setRow(3, Point3{0, 0, 0});
        Matrix4 r = turn * local;
        r.setRow(3, s + float(sD * o[D]) * n);
        // The homogeneous corner is kept from the input frame.
        r(3, 3) = m(3, 3);
        return r;
    };

    // Every touched object is recorded before any point moves, so the step holds its state from
    // before the mapping.
    for (ModelObject* o : items.touched()) doc.record(o, RecordType::Transformed);
    items.applyWith(mapPoint, mapFrame);
    return int(items.pointCount());
}

int uvMapAll(Document& doc, const LayerTable& layers, const ViewAxes& axes, const UvMapArgs& args) {
    std::vector<ModelObject*> picked, targets;
    ObjectList::Cursor c;
    // Targets are gathered before any copy is added, so no copy becomes a target, and a picked
    // object is never a target.
    while (ModelObject* o = doc.objects().nextObject(c, -1)) {
        if (!o->visible() || !layers.visible(o->layer)) continue;
        if (o->state == objstate::kPicked)
            picked.push_back(o);
        else if (o->classNumber() == kClassCurve || o->classNumber() == kClassSurface)
            targets.push_back(o);
    }
    if (picked.empty() || targets.empty()) return 0;
    for (ModelObject* o : picked) {
        // Each original is recorded as a state change before its state is set to -1.
        doc.record(o, RecordType::StateChanged);
        o->state = -1;
    }
    for (ModelObject* target : targets) {
        std::vector<ModelObject*> copies;
        for (ModelObject* o : picked) {
            // Each target gets its own clones of every original: 3 picked objects and 2 targets
            // add 6 copies, each mapped whole because it is passed as only.
            std::unique_ptr<ModelObject> copy = o->clone();
            copy->state = objstate::kPicked;
            copy->layer = doc.currentLayer;
            copy->serial = doc.takeSerial();
            copies.push_back(doc.addObject(std::move(copy), false));
        }
        uvMapOnto(doc, layers, axes, args, *target, &copies);
    }
    // The result counts targets, whatever each mapping returned.
    return int(targets.size());
}

void UvMapOperation::onLeftDown(int, int x, int y) {
    OperationView* v = host().currentView();
    Document* doc = v ? v->document() : nullptr;
    if (!doc) return;
    ModelObject* hit = pickObjectAt(v->camera(), doc->objects(), host().layers(), host().pick, x, y,
                                    kPickAnyClass);
    // A miss, or a hit on another class, returns without finishing, so the operation keeps waiting
    // for a click.
    if (!hit || (hit->classNumber() != kClassCurve && hit->classNumber() != kClassSurface)) return;
    // The step opened here receives the records that uvMapOnto makes.
    doc->beginStep();
    uvMapOnto(*doc, host().layers(), v->camera().axes(), args_, *hit);
    doc->beginStep();
    host().redrawAllViews();
    host().finishViewOperation();
}

}  // namespace orv
