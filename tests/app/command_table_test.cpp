/*
 * Tests how buildMenu cleans up a menu script, how text and path lookups work in the built-in main
 * menu, and that every available menu command can be found by path. texts lists a node's direct
 * children by their text, with a dash for each separator.
 */
#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/dispatch.h"

namespace orv {
namespace {

std::vector<std::string> texts(const MenuNode& n) {
    std::vector<std::string> v;
    for (const auto& c : n.children)
        v.push_back(c.kind == MenuNode::Kind::Separator ? "-" : c.text);
    return v;
}

TEST(Menu, SeparatorAndEmptyPopupRules) {
    // Popup A opens with a separator and has a doubled separator, an empty popup and a trailing
    // separator; B holds an item with a negative number.
    const std::vector<MenuEntry> script = {
        {kMenuPopup, "A"},     {kMenuSeparator, ""}, {1, "one"},
        {kMenuSeparator, ""},  {kMenuSeparator, ""}, {2, "two"},
        {kMenuPopup, "Empty"}, {kMenuPopupEnd, ""},  {kMenuSeparator, ""},
        {kMenuPopupEnd, ""},   {kMenuPopup, "B"},    {-3, "three"},
        {kMenuPopupEnd, ""},
    };
    MenuNode bar = buildMenu(script);
    ASSERT_EQ(texts(bar), (std::vector<std::string>{"A", "B"}));
    // No leading separator, doubles merged, the empty popup gone, the trailing one removed.
    EXPECT_EQ(texts(bar.children[0]), (std::vector<std::string>{"one", "-", "two"}));
    EXPECT_EQ(bar.children[1].children[0].command, 3);  // negative numbers are items too
}

TEST(Menu, TheBuiltInMenu) {
    const MenuNode& menu = mainMenu();
    EXPECT_EQ(texts(menu),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Pick", "&Copy", "&Deform",
                                        "C&urve", "&Surface", "&Misc", "&Help"}));
    struct Case {
        const char* text;
        std::vector<int> commands;
    } cases[] = {
        {"Circle", {7021}},
        {"circle", {7021}},
        {"Curve/Circle", {7021}},
        {"Cut&Paste", {4000}},
        {"Extend", {4005, 7005, 7035, 8000}},
        {"Surface/Extend", {8000}},
        {"Adjust/Extend", {7035}},
        {"Swap U/V", {8122}},
        {"Front view ( X/Z )", {3201}},
        {"Misc/Boolean/Union", {9000}},
        {"Nothing", {}},
    };
    // Lookups ignore letter case, a bare text returns every match, and a leading popup name
    // narrows the result to one; the ampersand in Cut&Paste is part of the text matched.
    for (const auto& c : cases) EXPECT_EQ(findCommandsByText(menu, c.text), c.commands) << c.text;
    // A path joins popup and item texts with slashes, even when the item text itself contains one,
    // as Swap U/V does.
    EXPECT_EQ(menuPath(menu, 8122), "Surface/Swap U/V");
    EXPECT_EQ(menuPath(menu, 7200), "Curve/Restore removed curves");
    EXPECT_EQ(menuPath(menu, 9131), "Misc/STL Output/for 3-axis nc program");
    EXPECT_EQ(menuPath(menu, 1009), "");  // no external programs configured
    EXPECT_EQ(menuPath(menu, 4000), "Copy/Cut&Paste");
}

TEST(Dispatch, EveryMenuCommandIsKnownAndUnbuiltOnesSaySo) {
    for (const auto& e : menuScript()) {
        if (e.number == kMenuPopup || e.number == kMenuPopupEnd || e.number == kMenuSeparator)
            continue;
        // Commands not yet available are skipped; every other item in the script must have a path
        // in the main menu.
        if (!commandAvailable(e.number)) continue;
        EXPECT_NE(menuPath(mainMenu(), e.number), "") << e.number;
    }
    EXPECT_TRUE(commandAvailable(7021));
    EXPECT_FALSE(commandAvailable(1001));
}

}  // namespace
}  // namespace orv
