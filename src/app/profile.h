#pragma once
// The user's profile: the selected language file, the display colours and the layer names and
// colours, kept between runs as text values under keys such as "ColorBack", "LayerName007" and
// "LanguageStrings". Where the values live (an INI file for the desktop) is the platform's
// business; reading them back and deciding what to trust happens here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/language.h"
#include "model/layers.h"
#include "view/display_settings.h"

namespace orv {

// One group of text values by key.
class ProfileValues {
  public:
    virtual ~ProfileValues() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    virtual void set(std::string_view key, const std::string& value) = 0;
};

// What the profile holds, as the program uses it.
struct ProfileSettings {
    DisplayColours colours;
    LayerTable layers;
    std::string languageFile;  // its file name in the program directory, empty for English
    std::optional<LanguageFile> language;
};

// Reads the profile over `settings`: values that are missing or not a colour leave what was
// there. The language file named in the profile is read from `programDirectory`; a name that
// is not a plain file name, or a file that cannot be read or is foreign, is passed over (the
// built-in texts stay and the name is forgotten). Texts beyond the built-in table's are not
// read, so a huge file costs no more memory than a complete one.
void loadProfile(const ProfileValues& values, const std::filesystem::path& programDirectory,
                 ProfileSettings& settings);
void saveProfile(const ProfileSettings& settings, ProfileValues& values);

// A colour as the profile stores it: a decimal number; only the low 24 bits are kept.
std::optional<uint32_t> parseProfileColour(std::string_view text);

}  // namespace orv
