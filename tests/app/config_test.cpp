// The configuration file's words and the profile values of directories, custom colours and the
// zoom calibration.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/config.h"
#include "app/session.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Words are split on spaces, tabs and line ends, matched in any letter case and only as whole
// words; a leading # does not hide the word after it.
TEST(Config, WordsInAnyLetterCase) {
    struct Case {
        const char* text;
        ConfigWords words;
    } cases[] = {
        {"", {}},
        {"DeskProto", {false, false, true, false, false}},
        {"meiko\r\nOBJET\tperfactory  cimagraphi", {true, true, false, true, true}},
        {"deskprotox meik o", {}},  // words are whole
        {"# meiko", {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseConfigWords(c.text), c.words);
    }
}

TEST(Config, FileIsOptionalAndReadOnlyAsFarAsTheLimit) {
    const fs::path dir = fs::temp_directory_path() / "orv-config-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // With no configuration file every word is off.
    EXPECT_EQ(readConfigFile(dir), ConfigWords{});
    {
        std::ofstream f(dir / "Orivanta.cfg");
        // The limit's worth of spaces pushes objet past kConfigReadLimit, so only Meiko is read.
        f << "Meiko\n" << std::string(kConfigReadLimit, ' ') << "objet\n";
    }
    ConfigWords words = readConfigFile(dir);
    EXPECT_TRUE(words.meiko);
    EXPECT_FALSE(words.objet);
    fs::remove(dir / "Orivanta.cfg");
    fs::create_directory(dir / "Orivanta.cfg");  // not a file: no words, no failure
    EXPECT_EQ(readConfigFile(dir), ConfigWords{});
    fs::remove_all(dir);
}

TEST(Config, ProfileValuesComeBackBitForBit) {
    MemorySettings profile;
    AppConfig first;
    // The float just above 0.2, which a rounded decimal form would lose.
    first.zoomFactor = std::nextafter(0.2f, 1.0f);
    first.databaseDir = "/srv/designs";
    first.materialDir = "mats";
    first.customColours[15] = 0x123456;
    first.useEnglish = false;
    saveAppConfig(first, profile);
    AppConfig next;
    loadAppConfig(profile, next);
    // Every field, including the directories, custom colour 15 and the language flag, survives the
    // round trip.
    EXPECT_EQ(next, first);
    EXPECT_EQ(std::bit_cast<uint32_t>(next.zoomFactor), std::bit_cast<uint32_t>(first.zoomFactor));
    // The zoom is the float's bit pattern, not a rounded number.
    EXPECT_EQ(profile.getInt("View", "ZoomFactor"),
              int64_t(std::bit_cast<int32_t>(first.zoomFactor)));
}

TEST(Config, UnusableProfileValuesKeepTheDefaults) {
    MemorySettings profile;
    // A NaN zoom, a colour beyond 24 bits, a colour given as a word and an empty directory are
    // each ignored, leaving the defaults.
    profile.setInt("View", "ZoomFactor", std::bit_cast<int32_t>(NAN));
    profile.setInt("Config", "CustomColor03", 0x1000000);
    profile.setString("Config", "CustomColor04", "white");
    profile.setString("Config", "DirMaterial", "");
    AppConfig c;
    loadAppConfig(profile, c);
    EXPECT_EQ(c, AppConfig{});
    // A negative zoom is refused too, and the default 0.2 stays.
    profile.setInt("View", "ZoomFactor", std::bit_cast<int32_t>(-1.0f));
    loadAppConfig(profile, c);
    EXPECT_EQ(c.zoomFactor, 0.2f);
}

// The session reads the words and the profile at start, and gives other parts the directories.
TEST(Config, SessionDirectoriesAndZoom) {
    MemorySettings profile;
    profile.setString("Config", "DirMaterial", "textures/metal");
    profile.setInt("View", "ZoomFactor", std::bit_cast<int32_t>(0.35f));
    // Relative directories resolve under the data root given to Session, and the database
    // directory defaults to database there.
    Session s(ORV_TEST_DATA);
    s.loadSettings(profile);
    EXPECT_EQ(s.materialDirectory(), fs::path(ORV_TEST_DATA) / "textures/metal");
    EXPECT_EQ(s.databaseDirectory(), fs::path(ORV_TEST_DATA) / "database");
    EXPECT_EQ(s.camera.calibrationZoom, 0.35f);
    // saveSettings writes the camera's calibration zoom back as its bit pattern.
    s.camera.calibrationZoom = 0.5f;
    s.saveSettings(profile);
    EXPECT_EQ(profile.getInt("View", "ZoomFactor"), std::bit_cast<int32_t>(0.5f));
}

// The Colours and Directories dialogs take their values by label, as scripts set any dialog.
TEST(Config, ColourAndDirectoryDialogFields) {
    ColourSettings colours;
    // Three decimal channels pack into one value, 160 being 0xA0 in each byte.
    EXPECT_TRUE(setField(colours, "Grid Color", "160, 160, 160").ok());
    EXPECT_EQ(colours.grid, 0xA0A0A0u);
    // 300 is beyond a channel's 0 to 255 range, so the text is refused.
    EXPECT_FALSE(setField(colours, "Background Color", "300,0,0").ok());
    EXPECT_EQ(colours.back, 0u);  // a refused text changes nothing
    EXPECT_EQ(ColourSettings::fields()[0].kind, FieldKind::Colour);

    DirectorySettings dirs{"database", "material"};
    EXPECT_TRUE(validate(dirs).ok());
    EXPECT_TRUE(setField(dirs, "Material", "/srv/materials").ok());
    EXPECT_EQ(dirs.material, "/srv/materials");
    EXPECT_EQ(DirectorySettings::fields()[1].kind, FieldKind::Folder);
    // setField accepts an empty database directory but validate rejects it, so emptiness is caught
    // only at validation.
    EXPECT_TRUE(setField(dirs, "Database", "").ok());
    EXPECT_FALSE(validate(dirs).ok());
}

}  // namespace
}  // namespace orv
