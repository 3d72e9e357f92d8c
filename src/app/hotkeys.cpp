/*
 * Maps the dialog's 95 keys to stored codes, builds and describes hotkey records, reads and writes
 * the binary hotkey file, and keeps the bindings in use. One constant table gives each key index a
 * name and a code. The index ranges for letters, digits, punctuation, function and named keys
 * decide whether a code is stored as a virtual key or as a character, because some codes are
 * shared across groups. At start-up loadStartupHotkeys writes the defaults when no file exists,
 * then reads the file into a HotkeyTable, which resolves key presses to commands by key index and
 * modifiers.
 */
#include "app/hotkeys.h"

#include <algorithm>
#include <cstring>

#include "base/file_io.h"
#include "base/ui_strings.h"
#include "model/record_io.h"

namespace orv {

namespace {

// A dialog key: the name it is shown by and the code stored for it in a record.
struct KeyEntry {
    const char* name;
    uint16_t code;
};

// Index order as the Hotkeys dialog lists the keys.
constexpr std::array<KeyEntry, kHotkeyKeyCount> kKeys{{
    {"A", 'A'},         {"B", 'B'},       {"C", 'C'},         {"D", 'D'},          {"E", 'E'},
    {"F", 'F'},         {"G", 'G'},       {"H", 'H'},         {"I", 'I'},          {"J", 'J'},
    {"K", 'K'},         {"L", 'L'},       {"M", 'M'},         {"N", 'N'},          {"O", 'O'},
    {"P", 'P'},         {"Q", 'Q'},       {"R", 'R'},         {"S", 'S'},          {"T", 'T'},
    {"U", 'U'},         {"V", 'V'},       {"W", 'W'},         {"X", 'X'},          {"Y", 'Y'},
    {"Z", 'Z'},         {"1", '1'},       {"2", '2'},         {"3", '3'},          {"4", '4'},
    {"5", '5'},         {"6", '6'},       {"7", '7'},         {"8", '8'},          {"9", '9'},
    {"0", '0'},         {"`", '`'},       {"-", '-'},         {"=", '='},          {"[", '['},
    {"]", ']'},         {"\\", '\\'},     {";", ';'},         {"'", '\''},         {",", ','},
    {".", '.'},         {"/", '/'},       {"~", '~'},         {"!", '!'},          {"@", '@'},
    {"#", '#'},         {"$", '$'},       {"%", '%'},         {"^", '^'},          {"&", '&'},
    {"*", '*'},         {"(", '('},       {")", ')'},         {"_", '_'},          {"+", '+'},
    {"{", '{'},         {"}", '}'},       {"|", '|'},         {":", ':'},          {"\"", '"'},
    {"<", '<'},         {">", '>'},       {"?", '?'},         {"F1", 0x70},        {"F2", 0x71},
    {"F3", 0x72},       {"F4", 0x73},     {"F5", 0x74},       {"F6", 0x75},        {"F7", 0x76},
    {"F8", 0x77},       {"F9", 0x78},     {"F10", 0x79},      {"F11", 0x7A},       {"F12", 0x7B},
    {"Space", 0x20},    {"Tab", 0x09},    {"CapsLock", 0x14}, {"BackSpace", 0x08}, {"Enter", 0x0D},
    {"Insert", 0x2D},   {"Delete", 0x2E}, {"Home", 0x24},     {"End", 0x23},       {"PageUp", 0x21},
    {"PageDown", 0x22}, {"Left", 0x25},   {"Right", 0x27},    {"Up", 0x26},        {"Down", 0x28},
}};

// Index ranges: 0-25 letters, 26-35 digits, 36-67 punctuation, 68-79 F1-F12, 80-94 named keys;
// these constants must match the table's order.
constexpr int kFirstDigit = 26;
constexpr int kFirstPunctuation = 36;
constexpr int kFirstFunction = 68;

bool isDigit(int index) {
    return index >= kFirstDigit && index < kFirstPunctuation;
}
bool isPunctuation(int index) {
    return index >= kFirstPunctuation && index < kFirstFunction;
}

// Only Shift, Ctrl and Alt; the virtual flag is kept apart from these.
constexpr uint8_t kModifiers = hotkeyflag::kShift | hotkeyflag::kCtrl | hotkeyflag::kAlt;

}  // namespace

// An index outside 0-94 gives an empty name.
std::string_view hotkeyKeyName(int index) {
    if (index < 0 || index >= kHotkeyKeyCount) return {};
    return kKeys[size_t(index)].name;
}

// An index outside 0-94 gives code 0.
uint16_t hotkeyKeyCode(int index) {
    if (index < 0 || index >= kHotkeyKeyCount) return 0;
    return kKeys[size_t(index)].code;
}

// Example: index 27 ("2") is not virtual bare but is virtual with Ctrl; an index outside 0-94 is
// not virtual.
bool hotkeyKeyIsVirtual(int index, uint8_t modifiers) {
    if (isPunctuation(index)) return false;
    if (isDigit(index)) return (modifiers & kModifiers) != 0;
    return index >= 0 && index < kHotkeyKeyCount;
}

// Scans the table for the code, then falls back to letters typed as characters. Example:
// non-virtual 0x70 is the character p, so the scan passes over F1 and the fallback gives index 15;
// virtual 0x70 returns F1 at index 68.
std::optional<int> hotkeyKeyIndex(uint8_t flags, uint16_t key) {
    const bool virtualKey = flags & hotkeyflag::kVirtual;
    for (int i = 0; i < kHotkeyKeyCount; ++i) {
        if (kKeys[size_t(i)].code != key) continue;
        // Digits are the same code either way; punctuation codes overlap named keys' codes
        // ('-' is Insert), so the flag decides.
        if (isDigit(i) || isPunctuation(i) == !virtualKey) return i;
    }
    // A letter typed as a character.
    if (!virtualKey && key >= 'a' && key <= 'z') return key - 'a';
    // An uppercase letter without the flag matches its table entry, but the scan passes over it
    // because letters are matched only as virtual, so it lands here.
    if (!virtualKey && key >= 'A' && key <= 'Z') return key - 'A';
    return std::nullopt;
}

// Modifier bits other than Shift, Ctrl and Alt are dropped. For example, index 27 with Ctrl gives
// flags 0x09 and key '2'; bare, it gives flags 0.
HotkeyRecord hotkeyFor(int index, uint8_t modifiers, uint16_t command) {
    modifiers &= kModifiers;
    const uint8_t flags =
        uint8_t(modifiers | (hotkeyKeyIsVirtual(index, modifiers) ? hotkeyflag::kVirtual : 0));
    return {flags, hotkeyKeyCode(index), command};
}

// A record whose flags and key map to no dialog key gives an empty text; only Ctrl and Shift are
// written as prefixes.
std::string hotkeyText(const HotkeyRecord& r) {
    const auto index = hotkeyKeyIndex(r.flags, r.key);
    if (!index) return {};
    std::string text;
    if (r.flags & hotkeyflag::kCtrl) text += "Ctrl+";
    if (r.flags & hotkeyflag::kShift) text += "Shift+";
    text += hotkeyKeyName(*index);
    return text;
}

const std::vector<HotkeyRecord>& defaultHotkeys() {
    using namespace hotkeyflag;
    // Shorthands: V is virtual, C is virtual with Ctrl, S is virtual with Shift; the one bare
    // digit entry has flags 0, matching hotkeyKeyIsVirtual.
    constexpr uint8_t V = kVirtual, C = kVirtual | kCtrl, S = kVirtual | kShift;
    static const std::vector<HotkeyRecord> list{
        {C, 'N', 57600},  {C, 'O', 57601},  {C, 'S', 57603}, {V, 'B', 1002},  {C, 'Z', 57643},
        {C, 'Y', 57644},  {V, 0x2E, 2000},  {V, 'Z', 3002},  {V, 'W', 3101},  {V, 'Q', 3100},
        {V, 'E', 3102},   {V, 'A', 3103},   {V, 'S', 3104},  {V, 'D', 3105},  {V, 'F', 3201},
        {V, 'R', 3202},   {V, 'T', 3203},   {V, 'K', 3204},  {V, 'L', 3205},  {V, 'M', 3206},
        {0, '3', 3200},   {V, 0x20, 3600},  {C, 0x26, 4100}, {C, 0x28, 4103}, {C, 0x25, 4102},
        {C, 0x27, 4101},  {S, 0x26, 5101},  {S, 0x28, 5102}, {S, 0x25, 5103}, {S, 0x27, 5104},
        {V, 0x70, 57667}, {S, 0x70, 57669},
    };
    return list;
}

// The magic's 14 bytes, then the count and each record's fields, least significant byte first; two
// records give 14 + 4 + 2 * 5 = 28 bytes.
std::vector<uint8_t> hotkeyFileBytes(std::span<const HotkeyRecord> records) {
    std::vector<uint8_t> out(kHotkeyMagic.begin(), kHotkeyMagic.end());
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put(uint32_t(records.size()), 4);
    for (const HotkeyRecord& r : records) {
        put(r.flags, 1);
        put(r.key, 2);
        put(r.command, 2);
    }
    return out;
}

Result<std::vector<HotkeyRecord>> readHotkeyBytes(std::span<const uint8_t> bytes) {
    // The old generation's magic has the same length but different bytes, so its files fail this
    // comparison.
    const size_t magicSize = kHotkeyMagic.size();
    if (bytes.size() < magicSize + 4 ||
        std::memcmp(bytes.data(), kHotkeyMagic.data(), magicSize) != 0)
        return Status(StatusCode::InvalidFormat);
    RecordReader in(bytes.subspan(magicSize));
    const int32_t count = in.i32();
    // A count the bytes cannot hold is a damaged file, not a short list: taking part of it
    // would silently drop bindings.
    if (count < 0 || !in.fits(uint64_t(count), kHotkeyRecordSize))
        return Status(StatusCode::InvalidFormat);
    std::vector<HotkeyRecord> records;
    // The fits check above bounds this reservation, so a large count in a short file cannot force
    // a large allocation.
    records.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        HotkeyRecord r;
        r.flags = in.u8();
        r.key = in.u16();
        r.command = in.u16();
        records.push_back(r);
    }
    return records;
}

Result<std::vector<HotkeyRecord>> readHotkeyFile(const std::filesystem::path& path) {
    // The largest count a file can hold is far below this; more is not a hotkey file.
    constexpr uint64_t kLimit = 1 << 20;
    auto bytes = readFile(path, kLimit);
    if (!bytes.ok()) {
        if (bytes.status().code() == StatusCode::TooLarge) return Status(StatusCode::InvalidFormat);
        return Status(StatusCode::CannotOpen);
    }
    return readHotkeyBytes(*bytes);
}

Status writeHotkeyFile(const std::filesystem::path& path, std::span<const HotkeyRecord> records) {
    if (!writeFileBytes(path, hotkeyFileBytes(records)).ok())
        return Status(StatusCode::CannotWrite);
    return {};
}

// Keeps the first record for each command; a later duplicate is skipped and its key stays unbound.
HotkeyTable::HotkeyTable(std::span<const HotkeyRecord> records) {
    for (const HotkeyRecord& r : records)
        if (!find(r.command)) records_.push_back(r);
}

const HotkeyRecord* HotkeyTable::find(int command) const {
    for (const HotkeyRecord& r : records_)
        if (r.command == command) return &r;
    return nullptr;
}

std::string HotkeyTable::text(int command) const {
    const HotkeyRecord* r = find(command);
    return r ? hotkeyText(*r) : std::string{};
}

// Compares key indexes rather than raw codes, and only the modifier bits. So a bare digit stored
// as a character also matches a press reported with the virtual flag. When two commands share a
// key, the earlier binding wins.
int HotkeyTable::commandFor(uint8_t flags, uint16_t key) const {
    const auto index = hotkeyKeyIndex(flags, key);
    if (!index) return 0;
    for (const HotkeyRecord& r : records_)
        if ((r.flags & kModifiers) == (flags & kModifiers) &&
            hotkeyKeyIndex(r.flags, r.key) == index)
            return r.command;
    return 0;
}

// An existing binding for the command is replaced in place, keeping its position; another command
// bound to the same key is left as it is.
void HotkeyTable::bind(const HotkeyRecord& record) {
    for (HotkeyRecord& r : records_)
        if (r.command == record.command) {
            r = record;
            return;
        }
    records_.push_back(record);
}

void HotkeyTable::unbind(int command) {
    std::erase_if(records_, [command](const HotkeyRecord& r) { return r.command == command; });
}

// Defaults are written only when the file is known to be absent; if the existence check itself
// fails, nothing is written. A failed write is ignored, and the read that follows decides.
HotkeyTable loadStartupHotkeys(const std::filesystem::path& directory) {
    const std::filesystem::path file = directory / "hotkeys";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) (void)writeHotkeyFile(file, defaultHotkeys());
    auto records = readHotkeyFile(file);
    if (!records.ok()) return {};
    return HotkeyTable(*records);
}

// For example "Open\tCtrl+O" with "Ctrl+S" becomes "Open\tCtrl+S", and with an empty hotkey it
// becomes "Open".
std::string decoratedMenuText(std::string_view text, std::string_view hotkey) {
    std::string out(text.substr(0, text.find('\t')));
    if (!hotkey.empty()) out += "\t" + std::string(hotkey);
    return out;
}

// Pairs keep the order given; a command without a hotkey gets its text alone on its line.
std::string hotkeyListText(std::span<const std::pair<std::string, std::string>> commands) {
    std::string out = "Orivanta Hotkey List\n====================\n\n";
    for (const auto& [text, hotkey] : commands) {
        out += text;
        if (!hotkey.empty()) out += "\t" + hotkey;
        out += "\n";
    }
    return out;
}

}  // namespace orv
