// Writes the many-ring designs the solid-output comparisons use:
//     make_ring_rows OUT_DIR [COUNT]
// gives OUT_DIR/rings_x.ovd, rings_y.ovd (COUNT rings in a line along X, along Y) and
// rings_tray.ovd (a square tray of them); COUNT is 100 unless given.
#include <cstdio>
#include <cstdlib>

#include "ring_rows.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_ring_rows OUT_DIR [COUNT]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 100;
    if (count < 1) {
        std::fprintf(stderr, "COUNT must be 1 or more\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    struct Item {
        orv::bench::Layout layout;
        const char* name;
    } items[] = {{orv::bench::Layout::LineX, "rings_x.ovd"},
                 {orv::bench::Layout::LineY, "rings_y.ovd"},
                 {orv::bench::Layout::Tray, "rings_tray.ovd"}};
    for (const Item& item : items) {
        orv::Document doc;
        if (!orv::bench::makeRingRows(orv::bench::sampleRing(), item.layout, count, doc)) {
            std::fprintf(stderr, "examples/ring.ovd cannot be read\n");
            return 1;
        }
        if (orv::saveDesign(doc, dir / item.name) != orv::StatusCode::Ok) {
            std::fprintf(stderr, "%s cannot be written\n", (dir / item.name).c_str());
            return 1;
        }
    }
    return 0;
}
