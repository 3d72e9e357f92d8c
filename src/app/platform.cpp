#include "app/platform.h"

#include <charconv>

#include "base/dialog_fields.h"

namespace orv {

const DialogControl* DialogRequest::find(std::string_view label) const {
    for (bool loose : {false, true}) {
        auto match = [&](const std::string& l) { return loose ? sameLabel(l, label) : l == label; };
        for (const auto& c : controls)
            if (match(c.label)) return &c;
        for (const auto& c : controls)
            for (const auto& other : c.otherLabels)
                if (match(other)) return &c;
    }
    return nullptr;
}

std::string DialogRequest::labels() const {
    std::string out;
    for (const auto& c : controls) out += (out.empty() ? "\"" : ", \"") + c.label + "\"";
    return out;
}

FileStatus DirectFileStore::replace(const std::filesystem::path& path,
                                    std::span<const uint8_t> bytes, bool keepBackup) {
    return replaceFile(path, bytes, keepBackup);
}

std::optional<std::string> MemorySettings::getString(std::string_view section,
                                                     std::string_view key) const {
    auto it = values_.find(std::pair{std::string(section), std::string(key)});
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettings::setString(std::string_view section, std::string_view key,
                               std::string_view value) {
    values_[{std::string(section), std::string(key)}] = std::string(value);
}

std::optional<int64_t> MemorySettings::getInt(std::string_view section, std::string_view key) const {
    auto text = getString(section, key);
    if (!text || text->empty()) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return v;
}

void MemorySettings::setInt(std::string_view section, std::string_view key, int64_t value) {
    setString(section, key, std::to_string(value));
}

}  // namespace orv
