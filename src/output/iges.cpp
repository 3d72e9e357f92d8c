/*
 * Writes the visible curves and surfaces as IGES rational B-spline entities in fixed 80-column
 * lines. curveLines and surfaceLines turn one object into its list of parameter lines.
 * forEachEntity walks the object list, descending into booleans, and hands each list to a
 * callback. writeIges runs that walk twice: the first pass writes two directory lines per entity
 * and sums line counts into parameter pointers, and the second writes the parameter lines
 * themselves, so both passes must see the same objects in the same order. All output goes through
 * put into one StreamBuffer.
 */
#include "output/iges.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/surface_grid.h"
#include "model/object_list.h"
#include "model/objects.h"
#include "output/stl.h"

namespace orv {

namespace {

// The parameter lines of one entity, each at most 64 columns of data.
using ParameterLines = std::vector<std::string>;

// Appends one formatted parameter line; snprintf cuts any text longer than 95 characters at the
// buffer size.
template <class... Args>
void line(ParameterLines& lines, const char* format, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    lines.emplace_back(text);
}

double d(float v) {
    return static_cast<double>(v);
}

void point(ParameterLines& lines, const Point3& p) {
    // A coordinate too wide for its 15 columns would push the line past its 64: such a point
    // takes a line per coordinate instead, which readers join at the delimiters.
    constexpr float kWide = 9.9e6f;
    // Below 9.9e6, "%15.6f" fills at most 15 columns, so three coordinates with their commas take
    // 48 columns.
    if (std::fabs(p.x) < kWide && std::fabs(p.y) < kWide && std::fabs(p.z) < kWide) {
        line(lines, "%15.6f,%15.6f,%15.6f,", d(p.x), d(p.y), d(p.z));
        return;
    }
    for (float v : {p.x, p.y, p.z}) line(lines, "%15.6f,", d(v));
}

// Builds entity 126 for one curve: a header, the knots, a weight of 1 per point, the points, and
// finally the parameter range followed by 0, 0, 1. A closed curve becomes a cubic over n + 3
// points whose last three repeat the first three through k % n; an open one is clamped. With fewer
// than two CVs it returns false and writes nothing.
bool curveLines(const CurveObject& c, ParameterLines& lines) {
    const int n = c.cvCount();
    if (n < 2) return false;
    const int closed = c.closed ? 1 : 0;
    // Open curves with 2 or 3 CVs drop to degree 1 or 2, because a clamped cubic needs at least
    // four control points.
    const int degree = (!closed && n < 4) ? n - 1 : 3;
    // The second value is the highest control point index; after this header every knot and every
    // weight goes on a line of its own.
    line(lines, "%d,%d,%d,%d,%d,%d,%d,", 126, n + 3 * closed - 1, degree, 0, closed, 0, closed);
    // Closed, n = 4: seven points and the knots -2, -2, -1, 0 … 5, 6, 6, eleven in all (points +
    // 4), with the domain 0 to 4.
    if (closed) {
        line(lines, "%6.1f,", -2.0);
        line(lines, "%6.1f,", -2.0);
        line(lines, "%6.1f,", -1.0);
        for (int k = 0; k <= n + 1; ++k) line(lines, "%6.1f,", static_cast<double>(k));
        line(lines, "%6.1f,", static_cast<double>(n + 2));
        line(lines, "%6.1f,", static_cast<double>(n + 2));
    } else {
        // Open, n = 5: the knots 0, 0, 0, 0, 1, 2, 2, 2, 2 (n + degree + 1 in all) with the domain
        // 0 to 2. For n = 2 they are 0, 0, 1, 1, a straight segment.
        for (int k = 0; k < degree; ++k) line(lines, "%6.1f,", 0.0);
        for (int k = 0; k <= n - degree; ++k) line(lines, "%6.1f,", static_cast<double>(k));
        for (int k = 0; k < degree; ++k) line(lines, "%6.1f,", static_cast<double>(n - degree));
    }
    const int points = n + 3 * closed;
    for (int k = 0; k < points; ++k) line(lines, "%15.6f,", 1.0);
    for (int k = 0; k < points; ++k) point(lines, c.cvs[static_cast<size_t>(k % n)]);
    // Ends the record with ';': first the domain, from the first to the last interior knot, then
    // 0, 0, 1.
    line(lines, "%6.1f,%6.1f,%6.1f,%6.1f,%6.1f;", 0.0, static_cast<double>(n - degree + 3 * closed),
         0.0, 0.0, 1.0);
    return true;
}

// Moves the ends of one line of `count` CVs (stride apart) so that a clamped cubic over
// uniform interior knots draws what the uniform cubic draws.
void clampEnds(Point3* p, int count, int stride) {
    auto at = [&](int i) -> Point3& { return p[static_cast<std::ptrdiff_t>(i) * stride]; };
    // All six originals are copied before any write. With count 4 the tail's third CV is index 1,
    // which the head rewrites, and the tail must use its old value. Needs count >= 4, which
    // surfaceLines checks.
    const Point3 p0 = at(0), p1 = at(1), p2 = at(2);
    const Point3 q0 = at(count - 1), q1 = at(count - 2), q2 = at(count - 3);
    // Per axis, p0 = 0, p1 = 6, p2 = 12 gives at(0) = (0 + 24 + 12) / 6 = 6 and at(1) = (12 + 12)
    // / 3 = 8.
    at(0) = (p0 + p1 * 4.0f + p2) / 6.0f;
    at(1) = (p1 * 2.0f + p2) / 3.0f;
    at(count - 1) = (q0 + q1 * 4.0f + q2) / 6.0f;
    at(count - 2) = (q1 * 2.0f + q2) / 3.0f;
}

// Clamped cubic knots for n CVs: three zeros, then 0 to n - 3, then three more of n - 3, which
// makes n + 4 in all. n = 4 gives 0, 0, 0, 0, 1, 1, 1, 1.
void clampedKnots(ParameterLines& lines, int n) {
    for (int k = 0; k < 3; ++k) line(lines, "%6.1f,", 0.0);
    for (int k = 0; k <= n - 3; ++k) line(lines, "%6.1f,", static_cast<double>(k));
    for (int k = 0; k < 3; ++k) line(lines, "%6.1f,", static_cast<double>(n - 3));
}

// Builds entity 128 from the extended net. It returns false and writes nothing when the stored net
// is invalid or when the extension is smaller than 4 x 4.
bool surfaceLines(const SurfaceObject& s, ParameterLines& lines) {
    if (!s.netValid()) return false;
    NetEnds ends{s.rowFreeStart != 0,    s.rowFreeEnd != 0,    s.rowClosed != 0,
                 s.columnFreeStart != 0, s.columnFreeEnd != 0, s.columnClosed != 0};
    ExtendedNet net =
        extendNet(s.cvs.data(), static_cast<int>(s.rows), static_cast<int>(s.columns), ends);
    if (net.rows < 4 || net.columns < 4) return false;
    // The first IGES direction varies fastest: along a row (the net's columns).
    const int n1 = net.columns, n2 = net.rows;
    const int c1 = s.columnClosed ? 1 : 0, c2 = s.rowClosed ? 1 : 0;
    // Each row is clamped, then each column, so the CVs near the corners are moved along both
    // directions; the importer unclamps in the same order.
    for (int r = 0; r < n2; ++r) clampEnds(net.points.data() + static_cast<size_t>(r) * n1, n1, 1);
    for (int c = 0; c < n1; ++c) clampEnds(net.points.data() + c, n2, n1);

    // After the type come the highest index in each direction and degree 3 in both. Then follow
    // the closed flag of each direction, a 0, and the two closed flags again.
    line(lines, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,", 128, n1 - 1, n2 - 1, 3, 3, c1, c2, 0, c1, c2);
    clampedKnots(lines, n1);
    clampedKnots(lines, n2);
    // One weight of 1 per CV, then the CVs row after row, columns varying fastest, to match the
    // first direction.
    for (size_t k = 0; k < net.points.size(); ++k) line(lines, "%15.6f,", 1.0);
    for (const Point3& p : net.points) point(lines, p);
    // The domains are 0 to n1 - 3 and 0 to n2 - 3, the same ends clampedKnots repeats.
    line(lines, "%6.1f,%6.1f,%6.1f,%6.1f;", 0.0, static_cast<double>(n1 - 3), 0.0,
         static_cast<double>(n2 - 3));
    return true;
}

// Calls f with the parameter lines of each visible, qualifying curve or surface, in list order,
// entering booleans depth first. The lines are rebuilt on every walk, and an invisible boolean
// hides all of its operands.
template <class F>
void forEachEntity(const ObjectList& objects, F&& f) {
    // Booleans nest; a hand-made cycle or absurd depth must not overflow.
    auto visit = [&](auto&& self, const ModelObject& o, int depth) -> void {
        if (depth > kMaxBooleanDepth || !o.visible()) return;
        if (auto* b = dynamic_cast<const BooleanObject*>(&o)) {
            b->children.forEach([&](const ModelObject& child) { self(self, child, depth + 1); });
            return;
        }
        ParameterLines lines;
        bool qualifies = false;
        if (auto* c = dynamic_cast<const CurveObject*>(&o))
            qualifies = curveLines(*c, lines);
        else if (auto* s = dynamic_cast<const SurfaceObject*>(&o))
            qualifies = surfaceLines(*s, lines);
        if (qualifies) f(lines);
    };
    objects.forEach([&](const ModelObject& o) { visit(visit, o, 0); });
}

// Formats into 128 bytes reserved in the stream buffer and commits what was written. A longer
// result is cut to 127 bytes, and a failed or empty format commits nothing. Every IGES line here
// is 81 bytes including its newline.
template <class... Args>
void put(StreamBuffer& b, const char* format, Args... args) {
    char* p = b.reserve(128);
    int n = std::snprintf(p, 128, format, args...);
    if (n > 0) b.commit(static_cast<size_t>(n) < 128 ? static_cast<size_t>(n) : 127);
}

}  // namespace

Status writeIges(const ObjectList& objects, std::ostream& out, const MeshExportOptions&) {
    StreamBuffer b(out);
    // Start section, one line: the section letter sits in column 73 and the sequence number in
    // columns 74 to 80.
    put(b, "%-72sS%7d\n", "Orivanta IGES conversion", 1);
    // The Global section takes two lines, which the Terminate line counts as G 2.
    put(b, "%-72sG%7d\n", "1H,,1H;,6HDesign,8HFilename,8HOrivanta,4HIGES,16,38,7,38,14,6HDesign,",
        1);
    put(b, "%-72sG%7d\n", "1.0,2,2HMM,1,,13H911129.130000,0.001,1000.0,6HPR OTA,6HPR OTA,5,0;", 2);

    // Directory first: the parameter lines are made twice rather than all kept, so a large
    // design never holds its whole parameter section in memory.
    int directory = 0, parameter = 1;
    forEachEntity(objects, [&](const ParameterLines& lines) {
        // The entity type is the number before the first comma of the first parameter line: 126 or
        // 128.
        const int type = std::atoi(lines.front().c_str());
        const int count = static_cast<int>(lines.size());
        // First directory line: the type, then the sequence number of the entity's first parameter
        // line.
        put(b, "%8d%8d%8d%8d%8d%8d%8d%8d%8dD%7d\n", type, parameter, 0, 1, 0, 0, 0, 0, 0,
            ++directory);
        // Second directory line: the type again and the number of parameter lines.
        put(b, "%8d%8d%8d%8d%8d%8s%8s%8s%8dD%7d\n", type, 0, 0, count, 0, "", "", "", 1,
            ++directory);
        parameter += count;
    });
    // Entity numbers run 1, 3, 5 and so on. Each one names the first of its entity's two directory
    // lines, and every parameter line carries it in columns 65 to 72.
    int entity = 1, sequence = 0;
    forEachEntity(objects, [&](const ParameterLines& lines) {
        for (const std::string& l : lines) put(b, "%-64s%8dP%7d\n", l.c_str(), entity, ++sequence);
        entity += 2;
    });
    char terminate[80];
    // Terminate line: the line count of each section, with Start at 1 and Global at 2.
    std::snprintf(terminate, sizeof terminate, "S%7dG%7dD%7dP%7d", 1, 2, directory, sequence);
    put(b, "%-72sT%7d\n", terminate, 1);
    b.flush();
    out.flush();
    // The options are not used. A failure is reported only from the stream state after flushing.
    return out.good() ? Status{} : Status(StatusCode::CannotWrite);
}

}  // namespace orv
