/*
 * Moves the user's profile between ProfileValues and ProfileSettings. Colours are parsed from
 * decimal text, layer names and colours are read under numbered keys, and the named language file
 * is loaded from the program directory. loadProfile overwrites only fields whose values are
 * present and readable. saveProfile writes every field back. kColourKeys and kColourFields are
 * walked in step, so index k pairs a key with a member pointer of DisplayColours.
 */
#include "app/profile.h"

#include "app/command_table.h"

#include <charconv>

namespace orv {

std::optional<uint32_t> parseProfileColour(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    uint32_t v = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, v);
    // The text is tested after trimming, so blanks alone fail. "  255\t" gives 255. A sign such as
    // "-1" fails because unsigned from_chars refuses it.
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    // Bits above 24 are dropped: 16777216 gives 0.
    return v & 0xFFFFFF;
}

void loadProfile(const ProfileValues& values, const std::filesystem::path& programDirectory,
                 ProfileSettings& settings) {
    settings.languageFile = values.get("LanguageStrings").value_or("");
    for (size_t k = 0; k < kColourKeys.size(); ++k)
        if (auto text = values.get(kColourKeys[k]))
            if (auto c = parseProfileColour(*text)) settings.colours.*kColourFields[k] = *c;
    for (int i = 0; i < kLayerCount; ++i) {
        if (auto name = values.get(layerNameKey(i))) settings.layers.at(i).name = *name;
        if (auto text = values.get(layerColourKey(i)))
            if (auto c = parseProfileColour(*text)) settings.layers.at(i).colour = *c;
    }
    // The old language is dropped first, so an empty name or an unreadable file leaves no language
    // from before. Clearing the name on failure makes a later saveProfile store an empty name.
    settings.language.reset();
    if (settings.languageFile.empty()) return;
    if (auto f = loadLanguageFile(programDirectory, settings.languageFile, builtInTextCount());
        f.ok())
        settings.language = std::move(*f);
    else
        settings.languageFile.clear();
}

void saveProfile(const ProfileSettings& settings, ProfileValues& values) {
    values.set("LanguageStrings", settings.languageFile);
    for (size_t k = 0; k < kColourKeys.size(); ++k)
        values.set(kColourKeys[k], std::to_string(settings.colours.*kColourFields[k]));
    for (int i = 0; i < kLayerCount; ++i) {
        values.set(layerNameKey(i), settings.layers.at(i).name);
        values.set(layerColourKey(i), std::to_string(settings.layers.at(i).colour));
    }
}

}  // namespace orv
