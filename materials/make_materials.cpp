// Writes the material set the program ships: metals and stones that the samples and new
// designs can name, and the studio picture the metals reflect.
//     make_materials DIR
// Every file is made from the numbers below, so the set is the same bytes on every build.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/image.h"
#include "output/material.h"

namespace {

using orv::MaterialFile;

struct Entry {
    const char* name;
    MaterialFile file;
};

MaterialFile metal(int r, int g, int b, int shininess) {
    MaterialFile m;
    m.ambient = {r / 4, g / 4, b / 4};
    m.diffuse = {r, g, b};
    m.specular = {255, 255, 255};
    m.shininess = shininess;
    m.transparency = 0;
    m.maps[orv::kReflectMap] = "studio";
    return m;
}

MaterialFile stone(int r, int g, int b, int transparency) {
    MaterialFile m;
    m.ambient = {r / 3, g / 3, b / 3};
    m.diffuse = {r, g, b};
    m.specular = {255, 255, 255};
    m.shininess = 96;
    m.transparency = transparency;
    m.maps[orv::kShinyMap] = "sparkle";
    return m;
}

// A soft studio: a bright ceiling fading to a darker floor, with two window strips.
std::vector<uint8_t> studioRow(int y, int w, int h) {
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    const double t = static_cast<double>(y) / (h - 1);  // 0 top, 1 bottom
    for (int x = 0; x < w; ++x) {
        double v = 0.95 - 0.75 * t;
        const bool window = (x % (w / 2)) > w / 8 && (x % (w / 2)) < w / 5 && t < 0.45;
        if (window) v = 1.0;
        row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(std::lround(v * 230));
        row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(std::lround(v * 232));
        row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(std::lround(v * 235));
    }
    return row;
}

// Mostly black with a regular scatter of small bright points: the fire of a cut stone.
std::vector<uint8_t> sparkleRow(int y, int w, int) {
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3, 0);
    for (int x = 0; x < w; ++x) {
        const int k = (x * 7 + y * 13) % 29;
        if (k == 0 || (k == 11 && (x + y) % 3 == 0))
            for (int c = 0; c < 3; ++c)
                row[3 * static_cast<size_t>(x) + static_cast<size_t>(c)] = 255;
    }
    return row;
}

bool writeBmp(const std::filesystem::path& path, int w, int h,
              std::vector<uint8_t> (*rowOf)(int, int, int)) {
    std::ofstream out(path, std::ios::binary);
    auto rows = orv::makeImageRowWriter(orv::ImageFormat::Bmp, out, 2835);
    if (!rows->begin(w, h).ok()) return false;
    for (int y = h - 1; y >= 0; --y)  // bottom up
        if (!rows->row(rowOf(y, w, h)).ok()) return false;
    return rows->end().ok() && out.good();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_materials DIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir / orv::kTextureMapFolder, ec);
    const Entry set[] = {
        {"Gold", metal(232, 178, 60, 90)},       {"White Gold", metal(214, 212, 204, 92)},
        {"Platinum", metal(200, 200, 204, 94)},  {"Silver", metal(226, 228, 232, 88)},
        {"Rose Gold", metal(226, 150, 120, 90)}, {"Diamond", stone(240, 244, 250, 60)},
        {"Ruby", stone(200, 20, 50, 30)},        {"Sapphire", stone(30, 60, 190, 30)},
        {"Emerald", stone(20, 150, 80, 30)},     {"Amethyst", stone(140, 70, 180, 35)},
    };
    for (const Entry& e : set) {
        std::ofstream out(dir / (std::string(e.name) + ".mtl"), std::ios::binary);
        if (!orv::writeMaterial(e.file, out).ok() || !out.good()) {
            std::fprintf(stderr, "make_materials: cannot write %s\n", e.name);
            return 1;
        }
    }
    if (!writeBmp(dir / orv::kTextureMapFolder / "studio.bmp", 128, 128, studioRow) ||
        !writeBmp(dir / orv::kTextureMapFolder / "sparkle.bmp", 64, 64, sparkleRow)) {
        std::fprintf(stderr, "make_materials: cannot write the maps\n");
        return 1;
    }
    return 0;
}
