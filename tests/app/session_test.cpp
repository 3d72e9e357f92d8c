#include <gtest/gtest.h>

#include "app/session.h"

namespace orv {
namespace {

// What a session writes to the profile comes back the same in the next run.
TEST(Session, SettingsComeBackInTheNextRun) {
    MemorySettings profile;
    {
        Session first(ORV_TEST_DATA);
        first.display.colours.back = 0x123456;
        first.layers.at(3).name = "Prongs";
        first.layers.at(3).colour = 0x00FF00;
        first.saveSettings(profile);
    }
    Session next(ORV_TEST_DATA);
    next.loadSettings(profile);
    EXPECT_EQ(next.display.colours.back, 0x123456u);
    EXPECT_EQ(next.layers.at(3).name, "Prongs");
    EXPECT_EQ(next.layers.at(3).colour, 0x00FF00u);
    EXPECT_EQ(next.languageFile, "");
    EXPECT_EQ(next.strings, StringTable());
}

// A profile edited by hand or left by another version must not break the start-up.
TEST(Session, DamagedProfileValuesArePassedOver) {
    MemorySettings profile;
    profile.setString("Config", "LanguageStrings", "missing.str");
    profile.setString("Config", layerColourKey(0), "green");
    profile.setInt("Config", layerColourKey(1), 0x7F0000FF);  // bits above a colour
    Session s(ORV_TEST_DATA);
    const uint32_t before = s.layers.at(0).colour;
    s.loadSettings(profile);
    EXPECT_EQ(s.languageFile, "");  // the built-in texts stay
    EXPECT_EQ(s.language, std::nullopt);
    EXPECT_EQ(s.layers.at(0).colour, before);
    EXPECT_EQ(s.layers.at(1).colour, 0x0000FFu);
    EXPECT_EQ(profile.getInt("Config", layerColourKey(0)), std::nullopt);
    EXPECT_EQ(s.useLanguage("missing.str"), StatusCode::CannotOpen);
}

}  // namespace
}  // namespace orv
