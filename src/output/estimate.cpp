/*
 * Estimates volume and centre of gravity by fitting a grid of cubic cells to the solids' bounding
 * box, letting one SolidEvaluator per worker sample each Y slice's scan intervals, and adding the
 * per-slice sums in slice order through forEachSliceOrdered so any thread count gives the same
 * totals. The other functions build the specific-gravity dialog field, read a typed gravity back
 * and format the result and progress texts from UI strings.
 */
#include "output/estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/ui_strings.h"
#include "model/object_list.h"
#include "output/slice_order.h"

namespace orv {

std::string specificGravityText(const SpecificGravity& g) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%6.3f  [%s]", g.value, std::string(uiText(g.nameId)).c_str());
    return buf;
}

double parseSpecificGravity(std::string_view text) {
    // strtod needs a terminated string and would also accept "inf", "nan" and hex numbers,
    // none of which is a specific gravity.
    std::string s(text);
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return 0.0;
    size_t j = i;
    // A sign must be followed by a digit or '.', which turns away "inf", "nan" and words before
    // strtod sees them; strtod then stops at the first character it cannot use, so "19.300
    // [Gold(24K) 19.3]" gives 19.3. A negative number comes back as is.
    if (s[j] == '+' || s[j] == '-') ++j;
    if (j >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
        return 0.0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str() + i, &end);
    if (end == s.c_str() + i || !std::isfinite(v)) return 0.0;
    return v;
}

const std::vector<DialogField<WeightArgs>>& WeightArgs::fields() {
    // Built once, on the first call: one field whose default is the first list entry and whose
    // choices are all of them.
    static const std::vector<DialogField<WeightArgs>> fields = [] {
        DialogField<WeightArgs> f;
        f.label = std::string(uiText(estimatemsg::kGravityLabel));
        f.defaultValue = specificGravityText(kSpecificGravities[0]);
        // Any text is kept unchanged; it is read as a number only by gravity().
        f.set = [](WeightArgs& a, std::string_view t) {
            a.gravityText = std::string(t);
            return Status{};
        };
        f.get = [](const WeightArgs& a) { return a.gravityText; };
        for (const auto& g : kSpecificGravities) f.choices.push_back(specificGravityText(g));
        return std::vector<DialogField<WeightArgs>>{f};
    }();
    return fields;
}

SolidEstimate estimateSolid(const ObjectList& objects, const EstimateOptions& options,
                            Progress* progress) {
    SolidEstimate result;
    const BoundingBox box = solidBoundingBox(objects, options.scan);
    const float r = options.cell;
    // The negated test also catches a NaN cell; the status stays NothingToDo.
    if (!validSolidBox(box) || !(r > 0.0f) || !std::isfinite(r)) return result;
    result.status = Status{};
    // Counted in double so a huge box cannot overflow before the budget check. Example: 10 mm at
    // 0.05 mm is 200 cells.
    const double nxd = std::ceil((double{box.hi.x} - box.lo.x) / r);
    const double nyd = std::ceil((double{box.hi.y} - box.lo.y) / r);
    const double nzd = std::ceil((double{box.hi.z} - box.lo.z) / r);
    if (!scanGridFits(nyd, nxd, nzd)) {
        result.status = scanGridTooLarge(nyd, nxd, nzd);
        // Reported as counts; a grid this size may not fit an int.
        result.rows = static_cast<int>(std::min(nxd, 2e9));
        result.slices = static_cast<int>(std::min(nyd, 2e9));
        result.runs = nzd;
        return result;
    }
    result.runs = nzd;
    result.rows = static_cast<int>(nxd);
    result.slices = static_cast<int>(nyd);
    // The status is already Ok here, so an empty count reports zero volume.
    if (result.slices < 1 || result.rows < 1) return result;

    const ScanFrame frame = ScanFrame::grid(1, 0, 2, box.lo, {r, r, r}, result.rows);
    auto first = std::make_unique<SolidEvaluator>();
    if (!first->build(objects, frame, options.scan)) {
        // Nothing solid: every slice is empty, but the user still sees the work end.
        reportProgress(progress, 1.0);
        return result;
    }
    // Slices outside the evaluator's range are not sampled.
    const int lastSlice = std::min(result.slices - 1, first->lastSlice());
    const int firstSlice = std::max(0, first->firstSlice());
    const bool centre = options.centre;
    // Every worker is made before any slice is sampled, so the first tree is still
    // unadvanced when the others copy it.
    const SolidEvaluator* prototype = first.get();
    // The first call hands over the evaluator already built; every later one copies it.
    auto makeEvaluator = [&]() -> std::unique_ptr<SolidEvaluator> {
        if (first) return std::move(first);
        auto e = std::make_unique<SolidEvaluator>();
        e->copyFrom(*prototype);
        return e;
    };
    // Each slice's sums on their own; they are added in slice order, so the totals are the
    // same to the last bit whatever the threads.
    struct Sums {
        double length = 0.0, mx = 0.0, my = 0.0, mz = 0.0;
    };
    // Slices outside the range give zero sums but still pass through the ordered add, so progress
    // counts each one. Lengths and moments are in cell units: an interval from run 2 to 5 on row 3
    // of slice 4 adds 3 to length, 9 to mx, 12 to my and 10.5 to mz.
    auto sample = [&](std::unique_ptr<SolidEvaluator>& eval, int i, Sums& out) {
        out = {};
        if (i < firstSlice || i > lastSlice) return;
        eval->advance(i);
        for (int j = eval->firstRow(), last = eval->lastRow(); j <= last; ++j) {
            for (const ScanInterval& iv : eval->intervals(j)) {
                const double d = double{iv.hi.run} - iv.lo.run;
                out.length += d;
                if (centre) {
                    out.mx += d * j;
                    out.my += d * i;
                    out.mz += d * 0.5 * (double{iv.hi.run} + iv.lo.run);
                }
            }
        }
    };
    double length = 0.0, mx = 0.0, my = 0.0, mz = 0.0;
    const double count = static_cast<double>(result.slices);
    const bool finished = forEachSliceOrdered<Sums>(
        result.slices, options.threads, makeEvaluator, sample, [&](int i, const Sums& s) {
            length += s.length;
            mx += s.mx;
            my += s.my;
            mz += s.mz;
            // The progress result goes back to forEachSliceOrdered; a false overall result is
            // reported as cancelled.
            return reportProgress(progress, static_cast<double>(i + 1) / count);
        });
    if (!finished) {
        result.status = Status::cancelled();
        return result;
    }
    const double rd = r;
    result.length = length;
    // length counts cells of r³ each: at r = 0.05 a cell is 0.000125 mm³, so 8 million cells make
    // 1000 mm³.
    result.volume = rd * rd * rd * length;
    // The mean cell index on each axis, scaled by r and added to the box corner; with no length
    // the centre stays at zero.
    if (centre && length > 0.0)
        result.centre = {static_cast<float>(box.lo.x + mx / length * rd),
                         static_cast<float>(box.lo.y + my / length * rd),
                         static_cast<float>(box.lo.z + mz / length * rd)};
    return result;
}

std::string volumeMessage(double volume) {
    char buf[256];
    // %g keeps six significant digits.
    std::snprintf(buf, sizeof buf, "%s = %g cubic %s",
                  std::string(uiText(estimatemsg::kVolume)).c_str(), volume, "mm");
    return buf;
}

std::string weightMessage(double grams) {
    char buf[256];
    // From 1000 g on the figure is in kilograms: 1500 g prints "1.5 kilograms".
    const bool kilo = grams >= 1000.0;
    std::snprintf(buf, sizeof buf, "%s = %g %s", std::string(uiText(estimatemsg::kWeight)).c_str(),
                  kilo ? grams * 0.001 : grams, kilo ? "kilograms" : "grams");
    return buf;
}

std::string centreMessage(const Point3& c) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s\n\n    X = %8.2f\n    Y = %8.2f\n    Z = %8.2f",
                  std::string(uiText(estimatemsg::kCentre)).c_str(), double{c.x}, double{c.y},
                  double{c.z});
    return buf;
}

std::string estimateProgressText(int what) {
    return std::string(uiText(estimatemsg::kEstimating)) + std::string(uiText(what)) + "...";
}

}  // namespace orv
