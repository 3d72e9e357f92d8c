#pragma once
#include <string_view>

namespace orv {

// One entry of the menu script: a command number with its built-in menu text, or one of the
// structural markers below.
struct MenuEntry {
    int number;
    std::string_view text;
};

inline constexpr int kMenuSeparator = 0;
inline constexpr int kMenuPopup = 1000001;
inline constexpr int kMenuPopupEnd = 1000002;

}  // namespace orv
