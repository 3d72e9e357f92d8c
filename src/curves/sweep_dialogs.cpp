/*
 * Turns the values typed into the Extend and Revolve dialogs into numbers the sweep commands can
 * use, and keeps coupled fields consistent as each one changes. ExtendArgs holds three edits, read
 * either as Cartesian components or as a length and two angles; vector() is where they become a
 * Point3, and setPolar converts the shown values so that vector stays put. RevolveArgs couples
 * Number and Degree while Full revolution is ticked, through its setters and drag input. Each
 * fields() list routes typed text through those same setters, and validate checks a finished set
 * of values.
 */
#include "curves/sweep_dialogs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

namespace {

// Multiplying converts degrees to radians; dividing turns atan2 results back into degrees.
constexpr double kDegree = std::numbers::pi / 180.0;
// tan psi is clamped so that psi = +-90 degrees still gives a finite depth.
constexpr double kMaxTan = 99999.0;

// psi tilts the depth against the horizontal component c rather than against the length, so depth
// = c tan psi. Example: L 5, phi 53.13 and psi 63.43 give (3, 4, 6).
Point3 polarVector(double length, double phi, double psi) {
    double t = std::clamp(std::tan(psi * kDegree), -kMaxTan, kMaxTan);
    double c = length * std::cos(phi * kDegree);
    return {static_cast<float>(c), static_cast<float>(length * std::sin(phi * kDegree)),
            static_cast<float>(c * t)};
}

// Inverse of polarVector while x != 0: psi comes from atan2(z, x), so tan psi = z / x and the
// rebuilt depth is x * z / x = z. With x = 0 and z != 0, psi is +-90 and the rebuilt depth is 0.
std::array<double, 3> toPolar(double x, double y, double z) {
    return {std::hypot(x, y), std::atan2(y, x) / kDegree, std::atan2(z, x) / kDegree};
}

// Snaps to the nearest multiple of step: 7.3 with step 2 gives round(3.65) * 2 = 8.
double roundTo(double v, double step) {
    return step > 0.0 ? std::round(v / step) * step : v;
}

bool inCopyRange(int n) {
    return n >= 1 && n <= kMaxSweepCopies;
}

}  // namespace

// ---- ExtendArgs ----

Point3 ExtendArgs::vector() const {
    if (polar) return polarVector(edits[0], edits[1], edits[2]);
    return {static_cast<float>(edits[0]), static_cast<float>(edits[1]),
            static_cast<float>(edits[2])};
}

bool ExtendArgs::setPolar(bool on) {
    // Nothing needs converting when the mode is unchanged.
    if (on == polar) return true;
    if (!on) {
        // Leaving polar entry writes the current vector's components back as the edits, so they
        // still describe the same vector.
        Point3 v = vector();
        edits = {v.x, v.y, v.z};
        polar = false;
        return true;
    }
    std::array<double, 3> p = toPolar(edits[0], edits[1], edits[2]);
    // Polar entry ties the depth to the horizontal component; refuse rather than lose a depth
    // that the horizontal component cannot carry.
    Point3 back = polarVector(p[0], p[1], p[2]);
    // The tolerance grows with the largest magnitude but never drops below 1e-4, so float rounding
    // in polarVector does not refuse a vector it can express.
    double scale = std::max({1.0, std::fabs(edits[0]), std::fabs(edits[1]), std::fabs(edits[2])});
    // Example: (0, 2, 5) is refused, because psi is 90, c is 0 and the rebuilt depth of 0 is off
    // by 5.
    if (std::fabs(back.z - edits[2]) > 1e-4 * scale) return false;
    edits = p;
    polar = true;
    return true;
}

void ExtendArgs::applyDrag(const Point3& worldDelta, const ViewAxes& axes, double gridStep) {
    // axes.axis picks which world component is screen horizontal and vertical; rounding happens
    // before axes.sign is applied.
    double h = roundTo(worldDelta[axes.axis[0]], gridStep) * axes.sign[0];
    double v = roundTo(worldDelta[axes.axis[1]], gridStep) * axes.sign[1];
    if (polar) {
        // A psi of 0 leaves the depth at zero, the same as the Cartesian branch.
        edits = {std::hypot(h, v), std::atan2(v, h) / kDegree, 0.0};
    } else {
        edits = {h, v, 0.0};
    }
}

const std::vector<DialogField<ExtendArgs>>& ExtendArgs::fields() {
    // Built on the first call and then shared by every caller.
    static const std::vector<DialogField<ExtendArgs>> list = [] {
        // i picks the entry of edits that the field reads and writes; polarLabel is passed along
        // so the polar name also reaches the field.
        auto edit = [](std::string label, int i, std::string polarLabel) {
            return DialogField<ExtendArgs>{
                std::move(label),
                {},
                [i](ExtendArgs& a, std::string_view t) -> Status {
                    auto v = parseNumber(t);
                    // Text that does not parse leaves edits untouched and is quoted back in the
                    // refusal.
                    if (!v) return refused(msg::kScriptNotANumber, {std::string(t)});
                    a.edits[i] = *v;
                    return {};
                },
                [i](const ExtendArgs& a) { return formatNumber(a.edits[i]); },
                {std::move(polarLabel)},
                {},
                FieldKind::Number};
        };
        DialogField<ExtendArgs> polarBox{
            "<",
            {},
            [](ExtendArgs& a, std::string_view t) -> Status {
                auto v = parseCheck(t);
                if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                // When setPolar refuses, the mode and the edits stay as they were.
                if (!a.setPolar(*v)) return refused(msg::kPolarNeedsDepth);
                return {};
            },
            [](const ExtendArgs& a) { return std::string(a.polar ? "1" : "0"); },
            {},
            {},
            FieldKind::Check};
        // Extend Number is given the range 1 to kMaxSweepCopies; the edits follow in index order,
        // then the polar check box.
        return withDefaults<ExtendArgs>(
            {within(integerField("Extend Number", &ExtendArgs::extendNumber), 1, kMaxSweepCopies),
             edit("--", 0, "/"), edit("|", 1, "<"), edit("+", 2, ">"), polarBox});
    }();
    return list;
}

Status validate(const ExtendArgs& args) {
    if (!inCopyRange(args.extendNumber))
        return refused(msg::kWholeNumberRange, {Status::textDetail(msg::kNounExtendNumber), "1",
                                                std::to_string(kMaxSweepCopies)});
    // The edits are checked before conversion, so a NaN or an infinity is reported as a bad value
    // and not as a vector that is too long.
    for (double e : args.edits)
        if (!std::isfinite(e))
            return refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounExtendVector)});
    // Finite edits can still overflow when narrowed to float: an edit of 1e39 passes the check
    // above, becomes infinite in vector() and is refused as too long.
    Point3 v = args.vector();
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return refused(msg::kExtendTooLong);
    return {};
}

// ---- RevolveArgs ----

void RevolveArgs::setNumber(int n) {
    number = n;
    // A Number of 0 would divide by zero. Example: Number 6 writes Degree 60.
    if (fullRevolution && n != 0) degree = 360.0 / n;
}

void RevolveArgs::setDegree(double d) {
    degree = d;
    if (fullRevolution && std::fabs(d) >= 0.001) {
        // Truncates toward zero: Degree 50 gives 7.2 and then 7, and Degree -90 gives -4, which
        // validate refuses. The clamp keeps the cast within int.
        double n = std::trunc(360.0 / d);
        number = static_cast<int>(std::clamp(n, -1e9, 1e9));
    }
}

bool RevolveArgs::applyDrag(double turnDegrees) {
    if (!std::isfinite(turnDegrees)) return false;
    // fmod keeps the sign of the turn, so the two steps below fold only values past half a turn:
    // 350 becomes -10, and -190 becomes 170.
    double a = std::fmod(turnDegrees, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    if (std::fabs(a) < 1.0) return false;
    clockwise = a < 0.0;
    degree = std::fabs(a);
    if (fullRevolution) {
        // Rounds to the nearest whole copy count: a turn of 100 gives int(3.6 + 0.5) = 4, so
        // Degree becomes 90 and Number 4. Degree lies in [1, 180], so g lies in [2, 360] and is
        // never 0.
        int g = static_cast<int>(360.0 / degree + 0.5);
        degree = 360.0 / g;
        number = g;
    }
    return true;
}

const std::vector<DialogField<RevolveArgs>>& RevolveArgs::fields() {
    static const std::vector<DialogField<RevolveArgs>> list = [] {
        // Number is an integer field with the range 1 to kMaxSweepCopies, and typed values couple
        // through setNumber.
        DialogField<RevolveArgs> num{"Number",
                                     {},
                                     [](RevolveArgs& a, std::string_view t) -> Status {
                                         auto v = parseInteger(t);
                                         if (!v)
                                             return refused(msg::kNotAWholeNumber,
                                                            {std::string(t)});
                                         a.setNumber(*v);
                                         return {};
                                     },
                                     [](const RevolveArgs& a) { return std::to_string(a.number); },
                                     {},
                                     {},
                                     FieldKind::Integer,
                                     1,
                                     kMaxSweepCopies};
        // Degree is offered from -360 to 360 with a degree sign, and typed values couple through
        // setDegree.
        DialogField<RevolveArgs> deg{"Degree",
                                     {},
                                     [](RevolveArgs& a, std::string_view t) -> Status {
                                         auto v = parseNumber(t);
                                         if (!v)
                                             return refused(msg::kScriptNotANumber,
                                                            {std::string(t)});
                                         a.setDegree(*v);
                                         return {};
                                     },
                                     [](const RevolveArgs& a) { return formatNumber(a.degree); },
                                     {},
                                     {},
                                     FieldKind::Number,
                                     -360.0,
                                     360.0,
                                     "\u00b0"};
        return withDefaults<RevolveArgs>(
            {num, deg, checkField("Full revolution", &RevolveArgs::fullRevolution),
             checkField("Clockwise", &RevolveArgs::clockwise)});
    }();
    return list;
}

Status validate(const RevolveArgs& args) {
    // Only the range of Number and the finiteness of Degree are checked here.
    if (!inCopyRange(args.number))
        return refused(msg::kWholeNumberRange, {Status::textDetail(msg::kNounNumber), "1",
                                                std::to_string(kMaxSweepCopies)});
    if (!std::isfinite(args.degree))
        return refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounDegree)});
    return {};
}

}  // namespace orv
