// Hotkey files: the bindings written, read back and refused. A file that is refused must leave
// the bindings in use as they were, so reading never half-applies a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/hotkeys.h"
#include "base/ui_strings.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path =
        fs::temp_directory_path() /
        ("orv-hotkeys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Hotkeys, DefaultsAsTheMenusShowThem) {
    const auto& d = defaultHotkeys();
    ASSERT_EQ(d.size(), 32u);
    const HotkeyTable table(d);
    struct Case {
        int command;
        const char* text;
    } cases[] = {{57600, "Ctrl+N"},     {57643, "Ctrl+Z"}, {2000, "Delete"},    {3103, "A"},
                 {3101, "W"},           {3200, "3"},       {3600, "Space"},     {4100, "Ctrl+Up"},
                 {5104, "Shift+Right"}, {57667, "F1"},     {57669, "Shift+F1"}, {5000, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(table.text(c.command), c.text);
    }
    // Only "3" is a character key; every other default carries the virtual-key flag.
    for (const HotkeyRecord& r : d)
        EXPECT_EQ(bool(r.flags & hotkeyflag::kVirtual), r.command != 3200) << r.command;
    // Each default is reachable by its key press and no two share one.
    for (const HotkeyRecord& r : d) EXPECT_EQ(table.commandFor(r.flags, r.key), r.command);
}

// Ctrl comes before Shift; digits with a modifier and named keys are virtual keys, punctuation
// keys stay characters even with a modifier.
TEST(Hotkeys, KeyIndexesRoundTrip) {
    using namespace hotkeyflag;
    for (int i = 0; i < kHotkeyKeyCount; ++i)
        for (uint8_t mods : {uint8_t(0), kShift, kCtrl, uint8_t(kCtrl | kShift), kAlt}) {
            SCOPED_TRACE(std::string(hotkeyKeyName(i)) + " mods " + std::to_string(mods));
            const HotkeyRecord r = hotkeyFor(i, mods, 1);
            EXPECT_EQ(hotkeyKeyIndex(r.flags, r.key), i);
        }
    EXPECT_EQ(hotkeyText(hotkeyFor(2, kShift | kCtrl, 1)), "Ctrl+Shift+C");
    EXPECT_EQ(hotkeyFor(26, 0, 1).flags, 0);  // "1" alone: the character
    EXPECT_EQ(hotkeyFor(26, kCtrl, 1).flags, kCtrl | kVirtual);
    EXPECT_EQ(hotkeyFor(37, kCtrl, 1).flags, kCtrl);  // "-" stays a character
    // '-' and Insert share a code; the flag tells them apart.
    EXPECT_EQ(hotkeyKeyName(*hotkeyKeyIndex(0, '-')), "-");
    EXPECT_EQ(hotkeyKeyName(*hotkeyKeyIndex(kVirtual, '-')), "Insert");
    EXPECT_EQ(hotkeyKeyIndex(kVirtual, 0xFF), std::nullopt);
}

TEST(Hotkeys, FileRoundTripWritesOnlyBoundCommands) {
    TempDir dir;
    HotkeyTable table(defaultHotkeys());
    table.unbind(3103);
    table.bind(hotkeyFor(0, hotkeyflag::kCtrl | hotkeyflag::kShift, 3101));  // W -> Ctrl+Shift+A
    const fs::path file = dir.path / "mine.hky";
    ASSERT_TRUE(writeHotkeyFile(file, table.records()).ok());
    EXPECT_EQ(fs::file_size(file), 14u + 4u + 31u * 5u);  // the count equals the records
    auto back = readHotkeyFile(file);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(HotkeyTable(*back), table);
    EXPECT_EQ(HotkeyTable(*back).text(3103), "");
    EXPECT_EQ(HotkeyTable(*back).text(3101), "Ctrl+Shift+A");
}

// Every way a file can be wrong is refused as a whole with the message the user reads.
TEST(Hotkeys, BadFilesAreRefusedWhole) {
    std::vector<uint8_t> good = hotkeyFileBytes(defaultHotkeys());
    auto with = [&](auto change) {
        auto b = good;
        change(b);
        return b;
    };
    auto countOf = [](std::vector<uint8_t>& b, uint32_t n) {
        for (int i = 0; i < 4; ++i) b[14 + size_t(i)] = uint8_t(n >> (8 * i));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", bytesOf("OrivantaKey050")},
        {"foreign magic", with([](auto& b) { b[0] = 'X'; })},
        {"previous generation",
         with([](auto& b) { std::copy_n("OrivantaHotkey", 14, b.begin()); })},
        {"truncated record", with([](auto& b) { b.pop_back(); })},
        {"count beyond the bytes", with([&](auto& b) { countOf(b, 33); })},
        {"negative count", with([&](auto& b) { countOf(b, 0xFFFFFFFF); })},
        {"huge count", with([&](auto& b) { countOf(b, 0x7FFFFFFF); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = readHotkeyBytes(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.status().messageId(), msg::kInvalidFormat);
    }
    auto ok = readHotkeyBytes(good);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok, defaultHotkeys());
    auto none = readHotkeyBytes(bytesOf(std::string("OrivantaKey050") + std::string(4, '\0')));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());

    TempDir dir;
    auto missing = readHotkeyFile(dir.path / "absent.hky");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.status().messageId(), msg::kCannotOpen);
    auto folder = readHotkeyFile(dir.path);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.status().code(), StatusCode::CannotOpen);
    EXPECT_EQ(writeHotkeyFile(dir.path / "no" / "such" / "dir.hky", defaultHotkeys()).messageId(),
              msg::kCannotWrite);
}

// A file naming a command twice binds the first; one lacking a command leaves it unbound.
TEST(Hotkeys, FirstRecordOfACommandWins) {
    using namespace hotkeyflag;
    const std::vector<HotkeyRecord> records{{kVirtual, 'A', 3103}, {kVirtual, 'B', 3103}};
    const HotkeyTable table(records);
    EXPECT_EQ(table.text(3103), "A");
    EXPECT_EQ(table.commandFor(kVirtual, 'B'), 0);
    EXPECT_EQ(table.text(3101), "");
}

TEST(Hotkeys, StartupWritesTheDefaultsOnceAndKeepsTheUsersFile) {
    TempDir dir;
    EXPECT_EQ(loadStartupHotkeys(dir.path), HotkeyTable(defaultHotkeys()));
    ASSERT_TRUE(fs::exists(dir.path / "hotkeys"));
    HotkeyTable mine;
    mine.bind(hotkeyFor(5, 0, 3201));
    ASSERT_TRUE(writeHotkeyFile(dir.path / "hotkeys", mine.records()).ok());
    EXPECT_EQ(loadStartupHotkeys(dir.path), mine);
    // An unreadable file is not replaced by the defaults: the user's file stays for a look.
    std::ofstream(dir.path / "hotkeys", std::ios::binary) << "garbage";
    EXPECT_EQ(loadStartupHotkeys(dir.path), HotkeyTable());
    EXPECT_EQ(fs::file_size(dir.path / "hotkeys"), 7u);
}

TEST(Hotkeys, MenuTextsAndList) {
    struct Case {
        const char* text;
        const char* hotkey;
        const char* shown;
    } cases[] = {
        {"&Undo", "Ctrl+Z", "&Undo\tCtrl+Z"},
        {"&Undo\tCtrl+Q", "Ctrl+Z", "&Undo\tCtrl+Z"},  // the old shortcut text goes
        {"&Undo\tCtrl+Q", "", "&Undo"},
        {"&Move", "", "&Move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decoratedMenuText(c.text, c.hotkey), c.shown);
    }
    const std::vector<std::pair<std::string, std::string>> list{{"Undo", "Ctrl+Z"}, {"Move", ""}};
    EXPECT_EQ(hotkeyListText(list),
              "Orivanta Hotkey List\n====================\n\nUndo\tCtrl+Z\nMove\n");
}

}  // namespace
}  // namespace orv
