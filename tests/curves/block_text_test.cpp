#include "curves/block_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bspline.h"

namespace orv {
namespace {

bool same(const Point3& a, const Point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Runs of coincident CVs in a closed CV list, as (length of run) in order; a run that wraps
// round the end is counted once.
std::vector<int> runs(const std::vector<Point3>& cvs) {
    std::vector<int> out;
    const size_t n = cvs.size();
    size_t start = 0;
    while (start < n && same(cvs[start], cvs[(start + n - 1) % n])) ++start;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = (start + i) % n;
        if (i > 0 && same(cvs[at], cvs[(at + n - 1) % n]))
            ++out.back();
        else
            out.push_back(1);
    }
    return out;
}

// Glyph outlines become CVs as the font draws them: a straight edge keeps its corners (three
// coincident CVs, so the B-spline runs straight into them), and every quadratic piece gives
// five CVs along it. DejaVu Sans's "O" is two rings of quadratic pieces only (where they start
// is no corner), its "I" one rectangle of straight edges, its "D" both.
TEST(BlockText, StraightEdgesKeepTheirCornersAndArcsTakeFiveCvsEach) {
    ViewAxes front;  // X across, Z up
    Result<TextOutlines> o = textOutlines("O", "DejaVu Sans", 10.0, front);
    ASSERT_TRUE(o.ok()) << o.status().message();
    if (o->substituted) GTEST_SKIP() << "DejaVu Sans is not installed";
    ASSERT_EQ(o->contours.size(), 2u);
    for (const std::vector<Point3>& c : o->contours) {
        EXPECT_EQ(c.size() % 5, 0u) << c.size();
        for (int r : runs(c)) EXPECT_EQ(r, 1) << "a round letter has no corner";
    }

    Result<TextOutlines> i = textOutlines("I", "DejaVu Sans", 10.0, front);
    ASSERT_TRUE(i.ok());
    ASSERT_EQ(i->contours.size(), 1u);
    EXPECT_EQ(runs(i->contours[0]), (std::vector<int>{3, 3, 3, 3}));

    Result<TextOutlines> d = textOutlines("D", "DejaVu Sans", 10.0, front);
    ASSERT_TRUE(d.ok());
    ASSERT_EQ(d->contours.size(), 2u);
    for (const std::vector<Point3>& c : d->contours) {
        SCOPED_TRACE(c.size());
        int corners = 0;
        for (int r : runs(c)) {
            EXPECT_TRUE(r == 1 || r == 3) << r;
            corners += r == 3;
        }
        EXPECT_GE(corners, 2) << "the stem's corners";
    }
}

}  // namespace
}  // namespace orv
