#include "base/status.h"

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
    return 0;
}

int Status::messageId() const {
    return messageId_ != 0 ? messageId_ : defaultMessageId(code_);
}

std::string formatMessage(std::string_view text, const std::vector<std::string>& details) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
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

std::string Status::message() const {
    return formatMessage(uiText(messageId()), details_);
}

std::string Status::message(const StringTable& table) const {
    std::string_view text = table.text(messageId());
    if (text.empty()) text = uiText(messageId());
    return formatMessage(text, details_);
}

}  // namespace orv
