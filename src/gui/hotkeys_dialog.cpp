/*
 * Lets the user rebind menu hotkeys on a private copy of the hotkey table, and turns a binding
 * into a Qt key sequence. The dialog lists commands_ in order, one row per command. Each change
 * (define, remove, load) edits edited_ and then calls fill, which rebuilds every row from it and
 * keeps the selected row. Buttons open file choosers or a small key picker and pass the result to
 * load, save, saveText or define. report shows any failure other than a cancel in a message box.
 */
#include "gui/hotkeys_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/command_table.h"
#include "base/file_io.h"

namespace orv::gui {

namespace {

// Key indices fall into ranges: 0 to 25 are letters, 26 up to kFirstFunction go through
// hotkeyKeyCode, kFirstFunction up to kFirstNamed are the twelve function keys from F1, and
// kFirstNamed on index kNamedKeys.
constexpr int kFirstFunction = 68;
constexpr int kFirstNamed = 80;

// Named keys from index 80 on, in the dialog's order.
constexpr Qt::Key kNamedKeys[] = {
    Qt::Key_Space,    Qt::Key_Tab,    Qt::Key_CapsLock, Qt::Key_Backspace, Qt::Key_Return,
    Qt::Key_Insert,   Qt::Key_Delete, Qt::Key_Home,     Qt::Key_End,       Qt::Key_PageUp,
    Qt::Key_PageDown, Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,        Qt::Key_Down,
};

// Copies the table entry into a std::string first, so fromUtf8 always reads a terminated buffer.
QString text(int id, const StringTable& strings) {
    return QString::fromUtf8(std::string(strings.text(id)).c_str());
}

}  // namespace

// Finds the Qt key by range, then adds Ctrl, Shift and Alt from the flags. For example, index 3
// gives Key_D, index 70 gives F3 (70 − 68 = 2 past F1), and index 81 gives Tab (81 − 80 = 1). An
// index that hotkeyKeyIndex cannot give yields an empty sequence.
QKeySequence keySequence(const HotkeyRecord& r) {
    const auto index = hotkeyKeyIndex(r.flags, r.key);
    if (!index) return {};
    Qt::Key key;
    if (*index < 26) {
        key = Qt::Key(Qt::Key_A + *index);
    } else if (*index < kFirstFunction) {
        // Digits and punctuation: Qt numbers these keys by their character.
        key = Qt::Key(hotkeyKeyCode(*index));
    } else if (*index < kFirstNamed) {
        key = Qt::Key(Qt::Key_F1 + (*index - kFirstFunction));
    } else {
        key = kNamedKeys[*index - kFirstNamed];
    }
    Qt::KeyboardModifiers mods;
    if (r.flags & hotkeyflag::kCtrl) mods |= Qt::ControlModifier;
    if (r.flags & hotkeyflag::kShift) mods |= Qt::ShiftModifier;
    if (r.flags & hotkeyflag::kAlt) mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, key));
}

HotkeysDialog::HotkeysDialog(const HotkeyTable& table,
                             std::vector<std::pair<int, std::string>> commands,
                             const StringTable& strings, QWidget* parent)
    : QDialog(parent), edited_(table), commands_(std::move(commands)), strings_(strings) {
    setWindowTitle(text(31600, strings));
    setObjectName("HotkeysDialog");
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget;
    list_->setColumnCount(2);
    list_->setHeaderLabels({text(31601, strings), text(31602, strings)});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setMinimumSize(460, 360);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // The helper runs only while the constructor runs, so it can capture row and strings by
    // reference; the slot lambdas it connects capture only this and reach the strings through
    // strings_.
    auto button = [&](int id, auto slot) {
        auto* b = new QPushButton(text(id, strings));
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    button(31603, [this] { defineSelected(); });
    // currentRow is −1 when nothing is selected, and remove ignores that row.
    button(31604, [this] { remove(currentRow()); });
    button(31605, [this] {
        const QString f = QFileDialog::getOpenFileName(
            this, text(31605, strings_), {}, "Orivanta Hotkey Files (*.hky);;All Files (*)");
        if (!f.isEmpty()) report(load(f.toStdString()));
    });
    button(31606, [this] {
        QString f = QFileDialog::getSaveFileName(this, text(31606, strings_), {},
                                                 "Orivanta Hotkeys File (*.hky);;All Files (*)");
        if (f.isEmpty()) return;
        // A name typed without an extension gets .hky, so "keys" becomes "keys.hky"; a name that
        // has an extension is kept as typed.
        if (QFileInfo(f).suffix().isEmpty()) f += ".hky";
        report(save(f.toStdString()));
    });
    button(31607, [this] {
        QString f = QFileDialog::getSaveFileName(this, text(31607, strings_), {},
                                                 "Text File (*.txt);;All Files (*)");
        if (f.isEmpty()) return;
        if (QFileInfo(f).suffix().isEmpty()) f += ".txt";
        report(saveText(f.toStdString()));
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { defineSelected(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Fills only after list_ exists and edited_ holds the copy of the table.
    fill();
}

// Rebuilds every row from edited_ and commands_: the hotkey text goes in the first column and the
// menu text without its mnemonic in the second. The selected row is read before clear and restored
// afterwards. With no selection the first row is chosen; an empty list selects nothing, because
// topLevelItem returns null.
void HotkeysDialog::fill() {
    const int current = currentRow();
    list_->clear();
    for (const auto& [command, menuText] : commands_)
        list_->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(edited_.text(command)),
                                 QString::fromStdString(stripMnemonic(menuText))}));
    list_->resizeColumnToContents(0);
    if (QTreeWidgetItem* item = list_->topLevelItem(std::max(0, current)))
        list_->setCurrentItem(item);
}

int HotkeysDialog::currentRow() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

void HotkeysDialog::define(int row, int keyIndex, uint8_t modifiers) {
    // Rows outside commands_ are ignored, including the −1 for no selection.
    if (row < 0 || row >= int(commands_.size())) return;
    const int command = commands_[size_t(row)].first;
    // An Alt already set stays: the dialog offers only Ctrl and Shift.
    if (const HotkeyRecord* old = edited_.find(command)) modifiers |= old->flags & hotkeyflag::kAlt;
    edited_.bind(hotkeyFor(keyIndex, modifiers, uint16_t(command)));
    fill();
}

void HotkeysDialog::remove(int row) {
    if (row < 0 || row >= int(commands_.size())) return;
    edited_.unbind(commands_[size_t(row)].first);
    fill();
}

// Asks for a key and for Ctrl and Shift in a small modal form. The combo lists every key index in
// order, so its current index is the key index passed to define. An unbound command starts at
// index 0 with both boxes clear, as does a binding whose key hotkeyKeyIndex cannot map.
void HotkeysDialog::defineSelected() {
    const int row = currentRow();
    if (row < 0) return;
    QDialog ask(this);
    ask.setWindowTitle("Hotkey");
    auto* form = new QFormLayout(&ask);
    auto* keys = new QComboBox;
    for (int i = 0; i < kHotkeyKeyCount; ++i)
        keys->addItem(QString::fromUtf8(std::string(hotkeyKeyName(i)).c_str()));
    auto* ctrl = new QCheckBox("Ctrl");
    auto* shift = new QCheckBox("Shift");
    const int command = commands_[size_t(row)].first;
    if (const HotkeyRecord* r = edited_.find(command)) {
        keys->setCurrentIndex(hotkeyKeyIndex(r->flags, r->key).value_or(0));
        ctrl->setChecked(r->flags & hotkeyflag::kCtrl);
        shift->setChecked(r->flags & hotkeyflag::kShift);
    }
    form->addRow(keys);
    form->addRow(ctrl);
    form->addRow(shift);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    form->addRow(buttons);
    // Cancel leaves the binding unchanged.
    if (ask.exec() != QDialog::Accepted) return;
    const uint8_t mods = uint8_t((ctrl->isChecked() ? hotkeyflag::kCtrl : 0) |
                                 (shift->isChecked() ? hotkeyflag::kShift : 0));
    define(row, keys->currentIndex(), mods);
}

// A read failure returns before edited_ is touched. Records for commands not in the list are
// dropped, so the copy holds only bindings the dialog can show.
Status HotkeysDialog::load(const std::filesystem::path& file) {
    auto records = readHotkeyFile(file);
    if (!records.ok()) return records.status();
    // Every command of the list takes the first record naming it, or none.
    HotkeyTable all(*records);
    HotkeyTable taken;
    for (const auto& [command, menuText] : commands_)
        if (const HotkeyRecord* r = all.find(command)) taken.bind(*r);
    edited_ = std::move(taken);
    fill();
    return {};
}

Status HotkeysDialog::save(const std::filesystem::path& file) const {
    return writeHotkeyFile(file, edited_.records());
}

// Writes one line per command in list order, pairing the menu text with its hotkey text. Any
// failure from writeFileBytes is returned as CannotWrite, whatever its own status said.
Status HotkeysDialog::saveText(const std::filesystem::path& file) const {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [command, menuText] : commands_)
        lines.emplace_back(stripMnemonic(menuText), edited_.text(command));
    const std::string t = hotkeyListText(lines);
    const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
    if (!writeFileBytes(file, std::span<const uint8_t>(bytes, t.size())).ok())
        return Status(StatusCode::CannotWrite);
    return {};
}

void HotkeysDialog::report(const Status& s) {
    // Success and cancel stay silent; any other failure shows its message under the dialog's
    // title.
    if (s.ok() || s.isCancelled()) return;
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(s.message(strings_)));
}

}  // namespace orv::gui
