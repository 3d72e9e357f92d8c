#include "output/nc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "output/slc.h"
#include "solids.h"

namespace orv {
namespace {

using test::box;
using test::listOf;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

HeightMap flatMap(int nx, int ny, float h) {
    HeightMap m;
    m.nx = nx;
    m.ny = ny;
    m.h.assign(static_cast<size_t>(nx) * ny, h);
    return m;
}

std::string passes(const HeightMap& map, const NcSettings& s) {
    std::ostringstream out;
    const Status st = writeNcPasses(map, s, out);
    EXPECT_TRUE(st.ok()) << st.message();
    return out.str();
}

// A box of nx x ny samples at 1 mm steps, corners given the wrong way round in Z.
NcSettings smallBox(int nx, int ny) {
    NcSettings s;
    s.corner1 = {0, 0, 0};
    // A hair wider than whole steps: the counts round to nx, ny, and one row still has size.
    s.corner2 = {nx - 0.6f, ny - 0.6f, -10};
    s.stepX = s.stepY = 1.0;
    s.passes = NcPasses::FineCut;
    return s;
}

TEST(NcGrid, DefaultBoxHas201By201PointsAndCornersAreSorted) {
    NcSettings s;
    NcGrid g = ncGrid(s);
    EXPECT_EQ(g.nx, 201);
    EXPECT_EQ(g.ny, 201);
    s.corner1 = {10, 10, 10};
    s.corner2 = {-10, -10, -10};
    g = ncGrid(s);
    EXPECT_EQ(g.nx, 201);
    EXPECT_DOUBLE_EQ(g.x0, -10);
    EXPECT_DOUBLE_EQ(g.z0, -10);
    EXPECT_DOUBLE_EQ(g.z1, 10);
    // A box not a whole number of steps wide takes the nearest count.
    s.corner2 = {-10.04f, -10.06f, -10};
    g = ncGrid(s);
    EXPECT_EQ(g.nx, 201);
    EXPECT_EQ(g.ny, 202);
}

TEST(NcValidate, RefusesWhatWouldDivideByZeroOrSampleNothing) {
    struct Case {
        const char* what;
        void (*change)(NcSettings&);
        const char* says;
    };
    const Case cases[] = {
        {"fine X step 0", [](NcSettings& s) { s.stepX = 0; }, "Fine X step"},
        {"fine Y step 0", [](NcSettings& s) { s.stepY = 0; }, "Fine Y step"},
        {"roughing Y step below half the fine step", [](NcSettings& s) { s.roughStepY = 0.04; },
         "Roughing Y step"},
        {"roughing Z step 0", [](NcSettings& s) { s.roughStepZ = 0; }, "Roughing Z step"},
        {"roughing Z step in microns", [](NcSettings& s) { s.roughStepZ = 0.001; },
         "more than 10000 roughing layers"},
        {"tool diameter 0", [](NcSettings& s) { s.diameter = 0; }, "Tool diameter"},
        {"flat box", [](NcSettings& s) { s.corner2.z = s.corner1.z; }, "no size along Z"},
        {"conical angle 0",
         [](NcSettings& s) {
             s.tool = NcTool::Conical;
             s.tipAngle = 0;
         },
         "Tip angle"},
        {"scale 0", [](NcSettings& s) { s.scale = 0; }, "Object scale"},
        {"offset eats the tool", [](NcSettings& s) { s.offset = -0.5; }, "Offset radius"},
    };
    EXPECT_TRUE(validate(NcSettings{}).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NcSettings s;
        c.change(s);
        const std::string e = validate(s).message();
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
        std::ostringstream out;
        EXPECT_EQ(writeNcProgram(listOf(box({-1, -1, -1}, {1, 1, 1})), s, out).code(),
                  StatusCode::BadArgument);
        EXPECT_TRUE(out.str().empty());
    }
    // Without roughing the roughing steps play no part.
    NcSettings fine;
    fine.passes = NcPasses::FineCut;
    fine.roughStepZ = 0;
    EXPECT_TRUE(validate(fine).ok());
}

// Standard GM Code moves are modal: a level row writes its two ends only, the plunge and the
// lift write only Z, and the feed and spindle follow the three begin lines.
TEST(NcStandardGm, LevelRowWritesItsEndsAndZOnlyMoves) {
    const NcSettings s = smallBox(5, 1);
    const auto l = lines(passes(flatMap(5, 1, -3.0f), s));
    const std::vector<std::string> want = {"G90", "G94",       "M03", "F600", "S10000",
                                           "G00", " X0 Y0 Z2", "G01", " Z-3", " X4",
                                           " Z2", "M05",       "M00", "M02"};
    EXPECT_EQ(l, want);
}

TEST(NcStandardGm, BendsAreWrittenAndCollinearPointsLeftOut) {
    NcSettings s = smallBox(5, 1);
    HeightMap m = flatMap(5, 1, -1.0f);
    // A V: down to -3 at column 2 and up again; columns 1 and 3 lie on the two straight legs.
    const float z[5] = {-1, -2, -3, -2, -1};
    for (int c = 0; c < 5; ++c) m.at(c, 0) = z[c];
    const auto l = lines(passes(m, s));
    const std::vector<std::string> moves(l.begin() + 5, l.end() - 3);
    const std::vector<std::string> want = {"G00",     " X0 Y0 Z2", "G01", " Z-1",
                                           " X2 Z-3", " X4 Z-1",   " Z2"};
    EXPECT_EQ(moves, want);
}

TEST(NcStandardGm, PointsAtOrAboveTheStockTopSplitARun) {
    NcSettings s = smallBox(5, 1);
    HeightMap m = flatMap(5, 1, -1.0f);
    m.at(2, 0) = 0.0f;  // level with the stock top: not cut
    const auto l = lines(passes(m, s));
    const std::vector<std::string> moves(l.begin() + 5, l.end() - 3);
    const std::vector<std::string> want = {"G00", " X0 Y0 Z2", "G01", " Z-1", " X1", " Z2",
                                           "G00", " X3",       "G01", " Z-1", " X4", " Z2"};
    EXPECT_EQ(moves, want);
}

TEST(NcDialects, RolandUnitsAndLiteralTexts) {
    struct Case {
        NcDialect d;
        const char* begin;
        const char* firstMove;
        const char* end;
    };
    const Case cases[] = {
        {NcDialect::Mdx15, ";;^IN;\n!MC1;\n^PR;\nV15.0;\nZ0,0,162.6;\n^PA;\nF15.0;\nV15.0;\n",
         "Z40,0,80;", "H;\n"},
        {NcDialect::Mdx500,
         ";;^IN;\n!MC1;\nV85.0;\n^PR;\nZ0,0,10500;\n^PA;\nZ0,0,406;\nV15.0;\nF85.0;\nV85.0;\n",
         "Z100,0,200;", "H;\n;\n"},
        {NcDialect::Micromaster,
         "REM/ *** Micromaster CNC Program***\nREM/\nREM/TE,** Press Return **\nREM/\n"
         "CYCLE/STEP\nCYCLE/AUTO\n",
         "MOV/RAP,1,0,2,", "MOV/RAP,0.,0.,20.,\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.d));
        NcSettings s = smallBox(2, 1);
        s.corner1.x = 1;  // x runs 1 .. 2
        s.corner2.x = 2;
        s.format = c.d;
        const std::string text = passes(flatMap(2, 1, -1.0f), s);
        EXPECT_EQ(text.rfind(c.begin, 0), 0u) << text;
        EXPECT_NE(text.find(std::string(c.firstMove) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - std::string(c.end).size()), c.end);
    }
}

// The first cut of each pass tells its offset: box height 10, allowance 0.1, roughing Z step
// 1 give layers at 9 .. 1 and 0.1 above the finish, then the finish itself.
TEST(NcPasses, RoughingOffsetsThenTheFinishingPass) {
    NcSettings s = smallBox(2, 1);
    s.format = NcDialect::Micromaster;
    s.passes = NcPasses::Altogether;
    s.allowance = 0.1;
    s.roughStepZ = 1;
    s.roughStepY = 1;
    const auto l = lines(passes(flatMap(2, 1, -10.0f), s));
    std::vector<double> depths;
    for (size_t i = 0; i + 1 < l.size(); ++i)
        if (l[i].rfind("MOV/RAP", 0) == 0 && l[i + 1].rfind("MOV/FEED", 0) == 0)
            depths.push_back(
                std::stod(l[i + 1].substr(l[i + 1].rfind(',', l[i + 1].size() - 2) + 1)));
    const std::vector<double> want = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -9.9, -10};
    ASSERT_EQ(depths.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(depths[i], want[i], 1e-9) << i;

    s.passes = NcPasses::Roughing;
    EXPECT_EQ(lines(passes(flatMap(2, 1, -10.0f), s)).size(), l.size() - 4);
}

TEST(NcPasses, RoughingTakesEveryKthRow) {
    NcSettings s = smallBox(2, 10);
    s.passes = NcPasses::Roughing;
    s.roughStepY = 3.4;  // k = 3: rows 0, 3, 6, 9
    s.roughStepZ = 100;  // one layer, at the allowance
    const std::string text = passes(flatMap(2, 10, -1.0f), s);
    std::vector<std::string> ys;
    for (const auto& line : lines(text))
        if (auto at = line.find(" Y"); at != std::string::npos)
            ys.push_back(line.substr(at + 2, line.find(' ', at + 1) - at - 2));
    EXPECT_EQ(ys, (std::vector<std::string>{"0", "3", "6", "9"}));
}

TEST(NcPasses, ToAndFroRunsEverySecondRowBackwards) {
    for (bool toAndFro : {false, true}) {
        SCOPED_TRACE(toAndFro);
        NcSettings s = smallBox(3, 3);
        s.toAndFro = toAndFro;
        const auto l = lines(passes(flatMap(3, 3, -1.0f), s));
        std::vector<std::string> starts;
        for (size_t i = 0; i + 1 < l.size(); ++i)
            if (l[i] == "G00") starts.push_back(l[i + 1]);
        const std::vector<std::string> want =
            toAndFro ? std::vector<std::string>{" X0 Y0 Z2", " Y1", " Y2"}
                     : std::vector<std::string>{" X0 Y0 Z2", " X0 Y1", " X0 Y2"};
        EXPECT_EQ(starts, want);
    }
}

TEST(NcPasses, RoundingOffSnapsEveryCoordinate) {
    NcSettings s = smallBox(2, 1);
    s.rounding = 0.25;
    HeightMap m = flatMap(2, 1, -1.1f);
    const auto l = lines(passes(m, s));
    EXPECT_EQ(l[8], " Z-1");
    s.rounding = 0;  // unrounded
    EXPECT_EQ(lines(passes(m, s))[8], " Z-1.1");
}

// A ball tool over one spike: the tip rides the ball's profile, never lower than the spike
// minus the ball allows, and the centre holds the spike's height plus the offset.
TEST(NcCompensation, ProfilesOfTheThreeTools) {
    HeightMap m = flatMap(21, 21, -10.0f);
    m.at(10, 10) = 0.0f;
    struct Case {
        NcTool tool;
        double offset;
        double atCentre, atFour;  // tip heights at distance 0 and 0.4 mm (4 columns)
    };
    const double R = 0.5;
    const Case cases[] = {
        {NcTool::BallPoint, 0.0, 0.0, std::sqrt(R * R - 0.16) - R},
        {NcTool::BallPoint, 0.1, 0.1, std::sqrt(0.36 - 0.16) - R},
        {NcTool::FlatEnd, 0.0, 0.0, 0.0},
        // A 30 degree cone with a 0.5 mm tip radius: within the tip's sphere at 0.4 mm.
        {NcTool::Conical, 0.0, 0.0, -(0.5 - std::sqrt(0.25 - 0.16))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        NcSettings s;
        s.corner1 = {0, 0, -10};
        s.corner2 = {2, 2, 0};
        s.tool = c.tool;
        s.offset = c.offset;
        const HeightMap t = compensateForTool(m, s);
        EXPECT_NEAR(t.at(10, 10), c.atCentre, 1e-5);
        EXPECT_NEAR(t.at(14, 10), c.atFour, 1e-5);
        EXPECT_NEAR(t.at(10, 14), c.atFour, 1e-5);
        // Beyond the reach the floor is what counts.
        EXPECT_NEAR(t.at(0, 0), -10.0 + (c.tool == NcTool::FlatEnd ? 0.0 : c.offset), 1e-5);
    }
}

// A flat end mill with a negative offset first rounds the surface by a ball of that radius.
TEST(NcCompensation, NegativeOffsetLowersByABallFirst) {
    HeightMap m = flatMap(11, 11, 0.0f);
    NcSettings s;
    s.stepX = s.stepY = 0.1;
    s.tool = NcTool::FlatEnd;
    s.diameter = 0.2;
    s.offset = -0.05;
    const HeightMap t = compensateForTool(m, s);
    // A level surface lowered by a ball of 0.05 and cut with the flat face: 0.05 below.
    EXPECT_NEAR(t.at(5, 5), -0.05, 1e-5);
}

// The whole program on a real solid: a box 4 x 4 x 2 on the floor of a 10 mm block, its
// walls a hair outside sample positions so that the grid sees them exactly.
TEST(NcProgram, BoxIsMilledAroundAndNeverInto) {
    const double e = 2.0001;
    const ObjectList list = listOf(box({-2.0001f, -2.0001f, -10}, {2.0001f, 2.0001f, -8}));
    NcSettings s;
    s.corner1 = {-5, -5, -10};
    s.corner2 = {5, 5, 0};
    s.stepX = s.stepY = 0.25;
    s.passes = NcPasses::FineCut;
    std::ostringstream out;
    ASSERT_TRUE(writeNcProgram(list, s, out).ok());
    const std::vector<Point3> path = readNcPath(out.str(), 1.0);
    ASSERT_GT(path.size(), 10u);
    const double R = 0.5;
    for (const Point3& p : path) {
        // Inside the box in X and Y, within the stock and the clearance in Z.
        EXPECT_GE(p.x, -5.0f);
        EXPECT_LE(p.x, 5.0f);
        EXPECT_GE(p.z, -10.0f);
        EXPECT_LE(p.z, 2.0f);
        // The ball's centre keeps at least its radius from the box's top and sides.
        const double cx = p.x, cy = p.y, cz = p.z + R;
        const double dx = std::max({-e - cx, 0.0, cx - e});
        const double dy = std::max({-e - cy, 0.0, cy - e});
        const double dz = std::max({-10.0 - cz, 0.0, cz - (-8.0)});
        EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), R - 0.001)
            << p.x << " " << p.y << " " << p.z;
    }
}

// Walls that stand between two samples, where the map cannot see them: just past a sample,
// mid-way and just before the next, a post narrower than two steps, and a step up the middle
// of the block. The ball, placed anywhere along the path (feeds included), keeps its radius
// less the rounding from the box.
TEST(NcProgram, BallClearsWallsStandingBetweenSamples) {
    struct Case {
        const char* name;
        Point3 lo, hi;
    };
    const Case cases[] = {
        {"just past a sample", {-2.01f, -2.01f, -10}, {2.01f, 2.01f, -8}},
        {"mid-way", {-2.12f, -1.88f, -10}, {1.87f, 2.13f, -8}},
        {"just before a sample", {-2.24f, -2.24f, -10}, {2.24f, 2.24f, -8}},
        {"narrow post", {0.03f, 0.04f, -10}, {0.44f, 0.47f, -6}},
        {"step across the block", {0.11f, -6, -10}, {6, 6, -9.2f}},
    };
    const double R = 0.5, q = 0.001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectList list = listOf(box(c.lo, c.hi));
        NcSettings s;
        s.corner1 = {-5, -5, -10};
        s.corner2 = {5, 5, 0};
        s.stepX = s.stepY = 0.25;
        s.passes = NcPasses::FineCut;
        std::ostringstream out;
        ASSERT_TRUE(writeNcProgram(list, s, out).ok());
        const std::vector<Point3> path = readNcPath(out.str(), 1.0);
        ASSERT_GT(path.size(), 10u);
        double closest = 1e9;
        Point3 worst{};
        auto check = [&](double x, double y, double z) {
            const double cz = z + R;
            const double dx = std::max({double{c.lo.x} - x, 0.0, x - c.hi.x});
            const double dy = std::max({double{c.lo.y} - y, 0.0, y - c.hi.y});
            const double dz = std::max({double{c.lo.z} - cz, 0.0, cz - c.hi.z});
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < closest) {
                closest = d;
                worst = {float(x), float(y), float(z)};
            }
        };
        for (size_t i = 0; i < path.size(); ++i) {
            const Point3 b = path[i];
            const Point3 a = i > 0 ? path[i - 1] : b;
            const int n = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) / 0.01);
            for (int k = 0; k <= n; ++k) {
                const double t = static_cast<double>(k) / n;
                check(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
            }
        }
        EXPECT_GE(closest, R - q) << "tip at " << worst.x << " " << worst.y << " " << worst.z;
    }
}

TEST(NcProgram, SamplingIsTheSameOnOneAndTwoThreads) {
    const ObjectList list = listOf(test::sphere({1, 0, -5}, 3.0f), box({-4, -4, -10}, {4, 4, -7}));
    NcSettings s;
    s.stepX = s.stepY = 0.2;
    std::string text[2];
    for (int threads : {1, 2}) {
        std::ostringstream out;
        ASSERT_TRUE(writeNcProgram(list, s, out, {}, threads).ok());
        text[threads - 1] = out.str();
    }
    EXPECT_EQ(text[0], text[1]);
}

// Negative mode cuts the mould: the piece's top becomes the deepest point, the program is
// mirrored in X, and nothing is cut outside the piece's outline (widened by a cell and the
// tool's radius).
TEST(NcProgram, NegativeModeIsMirroredAndCutsOnlyThePiece) {
    const ObjectList list = listOf(box({2, -1, -10}, {4, 1, -7}));
    NcSettings s;
    s.stepX = s.stepY = 0.25;
    s.passes = NcPasses::FineCut;
    s.molding = NcMolding::Negative;
    Result<HeightMap> map = sampleHeightMap(list, s);
    ASSERT_TRUE(map.ok());
    const NcGrid g = ncGrid(s);
    // Column c samples x = X1 - c * sx: x = 3 is column 28, y = 0 row 40.
    EXPECT_NEAR(map->at(28, 40), -3.0, 1e-4);
    EXPECT_EQ(map->at(0, 0), 0.0f);
    std::ostringstream out;
    ASSERT_TRUE(writeNcProgram(list, s, out).ok());
    double lo = 1e9, hi = -1e9;
    for (const Point3& p : readNcPath(out.str(), 1.0))
        if (p.z < 0) {
            lo = std::min(lo, double{p.x});
            hi = std::max(hi, double{p.x});
            EXPECT_LE(std::fabs(p.y), 1.0 + 0.25 + 0.5 + 1e-4);
        }
    EXPECT_NEAR(g.firstX(), -10.0, 1e-9);
    EXPECT_GE(lo, -4.0 - 0.25 - 0.5 - 1e-4);
    EXPECT_LE(hi, -2.0 + 0.25 + 0.5 + 1e-4);
}

TEST(NcProgram, NothingSolidIsRefusedAndCancelWritesNothing) {
    std::ostringstream out;
    EXPECT_EQ(writeNcProgram(ObjectList{}, NcSettings{}, out).code(), StatusCode::NothingToDo);
    EXPECT_TRUE(out.str().empty());

    struct CancelAt final : Progress {
        bool update(double f) override { return f < 0.5; }
    } cancel;
    const ObjectList list = listOf(box({-2, -2, -10}, {2, 2, -8}));
    EXPECT_TRUE(writeNcProgram(list, NcSettings{}, out, {}, 2, &cancel).isCancelled());
    EXPECT_TRUE(out.str().empty());
}

TEST(NcPath, ReadsModalCoordinatesAndSkipsComments) {
    const std::string text = "G90\n(X9 Y9 comment)\nG00\n X1 Y2 Z3\n Z-1\nG01\n X4\nM02\n";
    const auto p = readNcPath(text, 2.0);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], (Point3{0.5f, 1, 1.5f}));
    EXPECT_EQ(p[1], (Point3{0.5f, 1, -0.5f}));
    EXPECT_EQ(p[2], (Point3{2, 1, -0.5f}));
    EXPECT_TRUE(readNcPath("X", 1.0).empty());
    // A number no float holds leaves the coordinate as it was.
    const auto huge = readNcPath("X1\nZ1e52 Y2\n", 1.0);
    ASSERT_EQ(huge.size(), 2u);
    EXPECT_EQ(huge[1], (Point3{1, 2, 0}));
    EXPECT_TRUE(readNcPath(text, 0.0).empty());
}

// Two layers of a 1 mm square, hatched every 0.25 mm: the outline, then spans joined along
// the square's sides in a serpentine, along X on the first layer and along Y on the second.
TEST(NcMeiko, OutlinesAndSerpentineHatchesInHundredths) {
    SliceFile file;
    file.extents = {0, 1, 0, 1, 0, 1};
    SlcBoundary square;
    square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    file.layers.push_back({0.1f, {square}});
    file.layers.push_back({0.2f, {square}});
    MeikoSettings m;
    m.hatchInterval = 0.25;
    m.hatchEvery = 1;
    m.sliceThickness = 0.1;
    std::ostringstream out;
    ASSERT_TRUE(writeMeikoProgram(file, m, out).ok());
    const std::string outline = "M00\nG01 100 0\nG01 100 100\nG01 0 100\nG01 0 0\n";
    const std::string want =
        "BOX 100 100 100\nHSL 100\n"
        "G02 0 0 10\n" +
        outline +
        "M01\nG03 0 0\nM00\nG01 100 0\nG01 100 25\nG01 0 25\n"
        "G01 0 50\nG01 100 50\nG01 100 75\nG01 0 75\n"
        "M01\nG02 0 0 20\n" +
        outline +
        "M01\nG03 0 0\nM00\nG01 0 100\nG01 25 100\nG01 25 0\n"
        "G01 50 0\nG01 50 100\nG01 75 100\nG01 75 0\n"
        "M01\nEON\n";
    EXPECT_EQ(out.str(), want);

    // Every second layer hatched: the second has its outline only.
    m.hatchEvery = 2;
    std::ostringstream sparse;
    ASSERT_TRUE(writeMeikoProgram(file, m, sparse).ok());
    EXPECT_EQ(sparse.str().find("G01 25 100"), std::string::npos);
    EXPECT_NE(sparse.str().find("G02 0 0 20\n"), std::string::npos);

    m.hatchInterval = 0;
    std::ostringstream refused;
    EXPECT_EQ(writeMeikoProgram(file, m, refused).code(), StatusCode::BadArgument);
    EXPECT_TRUE(refused.str().empty());
}

// Two squares side by side on one layer: the hatch moves without cutting from one to the
// other, never across the gap with the tool down.
TEST(NcMeiko, SeparateRegionsAreReachedWithoutCutting) {
    SliceFile file;
    file.extents = {0, 3, 0, 1, 0, 1};
    SlcBoundary a, b;
    a.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    b.points = {{2, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 0}};
    file.layers.push_back({0.0f, {a, b}});
    MeikoSettings m;
    m.hatchInterval = 0.5;
    m.hatchEvery = 1;
    std::ostringstream out;
    ASSERT_TRUE(writeMeikoProgram(file, m, out).ok());
    // Cutting moves of the hatch never change X by more than a square's width.
    const auto l = lines(out.str());
    long lastX = 0;
    bool cutting = false;
    for (const std::string& line : l) {
        long x = 0, y = 0;
        if (std::sscanf(line.c_str(), "G01 %ld %ld", &x, &y) == 2) {
            if (cutting) {
                EXPECT_LE(std::labs(x - lastX), 100) << line;
            }
            cutting = true;
            lastX = x;
        } else if (std::sscanf(line.c_str(), "G03 %ld %ld", &x, &y) == 2 ||
                   std::sscanf(line.c_str(), "G02 %ld %ld", &x, &y) == 2) {
            cutting = false;
            lastX = x;
        }
    }
    EXPECT_EQ(l.back(), "EON");
}

}  // namespace
}  // namespace orv
