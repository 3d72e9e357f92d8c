/*
 * Loads, saves and switches the session's user settings. The profile part goes through
 * SectionValues, which exposes the Config section of a Settings object as ProfileValues. The
 * application config and the camera's calibration zoom are handled alongside it. Every change of
 * language ends by rebuilding strings from languageInUse().
 */
#include "app/session.h"

#include "app/command_table.h"
#include "app/profile.h"

namespace orv {

namespace {

// The profile's values of one section of the settings.
class SectionValues final : public ProfileValues {
  public:
    // Built from const Settings, the object can only read, and set does nothing. section_ only
    // views its text, which here is always kConfig, a literal that lives as long as the program.
    SectionValues(const Settings& settings, std::string_view section)
        : read_(settings), section_(section) {}
    SectionValues(Settings& settings, std::string_view section)
        : read_(settings), write_(&settings), section_(section) {}
    std::optional<std::string> get(std::string_view key) const override {
        return read_.getString(section_, key);
    }
    void set(std::string_view key, const std::string& value) override {
        if (write_) write_->setString(section_, key, value);
    }

  private:
    const Settings& read_;
    Settings* write_ = nullptr;
    std::string_view section_;
};

constexpr std::string_view kConfig = "Config";

}  // namespace

Session::Session(std::filesystem::path directory)
    : programDirectory(std::move(directory)),
      gems(std::make_shared<GemLibrary>(programDirectory / "gemlib")) {}

Status Session::useLanguage(const std::string& fileName) {
    // An empty name returns to the built-in texts.
    if (fileName.empty()) {
        language.reset();
        languageFile.clear();
    } else {
        // Texts beyond the built-in table's are never used: reading stops there.
        auto f = loadLanguageFile(programDirectory, fileName, builtInTextCount());
        // On failure the current language, its name and strings stay as they were.
        if (!f.ok()) return f.status();
        language = std::move(*f);
        languageFile = fileName;
    }
    strings = buildStringTable(languageInUse());
    return {};
}

void Session::loadSettings(const Settings& settings) {
    // The current values seed the profile, so keys that are missing or unreadable keep them. The
    // results are moved back afterwards.
    ProfileSettings profile{display.colours, layers, languageFile, language};
    loadProfile(SectionValues(settings, kConfig), programDirectory, profile);
    display.colours = profile.colours;
    layers = std::move(profile.layers);
    languageFile = std::move(profile.languageFile);
    language = std::move(profile.language);
    strings = buildStringTable(languageInUse());
    loadAppConfig(settings, config);
    config.words = readConfigFile(programDirectory);
    // The camera's zoom comes from the config that was just loaded. saveSettings writes it back.
    camera.calibrationZoom = config.zoomFactor;
}

void Session::saveSettings(Settings& settings) const {
    SectionValues values(settings, kConfig);
    saveProfile(ProfileSettings{display.colours, layers, languageFile, language}, values);
    AppConfig current = config;
    // The zoom may have changed during the session, so a copy of config carries it. The const
    // method never changes config itself.
    current.zoomFactor = camera.calibrationZoom;
    saveAppConfig(current, settings);
    // Flushed only after every value has been set.
    settings.flush();
}

}  // namespace orv
