/*
 * Resamples the shown solid into a closed mesh in one of three ways: a 3-axis map of top and
 * bottom heights over an X/Y grid, a rotary map of outer and inner radii per angle step in each Y
 * slice, or a support surface rebuilt from thin slices. For both maps one evaluator is built over
 * a scan frame, workers sample Y slices on it and on copies of it, rows are copied into whole-grid
 * arrays in slice order, and writeGridSurfaces turns them into facets between the writer's begin()
 * and end(). writeHeightMapMesh checks the resolution and picks the kind.
 */
#include "output/heightmap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "base/ui_strings.h"
#include "model/object_list.h"
#include "output/slab_surface.h"
#include "output/slc.h"
#include "output/slice_order.h"
#include "output/slicer.h"
#include "output/stl.h"

namespace orv {

namespace {

template <class A>
std::vector<DialogField<A>> resolutionFields(const char* first) {
    std::vector<DialogField<A>> f;
    f.push_back(numberField<A>(first, &A::first));
    f.push_back(numberField<A>("Y Resolution (mm)", &A::y));
    return withDefaults(std::move(f));
}

// Written as !(in range) so a NaN fails too; an X resolution of 0, say, is refused with the label,
// the bounds 0.001 and 1000 and the given 0.
Status checkResolution(const HeightMapResolution& a, const char* first) {
    if (!(a.first >= 0.001 && a.first <= 1000))
        return refused(msg::kRangeGiven, {first, "0.001", "1000", formatNumber(a.first)});
    if (!(a.y >= 0.01 && a.y <= 100))
        return refused(msg::kRangeGiven, {Status::textDetail(msg::kNounYResolutionMm), "0.01",
                                          "100", formatNumber(a.y)});
    return {};
}

Status nothingSolid() {
    return Status::failed(StatusCode::NothingToDo, msg::kNothingToDo,
                          {Status::textDetail(msg::kNoSolidShown)});
}

// The first evaluator is built by the caller; the workers copy it before any slice is taken.
struct EvaluatorSource {
    std::unique_ptr<SolidEvaluator> first = std::make_unique<SolidEvaluator>();
    const SolidEvaluator* prototype = first.get();
    // The first call hands over the built evaluator itself; later calls build fresh ones and copy
    // the prototype, which by then is the evaluator the first caller owns, so that one must
    // outlive the copying.
    std::unique_ptr<SolidEvaluator> make() {
        if (first) return std::move(first);
        auto e = std::make_unique<SolidEvaluator>();
        e->copyFrom(*prototype);
        return e;
    }
};

// ---- 3-axis ----

Status threeAxis(const ObjectList& objects, const HeightMapResolution& res, MeshWriter& writer,
                 const ScanOptions& scan, int threads, Progress* progress) {
    const BoundingBox box = solidBoundingBox(objects, scan);
    if (!validSolidBox(box)) return nothingSolid();
    const double sx = res.first, sy = res.y;
    // The box is widened by one step on each side in X and Y, so the outermost grid points lie
    // outside the solid.
    const double lox = box.lo.x - sx, hix = box.hi.x + sx;
    const double loy = box.lo.y - sy, hiy = box.hi.y + sy;
    // Grid points on whole multiples of the steps; one more point than cells, so the last
    // lies beyond the widened box and the piece is wholly inside.
    const double ox = std::ceil(-lox / sx), oy = std::ceil(-loy / sy);
    // Example: lox = -2.35 and sx = 0.1 give ox = ceil(23.5) = 24, so point i lies at x = (i - 24)
    // * 0.1 and point 0, at -2.4, is at or before the widened edge.
    const double nxd = std::ceil((hix - lox) / sx) + 1, nyd = std::ceil((hiy - loy) / sy) + 1;
    // Heights are scanned with the Y resolution as their step and read back as z0 plus a run
    // position times sy.
    const double nzd = std::ceil((double{box.hi.z} - box.lo.z) / sy);
    if (nxd < 1 || nyd < 1 || nzd < 1) return nothingSolid();
    if (!scanGridFits(nyd, nxd, nzd)) return scanGridTooLarge(nyd, nxd, nzd);
    const int nx = static_cast<int>(nxd), ny = static_cast<int>(nyd);
    const float x0 = static_cast<float>(-ox * sx), y0 = static_cast<float>(-oy * sy);
    // Slices step through Y by sy, rows through X by sx and runs along Z by sy, as sample and the
    // point map below read them; the origin is the grid's first X and Y point on the box floor.
    const ScanFrame frame = ScanFrame::grid(
        1, 0, 2, {x0, y0, box.lo.z},
        {static_cast<float>(sy), static_cast<float>(sx), static_cast<float>(sy)}, nx);
    EvaluatorSource source;
    if (!source.first->build(objects, frame, scan)) return nothingSolid();
    const int firstSlice = std::max(0, source.first->firstSlice());
    const int lastSlice = std::min(ny - 1, source.first->lastSlice());

    // -1e8 and 1e8 mark columns with no solid; the valid test below only asks whether a top lies
    // above -1e4.
    std::vector<float> top(static_cast<size_t>(nx) * ny, -1e8f), bottom(top.size(), 1e8f);
    const float zScale = static_cast<float>(sy), z0 = box.lo.z;
    struct Row {
        std::vector<float> top, bottom;
    };
    auto sample = [&](std::unique_ptr<SolidEvaluator>& e, int j, Row& row) {
        row.top.assign(static_cast<size_t>(nx), -1e8f);
        row.bottom.assign(static_cast<size_t>(nx), 1e8f);
        if (j < firstSlice || j > lastSlice) return;
        e->advance(j);
        for (int i = std::max(0, e->firstRow()), last = std::min(nx - 1, e->lastRow()); i <= last;
             ++i) {
            const std::span<const ScanInterval> in = e->intervals(i);
            // Leading intervals shorter than 0.001 mm are passed over and a column of only such
            // slivers stays empty; the top comes from the high end of the first kept interval, the
            // bottom from the low end of the last one.
            size_t k = 0;
            while (k < in.size() && in[k].length() * zScale < 0.001f) ++k;
            if (k == in.size()) continue;
            row.top[static_cast<size_t>(i)] = z0 + in[k].hi.run * zScale;
            row.bottom[static_cast<size_t>(i)] = z0 + in.back().lo.run * zScale;
        }
    };
    // Each worker takes an evaluator from source and fills one Row per slice; the last callback
    // gets rows in slice order, copies row j into grid row j and reports (j + 1) / ny, and an
    // unfinished loop is returned as Cancelled.
    const bool finished = forEachSliceOrdered<Row>(
        ny, threads, [&] { return source.make(); }, sample,
        [&](int j, const Row& row) {
            std::copy(row.top.begin(), row.top.end(), top.begin() + ptrdiff_t{j} * nx);
            std::copy(row.bottom.begin(), row.bottom.end(), bottom.begin() + ptrdiff_t{j} * nx);
            return reportProgress(progress, static_cast<double>(j + 1) / ny);
        });
    if (!finished) return Status::cancelled();

    GridSurfaces g;
    g.nu = nx;
    g.nv = ny;
    g.upper = &top;
    g.lower = &bottom;
    g.valid.resize(top.size());
    for (size_t i = 0; i < top.size(); ++i) g.valid[i] = top[i] > -1e4f;
    writer.begin();
    writeGridSurfaces(
        g,
        [&](int i, int j, float h) {
            // Grid index i becomes x = (i - ox) * sx, undoing the offset chosen above.
            return Point3{static_cast<float>((i - ox) * sx), static_cast<float>((j - oy) * sy), h};
        },
        writer);
    writer.end();
    return {};
}

// ---- rotary ----

Status rotary(const ObjectList& objects, const HeightMapResolution& res, MeshWriter& writer,
              const ScanOptions& scan, int threads, Progress* progress) {
    const BoundingBox box = solidBoundingBox(objects, scan);
    if (!validSolidBox(box)) return nothingSolid();
    // Rows (X) and runs (Z) are sampled at c, a tenth of the Y resolution, while Y slices stay at
    // sy; with sy = 0.1, c = 0.01.
    const double sy = res.y, c = 0.1 * sy;
    const double lox = box.lo.x - sy, hix = box.hi.x + sy;
    const double loy = box.lo.y - sy, hiy = box.hi.y + 2 * sy;
    const double loz = box.lo.z, hiz = box.hi.z;
    const double ox = std::ceil(-lox / c), oy = std::ceil(-loy / sy), oz = std::ceil(-loz / c);
    const double nxd = std::ceil((hix - lox) / c) + 1, nyd = std::ceil((hiy - loy) / sy) + 1;
    const double nzd = std::ceil((hiz - loz) / c) + 1;
    if (!scanGridFits(nyd, nxd, nzd)) return scanGridTooLarge(nyd, nxd, nzd);
    const int nx = static_cast<int>(nxd), ny = static_cast<int>(nyd);
    const int n = rotarySteps(res.first);
    const ScanFrame frame = ScanFrame::grid(
        1, 0, 2,
        {static_cast<float>(-ox * c), static_cast<float>(-oy * sy), static_cast<float>(-oz * c)},
        {static_cast<float>(sy), static_cast<float>(c), static_cast<float>(c)}, nx);

    struct Tracing {
        std::unique_ptr<SolidEvaluator> evaluator;
        ContourTracer tracer;
        std::vector<TraceInterval> row;
    };
    EvaluatorSource source;
    if (!source.first->build(objects, frame, scan)) return nothingSolid();
    const int firstSlice = std::max(0, source.first->firstSlice());
    const int lastSlice = std::min(ny - 1, source.first->lastSlice());
    struct Radii {
        std::vector<float> outer, inner;
    };
    const double twoPi = 2 * std::numbers::pi;
    // The scan line through the axis: row x = 0, run position z = 0.
    const int axisRow = static_cast<int>(ox);
    const float axisRun = static_cast<float>(oz);
    auto sample = [&](std::unique_ptr<Tracing>& w, int j, Radii& r) {
        r.outer.assign(static_cast<size_t>(n), 0.0f);
        r.inner.assign(static_cast<size_t>(n), 1e8f);
        if (j < firstSlice || j > lastSlice) return;
        SolidEvaluator& e = *w->evaluator;
        e.advance(j);
        w->tracer.clear();
        // A section around the axis is met only once by every ray, on its way out: its
        // inner surface is the axis itself, not the outer one again (a sheet of no volume).
        bool aroundAxis = false;
        for (int i = e.firstRow(), last = e.lastRow(); i <= last; ++i) {
            const std::span<const ScanInterval> in = e.intervals(i);
            if (in.empty()) continue;
            if (i == axisRow)
                for (const ScanInterval& iv : in)
                    aroundAxis = aroundAxis || (iv.lo.run <= axisRun && iv.hi.run >= axisRun);
            w->row.clear();
            for (auto it = in.rbegin(); it != in.rend(); ++it)
                w->row.push_back({{it->lo.run, it->lo.runPerRow, it->lo.segment},
                                  {it->hi.run, it->hi.runPerRow, it->hi.segment}});
            w->tracer.addRow(i, w->row);
        }
        w->tracer.finish();
        const auto& pts = w->tracer.points();
        const auto& starts = w->tracer.starts();
        // starts holds the index in points of each contour's first point; contour ci runs to the
        // next start, or to the end of points for the last contour.
        for (size_t ci = 0; ci < starts.size(); ++ci) {
            const size_t from = starts[ci];
            const size_t to = ci + 1 < starts.size() ? starts[ci + 1] : pts.size();
            double prevAngle = 0.0;
            // Points about the Y axis: a = model X (rows), b = model Z (runs).
            auto model = [&](const SlcPoint& p, double& a, double& b) {
                a = (p.y - ox) * c;
                b = (p.x - oz) * c;
            };
            auto angleOf = [&](double a, double b) {
                // A point within 0.01 mm of the axis has no usable angle and takes the angle of
                // the point before it, or 0 at a contour's start.
                if (std::hypot(a, b) < 0.01) return prevAngle;
                // t is the angle in steps from +X towards +Z, from 0 up to n: with n = 360, (a, b)
                // = (0, 1) gives 90.
                double t = n / twoPi * std::atan2(b, a);
                if (t < 0) t += n;
                return t;
            };
            for (size_t k = from; k + 1 < to; ++k) {
                double pa, pb, qa, qb;
                model(pts[k], pa, pb);
                model(pts[k + 1], qa, qb);
                const double ap = angleOf(pa, pb);
                prevAngle = ap;
                const double aq = angleOf(qa, qb);
                prevAngle = aq;
                double lo = std::min(ap, aq), hi = std::max(ap, aq);
                int first, last;
                // With n = 360, ap = 359.5 and aq = 0.5 span 359 > 180, so first = ceil(359.5) =
                // 360 and last = floor(360.5) = 360, and raise wraps step 360 to 0. An edge
                // crossing no whole step is skipped.
                if (hi - lo > n / 2.0) {
                    // The short way round passes through angle 0.
                    first = static_cast<int>(std::ceil(hi));
                    last = static_cast<int>(std::floor(lo + n));
                } else {
                    first = static_cast<int>(std::ceil(lo));
                    last = static_cast<int>(std::floor(hi));
                }
                if (first > last) continue;
                const double len = std::hypot(qa - pa, qb - pb);
                auto raise = [&](int step, double t) {
                    const size_t s = static_cast<size_t>(((step % n) + n) % n);
                    r.outer[s] = std::max(r.outer[s], static_cast<float>(t));
                    // Only positive distances lower the inner radius; a 0 from a grazing ray
                    // changes neither map, since outer starts at 0.
                    if (t > 0) r.inner[s] = std::min(r.inner[s], static_cast<float>(t));
                };
                // An edge shorter than 0.01 mm gives no usable direction; the radius of its start
                // stands for it at its first step.
                if (len < 0.01) {
                    raise(first, std::hypot(pa, pb));
                    continue;
                }
                // The edge's line: normal (na, nb), at signed distance d0 from the axis.
                const double na = -(qb - pb) / len, nb = (qa - pa) / len;
                const double d0 = na * pa + nb * pb;
                for (int step = first; step <= last; ++step) {
                    const double th = twoPi * step / n;
                    const double cosine = na * std::cos(th) + nb * std::sin(th);
                    // The ray at angle th, direction (cos th, sin th), meets the edge's line where
                    // t * cosine = d0; a ray nearly parallel to the edge gives 0, which raise
                    // ignores.
                    raise(step, std::fabs(cosine) < 0.01 ? 0.0 : d0 / cosine);
                }
            }
        }
        // Where the section surrounds the axis, every angle it reaches gets inner radius 0, so the
        // slice is filled out to the axis.
        if (aroundAxis)
            for (size_t k = 0; k < r.inner.size(); ++k)
                if (r.outer[k] > 0.0f) r.inner[k] = 0.0f;
    };
    // Angles no edge reached keep outer 0 and inner 1e8, and the valid test below drops them.
    std::vector<float> outer(static_cast<size_t>(n) * ny, 0.0f), inner(outer.size(), 1e8f);
    const bool finished = forEachSliceOrdered<Radii>(
        ny, threads,
        [&] {
            auto t = std::make_unique<Tracing>();
            t->evaluator = source.make();
            return t;
        },
        sample,
        [&](int j, const Radii& r) {
            std::copy(r.outer.begin(), r.outer.end(), outer.begin() + ptrdiff_t{j} * n);
            std::copy(r.inner.begin(), r.inner.end(), inner.begin() + ptrdiff_t{j} * n);
            return reportProgress(progress, static_cast<double>(j + 1) / ny);
        });
    if (!finished) return Status::cancelled();

    GridSurfaces g;
    g.nu = n;
    g.nv = ny;
    g.wrapU = true;
    // Angles run from +X towards +Z: (u, v) -> (u + 1, v) -> (u + 1, v + 1) faces the axis.
    g.flip = true;
    g.upper = &outer;
    g.lower = &inner;
    g.valid.resize(outer.size());
    // A point is valid only when some edge reached it and the inner radius is not past the outer.
    for (size_t i = 0; i < outer.size(); ++i) g.valid[i] = outer[i] > 0.0f && inner[i] <= outer[i];
    writer.begin();
    writeGridSurfaces(
        g,
        [&](int k, int j, float radius) {
            // Step k lies at angle 2 * pi * k / n, measured from +X towards +Z as in angleOf, so
            // the radius is laid out in the XZ plane at the slice's Y.
            const double th = twoPi * k / n;
            return Point3{static_cast<float>(radius * std::cos(th)),
                          static_cast<float>((j - oy) * sy),
                          static_cast<float>(radius * std::sin(th))};
        },
        writer);
    writer.end();
    return {};
}

// ---- building support ----

Status support(const ObjectList& objects, MeshWriter& writer, const ScanOptions& scan, int threads,
               Progress* progress) {
    SliceJob job;
    // Slices 0.1 mm thick at 0.05 mm in XY are written as SLC into a binary in-memory stream, read
    // back with readSlc and turned into a slab surface; the resolution values play no part here.
    job.thickness = 0.1;
    job.xy = 0.05;
    job.frame = SliceFrame::AcrossX;
    job.scan = scan;
    job.threads = threads;
    std::stringstream slc(std::ios::in | std::ios::out | std::ios::binary);
    const SliceReport report = sliceObjects(objects, job, slc, progress);
    // NothingToDo from slicing is replaced by the same no-solid detail the map kinds give; other
    // failures pass through.
    if (report.status == StatusCode::NothingToDo) return nothingSolid();
    if (!report.status.ok()) return report.status;
    const std::string bytes = slc.str();
    auto file = readSlc({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!file.ok()) return file.status();
    // The slices were the long part and took the progress; the surface follows at once.
    slabSurfaceToMesh(*file, writer, SliceFrame::AcrossX, nullptr);
    return {};
}

}  // namespace

const std::vector<DialogField<ThreeAxisStlArgs>>& ThreeAxisStlArgs::fields() {
    static const auto f = resolutionFields<ThreeAxisStlArgs>("X Resolution (mm)");
    return f;
}

const std::vector<DialogField<RotaryStlArgs>>& RotaryStlArgs::fields() {
    static const auto f = resolutionFields<RotaryStlArgs>("Angular Resolution (deg)");
    return f;
}

Status validate(const ThreeAxisStlArgs& a) {
    return checkResolution(a, "X Resolution (mm)");
}

Status validate(const RotaryStlArgs& a) {
    return checkResolution(a, "Angular Resolution (deg)");
}

// With 0.7 degrees, 360 / 0.7 is about 514.3, so 515 steps, each 360 / 515 degrees, a little finer
// than asked.
int rotarySteps(double degrees) {
    return static_cast<int>(std::ceil(360.0 / degrees));
}

Status writeHeightMapMesh(const ObjectList& objects, HeightMapKind kind,
                          const HeightMapResolution& res, MeshWriter& writer,
                          const ScanOptions& scan, int threads, Progress* progress) {
    // Progress starts before any check, and Support takes no resolution check since it ignores
    // res.
    if (progress) progress->start(uiText(heightmsg::kOneSide));
    switch (kind) {
        case HeightMapKind::Support:
            return support(objects, writer, scan, threads, progress);
        case HeightMapKind::ThreeAxis:
            if (Status e = checkResolution(res, "X Resolution (mm)"); !e.ok()) return e;
            return threeAxis(objects, res, writer, scan, threads, progress);
        case HeightMapKind::Rotary:
            if (Status e = checkResolution(res, "Angular Resolution (deg)"); !e.ok()) return e;
            return rotary(objects, res, writer, scan, threads, progress);
    }
    return {};
}

Status writeHeightMapStl(const ObjectList& objects, HeightMapKind kind,
                         const HeightMapResolution& res, bool ascii, std::ostream& out,
                         const ScanOptions& scan, int threads, Progress* progress) {
    if (ascii) {
        StlAsciiWriter w(out);
        Status s = writeHeightMapMesh(objects, kind, res, w, scan, threads, progress);
        // A writer failure only replaces success, so NothingToDo, a refusal or a cancel is
        // returned as it is.
        if (s.ok() && !w.ok()) return Status(StatusCode::CannotWrite);
        return s;
    }
    StlBinaryWriter w(out);
    Status s = writeHeightMapMesh(objects, kind, res, w, scan, threads, progress);
    if (s.ok() && !w.ok()) return Status(StatusCode::CannotWrite);
    return s;
}

}  // namespace orv
