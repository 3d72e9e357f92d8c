#pragma once
// Closure of a binary STL image as the tests of closed outputs check it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

namespace orv::test {

// The directed edges of a binary STL image that do not meet their reverse exactly once (a
// closed, consistently wound mesh has none), or -1 when the image is not a whole binary STL.
// `facetCount` gets the count the header gives.
inline long badBinaryStlEdges(const void* data, size_t size, uint32_t* facetCount = nullptr) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size < 84) return -1;
    uint32_t facets = 0;
    std::memcpy(&facets, bytes + 80, 4);
    if (facetCount) *facetCount = facets;
    if (size != 84u + 50u * size_t{facets}) return -1;
    std::map<std::array<float, 6>, int> edges;
    for (uint32_t f = 0; f < facets; ++f) {
        float p[9];
        std::memcpy(p, bytes + 84 + 50 * size_t{f} + 12, sizeof p);
        for (int k = 0; k < 3; ++k) {
            const float* a = p + 3 * k;
            const float* b = p + 3 * ((k + 1) % 3);
            ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
        }
    }
    long bad = 0;
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
        if (n != 1 || back == edges.end() || back->second != 1) ++bad;
    }
    return bad;
}

}  // namespace orv::test
