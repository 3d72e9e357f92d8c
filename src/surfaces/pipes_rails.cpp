/*
 * Builds pipe and rail surfaces as CV nets in which row i comes from CV i of a path or of the
 * first rail, and the columns are a section's CVs. Both kinds first read section curves into local
 * coordinates through SectionAxes, or use the unit circle. A pipe blends its sections row by row
 * and passes the rows to sweepAlongPath to be placed. A rail scales each row to a 0..1 across span
 * and an anchored height, then places it between rail points A and B, with height taken from a
 * target point or an up direction built from the rails. finishNet fills the new SurfaceObject with
 * row flags from the path or rail and column flags from the section, and the make functions add it
 * and turn the used paths or rails into removed curves.
 */
#include "surfaces/pipes_rails.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "curves/curve_kinds.h"
#include "kernel/bspline.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/path_sweep.h"

namespace orv {

namespace {

// A rail row narrower than this is not scaled across; a section lower than this keeps the
// across scale in height.
constexpr float kFlatExtent = 0.00001f;
// Below this in every component the rails give no up direction.
constexpr float kNoUp = 0.0001f;
// Twice the loop's area below this: the CVs' average stands for its centre.
constexpr double kNoLoopArea = 0.001;

// A point with only the given axis coordinate set: axisPoint(2, -1) is (0, 0, -1). The rail code
// uses it both for signed unit axes and for keeping a single coordinate of a CV.
Point3 axisPoint(int axis, float value) {
    Point3 p{};
    p[axis] = value;
    return p;
}

// Row flags come from the path or first rail, because row i of the net belongs to its CV i.
void copyRowFields(SurfaceObject& s, const CurveObject& c) {
    s.rowFreeStart = c.freeStart;
    s.rowFreeEnd = c.freeEnd;
    s.rowClosed = c.closed;
    s.rowResolution = c.resolution;
}

// Column flags come from the section, whose CVs make the columns.
void copyColumnFields(SurfaceObject& s, const LocalSection& sec) {
    s.columnFreeStart = sec.freeStart;
    s.columnFreeEnd = sec.freeEnd;
    s.columnClosed = sec.closed;
    s.columnResolution = sec.resolution;
}

// The orientation is computed from s.cvs after setCvs and reads the row and column closed flags,
// so callers copy those flags in before calling this.
void finishNet(SurfaceObject& s, std::vector<Point3> net, int rows, int columns) {
    s.setCvs(std::move(net));
    s.rows = static_cast<uint32_t>(rows);
    s.columns = static_cast<uint32_t>(columns);
    s.orientation = netOrientation(s.cvs, rows, columns, s.rowClosed != 0, s.columnClosed != 0);
}

// Option texts for the dialogs' choice fields, each paired with the value it selects; the numbers
// in kRailChoices are the RailArgs::rail indexes that railCount and railMode read.
const std::vector<std::pair<std::string, PipeSectionKind>> kPipeSections = {
    {"One section", PipeSectionKind::One},
    {"Two sections", PipeSectionKind::Two},
    {"Circular section", PipeSectionKind::Circular}};

const std::vector<std::pair<std::string, int>> kRailChoices = {{"Vertical", 0},
                                                               {"Horizontal", 1},
                                                               {"Loop (world origin)", 2},
                                                               {"Loop (loop center)", 3},
                                                               {"Scale", 4},
                                                               {"Semi-scale", 5},
                                                               {"3 Rails", 6},
                                                               {"4 Rails", 7}};

const std::vector<std::pair<std::string, RailSectionKind>> kRailSections = {
    {"Single", RailSectionKind::Single},
    {"Dual", RailSectionKind::Dual},
    {"Mirror", RailSectionKind::Mirror},
    {"Multiple", RailSectionKind::Multiple},
    {"Circular", RailSectionKind::Circular}};

// The "Diameter" and "Radius" fields both write the one stored diameter. Typing 3 into Radius
// stores diameter 6 with Size::Radius, and the field shows 6 / 2 = 3 again, so the field used last
// decides which unit validate reports in.
DialogField<PipeArgs> pipeSizeField(const char* label, PipeArgs::Size size) {
    const double toDiameter = size == PipeArgs::Size::Radius ? 2.0 : 1.0;
    return {label,
            {},
            [size, toDiameter](PipeArgs& a, std::string_view t) -> Status {
                auto v = parseNumber(t);
                // Text that is not a number is refused with the text quoted, and the arguments
                // stay unchanged.
                if (!v) return refused(msg::kScriptNotANumber, {std::string(t)});
                a.size = size;
                a.diameter = *v * toDiameter;
                return {};
            },
            [toDiameter](const PipeArgs& a) { return formatNumber(a.diameter / toDiameter); }};
}

// A button only selects. "1" sets this section kind, "0" is accepted and changes nothing, and the
// shown value is "1" just for the kind currently chosen.
DialogField<PipeArgs> pipeButton(const std::string& label, PipeSectionKind kind) {
    return {label,
            {},
            [kind](PipeArgs& a, std::string_view t) -> Status {
                auto v = parseCheck(t);
                if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                if (*v) a.section = kind;
                return {};
            },
            [kind](const PipeArgs& a) { return std::string(a.section == kind ? "1" : "0"); }};
}

// Rail neighbours: the row itself at an open end, the wrapped one on a closed rail.
int neighbour(int i, int step, int n, bool closed) {
    const int j = i + step;
    if (j >= 0 && j < n) return j;
    // Only one step past an end is wrapped. On a closed rail of 5 rows, row 0 with step -1 gives
    // (-1 + 5) % 5 = 4; on an open rail it gives row 0 again, so differences at the ends become
    // one-sided.
    return closed ? (j + n) % n : i;
}

// Any unit vector perpendicular to x.
Point3 perpendicularTo(const Point3& x) {
    // Crossing with the world axis on which x is smallest keeps the two far from parallel. For x =
    // (0, 0.2, 1) this picks (1, 0, 0) and gives (0, 1, -0.2) before normalising.
    const float ax = std::fabs(x.x), ay = std::fabs(x.y), az = std::fabs(x.z);
    const Point3 other = ax <= ay && ax <= az ? Point3{1, 0, 0}
                         : ay <= az           ? Point3{0, 1, 0}
                                              : Point3{0, 0, 1};
    Point3 p = normalize(cross(x, other));
    // World Z is returned whenever the normalised cross product is not near unit length, which
    // covers a zero x.
    return dot(p, p) > 0.5f ? p : Point3{0, 0, 1};
}

}  // namespace

// ---- Views and sections ----

SweepView sweepViewFrom(const Matrix4& V) {
    SweepView s;
    // Column 0 of the rotation is the screen's right direction and column 2 its depth; both are
    // renormalised, and the nearest world axes come from dominantAxes.
    s.horizontal = normalize({V(0, 0), V(1, 0), V(2, 0)});
    s.depth = normalize({V(0, 2), V(1, 2), V(2, 2)});
    s.axes = dominantAxes(V);
    return s;
}

SweepView sweepViewFrom(const ViewAxes& axes) {
    SweepView s;
    s.axes = axes;
    // Without a rotation the directions are the signed world axes themselves, so a view whose
    // depth axis is Y with sign -1 gets depth (0, -1, 0).
    s.horizontal = axisPoint(axes.axis[0], float(axes.sign[0]));
    s.depth = axisPoint(axes.axis[2], float(axes.sign[2]));
    return s;
}

SectionAxes sectionAxes(std::span<const Point3> cvs, int zeroAreaNormal) {
    // The polygon's area vector is accumulated in double. Component a is twice the signed area of
    // the CVs projected onto the plane normal to world axis a, with the last CV joined back to the
    // first.
    double area[3] = {0, 0, 0};
    const size_t n = cvs.size();
    for (size_t k = 0; k < n; ++k) {
        const Point3& p = cvs[k];
        const Point3& q = cvs[(k + 1) % n];
        area[0] += double(p.y) * q.z - double(p.z) * q.y;
        area[1] += double(p.z) * q.x - double(p.x) * q.z;
        area[2] += double(p.x) * q.y - double(p.y) * q.x;
    }
    // The >= comparison below lets a later axis win a tie. A square in the XY plane has only
    // area[2] nonzero, so n = 2, u = 0 and v = 1.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(area[a]) >= std::fabs(area[axis])) axis = a;
    // An all-zero area (collinear CVs, one CV or none) falls back to the caller's normal, clamped
    // to a valid axis. With no CVs the loop above never runs, so the modulo by n is not reached.
    if (area[axis] == 0.0) axis = std::clamp(zeroAreaNormal, 0, 2);
    SectionAxes s;
    s.n = axis;
    // u and v are the two remaining axes in increasing order: n = 1 gives u = 0 and v = 2.
    s.u = axis == 0 ? 1 : 0;
    s.v = axis == 2 ? 1 : 2;
    return s;
}

std::vector<Point3> unitCircleSection() {
    // Six CVs 60 degrees apart in the z = 0 plane, at the distance ringCvFactor gives for that
    // angle, so the closed curve runs through radius 1.
    const double rho = ringCvFactor(std::numbers::pi / 3.0);
    std::vector<Point3> c(6);
    for (int k = 0; k < 6; ++k) {
        const double a = k * std::numbers::pi / 3.0;
        c[size_t(k)] = {float(rho * std::cos(a)), float(rho * std::sin(a)), 0.0f};
    }
    return c;
}

bool sameSectionShape(const CurveObject& a, const CurveObject& b) {
    // Flags are compared as booleans, so any nonzero value counts as set; CV positions and
    // resolution are not compared.
    return a.cvCount() == b.cvCount() && (a.closed != 0) == (b.closed != 0) &&
           (a.freeStart != 0) == (b.freeStart != 0) && (a.freeEnd != 0) == (b.freeEnd != 0);
}

bool sameRailShape(const CurveObject& a, const CurveObject& b) {
    return sameSectionShape(a, b);
}

// ---- Pipe ----

const std::vector<DialogField<PipeArgs>>& PipeArgs::fields() {
    // Built once on the first call and shared. The three buttons write the same member as the
    // choice, and Diameter and Radius write the same diameter.
    static const auto list = withDefaults<PipeArgs>({
        choiceField("Section", &PipeArgs::section, kPipeSections),
        pipeButton("One section", PipeSectionKind::One),
        pipeButton("Two sections", PipeSectionKind::Two),
        pipeButton("Circular section", PipeSectionKind::Circular),
        radioField("Horizontal piping", &PipeArgs::verticalPiping, false, true),
        radioField("Vertical piping", &PipeArgs::verticalPiping, true, false),
        pipeSizeField("Diameter", Size::Diameter),
        pipeSizeField("Radius", Size::Radius),
    });
    return list;
}

Status validate(const PipeArgs& args) {
    // Diameters that are not finite, not positive or over 1e6 are refused. The message quotes the
    // limit in the unit last typed, half of 1e6 for a radius.
    if (!std::isfinite(args.diameter) || args.diameter <= 0.0 || args.diameter > 1e6)
        return args.size == PipeArgs::Size::Radius
                   ? refused(msg::kPositiveAtMost,
                             {Status::textDetail(msg::kNounRadiusLower), "500000"})
                   : refused(msg::kPositiveAtMost,
                             {Status::textDetail(msg::kNounDiameterLower), "1000000"});
    return {};
}

LocalSection pipeSection(const CurveObject& first, const CurveObject* second,
                         const SectionAxes& axes) {
    LocalSection s;
    // Without a second section both blends read the first, so every pipe row has the same shape.
    const CurveObject& other = second ? *second : first;
    // Each world CV becomes (p[u], p[v], p[n]) in local coordinates. pipeNet accepts the result
    // only if both sections have the same CV count.
    for (const Point3& p : first.cvs) s.first.push_back(axes.local(p));
    for (const Point3& p : other.cvs) s.second.push_back(axes.local(p));
    // The column fields follow the first section only.
    s.freeStart = first.freeStart;
    s.freeEnd = first.freeEnd;
    s.closed = first.closed;
    s.resolution = first.resolution;
    return s;
}

LocalSection circularPipeSection(const PipeArgs& args) {
    LocalSection s;
    // The circle is stored at radius 1 and sized through scale, which pipeNet multiplies into
    // every row; free ends stay 0 and resolution keeps its default.
    s.first = s.second = unitCircleSection();
    s.closed = 1;
    s.scale = static_cast<float>(args.radius());
    return s;
}

std::unique_ptr<SurfaceObject> pipeNet(const CurveObject& path, const LocalSection& section,
                                       const SweepView& view) {
    // U rows come from the path CVs and V columns from the section CVs.
    const int U = path.cvCount();
    const int V = static_cast<int>(section.first.size());
    // U must be at least 2 because t divides by U - 1.
    if (U < 2 || V < 1 || section.second.size() != section.first.size()) return nullptr;
    std::vector<Point3> rows(static_cast<size_t>(U) * V);
    for (int i = 0; i < U; ++i) {
        // t runs 0..1 over the path. With U = 3 the rows get t = 0, 0.5 and 1, so the first
        // section sits at the start and the second at the end.
        const float t = float(i) / float(U - 1);
        for (int j = 0; j < V; ++j)
            rows[size_t(i) * V + j] = section.scale * ((1.0f - t) * section.first[size_t(j)] +
                                                       t * section.second[size_t(j)]);
    }
    auto s = std::make_unique<SurfaceObject>();
    copyRowFields(*s, path);
    copyColumnFields(*s, section);
    // The rows are U * V to match the path's U CVs, which sweepAlongPath requires, and each row is
    // placed by its CV's frame.
    finishNet(*s, sweepAlongPath(rows, V, path.cvs, path.closed != 0, view.depth, view.horizontal),
              U, V);
    return s;
}

SurfaceResult makePipes(Document& doc, const LocalSection& section, const SweepView& view) {
    SurfaceResult result;
    std::vector<CurveObject*> paths;
    ObjectList::Cursor cursor;
    while (ModelObject* o = doc.objects().nextObject(cursor, objstate::kPicked, kClassCurve))
        paths.push_back(static_cast<CurveObject*>(o));
    // The order of the picked curves decides the order of result.surfaces.
    for (CurveObject* path : paths) {
        std::unique_ptr<SurfaceObject> s = pipeNet(*path, section, view);
        // A path of fewer than 2 CVs, or a section of unequal halves, gives no net, and that curve
        // is not touched.
        if (!s) continue;
        result.surfaces.push_back(static_cast<SurfaceObject*>(doc.addObject(std::move(s), true)));
        // The path is recorded with the document before its state turns into a removed curve; the
        // surface keeps no link to it.
        doc.record(path, RecordType::StateChanged);
        path->state = objstate::kRemovedCurve;
    }
    return result;
}

// ---- Rail ----

int RailArgs::railCount() const {
    // Indexed by RailArgs::rail: the four single-rail choices use 1 rail, Scale and Semi-scale use
    // 2, then 3 and 4. The clamp keeps an unvalidated value inside the table.
    static constexpr int kCounts[8] = {1, 1, 1, 1, 2, 2, 3, 4};
    return kCounts[std::clamp(rail, 0, 7)];
}

int RailArgs::railMode() const {
    // Mode per rail choice: 0 for Horizontal and Semi-scale; 1 for Vertical, Scale, 3 Rails and 4
    // Rails; 2 and 3 for the loops about the world origin and the loop centre.
    static constexpr int kModes[8] = {1, 0, 2, 3, 1, 0, 1, 1};
    return kModes[std::clamp(rail, 0, 7)];
}

int RailArgs::fixedSectionCount() const {
    // -1 for Multiple means the count is not fixed, and railNet checks the sections against
    // positions instead.
    switch (section) {
        case RailSectionKind::Single:
            return 1;
        case RailSectionKind::Dual:
        case RailSectionKind::Mirror:
            return 2;
        case RailSectionKind::Circular:
            return 0;
        case RailSectionKind::Multiple:
            break;
    }
    return -1;
}

const std::vector<DialogField<RailArgs>>& RailArgs::fields() {
    static const auto list = withDefaults<RailArgs>({
        choiceField("Rail", &RailArgs::rail, kRailChoices),
        choiceField("Section", &RailArgs::section, kRailSections),
        integerField("Section Extent", &RailArgs::extent),
    });
    return list;
}

Status validate(const RailArgs& args) {
    // The ranges match the tables: eight rail choices and twelve extent buttons.
    if (args.rail < 0 || args.rail > 7) return refused(msg::kRailChoice);
    if (args.extent < 0 || args.extent > 11)
        return refused(msg::kWholeNumberRange,
                       {Status::textDetail(msg::kNounSectionExtent), "0", "11"});
    return {};
}

std::vector<Point3> railSectionRows(const RailArgs& args, int U,
                                    std::span<const std::vector<Point3>> sections,
                                    std::span<const int> positions) {
    // No rows or no sections give an empty result. V comes from the first section, and every other
    // section is read at that length.
    if (U < 1 || sections.empty()) return {};
    const size_t V = sections[0].size();
    std::vector<Point3> rows(size_t(U) * V);
    auto row = [&](int i) { return std::span<Point3>(rows).subspan(size_t(i) * V, V); };
    // blend writes row i as a + t (b - a): t = 0 copies a and t = 1 copies b.
    auto blend = [&](int i, const std::vector<Point3>& a, const std::vector<Point3>& b, float t) {
        auto r = row(i);
        for (size_t j = 0; j < V; ++j) r[j] = a[j] + t * (b[j] - a[j]);
    };
    const std::vector<Point3>& s1 = sections[0];
    // With only one section, s2 falls back to s1, so Dual and Mirror then give constant rows.
    const std::vector<Point3>& s2 = sections.size() > 1 ? sections[1] : sections[0];
    switch (args.section) {
        case RailSectionKind::Single:
        case RailSectionKind::Circular:
            // Single and Circular copy the one section into every row.
            for (int i = 0; i < U; ++i) blend(i, s1, s1, 0.0f);
            break;
        case RailSectionKind::Dual:
            // Dual runs from the first section to the second over the whole rail; a one-row rail
            // gets the first.
            for (int i = 0; i < U; ++i) blend(i, s1, s2, U > 1 ? float(i) / float(U - 1) : 0.0f);
            break;
        case RailSectionKind::Mirror: {
            // Mirror blends first to second over the first half, then copies those rows backwards
            // onto the second half. U = 5 gives H = 3 rows at t = 0, 0.5 and 1; row 0 then goes to
            // row 4 and row 1 to row 3, so the second section sits in the middle.
            const int H = (U + 1) / 2;
            for (int i = 0; i < H; ++i) blend(i, s1, s2, H > 1 ? float(i) / float(H - 1) : 0.0f);
            for (int j = 0; j < U / 2; ++j) std::ranges::copy(row(j), row(U - 1 - j).begin());
            break;
        }
        case RailSectionKind::Multiple: {
            // Each pair of neighbouring positions bounds one blend. Positions 0, 2, 4 on U = 5
            // give rows 0 and 1 from section 0 toward section 1 at t = 0 and 0.5, rows 2 and 3
            // from section 1 toward section 2, and row 4 set to the last section below.
            const size_t q = std::min(sections.size(), positions.size());
            if (q == 0) return {};
            for (size_t j = 0; j + 1 < q; ++j) {
                const int k0 = positions[j], k1 = positions[j + 1];
                // r < U keeps positions past the rail's end from writing outside the rows.
                for (int r = k0; r < k1 && r < U; ++r)
                    blend(r, sections[j], sections[j + 1], float(r - k0) / float(k1 - k0));
            }
            blend(U - 1, sections[q - 1], sections[q - 1], 0.0f);
            break;
        }
    }
    return rows;
}

std::unique_ptr<SurfaceObject> railNet(const RailArgs& args, const RailInputs& in,
                                       const SweepView& view, Status* error) {
    // Every refusal returns null and, when the caller passed a Status, stores the reason there.
    auto fail = [&](int why) -> std::unique_ptr<SurfaceObject> {
        if (error) *error = refused(why);
        return nullptr;
    };
    // The checks run in order: choices, rail count, rail shapes, CV count, section presence and
    // count, section shapes, then Multiple's positions. The first failure is the one reported.
    if (!validate(args).ok()) return fail(msg::kRailValues);
    // The rail count is at least 1 for every choice, so in.rails[0] exists below.
    if (int(in.rails.size()) != args.railCount()) return fail(msg::kRailCount);
    const CurveObject& first = *in.rails[0];
    for (const CurveObject* r : in.rails)
        if (!sameRailShape(first, *r)) return fail(msg::kRailsDiffer);
    const int U = first.cvCount();
    if (U < 1) return fail(msg::kRailNoCvs);
    const bool circular = args.section == RailSectionKind::Circular;
    if (!circular && in.sections.empty()) return fail(msg::kRailNoSection);
    const int fixed = args.fixedSectionCount();
    // Circular (0) and Multiple (-1) skip this count check.
    if (fixed > 0 && int(in.sections.size()) != fixed) return fail(msg::kRailSectionCount);
    for (const CurveObject* s : in.sections)
        if (!sameSectionShape(*in.sections[0], *s)) return fail(msg::kRailSectionsDiffer);
    if (args.section == RailSectionKind::Multiple) {
        // Multiple needs one position per section, the first at rail CV 0 and the last at CV U -
        // 1, strictly increasing, so railSectionRows writes every row.
        if (in.positions.size() != in.sections.size() || in.positions.front() != 0 ||
            in.positions.back() != U - 1)
            return fail(msg::kRailSectionEnds);
        for (size_t j = 1; j < in.positions.size(); ++j)
            if (in.positions[j] <= in.positions[j - 1]) return fail(msg::kRailSectionOrder);
    }

    // Local section rows.
    LocalSection columnFields;
    std::vector<std::vector<Point3>> local;
    // The circular section is the closed unit circle; its other column fields keep LocalSection's
    // defaults.
    if (circular) {
        local.push_back(unitCircleSection());
        columnFields.closed = 1;
    } else {
        const CurveObject& s0 = *in.sections[0];
        if (s0.cvCount() < 1) return fail(msg::kRailSectionNoCvs);
        // The local axes come from the first section and are used for all sections. A section with
        // no area takes the view's depth axis as its normal.
        SectionAxes axes = sectionAxes(s0.cvs, view.axes.axis[2]);
        // across() == 1 exchanges which in-plane axis runs across the rails and which gives
        // height.
        if (args.across() == 1) std::swap(axes.u, axes.v);
        for (const CurveObject* s : in.sections) {
            local.emplace_back();
            for (const Point3& p : s->cvs) local.back().push_back(axes.local(p));
        }
        columnFields.freeStart = s0.freeStart;
        columnFields.freeEnd = s0.freeEnd;
        columnFields.closed = s0.closed;
        columnFields.resolution = s0.resolution;
    }
    // A row's local x will become the across direction and its y the height.
    const int V = int(local[0].size());
    std::vector<Point3> rows = railSectionRows(args, U, local, in.positions);

    // Normalise each row across to 0..1 from its anchor.
    const int mode = args.railMode(), railCount = args.railCount();
    const int c = args.anchorHeight();
    const int res = std::clamp(int(columnFields.resolution), 1, kMaxEvaluationResolution);
    // Each row is evaluated as a curve at the column resolution, clamped to
    // 1..kMaxEvaluationResolution, and its x,y bounding box is taken from those points, so the
    // anchors follow the drawn curve rather than only the CVs. If no points come back, the CVs
    // themselves are used.
    for (int i = 0; i < U; ++i) {
        Point3* r = rows.data() + size_t(i) * V;
        PointArray pts = curvePoints(r, V, columnFields.freeStart != 0, columnFields.freeEnd != 0,
                                     columnFields.closed != 0, res);
        if (pts.empty()) pts.assign(r, r + V);
        float lo[2] = {pts[0].x, pts[0].y}, hi[2] = {pts[0].x, pts[0].y};
        for (const Point3& p : pts)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        // g is the across anchor (left edge or centre) and h the height anchor (bottom, centre or
        // top). A row spanning x = 2..6 anchored at the left gets g = 2, w = 4 and acrossScale
        // 0.25, so x = 4 maps to 0.5; across 0..1 later runs from rail A to rail B.
        const float g = args.anchorAcross() == 0 ? lo[0] : (lo[0] + hi[0]) / 2;
        const float h = c == 0 ? lo[1] : c == 1 ? (lo[1] + hi[1]) / 2 : hi[1];
        const float w = hi[0] - lo[0];
        // A row narrower than kFlatExtent is only shifted, not scaled.
        const float acrossScale = w > kFlatExtent ? 1.0f / w : 1.0f;
        // By default the height takes the across scale, which keeps the section's proportions.
        float l = acrossScale;
        // The loops and Semi-scale keep the section's height in its own units instead.
        if ((railCount == 1 && mode >= 2) || (railCount == 2 && mode == 0)) l = 1.0f;
        // With 3 or 4 rails the height is normalised to 0..1 by its own extent. Anchored at the
        // top (c = 2) the scale is negated, so y = hi maps to 0 and y = lo maps to 1.
        if (railCount >= 3) {
            const float height = hi[1] - lo[1];
            if (height > kFlatExtent) l = 1.0f / height;
            if (c == 2) l = -l;
        }
        // z is dropped because the placement reads only x and y.
        for (int j = 0; j < V; ++j) r[j] = {(r[j].x - g) * acrossScale, (r[j].y - h) * l, 0.0f};
    }

    // The rails the placement works between.
    std::vector<Point3> A, B, C, D4;
    // A and B are the two ends of each row's across span, C a height target and D4 the fourth
    // rail. The single-rail modes build A, B and C from the one rail's CVs.
    const std::vector<Point3>& P = first.cvs;
    if (railCount == 1) {
        A.resize(size_t(U));
        B.resize(size_t(U));
        C.resize(size_t(U));
        if (mode <= 1) {
            // Horizontal (mode 0) uses the view's first axis as E and its second as F; Vertical
            // exchanges them. A keeps only the CV's E coordinate and B adds its F coordinate, so B
            // - A lies along world axis F with the CV's F value as its length. C sits on the depth
            // axis at that value, carrying the depth sign.
            const int E = view.axes.axis[mode == 0 ? 0 : 1], F = view.axes.axis[mode == 0 ? 1 : 0];
            const int D = view.axes.axis[2];
            const float sign = view.axes.sign[2] < 0 ? -1.0f : 1.0f;
            for (int k = 0; k < U; ++k) {
                A[size_t(k)] = axisPoint(E, P[size_t(k)][E]);
                B[size_t(k)] = A[size_t(k)];
                B[size_t(k)][F] = P[size_t(k)][F];
                C[size_t(k)] = axisPoint(D, sign * P[size_t(k)][F]);
            }
        } else {
            // The loops work in the plane across the view's depth axis D, with E and F the next
            // two axes taken cyclically.
            const int D = view.axes.axis[2], E = (D + 1) % 3, F = (D + 2) % 3;
            Point3 centre{};
            if (mode == 3) {
                // Mode 3 centres on the loop's area centroid, built from a fan of triangles from
                // CV 0, each adding its doubled signed area times its centroid. A square of side 2
                // from (0, 0) gives area2 = 8 and centre (1, 1).
                double area2 = 0, cx = 0, cy = 0, ax = 0, ay = 0;
                for (int k = 0; k < U; ++k) {
                    ax += P[size_t(k)][E];
                    ay += P[size_t(k)][F];
                }
                for (int k = 1; k + 1 < U; ++k) {
                    const double x0 = P[0][E], y0 = P[0][F];
                    const double x1 = P[size_t(k)][E] - x0, y1 = P[size_t(k)][F] - y0;
                    const double x2 = P[size_t(k) + 1][E] - x0, y2 = P[size_t(k) + 1][F] - y0;
                    const double a2 = x1 * y2 - x2 * y1;
                    area2 += a2;
                    cx += a2 * (x0 + P[size_t(k)][E] + P[size_t(k) + 1][E]) / 3.0;
                    cy += a2 * (y0 + P[size_t(k)][F] + P[size_t(k) + 1][F]) / 3.0;
                }
                // A loop of almost no area (|area2| up to kNoLoopArea) uses the CVs' average
                // instead. Mode 2 leaves the centre at the world origin.
                if (std::fabs(area2) > kNoLoopArea) {
                    centre[E] = float(cx / area2);
                    centre[F] = float(cy / area2);
                } else {
                    centre[E] = float(ax / U);
                    centre[F] = float(ay / U);
                }
            }
            // C is a unit step along D, negated when D is Y. B is the CV with its D coordinate
            // dropped, so the across span runs from the centre out to each CV.
            const Point3 height = axisPoint(D, D == 1 ? -1.0f : 1.0f);
            for (int k = 0; k < U; ++k) {
                A[size_t(k)] = centre;
                B[size_t(k)] = {};
                B[size_t(k)][E] = P[size_t(k)][E];
                B[size_t(k)][F] = P[size_t(k)][F];
                C[size_t(k)] = height;
            }
        }
    } else {
        // With several rails their CVs are used directly; sameRailShape has already made their
        // counts equal to U.
        A = in.rails[0]->cvs;
        B = in.rails[1]->cvs;
        if (railCount >= 3) C = in.rails[2]->cvs;
        if (railCount == 4) D4 = in.rails[3]->cvs;
    }

    // Placement.
    const bool closedRail = first.closed != 0;
    // For each row, x = B - A spans across and o = A is the origin; an up direction is found from
    // how the rails run and spread, and then the height vector z is chosen.
    std::vector<Point3> net(size_t(U) * V);
    for (int i = 0; i < U; ++i) {
        const size_t k = size_t(i);
        const Point3 x = B[k] - A[k];
        Point3 o = A[k];
        const float w = length(x);
        const size_t im = size_t(neighbour(i, -1, U, closedRail));
        const size_t ip = size_t(neighbour(i, 1, U, closedRail));
        // s is the backward difference along the rails (previous minus next), summed over A and B.
        // r is the across vector smoothed with weights 1, 4, 1 over the neighbours, and their
        // cross product is the strip's normal at this row. At an open end the missing neighbour is
        // the row itself, and a one-row rail gets s = 0 and no up here.
        const Point3 s = (A[im] - A[ip]) + (B[im] - B[ip]);
        const Point3 r = (B[im] + 4.0f * B[k] + B[ip]) - (A[im] + 4.0f * A[k] + A[ip]);
        Point3 up{};
        if (dot(s, s) > 0.0f && dot(r, r) > 0.0f) up = normalize(cross(s, r));
        // With three rails and a height anchor that is not centred, up becomes the part of the
        // direction to C that is perpendicular to x, (x × (C - o)) × x. If that vanishes, the
        // strip normal stays.
        if (railCount == 3 && c != 1) {
            const Point3 toC = normalize(cross(cross(x, C[k] - o), x));
            if (!(std::fabs(toC.x) < kNoUp && std::fabs(toC.y) < kNoUp && std::fabs(toC.z) < kNoUp))
                up = toC;
        }
        // When there is still no usable up, any direction perpendicular to x is used.
        if (std::fabs(up.x) < kNoUp && std::fabs(up.y) < kNoUp && std::fabs(up.z) < kNoUp)
            up = perpendicularTo(x);
        Point3 z;
        // Scale (2 rails, mode 1) lengthens the height with the rail distance w, matching the
        // row's 1/w height scale. Semi-scale keeps a unit up, so the section keeps its own height.
        if (railCount == 2)
            z = mode == 1 ? w * up : up;
        else if (railCount == 4) {
            // With four rails the height is C's offset from the fourth rail along up, and the
            // origin moves along up to the fourth rail's level.
            z = dot(up, C[k] - D4[k]) * up;
            o = o + dot(up, D4[k] - o) * up;
        } else
            z = dot(up, C[k] - o) * up;
        for (int j = 0; j < V; ++j) {
            const Point3& p = rows[k * V + size_t(j)];
            // Each CV lands at o + x·across + y·height, so across 0 lies on rail A and across 1 on
            // rail B.
            net[k * V + size_t(j)] = o + p.x * x + p.y * z;
        }
    }

    auto surface = std::make_unique<SurfaceObject>();
    // Rows take their flags from the first rail, and columns take the section fields gathered
    // above.
    copyRowFields(*surface, first);
    copyColumnFields(*surface, columnFields);
    finishNet(*surface, std::move(net), U, V);
    return surface;
}

SurfaceResult makeRailSurface(Document& doc, const RailArgs& args, const RailInputs& inputs,
                              const SweepView& view) {
    SurfaceResult result;
    std::unique_ptr<SurfaceObject> s = railNet(args, inputs, view, &result.error);
    // On failure result.error holds railNet's reason and nothing is added.
    if (!s) return result;
    result.surfaces.push_back(static_cast<SurfaceObject*>(doc.addObject(std::move(s), true)));
    // Only the rails become removed curves; the section curves stay as they were.
    for (CurveObject* r : inputs.rails) {
        // A rail undone while it was being picked stays deleted.
        if (r->state == objstate::kRemovedCurve || r->state < 0) continue;
        doc.record(r, RecordType::StateChanged);
        r->state = objstate::kRemovedCurve;
    }
    return result;
}

}  // namespace orv
