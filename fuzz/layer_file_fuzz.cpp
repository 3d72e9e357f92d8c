// Feeds arbitrary bytes to the layer-file reader. A table that took a file must follow the
// table's rules, and writing it and reading that back must give the same table.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/layers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::LayerTable table;
    if (!orv::readLayerBytes(std::span<const uint8_t>(data, size), table).ok()) return 0;
    for (int i = 0; i < orv::kLayerCount; ++i) {
        if (table.at(i).colour > 0xFFFFFF) std::abort();
        (void)table.unpickedColour(i);
    }
    orv::LayerTable again;
    if (!orv::readLayerBytes(orv::layerFileBytes(table), again).ok() || !(again == table))
        std::abort();
    return 0;
}
