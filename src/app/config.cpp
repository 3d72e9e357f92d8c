/*
 * Reads and writes the start-up configuration. parseConfigWords splits the word file on whitespace
 * and sets a flag for each recognised word, and readConfigFile feeds it at most kConfigReadLimit
 * bytes. loadAppConfig and saveAppConfig move AppConfig to and from the Settings store under the
 * "Config" and "View" sections; loading keeps each existing value unless the stored one is present
 * and usable, and the zoom travels as the float's bit pattern. The dialog field lists are built
 * once into function-local statics, and configuredDirectory resolves relative directory names
 * against the program directory.
 */
#include "app/config.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/platform.h"
#include "base/file_io.h"

namespace orv {

namespace {

// The length test comes first, then each character is lowered before comparing; casting to
// unsigned char keeps tolower away from negative char values, which it is not defined for. For
// example, "MeIKo" matches "meiko".
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr std::string_view kConfig = "Config";
constexpr std::string_view kView = "View";

std::string customColourKey(size_t i) {
    char key[16];
    // The index is zero-padded to two digits, so i = 3 gives "CustomColor03"; indices 0 to 15 fit
    // easily in the 16-byte buffer.
    std::snprintf(key, sizeof key, "CustomColor%02zu", i);
    return key;
}

}  // namespace

// Each word is compared against all five names, so an unknown word sets nothing and a repeated
// word just sets its flag again; empty text gives all flags false.
ConfigWords parseConfigWords(std::string_view text) {
    ConfigWords w;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        // Trailing whitespace leaves at == end, producing an empty word that matches nothing and
        // ends the loop.
        const std::string_view word = text.substr(at, end - at);
        at = end;
        if (sameWord(word, "meiko")) w.meiko = true;
        if (sameWord(word, "cimagraphi")) w.cimagraphi = true;
        if (sameWord(word, "deskproto")) w.deskproto = true;
        if (sameWord(word, "objet")) w.objet = true;
        if (sameWord(word, "perfactory")) w.perfactory = true;
    }
    return w;
}

ConfigWords readConfigFile(const std::filesystem::path& programDirectory) {
    // A word cut off at the read limit is compared in its cut form and so matches nothing.
    auto bytes = readFilePrefix(programDirectory / kConfigFileName, kConfigReadLimit);
    if (!bytes.ok()) return {};
    // The bytes are viewed as chars in place; the view is only used while bytes is alive.
    return parseConfigWords(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void loadAppConfig(const Settings& settings, AppConfig& config) {
    if (auto v = settings.getInt(kConfig, "UseEnglishLang")) config.useEnglish = *v != 0;
    // An empty stored directory is treated as missing, so the default "database" or "material"
    // stays.
    if (auto v = settings.getString(kConfig, "DirDataBase"); v && !v->empty())
        config.databaseDir = *v;
    if (auto v = settings.getString(kConfig, "DirMaterial"); v && !v->empty())
        config.materialDir = *v;
    for (size_t i = 0; i < config.customColours.size(); ++i)
        if (auto v = settings.getInt(kConfig, customColourKey(i)); v && *v >= 0 && *v <= 0xFFFFFF)
            config.customColours[i] = static_cast<uint32_t>(*v);
    // The range accepts both the signed form that save writes and its unsigned form; both cast to
    // the same 32 bits, so -1 and 4294967295 both become 0xFFFFFFFF.
    if (auto v = settings.getInt(kView, "ZoomFactor"); v && *v >= INT32_MIN && *v <= UINT32_MAX) {
        const float zoom = std::bit_cast<float>(static_cast<uint32_t>(*v));
        // This rejects NaN, infinities, zero and negative values, so the bit pattern of -0.5f
        // leaves the zoom unchanged.
        if (std::isfinite(zoom) && zoom > 0) config.zoomFactor = zoom;
    }
}

void saveAppConfig(const AppConfig& config, Settings& settings) {
    // Unlike loading, saving writes every field unconditionally, including directory strings that
    // happen to be empty.
    settings.setInt(kConfig, "UseEnglishLang", config.useEnglish ? 1 : 0);
    settings.setString(kConfig, "DirDataBase", config.databaseDir);
    settings.setString(kConfig, "DirMaterial", config.materialDir);
    for (size_t i = 0; i < config.customColours.size(); ++i)
        settings.setInt(kConfig, customColourKey(i), config.customColours[i]);
    // As a signed 32-bit value, the way the store has always held it.
    settings.setInt(kView, "ZoomFactor",
                    static_cast<int32_t>(std::bit_cast<uint32_t>(config.zoomFactor)));
}

const std::vector<DialogField<ColourSettings>>& ColourSettings::fields() {
    using C = ColourSettings;
    static const auto list = withDefaults<C>({
        colourField("Background Color", &C::back),
        colourField("Axis Color", &C::axis),
        colourField("Grid Color", &C::grid),
        colourField("Picked Object Color", &C::pick),
    });
    return list;
}

const std::vector<DialogField<DirectorySettings>>& DirectorySettings::fields() {
    using D = DirectorySettings;
    static const auto list = [] {
        // Builds a folder field from a member pointer: its setter accepts any text and never
        // fails, and its getter returns the member; emptiness is left to validate.
        auto folder = [](std::string label, std::string D::*member) {
            DialogField<D> f{std::move(label),
                             {},
                             [member](D& d, std::string_view t) -> Status {
                                 d.*member = std::string(t);
                                 return {};
                             },
                             [member](const D& d) { return d.*member; }};
            f.kind = FieldKind::Folder;
            return f;
        };
        return withDefaults<D>(
            {folder("Database", &D::database), folder("Material", &D::material)});
    }();
    return list;
}

Status validate(const DirectorySettings& d) {
    // One refusal covers both folders; it does not say which name was empty.
    if (d.database.empty() || d.material.empty())
        return refused(msg::kMustNotBeEmpty, {Status::textDetail(msg::kNounDirectoryName)});
    return {};
}

std::filesystem::path configuredDirectory(const std::filesystem::path& programDirectory,
                                          const std::string& text) {
    const std::filesystem::path p(text);
    // An absolute name is returned unchanged, while a relative one such as "database" is joined
    // onto programDirectory.
    return p.is_absolute() ? p : programDirectory / p;
}

}  // namespace orv
