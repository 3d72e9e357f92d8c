/*
 * Text helpers behind the dialog fields: trimming, case-blind comparison, strict readers for
 * numbers, whole numbers, on/off words and colours, and the matching writers. Every reader trims
 * first, then refuses any text that is not consumed whole.
 */
#include "base/dialog_fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orv {

namespace {

std::string_view trim(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    return t;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view labelCore(std::string_view t) {
    t = trim(t);
    // Only one trailing colon goes, with the spaces around it, so "No. of CV's :" and "no. of
    // cv's" both reduce to the same core.
    if (!t.empty() && t.back() == ':') t = trim(t.substr(0, t.size() - 1));
    return t;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    // `from_chars` does not accept a leading '+', so it is dropped here and "+8" reads as 8.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing text such as "8mm", and `isfinite` refuses "inf" and "nan",
    // which `from_chars` would accept; empty text is refused as well.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> parseInteger(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "8.0" stops at the '.', so the end check refuses it; a value outside int gives an error code
    // and is refused.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<bool> parseCheck(std::string_view text) {
    text = trim(text);
    for (std::string_view on : {"1", "on", "true", "yes"})
        if (equalNoCase(text, on)) return true;
    for (std::string_view off : {"0", "off", "false", "no"})
        if (equalNoCase(text, off)) return false;
    return std::nullopt;
}

std::string formatNumber(double value) {
    char buf[32];
    // Six significant digits: 0.1 gives "0.1" and 1234567 gives "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::optional<uint32_t> parseColour(std::string_view text) {
    uint32_t packed = 0;
    for (int part = 0; part < 3; ++part) {
        const size_t comma = text.find(',');
        // The first two parts need a comma after them and the last may have none: "1,2" fails at
        // the second part and "1,2,3,4" fails at the third.
        if ((part < 2) == (comma == std::string_view::npos)) return std::nullopt;
        auto v = parseInteger(text.substr(0, comma));
        if (!v || *v < 0 || *v > 255) return std::nullopt;
        // "255,128,0" packs as 255 + 128 * 256 = 33023.
        packed |= static_cast<uint32_t>(*v) << (8 * part);
        text = part < 2 ? text.substr(comma + 1) : std::string_view{};
    }
    return packed;
}

std::string formatColour(uint32_t packed) {
    // The top byte is ignored, so any packed value gives three parts of 0-255.
    return std::to_string(packed & 0xFF) + "," + std::to_string((packed >> 8) & 0xFF) + "," +
           std::to_string((packed >> 16) & 0xFF);
}

bool sameLabel(std::string_view a, std::string_view b) {
    return equalNoCase(labelCore(a), labelCore(b));
}

}  // namespace orv
