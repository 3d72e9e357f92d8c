/*
 * Implements the lookup helpers of DialogRequest and the concrete file stores and in-memory
 * settings declared beside the platform interfaces. The three stores differ only in where outputs
 * end up. DirectFileStore stages and commits a fresh transaction on each call. StagingFileStore
 * adds outputs to a member transaction that the caller later commits or discards.
 * DiscardingFileStore runs each writer into a stream that drops its bytes. MemorySettings keeps
 * every value as text under a (section, key) pair, so integers are stored as their decimal text.
 */
#include "app/platform.h"

#include <charconv>
#include <ostream>
#include <streambuf>

#include "base/dialog_fields.h"

namespace orv {

const DialogControl* DialogRequest::find(std::string_view label) const {
    // The exact pass runs to the end before sameLabel is tried, so an exact match on any control,
    // by main or other label, beats a loose match. Within a pass a main label beats another
    // control's other label, and the earlier control wins.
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
    // Each label is quoted and joined with ", ": labels a and b give "a", "b" with their quotes.
    // No controls give an empty string.
    for (const auto& c : controls) out += (out.empty() ? "\"" : ", \"") + c.label + "\"";
    return out;
}

Status DirectFileStore::writeAll(std::span<const PendingOutput> outputs) {
    FileTransaction t;
    for (const auto& o : outputs)
        if (Status s = t.stage(o.path, o.writer, o.options); !s.ok()) return s;
    return t.commit();
}

Status StagingFileStore::writeAll(std::span<const PendingOutput> outputs) {
    for (const auto& o : outputs)
        if (Status s = staged_.stage(o.path, o.writer, o.options); !s.ok()) return s;
    return {};
}

namespace {

// Takes every byte and keeps none.
class NullBuffer final : public std::streambuf {
  protected:
    // Reporting not_eof(c) tells the stream that every character, even an EOF value, was taken, so
    // the stream never enters a failed state.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

Status DiscardingFileStore::writeAll(std::span<const PendingOutput> outputs) {
    for (const PendingOutput& o : outputs) {
        // Each output gets its own discarding stream, so only the writer's returned Status decides
        // the result.
        NullBuffer none;
        std::ostream nowhere(&none);
        if (Status s = o.writer(nowhere); !s.ok()) return s;
    }
    return {};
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

std::optional<int64_t> MemorySettings::getInt(std::string_view section,
                                              std::string_view key) const {
    auto text = getString(section, key);
    // An empty stored text reads as absent, the same as a missing key.
    if (!text || text->empty()) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // The whole text must be consumed: "12" gives 12, while "12x" or " 12" give nothing. A value
    // outside int64_t gives an error code and reads as absent.
    if (ec != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return v;
}

void MemorySettings::setInt(std::string_view section, std::string_view key, int64_t value) {
    // Stored as decimal text, so getString on the same key sees "-5", and getInt reads it back
    // unchanged.
    setString(section, key, std::to_string(value));
}

}  // namespace orv
