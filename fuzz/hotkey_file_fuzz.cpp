// Feeds arbitrary bytes to the hotkey-file reader. Whatever it takes must be written back to
// the same bytes' records, and a table built from it must answer for every record's key.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/hotkeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto records = orv::readHotkeyBytes(std::span<const uint8_t>(data, size));
    if (!records.ok()) return 0;
    // The count was checked against the bytes: never more records than the input holds.
    if (records->size() * orv::kHotkeyRecordSize > size) std::abort();
    auto again = orv::readHotkeyBytes(orv::hotkeyFileBytes(*records));
    if (!again.ok() || *again != *records) std::abort();
    const orv::HotkeyTable table(*records);
    for (const orv::HotkeyRecord& r : table.records()) {
        (void)orv::hotkeyText(r);
        (void)table.commandFor(r.flags, r.key);
    }
    return 0;
}
