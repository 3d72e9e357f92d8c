#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "curves/ready_made.h"
#include "curves/views.h"
#include "kernel/bspline.h"
#include "model/blocks.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/offsets.h"
#include "surfaces/pipes_rails.h"

namespace orv {
namespace {

// The default axes are the front view's: X right, Z up.
ViewAxes frontAxes() {
    return ViewAxes{};
}

std::vector<CurveObject*> picked(Document& doc) {
    std::vector<CurveObject*> out;
    doc.objects().forEach([&](ModelObject& o) {
        if (o.state == objstate::kPicked) out.push_back(static_cast<CurveObject*>(&o));
    });
    return out;
}

// Distance of the drawn curve's points from the Y axis (the circle's centre in the front
// view): the smallest and the largest.
std::pair<double, double> radii(const CurveObject& c) {
    double lo = 1e30, hi = 0;
    for (const Point3& p : c.points()) {
        const double r = std::hypot(double(p.x), double(p.z));
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    return {lo, hi};
}

// The circle of six CVs draws radius r with its CVs at 1.2 r; the factor 3 / (2 + cos 60) is
// that same 1.2, so its offsets land at r + d and r - d all the way round.
TEST(OffsetCurve, CircleOffsetsLandAtRadiusPlusAndMinusD) {
    struct Case {
        double radius, d;
        OffsetSide side;
        std::vector<double> expected;  // in the order the copies are made
    };
    const Case cases[] = {
        {5.0, 1.0, OffsetSide::Both, {6.0, 4.0}}, {5.0, 1.0, OffsetSide::Outside, {6.0}},
        {5.0, 1.0, OffsetSide::Inside, {4.0}},    {8.0, 0.25, OffsetSide::Both, {8.25, 7.75}},
        {2.0, -0.5, OffsetSide::Outside, {1.5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.radius << " " << k.d << " " << int(k.side));
        Document doc;
        CircleArgs circle;
        circle.diameter = 2 * k.radius;
        ASSERT_NE(makeCircle(doc, frontAxes(), circle).curve, nullptr);
        const auto before = designBytes(doc.objects());
        doc.beginStep();
        OffsetArgs args;
        args.offsetRadius = k.d;
        args.side = k.side;
        EXPECT_EQ(offsetCurves(doc, args, sweepViewFrom(frontAxes())),
                  static_cast<int>(k.expected.size()));
        auto curves = picked(doc);
        ASSERT_EQ(curves.size(), k.expected.size() + 1);
        EXPECT_EQ(curves[0]->state, objstate::kPicked) << "the original stays";
        for (size_t i = 0; i < k.expected.size(); ++i) {
            const auto [lo, hi] = radii(*curves[i + 1]);
            EXPECT_NEAR(lo, k.expected[i], 0.02 * k.expected[i]);
            EXPECT_NEAR(hi, k.expected[i], 0.02 * k.expected[i]);
            EXPECT_EQ(curves[i + 1]->closed, 1u);
            EXPECT_EQ(curves[i + 1]->cvCount(), 6);
        }
        EXPECT_TRUE(doc.undo());
        EXPECT_EQ(designBytes(doc.objects()), before);
    }
}

// A straight open line moves sideways by exactly d, to the right of its travel as seen.
// The offset lies in the plane of the view and goes to the right of the travel as seen. The
// ready-made circle is laid out along the bare axes, so in the back view, where +X points
// left, it runs clockwise as seen and its "outside only" offset lies inside.
TEST(OffsetCurve, CircleOutsideOnlyFollowsTheTravelAsSeenInEveryView) {
    struct Case {
        Matrix4 rotation;
        float radius;
    };
    const Case cases[] = {{testviews::front(), 6.0f},
                          {testviews::top(), 6.0f},
                          {testviews::right(), 6.0f},
                          {testviews::back(), 4.0f}};
    for (const Case& k : cases) {
        const ViewAxes axes = dominantAxes(k.rotation);
        SCOPED_TRACE(testing::Message() << axes.axis[0] << axes.axis[1] << axes.axis[2]);
        Document doc;
        CircleArgs circle;
        circle.diameter = 10;
        ASSERT_NE(makeCircle(doc, axes, circle).curve, nullptr);
        OffsetArgs args;
        args.side = OffsetSide::Outside;
        ASSERT_EQ(offsetCurves(doc, args, sweepViewFrom(axes)), 1);
        const auto curves = picked(doc);
        for (const Point3& p : curves[1]->points()) {
            Point3 inPlane = p;
            inPlane[axes.axis[2]] = 0;
            EXPECT_NEAR(length(inPlane), k.radius, 0.02f * k.radius);
            EXPECT_NEAR(p[axes.axis[2]], 0.0f, 1e-5f);
        }
    }
}

TEST(OffsetCurve, LineMovesToItsRightAsSeenOnTheScreen) {
    const std::vector<Point3> line = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    const auto out = offsetPolygon(line, false, 2.0f, sweepViewFrom(frontAxes()));
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(out[i].x, line[i].x, 1e-6f);
        EXPECT_NEAR(out[i].z, -2.0f, 1e-6f) << "travel +X on the front view: right is down";
    }
}

// Repeated CVs (a corner) move together, by the corner factor, so the corner stays sharp.
TEST(OffsetCurve, CoincidentCvsMoveTogether) {
    const std::vector<Point3> corner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    const auto out = offsetPolygon(corner, false, 1.0f, sweepViewFrom(frontAxes()));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], out[2]);
    // The outer corner of a right angle: both legs one unit out meet at (11, -1).
    EXPECT_NEAR(out[1].x, 11.0f, 1e-5f);
    EXPECT_NEAR(out[1].z, -1.0f, 1e-5f);
}

TEST(OffsetCurve, SkipsCurvesOfFewerThanTwoCvsOrNoDirection) {
    Document doc;
    for (std::vector<Point3> cvs : {std::vector<Point3>{}, std::vector<Point3>{{1, 2, 3}},
                                    std::vector<Point3>{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}}) {
        auto c = std::make_unique<CurveObject>();
        c->setCvs(std::move(cvs));
        doc.addObject(std::move(c), true);
    }
    const auto before = designBytes(doc.objects());
    doc.beginStep();
    EXPECT_EQ(offsetCurves(doc, OffsetArgs{}, sweepViewFrom(frontAxes())), 0);
    EXPECT_EQ(designBytes(doc.objects()), before);
}

TEST(OffsetCurve, DialogTakesTheRadiusAndOneOfThreeSides) {
    OffsetArgs a;
    EXPECT_EQ(a.side, OffsetSide::Both);
    EXPECT_FALSE(setField(a, "Offset radius", "wide").ok());
    EXPECT_EQ(a.offsetRadius, 1.0);
    EXPECT_FALSE(setField(a, "Offset radius", "nan").ok());
    EXPECT_TRUE(setField(a, "Offset radius", "0.75").ok());
    EXPECT_TRUE(setField(a, "Offset inside only", "on").ok());
    EXPECT_EQ(a.side, OffsetSide::Inside);
    EXPECT_FALSE(setField(a, "Offset inside only", "off").ok()) << "which side would be left?";
    EXPECT_TRUE(setField(a, "Offset both sides", "off").ok());
    EXPECT_EQ(a.side, OffsetSide::Inside);
    EXPECT_TRUE(validate(a).ok());
    a.offsetRadius = 1e9;
    EXPECT_FALSE(validate(a).ok());
}

// A rounded block's inset profile is the offset curve of its profile by the radius, taken
// about the block's growing direction (towards the viewer of the standard views): the wall of
// a chamfered block stands on the curve Offset Curve draws about that direction. Smooth CVs,
// tripled corners and both directions of travel, in two views.
TEST(CurveOffset, BlockInsetIsTheOffsetCurve) {
    ViewAxes top;
    top.axis[0] = 0, top.axis[1] = 1, top.axis[2] = 2;
    const ViewAxes front = frontAxes();
    auto inPlane = [](const ViewAxes& a, float x, float y) {
        Point3 p{};
        p[a.axis[0]] = x;
        p[a.axis[1]] = y;
        return p;
    };
    for (const auto& [name, axes] : {std::pair{"top", top}, std::pair{"front", front}}) {
        std::vector<std::pair<const char*, std::vector<Point3>>> profiles;
        std::vector<Point3> ring, square;
        for (int k = 0; k < 8; ++k)
            ring.push_back(inPlane(axes, 6.0f * std::cos(k * 0.785398f) + 1.0f,
                                   6.0f * std::sin(k * 0.785398f)));
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 4.0f}, {0.0f, 4.0f}})
            for (int j = 0; j < 3; ++j) square.push_back(inPlane(axes, x, y));
        profiles.emplace_back("ring", ring);
        profiles.emplace_back("ring, clockwise", std::vector<Point3>(ring.rbegin(), ring.rend()));
        profiles.emplace_back("square", square);
        for (const auto& [profile, cvs] : profiles) {
            SCOPED_TRACE(std::string(name) + ", " + profile);
            BlockArgs args;
            args.backEnd = BlockObject::kChamfer;
            args.radius = 0.75;
            args.thickness = 2.0;
            auto block = buildBlock({{cvs, 8}}, args, axes);
            ASSERT_FALSE(block->generatedSides.empty());
            // The wall: both its rows are the inset profile.
            const auto& wall = static_cast<const SurfaceObject&>(block->generatedSides[0]);
            SweepView growing = sweepViewFrom(axes);
            growing.depth = Point3{};
            growing.depth[axes.axis[2]] = axes.axis[2] == 1 ? -1.0f : 1.0f;
            const std::vector<Point3> offset = offsetPolygon(cvs, true, 0.75f, growing);
            ASSERT_EQ(wall.cvs.size(), 2 * offset.size());
            for (size_t i = 0; i < offset.size(); ++i) {
                const Point3& inset = wall.cvs[i];
                EXPECT_NEAR(inset[axes.axis[0]], offset[i][axes.axis[0]], 1e-5f) << i;
                EXPECT_NEAR(inset[axes.axis[1]], offset[i][axes.axis[1]], 1e-5f) << i;
            }
        }
    }
}

}  // namespace
}  // namespace orv
