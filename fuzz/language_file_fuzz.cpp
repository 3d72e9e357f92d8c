// Feeds arbitrary bytes to the language-file reader and builds the menu and the string table
// from what it read, as the desktop does at start. What was read must survive being written
// and read again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/command_table.h"
#include "base/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = orv::parseLanguageFile(std::span<const uint8_t>(data, size));
    if (!parsed.ok()) return 0;
    const orv::LanguageFile& language = *parsed;
    (void)orv::buildLanguageMenu(&language);
    (void)orv::buildStringTable(&language);

    std::vector<uint8_t> bytes;
    if (!orv::languageFileBytes(language, bytes)) std::abort();
    auto back = orv::parseLanguageFile(bytes);
    if (!back.ok()) std::abort();
    const orv::LanguageFile& again = *back;
    if (again.name != language.name || again.texts != language.texts) std::abort();
    return 0;
}
