/*
 * Reads IGES text and turns each entity 128 record of the parameter section into a surface.
 * readIges splits the text into lines, keeps those marked P in column 73, and joins their first 64
 * columns into records that end at ';'. It hands each record to finish. numbers parses a record
 * into values, and surface rebuilds the net: it undoes the writer's end clamping with unclamp and
 * finds wrapped directions with same. A bad entity is skipped and only marks the result damaged.
 */
#include "output/iges_import.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui_strings.h"
#include "model/objects.h"

namespace orv {

namespace {

// The numbers of one parameter record; false at a value that is not a number.
bool numbers(std::string_view record, std::vector<double>& out) {
    out.clear();
    size_t at = 0;
    // The loop runs up to and including size, so the text after the last comma gives a value even
    // when empty: "128,3," yields 128, 3, 0. It stops once at reaches size + 1.
    while (at <= record.size()) {
        size_t end = record.find(',', at);
        if (end == std::string_view::npos) end = record.size();
        std::string item(record.substr(at, end - at));
        at = end + 1;
        size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        if (b == std::string::npos) {
            out.push_back(0);  // an empty parameter takes its default
            continue;
        }
        item = item.substr(b, e - b + 1);
        // Fortran-style exponents such as 1.5D3 become 1.5E3, which from_chars accepts.
        for (char& c : item)
            if (c == 'D' || c == 'd') c = 'E';
        // from_chars rejects a leading '+', so it is stripped.
        if (!item.empty() && item.front() == '+') item.erase(0, 1);
        double v = 0;
        auto r = std::from_chars(item.data(), item.data() + item.size(), v);
        // The whole item must parse. A string parameter, an infinity, a NaN or a magnitude above
        // 1e30 fails the whole record.
        if (r.ec != std::errc() || r.ptr != item.data() + item.size() || !std::isfinite(v) ||
            std::fabs(v) > 1e30)
            return false;
        out.push_back(v);
    }
    return true;
}

// Inverse of the writer's end conversion along one line of `n` CVs.
void unclamp(Point3* p, int n, int stride) {
    auto at = [&](int i) -> Point3& { return p[static_cast<std::ptrdiff_t>(i) * stride]; };
    // Solves clampEnds backwards: q1 = (2p1 + p2) / 3 gives p1 = (3q1 - q2) / 2, and q0 = (p0 +
    // 4p1 + p2) / 6 gives p0 = 6q0 - 4p1 - q2. Per axis, q0 = 6, q1 = 8, q2 = 12 gives back p1 = 6
    // and p0 = 0.
    const Point3 q0 = at(0), q1 = at(1), q2 = at(2);
    const Point3 p1 = (q1 * 3.0f - q2) / 2.0f;
    at(1) = p1;
    at(0) = q0 * 6.0f - p1 * 4.0f - q2;
    // The tail is read after the head is restored. With n = 4 its third CV is index 1, which must
    // be back to the value clampEnds read.
    const Point3 r0 = at(n - 1), r1 = at(n - 2), r2 = at(n - 3);
    const Point3 s1 = (r1 * 3.0f - r2) / 2.0f;
    at(n - 2) = s1;
    at(n - 1) = r0 * 6.0f - s1 * 4.0f - r2;
}

// Equality within 0.0001 on each axis, used to find repeated lines of CVs.
bool same(const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
           std::fabs(a.z - b.z) < 1e-4f;
}

// Rebuilds a surface from the values of one entity 128 record, with v[0] the type. It returns null
// and sets damaged when either degree is not 3, a direction has fewer than 4 CVs, a count is
// fractional, the net exceeds kMaxIgesNet, or the record is too short. Knot values and weights are
// skipped over, not used.
std::unique_ptr<SurfaceObject> surface(const std::vector<double>& v, bool& damaged) {
    if (v.size() < 10) return damaged = true, nullptr;
    // v[1] and v[2] are the highest CV indices, and v[3] and v[4] are the degrees; v[5] to v[9]
    // are skipped.
    const double k1 = v[1], k2 = v[2], m1 = v[3], m2 = v[4];
    if (m1 != 3 || m2 != 3 || k1 < 3 || k2 < 3 || k1 != std::floor(k1) || k2 != std::floor(k2) ||
        (k1 + 1) * (k2 + 1) > static_cast<double>(kMaxIgesNet))
        return damaged = true, nullptr;
    int n1 = static_cast<int>(k1) + 1, n2 = static_cast<int>(k2) + 1;
    const size_t cvs = static_cast<size_t>(n1) * static_cast<size_t>(n2);
    // Past the 10 header values come n1 + 4 knots, n2 + 4 knots and one weight per CV. With n1 =
    // n2 = 4: first = 10 + 8 + 8 + 16 = 42, and the record needs 42 + 48 = 90 values.
    const size_t first = 10 + static_cast<size_t>(n1 + 4) + static_cast<size_t>(n2 + 4) + cvs;
    // The record must hold every CV it claims: the count is checked against what was read.
    if (v.size() < first + 3 * cvs) return damaged = true, nullptr;
    std::vector<Point3> p(cvs);
    for (size_t k = 0; k < cvs; ++k)
        p[k] = {static_cast<float>(v[first + 3 * k]), static_cast<float>(v[first + 3 * k + 1]),
                static_cast<float>(v[first + 3 * k + 2])};
    // Undoes the writer's clamping in the writer's order: each row first, then each column.
    for (int r = 0; r < n2; ++r) unclamp(p.data() + static_cast<size_t>(r) * n1, n1, 1);
    for (int c = 0; c < n1; ++c) unclamp(p.data() + c, n2, n1);

    // A direction whose last three lines repeat its first three wraps around.
    auto columnsWrap = [&] {
        // A wrapped direction has at least four CVs plus three repeats, so fewer than 7 cannot
        // wrap.
        if (n1 < 7) return false;
        for (int r = 0; r < n2; ++r)
            for (int c = 0; c < 3; ++c)
                if (!same(p[static_cast<size_t>(r * n1 + c)],
                          p[static_cast<size_t>(r * n1 + n1 - 3 + c)]))
                    return false;
        return true;
    };
    const bool columnClosed = columnsWrap();
    if (columnClosed) {
        std::vector<Point3> q;
        // The wrapped net is (last, first ... last, first, second): the CVs start at 1.
        for (int r = 0; r < n2; ++r)
            for (int c = 1; c <= n1 - 3; ++c) q.push_back(p[static_cast<size_t>(r * n1 + c)]);
        p = std::move(q);
        n1 -= 3;
    }
    // The same test for rows, run on the net already cut to its own columns.
    bool rowClosed = n2 >= 7;
    for (int r = 0; r < 3 && rowClosed; ++r)
        for (int c = 0; c < n1 && rowClosed; ++c)
            rowClosed = same(p[static_cast<size_t>(r * n1 + c)],
                             p[static_cast<size_t>((n2 - 3 + r) * n1 + c)]);
    if (rowClosed) {
        // Drops the first row and the last two, which keeps rows 1 to n2 - 3, as was done for the
        // columns.
        p.erase(p.begin(), p.begin() + n1);
        p.resize(static_cast<size_t>((n2 - 3) * n1));
        n2 -= 3;
    }
    auto s = std::make_unique<SurfaceObject>();
    s->setCvs(std::move(p));
    s->columns = static_cast<uint32_t>(n1);
    s->rows = static_cast<uint32_t>(n2);
    // Open directions keep their end CVs as they are: no phantom lines are added.
    s->columnFreeStart = s->columnFreeEnd = columnClosed ? 0 : 1;
    s->rowFreeStart = s->rowFreeEnd = rowClosed ? 0 : 1;
    s->columnClosed = columnClosed ? 1 : 0;
    s->rowClosed = rowClosed ? 1 : 0;
    s->rowResolution = s->columnResolution = 8;
    return s;
}

}  // namespace

// Reads line by line over the raw bytes. Lines shorter than 73 columns, or from any other section,
// are ignored.
Result<Imported> readIges(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Imported out;
    bool damaged = false, sawParameters = false;
    std::string record;
    std::vector<double> values;
    auto finish = [&] {
        if (record.empty()) return;
        const size_t comma = record.find(',');
        int type = 0;
        std::string_view head(record.data(), comma == std::string::npos ? record.size() : comma);
        while (!head.empty() && head.front() == ' ') head.remove_prefix(1);
        // If the head does not parse, type stays 0 and the record is skipped like any entity other
        // than 128.
        std::from_chars(head.data(), head.data() + head.size(), type);
        if (type == 128) {
            if (!numbers(record, values))
                damaged = true;
            else if (auto s = surface(values, damaged))
                out.objects.append(std::move(s));
        }
        record.clear();
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 73) continue;
        const char section = line[72];
        if (section != 'P' && section != 'p') continue;
        sawParameters = true;
        // Records end at ';'; one record may run over many lines.
        std::string_view data = line.substr(0, 64);
        // After the first ';' the rest of the line is dropped, so one line ends at most one
        // record.
        for (size_t semi; (semi = data.find(';')) != std::string_view::npos;) {
            record.append(data.substr(0, semi));
            finish();
            data = std::string_view();  // the rest of the line is padding
        }
        record.append(data);
        // A single record longer than 64 MiB stops the whole import with TooLarge.
        if (record.size() > (size_t{64} << 20)) return Status(StatusCode::TooLarge);
    }
    if (!record.empty()) damaged = true;  // a record without its end
    // When no surface was read, the result is NothingToDo if a parameter section was present and
    // InvalidFormat if none was, which includes an empty file.
    if (out.objects.empty())
        return Status::failed(sawParameters ? StatusCode::NothingToDo : StatusCode::InvalidFormat,
                              msg::kImportNothingReadable);
    out.damaged = damaged;
    return out;
}

}  // namespace orv
