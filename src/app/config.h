#pragma once
// Start-up configuration: the optional word file "Orivanta.cfg" in the program directory and
// the profile values beyond colours, language and layers (see profile.h): the design database
// and material directories, the 16 custom colours of the colour chooser and the 1:1 zoom
// calibration. Other parts (materials, the database browser) ask Session for the directories.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog_fields.h"

namespace orv {

class Settings;

// Words of "Orivanta.cfg", compared without regard to letter case; other words are ignored.
struct ConfigWords {
    bool meiko = false;       // offers the Meiko choice in the NC and slicing dialogs
    bool cimagraphi = false;  // offers the hand-off items without looking for the programs
    bool deskproto = false;
    bool objet = false;
    bool perfactory = false;
    friend bool operator==(const ConfigWords&, const ConfigWords&) = default;
};

inline constexpr std::string_view kConfigFileName = "Orivanta.cfg";
// Only this much of the file is read; a word file has no use for more, and a huge or endless
// file (a device, a mistaken log) must not stall the start.
inline constexpr uint64_t kConfigReadLimit = 64 * 1024;

ConfigWords parseConfigWords(std::string_view text);
// A missing or unreadable file gives no words.
ConfigWords readConfigFile(const std::filesystem::path& programDirectory);

struct AppConfig {
    bool useEnglish = true;  // "UseEnglishLang": kept and written back, consulted nowhere
    std::string databaseDir = "database";
    std::string materialDir = "material";
    std::array<uint32_t, 16> customColours{
        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    float zoomFactor = 0.2f;  // "Zoom 1 : 1"
    ConfigWords words;
    friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

// Section "Config": UseEnglishLang, DirDataBase, DirMaterial, CustomColor00-15; section "View":
// ZoomFactor, kept as the integer holding the float's bit pattern so that it comes back to the
// last bit. Missing or unusable values leave what `config` held; a zoom that is not a finite
// positive number is unusable. The words come from the file, not from here.
void loadAppConfig(const Settings& settings, AppConfig& config);
void saveAppConfig(const AppConfig& config, Settings& settings);

// The Colours dialog: "Background Color", "Axis Color", "Grid Color", "Picked Object Color".
struct ColourSettings {
    uint32_t back = 0, axis = 0, grid = 0, pick = 0;
    static const std::vector<DialogField<ColourSettings>>& fields();
};
inline Status validate(const ColourSettings&) {
    return {};
}

// The Directories dialog: "Database" and "Material", each a folder with "Browse...".
struct DirectorySettings {
    std::string database, material;
    static const std::vector<DialogField<DirectorySettings>>& fields();
};
// Empty names would leave the program looking in its own folder by accident.
Status validate(const DirectorySettings& d);

// A configured directory: relative names are under the program directory.
std::filesystem::path configuredDirectory(const std::filesystem::path& programDirectory,
                                          const std::string& text);

}  // namespace orv
