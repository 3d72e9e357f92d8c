// The profile the desktop reads at start: colours, layer names and the language file, all of
// which come from a file the user (or another program) may have edited.
#include "app/profile.h"

#include "app/command_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace orv {
namespace {

namespace fs = std::filesystem;

class MapProfile final : public ProfileValues {
  public:
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> get(std::string_view key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(std::string_view key, const std::string& value) override {
        values[std::string(key)] = value;
    }
};

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_profile_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sub");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(languageFileBytes({"Deutsch",
                                       {"&Datei",
                                        "\xC3\x96"
                                        "ffnen"}},
                                      bytes));
        write(dir / "deutsch.str", bytes);
        write(dir / "sub" / "nested.str", bytes);
        write(dir / "cut.str", {bytes.begin(), bytes.begin() + 40});
        write(dir / "foreign.str", {'M', 'Z', 0, 0});
    }
    void TearDown() override { fs::remove_all(dir); }
    static void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path dir;
};

TEST_F(ProfileTest, WhatIsSavedLoadsBack) {
    ProfileSettings saved;
    saved.colours.back = 0x123456;
    saved.layers.at(7).name = "Stones \xC3\xA9";
    saved.layers.at(19).colour = 0xABCDEF;
    saved.languageFile = "deutsch.str";
    MapProfile values;
    saveProfile(saved, values);
    EXPECT_EQ(values.values.at("LayerName007"), "Stones \xC3\xA9");

    ProfileSettings loaded;
    loadProfile(values, dir, loaded);
    EXPECT_EQ(loaded.colours.back, 0x123456u);
    EXPECT_EQ(loaded.layers, saved.layers);
    EXPECT_EQ(loaded.languageFile, "deutsch.str");
    ASSERT_TRUE(loaded.language);
    EXPECT_EQ(loaded.language->name, "Deutsch");
    EXPECT_EQ(loaded.language->texts.size(), 2u);
}

// The language named in the profile is read only from the program's own folder; anything
// that cannot be used there leaves the built-in texts and forgets the name.
TEST_F(ProfileTest, LanguageNamesFromTheProfileAreNotTrusted) {
    struct Case {
        std::string name;
        bool used;
        size_t texts;
    };
    const Case cases[] = {
        {"deutsch.str", true, 2},
        {"cut.str", true, 0},
        {"foreign.str", false, 0},
        {"missing.str", false, 0},
        {"sub/nested.str", false, 0},
        {"../deutsch.str", false, 0},
        {"sub\\nested.str", false, 0},
        {"..", false, 0},
        {"", false, 0},
        {(dir / "deutsch.str").string(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapProfile values;
        values.values["LanguageStrings"] = c.name;
        ProfileSettings s;
        s.language = LanguageFile{"stale", {}};
        loadProfile(values, dir, s);
        EXPECT_EQ(s.language.has_value(), c.used);
        EXPECT_EQ(s.languageFile, c.used ? c.name : "");
        if (c.used) {
            EXPECT_EQ(s.language->texts.size(), c.texts);
        }
    }
}

// Every text is at least two bytes in the file but a whole string in memory: only as many as
// the table can use are read.
TEST_F(ProfileTest, TextsBeyondTheTableAreNotRead) {
    std::vector<uint8_t> bytes(kLanguageMagic.begin(), kLanguageMagic.end());
    bytes.resize(bytes.size() + 2 * 400000, 0);  // the name and 399999 empty texts
    write(dir / "long.str", bytes);
    MapProfile values;
    values.values["LanguageStrings"] = "long.str";
    ProfileSettings s;
    loadProfile(values, dir, s);
    ASSERT_TRUE(s.language);
    EXPECT_EQ(s.language->texts.size(), builtInTextCount());
}

TEST(ProfileColour, OnlyNumbersAreColours) {
    struct Case {
        const char* text;
        std::optional<uint32_t> colour;
    };
    const Case cases[] = {
        {"255", 255u},
        {" 65280 ", 65280u},
        {"4278190335", 0xFFu},  // alpha dropped
        {"0", 0u},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"99999999999", std::nullopt},
        {"0x00FF00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseProfileColour(c.text), c.colour);
    }
}

// A value that is not a colour keeps the colour there was, rather than turning it black.
TEST_F(ProfileTest, DamagedValuesKeepWhatWasThere) {
    MapProfile values;
    values.values["ColorBack"] = "white";
    values.values[layerColourKey(3)] = "-5";
    ProfileSettings s;
    const ProfileSettings before = s;
    loadProfile(values, dir, s);
    EXPECT_EQ(s.colours.back, before.colours.back);
    EXPECT_EQ(s.layers.at(3).colour, before.layers.at(3).colour);
    EXPECT_FALSE(s.language);
}

}  // namespace
}  // namespace orv
