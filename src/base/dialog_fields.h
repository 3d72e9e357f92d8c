#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"
#include "base/ui_strings.h"

namespace orv {

// What control a field is, so that a desktop can build the right one; the text form stays the
// same for every kind, which is what scripts and batch options write.
enum class FieldKind {
    Text,     // a plain edit, or an editable list when the field has choices
    Number,   // a number edit ("%g") within [minimum, maximum], with its unit
    Integer,  // a whole-number spin within [minimum, maximum]
    Check,    // a check box: "1" or "0"
    Radio,    // one radio button, "1" when chosen; consecutive radio fields form one group
    Choice,   // a drop-down list of fixed choices; the text is the chosen entry
    File,     // a file name with a "Browse..." button
    Folder,   // a folder name with a "Browse..." button
    Colour,   // a colour button; the text is "red,green,blue", each 0-255
};

inline constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// A value, or a set of values, that a command cannot use: the numbered reason with its details.
inline Status refused(int messageId, std::vector<std::string> details = {}) {
    return Status::failed(StatusCode::BadArgument, messageId, std::move(details));
}

// One labelled control of a command's dialog. Argument structs list their controls so that the
// dialog, scripts and tests set a command's arguments by the very label the user reads, e.g.
// `"No. of CV's"=8 Diameter=18`.
template <class Args>
struct DialogField {
    // Exactly as the dialog shows it, trailing colon and spaces included.
    std::string label;
    // What the control shows the first time the dialog opens in a run.
    std::string defaultValue;
    // Reads `text` into the arguments the way the dialog would; refuses a text it cannot read,
    // leaving the arguments unchanged.
    std::function<Status(Args&, std::string_view text)> set;
    // The text the control shows for `args`.
    std::function<std::string(const Args&)> get;
    // Labels the same control shows in another mode of the dialog; they find it only where no
    // control carries that label as its own.
    std::vector<std::string> otherLabels = {};
    // The entries of a drop-down list; the text may still be typed where the control allows.
    std::vector<std::string> choices = {};
    FieldKind kind = FieldKind::Text;
    // The range a desktop control offers; scripts are held to it by the argument struct's own
    // validation, so a value outside is refused with that message rather than clamped.
    double minimum = -kNoLimit;
    double maximum = kNoLimit;
    std::string unit = {};
    // File fields: the chooser's "Text|*.ext|" pairs, and whether the file is written.
    std::string filter = {};
    bool saving = false;
    // When the control can be changed; empty means always. Values of a disabled control still
    // take part (scripts may set them), the command decides whether it uses them.
    std::function<bool(const Args&)> enabled{nullptr};
};

// Locale-independent readers of control texts; surrounding spaces are ignored. Numbers must be
// finite; an integer must be written without a fraction ("8", not "8.5" or "8.0").
std::optional<double> parseNumber(std::string_view text);
std::optional<int> parseInteger(std::string_view text);
// "1", "0", "on", "off", "true", "false", "yes", "no", any letter case.
std::optional<bool> parseCheck(std::string_view text);
// "%g", as the dialogs show numbers.
std::string formatNumber(double value);
// Labels match when equal after dropping surrounding spaces and one trailing ':', ignoring
// letter case: "No. of CV's" finds "No. of CV's:".
bool sameLabel(std::string_view a, std::string_view b);

// ---- Field factories over data members ----

template <class Args>
DialogField<Args> numberField(std::string label, double Args::*member) {
    return {std::move(label),
            {},
            [member](Args& a, std::string_view t) -> Status {
                auto v = parseNumber(t);
                if (!v) return refused(msg::kScriptNotANumber, {std::string(t)});
                a.*member = *v;
                return {};
            },
            [member](const Args& a) { return formatNumber(a.*member); },
            {},
            {},
            FieldKind::Number};
}

template <class Args>
DialogField<Args> integerField(std::string label, int Args::*member) {
    return {std::move(label),
            {},
            [member](Args& a, std::string_view t) -> Status {
                auto v = parseInteger(t);
                if (!v) return refused(msg::kNotAWholeNumber, {std::string(t)});
                a.*member = *v;
                return {};
            },
            [member](const Args& a) { return std::to_string(a.*member); },
            {},
            {},
            FieldKind::Integer};
}

template <class Args>
DialogField<Args> checkField(std::string label, bool Args::*member) {
    return {std::move(label),
            {},
            [member](Args& a, std::string_view t) -> Status {
                auto v = parseCheck(t);
                if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                a.*member = *v;
                return {};
            },
            [member](const Args& a) { return std::string(a.*member ? "1" : "0"); },
            {},
            {},
            FieldKind::Check};
}

// A group of radio buttons or a drop list: the value is the text of the chosen option.
template <class Args, class E>
DialogField<Args> choiceField(std::string label, E Args::*member,
                              std::vector<std::pair<std::string, E>> options) {
    std::vector<std::string> names;
    for (const auto& o : options) names.push_back(o.first);
    return {std::move(label),
            {},
            [member, options](Args& a, std::string_view t) -> Status {
                for (const auto& [text, value] : options)
                    if (sameLabel(text, t)) {
                        a.*member = value;
                        return {};
                    }
                std::string known;
                for (const auto& o : options) known += (known.empty() ? "" : ", ") + o.first;
                return refused(msg::kNotOneOf, {std::string(t), known});
            },
            [member, options](const Args& a) {
                for (const auto& [text, value] : options)
                    if (a.*member == value) return text;
                return std::string{};
            },
            {},
            std::move(names),
            FieldKind::Choice};
}

// One radio button of a pair, set like a check box: on chooses it, off chooses its partner.
template <class Args, class E>
DialogField<Args> radioField(std::string label, E Args::*member, E mine, E partner) {
    return {std::move(label),
            {},
            [member, mine, partner](Args& a, std::string_view t) -> Status {
                auto v = parseCheck(t);
                if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                a.*member = *v ? mine : partner;
                return {};
            },
            [member, mine](const Args& a) { return std::string(a.*member == mine ? "1" : "0"); },
            {},
            {},
            FieldKind::Radio};
}

// The same field offering [minimum, maximum] and showing its unit.
template <class Args>
DialogField<Args> within(DialogField<Args> f, double minimum, double maximum,
                         std::string unit = {}) {
    f.minimum = minimum;
    f.maximum = maximum;
    f.unit = std::move(unit);
    return f;
}

// "red,green,blue" with each part a whole number 0-255, spaces allowed; the packed value is
// red + 256 * green + 65536 * blue.
std::optional<uint32_t> parseColour(std::string_view text);
std::string formatColour(uint32_t packed);

template <class Args>
DialogField<Args> colourField(std::string label, uint32_t Args::*member) {
    return {std::move(label),
            {},
            [member](Args& a, std::string_view t) -> Status {
                auto v = parseColour(t);
                if (!v) return refused(msg::kNotAColour, {std::string(t)});
                a.*member = *v;
                return {};
            },
            [member](const Args& a) { return formatColour(a.*member); },
            {},
            {},
            FieldKind::Colour};
}

// One radio button of a group of any size, set like a check box: on chooses it; off is
// refused while it is the chosen one (which of the others would be left open).
template <class Args, class E>
DialogField<Args> optionField(std::string label, E Args::*member, E mine) {
    return {label,
            {},
            [member, mine, label](Args& a, std::string_view t) -> Status {
                auto v = parseCheck(t);
                if (!v) return refused(msg::kNotOnOrOff, {std::string(t)});
                if (*v)
                    a.*member = mine;
                else if (a.*member == mine)
                    return refused(msg::kCannotSetOff, {label});
                return {};
            },
            [member, mine](const Args& a) { return std::string(a.*member == mine ? "1" : "0"); }};
}

// Fills every field's default text from `defaults`.
template <class Args>
std::vector<DialogField<Args>> withDefaults(std::vector<DialogField<Args>> fields,
                                            const Args& defaults = Args{}) {
    for (auto& f : fields) f.defaultValue = f.get(defaults);
    return fields;
}

// The fields of a base argument struct for a command whose struct derives from it with other
// initial values (the same dialog opened by several commands).
template <class Derived, class Base>
std::vector<DialogField<Derived>> fieldsAs(const std::vector<DialogField<Base>>& base) {
    std::vector<DialogField<Derived>> out;
    for (const auto& f : base) {
        auto set = f.set;
        auto get = f.get;
        DialogField<Derived> d{f.label,
                               {},
                               [set](Derived& a, std::string_view t) { return set(a, t); },
                               [get](const Derived& a) { return get(a); },
                               f.otherLabels,
                               f.choices,
                               f.kind,
                               f.minimum,
                               f.maximum,
                               f.unit,
                               f.filter,
                               f.saving};
        if (f.enabled) d.enabled = [enabled = f.enabled](const Derived& a) { return enabled(a); };
        out.push_back(std::move(d));
    }
    return withDefaults(std::move(out), Derived{});
}

// The field with that label: exact own labels first, then exact other labels, then the same
// two by sameLabel. nullptr if none.
template <class Args>
const DialogField<Args>* findField(const std::vector<DialogField<Args>>& fields,
                                   std::string_view label) {
    for (bool loose : {false, true}) {
        auto match = [&](const std::string& l) { return loose ? sameLabel(l, label) : l == label; };
        for (const auto& f : fields)
            if (match(f.label)) return &f;
        for (const auto& f : fields)
            for (const auto& other : f.otherLabels)
                if (match(other)) return &f;
    }
    return nullptr;
}

// Sets one control of Args::fields() by label.
template <class Args>
Status setField(Args& args, std::string_view label, std::string_view value) {
    const DialogField<Args>* f = findField(Args::fields(), label);
    if (!f) return refused(msg::kNoSuchField, {std::string(label)});
    return f->set(args, value);
}

}  // namespace orv
