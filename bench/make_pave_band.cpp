// The pave band of bench/compare_report.sh: the sample ring with 200 round stones of 1.1 mm
// set in four staggered rows of 50 round its outside, tables facing out.
//   make_pave_band OUT.ovd
#include <cmath>
#include <iostream>
#include <numbers>

#include "base/file_io.h"
#include "model/design_file.h"
#include "model/objects.h"

int main(int argc, char** argv) {
    using namespace orv;
    if (argc != 2) {
        std::cerr << "usage: make_pave_band OUT.ovd\n";
        return 2;
    }
    auto bytes = readFile(std::filesystem::path(ORV_SOURCE_DIR) / "examples/ring.ovd");
    if (!bytes.ok()) {
        std::cerr << "examples/ring.ovd: " << bytes.status().message() << "\n";
        return 1;
    }
    ReadResult ring = readRecords(*bytes);
    ObjectList objects = std::move(ring.objects);
    constexpr int kRows = 4, kPerRow = 50;
    constexpr float kDiameter = 1.1f, kGirdleRadius = 10.65f + 0.15f;
    for (int row = 0; row < kRows; ++row) {
        for (int k = 0; k < kPerRow; ++k) {
            const float a = 2.0f * std::numbers::pi_v<float> * (k + 0.5f * (row % 2)) / kPerRow;
            const float c = std::cos(a), s = std::sin(a), z = -1.5f + static_cast<float>(row);
            // Rows are the images of the stone's axes: X along the band, Y across it, and the
            // table's normal Z pointing out.
            Matrix4 turn = Matrix4::identity();
            const float rows[3][3] = {{-s, c, 0}, {0, 0, 1}, {c, s, 0}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) turn.m[4 * i + j] = rows[i][j];
            auto g = std::make_unique<GemInstance>();
            g->gemIndex = 0;
            g->placement = Matrix4::scaling(kDiameter / 2, kDiameter / 2, kDiameter / 2) * turn *
                           Matrix4::translation(kGirdleRadius * c, kGirdleRadius * s, z);
            g->materialName = "Diamond";
            objects.append(std::move(g));
        }
    }
    if (Status st = writeFileBytes(argv[1], designBytes(objects)); !st.ok()) {
        std::cerr << argv[1] << ": " << st.message() << "\n";
        return 1;
    }
    return 0;
}
