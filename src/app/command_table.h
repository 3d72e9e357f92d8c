#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_id.h"
#include "base/language.h"
#include "base/menu_entry.h"

namespace orv {

// The built-in menu script in menu order, without its end marker.
const std::vector<MenuEntry>& menuScript();

// One docking toolbar: its title (a UI string), the "Tool Bars" item that shows and hides it,
// and its buttons (CommandId::None leaves a gap). The View toolbar's buttons repeat while held.
struct ToolbarLayout {
    int titleId;
    CommandId toggle;
    bool repeats;
    std::vector<CommandId> buttons;
};
// The nine toolbars in creation order.
const std::vector<ToolbarLayout>& toolbarLayouts();
// The toolbar a "Tool Bars" item switches, or null.
const ToolbarLayout* toolbarFor(CommandId toggle);

// Where the toolbars dock at start and after "Reset Tool Bars": General, View and File along
// the top edge, Deform, Transform and Copy along the left, Boolean, Surface and Curve along
// the right, each edge's toolbars in this order.
enum class ToolbarEdge { Top, Left, Right };
struct ToolbarDock {
    CommandId toggle;
    ToolbarEdge edge;
};
const std::vector<ToolbarDock>& toolbarDocking();

// A built menu: popups have children, items a command, separators neither.
struct MenuNode {
    enum class Kind { Popup, Item, Separator } kind = Kind::Popup;
    std::string text;
    int command = 0;
    std::vector<MenuNode> children;
};

// Builds the menu bar from the script. `translate(entry)` gives the text to show (a language
// file's text, or the built-in one); empty popups vanish, separators never double up, lead a
// menu or end a popup.
MenuNode buildMenu(const std::vector<MenuEntry>& script,
                   const std::function<std::string(const MenuEntry&)>& translate = {});

// Adds the items the menu script leaves to the program: "Restore removed curves" (7200) to
// the curve menu, "Ring Size" (9301) and the "STL Output" popup (99901: 9131, 9132) to the
// misc menu. Texts come from `text(number)`. The external programs' popup (99902) is only
// added when `externalPrograms` lists some (their command numbers, 1005-1011, in menu order;
// see handOffMenuCommands); 1005-1008 go into its "Cimagraphi" popup (99903), a separator
// between its imports and its exports.
void addAfterBuildItems(MenuNode& bar, const std::function<std::string(int)>& text,
                        const std::vector<int>& externalPrograms = {});

// "C&ircle" -> "Circle", "Cut&&&Paste" -> "Cut&Paste".
std::string stripMnemonic(std::string_view text);

// Commands whose menu text (without mnemonics, any letter case) matches `text`. A text with
// '/' names the popups on the way, from the right: "Surface/Extend", "Adjust/Circle".
std::vector<int> findCommandsByText(const MenuNode& menu, std::string_view text);
// The menu path of a command ("Curve/Circle"), empty when it has no menu item.
std::string menuPath(const MenuNode& menu, int command);

// The main menu and the string table in a language, from the built-in menu script.
inline MenuNode buildLanguageMenu(const LanguageFile* language) {
    MenuTranslation t = translateMenu(menuScript(), language);
    return buildMenu(t.script, t.translate);
}
inline StringTable buildStringTable(const LanguageFile* language) {
    return translateStrings(menuScript(), language);
}
// How many texts a language file for the built-in table holds: where reading one can stop,
// since texts beyond it are never used.
inline size_t builtInTextCount() {
    return translatableTexts(menuScript()).size();
}
// A language file holding the built-in texts under `name`: the translator's starting point.
inline LanguageFile builtInLanguage(std::string name) {
    LanguageFile f{std::move(name), {}};
    for (std::string_view t : translatableTexts(menuScript())) f.texts.emplace_back(t);
    return f;
}

}  // namespace orv
