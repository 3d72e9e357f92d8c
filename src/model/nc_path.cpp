/*
 * Turns G code text into a polyline in one pass: X, Y and Z values stay modal in doubles, and a
 * float point is emitted at each newline that ends a line which set a coordinate, with an
 * unterminated last line flushed at the end.
 */
#include "model/nc_path.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orv {

std::vector<Point3> readNcPath(std::string_view text, double scale) {
    std::vector<Point3> points;
    // NaN fails scale > 0, so zero, negative, NaN and infinite scales all give an empty path.
    if (!(scale > 0) || !std::isfinite(scale)) return points;
    double p[3] = {0, 0, 0};
    bool lineSet = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char ch = text[i];
        if (ch == '\n') {
            if (lineSet)
                points.push_back(
                    {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
            lineSet = false;
            ++i;
            continue;
        }
        if (ch == '(') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (ch == 'X' || ch == 'Y' || ch == 'Z') {
            ++i;
            size_t j = i;
            // std::from_chars rejects a leading '+', so it is stepped over: "X+2" reads 2.
            if (j < n && text[j] == '+') ++j;
            double v = 0;
            auto [ptr, ec] = std::from_chars(text.data() + j, text.data() + n, v);
            // A coordinate no float can hold is not a position on any machine.
            if (ec == std::errc() && std::isfinite(v) && std::fabs(v / scale) < 1e30) {
                // X, Y and Z are consecutive characters, giving indices 0, 1 and 2; "Z10" with
                // scale 2 sets p[2] to 5.
                p[ch - 'X'] = v / scale;
                lineSet = true;
                // On a failed parse i stays just past the letter and scanning resumes there.
                i = static_cast<size_t>(ptr - text.data());
            }
            continue;
        }
        ++i;
    }
    if (lineSet)
        points.push_back(
            {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    return points;
}

}  // namespace orv
