#include "surfaces/loft.h"

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/objects.h"

namespace orv {
namespace {

// A curve of n CVs whose CV i is (i, tag, 0): the tag tells the rows apart.
CurveObject* addCurve(Document& doc, int n, float tag, bool closed = false) {
    auto c = std::make_unique<CurveObject>();
    std::vector<Point3> cvs;
    for (int i = 0; i < n; ++i) cvs.push_back({float(i), tag, 0});
    c->setCvs(std::move(cvs));
    c->closed = closed ? 1 : 0;
    return static_cast<CurveObject*>(doc.addObject(std::move(c), true));
}

// A rows x columns surface whose CV (r, c) is (c, tag + r, 0).
SurfaceObject* addSurface(Document& doc, int rows, int columns, float tag, bool rowClosed = false,
                          bool columnClosed = false) {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> cvs;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) cvs.push_back({float(c), tag + float(r), 0});
    s->setCvs(std::move(cvs));
    s->rows = uint32_t(rows);
    s->columns = uint32_t(columns);
    s->rowClosed = rowClosed ? 1 : 0;
    s->columnClosed = columnClosed ? 1 : 0;
    return static_cast<SurfaceObject*>(doc.addObject(std::move(s), true));
}

const Point3& at(const LoftBuilder& l, int row, int column) {
    return l.net()[size_t(row) * size_t(l.columns()) + size_t(column)];
}

TEST(Loft, ThreeCurvesStackInPickingOrderAndAreSetAside) {
    Document doc;
    CurveObject* a = addCurve(doc, 6, 10);
    CurveObject* b = addCurve(doc, 6, 20);
    CurveObject* c = addCurve(doc, 6, 30);
    LoftBuilder loft;
    for (CurveObject* o : {b, a, c}) ASSERT_EQ(loft.add(*o), LoftRefusal::None);
    EXPECT_EQ(loft.rows(), 3);
    EXPECT_EQ(loft.columns(), 6);
    const float order[3] = {20, 10, 30};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(at(loft, r, i), (Point3{float(i), order[r], 0}));
    doc.beginStep();
    SurfaceObject* s = loft.commit(doc);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rows, 3u);
    EXPECT_EQ(s->columns, 6u);
    EXPECT_EQ(s->state, objstate::kPicked);
    EXPECT_EQ(s->rowResolution, 8u);
    for (CurveObject* o : {a, b, c}) EXPECT_EQ(o->state, objstate::kRemovedCurve);
    // One step takes the whole loft back.
    ASSERT_TRUE(doc.undo());
    for (CurveObject* o : {a, b, c}) EXPECT_EQ(o->state, objstate::kPicked);
}

TEST(Loft, TheFirstSectionDecidesClosedness) {
    Document doc;
    LoftBuilder loft;
    ASSERT_EQ(loft.add(*addCurve(doc, 6, 0, true)), LoftRefusal::None);
    ASSERT_EQ(loft.add(*addCurve(doc, 6, 1, false)), LoftRefusal::None);
    EXPECT_TRUE(loft.columnClosed());
    EXPECT_EQ(loft.surface()->columnClosed, 1u);
}

// Surfaces give all their rows; a surface closed in U and open in V goes along its rows.
TEST(Loft, SurfacesContributeTheirRowsInTheMatchingDirection) {
    struct Case {
        const char* name;
        bool surfaceFirst;
        int rows, columns;
        bool rowClosed;
        int curveCvs;
        int expectRows, expectColumns;
    } cases[] = {
        {"4x6 surface, then a curve", true, 4, 6, false, 6, 5, 6},
        {"curve, then a 4x6 surface", false, 4, 6, false, 6, 5, 6},
        {"curve, then a 6x4 surface taken across", false, 6, 4, false, 6, 5, 6},
        {"closed-in-U 8x3 surface first", true, 8, 3, true, 8, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        SurfaceObject* s = addSurface(doc, c.rows, c.columns, 100, c.rowClosed);
        CurveObject* k = addCurve(doc, c.curveCvs, 0);
        LoftBuilder loft;
        ModelObject* first = c.surfaceFirst ? static_cast<ModelObject*>(s) : k;
        ModelObject* second = c.surfaceFirst ? static_cast<ModelObject*>(k) : s;
        ASSERT_EQ(loft.add(*first), LoftRefusal::None);
        ASSERT_EQ(loft.add(*second), LoftRefusal::None);
        EXPECT_EQ(loft.rows(), c.expectRows);
        EXPECT_EQ(loft.columns(), c.expectColumns);
    }
}

// A transposed surface's rows are its columns: CV (r, i) of the loft is C[r + i * b].
TEST(Loft, TransposedSurfaceReadsItsColumns) {
    Document doc;
    SurfaceObject* s = addSurface(doc, 8, 3, 100, true);
    LoftBuilder loft;
    ASSERT_EQ(loft.add(*s), LoftRefusal::None);
    ASSERT_EQ(loft.rows(), 3);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(at(loft, r, i), s->cvs[size_t(r + i * 3)]);
    EXPECT_TRUE(loft.columnClosed());
}

TEST(Loft, ReverseSectionTurnsOnlyTheLastSection) {
    Document doc;
    LoftBuilder loft;
    for (float t : {1.0f, 2.0f, 3.0f}) ASSERT_EQ(loft.add(*addCurve(doc, 6, t)), LoftRefusal::None);
    EXPECT_FALSE(loft.canReverseSurface());
    EXPECT_FALSE(loft.reverseSurface());
    ASSERT_TRUE(loft.reverseSection());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at(loft, 0, i).x, float(i));
        EXPECT_EQ(at(loft, 1, i).x, float(i));
        EXPECT_EQ(at(loft, 2, i).x, float(5 - i));
    }
}

TEST(Loft, ReverseSurfaceAndSwapUVActOnTheLastSurface) {
    Document doc;
    SurfaceObject* s = addSurface(doc, 4, 6, 100);
    LoftBuilder loft;
    ASSERT_EQ(loft.add(*s), LoftRefusal::None);
    ASSERT_TRUE(loft.reverseSurface());
    EXPECT_EQ(at(loft, 0, 0).y, 103.0f);
    ASSERT_TRUE(loft.canSwapUV());
    ASSERT_TRUE(loft.reverseSection());  // along the 6 columns
    ASSERT_TRUE(loft.swapUV());
    EXPECT_EQ(loft.rows(), 6);
    EXPECT_EQ(loft.columns(), 4);
    // The reversal along the surface's columns stays with them: row r of the loft is surface
    // column 5 - r, and the row order (now along the loft's section) stays reversed too.
    for (int r = 0; r < 6; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(at(loft, r, i), (Point3{float(5 - r), 100.0f + float(3 - i), 0}));
    // A later curve matches the new section count; a second surface of another count may
    // not be swapped.
    ASSERT_EQ(loft.add(*addCurve(doc, 4, 0)), LoftRefusal::None);
    ASSERT_EQ(loft.add(*addSurface(doc, 3, 4, 200)), LoftRefusal::None);
    EXPECT_FALSE(loft.canSwapUV());
    EXPECT_FALSE(loft.swapUV());
}

// A later square surface may be turned: its rows become its columns, the section count stays.
TEST(Loft, SwapUVOnALaterSquareSurface) {
    Document doc;
    SurfaceObject* sq = addSurface(doc, 4, 4, 100);
    for (int i = 0; i < 16; ++i) sq->cvs[size_t(i)] = {float(i), 0, 0};
    LoftBuilder loft;
    ASSERT_EQ(loft.add(*addCurve(doc, 4, 0)), LoftRefusal::None);
    ASSERT_EQ(loft.add(*sq), LoftRefusal::None);
    ASSERT_TRUE(loft.canSwapUV());
    ASSERT_TRUE(loft.swapUV());
    EXPECT_EQ(loft.rows(), 5);
    EXPECT_EQ(loft.columns(), 4);
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(at(loft, 1 + r, i).x, float(r + 4 * i));
    EXPECT_EQ(at(loft, 0, 3), (Point3{3, 0, 0})) << "the curve's row is untouched";
}

// Refused sections change nothing: wrong counts, other objects, and picks beyond the
// section or CV limit.
TEST(Loft, RefusedPicksLeaveTheLoftAsItWas) {
    Document doc;
    LoftBuilder loft;
    ASSERT_EQ(loft.add(*addCurve(doc, 6, 0)), LoftRefusal::None);
    const std::vector<Point3> before = loft.net();
    EXPECT_EQ(loft.add(*addCurve(doc, 5, 1)), LoftRefusal::Mismatch);
    EXPECT_EQ(loft.add(*addSurface(doc, 4, 5, 0)), LoftRefusal::Mismatch);
    TLineObject tline;
    EXPECT_EQ(loft.add(tline), LoftRefusal::NotASection);
    EXPECT_EQ(loft.rows(), 1);
    EXPECT_EQ(loft.net(), before);

    LoftBuilder many;
    CurveObject* c = addCurve(doc, 4, 0);
    for (int i = 0; i < kMaxLoftSections; ++i) ASSERT_EQ(many.add(*c), LoftRefusal::None);
    EXPECT_EQ(many.add(*c), LoftRefusal::TooLarge);
    EXPECT_EQ(many.rows(), kMaxLoftSections);

    LoftBuilder wide;
    CurveObject* w = addCurve(doc, 5000, 0);
    int added = 0;
    while (wide.add(*w) == LoftRefusal::None) ++added;
    EXPECT_EQ(added, int(kMaxLoftCvs / 5000));
    EXPECT_LE(wide.net().size(), kMaxLoftCvs);
}

TEST(Loft, RemovingTheLastSectionAndEndingEarly) {
    Document doc;
    CurveObject* a = addCurve(doc, 6, 0);
    LoftBuilder loft;
    ASSERT_EQ(loft.add(*a), LoftRefusal::None);
    ASSERT_EQ(loft.add(*addSurface(doc, 3, 6, 10)), LoftRefusal::None);
    EXPECT_EQ(loft.rows(), 4);
    ASSERT_TRUE(loft.removeLast());
    EXPECT_EQ(loft.rows(), 1);
    EXPECT_EQ(loft.net().size(), 6u);
    // One section left: ending makes nothing and leaves the curve where it was.
    const size_t count = doc.objects().size();
    EXPECT_EQ(loft.commit(doc), nullptr);
    EXPECT_EQ(doc.objects().size(), count);
    EXPECT_EQ(a->state, objstate::kPicked);
    ASSERT_TRUE(loft.removeLast());
    EXPECT_FALSE(loft.removeLast());
    EXPECT_EQ(loft.columns(), 0);
    EXPECT_FALSE(loft.canReverseSection());
}

}  // namespace
}  // namespace orv
