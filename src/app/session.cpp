#include "app/session.h"

#include "app/command_table.h"

namespace orv {

namespace {
constexpr std::string_view kConfig = "Config";
constexpr std::string_view kLanguageKey = "LanguageStrings";
// Colours are 0x00BBGGRR; anything above is not a colour.
constexpr int64_t kColourMask = 0xFFFFFF;
}  // namespace

Session::Session(std::filesystem::path directory)
    : programDirectory(std::move(directory)),
      gems(std::make_shared<GemLibrary>(programDirectory / "gemlib")) {}

FileStatus Session::useLanguage(const std::string& fileName) {
    if (fileName.empty()) {
        language.reset();
        languageFile.clear();
    } else {
        LanguageFile f;
        if (FileStatus s = loadLanguageFile(programDirectory, fileName, f); s != FileStatus::Ok)
            return s;
        language = std::move(f);
        languageFile = fileName;
    }
    strings = buildStringTable(languageInUse());
    return FileStatus::Ok;
}

void Session::loadSettings(const Settings& settings) {
    for (size_t k = 0; k < kColourKeys.size(); ++k)
        if (auto v = settings.getInt(kConfig, kColourKeys[k]))
            display.colours.*kColourFields[k] = static_cast<uint32_t>(*v & kColourMask);
    for (int i = 0; i < kLayerCount; ++i) {
        if (auto name = settings.getString(kConfig, layerNameKey(i))) layers.at(i).name = *name;
        if (auto colour = settings.getInt(kConfig, layerColourKey(i)))
            layers.at(i).colour = static_cast<uint32_t>(*colour & kColourMask);
    }
    const std::string wanted = settings.getString(kConfig, kLanguageKey).value_or("");
    if (useLanguage(wanted) != FileStatus::Ok) useLanguage({});
}

void Session::saveSettings(Settings& settings) const {
    settings.setString(kConfig, kLanguageKey, languageFile);
    for (size_t k = 0; k < kColourKeys.size(); ++k)
        settings.setInt(kConfig, kColourKeys[k], display.colours.*kColourFields[k]);
    for (int i = 0; i < kLayerCount; ++i) {
        settings.setString(kConfig, layerNameKey(i), layers.at(i).name);
        settings.setInt(kConfig, layerColourKey(i), layers.at(i).colour);
    }
    settings.flush();
}

}  // namespace orv
