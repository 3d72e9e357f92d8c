/*
 * Builds the ready-made curves (line, circle, polygon, helix and sketch) in the view's screen
 * axes, along with their dialog fields and validation. Each make function validates its arguments
 * and returns the refusal if they fail. It then gets the CVs from the matching *Cvs function,
 * which validates again and returns empty on failure. Finally addCurve adds one curve with
 * anchored ends and resolution 8. A sketch first thins its pixel trail with selectSketchPoints,
 * then maps each kept point through the caller's toWorld.
 */
#include "curves/ready_made.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "curves/curve_kinds.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A point in the view's screen axes (horizontal, vertical, depth) as a world point.
Point3 onAxes(const ViewAxes& axes, double h, double v, double d) {
    Point3 p;
    // axes.axis gives the world coordinate each screen direction maps to. No signs are applied
    // here, so a caller that needs them, like the helix, multiplies them in first.
    p[axes.axis[0]] = static_cast<float>(h);
    p[axes.axis[1]] = static_cast<float>(v);
    p[axes.axis[2]] = static_cast<float>(d);
    return p;
}

CurveResult addCurve(Document& doc, std::vector<Point3> cvs, bool closed) {
    auto curve = std::make_unique<CurveObject>();
    curve->setCvs(std::move(cvs));
    curve->closed = closed ? 1 : 0;
    curve->freeStart = curve->freeEnd = 0;
    curve->resolution = 8;
    curve->hideCv = false;
    return {static_cast<CurveObject*>(doc.addObject(std::move(curve), true)), {}};
}

Status countError(const char* label, int n) {
    // The accepted range, 3 to kMaxReadyMadeCvs, includes both ends.
    if (n >= 3 && n <= kMaxReadyMadeCvs) return {};
    return refused(msg::kWholeNumberRange, {label, "3", std::to_string(kMaxReadyMadeCvs)});
}

// The helix's g (CVs minus one) as a double, so huge products cannot overflow an int.
double helixSpans(const HelixArgs& a) {
    // Adding 0.5 before truncating rounds half up for positive products. For example, 2.5 turns at
    // 3 CVs per turn gives 7.5, which becomes 8 spans and 9 CVs. A product of -0.4 becomes 0.
    return std::trunc(a.noOfTurns * a.cvsPerTurn + 0.5);
}

const std::vector<std::pair<std::string, FirstCv>> kFirstCvChoices = {{"Vertex", FirstCv::Vertex},
                                                                      {"Flat", FirstCv::Flat}};

template <class Args>
std::vector<DialogField<Args>> firstCvFields() {
    // All three fields write firstCv. A script can set it either by the list's text or by naming
    // one of the two radio buttons.
    return {choiceField("First CV", &Args::firstCv, kFirstCvChoices),
            radioField("Vertex", &Args::firstCv, FirstCv::Vertex, FirstCv::Flat),
            radioField("Flat", &Args::firstCv, FirstCv::Flat, FirstCv::Vertex)};
}

// The circle's size edit under either of its two list entries.
DialogField<CircleArgs> sizeField(const char* label, CircleArgs::Size size) {
    // The edit shows the diameter divided by this factor. Setting Radius=9 stores a diameter of
    // 18, and reading it back shows 18 / 2 = 9.
    const double toDiameter = size == CircleArgs::Size::Radius ? 2.0 : 1.0;
    return {label,
            {},
            [size, toDiameter](CircleArgs& a, std::string_view t) -> Status {
                auto v = parseNumber(t);
                // A value that is not a number is refused before anything in the arguments
                // changes.
                if (!v) return refused(msg::kScriptNotANumber, {std::string(t)});
                // Entering a value also switches which of the two entries the dialog shows.
                a.size = size;
                a.diameter = *v * toDiameter;
                return {};
            },
            [toDiameter](const CircleArgs& a) { return formatNumber(a.diameter / toDiameter); }};
}

}  // namespace

// ---- Dialog fields ----

const std::vector<DialogField<LineArgs>>& LineArgs::fields() {
    static const auto list = withDefaults<LineArgs>(
        {numberField("Angle (degree) at horizontal axis ", &LineArgs::angle)});
    return list;
}

const std::vector<DialogField<CircleArgs>>& CircleArgs::fields() {
    static const auto list = [] {
        std::vector<DialogField<CircleArgs>> f = {
            integerField("No. of CV's:", &CircleArgs::noOfCvs),
            sizeField("Diameter", Size::Diameter), sizeField("Radius", Size::Radius)};
        for (auto& g : firstCvFields<CircleArgs>()) f.push_back(std::move(g));
        return withDefaults(std::move(f));
    }();
    return list;
}

const std::vector<DialogField<PolygonArgs>>& PolygonArgs::fields() {
    static const auto list = [] {
        std::vector<DialogField<PolygonArgs>> f = {
            integerField("No. of Sides:", &PolygonArgs::noOfSides)};
        for (auto& g : firstCvFields<PolygonArgs>()) f.push_back(std::move(g));
        return withDefaults(std::move(f));
    }();
    return list;
}

const std::vector<DialogField<HelixArgs>>& HelixArgs::fields() {
    static const auto list = withDefaults<HelixArgs>(
        {numberField("Radius 1", &HelixArgs::radius1), numberField("Radius 2", &HelixArgs::radius2),
         numberField("Length", &HelixArgs::length),
         numberField("No. of turns", &HelixArgs::noOfTurns),
         numberField("CV's per turn", &HelixArgs::cvsPerTurn),
         radioField("Anit-clockwise", &HelixArgs::turn, Turn::AntiClockwise, Turn::Clockwise),
         radioField("Clockwise", &HelixArgs::turn, Turn::Clockwise, Turn::AntiClockwise)});
    return list;
}

// ---- Validation ----

Status validate(const LineArgs& args) {
    return std::isfinite(args.angle)
               ? Status{}
               : refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounAngle)});
}

Status validate(const CircleArgs& args) {
    if (Status e = countError("No. of CV's", args.noOfCvs); !e.ok()) return e;
    // NaN, infinities, zero and negative values are refused. The message names whichever of radius
    // or diameter is shown.
    if (!std::isfinite(args.diameter) || args.diameter <= 0.0)
        return refused(msg::kMustBePositive,
                       {args.size == CircleArgs::Size::Radius ? "the radius" : "the diameter"});
    return {};
}

Status validate(const PolygonArgs& args) {
    return countError("No. of Sides", args.noOfSides);
}

Status validate(const HelixArgs& args) {
    // Finiteness is checked first because a NaN product in helixSpans would compare false below
    // and pass the size check.
    for (double v : {args.radius1, args.radius2, args.length, args.noOfTurns, args.cvsPerTurn})
        if (!std::isfinite(v))
            return refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounEveryHelixValue)});
    // The count is compared as a double, so a huge turns-by-CVs product is refused rather than
    // overflowing. One turn at 6 CVs per turn gives 7 CVs.
    if (helixSpans(args) + 1 > kMaxReadyMadeCvs)
        return refused(msg::kHelixTooLarge, {std::to_string(kMaxReadyMadeCvs)});
    return {};
}

// ---- Constructions ----

std::vector<Point3> lineCvs(const ViewAxes& axes, const LineArgs& args) {
    if (!validate(args).ok()) return {};
    double a = args.angle * kDegree;
    Point3 u = onAxes(axes, std::cos(a), std::sin(a), 0.0);
    // The line runs from -u to u: length 2, centred on the origin, at the angle measured from the
    // horizontal axis towards the vertical one.
    return {-u, u};
}

std::vector<Point3> circleCvs(const ViewAxes& axes, const CircleArgs& args) {
    if (!validate(args).ok()) return {};
    const int q = args.noOfCvs;
    const double step = 2.0 * std::numbers::pi / q;
    // The CVs sit at radius R, which is half the diameter scaled by ringCvFactor(step) rather than
    // half the diameter itself.
    const double R = 0.5 * args.diameter * ringCvFactor(step);
    std::vector<Point3> cvs;
    cvs.reserve(q);
    for (int i = 0; i < q; ++i) {
        if (args.firstCv == FirstCv::Vertex) {
            cvs.push_back(onAxes(axes, R * std::cos(i * step), R * std::sin(i * step), 0.0));
        } else {
            // The angle is measured from straight down. With 4 CVs, CV 0 lies at 45° (bottom
            // right) and CV 3 at 315° (bottom left). The closing span from CV 3 to CV 0 then lies
            // flat at the bottom.
            double a = (i + 0.5) * step;
            cvs.push_back(onAxes(axes, R * std::sin(a), -R * std::cos(a), 0.0));
        }
    }
    return cvs;
}

std::vector<Point3> polygonCvs(const ViewAxes& axes, const PolygonArgs& args) {
    if (!validate(args).ok()) return {};
    const int q = args.noOfSides;
    const double step = 2.0 * std::numbers::pi / q;
    // Vertices at radius c put each edge's midpoint at distance c·cos(step/2) = 1. Flat polygons
    // therefore have an apothem of 1, while Vertex polygons have a corner radius of 1. With 4
    // sides, the Flat square has corners at (±1, ±1).
    const double c = 1.0 / std::cos(step / 2.0);
    std::vector<Point3> cvs;
    // Each corner is pushed twice, hence 2q.
    cvs.reserve(2 * static_cast<size_t>(q));
    for (int i = 0; i < q; ++i) {
        Point3 p;
        if (args.firstCv == FirstCv::Vertex) {
            p = onAxes(axes, std::cos(i * step), std::sin(i * step), 0.0);
        } else {
            double a = (i + 0.5) * step;
            p = onAxes(axes, c * std::sin(a), -c * std::cos(a), 0.0);
        }
        // Each corner twice: the B-spline runs straight along every edge.
        cvs.push_back(p);
        cvs.push_back(p);
    }
    return cvs;
}

std::vector<Point3> helixCvs(const ViewAxes& axes, const HelixArgs& args) {
    if (!validate(args).ok()) return {};
    const double spans = helixSpans(args);
    // A product that rounds to 0 or below gives fewer than 2 CVs and therefore no helix.
    if (spans + 1 < 2) return {};
    const int g = static_cast<int>(spans);
    // This is the angle between successive CVs, chosen so the last CV lands exactly on the full
    // number of turns. One turn over 6 spans gives 60°.
    double delta = args.noOfTurns * 360.0 / g * kDegree;
    if (args.turn == HelixArgs::Turn::Clockwise) delta = -delta;
    // The radius and the depth change linearly from the first CV to the last.
    const double radiusStep = (args.radius2 - args.radius1) / g;
    const double lengthStep = args.length / g;
    std::vector<Point3> cvs;
    cvs.reserve(g + 1);
    for (int i = 0; i <= g; ++i) {
        double rho = args.radius1 + i * radiusStep;
        // The axis signs are applied so the turn and the depth run as seen on the screen.
        cvs.push_back(onAxes(axes, rho * std::cos(i * delta) * axes.sign[0],
                             rho * std::sin(i * delta) * axes.sign[1],
                             i * lengthStep * axes.sign[2]));
    }
    return cvs;
}

CurveResult makeLine(Document& doc, const ViewAxes& axes, const LineArgs& args) {
    if (Status e = validate(args); !e.ok()) return {nullptr, e};
    // The arguments are validated here as well, because lineCvs reports a refusal only as an empty
    // list, with no reason.
    return addCurve(doc, lineCvs(axes, args), false);
}

CurveResult makeCircle(Document& doc, const ViewAxes& axes, const CircleArgs& args) {
    if (Status e = validate(args); !e.ok()) return {nullptr, e};
    return addCurve(doc, circleCvs(axes, args), true);
}

CurveResult makePolygon(Document& doc, const ViewAxes& axes, const PolygonArgs& args) {
    if (Status e = validate(args); !e.ok()) return {nullptr, e};
    return addCurve(doc, polygonCvs(axes, args), true);
}

CurveResult makeHelix(Document& doc, const ViewAxes& axes, const HelixArgs& args) {
    if (Status e = validate(args); !e.ok()) return {nullptr, e};
    std::vector<Point3> cvs = helixCvs(axes, args);
    // The arguments passed validation but describe fewer than 2 CVs. The empty result tells the
    // command to pass over it silently.
    if (cvs.empty()) return {};
    return addCurve(doc, std::move(cvs), false);
}

// ---- Sketch ----

SketchSelection selectSketchPoints(std::span<const PixelPoint> trail) {
    constexpr int kCloseDistance = 8;  // pixels, per coordinate, strict
    constexpr int kDroppedOnClose = 8;
    constexpr int kMaxGap = 8;              // points between two kept ones
    constexpr long long kMaxTravel = 2500;  // squared pixels walked since the last kept point

    SketchSelection out;
    // Trail points beyond kMaxSketchTrail are never looked at.
    int size = static_cast<int>(std::min<size_t>(trail.size(), kMaxSketchTrail));
    if (size < 2) return out;
    const PixelPoint& first = trail[0];
    const PixelPoint& last = trail[size - 1];
    // The trail counts as closing when its last point lies within 7 pixels of the first on both
    // axes.
    if (std::abs(last.x - first.x) < kCloseDistance &&
        std::abs(last.y - first.y) < kCloseDistance) {
        out.closed = true;
        // The last 8 points are dropped so the tail that returns to the start does not become CVs.
        // A closing trail of 20 points keeps its first 12.
        size -= kDroppedOnClose;
        // A stroke that comes back within its own closing tail leaves nothing to draw.
        if (size < 2) return {};
    }
    out.kept.push_back(0);
    int lastKept = 0;
    long long travel = 0;
    for (int j = 1; j < size; ++j) {
        // Once 255 points are kept, the next point is taken and the loop stops at 256. A long
        // trail can therefore end on that point rather than on its own last one.
        bool keep = j == size - 1 || static_cast<int>(out.kept.size()) == kMaxSketchCvs - 1 ||
                    j - lastKept > kMaxGap;
        if (!keep) {
            long long dx = trail[j].x - trail[j - 1].x, dy = trail[j].y - trail[j - 1].y;
            // This adds the squares of each step, not the square of the total. A single 51-pixel
            // step (2601) forces a keep, while a 50-pixel step (2500) does not.
            travel += dx * dx + dy * dy;
            keep = travel > kMaxTravel;
        }
        if (!keep) continue;
        out.kept.push_back(j);
        lastKept = j;
        // The travel count starts over at every kept point, whichever rule kept it.
        travel = 0;
        if (static_cast<int>(out.kept.size()) == kMaxSketchCvs) break;
    }
    return out;
}

CurveResult makeSketch(Document& doc, std::span<const PixelPoint> trail,
                       const std::function<Point3(const PixelPoint&)>& toWorld) {
    // Without a mapping to world positions, the sketch is refused with a reason.
    if (!toWorld) return {nullptr, refused(msg::kNoScreenPlacement)};
    SketchSelection sel = selectSketchPoints(trail);
    // A trail that yields fewer than 2 kept points adds nothing and reports no error.
    if (sel.kept.size() < 2) return {};
    std::vector<Point3> cvs;
    cvs.reserve(sel.kept.size());
    // The kept indices point into the original trail, before any closing points were dropped, so
    // they are all within range.
    for (int i : sel.kept) cvs.push_back(toWorld(trail[i]));
    return addCurve(doc, std::move(cvs), sel.closed);
}

}  // namespace orv
