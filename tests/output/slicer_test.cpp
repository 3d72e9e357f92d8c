/*
 * Exercises slicing: the settings dialog's values and machine presets, the contour tracer that
 * joins rows of intervals into closed SLC contours, and whole slice jobs. Jobs are run through
 * sliceObjects into a memory stream and read back with readSlc, so each test checks parsed layers,
 * boundaries and header extents rather than raw bytes. Later tests turn slices back into meshes
 * with slicesToMesh or convertSliceFile and check bounds and volume. The last tests cover refused
 * jobs and cancellation through a Progress whose update returns false.
 */
#include "output/slicer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "model/object_list.h"
#include "model/objects.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// ---- dialog values ----

TEST(SliceSettings, StartsWithTheDialogsInitialValues) {
    SliceSettings s;
    EXPECT_EQ(s.fileName, "orva");
    EXPECT_EQ(s.unit, ThicknessUnit::Mm);
    EXPECT_DOUBLE_EQ(s.thickness, 0.0127);
    EXPECT_EQ(s.machine, 0);
    EXPECT_FALSE(s.advanced);
    EXPECT_DOUBLE_EQ(s.xyResolution, 0.0254);
    EXPECT_EQ(s.stlFormat, StlFormat::Ascii);
    // Each field's declared default must equal what its getter reads from a fresh struct, so the
    // field table and the struct initialisers cannot drift apart.
    for (const auto& f : SliceSettings::fields()) EXPECT_EQ(f.defaultValue, f.get(s)) << f.label;
}

// The table rows must follow rpMachines() order, because a row's position is the machine index
// passed to thicknessPresets.
TEST(SliceSettings, MachinePresets) {
    struct Row {
        const char* name;
        std::vector<double> mm;
    } table[] = {
        {"Solidscape", {0.0127, 0.0254, 0.0381, 0.0508, 0.0762}},
        {"3D Systems Viper", {0.01, 0.02, 0.05, 0.1, 0.2, 0.5}},
        {"3D Systems Invision HR", {0.0254}},
        {"EnvisionTec Perfactory", {0.01, 0.015, 0.02, 0.025, 0.05}},
        {"OBJET Eden System", {0.016}},
        {"Next Factory DigitalWax", {0.02, 0.03, 0.04, 0.05, 0.06}},
    };
    ASSERT_EQ(rpMachines().size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(rpMachines()[i].name, table[i].name);
        EXPECT_EQ(thicknessPresets(static_cast<int>(i), ThicknessUnit::Mm), table[i].mm);
        auto inch = thicknessPresets(static_cast<int>(i), ThicknessUnit::Inch);
        ASSERT_EQ(inch.size(), table[i].mm.size());
        // The inch presets are the mm presets divided by 25.4; multiplying back must hit the mm
        // value within DOUBLE_EQ's few-ulp tolerance.
        for (size_t k = 0; k < inch.size(); ++k) EXPECT_DOUBLE_EQ(inch[k] * 25.4, table[i].mm[k]);
    }
    // Index 6 is one past the six machines; an index out of range gives an empty preset list.
    EXPECT_TRUE(thicknessPresets(6, ThicknessUnit::Mm).empty());
}

TEST(SliceSettings, MachineSetsThicknessUnitKeepsIt) {
    SliceSettings s;
    // Choosing a machine by name sets its index (Viper is 1) and resets the thickness to that
    // machine's first preset, 0.01 mm.
    ASSERT_TRUE(setField(s, "RP Machine", "3D Systems Viper").ok());
    EXPECT_EQ(s.machine, 1);
    EXPECT_DOUBLE_EQ(s.thickness, 0.01);
    // The text is not converted when only the unit changes: 0.01 now means 0.01 inch.
    ASSERT_TRUE(setField(s, "Unit", "inch").ok());
    EXPECT_DOUBLE_EQ(s.thickness, 0.01);
    // thicknessMm converts the stored inch value: 0.01 × 25.4 = 0.254.
    EXPECT_DOUBLE_EQ(s.thicknessMm(), 0.254);
    // A machine chosen while in inches gets its first preset in inches.
    ASSERT_TRUE(setField(s, "RP Machine", "4").ok());
    EXPECT_DOUBLE_EQ(s.thickness, 0.016 / 25.4);
    // A thickness that is not positive is replaced by the first preset when the unit changes.
    s.thickness = 0;
    ASSERT_TRUE(setField(s, "Unit", "mm").ok());
    EXPECT_DOUBLE_EQ(s.thickness, 0.016);

    EXPECT_FALSE(setField(s, "RP Machine", "Nonesuch").ok());
    EXPECT_FALSE(setField(s, "Unit", "cm").ok());
    // Both refused calls leave the earlier choice untouched, so the machine is still 4.
    EXPECT_EQ(s.machine, 4);
}

// The advanced fields can be edited while the box is unchecked, but SliceJob::from ignores them
// until Advanced Settings is on.
TEST(SliceSettings, AdvancedValuesCountOnlyWhileChecked) {
    SliceSettings s;
    for (auto [label, value] : {std::pair{"XY resolution", "0.05"},
                                {"Auto XY offset", "on"},
                                {"Auto  Z  offset", "on"},
                                {"Also output STL file", "on"},
                                {"Binary", "on"}})
        ASSERT_TRUE(setField(s, label, value).ok()) << label;
    EXPECT_EQ(s.stlFormat, StlFormat::Binary);
    // With advanced off, the job falls back to the dialog's default XY of 0.0254 and no offsets,
    // even though 0.05 was entered.
    SliceJob off = SliceJob::from(s);
    EXPECT_DOUBLE_EQ(off.xy, 0.0254);
    // effectiveStl stays false with advanced off, although "Also output STL file" was set.
    EXPECT_FALSE(off.autoXyOffset || off.autoZOffset || s.effectiveStl());

    ASSERT_TRUE(setField(s, "Advanced Settings", "on").ok());
    SliceJob on = SliceJob::from(s);
    EXPECT_DOUBLE_EQ(on.xy, 0.05);
    EXPECT_TRUE(on.autoXyOffset && on.autoZOffset && s.effectiveStl());
}

// Taken together, the cases accept thickness from 0.0001 to 10000 and refuse 0.00009, 10001 and
// NaN. An XY of 0.00001 is refused only when advanced settings make it count.
TEST(SliceSettings, ValidationRefusesValuesOutOfRange) {
    struct Case {
        double thickness, xy;
        bool advanced, ok;
    } cases[] = {
        {0.0127, 0.0254, false, true}, {0.0001, 10000, true, true}, {0.00009, 0.0254, false, false},
        {10001, 0.0254, false, false}, {NAN, 0.0254, false, false}, {0.05, 0.00001, true, false},
        {0.05, 0.00001, false, true},  // XY is not used without advanced settings
    };
    for (const Case& c : cases) {
        SliceSettings s;
        s.thickness = c.thickness;
        s.xyResolution = c.xy;
        s.advanced = c.advanced;
        EXPECT_EQ(validate(s).ok(), c.ok)
            << c.thickness << " " << c.xy << " " << validate(s).message();
    }
    SliceSettings inch;
    inch.unit = ThicknessUnit::Inch;
    inch.thickness = 0.002;
    // The job always carries its thickness in mm: 0.002 inch × 25.4 = 0.0508. The inch flag tells
    // the writer which unit the file uses.
    EXPECT_NEAR(SliceJob::from(inch).thickness, 0.0508, 1e-12);
    EXPECT_TRUE(SliceJob::from(inch).inch);
}

// ---- contour tracing ----

double area(std::span<const SlcPoint> ring) {
    // This is the shoelace formula over consecutive pairs. The traced contours repeat their first
    // point at the end, so no wrap-around term is needed. The result is positive for anticlockwise
    // rings.
    double a = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        a += static_cast<double>(ring[i].x) * ring[i + 1].y -
             static_cast<double>(ring[i + 1].x) * ring[i].y;
    return a / 2;
}

std::vector<std::vector<SlcPoint>> contours(const ContourTracer& t) {
    std::vector<std::vector<SlcPoint>> out;
    for (size_t c = 0; c < t.contourCount(); ++c) {
        // starts() holds the index of each contour's first point in the shared points() array. A
        // contour ends at the next contour's start, or at the end of the array for the last one.
        const size_t from = t.starts()[c];
        const size_t to = c + 1 < t.contourCount() ? t.starts()[c + 1] : t.points().size();
        out.emplace_back(t.points().begin() + static_cast<std::ptrdiff_t>(from),
                         t.points().begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

// Intervals of one row; ends on straight vertical segments unless given.
TraceInterval iv(float lo, float hi, uint32_t loSeg, uint32_t hiSeg, float loDx = 0,
                 float hiDx = 0) {
    // Each interval end is {x, dx, segment}: the crossing's x on this row, its change in x per
    // row, and the id of the model segment it lies on.
    return {{lo, loDx, loSeg}, {hi, hiDx, hiSeg}};
}

std::vector<std::vector<SlcPoint>> trace(const std::vector<std::vector<TraceInterval>>& rows,
                                         int firstRow = 0) {
    // clear, then rows in ascending order, then finish before reading: contours are only complete
    // after finish.
    ContourTracer t;
    t.clear();
    // Empty rows are never passed, so the tracer sees a gap in row numbers. That gap closes the
    // contours below it and starts new ones above.
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty()) t.addRow(firstRow + static_cast<int>(r), rows[r]);
    t.finish();
    return contours(t);
}

TEST(ContourTracer, RectangleIsOneAnticlockwiseContourOfFourCorners) {
    // Four rows numbered 10 to 13 with x from 1 to 5 give a rectangle 4 wide and 3 tall, spanning
    // row 10 to row 13.
    auto c = trace({{iv(1, 5, 1, 2)}, {iv(1, 5, 1, 2)}, {iv(1, 5, 1, 2)}, {iv(1, 5, 1, 2)}}, 10);
    ASSERT_EQ(c.size(), 1u);
    // Every point along the straight sides is collinear and merged, leaving four corners plus the
    // repeated first.
    EXPECT_EQ(c[0].size(), 5u) << "collinear vertices merged, first repeated";
    EXPECT_EQ(c[0].front(), c[0].back());
    // An area of +12 rather than −12 shows the contour runs anticlockwise.
    EXPECT_DOUBLE_EQ(area(c[0]), 4 * 3);
    for (const SlcPoint& p : c[0]) {
        EXPECT_TRUE(p.x == 1 || p.x == 5);
        EXPECT_TRUE(p.y == 10 || p.y == 13);
    }
}

// Outer contours get positive areas and holes negative ones. In the frame, the full rows make an
// outer ring of 10 × 4 = 40, and the split rows leave a 4 × 2 hole, hence −8.
TEST(ContourTracer, ShapesGiveOuterContoursAnticlockwiseAndHolesClockwise) {
    const std::vector<TraceInterval> full = {iv(0, 10, 1, 2)};
    const std::vector<TraceInterval> split = {iv(0, 3, 1, 3), iv(7, 10, 4, 2)};
    struct Case {
        const char* name;
        std::vector<std::vector<TraceInterval>> rows;
        std::vector<double> areas;  // signed, in output order
    } cases[] = {
        {"frame with a hole", {full, split, split, split, full}, {40, -8}},
        {"U", {full, split, split}, {2 * 3 + 2 * 3 + 4}},
        {"upside-down U", {split, split, full}, {2 * 3 + 2 * 3 + 4}},
        {"two parts", {split, split}, {3, 3}},
        {"a gap of rows", {full, full, {}, full, full}, {10, 10}},
        {"one row only: two vertices, not written", {full}, {}},
    };
    for (const Case& c : cases) {
        auto got = trace(c.rows);
        ASSERT_EQ(got.size(), c.areas.size()) << c.name;
        std::vector<double> areas;
        for (const auto& ring : got) areas.push_back(area(ring));
        // Both lists are sorted in descending order, so contours are matched by area whatever
        // order the tracer emits them in.
        std::sort(areas.rbegin(), areas.rend());
        std::vector<double> want = c.areas;
        std::sort(want.rbegin(), want.rend());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(areas[i], want[i], 1e-9) << c.name;
    }
}

TEST(ContourTracer, CornerSitsWhereTheTwoSegmentsMeet) {
    // Right-hand side: x = 4 + 0.5 r up to the corner, then x = 5.25 - 0.5 r; they meet at
    // r = 1.25, x = 4.625.
    auto c = trace({{iv(0, 4, 1, 2, 0, 0.5f)},
                    {iv(0, 4.5f, 1, 2, 0, 0.5f)},
                    {iv(0, 4.25f, 1, 3, 0, -0.5f)},
                    {iv(0, 3.75f, 1, 3, 0, -0.5f)}});
    ASSERT_EQ(c.size(), 1u);
    bool corner = false;
    for (const SlcPoint& p : c[0])
        corner |= std::fabs(p.x - 4.625f) < 1e-5f && std::fabs(p.y - 1.25f) < 1e-5f;
    EXPECT_TRUE(corner);
    // Corners (0,0), (4,0), the meeting point, (3.75,3), (0,3), and the repeat.
    EXPECT_EQ(c[0].size(), 6u);

    // A change of segment whose lines meet outside the two rows keeps the crossing itself.
    auto d = trace({{iv(0, 4, 1, 2)}, {iv(0, 6, 1, 3, 0, 0.1f)}, {iv(0, 6.1f, 1, 3, 0, 0.1f)}});
    ASSERT_EQ(d.size(), 1u);
    bool kept = false;
    for (const SlcPoint& p : d[0]) kept |= p.x == 6 && p.y == 1;
    EXPECT_TRUE(kept);
}

// ---- slicing real objects ----

// An axis-aligned box as a facet object with outward faces.
std::unique_ptr<FacetObject> box(Point3 lo, Point3 hi) {
    // Corner k takes hi on x, y or z when bit 0, 1 or 2 of k is set, so corner 0 is lo and corner
    // 7 is hi.
    auto f = std::make_unique<FacetObject>();
    std::vector<Point3> p;
    for (int k = 0; k < 8; ++k)
        p.push_back({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
    f->setCvs(p);
    f->faceSizes = {4, 4, 4, 4, 4, 4};
    // Each quad is wound clockwise as seen from outside its face. The bottom face 0,2,3,1 runs
    // (0,0)→(0,1)→(1,1)→(1,0), which is clockwise seen from +z, giving a −z normal that points out
    // of the box.
    f->faceIndices = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
    return f;
}

SliceFile sliceToMemory(const ObjectList& list, const SliceJob& job,
                        SliceReport* report = nullptr) {
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    // A null progress runs the slice uninterrupted into the in-memory stream.
    SliceReport r = sliceObjects(list, job, out, nullptr);
    if (report) *report = r;
    EXPECT_EQ(r.status, StatusCode::Ok);
    const std::string s = out.str();
    auto read = readSlc(std::vector<uint8_t>(s.begin(), s.end()));
    EXPECT_TRUE(read.ok());
    // On a read failure the test is already marked failed, and an empty SliceFile lets the
    // caller's size checks fail instead of crashing.
    return read.ok() ? std::move(*read) : SliceFile{};
}

std::vector<float> levels(const SliceFile& f) {
    std::vector<float> z;
    for (const auto& l : f.layers) z.push_back(l.z);
    return z;
}

// z from 5 to 6 in steps of 0.25 gives layers at 5, 5.25, 5.5 and 5.75, then a terminator at 6. x
// ends at exactly 0 and 2 because interval ends are exact crossings. y tops out at 0.9 because
// rows are sampled every 0.1 from y = 0 and the row at 1.0 is not inside.
TEST(Slicer, BoxSlicesIntoRectanglesAtWholeMultiplesOfTheThickness) {
    ObjectList list;
    list.append(box({0, 0, 5}, {2, 1, 6}));
    SliceJob job;
    job.thickness = 0.25;
    job.xy = 0.1;
    SliceReport report;
    SliceFile f = sliceToMemory(list, job, &report);
    ASSERT_EQ(f.layers.size(), 4u);
    EXPECT_EQ(report.layersWritten, 4);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(f.layers[k].z, 5.0 + 0.25 * k, 1e-5);
        ASSERT_EQ(f.layers[k].boundaries.size(), 1u);
        const auto& pts = f.layers[k].boundaries[0].points;
        EXPECT_EQ(pts.size(), 5u);
        EXPECT_GT(area(pts), 0) << "outer boundaries run anticlockwise";
        for (const SlcPoint& p : pts) {
            EXPECT_TRUE(std::fabs(p.x) < 1e-4f || std::fabs(p.x - 2) < 1e-4f) << p.x;
            EXPECT_TRUE(std::fabs(p.y) < 1e-4f || std::fabs(p.y - 0.9f) < 1e-4f) << p.y;
        }
    }
    EXPECT_NEAR(f.terminatorZ, 6.0, 1e-5);
    EXPECT_FLOAT_EQ(f.thickness(), 0.25f);
    EXPECT_FALSE(f.inch);
    // The rewritten header: what was written, widened by one cell; Z over the whole grid.
    const SlcExtents want = {-0.1f, 2.1f, -0.1f, 1.0f, 5.0f, 6.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(f.extents[i], want[i], 1e-3) << i;
}

// autoZOffset moves the lowest level from 5 to 0. autoXyOffset puts the shape's minimum, here x =
// −7 and y = 3, at 2000 cells, which is 2000 × 0.0254 = 50.8 mm.
TEST(Slicer, AutoOffsetsMoveTheFileOriginNotTheShape) {
    ObjectList list;
    list.append(box({-7, 3, 5}, {-6, 4, 5.5f}));
    SliceJob job;
    job.thickness = 0.25;
    job.xy = 0.0254;
    job.autoZOffset = true;
    job.autoXyOffset = true;
    SliceFile f = sliceToMemory(list, job);
    ASSERT_EQ(f.layers.size(), 2u);
    EXPECT_FLOAT_EQ(f.layers[0].z, 0.0f) << "the first layer lands at Z = 0";
    EXPECT_FLOAT_EQ(f.layers[1].z, 0.25f);
    float minX = 1e9f, minY = 1e9f;
    for (const auto& p : f.layers[0].boundaries.at(0).points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    EXPECT_NEAR(minX, 2000 * 0.0254, 1e-3);
    EXPECT_NEAR(minY, 2000 * 0.0254, 1e-3);
}

// The lower box fills levels base+0 to base+0.75. One empty record at base+1.0 marks its top. The
// upper box then starts at base+2.0, and the terminator follows its last layer at base+3.0.
TEST(Slicer, PartsWithAGapGetOneEmptyRecordAboveTheLowerPart) {
    for (bool autoZ : {false, true}) {
        ObjectList list;
        list.append(box({0, 0, 5}, {1, 1, 6}));
        list.append(box({0, 0, 7}, {1, 1, 8}));
        SliceJob job;
        job.thickness = 0.25;
        job.xy = 0.1;
        job.autoZOffset = autoZ;
        SliceFile f = sliceToMemory(list, job);
        const float base = autoZ ? 0.0f : 5.0f;
        // Four layers of the lower box, the empty record one layer above it, four of the upper.
        std::vector<float> want;
        for (float z : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 2.25f, 2.5f, 2.75f})
            want.push_back(base + z);
        ASSERT_EQ(levels(f).size(), want.size()) << autoZ;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(levels(f)[i], want[i], 1e-5) << autoZ << i;
        // The fifth record, at base+1.0, is the empty one separating the two parts.
        EXPECT_TRUE(f.layers[4].boundaries.empty());
        EXPECT_NEAR(f.terminatorZ, base + 3.0f, 1e-5);
    }
}

// A subtraction reaches as far as what it cuts from, whatever its shown tools stick out: the
// grid and the file's extents follow the first operand, as in every solid output.
TEST(Slicer, SubtractionWithShownToolsTakesTheExtentOfItsBase) {
    for (SliceFrame frame : {SliceFrame::AcrossZ, SliceFrame::AcrossX}) {
        SCOPED_TRACE(frame == SliceFrame::AcrossZ ? "across Z" : "across X");
        auto sub = std::make_unique<BooleanObject>();
        sub->operation = kSubtract;
        sub->showSubtractors = true;
        sub->children.append(box({0, 0, 5}, {2, 1, 6}));
        sub->children.append(box({0.5f, -1, 0}, {1, 3, 20}));  // cuts a slot, sticks out
        ObjectList list;
        list.append(std::move(sub));
        SliceJob job;
        job.thickness = 0.25;
        job.xy = 0.1;
        job.frame = frame;
        ObjectList base;
        base.append(box({0, 0, 5}, {2, 1, 6}));
        // Bounds are compared on all three axes. The tool box spans z 0..20 and y −1..3, yet the
        // subtraction must report the base's 5..6 and 0..1.
        const BoundingBox want = sliceBox(base, job), got = sliceBox(list, job);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(got.lo[k], want.lo[k]) << k;
            EXPECT_FLOAT_EQ(got.hi[k], want.hi[k]) << k;
        }
        const SliceFile f = sliceToMemory(list, job);
        EXPECT_NEAR(f.extents[4], want.lo.z, 1e-3) << "header Z from the base";
        EXPECT_NEAR(f.extents[5], want.hi.z, 1e-3);
    }
}

// The job is given 0.0508 mm, and the file must state 0.002 inch. A 0.2 mm tall box gives levels
// 0, 0.002, 0.004 and 0.006 inch, and the 1 mm edge is written as 1/25.4 inch.
TEST(Slicer, InchFilesWriteInches) {
    ObjectList list;
    list.append(box({0, 0, 0}, {1, 1, 0.2f}));
    SliceJob job;
    job.inch = true;
    job.thickness = 0.002 * 25.4;
    job.xy = 0.05;
    SliceFile f = sliceToMemory(list, job);
    EXPECT_TRUE(f.inch);
    EXPECT_NEAR(f.thickness(), 0.002, 1e-7);
    ASSERT_EQ(f.layers.size(), 4u);  // 0.2 mm in layers of 0.0508 mm
    for (size_t k = 0; k < f.layers.size(); ++k) EXPECT_NEAR(f.layers[k].z, 0.002 * k, 1e-7);
    float maxX = 0;
    for (const auto& p : f.layers[0].boundaries.at(0).points) maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, 1 / 25.4, 1e-5);
}

// A curve, a zero-height box and a hidden box each leave nothing solid to slice. All three must
// return NothingToDo without creating the file.
TEST(Slicer, NothingSolidIsRefusedAndLeavesNoFile) {
    ObjectList curves;
    auto c = std::make_unique<CurveObject>();
    c->setCvs({{0, 0, 0}, {1, 1, 1}, {2, 0, 3}, {3, 1, 0}});
    curves.append(std::move(c));
    ObjectList flat;
    flat.append(box({0, 0, 1}, {1, 1, 1}));
    ObjectList hidden;
    hidden.append(box({0, 0, 0}, {1, 1, 1}));
    hidden[0].state = objstate::kHidden;

    const fs::path path =
        fs::temp_directory_path() / ("orv_slice_" + std::to_string(::getpid()) + ".slc");
    for (const ObjectList* list : {&curves, &flat, &hidden}) {
        EXPECT_EQ(sliceToFile(*list, SliceJob{}, path).status, StatusCode::NothingToDo);
        EXPECT_FALSE(fs::exists(path));
    }
    ObjectList one;
    one.append(box({0, 0, 0}, {1, 1, 1}));
    SliceJob thin;
    thin.thickness = 0.000001;
    // A thickness of 0.000001 mm is refused as a bad argument before any file is created.
    EXPECT_EQ(sliceToFile(one, thin, path).status, StatusCode::BadArgument);
    EXPECT_FALSE(fs::exists(path));
}

// Sums each triangle's signed tetrahedron volume against the origin; for a closed, outward-wound
// mesh the total is the enclosed volume. It also grows bounds over every corner.
class Collect final : public MeshWriter {
  public:
    void begin() override {}
    void triangle(const Point3& a, const Point3& b, const Point3& c) override {
        volume += dot(a, cross(b, c)) / 6.0;
        for (const Point3& p : {a, b, c}) bounds.grow(p);
    }
    void end() override {}
    double volume = 0;
    BoundingBox bounds;
};

// In the AcrossX frame, the slicing levels are taken along the model's −x. A box with x from 1 to
// 3 yields eight 0.25 layers, the first at −3.
TEST(Slicer, SideFrameSlicesAcrossXAndConvertsBackInPlace) {
    ObjectList list;
    list.append(box({1, 0, 0}, {3, 1, 0.5f}));
    SliceJob job;
    job.thickness = 0.25;
    job.xy = 0.05;
    job.frame = SliceFrame::AcrossX;
    SliceFile f = sliceToMemory(list, job);
    ASSERT_EQ(f.layers.size(), 8u);
    EXPECT_NEAR(f.layers.front().z, -3.0f, 1e-5) << "levels are the model's -x";
    Collect mesh;
    // Converting with the same frame must put the slabs back at the model's original x range.
    ASSERT_TRUE(slicesToMesh(f, mesh, true, SliceFrame::AcrossX));
    EXPECT_NEAR(mesh.bounds.lo.x, 1, 1e-4);
    EXPECT_NEAR(mesh.bounds.hi.x, 3, 1e-4);
    EXPECT_NEAR(mesh.bounds.lo.z, 0, 1e-4);
    EXPECT_NEAR(mesh.bounds.hi.z, 0.5, 1e-4);
    // Rows sample from y = 0 to one cell below the top.
    EXPECT_NEAR(mesh.volume, 2 * 0.95 * 0.5, 1e-3);
}

// update returns false on the n-th call: with n = 3, the first two progress reports continue and
// the third cancels.
class CancelAfter final : public Progress {
  public:
    explicit CancelAfter(int n) : left_(n) {}
    bool update(double) override { return --left_ > 0; }

  private:
    int left_;
};

// A first, complete slice at 0.1 writes the file. A later job at 0.05 that is cancelled must leave
// those bytes exactly as they were.
TEST(Slicer, CancelledSliceLeavesTheEarlierFileWhole) {
    ObjectList one;
    one.append(box({0, 0, 0}, {1, 1, 1}));
    const fs::path path =
        fs::temp_directory_path() / ("orv_cancel_" + std::to_string(::getpid()) + ".slc");
    SliceJob job;
    job.thickness = 0.1;
    job.xy = 0.1;
    ASSERT_EQ(sliceToFile(one, job, path).status, StatusCode::Ok);
    std::vector<uint8_t> before, after;
    auto beforeRead = readFile(path);
    ASSERT_TRUE(beforeRead.ok()) << beforeRead.status().message();
    before = std::move(*beforeRead);
    job.thickness = 0.05;
    CancelAfter cancel(3);
    EXPECT_EQ(sliceToFile(one, job, path, &cancel).status, StatusCode::Cancelled);
    auto afterRead = readFile(path);
    ASSERT_TRUE(afterRead.ok()) << afterRead.status().message();
    after = std::move(*afterRead);
    EXPECT_EQ(before, after);

    // Converting is cancelled the same way and leaves no mesh file behind.
    const fs::path stl = fs::path(path).replace_extension(".stl");
    // The conversion is stopped at its second progress update; a cancelled conversion must not
    // leave a partial STL behind.
    CancelAfter stop(2);
    EXPECT_EQ(
        convertSliceFile(path, stl, SliceMeshFormat::StlBinary, true, SliceFrame::AcrossZ, &stop),
        StatusCode::Cancelled);
    EXPECT_FALSE(fs::exists(stl));
    // The cancelled conversion created no STL, so only the slice file needs removing here.
    fs::remove(path);
}

}  // namespace
}  // namespace orv
