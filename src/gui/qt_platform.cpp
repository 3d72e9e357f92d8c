/*
 * Implements the desktop side of the program's platform interfaces with Qt widgets.
 * QtDialogSource::gather builds a form from a DialogRequest. Each control gets a BoundControl that
 * reads the control's value as text and shows an argument's value in the control. Every user
 * change is written to the arguments at once, and then all the other controls are shown again. The
 * Material command goes to MaterialChooser instead, and requests with drag input run the dialog
 * modeless in its own event loop. The file also holds the message box, the filter translation, the
 * file chooser (remembered folders per role, a one-shot preset path), a detached launcher and a
 * settings store keyed by section and key.
 */
#include "gui/qt_platform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "base/command_id.h"
#include "gui/material_chooser.h"
#include "ops/dialog_drag.h"

namespace orv::gui {

namespace {

// One built control: what it shows now, and how it takes the value the arguments hold.
struct BoundControl {
    // The widget that is enabled or disabled as a whole, and that has its signals blocked while it
    // is re-shown.
    QWidget* widget = nullptr;
    QWidget* label = nullptr;  // the form's label beside it, greyed out with it
    // Reads the control as the argument's text form.
    std::function<QString()> text;
    // Sets the control from the argument's text form.
    std::function<void(const QString&)> show;
};

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

QColor colourOf(const std::string& text) {
    // Text that cannot be parsed as a colour shows as black.
    const uint32_t packed = parseColour(text).value_or(0);
    return QColor(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
}

void paintSwatch(QPushButton* button, const QColor& c) {
    button->setStyleSheet(QStringLiteral("background-color: %1; min-width: 48px").arg(c.name()));
}

// A choice list of pictures (the Jewel dialog's cuts): one icon with its text per entry.
// Clicking an entry chooses it and, when no other control of the dialog is now asking for a
// value, confirms the dialog; a double click always confirms.
QListWidget* pictureList(const DialogControl& c, const QString& label, QDialog& dialog, size_t i,
                         std::function<void(size_t, const QString&)>& changed,
                         std::function<void()>& confirm, const DialogRequest& request,
                         BoundControl& b) {
    // Each grid cell is 90 by 80 pixels. The minimum width fits four cells plus frame and scroll
    // bar, and the minimum height fits two rows.
    constexpr int kIcon = 50;
    auto* list = new QListWidget;
    list->setObjectName(label);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kIcon, kIcon));
    const QSize cell(kIcon + 40, kIcon + 30);
    list->setGridSize(cell);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    // Four cuts a row, all eight in sight without scrolling.
    const int frame = 2 * list->frameWidth() + 8;
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list->setMinimumSize(4 * cell.width() + frame + scrollBar, 2 * cell.height() + frame);
    for (size_t k = 0; k < c.choices.size(); ++k) {
        // A missing or unreadable BMP becomes a white 50-pixel square, so every choice still has
        // an icon.
        const std::vector<uint8_t> bmp = c.picture(k);
        QImage image;
        if (!bmp.empty()) image.loadFromData(bmp.data(), int(bmp.size()), "BMP");
        if (image.isNull()) {
            image = QImage(kIcon, kIcon, QImage::Format_RGB32);
            image.fill(Qt::white);
        }
        list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), fromStd(c.choices[k])));
    }
    b.text = [list] {
        const QListWidgetItem* item = list->currentItem();
        return item ? item->text() : QString();
    };
    b.show = [list](const QString& t) {
        const auto found = list->findItems(t, Qt::MatchFixedString);
        if (!found.isEmpty()) list->setCurrentItem(found.front());
    };
    // The value is set first, so the other controls' enabled rules already see it. Only controls
    // that have an enabled rule returning true stop the automatic OK; controls with no rule never
    // do. The captured references point to gather's locals, which outlive the dialog, and confirm
    // is assigned only later.
    QObject::connect(
        list, &QListWidget::itemClicked, &dialog,
        [&changed, &confirm, &request, i](QListWidgetItem* item) {
            changed(i, item->text());
            for (size_t j = 0; j < request.controls.size(); ++j)
                if (j != i && request.controls[j].enabled && request.controls[j].enabled()) return;
            confirm();
        });
    QObject::connect(list, &QListWidget::itemActivated, &dialog,
                     [&changed, &confirm, i](QListWidgetItem* item) {
                         changed(i, item->text());
                         confirm();
                     });
    return list;
}

}  // namespace

Gathered QtDialogSource::gather(DialogRequest& request, Status&) {
    // The Material command chooses from the material set's tree with its pictures; its one
    // field takes the chosen name, as a script's word would.
    if (const DialogControl* name =
            request.command == toInt(CommandId::Material) && materialDirectory
                ? request.find("Material")
                : nullptr) {
        MaterialChooser chooser(parent_, materialDirectory(), fromStd(request.caption),
                                name->get());
        // Cancelling, or accepting with nothing selected, gives Cancelled. A name the field
        // refuses gives Cancelled too.
        if (chooser.exec() != QDialog::Accepted || chooser.chosen().empty())
            return Gathered::Cancelled;
        return name->set(chooser.chosen()).ok() ? Gathered::Ok : Gathered::Cancelled;
    }
    QDialog dialog(parent_);
    dialog.setWindowTitle(fromStd(request.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* problem = new QLabel;
    problem->setStyleSheet("color: #a00000");
    // bound[i] belongs to request.controls[i]. The vector is never resized afterwards, so
    // references into it stay valid.
    std::vector<BoundControl> bound(request.controls.size());
    // The control lambdas capture this by reference, so assigning it later is enough as long as
    // that happens before the dialog runs.
    std::function<void(size_t, const QString&)> changed;  // set below, once all controls exist
    std::function<void()> confirm;                        // OK, with its checks
    QButtonGroup* radios = nullptr;
    QHBoxLayout* radioRow = nullptr;

    for (size_t i = 0; i < request.controls.size(); ++i) {
        const DialogControl& c = request.controls[i];
        const QString label = fromStd(c.label);
        BoundControl& b = bound[i];
        // Consecutive radio controls share one button group and one row; any other kind ends the
        // run, so the next radio starts a new group.
        if (c.kind != FieldKind::Radio) radios = nullptr;
        switch (c.kind) {
            case FieldKind::Check: {
                auto* box = new QCheckBox(label);
                box->setObjectName(label);
                // Check and radio values travel as the text "1" or "0".
                b.text = [box] { return QString(box->isChecked() ? "1" : "0"); };
                b.show = [box](const QString& t) {
                    box->setChecked(parseCheck(t.toStdString()).value_or(false));
                };
                QObject::connect(box, &QCheckBox::clicked, &dialog,
                                 [&changed, i, box] { changed(i, box->isChecked() ? "1" : "0"); });
                form->addRow(box);
                b.widget = box;
                break;
            }
            case FieldKind::Radio: {
                if (!radios) {
                    radios = new QButtonGroup(&dialog);
                    radioRow = new QHBoxLayout;
                    form->addRow(radioRow);
                }
                auto* radio = new QRadioButton(label);
                radio->setObjectName(label);
                radios->addButton(radio);
                radioRow->addWidget(radio);
                b.text = [radio] { return QString(radio->isChecked() ? "1" : "0"); };
                b.show = [radio](const QString& t) {
                    // A radio is only ever switched on here. The group's exclusivity turns its
                    // siblings off.
                    if (parseCheck(t.toStdString()).value_or(false)) radio->setChecked(true);
                };
                QObject::connect(radio, &QRadioButton::clicked, &dialog,
                                 [&changed, i] { changed(i, "1"); });
                b.widget = radio;
                break;
            }
            case FieldKind::Integer: {
                auto* spin = new QSpinBox;
                spin->setObjectName(label);
                // The double limits are clamped into the int range, so an unbounded maximum
                // becomes INT_MAX.
                spin->setRange(int(std::clamp(c.minimum, double(INT_MIN), double(INT_MAX))),
                               int(std::clamp(c.maximum, double(INT_MIN), double(INT_MAX))));
                if (!c.unit.empty()) spin->setSuffix(" " + fromStd(c.unit));
                // Scripts and tests reach the edit by the label, as with any other control.
                if (auto* inner = spin->findChild<QLineEdit*>()) inner->setObjectName(label);
                b.text = [spin] { return QString::number(spin->value()); };
                b.show = [spin](const QString& t) { spin->setValue(t.toInt()); };
                // Fires on every step or typed digit, so each one goes through changed and its
                // checks.
                QObject::connect(spin, &QSpinBox::valueChanged, &dialog,
                                 [&changed, i](int v) { changed(i, QString::number(v)); });
                b.label = new QLabel(label);
                form->addRow(b.label, spin);
                b.widget = spin;
                break;
            }
            case FieldKind::Choice: {
                if (c.picture) {
                    b.widget = pictureList(c, label, dialog, i, changed, confirm, request, b);
                    form->addRow(b.widget);
                    break;
                }
                auto* combo = new QComboBox;
                combo->setObjectName(label);
                for (const std::string& choice : c.choices) combo->addItem(fromStd(choice));
                b.text = [combo] { return combo->currentText(); };
                b.show = [combo](const QString& t) {
                    const int at = combo->findText(t, Qt::MatchFixedString);
                    if (at >= 0) combo->setCurrentIndex(at);
                };
                // activated is sent only for user choices, not for setCurrentIndex calls from
                // show.
                QObject::connect(combo, &QComboBox::activated, &dialog,
                                 [&changed, i, combo] { changed(i, combo->currentText()); });
                b.label = new QLabel(label);
                form->addRow(b.label, combo);
                b.widget = combo;
                break;
            }
            case FieldKind::Colour: {
                auto* button = new QPushButton;
                button->setObjectName(label);
                // Shared by the text, show and click lambdas, so the colour outlives this block.
                auto current = std::make_shared<QColor>(colourOf(c.get()));
                b.text = [current] {
                    return QStringLiteral("%1,%2,%3")
                        .arg(current->red())
                        .arg(current->green())
                        .arg(current->blue());
                };
                b.show = [button, current](const QString& t) {
                    *current = colourOf(t.toStdString());
                    paintSwatch(button, *current);
                };
                QObject::connect(button, &QPushButton::clicked, &dialog,
                                 [&dialog, &changed, &b, i, current, label] {
                                     const QColor chosen =
                                         QColorDialog::getColor(*current, &dialog, label);
                                     // An invalid colour means the colour dialog was cancelled,
                                     // and the value stays as it was.
                                     if (!chosen.isValid()) return;
                                     *current = chosen;
                                     changed(i, b.text());
                                 });
                b.label = new QLabel(label);
                form->addRow(b.label, button);
                b.widget = button;
                break;
            }
            case FieldKind::File:
            case FieldKind::Folder:
            case FieldKind::Number:
            case FieldKind::Text: {
                QLineEdit* edit = nullptr;
                QWidget* control = nullptr;
                // Without choices, the control is a plain line edit. With choices, it is an
                // editable combo box whose own line edit plays that part.
                if (c.choices.empty()) {
                    edit = new QLineEdit;
                    control = edit;
                } else {
                    // An editable list: its edit takes the text like any other control.
                    auto* combo = new QComboBox;
                    combo->setEditable(true);
                    for (const std::string& choice : c.choices) combo->addItem(fromStd(choice));
                    // The combo box gets a " list" suffix so that the label itself names the edit.
                    combo->setObjectName(label + " list");
                    edit = combo->lineEdit();
                    control = combo;
                    QObject::connect(combo, &QComboBox::activated, &dialog,
                                     [&changed, i, edit] { changed(i, edit->text()); });
                }
                edit->setObjectName(label);
                // The range tooltip is shown only when both limits are finite.
                if (c.kind == FieldKind::Number && std::isfinite(c.minimum) &&
                    std::isfinite(c.maximum))
                    edit->setToolTip(fromStd(formatNumber(c.minimum) + " ... " +
                                             formatNumber(c.maximum) + " " + c.unit));
                b.text = [edit] { return edit->text(); };
                b.show = [edit](const QString& t) {
                    // Leaves an edit alone when its text is already the same, so the same text is
                    // never written over it again.
                    if (edit->text() != t) edit->setText(t);
                };
                // textEdited is sent only for typing, not for setText, so show never feeds back
                // into changed.
                QObject::connect(edit, &QLineEdit::textEdited, &dialog,
                                 [&changed, i](const QString& t) { changed(i, t); });
                auto* row = new QHBoxLayout;
                row->setContentsMargins(0, 0, 0, 0);
                row->addWidget(control, 1);
                if (!c.unit.empty()) row->addWidget(new QLabel(fromStd(c.unit)));
                // Opens a folder, save or open dialog starting at the current text. A cancelled
                // dialog returns an empty name and changes nothing.
                if (c.kind == FieldKind::File || c.kind == FieldKind::Folder) {
                    auto* browse = new QPushButton(QStringLiteral("Browse..."));
                    browse->setObjectName(label + " browse");
                    const QString filter = qtFilter(c.filter);
                    const bool saving = c.saving;
                    const bool folder = c.kind == FieldKind::Folder;
                    QObject::connect(browse, &QPushButton::clicked, &dialog,
                                     [&dialog, &changed, i, edit, filter, saving, folder, label] {
                                         const QString name =
                                             folder ? QFileDialog::getExistingDirectory(
                                                          &dialog, label, edit->text())
                                             : saving ? QFileDialog::getSaveFileName(
                                                            &dialog, label, edit->text(), filter)
                                                      : QFileDialog::getOpenFileName(
                                                            &dialog, label, edit->text(), filter);
                                         if (name.isEmpty()) return;
                                         edit->setText(name);
                                         changed(i, name);
                                     });
                    row->addWidget(browse);
                }
                // Enabling or disabling the holder covers the edit, its unit and the Browse button
                // together.
                auto* holder = new QWidget;
                holder->setLayout(row);
                b.label = new QLabel(label);
                form->addRow(b.label, holder);
                b.widget = holder;
                break;
            }
        }
    }

    // Everything the arguments hold, shown again: one control may change others (Revolve's
    // Degree follows Number while "Full revolution" is ticked) and what can be changed.
    auto showAll = [&](size_t except) {
        // Every control except `except` is re-shown from its argument, and every control's enabled
        // state and label follow its rule. No rule means the control is enabled. An `except` equal
        // to the count re-shows all of them.
        for (size_t j = 0; j < bound.size(); ++j) {
            const DialogControl& c = request.controls[j];
            if (j != except) {
                // Children are blocked too, because the holder's edit or combo box sends the
                // signals, not the holder itself.
                const QSignalBlocker quiet(bound[j].widget);
                for (QObject* child : bound[j].widget->findChildren<QObject*>())
                    child->blockSignals(true);
                bound[j].show(fromStd(c.get()));
                for (QObject* child : bound[j].widget->findChildren<QObject*>())
                    child->blockSignals(false);
            }
            const bool on = !c.enabled || c.enabled();
            bound[j].widget->setEnabled(on);
            if (bound[j].label) bound[j].label->setEnabled(on);
        }
    };
    // The values are set as the user changes them, so that couplings show at once; the
    // arguments are a scratch copy, Cancel throws them away.
    changed = [&](size_t i, const QString& text) {
        // A refused value shows "label: message" and leaves the other controls as they are. An
        // accepted value clears the problem text before they are re-shown.
        const Status e = request.controls[i].set(text.toStdString());
        problem->setText(e.ok() ? QString()
                                : fromStd(request.controls[i].label + ": " + e.message()));
        if (e.ok()) {
            showAll(i);
            if (valuesChanged) valuesChanged();
        }
    };
    // The first pass uses the count as `except`, so every control shows its starting value and
    // enabled state.
    showAll(bound.size());

    layout->addWidget(problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Each extra action gets its own button. Its code may change any of the arguments, so all
    // controls are shown again after it runs.
    for (const auto& [text, act] : request.actions) {
        auto* b = buttons->addButton(fromStd(text), QDialogButtonBox::ResetRole);
        b->setObjectName(fromStd(text));
        QObject::connect(b, &QPushButton::clicked, &dialog, [&, run = act] {
            run();
            showAll(bound.size());
            if (valuesChanged) valuesChanged();
        });
    }
    layout->addWidget(buttons);
    // Going through the OK button makes the picture list's confirm run the same checks as pressing
    // OK.
    confirm = [buttons] { buttons->button(QDialogButtonBox::Ok)->click(); };
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Controls whose text differs from their argument, such as one whose last change was refused,
    // are set again. The first failure shows its problem, moves the focus there and keeps the
    // dialog open; then the request's own validate check runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        for (size_t i = 0; i < bound.size(); ++i) {
            const auto& c = request.controls[i];
            const std::string text = bound[i].text().toStdString();
            if (text == c.get()) continue;
            if (Status e = c.set(text); !e.ok()) {
                problem->setText(fromStd(c.label + ": " + e.message()));
                bound[i].widget->setFocus();
                return;
            }
        }
        if (request.validate) {
            if (Status e = request.validate(); !e.ok()) {
                problem->setText(fromStd(e.message()));
                return;
            }
        }
        dialog.accept();
    });
    // Without drag input, or without an interaction to drive it, the dialog simply runs modal.
    if (!request.dragInput || !interaction)
        return dialog.exec() == QDialog::Accepted ? Gathered::Ok : Gathered::Cancelled;

    // Beside the views: a drag in a view sets the values while the dialog is open. The rest of
    // the window waits (modelessState), so no other command runs in the middle of this one.
    std::unique_ptr<Operation> drag =
        request.dragInput(*interaction, [&] { showAll(bound.size()); });
    // Only a DialogDragOperation is opened and closed around the dialog; any other operation is
    // just kept alive until return.
    auto* dialogDrag = dynamic_cast<DialogDragOperation*>(drag.get());
    if (dialogDrag) openDialogDrag(*interaction, *dialogDrag);
    if (modelessState) modelessState(true);
    dialog.setModal(false);
    dialog.show();
    // The local loop runs until the dialog finishes by accept or reject, and only then is the rest
    // of the window let go again.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (dialogDrag) closeDialogDrag(*interaction, *dialogDrag);
    if (modelessState) modelessState(false);
    return dialog.result() == QDialog::Accepted ? Gathered::Ok : Gathered::Cancelled;
}

void QtMessageSink::message(std::string_view text) {
    QMessageBox::information(parent_, QStringLiteral("Orivanta"),
                             QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

// Turns "A|*.a|B|*.b" into "A (*.a);;B (*.b)". A trailing unpaired part is dropped, and a text
// that already holds a '(' is kept as it is.
QString qtFilter(std::string_view filter) {
    QStringList parts = QString::fromUtf8(filter.data(), static_cast<int>(filter.size()))
                            .split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        if (!text.contains('(')) text += " (" + parts[i + 1] + ")";
        out << text;
    }
    return out.join(";;");
}

std::optional<std::filesystem::path> QtFileChooser::choose(FileRole role, std::string_view filter) {
    // A preset path answers one call only, and no dialog is shown for it.
    if (preset) {
        auto p = preset;
        preset.reset();
        // Opening a design that a window already shows returns nothing, both for a preset and for
        // a chosen file.
        if (role == FileRole::Open && shownAlready && shownAlready(*p)) return std::nullopt;
        return p;
    }
    QString name;
    QString f = qtFilter(filter);
    const QString dir = folder(role);
    switch (role) {
        case FileRole::Open:
            name = QFileDialog::getOpenFileName(parent_, "Open", dir, f);
            break;
        case FileRole::Insert:
            name = QFileDialog::getOpenFileName(parent_, "Insert", dir, f);
            break;
        case FileRole::SaveAs:
            name = QFileDialog::getSaveFileName(parent_, "Save As", dir, f);
            break;
        case FileRole::Export:
            name = QFileDialog::getSaveFileName(parent_, "Export", dir, f);
            break;
        case FileRole::Import:
            name = QFileDialog::getOpenFileName(parent_, "Import", dir, f);
            break;
        case FileRole::Program:
            name = QFileDialog::getOpenFileName(parent_, {}, dir, f);
            break;
    }
    auto picked = chosen(role, name);
    if (!picked) return std::nullopt;
    std::filesystem::path path = *picked;
    if (role == FileRole::Open && shownAlready && shownAlready(path)) return std::nullopt;
    // A design saved under a bare name gets the filter's first extension, as the file
    // dialogs of other desktops add it themselves.
    if (role == FileRole::SaveAs && !path.has_extension()) {
        // For example, with the filter "Part|*.abc|All|*.*", the text after the first bar starts
        // with "*.abc", and "part" becomes "part.abc". A first pattern like "*.*" has a second '*'
        // and adds nothing.
        const size_t bar = filter.find('|');
        const std::string_view pattern =
            bar == std::string_view::npos ? std::string_view{} : filter.substr(bar + 1);
        const std::string_view first = pattern.substr(0, pattern.find('|'));
        if (first.size() > 2 && first.substr(0, 2) == "*." &&
            first.find('*', 1) == std::string_view::npos)
            path += std::string(first.substr(1));
    }
    return path;
}

// An empty name means the dialog was cancelled. Otherwise the file's folder is remembered for the
// next dialog of the same role.
std::optional<std::filesystem::path> QtFileChooser::chosen(FileRole role, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    std::filesystem::path path(name.toStdString());
    folders_[static_cast<int>(role)] = QString::fromStdString(path.parent_path().string());
    return path;
}

std::optional<std::filesystem::path> QtFileChooser::chooseProgram(std::string_view title,
                                                                  std::string_view filter) {
    // A preset goes through choose, which uses the preset once and clears it.
    if (preset) return choose(FileRole::Program, filter);
    const QString name = QFileDialog::getOpenFileName(
        parent_, QString::fromUtf8(title.data(), static_cast<int>(title.size())),
        folder(FileRole::Program), qtFilter(filter));
    return chosen(FileRole::Program, name);
}

Status QtProgramLauncher::start(const LaunchCommand& command) {
    QStringList arguments;
    for (const std::string& a : command.arguments) arguments << QString::fromStdString(a);
    const QString program = QString::fromStdString(command.program.string());
    // The program runs detached: nothing waits for it. A failed start reports CannotOpen with the
    // program's path.
    if (!QProcess::startDetached(program, arguments))
        return Status(StatusCode::CannotOpen).with(command.program.string());
    return {};
}

namespace {
// Keys take the form "section/key".
QString settingsKey(std::string_view section, std::string_view key) {
    return QString::fromUtf8(section.data(), int(section.size())) + '/' +
           QString::fromUtf8(key.data(), int(key.size()));
}
}  // namespace

std::optional<std::string> QtSettings::getString(std::string_view section,
                                                 std::string_view key) const {
    QVariant v = store_.value(settingsKey(section, key));
    // A key that was never stored gives nullopt, not an empty string.
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

void QtSettings::setString(std::string_view section, std::string_view key, std::string_view value) {
    store_.setValue(settingsKey(section, key), QString::fromUtf8(value.data(), int(value.size())));
}

std::optional<int64_t> QtSettings::getInt(std::string_view section, std::string_view key) const {
    QVariant v = store_.value(settingsKey(section, key));
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A missing value, or one that cannot be read as a whole number, gives nullopt.
    if (!v.isValid() || !ok) return std::nullopt;
    return static_cast<int64_t>(n);
}

void QtSettings::setInt(std::string_view section, std::string_view key, int64_t value) {
    store_.setValue(settingsKey(section, key), static_cast<qlonglong>(value));
}

}  // namespace orv::gui
