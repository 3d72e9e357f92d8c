/*
 * Tests the IGES writer and reader by reading the written text as fixed 80-column lines: column 73
 * holds the section letter, and parameter lines name their entity's directory line in columns 65
 * to 72. The curve and surface helpers build objects with known, distinct CVs. writeFile captures
 * the text, section picks one section's lines, and parameters joins one entity's parameter data
 * into numbers. From these the tests check the directory and parameter pointers, the curve
 * records, an empty but complete file, the surface rebuilt with a local B-spline basis, a write
 * and read round trip, and how broken input is handled.
 */
#include "output/iges.h"
#include "output/iges_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "solids.h"

namespace orv {
namespace {

using test::listOf;

// Only lines exactly 80 long with the letter at index 72 (column 73) count toward a section, so a
// short or stray line belongs to no section.
struct IgesFile {
    std::vector<std::string> lines;  // without line feeds
    std::vector<std::string> section(char letter) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.size() == 80 && l[72] == letter) out.push_back(l);
        return out;
    }
};

// The EXPECTs record failures without stopping, so the text is still split and returned; getline
// drops each '\n', leaving lines of exactly 80 characters when the writer is right.
IgesFile writeFile(const ObjectList& list) {
    std::ostringstream out;
    EXPECT_TRUE(writeIges(list, out).ok());
    IgesFile f;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) f.lines.push_back(l);
    EXPECT_TRUE(out.str().ends_with("\n"));
    return f;
}

// The numbers of an entity's parameter data, joined across its lines.
std::vector<double> parameters(const IgesFile& f, int directoryLine) {
    // Columns 65 to 72 of a P line hold the directory line of the entity that owns it, and columns
    // 1 to 64 hold data; matching lines are joined in file order, so a value split across lines
    // comes back whole.
    std::string data;
    for (const auto& l : f.section('P'))
        if (std::stoi(l.substr(64, 8)) == directoryLine) data += l.substr(0, 64);
    std::vector<double> out;
    std::istringstream in(data);
    for (std::string item; std::getline(in, item, ',');) {
        // The item holding ';' ends the record and is cut there, so the terminator and anything
        // after it never reach stod, which throws on text that is not a number.
        if (auto semi = item.find(';'); semi != std::string::npos) item.resize(semi);
        out.push_back(std::stod(item));
    }
    return out;
}

// The CVs run x = i, y alternating 0 and 1, z = i / 2, so no two coincide and each copied CV of a
// closed curve can be matched by value.
std::unique_ptr<CurveObject> curve(int n, bool closed) {
    auto c = std::make_unique<CurveObject>();
    std::vector<Point3> p;
    for (int i = 0; i < n; ++i)
        p.push_back(
            {static_cast<float>(i), static_cast<float>(i % 2), static_cast<float>(i) * 0.5f});
    c->setCvs(std::move(p));
    c->closed = closed ? 1 : 0;
    return c;
}

// Row r is a ring of radius 5 + r % 3 around Z, at height 1.25 r, with odd columns raised by 0.3;
// the points are stored row by row.
std::unique_ptr<SurfaceObject> surface(int rows, int columns, bool rowClosed, bool columnClosed) {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> p;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double a = 2 * 3.14159265358979 * c / columns;
            p.push_back({static_cast<float>((5 + r % 3) * std::cos(a)),
                         static_cast<float>((5 + r % 3) * std::sin(a)),
                         static_cast<float>(r) * 1.25f + static_cast<float>(c % 2) * 0.3f});
        }
    s->setCvs(std::move(p));
    s->rows = static_cast<uint32_t>(rows);
    s->columns = static_cast<uint32_t>(columns);
    s->rowClosed = rowClosed ? 1 : 0;
    s->columnClosed = columnClosed ? 1 : 0;
    return s;
}

// Every line is 80 columns; the directory points at the parameter lines its entity really
// has; the Terminate line counts what was written.
TEST(Iges, SectionsAndPointersAgree) {
    ObjectList list = listOf(curve(4, false), surface(5, 6, false, true), curve(4, true));
    IgesFile f = writeFile(list);
    for (const auto& l : f.lines) EXPECT_EQ(l.size(), 80u) << l;
    EXPECT_EQ(f.lines.front(),
              std::string("Orivanta IGES conversion") + std::string(48, ' ') + "S      1");
    const auto d = f.section('D'), p = f.section('P');
    // Three written entities, two directory lines each.
    ASSERT_EQ(d.size(), 6u);
    for (size_t e = 0; e < d.size(); e += 2) {
        SCOPED_TRACE(e);
        // The second field of an entity's first directory line is its first parameter line; the
        // fourth field of its second line is how many parameter lines it has.
        const int first = std::stoi(d[e].substr(8, 8)), count = std::stoi(d[e + 1].substr(24, 8));
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(std::stoi(p[static_cast<size_t>(first - 1 + k)].substr(64, 8)),
                      static_cast<int>(e + 1));
        // Both directory lines of an entity start with the same entity type.
        EXPECT_EQ(d[e].substr(0, 8), d[e + 1].substr(0, 8));
    }
    for (size_t k = 0; k < p.size(); ++k)
        EXPECT_EQ(std::stoi(p[k].substr(73)), static_cast<int>(k + 1));
    char terminate[40];
    // The Terminate line carries the S, G, D and P line counts, each as a letter and a seven-wide
    // number: with six D lines the D field is "D      6".
    std::snprintf(terminate, sizeof terminate, "S      1G      2D%7zuP%7zu", d.size(), p.size());
    EXPECT_EQ(f.lines.back().substr(0, 32), terminate);
    EXPECT_EQ(f.lines.back().substr(72), "T      1");
}

// The knot vectors and counts a reader builds the curve from.
TEST(Iges, CurveRecords) {
    struct Case {
        int n;
        bool closed;
        size_t lines;
        std::vector<double> knots;
        double v1;
    } cases[] = {
        {4, false, 18, {0, 0, 0, 0, 1, 1, 1, 1}, 1},
        {4, true, 1 + 11 + 7 + 7 + 1, {-2, -2, -1, 0, 1, 2, 3, 4, 5, 6, 6}, 4},
        {2, false, 1 + 4 + 2 + 2 + 1, {0, 0, 1, 1}, 1},  // a line: degree 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.closed ? " closed" : " open"));
        IgesFile f = writeFile(listOf(curve(c.n, c.closed)));
        EXPECT_EQ(f.section('P').size(), c.lines);
        auto v = parameters(f, 1);
        ASSERT_EQ(v[0], 126);
        // v[1] is the last CV index, one less than the count.
        const size_t points = static_cast<size_t>(v[1]) + 1;
        EXPECT_EQ(points, static_cast<size_t>(c.n + (c.closed ? 3 : 0)));
        EXPECT_EQ(v[4], c.closed ? 1 : 0);
        // The knots start at index 7, after the type and six header values.
        EXPECT_EQ(
            std::vector<double>(v.begin() + 7, v.begin() + 7 + static_cast<long>(c.knots.size())),
            c.knots);
        const size_t afterKnots = 7 + c.knots.size();
        // The weights, one per point, lie between the knots and the points, so the points start
        // that many values further on.
        const size_t firstPoint = afterKnots + points;
        if (c.closed) {  // the first three CVs again at the end
            // Nine values are three CVs times x, y and z, found n CVs after the first.
            for (int k = 0; k < 9; ++k) {
                EXPECT_EQ(v[firstPoint + static_cast<size_t>(c.n) * 3 + static_cast<size_t>(k)],
                          v[firstPoint + static_cast<size_t>(k)]);
            }
        }
        // Five values follow the points; the second of them, checked next, is the end of the
        // parameter range: 1 when open, n when closed.
        ASSERT_EQ(v.size(), firstPoint + points * 3 + 5);
        EXPECT_EQ(v[v.size() - 4], c.v1);
    }
}

// Jewels, facet objects, too-small curves and hidden objects make no entity: the file is
// still complete.
TEST(Iges, NothingToWriteStillMakesAFile) {
    auto hidden = curve(4, false);
    hidden->state = objstate::kHidden;
    IgesFile f =
        writeFile(listOf(test::box({0, 0, 0}, {1, 1, 1}), curve(1, false), std::move(hidden)));
    // Nothing is written, so only the S line, the two G lines and the T line remain.
    ASSERT_EQ(f.lines.size(), 4u);
    EXPECT_EQ(f.lines.back(),
              "S      1G      2D      0P      0" + std::string(40, ' ') + "T      1");
}

// Cox–de Boor recursion for the degree-p B-spline basis function i at u. Degree 0 uses half-open
// spans, and the last non-empty span also claims u equal to the final knot, so a clamped end
// evaluates to its end CV rather than to zero. Terms over zero-width spans are skipped to avoid
// 0/0. It needs i + p + 1 to be a valid knot index.
double basis(const std::vector<double>& t, int i, int p, double u) {
    if (p == 0) {
        const bool last = u == t.back() && t[static_cast<size_t>(i + 1)] == t.back() &&
                          t[static_cast<size_t>(i)] < t[static_cast<size_t>(i + 1)];
        return (t[static_cast<size_t>(i)] <= u && u < t[static_cast<size_t>(i + 1)]) || last ? 1
                                                                                             : 0;
    }
    double r = 0;
    const double a = t[static_cast<size_t>(i + p)] - t[static_cast<size_t>(i)];
    const double b = t[static_cast<size_t>(i + p + 1)] - t[static_cast<size_t>(i + 1)];
    if (a > 0) r += (u - t[static_cast<size_t>(i)]) / a * basis(t, i, p - 1, u);
    if (b > 0) r += (t[static_cast<size_t>(i + p + 1)] - u) / b * basis(t, i + 1, p - 1, u);
    return r;
}

// The surface a reader rebuilds from the file is ours: every grid point we draw lies on it,
// open and closed directions alike, including the edges the end conversion moved.
TEST(Iges, SurfaceReadBackIsTheSameSurface) {
    struct Case {
        int rows, columns;
        bool rowClosed, columnClosed;
    } cases[] = {
        {4, 4, false, false}, {5, 7, false, true}, {6, 5, true, false}, {5, 8, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) +
                     (c.rowClosed ? " rows closed" : "") +
                     (c.columnClosed ? " columns closed" : ""));
        ObjectList list = listOf(surface(c.rows, c.columns, c.rowClosed, c.columnClosed));
        IgesFile f = writeFile(list);
        auto v = parameters(f, 1);
        ASSERT_EQ(v[0], 128);
        // The upper indices in v[1] and v[2] plus one give the CV counts in each direction.
        const int n1 = static_cast<int>(v[1]) + 1, n2 = static_cast<int>(v[2]) + 1;
        // Parameter data starts with the type and nine header values, so the first knot vector
        // starts at index 10.
        size_t at = 10;
        std::vector<double> t1(v.begin() + static_cast<long>(at),
                               v.begin() + static_cast<long>(at) + n1 + 4);
        at += static_cast<size_t>(n1 + 4);
        std::vector<double> t2(v.begin() + static_cast<long>(at),
                               v.begin() + static_cast<long>(at) + n2 + 4);
        // The n1 × n2 weights are skipped to reach the CVs.
        at += static_cast<size_t>(n2 + 4) + static_cast<size_t>(n1 * n2);
        std::vector<Point3> cps;
        for (int k = 0; k < n1 * n2; ++k, at += 3)
            cps.push_back({static_cast<float>(v[at]), static_cast<float>(v[at + 1]),
                           static_cast<float>(v[at + 2])});
        // Four values follow the CVs: the start and end of each parameter range. Their ends, n1 -
        // 3 and n2 - 3, make each cubic span one unit wide.
        ASSERT_EQ(v.size(), at + 4);
        EXPECT_EQ(v[at + 1], n1 - 3);
        EXPECT_EQ(v[at + 3], n2 - 3);

        const PointGrid g = dynamic_cast<const SurfaceObject&>(list[0]).grid();
        ASSERT_FALSE(g.empty());
        double worst = 0;
        for (int r = 0; r < g.rows; ++r)
            for (int col = 0; col < g.columns; ++col) {
                // Columns run along the first direction and rows along the second, each spread
                // evenly over its range, so the first and last grid points fall on the range ends.
                const double u = static_cast<double>(col) * (n1 - 3) / (g.columns - 1);
                const double w = static_cast<double>(r) * (n2 - 3) / (g.rows - 1);
                double x = 0, y = 0, z = 0;
                for (int j = 0; j < n2; ++j)
                    for (int i = 0; i < n1; ++i) {
                        const double b = basis(t1, i, 3, u) * basis(t2, j, 3, w);
                        // The CVs are stored first-direction fastest: index j * n1 + i.
                        const Point3& q = cps[static_cast<size_t>(j * n1 + i)];
                        x += b * q.x, y += b * q.y, z += b * q.z;
                    }
                const Point3& e = g.at(r, col);
                worst =
                    std::max({worst, std::fabs(x - e.x), std::fabs(y - e.y), std::fabs(z - e.z)});
            }
        EXPECT_LT(worst, 1e-4);  // the file's six decimals
    }
}

// Written and read back, a surface draws the same points, open and closed directions alike;
// closed directions come back closed.
TEST(IgesImport, RoundTripKeepsTheSurface) {
    struct Case {
        int rows, columns;
        bool rowClosed, columnClosed;
    } cases[] = {
        {4, 4, false, false}, {5, 7, false, true}, {6, 5, true, false}, {5, 8, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
        ObjectList list =
            listOf(surface(c.rows, c.columns, c.rowClosed, c.columnClosed), curve(4, false));
        std::ostringstream out;
        ASSERT_TRUE(writeIges(list, out).ok());
        const std::string t = out.str();
        auto r = readIges(std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
        ASSERT_TRUE(r.ok()) << r.status().message();
        EXPECT_FALSE(r->damaged);
        // readIges gives back only the surface; the curve written with it does not come back as an
        // object.
        ASSERT_EQ(r->objects.size(), 1u);  // the curve is not read
        auto& back = dynamic_cast<const SurfaceObject&>(r->objects[0]);
        auto& original = dynamic_cast<const SurfaceObject&>(list[0]);
        EXPECT_EQ(back.rowClosed, original.rowClosed);
        EXPECT_EQ(back.columnClosed, original.columnClosed);
        // The grids are compared point by point, which requires equal row and column counts.
        const PointGrid a = original.grid(), b = back.grid();
        ASSERT_EQ(a.rows, b.rows);
        ASSERT_EQ(a.columns, b.columns);
        double worst = 0;
        for (size_t k = 0; k < a.points.size(); ++k)
            worst = std::max({worst, double{std::fabs(a.points[k].x - b.points[k].x)},
                              double{std::fabs(a.points[k].y - b.points[k].y)},
                              double{std::fabs(a.points[k].z - b.points[k].z)}});
        EXPECT_LT(worst, 1e-4);
    }
}

// Broken files: a clear refusal, or the good entities with the import marked damaged.
TEST(IgesImport, BadFiles) {
    std::ostringstream good;
    ASSERT_TRUE(writeIges(listOf(surface(4, 5, false, false)), good).ok());
    const std::string g = good.str();
    auto pline = [](const std::string& data) {
        char l[82];
        // The parameter line is 64 data columns padded with spaces, directory pointer 1, 'P' and
        // sequence 1, plus '\n': 81 characters, and 82 with the terminating NUL.
        std::snprintf(l, sizeof l, "%-64s%8dP%7d\n", data.c_str(), 1, 1);
        return std::string(l);
    };
    struct Case {
        const char* name;
        std::string text;
        bool ok, damaged;
    } cases[] = {
        {"garbage", "not iges at all\n", false, false},
        {"cut short", g.substr(0, g.size() / 2), false, false},
        {"lying counts", g + pline("128,999999,999999,3,3,0,0,0,0,0,0;"), true, true},
        {"huge numbers", g + pline("128,3,3,3,3,0,0,0,0,0,1D999,0;"), true, true},
        {"negative counts", g + pline("128,-5,3,3,3,0,0,0,0,0;"), true, true},
        {"other degree", g + pline("128,3,3,2,2,0,0,0,0,0;"), true, true},
        {"no record end", g + pline("128,3,3,3,3,0,0,0,0,0,"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r =
            readIges(std::span(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()));
        ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? "" : r.status().message());
        if (r.ok()) {
            EXPECT_EQ(r->objects.size(), 1u);
            EXPECT_EQ(r->damaged, c.damaged);
        }
    }
}

}  // namespace
}  // namespace orv
