#include "surfaces/pipes_rails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "curves/views.h"
#include "kernel/bspline.h"
#include "kernel/surface_grid.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/path_sweep.h"

namespace orv {
namespace {

using namespace testviews;

constexpr double kRho = 1.2;  // CV radius of the 6-CV unit circle

CurveObject* addCurve(Document& doc, std::vector<Point3> cvs, bool closed = false) {
    auto c = std::make_unique<CurveObject>();
    c->setCvs(std::move(cvs));
    c->closed = closed ? 1 : 0;
    return static_cast<CurveObject*>(doc.addObject(std::move(c), true));
}

std::span<const Point3> row(const SurfaceObject& s, int i) {
    return std::span<const Point3>(s.cvs).subspan(size_t(i) * s.columns, s.columns);
}

double meshVolume(const SurfaceObject& s) {
    double sum = 0;
    gridTriangles(s.grid(), s.orientation, [&](const Point3& a, const Point3& b, const Point3& c) {
        sum += dot(a, cross(b, c));
    });
    return sum / 6;
}

PipeArgs circular(double diameter) {
    PipeArgs a;
    a.section = PipeSectionKind::Circular;
    a.diameter = diameter;
    return a;
}

// A tube drawn in the front view along X: every row is a circle of CV radius 1.2 (so the
// surface passes at radius 1) in the plane x = the path CV's x, centred on the path.
TEST(Pipe, CircularSectionAlongAStraightPathIsATubeAroundIt) {
    Document doc;
    CurveObject* path = addCurve(doc, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    SurfaceResult r = makePipes(doc, circularPipeSection(circular(2)), sweepViewFrom(front()));
    ASSERT_EQ(r.surfaces.size(), 1u);
    const SurfaceObject& s = *r.surfaces[0];
    EXPECT_EQ(s.rows, 3u);
    EXPECT_EQ(s.columns, 6u);
    EXPECT_EQ(s.columnClosed, 1u);
    EXPECT_EQ(s.rowClosed, 0u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (const Point3& p : row(s, i)) {
            EXPECT_NEAR(p.x, 5.0f * i, 1e-5);
            EXPECT_NEAR(std::hypot(p.y, p.z), kRho, 1e-5);
        }
    }
    EXPECT_EQ(path->state, objstate::kRemovedCurve);
    EXPECT_GT(meshVolume(s), 0.0) << "the tube must face outwards";
}

// A doubled CV at a right-angle corner: that corner's section is stretched by sqrt 2 across
// the bend (in the path's plane) and keeps its size across the plane.
TEST(Pipe, SharpCornerStretchesTheSectionAcrossTheBend) {
    const std::vector<Point3> path = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    const SweepView view = sweepViewFrom(front());
    const std::vector<PathFrame> f = pathFrames(path, false, view.depth, view.horizontal);
    ASSERT_EQ(f.size(), 4u);
    const Point3 bend = normalize(Point3{-1, 0, 1});
    // How far the circle's CVs reach along local y (across the bend) and local x.
    float reachY = 0, reachX = 0;
    for (const Point3& p : unitCircleSection()) {
        reachY = std::max(reachY, std::fabs(p.y));
        reachX = std::max(reachX, std::fabs(p.x));
    }
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[size_t(i)].origin, (Point3{10, 0, 0}));
        float across = 0, out = 0;
        for (const Point3& p : unitCircleSection()) {
            Point3 d = f[size_t(i)].place(p) - f[size_t(i)].origin;
            across = std::max(across, std::fabs(dot(d, bend)));
            out = std::max(out, std::fabs(d.y));
        }
        EXPECT_NEAR(across, reachY * std::sqrt(2.0), 1e-4);
        EXPECT_NEAR(out, reachX, 1e-4);
        const Point3 z = f[size_t(i)].Z, bisector = normalize(Point3{1, 0, 1});
        EXPECT_NEAR(dot(z, bisector), 1.0f, 1e-5);
    }
    // Away from the corner the frame is a plain rotation.
    EXPECT_NEAR(length(f[0].X), 1.0f, 1e-6);
    EXPECT_NEAR(length(f[3].Y), 1.0f, 1e-6);
}

// Path merging: runs of coinciding CVs become one point, and a closed path's closing run
// folds into its first point.
TEST(PathSweep, MergesRunsAndFoldsTheClosingRun) {
    struct Case {
        const char* name;
        std::vector<Point3> path;
        bool closed;
        std::vector<int> firsts, counts;
    } cases[] = {
        {"simple", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, {0, 1, 2}, {1, 1, 1}},
        {"doubled",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0.00005f}, {2, 0, 0}},
         false,
         {0, 1, 3},
         {1, 2, 1}},
        {"closed, last on first",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},
         true,
         {0, 1, 2},
         {2, 1, 1}},
        {"open, last on first",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},
         false,
         {0, 1, 2, 3},
         {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PathPoint> q = mergePath(c.path, c.closed);
        ASSERT_EQ(q.size(), c.firsts.size());
        for (size_t k = 0; k < q.size(); ++k) {
            EXPECT_EQ(q[k].first, c.firsts[k]);
            EXPECT_EQ(q[k].count, c.counts[k]);
        }
    }
}

// Rows of a closed path whose last CV repeats its first copy row 0, so the surface closes
// even when the sections blend.
TEST(PathSweep, ClosingCvRepeatsRowZero) {
    const std::vector<Point3> path = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 0}};
    std::vector<Point3> rows;
    for (int i = 0; i < 4; ++i)
        for (const Point3& p : unitCircleSection()) rows.push_back((1.0f + i) * p);
    const SweepView v = sweepViewFrom(front());
    std::vector<Point3> net = sweepAlongPath(rows, 6, path, true, v.depth, v.horizontal);
    ASSERT_EQ(net.size(), rows.size());
    for (int j = 0; j < 6; ++j) EXPECT_EQ(net[size_t(18 + j)], net[size_t(j)]);
    EXPECT_TRUE(sweepAlongPath(rows, 5, path, true, v.depth, v.horizontal).empty());
}

// A pipe around a closed ring of many CVs is a torus: its evaluated volume is the analytic
// one, and the frames carried round the ring meet again without a twist.
TEST(Pipe, ClosedRingGivesATorus) {
    Document doc;
    const int n = 64;
    const double R = 8, step = 2 * std::numbers::pi / n;
    const double f = 3.0 / (std::cos(step) + 2.0);
    std::vector<Point3> ring;
    for (int k = 0; k < n; ++k)
        ring.push_back({float(R * f * std::cos(k * step)), 0, float(R * f * std::sin(k * step))});
    addCurve(doc, ring, true);
    SurfaceResult r = makePipes(doc, circularPipeSection(circular(2)), sweepViewFrom(front()));
    ASSERT_EQ(r.surfaces.size(), 1u);
    // Pappus with the section's own area: the 6-CV circle through radius 1 encloses 0.43%
    // less than the true circle. The drawn mesh cuts its corners by 0.29% more; the wire keeps
    // its width across the ring.
    std::vector<Point3> c = unitCircleSection();
    PointArray pts = curvePoints(c.data(), 6, false, false, true, 64);
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point3& p = pts[i];
        const Point3& q = pts[(i + 1) % pts.size()];
        area += (double(p.x) * q.y - double(q.x) * p.y) / 2;
    }
    const double expected = 2 * std::numbers::pi * R * std::fabs(area);
    EXPECT_NEAR(meshVolume(*r.surfaces[0]), expected, 0.0035 * expected);
    EXPECT_EQ(r.surfaces[0]->rowClosed, 1u);
}

// A wire of diameter 2 round a ring of few CVs keeps its diameter across the ring as well as
// along the ring's axis. The surface blends each row with its neighbours, which would pull it
// in across a bend by (2 + cos turn) / 3: 10% on an 8-CV ring. Measured where the surface
// passes a path CV, on the evaluated grid.
TEST(Pipe, WireKeepsItsDiameterRoundACoarseRing) {
    for (int n : {6, 8, 16, 64}) {
        SCOPED_TRACE(n);
        Document doc;
        const double R = 8, step = 2 * std::numbers::pi / n;
        const double f = 3.0 / (std::cos(step) + 2.0);
        std::vector<Point3> ring;
        for (int k = 0; k < n; ++k)
            ring.push_back(
                {float(R * f * std::cos(k * step)), 0, float(R * f * std::sin(k * step))});
        addCurve(doc, ring, true);
        SurfaceResult r = makePipes(doc, circularPipeSection(circular(2)), sweepViewFrom(front()));
        ASSERT_EQ(r.surfaces.size(), 1u);
        const SurfaceObject& s = *r.surfaces[0];
        const PointGrid g = s.grid();
        ASSERT_FALSE(g.empty());
        const int res = std::max(1, int(s.rowResolution));
        for (int e = 0; e < g.rows; e += res) {
            double inner = 1e9, outer = -1e9, low = 1e9, high = -1e9;
            for (int c = 0; c < g.columns; ++c) {
                const Point3& p = g.at(e, c);
                const double radial = std::hypot(double(p.x), double(p.z));
                inner = std::min(inner, radial);
                outer = std::max(outer, radial);
                low = std::min(low, double(p.y));
                high = std::max(high, double(p.y));
            }
            // The section's own curve reaches radius 1 at its CVs' parameters only.
            EXPECT_NEAR(outer - inner, high - low, 0.01) << "grid row " << e;
            EXPECT_NEAR((outer + inner) / 2, R, 0.01) << "grid row " << e;
        }
    }
}

// Two sections blend linearly along the path: on a 5-CV path the rows are 0, 1/4, ... 1 of
// the way from the first to the second.
TEST(Pipe, TwoSectionsBlendAlongThePath) {
    Document doc;
    CurveObject* path = addCurve(doc, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}});
    CurveObject* s1 = addCurve(doc, {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}}, true);
    CurveObject* s2 = addCurve(doc, {{3, 0, 0}, {0, 0, 3}, {-3, 0, 0}, {0, 0, -3}}, true);
    s1->state = s2->state = objstate::kNormal;
    const LocalSection sec = pipeSection(*s1, s2, sectionAxes(s2->cvs));
    std::unique_ptr<SurfaceObject> s = pipeNet(*path, sec, sweepViewFrom(front()));
    ASSERT_TRUE(s);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        for (const Point3& p : row(*s, i)) {
            EXPECT_NEAR(p.x, 2.0f * i, 1e-5);
            EXPECT_NEAR(std::hypot(p.y, p.z), 1.0 + 0.5 * i, 1e-5);
        }
    }
}

// A path of one CV has no row parameter: it is left alone, and a section of any count of
// CVs never reads past them.
TEST(Pipe, OneCvPathIsSkipped) {
    Document doc;
    CurveObject* dot1 = addCurve(doc, {{1, 2, 3}});
    CurveObject* empty = addCurve(doc, {});
    SurfaceResult r = makePipes(doc, circularPipeSection(circular(2)), sweepViewFrom(front()));
    EXPECT_TRUE(r.surfaces.empty());
    EXPECT_EQ(dot1->state, objstate::kPicked);
    EXPECT_EQ(empty->state, objstate::kPicked);
}

TEST(Pipe, DialogLabelsAndRefusals) {
    PipeArgs a;
    EXPECT_TRUE(setField(a, "Circular section", "on").ok());
    EXPECT_EQ(a.section, PipeSectionKind::Circular);
    EXPECT_TRUE(setField(a, "Radius", "1.5").ok());
    EXPECT_DOUBLE_EQ(a.diameter, 3.0);
    EXPECT_TRUE(setField(a, "Section", "Two sections").ok());
    EXPECT_EQ(a.section, PipeSectionKind::Two);
    EXPECT_TRUE(setField(a, "Vertical piping", "on").ok());
    EXPECT_TRUE(a.verticalPiping);
    EXPECT_TRUE(validate(a).ok());
    for (const char* bad : {"0", "-1", "1e9"}) {
        SCOPED_TRACE(bad);
        PipeArgs b;
        EXPECT_TRUE(setField(b, "Diameter", bad).ok());
        EXPECT_FALSE(validate(b).ok());
    }
}

// The section's plane decides its axes: n is the axis of the largest area, ties to the later.
TEST(Section, AxesFollowTheSectionPlane) {
    struct Case {
        const char* name;
        std::vector<Point3> cvs;
        int u, v, n;
    } cases[] = {
        {"XY plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0, 1, 2},
        {"XZ plane", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 0, 2, 1},
        {"YZ plane", {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, 1, 2, 0},
        {"no area", {{0, 0, 0}, {1, 1, 1}}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionAxes a = sectionAxes(c.cvs);
        EXPECT_EQ(a.u, c.u);
        EXPECT_EQ(a.v, c.v);
        EXPECT_EQ(a.n, c.n);
    }
}

// ---- rail ----

std::vector<Point3> localRow(float k) {
    return {{k, 0, 0}, {k, 1, 0}};
}

TEST(Rail, MirrorRowsGoToTheSecondSectionAndBack) {
    RailArgs a;
    a.section = RailSectionKind::Mirror;
    const std::vector<std::vector<Point3>> secs = {localRow(0), localRow(3)};
    std::vector<Point3> rows = railSectionRows(a, 7, secs, {});
    ASSERT_EQ(rows.size(), 14u);
    const float expected[7] = {0, 1, 2, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[size_t(2 * i)].x, expected[i], 1e-5);
    }
}

TEST(Rail, DualAndMultipleBlendBetweenTheirSections) {
    RailArgs a;
    a.section = RailSectionKind::Dual;
    const std::vector<std::vector<Point3>> two = {localRow(0), localRow(4)};
    std::vector<Point3> rows = railSectionRows(a, 5, two, {});
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(rows[size_t(2 * i)].x, float(i), 1e-5);

    a.section = RailSectionKind::Multiple;
    const std::vector<std::vector<Point3>> three = {localRow(0), localRow(2), localRow(8)};
    const std::vector<int> at = {0, 2, 3};
    rows = railSectionRows(a, 4, three, at);
    const float expected[4] = {0, 1, 2, 8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[size_t(2 * i)].x, expected[i], 1e-5);
    }
}

// A closed diamond whose curve is one unit across and half a unit high (in the front view's XZ
// plane; its CVs reach 1.5 times as far)
// between two straight rails 4 units apart: "Scale" makes it 4 x 2, "Semi-scale" 4 x 0.5.
TEST(Rail, ScaleAndSemiScaleFollowTheRails) {
    Document doc;
    CurveObject* left = addCurve(doc, {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    CurveObject* right = addCurve(doc, {{4, 0, 0}, {4, 5, 0}, {4, 10, 0}});
    CurveObject* diamond =
        addCurve(doc, {{0, 0, 0}, {0.75f, 0, 0.375f}, {1.5f, 0, 0}, {0.75f, 0, -0.375f}}, true);
    struct Case {
        int rail;
        double height;
    } cases[] = {{4, 2.0}, {5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rail);
        RailArgs a;
        a.rail = c.rail;
        a.extent = 0;
        Status error;
        auto s = railNet(a, {{left, right}, {diamond}, {}}, sweepViewFrom(front()), &error);
        ASSERT_TRUE(s) << error.message();
        EXPECT_EQ(s->rows, 3u);
        EXPECT_EQ(s->columns, 4u);
        PointArray pts = curvePoints(s->cvs.data() + 4, 4, false, false, true, 8);
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const Point3& p : pts)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        EXPECT_NEAR(lo[0], 0.0, 1e-4);
        EXPECT_NEAR(hi[0], 4.0, 1e-4);
        EXPECT_NEAR(hi[2] - lo[2], c.height, 1e-4);
        EXPECT_NEAR(hi[1] - lo[1], 0.0, 1e-4);
    }
}

// Where the placement puts the section, by rail mode: the extents of the middle row's curve.
// The section is the diamond above (1 x 0.5), drawn in the front view.
TEST(Rail, PlacementByRailMode) {
    Document doc;
    auto rail = [&](float x, float z) { return addCurve(doc, {{x, 0, z}, {x, 5, z}, {x, 10, z}}); };
    CurveObject* a = rail(0, 0);
    CurveObject* b = rail(4, 0);
    CurveObject* c = rail(0, 3);
    CurveObject* d = rail(0, -1);
    CurveObject* upright = addCurve(doc, {{3, 0, 4}, {3, 0, 5}, {3, 0, 6}});
    CurveObject* diamond =
        addCurve(doc, {{0, 0, 0}, {0.75f, 0, 0.375f}, {1.5f, 0, 0}, {0.75f, 0, -0.375f}}, true);
    struct Case {
        const char* name;
        int rail, extent;
        RailInputs in;
        Point3 lo, hi;
    } cases[] = {
        // The third rail gives the height: from the rails' line up to it.
        {"3 rails, anchored at the bottom", 6, 0, {{a, b, c}, {diamond}, {}}, {0, 5, 0}, {4, 5, 3}},
        // Anchored at the top, the section hangs from the rails' line towards the third rail.
        {"3 rails, anchored at the top", 6, 2, {{a, b, c}, {diamond}, {}}, {0, 5, 0}, {4, 5, 3}},
        // The fourth rail is the floor: the height runs from it to the third.
        {"4 rails", 7, 0, {{a, b, c, d}, {diamond}, {}}, {0, 5, -1}, {4, 5, 3}},
        // One upright rail at x = 3: across from the Z axis to it, the height along the depth
        // axis, half the width as the section is.
        {"Vertical", 0, 0, {{upright}, {diamond}, {}}, {0, -1.5f, 5}, {3, 0, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RailArgs args;
        args.rail = k.rail;
        args.extent = k.extent;
        Status error;
        auto s = railNet(args, k.in, sweepViewFrom(front()), &error);
        ASSERT_TRUE(s) << error.message();
        PointArray pts = curvePoints(s->cvs.data() + 4, 4, false, false, true, 8);
        Point3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Point3& p : pts)
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], k.lo[i], 1e-4) << "axis " << i;
            EXPECT_NEAR(hi[i], k.hi[i], 1e-4) << "axis " << i;
        }
        if (k.extent == 2) {
            // Turned over: the section's top CV (local v largest) is now its lowest.
            EXPECT_LT(s->cvs[4 + 1].z, s->cvs[4 + 3].z);
        }
    }
}

// "Loop (loop center)": a rail circle around (5, 0) in the top view; each row reaches from
// that centre out towards its rail CV.
TEST(Rail, LoopCentreSweepsFromTheLoopsCentre) {
    Document doc;
    std::vector<Point3> circle;
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4;
        circle.push_back({float(5 + 3 * std::cos(a)), float(3 * std::sin(a)), 0});
    }
    CurveObject* rail = addCurve(doc, circle, true);
    CurveObject* section = addCurve(doc, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}});
    RailArgs a;
    a.rail = 3;
    Status error;
    auto s = railNet(a, {{rail}, {section}, {}}, sweepViewFrom(top()), &error);
    ASSERT_TRUE(s) << error.message();
    ASSERT_EQ(s->rows, 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Point3 toRail = circle[size_t(i)] - Point3{5, 0, 0};
        for (const Point3& p : row(*s, i)) {
            const Point3 d = p - Point3{5, 0, 0};
            EXPECT_NEAR(d.x * toRail.y - d.y * toRail.x, 0.0, 1e-3) << "off the spoke";
            EXPECT_GE(dot(d, toRail), -1e-3);
            EXPECT_LE(dot(d, toRail), dot(toRail, toRail) * 1.5f);
        }
    }
}

TEST(Rail, RefusesInputsThatDoNotFitTheDialog) {
    Document doc;
    CurveObject* r3 = addCurve(doc, {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    CurveObject* r4 = addCurve(doc, {{4, 0, 0}, {4, 5, 0}, {4, 7, 0}, {4, 10, 0}});
    CurveObject* sec = addCurve(doc, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}});
    CurveObject* sec4 = addCurve(doc, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}});
    RailArgs two;
    two.rail = 4;
    RailArgs dual;
    dual.section = RailSectionKind::Dual;
    RailArgs multiple;
    multiple.section = RailSectionKind::Multiple;
    struct Case {
        const char* name;
        RailArgs args;
        RailInputs in;
    } cases[] = {
        {"rails of other counts", two, {{r3, r4}, {sec}, {}}},
        {"one rail too few", two, {{r3}, {sec}, {}}},
        {"no section", RailArgs{}, {{r3}, {}, {}}},
        {"sections that differ", dual, {{r3}, {sec, sec4}, {}}},
        {"multiple not reaching the end", multiple, {{r3}, {sec, sec}, {0, 1}}},
        {"multiple going back", multiple, {{r3}, {sec, sec, sec}, {0, 2, 2}}},
    };
    const size_t before = doc.objects().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceResult r = makeRailSurface(doc, c.args, c.in, sweepViewFrom(front()));
        EXPECT_TRUE(r.surfaces.empty());
        EXPECT_FALSE(r.error.ok());
    }
    EXPECT_EQ(doc.objects().size(), before);
    EXPECT_EQ(r3->state, objstate::kPicked);
}

TEST(Rail, BuildSetsTheRailsAsideAndKeepsTheSections) {
    Document doc;
    CurveObject* left = addCurve(doc, {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    CurveObject* right = addCurve(doc, {{4, 0, 0}, {4, 5, 0}, {4, 10, 0}});
    CurveObject* sec = addCurve(doc, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}});
    RailArgs a;
    a.rail = 4;
    doc.beginStep();
    SurfaceResult r = makeRailSurface(doc, a, {{left, right}, {sec}, {}}, sweepViewFrom(front()));
    ASSERT_EQ(r.surfaces.size(), 1u) << r.error.message();
    EXPECT_EQ(left->state, objstate::kRemovedCurve);
    EXPECT_EQ(right->state, objstate::kRemovedCurve);
    EXPECT_EQ(sec->state, objstate::kPicked);
    EXPECT_EQ(r.surfaces[0]->rows, 3u);
    EXPECT_EQ(r.surfaces[0]->columns, 3u);
    doc.undo();
    EXPECT_EQ(left->state, objstate::kPicked);

    // A rail deleted (undone) while the rail operation held it is not brought back.
    right->state = -1;
    doc.beginStep();
    ASSERT_EQ(
        makeRailSurface(doc, a, {{left, right}, {sec}, {}}, sweepViewFrom(front())).surfaces.size(),
        1u);
    EXPECT_EQ(right->state, -1);
    EXPECT_EQ(left->state, objstate::kRemovedCurve);
}

TEST(Rail, DialogChoices) {
    RailArgs a;
    EXPECT_TRUE(setField(a, "Rail", "4 Rails").ok());
    EXPECT_EQ(a.railCount(), 4);
    EXPECT_TRUE(setField(a, "Section", "Multiple").ok());
    EXPECT_EQ(a.section, RailSectionKind::Multiple);
    EXPECT_TRUE(setField(a, "Section Extent", "11").ok());
    EXPECT_EQ(a.across(), 1);
    EXPECT_EQ(a.anchorAcross(), 1);
    EXPECT_EQ(a.anchorHeight(), 0) << "4 Rails anchors at the minimum";
    EXPECT_TRUE(validate(a).ok());
    EXPECT_FALSE(setField(a, "Rail", "5 Rails").ok());
    EXPECT_TRUE(setField(a, "Section Extent", "12").ok());
    EXPECT_FALSE(validate(a).ok());
}

}  // namespace
}  // namespace orv
