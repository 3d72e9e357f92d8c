#pragma once
// What one run of the program shares across all its designs and windows: the gem library,
// the dialog values commands remember, the camera state every view shares, the display
// settings, the layer table and the texts in the chosen language. The desktop holds one; the
// batch tool and the tests may hold their own. Nothing here is a global.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/config.h"
#include "app/dispatch.h"
#include "app/platform.h"
#include "base/language.h"
#include "base/ui_strings.h"
#include "model/gem_library.h"
#include "model/layers.h"
#include "view/display_settings.h"
#include "view/view_camera.h"

namespace orv {

class Session {
  public:
    // `directory` holds the gem library and the language files.
    explicit Session(std::filesystem::path directory);

    std::filesystem::path programDirectory;
    std::shared_ptr<GemLibrary> gems;
    DialogMemory memory;
    CameraShared camera;
    DisplaySettings display;
    LayerTable layers;
    // The texts in use: built in, or from the selected language file.
    StringTable strings;
    std::optional<LanguageFile> language;
    std::string languageFile;  // its file name in the program directory, empty for English
    // The configuration file's words and the directories, custom colours and zoom calibration
    // of the profile.
    AppConfig config;

    // Where material files and the design database are (relative names are under the program
    // directory).
    std::filesystem::path materialDirectory() const {
        return configuredDirectory(programDirectory, config.materialDir);
    }
    std::filesystem::path databaseDirectory() const {
        return configuredDirectory(programDirectory, config.databaseDir);
    }

    const LanguageFile* languageInUse() const { return language ? &*language : nullptr; }

    // Switches the texts to the language file `fileName` in the program directory, or back
    // to the built-in texts when it is empty. A file that cannot be read leaves the texts as
    // they were and says why.
    Status useLanguage(const std::string& fileName);

    // The profile's section "Config": the selected language, the view colours, the layer
    // names and colours, the directories and custom colours; the zoom calibration of section
    // "View"; and the words of the configuration file. An unreadable language file is passed
    // over: the built-in texts stay.
    void loadSettings(const Settings& settings);
    void saveSettings(Settings& settings) const;
};

}  // namespace orv
