#pragma once
// The tool path of an NC program, as the views show it. It lives beside the model objects
// because the path object keeps it and the views draw it; the programs themselves are written
// by output/nc.h.
#include <cstdint>
#include <string_view>
#include <vector>

#include "kernel/point3.h"

namespace orv {

// A path keeps about as many bytes as its program has; programs beyond this are not shown.
inline constexpr uint64_t kMaxNcPathBytes = uint64_t{256} << 20;

// The tool path of a G code file: text up to the next X, Y or Z is skipped, '(' skips the rest
// of the line, each X/Y/Z number sets that coordinate divided by `scale` (modal, from 0), and
// every line that set a coordinate adds the point to one polyline. A number beyond a float's
// range (1e30 mm after scaling) sets nothing.
std::vector<Point3> readNcPath(std::string_view text, double scale);

}  // namespace orv
