#pragma once
#include <QDialog>
#include <QKeySequence>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/hotkeys.h"
#include "base/ui_strings.h"

class QTreeWidget;

namespace orv::gui {

// The accelerator of a binding; empty for a key the dialog does not offer.
QKeySequence keySequence(const HotkeyRecord& record);

// The Hotkeys dialog: one line per menu command with its hotkey; defines and removes bindings
// of an edited copy, loads and saves ".hky" files and a text list. The caller takes the copy
// on OK.
class HotkeysDialog : public QDialog {
    Q_OBJECT
  public:
    // `commands`: every menu command in menu order with its menu text.
    HotkeysDialog(const HotkeyTable& table, std::vector<std::pair<int, std::string>> commands,
                  const StringTable& strings, QWidget* parent = nullptr);
    const HotkeyTable& edited() const { return edited_; }

    // What the buttons do once a file or key is chosen. A failed load or save leaves the
    // bindings and tells the user why.
    void define(int row, int keyIndex, uint8_t modifiers);
    void remove(int row);
    Status load(const std::filesystem::path& file);
    Status save(const std::filesystem::path& file) const;
    Status saveText(const std::filesystem::path& file) const;

  private:
    void fill();
    void defineSelected();
    void report(const Status& s);

    HotkeyTable edited_;
    std::vector<std::pair<int, std::string>> commands_;
    const StringTable& strings_;
    // Two columns under the list titles, hotkey and command: a key name of any length keeps
    // the commands in line.
    QTreeWidget* list_ = nullptr;
    int currentRow() const;
};

}  // namespace orv::gui
