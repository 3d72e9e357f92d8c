/*
 * Turns a list of solids into a milling program in three stages. sampleHeightMap scans the model
 * into a grid of surface heights. compensateForTool converts those into the heights the tool tip
 * must reach. writeNcPasses rasterises them row by row through a DialectWriter into one of four
 * text dialects. writeNcProgram runs the stages in that order and times each. Sampling and writing
 * each call validate and ncGrid themselves, so both see the same grid for the same settings. A
 * separate path, writeMeikoProgram, turns a slice file's layer contours into outline and hatching
 * moves, and both paths write through NcOut in 64 KiB blocks.
 */
#include "output/nc.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>

#include "base/ui_strings.h"
#include "model/object_list.h"
#include "output/slc.h"
#include "output/slice_order.h"

namespace orv {

namespace {

using S = NcSettings;

// Label and value pairs for the output format choice. The first label comes from the UI text
// table; the others are fixed model names.
std::vector<std::pair<std::string, NcDialect>> dialectChoices() {
    return {{std::string(uiText(ncmsg::kStandardGm)), NcDialect::StandardGm},
            {"Micromaster CNC", NcDialect::Micromaster},
            {"Roland MDX-15/20", NcDialect::Mdx15},
            {"Roland MDX-500/650", NcDialect::Mdx500}};
}

std::vector<std::pair<std::string, NcTool>> toolChoices() {
    return {{std::string(uiText(ncmsg::kBallPoint)), NcTool::BallPoint},
            {std::string(uiText(ncmsg::kFlatEnd)), NcTool::FlatEnd},
            {std::string(uiText(ncmsg::kConical)), NcTool::Conical}};
}

// Builds a dialog field bound to one axis (0 = X, 1 = Y, 2 = Z) of the corner named by the member
// pointer. Text that does not parse is refused, with the typed text in the message, and the corner
// is left unchanged. Parsed values are narrowed to float before they are stored.
DialogField<S> coordinateField(std::string label, Point3 S::*corner, int axis) {
    return {std::move(label),
            {},
            [corner, axis](S& a, std::string_view t) -> Status {
                auto v = parseNumber(t);
                if (!v) return refused(msg::kScriptNotANumber, {std::string(t)});
                (a.*corner)[axis] = static_cast<float>(*v);
                return {};
            },
            [corner, axis](const S& a) { return formatNumber((a.*corner)[axis]); }};
}

// Wraps choiceField and then copies each option's label into the field's choices, in the order
// given.
template <class E>
DialogField<S> listField(std::string label, E S::*member,
                         std::vector<std::pair<std::string, E>> options) {
    DialogField<S> f = choiceField(std::move(label), member, options);
    for (const auto& o : options) f.choices.push_back(o.first);
    return f;
}

// True only for finite values inside the closed range [lo, hi]. NaN and infinities fail here, so
// they cannot slip past a later comparison that would merely be false.
bool within(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

using Clock = std::chrono::steady_clock;
// Elapsed time on the steady clock, in seconds, unaffected by changes to the system clock.
double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

// The table is built once, on first call, and shared by every later call; C++ runs a
// function-local static's initialiser only once, even across threads. Fields appear in the order
// pushed.
const std::vector<DialogField<NcSettings>>& NcSettings::fields() {
    static const auto list = [] {
        std::vector<DialogField<S>> f;
        f.push_back({"NC file name",
                     {},
                     [](S& a, std::string_view t) {
                         a.fileName = std::string(t);
                         return Status{};
                     },
                     [](const S& a) { return a.fileName; }});
        f.push_back(listField("NC file format", &S::format, dialectChoices()));
        const char* axes[3] = {"X", "Y", "Z"};
        // Three fields per corner, one per axis, each editing a single float of corner1 or
        // corner2.
        for (int k = 0; k < 3; ++k)
            f.push_back(coordinateField(std::string("Corner 1 ") + axes[k], &S::corner1, k));
        for (int k = 0; k < 3; ++k)
            f.push_back(coordinateField(std::string("Corner 2 ") + axes[k], &S::corner2, k));
        f.push_back(numberField("Fine X step", &S::stepX));
        f.push_back(numberField("Fine Y step", &S::stepY));
        f.push_back(numberField("Z allowance", &S::allowance));
        f.push_back(numberField("Roughing Y step", &S::roughStepY));
        f.push_back(numberField("Roughing Z step", &S::roughStepZ));
        f.push_back(listField("Cutting tool", &S::tool, toolChoices()));
        f.push_back(numberField("Tool diameter", &S::diameter));
        f.push_back(numberField("Tip radius", &S::tipRadius));
        f.push_back(numberField("Tip angle", &S::tipAngle));
        f.push_back(numberField("Offset radius", &S::offset));
        f.push_back(radioField("Positive", &S::molding, NcMolding::Positive, NcMolding::Negative));
        f.push_back(radioField("Negative", &S::molding, NcMolding::Negative, NcMolding::Positive));
        f.push_back(radioField("Altogether", &S::passes, NcPasses::Altogether, NcPasses::FineCut));
        f.push_back(radioField("Roughing", &S::passes, NcPasses::Roughing, NcPasses::Altogether));
        f.push_back(radioField("Fine cut", &S::passes, NcPasses::FineCut, NcPasses::Altogether));
        f.push_back(numberField("Object scale", &S::scale));
        // The scale field, just pushed, gets the preset factors appended as formatted numbers, for
        // example 25.4 for inch -> mm.
        for (const auto& p : ncScalePresets()) f.back().choices.push_back(formatNumber(p.value));
        f.push_back(numberField("Rounding off", &S::rounding));
        f.push_back(checkField("To and fro machining", &S::toAndFro));
        f.push_back(numberField("Feed rate (mm/min)", &S::feed));
        f.push_back(numberField("Spindle speed (rpm)", &S::spindle));
        return withDefaults(std::move(f));
    }();
    return list;
}

// Checks run in a fixed order, and the first failure is returned with the offending value
// formatted into the message. An empty Status means every setting passed.
Status validate(const NcSettings& s) {
    const double big = 1000000.0;
    // Finite, at most `big`, and strictly positive. The step later divides the box spans, so zero
    // is refused here rather than producing an unbounded grid.
    if (!within(s.stepX, 0, big) || !(s.stepX > 0))
        return refused(msg::kPositiveGiven,
                       {Status::textDetail(msg::kNounFineXStep), formatNumber(s.stepX)});
    if (!within(s.stepY, 0, big) || !(s.stepY > 0))
        return refused(msg::kPositiveGiven,
                       {Status::textDetail(msg::kNounFineYStep), formatNumber(s.stepY)});
    if (!within(s.allowance, 0, big))
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounZAllowance), "0", "1000000",
                                          formatNumber(s.allowance)});
    // Roughing settings are checked only when a roughing pass will run, so a fine-cut-only job
    // accepts any values in them.
    if (s.passes != NcPasses::FineCut) {
        // The roughing row step must round to at least one fine row. With stepY 0.2, roughStepY
        // 0.09 gives floor(0.45 + 0.5) = 0 and is refused, while 0.1 gives floor(1.0) = 1 and
        // passes. stepY was already checked positive, so the division is defined.
        if (!within(s.roughStepY, 0, big) || std::floor(s.roughStepY / s.stepY + 0.5) < 1.0)
            return refused(msg::kRoughingStep, {formatNumber(s.roughStepY), formatNumber(s.stepY)});
        if (!within(s.roughStepZ, 0, big) || !(s.roughStepZ > 0))
            return refused(msg::kPositiveGiven, {Status::textDetail(msg::kNounRoughingZStep),
                                                 formatNumber(s.roughStepZ)});
        // Each layer is a pass over the whole map: a step typed in microns instead of
        // millimetres would run for days.
        const double height = std::fabs(double{s.corner2.z} - s.corner1.z);
        // Example: a 30 mm tall box with allowance 0.5 and roughStepZ 0.001 asks for 29500 layers,
        // which is compared against kMaxRoughingLayers.
        if ((height - s.allowance) / s.roughStepZ > kMaxRoughingLayers)
            return refused(msg::kTooManyRoughingLayers,
                           {formatNumber(s.roughStepZ), std::to_string(kMaxRoughingLayers)});
    }
    // The diameter must be positive. It also bounds the offset from below: with diameter 3, an
    // offset of -1.4 passes and -1.5 is refused.
    if (!within(s.diameter, 0, big) || !(s.diameter > 0))
        return refused(msg::kPositiveGiven,
                       {Status::textDetail(msg::kNounToolDiameter), formatNumber(s.diameter)});
    // Tip geometry is checked only for the conical tool. The angle must lie strictly between 0 and
    // 180, because compensateForTool divides by the sine of half of it.
    if (s.tool == NcTool::Conical) {
        if (!within(s.tipAngle, 0, 180) || !(s.tipAngle > 0) || !(s.tipAngle < 180))
            return refused(msg::kTipAngle, {formatNumber(s.tipAngle)});
        if (!within(s.tipRadius, 0, big))
            return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounTipRadius), "0",
                                              "1000000", formatNumber(s.tipRadius)});
    }
    // A negative offset rounds the tool's edge; it cannot take more than the tool has.
    if (!within(s.offset, -s.diameter / 2, big) || !(s.offset > -s.diameter / 2))
        return refused(msg::kNcOffsetRadius, {formatNumber(s.offset)});
    const char* names[3] = {"X", "Y", "Z"};
    // Each axis needs finite, distinct corners; equal values would give a box of no size on that
    // axis.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(s.corner1[k]) || !std::isfinite(s.corner2[k]) ||
            s.corner1[k] == s.corner2[k])
            return refused(msg::kBoxNoSize, {names[k], formatNumber(s.corner1[k])});
    if (!within(s.scale, 0, big) || !(s.scale > 0))
        return refused(msg::kPositiveGiven,
                       {Status::textDetail(msg::kNounObjectScale), formatNumber(s.scale)});
    if (!within(s.rounding, 0, big))
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounRoundingOff), "0", "1000000",
                                          formatNumber(s.rounding)});
    if (!within(s.feed, 0, big) || !(s.feed > 0))
        return refused(msg::kPositiveGiven,
                       {Status::textDetail(msg::kNounFeedRate), formatNumber(s.feed)});
    // Spindle speed may be zero, unlike the feed, which must be positive.
    if (!within(s.spindle, 0, big))
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounSpindleSpeed), "0",
                                          "1000000", formatNumber(s.spindle)});
    return {};
}

// Conversion factors offered beside the scale fields, built once and shared. Each value is the
// multiplier from the first unit to the second, for example 25.4 for inch -> mm.
const std::vector<NcScalePreset>& ncScalePresets() {
    static const std::vector<NcScalePreset> presets = {
        {"1", 1.0},
        {"cm -> mm", 10.0},
        {"mm -> cm", 0.1},
        {"inch -> mm", 25.4},
        {"mm -> inch", 1.0 / 25.4},
        {"inch -> cm", 2.54},
        {"cm -> inch", 1.0 / 2.54},
    };
    return presets;
}

// Normalises the corners to min/max bounds, so they may be given in either order, and derives the
// sample counts. Each count is the span in steps, rounded to nearest, plus one for the far end. A
// 10 mm span with step 2.5 gives floor(4 + 1.5) = 5 columns; with step 3 it gives floor(3.33 +
// 1.5) = 4.
NcGrid ncGrid(const NcSettings& s) {
    NcGrid g;
    g.x0 = std::min(s.corner1.x, s.corner2.x);
    g.x1 = std::max(s.corner1.x, s.corner2.x);
    g.y0 = std::min(s.corner1.y, s.corner2.y);
    g.y1 = std::max(s.corner1.y, s.corner2.y);
    g.z0 = std::min(s.corner1.z, s.corner2.z);
    g.z1 = std::max(s.corner1.z, s.corner2.z);
    g.sx = s.stepX;
    g.sy = s.stepY;
    g.negative = s.molding == NcMolding::Negative;
    // A zero or negative step leaves the counts at their defaults instead of being divided by.
    if (g.sx > 0 && g.sy > 0) {
        // Counts beyond an int are left at 0 for the budget check to refuse.
        const double nx = std::floor((g.x1 - g.x0) / g.sx + 1.5);
        const double ny = std::floor((g.y1 - g.y0) / g.sy + 1.5);
        if (nx < 2e9 && ny < 2e9) {
            g.nx = static_cast<int>(nx);
            g.ny = static_cast<int>(ny);
        }
    }
    return g;
}

// ---- sampling ----

Result<HeightMap> sampleHeightMap(const ObjectList& objects, const NcSettings& s,
                                  const ScanOptions& scan, int threads, Progress* progress) {
    // Returns the settings refusal, a too-large or nothing-to-do failure, a cancellation, or the
    // map. The grid size is checked before any allocation. The refusal recomputes the raw counts
    // because ncGrid may have left nx and ny unset.
    if (Status e = validate(s); !e.ok()) return e;
    const NcGrid g = ncGrid(s);
    const double runs = g.z1 - g.z0;
    if (g.nx < 1 || g.ny < 1 || !scanGridFits(g.ny, g.nx, runs))
        return scanGridTooLarge(std::floor((g.y1 - g.y0) / g.sy + 1.5),
                                std::floor((g.x1 - g.x0) / g.sx + 1.5), runs);
    HeightMap map;
    map.nx = g.nx;
    map.ny = g.ny;
    // Cells that no solid covers keep this value. It is 0 for a negative program; otherwise it is
    // minus the box height, so a 20 mm tall box gives -20.
    const float initial = g.negative ? 0.0f : static_cast<float>(g.z0 - g.z1);
    // Row-major storage: cell (c, r) lives at r * nx + c, which the row copy below relies on.
    map.h.assign(static_cast<size_t>(g.nx) * g.ny, initial);

    // The model is scaled about the origin; the negative program is mirrored in X so that
    // row c samples x = X1 - c * sx. Runs are millimetres from the stock's reference face.
    const float k = static_cast<float>(s.scale);
    // Negative X scaling mirrors the model for the negative program; Y and Z take the same factor
    // unmirrored.
    const Matrix4 matrix = Matrix4::scaling(g.negative ? -k : k, k, k);
    // The reference face is the box top (z1) for a positive program and its bottom (z0) for a
    // negative one.
    const Point3 origin{static_cast<float>(g.firstX()), static_cast<float>(g.y0),
                        static_cast<float>(g.negative ? g.z0 : g.z1)};
    const ScanFrame frame = ScanFrame::grid(
        1, 0, 2, origin, {static_cast<float>(g.sy), static_cast<float>(g.sx), 1.0f}, g.nx, matrix);
    // One evaluator is built up front. If it finds no solid, the job fails before any rows are
    // sampled.
    auto first = std::make_unique<SolidEvaluator>();
    if (!first->build(objects, frame, scan))
        return Status::failed(StatusCode::NothingToDo, msg::kNothingToDo,
                              {Status::textDetail(msg::kNoSolidShown)});
    // Clamping to 0 .. ny - 1 keeps the slice range inside the map; rows outside it are never
    // advanced to.
    const int firstSlice = std::max(0, first->firstSlice());
    const int lastSlice = std::min(g.ny - 1, first->lastSlice());
    const SolidEvaluator* prototype = first.get();
    // The first call hands over the evaluator already built. Each later call makes a fresh one and
    // copies its state from that first evaluator through the kept raw pointer, so the full build
    // runs only once.
    auto makeEvaluator = [&]() -> std::unique_ptr<SolidEvaluator> {
        if (first) return std::move(first);
        auto e = std::make_unique<SolidEvaluator>();
        e->copyFrom(*prototype);
        return e;
    };
    const int nx = g.nx;
    // Fills one row. Every column starts at the initial value, and rows outside the slice range
    // stay that way. Each column in the evaluator's range takes the top (hi.run) of its first
    // interval at least 0.001 long, if that is higher. Later intervals in the same column are
    // ignored.
    auto sampleRow = [&](std::unique_ptr<SolidEvaluator>& e, int r, std::vector<float>& row) {
        row.assign(static_cast<size_t>(nx), initial);
        if (r < firstSlice || r > lastSlice) return;
        e->advance(r);
        for (int c = std::max(0, e->firstRow()), last = std::min(nx - 1, e->lastRow()); c <= last;
             ++c) {
            for (const ScanInterval& iv : e->intervals(c)) {
                // Slivers a thousandth thick are noise of the facets, not material to mill.
                if (iv.length() < 0.001f) continue;
                row[static_cast<size_t>(c)] = std::max(row[static_cast<size_t>(c)], iv.hi.run);
                break;
            }
        }
    };
    // The consumer copies each finished row into place and reports the fraction of rows done; with
    // ny 200, row 49 reports 0.25. When forEachSliceOrdered returns false, the result is a
    // cancellation and no map.
    const double count = g.ny;
    const bool finished = forEachSliceOrdered<std::vector<float>>(
        g.ny, threads, makeEvaluator, sampleRow, [&](int r, const std::vector<float>& row) {
            std::copy(row.begin(), row.end(), map.h.begin() + static_cast<ptrdiff_t>(r) * nx);
            return reportProgress(progress, (r + 1) / count);
        });
    if (!finished) return Status::cancelled();

    if (g.negative) {
        // Heights become depths below the bottom face. Positive runs are negated and negative ones
        // cleared, so 3.5 becomes -3.5 and an uncovered -1 becomes 0.
        for (float& h : map.h) h = h < 0.0f ? 0.0f : -h;
        // The cavity is widened by one cell all round, so the piece's edge is not left as a
        // wall one sample thick.
        const HeightMap before = map;
        for (int r = 1; r + 1 < map.ny; ++r)
            for (int c = 1; c + 1 < map.nx; ++c) {
                float m = before.at(c, r);
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) m = std::min(m, before.at(c + dc, r + dr));
                map.at(c, r) = m;
            }
    }
    return map;
}

// ---- tool compensation ----

namespace {

// One value per column and row offset of a window reaching `wc` columns and `wr` rows.
struct ProfileTable {
    // wc and wr are the largest column and row offsets the window reaches. The profile is
    // symmetric, so only the quadrant with dc, dr >= 0 is stored, and callers pass absolute
    // offsets.
    int wc = 0, wr = 0;
    std::vector<float> v;  // (|dr|) * (wc + 1) + |dc|
    float at(int dc, int dr) const { return v[static_cast<size_t>(dr) * (wc + 1) + dc]; }
};

// The spread moves every neighbour closer by whole steps, so the window grows by as many.
template <class F>
ProfileTable makeTable(double reach, double sx, double sy, int nx, int ny, F&& f,
                       SampleSpread spread = {}) {
    // Tabulates f of each neighbour's horizontal distance. With a spread, the first spread.columns
    // columns and spread.rows rows count as distance 0: with sx 0.5 and one spread column, dc = 3
    // is taken at (3 - 1) * 0.5 = 1.0. Window sizes are clamped to 0 .. n - 1.
    ProfileTable t;
    // Neighbours outside the grid never count, so the window need not reach beyond it.
    t.wc = static_cast<int>(std::min<double>(std::floor(reach / sx) + spread.columns, nx - 1));
    t.wr = static_cast<int>(std::min<double>(std::floor(reach / sy) + spread.rows, ny - 1));
    t.wc = std::max(t.wc, 0);
    t.wr = std::max(t.wr, 0);
    t.v.resize(static_cast<size_t>(t.wc + 1) * (t.wr + 1));
    for (int dr = 0; dr <= t.wr; ++dr)
        for (int dc = 0; dc <= t.wc; ++dc) {
            const double d = std::hypot(std::max(0, dc - spread.columns) * sx,
                                        std::max(0, dr - spread.rows) * sy);
            t.v[static_cast<size_t>(dr) * (t.wc + 1) + dc] = static_cast<float>(f(d));
        }
    return t;
}

// out(c, r) = best over the window of in(c + dc, r + dr) + table(dc, dr), from `start`.
// An offset whose value loses to the centre's even between the map's extremes can never
// win, so it is not visited: beyond the tool's reach that is every offset on any real map.
template <bool Maximum>
HeightMap windowed(const HeightMap& in, const ProfileTable& t, float start) {
    // Every output cell starts at `start` and only improves. An empty map returns before
    // minmax_element would be taken of an empty range. The centre offset is never skipped, since
    // it cannot lose to itself, so each cell ends at least as good as in + centre.
    auto better = [](float a, float b) { return Maximum ? std::max(a, b) : std::min(a, b); };
    HeightMap out;
    out.nx = in.nx;
    out.ny = in.ny;
    out.h.assign(in.h.size(), start);
    if (in.h.empty()) return out;
    const auto [lo, hi] = std::minmax_element(in.h.begin(), in.h.end());
    const float centre = t.at(0, 0);
    struct Offset {
        int dc, dr;
        float f;
    };
    std::vector<Offset> offsets;
    // Example for a maximum: on a map spanning -10 to 0 with centre 0, an offset with f = -999
    // gives 0 - 999 < -10 + 0 and is dropped.
    for (int dr = -t.wr; dr <= t.wr; ++dr)
        for (int dc = -t.wc; dc <= t.wc; ++dc) {
            const float f = t.at(std::abs(dc), std::abs(dr));
            // f on the highest point against the centre on the lowest (for a maximum; the
            // mirror for a minimum).
            if (Maximum ? *hi + f < *lo + centre : *lo + f > *hi + centre) continue;
            offsets.push_back({dc, dr, f});
        }
    const int nx = in.nx;
    // Loops run row, then offset, then column, so the inner loop walks two contiguous rows. c0 and
    // c1 keep c + dc inside the row: dc = 2 with nx 10 gives c from 0 to 7.
    for (int r = 0; r < in.ny; ++r) {
        float* o = &out.h[static_cast<size_t>(r) * nx];
        for (const Offset& k : offsets) {
            const int nr = r + k.dr;
            if (nr < 0 || nr >= in.ny) continue;
            const float* src = &in.h[static_cast<size_t>(nr) * nx];
            const int dc = k.dc;
            const float f = k.f;
            const int c0 = std::max(0, -dc), c1 = std::min(nx, nx - dc);
            for (int c = c0; c < c1; ++c) o[c] = better(o[c], src[c + dc] + f);
        }
    }
    return out;
}

// Erodes the map by a ball of radius b. Each cell takes the lowest neighbour height minus the
// ball's half-height at that distance, so a flat surface at 5 drops to 5 - b. Offsets beyond b get
// +999, which never wins a minimum.
HeightMap lowerByBall(const HeightMap& in, double b, double sx, double sy) {
    const ProfileTable t = makeTable(b, sx, sy, in.nx, in.ny, [b](double d) {
        return d <= b ? -std::sqrt(std::max(0.0, b * b - d * d)) : 999.0;
    });
    return windowed<false>(in, t, 9999.0f);
}

}  // namespace

// Gives the tool tip height for each cell. That height is the highest, over the window, of a
// neighbour's height plus the tool profile at its distance, so the tool touches but does not go
// below any sampled point. Negative spread counts are treated as zero.
HeightMap compensateForTool(const HeightMap& surface, const NcSettings& s, SampleSpread spread) {
    spread.columns = std::max(0, spread.columns);
    spread.rows = std::max(0, spread.rows);
    const double R = s.diameter / 2;
    double o = s.offset;
    const double sx = s.stepX, sy = s.stepY;
    const HeightMap* source = &surface;
    HeightMap lowered;
    // Flat and conical profiles cannot take a negative offset. Instead the surface is lowered by a
    // ball of radius -o, and the tool is then compensated with no offset.
    if (s.tool != NcTool::BallPoint && o < 0) {
        lowered = lowerByBall(surface, -o, sx, sy);
        source = &lowered;
        o = 0;
    }
    const double reach = R + o;
    const bool spreading = spread.columns > 0 || spread.rows > 0;
    // With a spread, every profile value is raised by (sx*sx + sy*sy) / (8R). That is the sag of a
    // circle of radius R over a chord one cell diagonal long: sx = sy = 0.5 and R = 1.5 give 0.5 /
    // 12, about 0.042.
    const double lift = spreading ? (sx * sx + sy * sy) / (8 * R) : 0.0;
    ProfileTable t;
    switch (s.tool) {
        // Ball of radius reach with its centre R above the tip. At d = 0 this gives reach - R = o,
        // so a flat surface at h yields a tip at h + o. Neighbours beyond reach get a value far
        // below any height and never win.
        case NcTool::BallPoint:
            t = makeTable(
                reach, sx, sy, surface.nx, surface.ny,
                [&](double d) {
                    return d <= reach ? std::sqrt(std::max(0.0, reach * reach - d * d)) - R
                                      : -999.0 - R;
                },
                spread);
            break;
        // Under the flat face (d <= R) the tip sits at the offset. Between R and reach, the edge
        // is rounded by a quarter circle of radius o. With o = 0, reach equals R and the profile
        // is a plain flat bottom.
        case NcTool::FlatEnd:
            t = makeTable(
                reach, sx, sy, surface.nx, surface.ny,
                [&](double d) {
                    if (d <= R) return o;
                    if (d <= reach) return std::sqrt(std::max(0.0, o * o - (d - R) * (d - R)));
                    return -99.0;
                },
                spread);
            break;
        // Cone of half angle alpha with a round tip of radius tr = o + tipRadius. e is how far the
        // profile rises above the tip at distance d: spherical up to B = tr cos(alpha), then a
        // straight flank, the two meeting at tr(1 - sin alpha). With tipAngle 90 and tr 1, B =
        // 0.707, J = 0.414, and at d = 2 the flank has risen 1.586.
        case NcTool::Conical: {
            const double alpha = s.tipAngle * std::numbers::pi / 360.0;
            const double tr = o + s.tipRadius;
            const double B = tr * std::cos(alpha);
            const double J = tr / std::sin(alpha) - tr;
            const double cot = std::cos(alpha) / std::sin(alpha);
            t = makeTable(
                reach, sx, sy, surface.nx, surface.ny,
                [&](double d) {
                    if (d > reach) return -99.0;
                    const double e =
                        d < B ? tr - std::sqrt(std::max(0.0, tr * tr - d * d)) : d * cot - J;
                    return o - e;
                },
                spread);
            break;
        }
    }
    // The lift is added after tabulation, so it reaches every offset, the centre included.
    for (float& v : t.v) v += static_cast<float>(lift);
    return windowed<true>(*source, t, -9999.0f);
}

// ---- dialects ----

namespace {

// Collects the program in one block and hands the stream large writes only.
class NcOut {
  public:
    // Output accumulates in buf_ and is written once it reaches 64 KiB, on flush, or on
    // destruction. The extra reserve lets a short line appended past the threshold fit without
    // reallocating. bytes() counts flushed and pending bytes together.
    explicit NcOut(std::ostream& out) : out_(out) { buf_.reserve(kSize + 256); }
    ~NcOut() { flush(); }
    void put(std::string_view s) {
        buf_.append(s);
        if (buf_.size() >= kSize) flush();
    }
    void flush() {
        if (!buf_.empty()) out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        bytes_ += buf_.size();
        buf_.clear();
    }
    uint64_t bytes() const { return bytes_ + buf_.size(); }
    bool good() const { return out_.good(); }

  private:
    static constexpr size_t kSize = size_t{1} << 16;
    std::ostream& out_;
    std::string buf_;
    uint64_t bytes_ = 0;
};

// Interface each dialect implements: header and trailer text, a switch between feed and rapid
// motion, and an absolute move. last_ holds the last position written, as floats. The standard
// writer reads it to skip unchanged axes; the others only keep it current.
class DialectWriter {
  public:
    explicit DialectWriter(NcOut& out) : out_(out) {}
    virtual ~DialectWriter() = default;
    void writeLine(std::string_view text) {
        out_.put(text);
        out_.put("\n");
    }
    virtual void beginProgram() = 0;
    virtual void endProgram() = 0;
    virtual void feedMode() = 0;
    virtual void rapidMode() = 0;
    virtual void moveTo(double x, double y, double z) = 0;
    void setLast(double x, double y, double z) {
        last_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

  protected:
    NcOut& out_;
    std::array<float, 3> last_{};
};

class StandardGmWriter final : public DialectWriter {
  public:
    StandardGmWriter(NcOut& out, double feed, double spindle)
        : DialectWriter(out), feed_(feed), spindle_(spindle) {}
    // Header: absolute coordinates (G90), feed per minute (G94) and spindle on (M03), then feed
    // and spindle printed with %.6g, so a feed of 600 prints F600.
    void beginProgram() override {
        writeLine("G90");
        writeLine("G94");
        writeLine("M03");
        char buf[64];
        std::snprintf(buf, sizeof buf, "F%.6g", feed_);
        writeLine(buf);
        std::snprintf(buf, sizeof buf, "S%.6g", spindle_);
        writeLine(buf);
    }
    // Stops the spindle (M05), pauses (M00) and ends the program (M02).
    void endProgram() override {
        writeLine("M05");
        writeLine("M00");
        writeLine("M02");
    }
    void feedMode() override { writeLine("G01"); }
    void rapidMode() override { writeLine("G00"); }
    // Writes only axes that moved by 0.00001 or more, relying on the modal G00/G01 already in
    // force; a move that changes nothing writes no line. Values within 0.00001 of zero print as 0,
    // never as exponents such as 1e-07. Each written axis is stored in last_, narrowed to float.
    void moveTo(double x, double y, double z) override {
        char line[128];
        int n = 0;
        const double v[3] = {x, y, z};
        const char letter[3] = {'X', 'Y', 'Z'};
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(v[k] - last_[k]) < 0.00001) continue;
            const double shown = std::fabs(v[k]) < 0.00001 ? 0.0 : v[k];
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %c%.6g", letter[k],
                               shown);
            last_[k] = static_cast<float>(v[k]);
        }
        if (n > 0) writeLine({line, static_cast<size_t>(n)});
    }

  private:
    double feed_, spindle_;
};

// Mode calls write nothing here. Every move names MOV/RAP or MOV/FEED itself and carries all three
// coordinates.
class MicromasterWriter final : public DialectWriter {
  public:
    using DialectWriter::DialectWriter;
    void beginProgram() override {
        out_.put(
            "REM/ *** Micromaster CNC Program***\nREM/\nREM/TE,** Press Return **\nREM/\n"
            "CYCLE/STEP\nCYCLE/AUTO\n");
    }
    void endProgram() override { out_.put("MOV/RAP,0.,0.,20.,\n"); }
    void feedMode() override { rapid_ = false; }
    void rapidMode() override { rapid_ = true; }
    void moveTo(double x, double y, double z) override {
        char line[160];
        std::snprintf(line, sizeof line, "%s,%.6g,%.6g,%.6g,", rapid_ ? "MOV/RAP" : "MOV/FEED", x,
                      y, z);
        writeLine(line);
        setLast(x, y, z);
    }

  private:
    bool rapid_ = true;
};

// `large` selects the MDX-500/650 header, trailer and speeds. Moves are written as whole steps,
// rounded to nearest, at 100 per coordinate unit on the large models and 40 on the small: x =
// 12.345 on a small model gives floor(493.8 + 0.5) = 494.
class RolandWriter final : public DialectWriter {
  public:
    RolandWriter(NcOut& out, bool large) : DialectWriter(out), large_(large) {}
    void beginProgram() override {
        out_.put(large_ ? ";;^IN;\n!MC1;\nV85.0;\n^PR;\nZ0,0,10500;\n^PA;\nZ0,0,406;\nV15.0;\n"
                        : ";;^IN;\n!MC1;\n^PR;\nV15.0;\nZ0,0,162.6;\n^PA;\n");
    }
    void endProgram() override { out_.put(large_ ? "H;\n;\n" : "H;\n"); }
    void feedMode() override { out_.put("F2.0;\nV2.0;\n"); }
    void rapidMode() override { out_.put(large_ ? "F85.0;\nV85.0;\n" : "F15.0;\nV15.0;\n"); }
    void moveTo(double x, double y, double z) override {
        const double units = large_ ? 100.0 : 40.0;
        auto step = [units](double v) {
            return static_cast<long long>(std::floor(v * units + 0.5));
        };
        char line[128];
        std::snprintf(line, sizeof line, "Z%lld,%lld,%lld;\n", step(x), step(y), step(z));
        out_.put(line);
        setLast(x, y, z);
    }

  private:
    bool large_;
};

// Picks the writer for the chosen dialect. A value outside the four listed falls back to the
// standard writer.
std::unique_ptr<DialectWriter> makeWriter(const NcSettings& s, NcOut& out) {
    switch (s.format) {
        case NcDialect::StandardGm:
            return std::make_unique<StandardGmWriter>(out, s.feed, s.spindle);
        case NcDialect::Micromaster:
            return std::make_unique<MicromasterWriter>(out);
        case NcDialect::Mdx15:
            return std::make_unique<RolandWriter>(out, false);
        case NcDialect::Mdx500:
            return std::make_unique<RolandWriter>(out, true);
    }
    return std::make_unique<StandardGmWriter>(out, s.feed, s.spindle);
}

// Walks the tip map in rows along X and sends cutting moves to the dialect writer. Each run of
// cells below the top face becomes a plunge, a chain of feed moves with collinear points merged,
// and a lift to clearance. Cells at or above the face break the run.
class RasterWriter {
  public:
    RasterWriter(const HeightMap& tip, const NcSettings& s, DialectWriter& w)
        : tip_(tip), g_(ncGrid(s)), q_(s.rounding), toAndFro_(s.toAndFro), w_(w) {}

    // Snaps to a multiple of the rounding step, half up: with q 0.01, 1.2345 gives floor(123.45 +
    // 0.5) * 0.01 = 1.23. A step of 0 leaves values untouched.
    double round(double v) const { return q_ > 0 ? std::floor(v / q_ + 0.5) * q_ : v; }

    // Cuts every rowStep-th row with the tip raised by offset, so only cells deeper than -offset
    // are cut. In to-and-fro mode, every second row of the pass runs backwards. The parity counts
    // rows of this pass, not map rows, so a roughing pass still alternates.
    void pass(double offset, int rowStep) {
        int rowInPass = 0;
        for (int r = 0; r < tip_.ny; r += rowStep, ++rowInPass) {
            const double y = round(g_.y0 + r * g_.sy);
            const bool back = toAndFro_ && rowInPass % 2 == 1;
            for (int i = 0; i < tip_.nx; ++i) {
                const int c = back ? tip_.nx - 1 - i : i;
                const double z = double{tip_.at(c, r)} + offset;
                if (z >= kLevel) {
                    endRun(y);
                    continue;
                }
                const double x = round(g_.firstX() + c * g_.sx);
                point(x, y, round(z));
            }
            endRun(y);
        }
    }

  private:
    // kLevel is the top face in program coordinates; runs start and end 2 above it.
    static constexpr double kLevel = 0.0;
    static constexpr double kClearance = kLevel + 2.0;

    // On a run's first point: rapid to clearance above it, switch to feed, plunge, and record it
    // as the last written point. Later points are held in prev until the next one shows whether
    // they form a corner.
    void point(double x, double y, double z) {
        if (!inRun_) {
            w_.rapidMode();
            w_.moveTo(x, y, round(kClearance));
            w_.feedMode();
            w_.moveTo(x, y, z);
            lastX_ = x;
            lastZ_ = z;
            havePrev_ = false;
            inRun_ = true;
            return;
        }
        // The X-Z cross product of (prev - last) and (new - last) is zero when the three points
        // line up. Past 0.001 the held point is a corner; it is written and becomes the last
        // point. A flat row of 100 cells thus becomes one feed move.
        if (havePrev_) {
            const double cross =
                (prevX_ - lastX_) * (z - lastZ_) - (prevZ_ - lastZ_) * (x - lastX_);
            if (std::fabs(cross) > 0.001) {
                w_.moveTo(prevX_, y, prevZ_);
                lastX_ = prevX_;
                lastZ_ = prevZ_;
            }
        }
        prevX_ = x;
        prevZ_ = z;
        havePrev_ = true;
    }

    // Writes the held point, which is the run's end, then lifts straight to clearance. A one-cell
    // run lifts from where it plunged.
    void endRun(double y) {
        if (!inRun_) return;
        double x = lastX_;
        if (havePrev_) {
            w_.moveTo(prevX_, y, prevZ_);
            x = prevX_;
        }
        w_.moveTo(x, y, round(kClearance));
        inRun_ = false;
        havePrev_ = false;
    }

    const HeightMap& tip_;
    NcGrid g_;
    double q_;
    bool toAndFro_;
    DialectWriter& w_;
    bool inRun_ = false, havePrev_ = false;
    double lastX_ = 0, lastZ_ = 0, prevX_ = 0, prevZ_ = 0;
};

}  // namespace

// The map must match the settings' grid cell for cell, or the call fails before writing anything.
// Output is buffered, so a failing stream is detected only after the final flush.
Status writeNcPasses(const HeightMap& tip, const NcSettings& s, std::ostream& out) {
    if (Status e = validate(s); !e.ok()) return e;
    const NcGrid g = ncGrid(s);
    if (tip.nx != g.nx || tip.ny != g.ny || tip.h.size() != size_t(g.nx) * size_t(g.ny))
        return Status::failed(StatusCode::BadArgument, msg::kBadArgument,
                              {Status::textDetail(msg::kHeightMapMismatch)});
    NcOut buffer(out);
    auto w = makeWriter(s, buffer);
    // A last position no move can have, so that the first move writes every axis.
    w->setLast(g.firstX() + 1, g.y0 + 1, 3);
    w->beginProgram();
    RasterWriter raster(tip, s, *w);
    // Roughing takes every k-th row and descends in layers. m counts the roughStepZ layers
    // covering the height minus the allowance; passes run at (m - 1) * roughStepZ down to
    // roughStepZ, then at the allowance. Height 10, allowance 0.5 and roughStepZ 3 give m =
    // ceil(9.5 / 3) = 4 and offsets 9, 6, 3, 0.5.
    if (s.passes != NcPasses::FineCut) {
        const int k = static_cast<int>(std::floor(s.roughStepY / s.stepY + 0.5));
        const double m = std::ceil((g.z1 - g.z0 - s.allowance) / s.roughStepZ);
        for (double n = m - 1; n >= 1; --n) raster.pass(n * s.roughStepZ, k);
        raster.pass(s.allowance, k);
    }
    // The fine pass cuts every row to the map's full depth and runs for Altogether and FineCut.
    if (s.passes != NcPasses::Roughing) raster.pass(0.0, 1);
    w->endProgram();
    buffer.flush();
    if (!buffer.good()) return Status(StatusCode::CannotWrite);
    return {};
}

// Samples, compensates with kNcSafeSpread, and writes, stopping at the first failure. Timings are
// filled once sampling succeeds, even if writing then fails. The byte count is the change in
// stream position, or 0 if tellp reports -1.
Status writeNcProgram(const ObjectList& objects, const NcSettings& s, std::ostream& out,
                      const ScanOptions& scan, int threads, Progress* progress,
                      NcTimings* timings) {
    auto t0 = Clock::now();
    if (progress) progress->start(uiText(ncmsg::kGenerating));
    Result<HeightMap> surface = sampleHeightMap(objects, s, scan, threads, progress);
    if (!surface.ok()) return surface.status();
    const double sampled = secondsSince(t0);
    auto t1 = Clock::now();
    const HeightMap tip = compensateForTool(*surface, s, kNcSafeSpread);
    const double compensated = secondsSince(t1);
    auto t2 = Clock::now();
    const auto start = out.tellp();
    Status st = writeNcPasses(tip, s, out);
    if (timings) {
        timings->sampling = sampled;
        timings->compensation = compensated;
        timings->writing = secondsSince(t2);
        const auto end = out.tellp();
        timings->bytes = start >= 0 && end >= start ? static_cast<uint64_t>(end - start) : 0;
    }
    return st;
}

// ---- Show NC program ----

const std::vector<DialogField<NcShowSettings>>& NcShowSettings::fields() {
    using A = NcShowSettings;
    // Built once, like the milling fields: a file name, and a scale offering the same preset
    // factors.
    static const auto list = [] {
        std::vector<DialogField<A>> f;
        f.push_back({std::string(uiText(ncmsg::kShowFileLabel)),
                     {},
                     [](A& a, std::string_view t) {
                         a.fileName = std::string(t);
                         return Status{};
                     },
                     [](const A& a) { return a.fileName; }});
        f.push_back(numberField(std::string(uiText(ncmsg::kShowScaleLabel)), &A::scale));
        for (const auto& p : ncScalePresets()) f.back().choices.push_back(formatNumber(p.value));
        return withDefaults(std::move(f));
    }();
    return list;
}

// The scale must be finite and positive, and an empty file name is refused.
Status validate(const NcShowSettings& s) {
    if (!within(s.scale, 0, 1000000.0) || !(s.scale > 0))
        return refused(msg::kPositiveGiven,
                       {Status::textDetail(msg::kNounObjectScale), formatNumber(s.scale)});
    if (s.fileName.empty()) return refused(msg::kNoNcFileName);
    return {};
}

}  // namespace orv

// ---- the hatching program of a slice file ----

namespace orv {

// Checks in order, returning the first failure: a hatch interval from 0.001 to 1000, hatching
// every 1 to 10000 layers, and a positive slice thickness.
Status validate(const MeikoSettings& m) {
    if (!within(m.hatchInterval, 0.001, 1000))
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounHatchingIntervalMm), "0.001",
                                          "1000", formatNumber(m.hatchInterval)});
    if (m.hatchEvery < 1 || m.hatchEvery > 10000)
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounHatchingPerNoOfLayers), "1",
                                          "10000", std::to_string(m.hatchEvery)});
    if (!within(m.sliceThickness, 0, 1000000) || !(m.sliceThickness > 0))
        return refused(msg::kPositiveGiven, {Status::textDetail(msg::kNounSliceThickness),
                                             formatNumber(m.sliceThickness)});
    return {};
}

namespace {

// Tracks whether the tool is cutting. M00 precedes the first cut after a travel and M01 the first
// travel after a cut, so each switch is marked once. A layer's first travel is G02 with the
// height; later travels are G03 with X and Y only.
class MeikoWriter {
  public:
    explicit MeikoWriter(NcOut& out) : out_(out) {}
    void travel(long long x, long long y, bool firstOfLayer, long long z) {
        if (cutting_) out_.put("M01\n");
        cutting_ = false;
        char line[96];
        if (firstOfLayer)
            std::snprintf(line, sizeof line, "G02 %lld %lld %lld\n", x, y, z);
        else
            std::snprintf(line, sizeof line, "G03 %lld %lld\n", x, y);
        out_.put(line);
    }
    void cut(long long x, long long y) {
        if (!cutting_) out_.put("M00\n");
        cutting_ = true;
        char line[64];
        std::snprintf(line, sizeof line, "G01 %lld %lld\n", x, y);
        out_.put(line);
    }
    void finish() {
        if (cutting_) out_.put("M01\n");
        cutting_ = false;
        out_.put("EON\n");
    }

  private:
    NcOut& out_;
    bool cutting_ = false;
};

// One inside stretch of a hatch line, in hatch units along the line, with the boundary edges
// its two ends lie on.
struct HatchSpan {
    // line is the hatch line's index and a and b are its ends along that line, in hatch intervals.
    // edgeA and edgeB identify the boundary edges those ends lie on, and done marks spans already
    // written.
    int line = 0;
    double a = 0, b = 0;  // a < b
    uint64_t edgeA = 0, edgeB = 0;
    bool done = false;
};

}  // namespace

// Writes the box size and slice thickness, then for each layer its contours, followed by hatching
// on every hatchEvery-th layer index. X and Y are written in hundredths of a millimetre from the
// file's minimum corner.
Status writeMeikoProgram(const SliceFile& file, const MeikoSettings& m, std::ostream& out) {
    if (Status e = validate(m); !e.ok()) return e;
    const double mm = file.toMillimetres();
    const double minX = file.extents[0] * mm, maxX = file.extents[1] * mm;
    const double minY = file.extents[2] * mm, maxY = file.extents[3] * mm;
    const double minZ = file.extents[4] * mm, maxZ = file.extents[5] * mm;
    const double h = m.hatchInterval;
    NcOut buffer(out);
    char line[128];
    // The extents are floats: 0.2f - 0.1f is a hair above 0.1, which is no reason for a
    // box 0.01 mm taller.
    auto ceil100 = [](double v) { return static_cast<long long>(std::ceil(100.0 * v - 1e-4)); };
    // Box sizes in hundredths, rounded up with a 1e-4 tolerance: a span of 0.1000000015 gives
    // ceil(10.00000015 - 0.0001) = 10, not 11.
    std::snprintf(line, sizeof line, "BOX %lld %lld %lld\n", ceil100(maxX - minX),
                  ceil100(maxY - minY), ceil100(maxZ - minZ));
    buffer.put(line);
    // Slice thickness in thousandths, rounded half up: 0.1 gives 100.
    std::snprintf(line, sizeof line, "HSL %lld\n",
                  static_cast<long long>(std::floor(1000.0 * m.sliceThickness + 0.5)));
    buffer.put(line);
    auto written = [](double mmFromMin) {
        return static_cast<long long>(std::floor(mmFromMin * 100.0 + 0.5));
    };
    MeikoWriter w(buffer);
    int hatched = 0;
    std::vector<HatchSpan> spans;
    std::vector<std::pair<double, uint64_t>> crossings;
    for (size_t li = 0; li < file.layers.size(); ++li) {
        const SlcLayer& layer = file.layers[li];
        // Empty layers are skipped but still advance the index that hatchEvery tests.
        if (layer.boundaries.empty()) continue;
        const long long z = static_cast<long long>(std::floor(layer.z * mm * 100.0 + 0.5));
        bool first = true;
        for (const SlcBoundary& b : layer.boundaries) {
            if (b.points.empty()) continue;
            auto X = [&](const SlcPoint& p) { return written(p.x * mm - minX); };
            auto Y = [&](const SlcPoint& p) { return written(p.y * mm - minY); };
            // Each boundary starts with a travel to its first point, and only the layer's first
            // travel carries z. Cuts then follow through the remaining points, and an open outline
            // is closed by a cut back to the start.
            w.travel(X(b.points[0]), Y(b.points[0]), first, z);
            first = false;
            for (size_t k = 1; k < b.points.size(); ++k) w.cut(X(b.points[k]), Y(b.points[k]));
            if (!(b.points.back() == b.points.front())) w.cut(X(b.points[0]), Y(b.points[0]));
        }
        if (static_cast<int>(li) % m.hatchEvery != 0) continue;
        // Hatch lines run along X on even hatched layers and along Y on odd ones; the scan
        // works in (along, across) hatch units either way.
        const bool alongY = hatched++ % 2 == 1;
        // hatched counts only layers that get hatching, so direction alternates between them
        // whatever hatchEvery is.
        spans.clear();
        int lo = INT32_MAX, hi = INT32_MIN;
        auto across = [&](const SlcPoint& p) {
            return alongY ? (p.x * mm - minX) / h : (p.y * mm - minY) / h;
        };
        auto along = [&](const SlcPoint& p) {
            return alongY ? (p.y * mm - minY) / h : (p.x * mm - minX) / h;
        };
        for (const SlcBoundary& b : layer.boundaries)
            for (const SlcPoint& p : b.points) {
                const double c = across(p);
                lo = std::min(lo, static_cast<int>(std::ceil(std::max(c, -1e9))));
                hi = std::max(hi, static_cast<int>(std::floor(std::min(c, 1e9))));
            }
        // More than ten million lines on one layer is refused. If the boundaries hold no points,
        // lo stays above hi and no line is scanned.
        if (static_cast<double>(hi) - lo > 1e7)
            return Status::failed(StatusCode::TooLarge, msg::kTooLarge,
                                  {Status::textDetail(msg::kTooManyHatchLines)});
        for (int l = lo; l <= hi; ++l) {
            crossings.clear();
            // Edge ids run across all boundaries of the layer, one per pair of consecutive points
            // plus one skipped after each boundary.
            uint64_t edgeId = 0;
            for (size_t bi = 0; bi < layer.boundaries.size(); ++bi) {
                const auto& pts = layer.boundaries[bi].points;
                for (size_t k = 0; k + 1 < pts.size(); ++k, ++edgeId) {
                    const double c0 = across(pts[k]), c1 = across(pts[k + 1]);
                    // Half open, so a line through a vertex meets one of its two edges.
                    if ((c0 <= l) == (c1 <= l)) continue;
                    const double t = (l - c0) / (c1 - c0);
                    const double a0 = along(pts[k]), a1 = along(pts[k + 1]);
                    crossings.push_back({a0 + t * (a1 - a0), edgeId});
                }
                ++edgeId;
            }
            // Sorted along the line, crossings pair first with second, third with fourth: the
            // even-odd rule for inside. An odd last crossing is left unpaired.
            std::sort(crossings.begin(), crossings.end());
            for (size_t k = 0; k + 1 < crossings.size(); k += 2)
                spans.push_back({l, crossings[k].first, crossings[k + 1].first, crossings[k].second,
                                 crossings[k + 1].second, false});
        }
        // Cut every span once, serpentine: each from the end nearest the tool.
        auto point = [&](int l, double a) {
            const double u = a * h, v = l * h;
            return alongY ? std::pair{written(v), written(u)} : std::pair{written(u), written(v)};
        };
        // Spans are stored by line, then by along position, and next only skips finished spans. It
        // therefore falls back to the earliest unfinished span.
        size_t next = 0;
        bool atB = false;  // the tool is at the current span's b end
        const HatchSpan* cur = nullptr;
        for (size_t count = 0; count < spans.size(); ++count) {
            HatchSpan* pick = nullptr;
            bool fromB = false, joined = false;
            // The tool first prefers a next-line span sharing its current edge, reached without
            // lifting. Failing that, it takes the nearest end within 5 intervals on the next five
            // lines.
            if (cur) {
                const double at = atB ? cur->b : cur->a;
                const uint64_t edge = atB ? cur->edgeB : cur->edgeA;
                // A span of the next line that ends on the same boundary edge: cut along it.
                for (HatchSpan& s : spans) {
                    if (s.done || s.line != cur->line + 1) continue;
                    if (s.edgeA == edge || s.edgeB == edge) {
                        pick = &s;
                        fromB = s.edgeB == edge;
                        joined = true;
                        break;
                    }
                }
                // Otherwise the nearest span end within 5 units on the next 5 lines.
                double best = 5.0;
                for (HatchSpan& s : spans) {
                    if (joined) break;
                    if (s.done || s.line <= cur->line || s.line > cur->line + 5) continue;
                    for (bool endB : {false, true}) {
                        const double d = std::fabs((endB ? s.b : s.a) - at);
                        // With <=, a later end at equal distance replaces an earlier one.
                        if (d <= best) {
                            best = d;
                            pick = &s;
                            fromB = endB;
                        }
                    }
                }
            }
            // With nothing near, the tool travels to the earliest unfinished span and enters it at
            // its a end.
            if (!pick) {
                while (spans[next].done) ++next;
                pick = &spans[next];
                fromB = false;
                joined = false;
            }
            const auto [sx, sy] = point(pick->line, fromB ? pick->b : pick->a);
            const auto [ex, ey] = point(pick->line, fromB ? pick->a : pick->b);
            // A joined span is reached by a cut, so the tool stays down along the boundary edge.
            // Any other span is reached by a travel with no height.
            if (joined)
                w.cut(sx, sy);
            else
                w.travel(sx, sy, false, 0);
            w.cut(ex, ey);
            pick->done = true;
            cur = pick;
            // The tool now stands at the far end of the span it entered.
            atB = !fromB;
        }
    }
    // Closes a final cut with M01 and writes EON once, after all layers.
    w.finish();
    buffer.flush();
    if (!buffer.good()) return Status(StatusCode::CannotWrite);
    return {};
}

}  // namespace orv
