/*
 * Turns each picked curve into a surface whose rows are successive images of the curve's CV
 * polygon, each row being the previous one times a world matrix. The make functions validate their
 * dialog values and build that matrix: a view-converted translation for extend, a rotation about a
 * world axis with a pre-scaled first row for revolve, or the given matrix for transform.
 * sweepPicked walks the picked curves and calls sweepCurve, which builds the net with sweepNet,
 * adds it and sets the curve aside. sweepNet picks the surface's orientation from the net's signed
 * volume.
 */
#include "surfaces/sweep_surfaces.h"

#include <cmath>
#include <numbers>

#include "curves/curve_kinds.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {

namespace {

struct Vec {
    double x, y, z;
};
Vec vec(const Point3& p) {
    return {p.x, p.y, p.z};
}
Vec operator-(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double triple(const Vec& a, const Vec& b, const Vec& c) {
    return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
           a.z * (b.x * c.y - b.y * c.x);
}

// Any NaN or infinity would spread into every row after the first, since each row is computed from
// the one before it.
bool finiteMatrix(const Matrix4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

// Sweeps every picked curve with the same motion; the cursor does not reach the surfaces
// appended on the way.
SurfaceResult sweepPicked(Document& doc, int copies, const Matrix4& W, const Point3& scale,
                          bool rowClosed) {
    SurfaceResult result;
    ObjectList::Cursor cursor;
    while (ModelObject* o = doc.objects().nextObject(cursor, objstate::kPicked, kClassCurve)) {
        // The class filter on nextObject is what makes this cast valid.
        auto& curve = static_cast<CurveObject&>(*o);
        if (SurfaceObject* s = sweepCurve(doc, curve, copies, W, scale, rowClosed))
            result.surfaces.push_back(s);
    }
    return result;
}

}  // namespace

// ---- Orientation ----

double netVolumeTimesSix(std::span<const Point3> net, int rows, int columns, bool rowClosed,
                         bool columnClosed) {
    // The size check keeps P within the span.
    if (rows < 2 || columns < 2 || net.size() < static_cast<size_t>(rows) * columns) return 0.0;
    auto P = [&](int i, int j) {
        // The modulo sends index rows or columns back to 0, which a closed direction reaches
        // through its wrap quad; open directions stop one short, so the modulo never changes their
        // indices.
        return vec(net[static_cast<size_t>(i % rows) * columns + j % columns]);
    };
    double sum = 0.0;
    const int iEnd = rowClosed ? rows : rows - 1;
    const int jEnd = columnClosed ? columns : columns - 1;
    for (int i = 0; i < iEnd; ++i)
        for (int j = 0; j < jEnd; ++j) {
            Vec A = P(i, j), B = P(i, j + 1), C = P(i + 1, j), D = P(i + 1, j + 1);
            // Expands to det(D,B,C) - det(A,B,C), the tetrahedra from the origin over triangles
            // A-C-B and B-C-D, which split the quad along its B-C diagonal; over a closed surface
            // the sum no longer depends on the origin.
            sum += triple(D - A, B, C);
        }
    // Caps over the open ends, wound against the quads that share their edges: the quads run
    // along row-direction edges at j = 0 with increasing i, so that cap runs with decreasing i;
    // likewise for the other three borders.
    if (rowClosed && !columnClosed) {
        // A fan from the loop's first CV; for rows = 4, i = 1 and 2 give two triangles that cover
        // the four-CV loop.
        for (int i = 1; i + 1 < rows; ++i) {
            sum += triple(P(0, 0), P(i + 1, 0), P(i, 0));
            sum += triple(P(0, columns - 1), P(i, columns - 1), P(i + 1, columns - 1));
        }
    } else if (columnClosed && !rowClosed) {
        for (int j = 1; j + 1 < columns; ++j) {
            sum += triple(P(0, 0), P(0, j), P(0, j + 1));
            sum += triple(P(rows - 1, 0), P(rows - 1, j + 1), P(rows - 1, j));
        }
    }
    return sum;
}

int netOrientation(std::span<const Point3> net, int rows, int columns, bool rowClosed,
                   bool columnClosed) {
    // A flat or degenerate net has zero volume and counts as +1.
    return netVolumeTimesSix(net, rows, columns, rowClosed, columnClosed) >= 0.0 ? 1 : -1;
}

// ---- Sweep ----

std::unique_ptr<SurfaceObject> sweepNet(const CurveObject& curve, int copies, const Matrix4& W,
                                        const Point3& scale, bool rowClosed) {
    const int n = curve.cvCount();
    if (n == 0 || copies < 1) return nullptr;
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> net(static_cast<size_t>(copies) * n);
    for (int j = 0; j < n; ++j) {
        const Point3& p = curve.cvs[j];
        // Each world coordinate is scaled on its own, so revolve can leave the axis coordinate
        // unscaled.
        net[j] = {scale.x * p.x, scale.y * p.y, scale.z * p.z};
    }
    for (int i = 1; i < copies; ++i)
        for (int j = 0; j < n; ++j)
            net[static_cast<size_t>(i) * n + j] =
                transformPoint(net[static_cast<size_t>(i - 1) * n + j], W);
    s->setCvs(std::move(net));
    s->rows = static_cast<uint32_t>(copies);
    s->columns = static_cast<uint32_t>(n);
    s->rowFreeStart = s->rowFreeEnd = 0;
    s->rowResolution = 8;
    s->rowClosed = rowClosed ? 1 : 0;
    s->columnFreeStart = curve.freeStart;
    s->columnFreeEnd = curve.freeEnd;
    s->columnClosed = curve.closed;
    s->columnResolution = curve.resolution;
    s->orientation = netOrientation(s->cvs, copies, n, rowClosed, curve.closed != 0);
    return s;
}

SurfaceObject* sweepCurve(Document& doc, CurveObject& curve, int copies, const Matrix4& W,
                          const Point3& scale, bool rowClosed) {
    std::unique_ptr<SurfaceObject> s = sweepNet(curve, copies, W, scale, rowClosed);
    if (!s) return nullptr;
    auto* added = static_cast<SurfaceObject*>(doc.addObject(std::move(s), true));
    // The curve is recorded before its state changes, so undo brings the curve back.
    doc.record(&curve, RecordType::StateChanged);
    curve.state = objstate::kRemovedCurve;
    return added;
}

// ---- Commands ----

const std::vector<DialogField<ExtendSurfaceArgs>>& ExtendSurfaceArgs::fields() {
    static const auto list = fieldsAs<ExtendSurfaceArgs>(ExtendArgs::fields());
    return list;
}

const std::vector<DialogField<RevolveSurfaceArgs>>& RevolveSurfaceArgs::fields() {
    static const auto list = fieldsAs<RevolveSurfaceArgs>(RevolveArgs::fields());
    return list;
}

Matrix4 extendSurfaceMatrix(const ViewAxes& axes, const ExtendArgs& args) {
    Point3 v = args.vector();
    // The offset is given in view terms; worldFromScreen converts the translation to world axes.
    return worldFromScreen(Matrix4::translation(v.x, v.y, v.z), axes);
}

Matrix4 axisRotation(int axis, double degrees) {
    // c and e follow axis cyclically; for axis 2 they are 0 and 1, and with row vectors (1, 0)
    // maps to (cos, sin), turning X towards Y.
    const int c = (axis + 1) % 3, e = (axis + 2) % 3;
    const double a = degrees * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
    Matrix4 W;
    W(c, c) = W(e, e) = cs;
    W(c, e) = sn;
    W(e, c) = -sn;
    W(axis, axis) = W(3, 3) = 1.0f;
    return W;
}

SurfaceResult makeExtendSurfaces(Document& doc, const ViewAxes& axes,
                                 const ExtendSurfaceArgs& args) {
    if (Status e = validate(args); !e.ok()) return {{}, e};
    // A single row only hides the curve, so this returns an empty result with no error.
    if (args.extendNumber <= 1) return {};
    return sweepPicked(doc, args.extendNumber, extendSurfaceMatrix(axes, args), {1, 1, 1}, false);
}

SurfaceResult makeRevolveSurfaces(Document& doc, const ViewAxes& axes,
                                  const RevolveSurfaceArgs& args, RevolveAxis which) {
    if (Status e = validate(args); !e.ok()) return {{}, e};
    // One row would hide the curve behind a surface with nothing to draw.
    if (args.number <= 1) return {};
    // axes.axis maps the chosen view slot to a world axis, and axes.sign gives that axis's
    // direction on screen.
    const int slot = which == RevolveAxis::Vertical ? 1 : 0;
    const int a = axes.axis[slot];
    const Matrix4 W = axisRotation(a, args.turn() * axes.sign[slot]);
    // For Degree 60 the factor is 3 / (0.5 + 2) = 1.2, applied to the two coordinates off the
    // axis.
    const float f = static_cast<float>(ringCvFactor(args.degree * std::numbers::pi / 180.0));
    Point3 scale{f, f, f};
    scale[a] = 1.0f;
    // The rows close only for a full revolution, so the last row joins back to the first.
    return sweepPicked(doc, args.number, W, scale, args.fullRevolution);
}

SurfaceResult makeTransformSurfaces(Document& doc, const TransformSurfaceArgs& args) {
    if (args.copies < 1 || args.copies > kMaxSweepCopies)
        return {{},
                refused(msg::kWholeNumberRange, {Status::textDetail(msg::kNounCopyCount), "1",
                                                 std::to_string(kMaxSweepCopies)})};
    if (!finiteMatrix(args.matrix))
        return {{}, refused(msg::kMustBeFinite, {Status::textDetail(msg::kNounTransformation)})};
    // One copy gives nothing to sweep; the range check above has already refused counts outside 1
    // to kMaxSweepCopies.
    if (args.copies == 1) return {};
    return sweepPicked(doc, args.copies, args.matrix, {1, 1, 1}, false);
}

}  // namespace orv
