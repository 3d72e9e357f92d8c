#pragma once
// Designs of many copies of the sample ring, made on the fly rather than checked in: a line of
// rings along X or along Y (the same solid, turned), and a square tray. The ring is about
// 21.4 x 21.4 x 4 mm; copies sit 25 mm apart, so they do not touch.
#include <cmath>
#include <filesystem>
#include <string_view>

#include "kernel/matrix4.h"
#include "model/design_file.h"
#include "model/document.h"
#include "model/object_list.h"

namespace orv::bench {

enum class Layout { LineX, LineY, Tray };

inline constexpr float kRingPitch = 25.0f;

// `count` copies of the ring in `sample` laid out as asked; false when the sample cannot be
// read.
inline bool makeRingRows(const std::filesystem::path& sample, Layout layout, int count,
                         Document& out) {
    Document ring;
    if (openDesignFile(ring, sample) != StatusCode::Ok) return false;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        float x = 0, y = 0;
        if (layout == Layout::LineX) x = kRingPitch * static_cast<float>(i);
        if (layout == Layout::LineY) y = kRingPitch * static_cast<float>(i);
        if (layout == Layout::Tray) {
            x = kRingPitch * static_cast<float>(i % side);
            y = kRingPitch * static_cast<float>(i / side);
        }
        ObjectList copy = ring.objects();
        copy.forEach([&](ModelObject& o) { o.transform(Matrix4::translation(x, y, 0), true); });
        out.objects().appendAll(std::move(copy));
    }
    return true;
}

inline std::filesystem::path sampleRing() {
    return std::filesystem::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
}

}  // namespace orv::bench
