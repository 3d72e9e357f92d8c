#pragma once
// Keyboard shortcuts ("hotkeys"): one binding per menu command, kept in the program's
// "hotkeys" file and in exported ".hky" files of the same format.
//
// File: the 14-byte magic "OrivantaKey050", a 32-bit little-endian count, then count records of
// five bytes (flags, key as 16 bits, command as 16 bits). The previous generation's magic
// "OrivantaHotkey" numbered its keys differently; its files are refused rather than guessed
// at, since a wrongly translated key would silently bind the wrong keys.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv {

namespace hotkeyflag {
inline constexpr uint8_t kVirtual = 0x01;  // the key is a virtual-key code, not a character
inline constexpr uint8_t kShift = 0x04;
inline constexpr uint8_t kCtrl = 0x08;
inline constexpr uint8_t kAlt = 0x10;
}  // namespace hotkeyflag

struct HotkeyRecord {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
    friend bool operator==(const HotkeyRecord&, const HotkeyRecord&) = default;
};

inline constexpr std::string_view kHotkeyMagic = "OrivantaKey050";
inline constexpr std::string_view kOldHotkeyMagic = "OrivantaHotkey";
inline constexpr size_t kHotkeyRecordSize = 5;

// The keys the Hotkeys dialog offers, by index 0-94: "A"-"Z", "1"-"9", "0", the punctuation
// keys, "F1"-"F12" and the named keys ("Space", "Tab", ..., "Down").
inline constexpr int kHotkeyKeyCount = 95;
std::string_view hotkeyKeyName(int index);
// The code stored for the key: the virtual-key code of letters, digits, function and named
// keys; the character code of punctuation.
uint16_t hotkeyKeyCode(int index);
// Whether the key is stored with the virtual-key flag: letters, function and named keys
// always, digits only with a modifier (a bare digit is its character); punctuation never.
bool hotkeyKeyIsVirtual(int index, uint8_t modifiers);
// The index of a stored key, or nothing for a key the dialog does not offer.
std::optional<int> hotkeyKeyIndex(uint8_t flags, uint16_t key);
// The record for a key index and modifiers (Shift, Ctrl, Alt bits).
HotkeyRecord hotkeyFor(int index, uint8_t modifiers, uint16_t command);

// "Ctrl+" when Ctrl is set, then "Shift+", then the key's name; "" for a key the dialog does
// not offer.
std::string hotkeyText(const HotkeyRecord& record);

// The 32 bindings a new "hotkeys" file is written with.
const std::vector<HotkeyRecord>& defaultHotkeys();

std::vector<uint8_t> hotkeyFileBytes(std::span<const HotkeyRecord> records);
// InvalidFormat (10016) for another magic, the old generation's, a negative count or a count
// beyond the bytes that follow; the records otherwise.
Result<std::vector<HotkeyRecord>> readHotkeyBytes(std::span<const uint8_t> bytes);
// CannotOpen (10018) when the file cannot be read; as readHotkeyBytes otherwise.
Result<std::vector<HotkeyRecord>> readHotkeyFile(const std::filesystem::path& path);
// Writes a complete file or leaves the old one; CannotWrite (10015) on failure.
Status writeHotkeyFile(const std::filesystem::path& path, std::span<const HotkeyRecord> records);

// The bindings in use: at most one per command, in the order they were bound.
class HotkeyTable {
  public:
    HotkeyTable() = default;
    // Every command takes the first record naming it; later ones are ignored.
    explicit HotkeyTable(std::span<const HotkeyRecord> records);

    const std::vector<HotkeyRecord>& records() const { return records_; }
    const HotkeyRecord* find(int command) const;
    // "" when the command has no hotkey.
    std::string text(int command) const;
    // The command a key press runs, or 0.
    int commandFor(uint8_t flags, uint16_t key) const;
    // Binds (replacing the command's old binding) or unbinds the command.
    void bind(const HotkeyRecord& record);
    void unbind(int command);

    friend bool operator==(const HotkeyTable&, const HotkeyTable&) = default;

  private:
    std::vector<HotkeyRecord> records_;
};

// Start-up: the "hotkeys" file in `directory`; when there is none, the defaults are written to
// it first. A file that cannot be read leaves the program without hotkeys (an empty table).
HotkeyTable loadStartupHotkeys(const std::filesystem::path& directory);

// A menu text with any text after its first tab replaced by the hotkey text (none when empty).
std::string decoratedMenuText(std::string_view text, std::string_view hotkey);

// The text export: "Orivanta Hotkey List\n====================\n\n" and one line per
// (command text, hotkey) pair, the hotkey after a tab.
std::string hotkeyListText(std::span<const std::pair<std::string, std::string>> commands);

}  // namespace orv
