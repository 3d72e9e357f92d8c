// Writes the fuzzers' seed inputs with the program's own writers, plus a few damaged copies:
//   make_seeds OUT_DIR DESIGN.ovd...
// makes OUT_DIR/<harness>/... for every harness; tests/data/corpus was made this way.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/hotkeys.h"
#include "base/language.h"
#include "model/design_file.h"
#include "model/layers.h"
#include "model/record_io.h"
#include "output/slc.h"
#include "output/slicer.h"

namespace fs = std::filesystem;

namespace {

void put(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The valid image and, beside it, the image cut in half and one with a byte flipped mid-way.
void withDamage(const fs::path& dir, const std::string& name, std::vector<uint8_t> bytes) {
    put(dir / name, bytes);
    if (bytes.size() < 4) return;
    put(dir / ("cut_" + name),
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    bytes[bytes.size() / 3] ^= 0xFF;
    put(dir / ("flipped_" + name), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR DESIGN.ovd...\n");
        return 2;
    }
    const fs::path out = argv[1];

    {
        orv::LayerTable table;
        table.at(3).name = "Stones \xC3\xA9";
        table.at(5).colour = orv::packRgb(10, 200, 30);
        withDamage(out / "layer_file", "layers.lyr", orv::layerFileBytes(table));
    }
    withDamage(out / "hotkey_file", "hotkeys", orv::hotkeyFileBytes(orv::defaultHotkeys()));
    {
        std::vector<uint8_t> bytes;
        orv::LanguageFile small{"Deutsch",
                                {"&Datei",
                                 "\xC3\x96"
                                 "ffnen",
                                 "", "\xF0\x9F\x92\x8D"}};
        if (orv::languageFileBytes(small, bytes))
            withDamage(out / "language_file", "small.str", bytes);
        // The whole table once: a file that covers the menu and the strings.
        if (orv::languageFileBytes(orv::builtInLanguage("English"), bytes))
            put(out / "language_file" / "builtin.str", bytes);
    }
    for (int i = 2; i < argc; ++i) {
        auto read = orv::readFile(argv[i]);
        if (!read.ok()) continue;
        std::vector<uint8_t> design = std::move(*read);
        const std::string name = fs::path(argv[i]).filename().string();
        withDamage(out / "design", name, design);

        const orv::ReadResult r = orv::readRecords(design);
        orv::SliceJob job;
        job.thickness = job.xy = 1.0;
        std::stringstream slc(std::ios::in | std::ios::out | std::ios::binary);
        if (orv::sliceObjects(r.objects, job, slc).status.ok()) {
            const std::string s = slc.str();
            withDamage(out / "slice_file", fs::path(name).replace_extension(".slc").string(),
                       std::vector<uint8_t>(s.begin(), s.end()));
        }
    }
    return 0;
}
