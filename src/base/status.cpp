/*
 * Turns a Status into the text the user reads. messageId picks the status's own number or, failing
 * that, its code's default. message then looks that number up in the given StringTable and falls
 * back to the built-in texts. It swaps each detail made by textDetail for the text of its number
 * through the same lookup, and fills the details in with formatMessage.
 */
#include "base/status.h"

#include <charconv>

#include "base/ui_strings.h"

namespace orv {

int defaultMessageId(StatusCode code) {
    switch (code) {
        case StatusCode::Ok:
        case StatusCode::Cancelled:
            return 0;
        case StatusCode::CannotOpen:
            return msg::kCannotOpen;
        case StatusCode::InvalidFormat:
            return msg::kInvalidFormat;
        case StatusCode::NoObjects:
            return msg::kInvalidInsert;
        case StatusCode::CannotWrite:
            return msg::kCannotWrite;
        case StatusCode::Damaged:
            return msg::kFileDamaged;
        case StatusCode::NotEnoughMemory:
            return msg::kNotEnoughMemory;
        case StatusCode::BadArgument:
            return msg::kBadArgument;
        case StatusCode::NothingToDo:
            return msg::kNothingToDo;
        case StatusCode::NotAvailable:
            return msg::kNotAvailable;
        case StatusCode::Unknown:
            return msg::kUnknownName;
        case StatusCode::TooLarge:
            return msg::kTooLarge;
    }
    // Reached only for a value outside the listed codes.
    return 0;
}

int Status::messageId() const {
    return messageId_ != 0 ? messageId_ : defaultMessageId(code_);
}

std::string formatMessage(std::string_view text, const std::vector<std::string>& details) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by 's' is copied as is, and a "%s" with no detail left is dropped.
        // Example: "Cannot open %s" with details {"a.orv", "x"} gives "Cannot open a.orv: x".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            if (next < details.size()) out += details[next++];
            ++i;
        } else {
            out += text[i];
        }
    }
    for (; next < details.size(); ++next) {
        if (!out.empty()) out += ": ";
        out += details[next];
    }
    return out;
}

namespace {

// Marks a detail that holds a UI string's number; no text a user types starts with it.
constexpr char kTextMark = '\x1f';

std::string_view textOf(int id, const StringTable* table) {
    std::string_view text = table ? table->text(id) : std::string_view{};
    // An empty text from the table, or no table at all, falls back to the built-in text.
    return text.empty() ? uiText(id) : text;
}

std::string formatIn(int id, const std::vector<std::string>& details, const StringTable* table) {
    std::vector<std::string> shown = details;
    for (std::string& d : shown)
        if (d.size() > 1 && d[0] == kTextMark) {
            int detailId = 0;
            const auto [end, ec] = std::from_chars(d.data() + 1, d.data() + d.size(), detailId);
            // The digits must run to the end of the detail; otherwise, or with no digits, the
            // detail is shown unchanged, mark included.
            if (ec == std::errc{} && end == d.data() + d.size()) d = textOf(detailId, table);
        }
    return formatMessage(textOf(id, table), shown);
}

}  // namespace

std::string Status::textDetail(int id) {
    return kTextMark + std::to_string(id);
}

std::string Status::message() const {
    return formatIn(messageId(), details_, nullptr);
}

std::string Status::message(const StringTable& table) const {
    return formatIn(messageId(), details_, &table);
}

}  // namespace orv
