/*
 * Reads and writes the desktop profile through a ProfileValues adapter over the shared QSettings
 * store, and limits each access to the "Config" group.
 */
#include "gui/app_context.h"
#include "app/command_table.h"

#include "app/profile.h"

namespace orv::gui {

namespace {

// The "Config" group of the desktop's INI profile.
class IniProfile final : public ProfileValues {
public:
    // The group is opened here and closed in the destructor, so each IniProfile must end before
    // the settings are used outside the group.
    explicit IniProfile(QSettings& settings) : settings_(settings) { settings_.beginGroup("Config"); }
    ~IniProfile() override { settings_.endGroup(); }
    std::optional<std::string> get(std::string_view key) const override {
        const QString k = QString::fromUtf8(key.data(), qsizetype(key.size()));
        // A missing key gives nullopt rather than an empty string, which keeps an absent key apart
        // from an empty value.
        if (!settings_.contains(k)) return std::nullopt;
        return settings_.value(k).toString().toStdString();
    }
    void set(std::string_view key, const std::string& value) override {
        settings_.setValue(QString::fromUtf8(key.data(), qsizetype(key.size())),
                           QString::fromStdString(value));
    }

private:
    QSettings& settings_;
};

}  // namespace

void AppContext::loadSettings() {
    // The profile starts from the current values before loading.
    ProfileSettings profile{display.colours, layers, languageFile, language};
    {
        IniProfile values(settings);
        loadProfile(values, programDirectory, profile);
    }
    display.colours = profile.colours;
    layers = std::move(profile.layers);
    languageFile = std::move(profile.languageFile);
    language = std::move(profile.language);
    // The string table is rebuilt last, after the language fields are in place.
    strings = buildStringTable(languageInUse());
}

void AppContext::saveSettings() {
    {
        IniProfile values(settings);
        saveProfile(ProfileSettings{display.colours, layers, languageFile, language}, values);
    }
    // sync runs only after the inner scope has closed the group.
    settings.sync();
}

}  // namespace orv::gui
