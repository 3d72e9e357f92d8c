/*
 * Tests the curve edits (closing and opening, reversing, dividing, joining, splitting, in-between
 * and length) on curves held in a Document. Each test builds its curves with addCurve, calls
 * doc.beginStep() before every edit it means to record, then checks the edited fields. Most tests
 * also check that one undo brings designBytes of the object list back to the bytes taken before
 * the edit. Edits that must not change the drawn shape are checked point by point on samples from
 * curvePoints. New curves are found with liveCurves by their picked state, while the curves they
 * replace stay readable with state -1.
 */
#include "curves/curve_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {
namespace {

// Ends with beginStep so the curve's addition sits in an earlier step than the edit the test
// records next. The tests later find these curves with state kPicked.
CurveObject* addCurve(Document& doc, std::vector<Point3> cvs, bool closed = false,
                      uint32_t freeStart = 0, uint32_t freeEnd = 0) {
    auto c = std::make_unique<CurveObject>();
    c->setCvs(std::move(cvs));
    c->closed = closed ? 1 : 0;
    c->freeStart = freeStart;
    c->freeEnd = freeEnd;
    auto* added = static_cast<CurveObject*>(doc.addObject(std::move(c), true));
    doc.beginStep();
    return added;
}

// Irregular in all three coordinates, so any reordering or move shows on every axis: i = 2 gives
// (3, 0.6, 2·sin 2.6 ≈ 1.031), with y cycling 0, 0.3, 0.6.
std::vector<Point3> wavy(int n) {
    std::vector<Point3> out;
    for (int i = 0; i < n; ++i)
        out.push_back({static_cast<float>(i) * 1.5f, 0.3f * static_cast<float>(i % 3),
                       static_cast<float>(std::sin(i * 1.3)) * 2.0f});
    return out;
}

// Results come in the order forEach visits the objects; the split test relies on that order for
// its first and second part.
std::vector<CurveObject*> liveCurves(Document& doc, int state) {
    std::vector<CurveObject*> out;
    doc.objects().forEach([&](ModelObject& o) {
        if (o.state == state && o.classNumber() == kClassCurve)
            out.push_back(static_cast<CurveObject*>(&o));
    });
    return out;
}

// The point samples of a curve at `resolution` sub-spans per span.
PointArray samples(const CurveObject& c, int resolution) {
    // The integer flags become the booleans curvePoints takes; any nonzero value counts as set.
    return curvePoints(c.cvs.data(), c.cvCount(), c.freeStart != 0, c.freeEnd != 0, c.closed != 0,
                       resolution);
}

TEST(CurveEdits, CloseAndOpenKeepTheCvsAndUndoRestoresTheBytes) {
    Document doc;
    CurveObject* c = addCurve(doc, wavy(4));
    const auto before = designBytes(doc.objects());
    doc.beginStep();
    EXPECT_TRUE(setCurvesClosed(doc, true));
    EXPECT_EQ(c->closed, 1u);
    EXPECT_EQ(c->cvCount(), 4);
    doc.beginStep();
    // The no-op records nothing: the second undo below goes straight back to the open curve, so no
    // empty step sits in between.
    EXPECT_FALSE(setCurvesClosed(doc, true)) << "already closed: nothing to record";
    doc.beginStep();
    EXPECT_TRUE(setCurvesClosed(doc, false));
    EXPECT_EQ(designBytes(doc.objects()), before);
    // Each undo reverts one step, newest first: this one the opening, the next one the closing.
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(c->closed, 1u);
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

TEST(CurveEdits, ReverseSwapsFreeEndsAndKeepsTheDrawnCurve) {
    Document doc;
    CurveObject* c = addCurve(doc, wavy(6), false, 1, 0);
    const std::vector<Point3> cvs = c->cvs;
    const PointArray drawn = samples(*c, 8);
    doc.beginStep();
    // The free start becomes a free end, so the same end of the drawing stays free after the CV
    // order is turned round.
    ASSERT_TRUE(reverseCurves(doc));
    EXPECT_EQ(c->freeStart, 0u);
    EXPECT_EQ(c->freeEnd, 1u);
    for (size_t i = 0; i < cvs.size(); ++i) EXPECT_EQ(c->cvs[i], cvs[cvs.size() - 1 - i]);
    const PointArray reversed = samples(*c, 8);
    ASSERT_EQ(reversed.size(), drawn.size());
    // Sample i of the reversed curve must equal sample size−1−i of the original, compared on x and
    // z.
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(reversed[i].x, drawn[drawn.size() - 1 - i].x, 1e-5f);
        EXPECT_NEAR(reversed[i].z, drawn[drawn.size() - 1 - i].z, 1e-5f);
    }
}

// Refinement must not move the curve: the divided curve drawn at 1/B of the resolution lands on
// exactly the points of the original, whatever the ends and the closing.
TEST(CurveEdits, DivideKeepsTheDrawnCurve) {
    struct Case {
        const char* name;
        int n;
        bool closed;
        uint32_t freeStart, freeEnd;
        int dividing;
        int expectedCvs;
    };
    // The expected counts fit n·B for closed curves and (n−1−f)·B + 1 + f for open ones with f
    // free ends: free start 5 by 2 gives 3·2 + 1 + 1 = 8, both free 6 by 3 gives 3·3 + 1 + 2 = 12.
    const Case cases[] = {
        {"open anchored 4 by 2", 4, false, 0, 0, 2, 7},
        {"closed 4 by 3", 4, true, 0, 0, 3, 12},
        {"open anchored 7 by 4", 7, false, 0, 0, 4, 25},
        {"free start", 5, false, 1, 0, 2, 8},
        {"free end", 5, false, 0, 1, 2, 8},
        {"both free", 6, false, 1, 1, 3, 12},
        {"two CVs anchored", 2, false, 0, 0, 5, 6},
        {"closed 3 by 10", 3, true, 0, 0, 10, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Document doc;
        CurveObject* c = addCurve(doc, wavy(k.n), k.closed, k.freeStart, k.freeEnd);
        const auto before = designBytes(doc.objects());
        doc.beginStep();
        ASSERT_TRUE(divideCurves(doc, k.dividing));
        // The source stays readable through c with state -1, so it still serves as the reference
        // drawing below.
        EXPECT_EQ(c->state, -1);
        const auto made = liveCurves(doc, objstate::kPicked);
        ASSERT_EQ(made.size(), 1u);
        const CurveObject& d = *made[0];
        EXPECT_EQ(d.cvCount(), k.expectedCvs);
        EXPECT_EQ(d.closed, c->closed);
        EXPECT_EQ(d.freeStart, c->freeStart);
        EXPECT_EQ(d.freeEnd, c->freeEnd);
        // Each divided span covers 1/B of an original span, so 2B sub-spans on the original and 2
        // on the divided curve give the same count and the same points: s spans give 2sB + 1
        // samples either way.
        const PointArray original = samples(*c, 2 * k.dividing);
        const PointArray divided = samples(d, 2);
        ASSERT_EQ(original.size(), divided.size());
        for (size_t i = 0; i < original.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(original[i].x, divided[i].x, 1e-5f);
            EXPECT_NEAR(original[i].y, divided[i].y, 1e-5f);
            EXPECT_NEAR(original[i].z, divided[i].z, 1e-5f);
        }
        EXPECT_TRUE(doc.undo());
        EXPECT_EQ(designBytes(doc.objects()), before);
    }
}

// A single CV, or two CVs with both ends free, cannot be refined: nothing changes, both stay
// picked and no curve is added. Two anchored CVs do divide, as the table above shows.
TEST(CurveEdits, DivideLeavesCurvesTooShortToRefine) {
    Document doc;
    CurveObject* one = addCurve(doc, wavy(1));
    CurveObject* freeTwo = addCurve(doc, wavy(2), false, 1, 1);
    doc.beginStep();
    EXPECT_FALSE(divideCurves(doc, 2));
    EXPECT_EQ(one->state, objstate::kPicked);
    EXPECT_EQ(freeTwo->state, objstate::kPicked);
    EXPECT_EQ(doc.objects().size(), 2u);
}

TEST(CurveEdits, DivideDialogRefusesNumbersOffTheList) {
    // The cases bound the accepted range at 2 and 10.
    for (int n : {2, 10}) EXPECT_TRUE(validate(DivideArgs{n}).ok()) << n;
    for (int n : {-3, 0, 1, 11, 1000}) EXPECT_FALSE(validate(DivideArgs{n}).ok()) << n;
    DivideArgs a;
    // Non-integer text is refused and leaves the field at its earlier value; label lookup ignores
    // case.
    EXPECT_FALSE(setField(a, "Dividing no.", "two").ok());
    EXPECT_FALSE(setField(a, "Dividing no.", "2.5").ok());
    EXPECT_EQ(a.dividingNo, 2);
    EXPECT_TRUE(setField(a, "dividing NO.", "7").ok());
    EXPECT_EQ(a.dividingNo, 7);
}

// CVs are appended in pick order, a's three and then b's four, so index 3 is b's first CV. b's
// closed flag is not carried over: the result is open with resolution 8.
TEST(CurveEdits, JoinAppendsCvsInPickOrderAndDeletesTheSources) {
    Document doc;
    CurveObject* a = addCurve(doc, wavy(3));
    CurveObject* b = addCurve(doc, wavy(4), true);
    const auto before = designBytes(doc.objects());
    CurveJoin join;
    ASSERT_TRUE(join.add(*a));
    ASSERT_TRUE(join.add(*b));
    EXPECT_EQ(join.cvs().size(), 7u);
    EXPECT_EQ(join.cvs()[3], b->cvs[0]);
    doc.beginStep();
    CurveObject* joined = join.commit(doc);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->cvCount(), 7);
    EXPECT_EQ(joined->closed, 0u);
    EXPECT_EQ(joined->resolution, 8u);
    EXPECT_EQ(joined->state, objstate::kPicked);
    EXPECT_EQ(a->state, -1);
    EXPECT_EQ(b->state, -1);
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

// Adding b twice gives 3 + 5 + 5 = 13 CVs; removeLast drops the last added curve's 5 and returns
// false once nothing is left.
TEST(CurveEdits, JoinTakesBackTheLastCurveAndRefusesBeyondItsLimit) {
    Document doc;
    CurveObject* a = addCurve(doc, wavy(3));
    CurveObject* b = addCurve(doc, wavy(5));
    CurveJoin join;
    join.add(*a);
    join.add(*b);
    join.add(*b);  // the same curve may come again
    EXPECT_EQ(join.cvs().size(), 13u);
    EXPECT_TRUE(join.removeLast());
    EXPECT_EQ(join.cvs().size(), 8u);
    EXPECT_TRUE(join.removeLast());
    EXPECT_TRUE(join.removeLast());
    EXPECT_FALSE(join.removeLast());
    doc.beginStep();
    EXPECT_EQ(join.commit(doc), nullptr) << "nothing collected: nothing changes";
    EXPECT_EQ(a->state, objstate::kPicked);
    EXPECT_EQ(doc.objects().size(), 2u);

    // The same emptied join is reused: it takes a up to kMaxJoinedCurves times and refuses the
    // next curve, whichever it is.
    for (int i = 0; i < kMaxJoinedCurves; ++i) ASSERT_TRUE(join.add(*a));
    EXPECT_FALSE(join.add(*b));
    EXPECT_EQ(join.curves().size(), static_cast<size_t>(kMaxJoinedCurves));
    EXPECT_EQ(join.cvs().size(), 3u * kMaxJoinedCurves);
}

// For 5 CVs, indices 0 and 4 are the ends and -1, 5 and 99 lie outside; every refusal leaves the
// bytes unchanged.
TEST(CurveEdits, SplitSharesTheCvAndRefusesTheEnds) {
    Document doc;
    CurveObject* c = addCurve(doc, wavy(5), true, 1, 0);
    c->resolution = 5;
    const auto before = designBytes(doc.objects());
    for (int at : {-1, 0, 4, 5, 99}) {
        SCOPED_TRACE(at);
        doc.beginStep();
        EXPECT_FALSE(splitCurve(doc, *c, at));
        EXPECT_EQ(designBytes(doc.objects()), before);
    }
    doc.beginStep();
    ASSERT_TRUE(splitCurve(doc, *c, 2));
    const auto parts = liveCurves(doc, objstate::kPicked);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(c->state, -1);
    // The parts share CV 2: the first takes CVs 0..2, the second 2..4.
    const std::vector<Point3> first(c->cvs.begin(), c->cvs.begin() + 3);
    const std::vector<Point3> second(c->cvs.begin() + 2, c->cvs.end());
    EXPECT_EQ(parts[0]->cvs, first);
    EXPECT_EQ(parts[1]->cvs, second);
    // Both parts come out open and both keep the source's freeStart 1 and freeEnd 0 and its
    // resolution 5.
    for (const CurveObject* p : parts) {
        EXPECT_EQ(p->closed, 0u);
        EXPECT_EQ(p->freeStart, 1u);
        EXPECT_EQ(p->freeEnd, 0u);
        EXPECT_EQ(p->resolution, 5u);
    }
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(designBytes(doc.objects()), before);
}

TEST(CurveEdits, InBetweenNeedsEqualCountsAndOfItselfIsACopy) {
    Document doc;
    CurveObject* a = addCurve(doc, wavy(4), true, 1, 1);
    CurveObject* b = addCurve(doc, wavy(5));
    doc.beginStep();
    // 4 and 5 CVs cannot pair, so no curve is made and nothing is added.
    EXPECT_EQ(inBetweenCurve(doc, *a, *b), nullptr);
    EXPECT_EQ(doc.objects().size(), 2u);

    CurveObject* self = inBetweenCurve(doc, *a, *a);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->cvs, a->cvs);
    EXPECT_EQ(self->closed, 0u) << "the parents' flags are not taken";
    EXPECT_EQ(self->freeStart, 0u);

    std::vector<Point3> shifted = a->cvs;
    for (Point3& p : shifted) p = p + Point3{2, 4, -6};
    CurveObject* c = addCurve(doc, shifted);
    // The result is the CV-by-CV mean: a shift of (2, 4, -6) halves to (1, 2, -3).
    CurveObject* mid = inBetweenCurve(doc, *a, *c);
    ASSERT_NE(mid, nullptr);
    for (size_t k = 0; k < a->cvs.size(); ++k) {
        const Point3 expected = a->cvs[k] + Point3{1, 2, -3};
        EXPECT_NEAR(mid->cvs[k].x, expected.x, 1e-6f);
        EXPECT_NEAR(mid->cvs[k].y, expected.y, 1e-6f);
        EXPECT_NEAR(mid->cvs[k].z, expected.z, 1e-6f);
    }
}

TEST(CurveEdits, LengthOfAStraightLineAndTheStatusText) {
    Document doc;
    CurveObject* line = addCurve(doc, {{0, 0, 0}, {3, 4, 0}});
    // Two CVs (0,0,0) and (3,4,0) give a straight line of length 5, as in a 3-4-5 triangle.
    EXPECT_NEAR(curveLength(*line), 5.0, 1e-5);
    CurveObject* empty = addCurve(doc, {});
    EXPECT_EQ(curveLength(*empty), 0.0);
    // The expected text has the value rounded to three decimals and padded to eight characters
    // after "= ": 12.3456 becomes "  12.346".
    EXPECT_EQ(curveLengthText("Pick a curve to measure its length...", "Curve Length", 12.3456),
              "Pick a curve to measure its length...  Curve Length =   12.346");
}

}  // namespace
}  // namespace orv
