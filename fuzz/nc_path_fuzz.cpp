// Feeds arbitrary bytes to the tool-path reader of Show NC program. Every point it returns
// is finite, and there is at most one a line, at any scale.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/nc_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    for (double scale : {1.0, 25.4, 1e-30}) {
        const auto path = orv::readNcPath(text, scale);
        if (path.size() > lines) std::abort();
        for (const orv::Point3& p : path)
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(p[k])) std::abort();
    }
    return 0;
}
