// Feeds arbitrary bytes to the material-file reader and, as a texture map, to the BMP
// reader. A material that was read must write back to the bytes it came from as far as they
// went (names over 255 bytes aside), and a map that was read must be whole and sample inside
// its pixels at any coordinates.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "output/image.h"
#include "output/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (orv::Result<orv::MaterialFile> m = orv::readMaterial(bytes); m.ok()) {
        const std::vector<uint8_t> again = orv::materialBytes(*m);
        bool longName = false;
        for (const std::string& n : m->maps) longName |= n.size() == orv::kMaterialNameLimit;
        if (!longName && (again.size() > size || std::memcmp(again.data(), data, again.size())))
            std::abort();
        orv::Result<orv::MaterialFile> back = orv::readMaterial(again);
        if (!back.ok() || !(*back == *m)) std::abort();
        const orv::Material mat = orv::materialFromFile(*m);
        if (!(mat.transparency >= 0.0f && mat.transparency <= 1.0f)) std::abort();
    }
    if (orv::Result<orv::RgbImage> img = orv::readBmp(bytes); img.ok()) {
        if (img->width < 1 || img->height < 1 ||
            img->rgb.size() !=
                static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 3)
            std::abort();
        float c[3];
        for (float u : {-2.5f, 0.0f, 0.37f, 0.999999f, 1e6f})
            for (float v : {-1e6f, 0.0f, 0.5f, 1.0f, 7.25f}) {
                img->sample(u, v, c);
                for (float x : c)
                    if (!(x >= 0.0f && x <= 1.0f)) std::abort();
            }
    }
    return 0;
}
