/*
 * Runs the main window, which holds an MDI area of document windows and turns menu, toolbar,
 * hotkey and pointer input into commands. Menus come from the language's menu tree and toolbars
 * from the layout tables. Both share one QAction per command id, kept in actions_. Each command
 * goes through dispatchIn: it builds a CommandContext from the active window's document and view,
 * the dialog, message and file sources and the interaction, runs the row, then redraws according
 * to the row's scope. Window-scope rows (windows, dialogs, toolbars, settings) are handlers
 * installed on a copy of the core command table. Commands the interaction posts run after the
 * current command or pointer event, and updateActions then refreshes enabled and checked states
 * and the loft bar.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <map>
#include <utility>

#include "app/command_table.h"
#include "app/commands/helpers.h"
#include "app/config.h"
#include "app/render_commands.h"
#include "base/file_io.h"
#include "base/language.h"
#include "base/ui_strings.h"
#include "gui/app_context.h"
#include "gui/database_dialog.h"
#include "gui/document_window.h"
#include "gui/hotkeys_dialog.h"
#include "gui/icons.h"
#include "gui/layers_dialog.h"
#include "gui/loft_bar.h"
#include "gui/progress_window.h"
#include "gui/qt_platform.h"
#include "gui/slice_window.h"
#include "gui/view_widget.h"
#include "model/design_file.h"
#include "ops/sweep_ops.h"
#include "view/layouts.h"

namespace orv::gui {

namespace {

// Longest the recent-files list may grow. The menu labels its entries with mnemonics (i + 1) % 10,
// so ten entries get the digits 1 to 9 and then 0.
constexpr int kMaxRecent = 10;

// Unpacks a colour with red in the low byte, green in the next and blue in the third. For example,
// 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. The Colours handler packs custom colours
// back the same way.
QRgb qtRgb(uint32_t packed) {
    return qRgb(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
}

// The same text is also each toolbar's object name. Docking, retitling and the toggle handlers
// find the bar again with findChild on it, so it must give the same text each time.
QString toolbarName(const ToolbarLayout& layout) {
    return QString::fromUtf8(uiText(layout.titleId).data());
}

}  // namespace

MainWindow::MainWindow(AppContext& app) : app_(app) {
    // The interaction is built before the dialog source and the hooks below, which all hold it.
    // app_.interaction exposes it to the rest of the program until the destructor clears it.
    interaction_ = std::make_unique<Interaction>(*this);
    interaction_->setLayers(&app_.layers);
    app_.interaction = interaction_.get();
    // Called after pointer input has been handled, so the active window's title and every action's
    // enabled state reflect what the event did.
    app_.afterPointer = [this] {
        // Operations post commands to end themselves; they run once the event is over.
        for (CommandId id : interaction_->takePostedCommands()) runCommand(id);
        if (DocumentWindow* w = activeDocument()) w->setWindowTitle(w->title());
        updateActions();
    };
    setWindowTitle("Orivanta");
    setAcceptDrops(true);
    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(mdi_);
    dialogs_ = std::make_unique<QtDialogSource>(this);
    dialogs_->interaction = interaction_.get();
    dialogs_->materialDirectory = [this] { return app_.materialDirectory(); };
    // While a modeless dialog waits, menus and toolbars are disabled. app_.dialogOpen also makes
    // runCommand, closeEvent and dropEvent refuse until the dialog closes.
    dialogs_->modelessState = [this](bool open) {
        app_.dialogOpen = open;
        menuBar()->setEnabled(!open);
        for (QToolBar* t : findChildren<QToolBar*>()) t->setEnabled(!open);
    };
    // Values edited live in a dialog show at once: every document window is drawn again, not only
    // the active one.
    dialogs_->valuesChanged = [this] {
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* d = qobject_cast<DocumentWindow*>(s->widget())) d->redrawAll();
    };
    messages_ = std::make_unique<QtMessageSink>(this);
    chooser_ = std::make_unique<QtFileChooser>(this);
    launcher_ = std::make_unique<QtProgramLauncher>();
    handOff_.places = HandOffPlaces::system(app_.programDirectory);
    handOff_.launcher = launcher_.get();
    // A design open in one window is not opened again into a second, independent copy whose
    // saves would overwrite each other: its window comes forward.
    chooser_->shownAlready = [this](const std::filesystem::path& path) {
        // A path with no identity, for example one that does not exist, never matches. Windows
        // whose design has no path yet are skipped. A match is left in broughtForward_ for
        // openDesignWindow to activate after Open gives up.
        const auto wanted = fileIdentity(path);
        if (!wanted) return false;
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* d = qobject_cast<DocumentWindow*>(s->widget());
                d && !d->document().path.empty() && fileIdentity(d->document().path) == wanted) {
                broughtForward_ = s;
                return true;
            }
        return false;
    };
    registerWindowCommands();
    // While a repeating toolbar button is held, the timer asks repeat_ every 10 ms, given the
    // elapsed milliseconds and the shared camera, whether the held command should run again.
    repeatClock_.start();
    repeatTimer_ = new QTimer(this);
    repeatTimer_->setInterval(10);
    connect(repeatTimer_, &QTimer::timeout, this, [this] {
        if (heldCommand_ != CommandId::None && repeat_.poll(repeatClock_.elapsed(), app_.camera))
            runCommand(heldCommand_);
    });
    // Menus come first: they create the actions that toolbar buttons reuse, and a button whose
    // command has no menu action is left out.
    buildMenus();
    buildToolbars();
    retitleToolbars();
    prompt_ = "Ready";
    statusBar()->showMessage(prompt_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateActions(); });
    updateRecentFiles();
    updateActions();
    resize(1280, 860);
    // The filter is installed application-wide so a Tab press can reach the view under the pointer
    // whichever widget has the focus.
    qApp->installEventFilter(this);
}

bool MainWindow::event(QEvent* e) {
    // A menu item or toolbar button shows its status text while hovered; leaving it brings
    // back the running operation's prompt instead of an empty line.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        statusBar()->showMessage(tip.isEmpty() ? prompt_ : tip);
        return true;
    }
    return QMainWindow::event(e);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // Only a bare Tab (the keypad flag aside), while this window is the active one, is redirected.
    // Every other event passes through untouched.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Tab || (k->modifiers() & ~Qt::KeypadModifier) ||
        QApplication::activeWindow() != this)
        return false;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    ViewWidget* view = nullptr;
    // The pointer may sit on a child of the view, so the search climbs parents until it meets a
    // ViewWidget.
    for (QWidget* w = under; w && !view; w = w->parentWidget()) view = qobject_cast<ViewWidget*>(w);
    // The view under the pointer takes Tab itself when it has the focus.
    if (!view || watched == view) return false;
    // Auto-repeated Tabs are swallowed without being passed on, so the view sees one press and one
    // release for each stroke.
    if (!k->isAutoRepeat()) view->tabKey(e->type() == QEvent::KeyPress);
    return true;
}

void MainWindow::showSlices() {
    // The slice viewer is made once and kept. Its overlay hook draws only while it is visible, and
    // closing it redraws every view so the overlay disappears.
    if (!sliceViewer_) {
        sliceViewer_ = new SliceWindow(app_.memory.sliceViewer, this, [this] {
            for (QMdiSubWindow* s : mdi_->subWindowList())
                if (auto* d = qobject_cast<DocumentWindow*>(s->widget())) d->redrawAll();
        });
        app_.viewOverlay = [this](LineRenderer& r) {
            if (sliceViewer_ && sliceViewer_->isVisible()) sliceViewer_->draw(r);
        };
        connect(sliceViewer_, &QDialog::finished, this, [this] {
            for (QMdiSubWindow* s : mdi_->subWindowList())
                if (auto* d = qobject_cast<DocumentWindow*>(s->widget())) d->redrawAll();
        });
    }
    sliceViewer_->refresh();
    sliceViewer_->show();
    sliceViewer_->raise();
}

MainWindow::~MainWindow() {
    // The running command ends first, while its views still exist. The overlay and the app context
    // hooks are then cleared so nothing calls into this window after it is gone.
    interaction_->endCommand();
    app_.viewOverlay = nullptr;
    for (QMdiSubWindow* s : mdi_->subWindowList()) delete s;
    app_.interaction = nullptr;
    app_.afterPointer = nullptr;
}

void MainWindow::showStatus(std::string_view text) {
    // The prompt is kept as well as shown, so event() can put it back once a hovered item's status
    // tip is gone.
    prompt_ = QString::fromUtf8(text.data(), int(text.size()));
    statusBar()->showMessage(prompt_);
}

void MainWindow::message(std::string_view text) {
    messages_->message(text);
}

std::string MainWindow::text(int id) {
    return std::string(app_.strings.text(id));
}

// Several windows can show one document, so the views of all of them are collected, not just the
// active window's.
std::vector<OperationView*> MainWindow::viewsOf(Document& doc) {
    std::vector<OperationView*> out;
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (auto* d = qobject_cast<DocumentWindow*>(s->widget()); d && &d->document() == &doc)
            for (ViewWidget* v : d->views()) out.push_back(v);
    return out;
}

void MainWindow::buildMenus() {
    // recentMenu_ is cleared because its old menu goes with the menu bar. addMenu makes a new one
    // if the tree has a RecentFiles item. actions_ is kept, so connections and toolbar buttons
    // survive a language change and only their texts are reset.
    menuBar()->clear();
    recentMenu_ = nullptr;
    MenuNode menu = buildLanguageMenu(app_.languageInUse());
    addAfterBuildItems(
        menu, [this](int n) { return std::string(app_.strings.text(n)); },
        handOffMenuCommands(app_.config.words));
    for (const MenuNode& top : menu.children) {
        QMenu* m = menuBar()->addMenu(QString::fromStdString(top.text));
        addMenu(m, top);
    }
    applyHotkeys();
}

void MainWindow::applyHotkeys() {
    // A key bound to several commands (files and the dialog allow it) goes to the first of
    // them that the menus can run, as in an accelerator table; Qt would run none of them.
    QHash<QString, int> taker;
    for (const HotkeyRecord& r : app_.hotkeys.records())
        if (const QString key = keySequence(r).toString();
            !key.isEmpty() && !taker.contains(key) && actions_.contains(r.command))
            taker.insert(key, r.command);
    // Suppose two records bind Ctrl+O, to commands 5 and 9, both with actions, and the one for 5
    // comes first. taker maps Ctrl+O to 5, so for command 9 taker.value returns 5 and its shortcut
    // is cleared. A command with no binding has an empty key that taker never holds, so the
    // default keeps it unchanged.
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        const HotkeyRecord* r = app_.hotkeys.find(it.key());
        const std::string hotkey = r ? hotkeyText(*r) : std::string{};
        QKeySequence shortcut = r ? keySequence(*r) : QKeySequence();
        if (taker.value(shortcut.toString(), it.key()) != it.key()) shortcut = {};
        it.value()->setShortcut(shortcut);
        it.value()->setText(
            QString::fromStdString(decoratedMenuText(it.value()->text().toStdString(), hotkey)));
    }
}

std::vector<std::pair<int, std::string>> MainWindow::menuCommands() const {
    std::vector<std::pair<int, std::string>> out;
    MenuNode menu = buildLanguageMenu(app_.languageInUse());
    // A name used by several items ("Open", "Transform", "Up") is shown with the menus it sits
    // in ("Curve > Open", "View > Pan View > Up"): the Hotkeys dialog lists every command in
    // one list, where the name alone would not say which command a line binds.
    std::vector<std::string> paths;
    std::function<void(const MenuNode&, const std::string&)> walk = [&](const MenuNode& n,
                                                                        const std::string& path) {
        for (const MenuNode& c : n.children) {
            // The RecentFiles item only marks where the recent-files submenu goes, so it is not
            // offered for a binding.
            if (c.kind == MenuNode::Kind::Item && c.command != toInt(CommandId::RecentFiles)) {
                out.emplace_back(c.command, c.text);
                paths.push_back(path + c.text);
            }
            if (c.kind == MenuNode::Kind::Popup) walk(c, path + c.text + " > ");
        }
    };
    walk(menu, {});
    std::map<std::string, int> uses;
    // Names are counted without their mnemonic markers, so items that differ only in where the &
    // sits count as the same name. paths runs parallel to out, index for index.
    for (const auto& item : out) ++uses[stripMnemonic(item.second)];
    for (size_t i = 0; i < out.size(); ++i)
        if (uses[stripMnemonic(out[i].second)] > 1) out[i].second = paths[i];
    return out;
}

void MainWindow::editHotkeys() {
    HotkeysDialog dialog(app_.hotkeys, menuCommands(), app_.strings, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The edited bindings take effect at once. If writing the file fails, only a warning is shown
    // and the new bindings stay in use for this run.
    app_.hotkeys = dialog.edited();
    applyHotkeys();
    const Status s = writeHotkeyFile(app_.programDirectory / "hotkeys", app_.hotkeys.records());
    if (!s.ok())
        QMessageBox::warning(this, "Orivanta", QString::fromStdString(s.message(app_.strings)));
}

void MainWindow::addMenu(QMenu* into, const MenuNode& node) {
    for (const MenuNode& child : node.children) {
        switch (child.kind) {
            case MenuNode::Kind::Separator:
                into->addSeparator();
                break;
            case MenuNode::Kind::Popup:
                addMenu(into->addMenu(QString::fromStdString(child.text)), child);
                break;
            case MenuNode::Kind::Item: {
                if (child.command == toInt(CommandId::RecentFiles)) {
                    // The RecentFiles placeholder becomes an empty submenu that updateRecentFiles
                    // fills.
                    recentMenu_ = into->addMenu("Recent &Files");
                    break;
                }
                int id = child.command;
                // An action found here is reused, so one QAction per command serves the menus and
                // toolbars and keeps its connections across menu rebuilds.
                QAction* a = actions_.value(id, nullptr);
                if (!a) {
                    a = new QAction(this);
                    a->setData(id);
                    connect(a, &QAction::triggered, this, [this, id] {
                        const auto command = static_cast<CommandId>(id);
                        // While a repeating button is held, its own trigger at release is ignored,
                        // because the press already ran the command.
                        if (swallowTrigger_ == command) return;
                        runCommand(command);
                    });
                    actions_.insert(id, a);
                }
                a->setText(QString::fromStdString(child.text));
                // Status and tool tips come from the string table; the menu text stands in
                // where the table has none.
                std::string_view status = app_.strings.statusText(id);
                std::string_view tip = app_.strings.toolTip(id);
                std::string fallback = stripMnemonic(child.text);
                a->setStatusTip(
                    QString::fromStdString(status.empty() ? fallback : std::string(status)));
                a->setToolTip(QString::fromStdString(tip.empty() ? fallback : std::string(tip)));
                into->addAction(a);
                break;
            }
        }
    }
}

void MainWindow::buildToolbars() {
    for (const ToolbarLayout& layout : toolbarLayouts()) {
        QToolBar* bar = addToolBar(toolbarName(layout));
        bar->setObjectName(toolbarName(layout));
        bar->setIconSize(QSize(24, 24));
        for (CommandId id : layout.buttons) {
            if (id == CommandId::None) {
                bar->addSeparator();
                continue;
            }
            QAction* a = actions_.value(toInt(id));
            // A toolbar entry whose command has no menu action gets no button.
            if (!a) continue;
            a->setIcon(commandIcon(id));
            bar->addAction(a);
            if (layout.repeats) {
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                if (!button) continue;
                // The command runs at the press and again while held. The button triggers its
                // action as the hold ends (before it reports the release): that run has
                // happened already.
                connect(button, &QToolButton::pressed, this, [this, id] {
                    repeat_.press(repeatClock_.elapsed(), app_.camera);
                    heldCommand_ = id;
                    swallowTrigger_ = id;
                    repeatTimer_->start();
                    runCommand(id);
                });
                connect(button, &QToolButton::released, this, [this] {
                    repeat_.release();
                    repeatTimer_->stop();
                    heldCommand_ = CommandId::None;
                    swallowTrigger_ = CommandId::None;
                });
            }
        }
    }
    dockToolbars();
}

void MainWindow::dockToolbars() {
    for (const ToolbarDock& dock : toolbarDocking()) {
        const ToolbarLayout* layout = toolbarFor(dock.toggle);
        QToolBar* bar = layout ? findChild<QToolBar*>(toolbarName(*layout)) : nullptr;
        if (!bar) continue;
        // Any edge other than top or left docks on the right.
        const Qt::ToolBarArea area = dock.edge == ToolbarEdge::Top    ? Qt::TopToolBarArea
                                     : dock.edge == ToolbarEdge::Left ? Qt::LeftToolBarArea
                                                                      : Qt::RightToolBarArea;
        // Taken out and added again, so the order along the edge is the table's even for a
        // toolbar that was floating or dragged elsewhere.
        removeToolBar(bar);
        addToolBar(area, bar);
        bar->show();
    }
}

DocumentWindow* MainWindow::activeDocument() const {
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    // With no active subwindow, for example while focus is outside the MDI area, the last one in
    // the list, the most recently created, stands in.
    if (!sub && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
    return sub ? qobject_cast<DocumentWindow*>(sub->widget()) : nullptr;
}

std::vector<DocumentWindow*> MainWindow::windowsOn(const Document& doc) const {
    std::vector<DocumentWindow*> out;
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (auto* d = qobject_cast<DocumentWindow*>(s->widget());
            d && !d->closed() && &d->document() == &doc)
            out.push_back(d);
    return out;
}

DocumentWindow* MainWindow::newDocument(std::shared_ptr<Document> shared) {
    // Called without a document, a window gets a new empty design. With one, the window shares the
    // existing document with the windows already on it.
    if (!shared) shared = std::make_shared<Document>(app_.gems);
    auto* w = new DocumentWindow(app_, std::move(shared));
    w->save = [this, w] { return saveDocument(*w, false); };
    w->shownElsewhere = [this, w] {
        // An open window is in the list itself, so more than one means another window shows the
        // design. A closed window is not listed, so any entry does. For example, two open windows
        // give 2 > 1, which is true.
        return windowsOn(w->document()).size() > (w->closed() ? 0 : 1);
    };
    // Numbered in the order the windows opened, among those still open.
    w->windowNumber = [this, w] {
        const std::vector<DocumentWindow*> open = windowsOn(w->document());
        const auto at = std::find(open.begin(), open.end(), w);
        return open.size() > 1 && at != open.end() ? int(at - open.begin()) + 1 : 0;
    };
    // When one window closes, the others on its design are retitled, since their numbers shift.
    w->closing = [this, w] {
        for (DocumentWindow* d : windowsOn(w->document())) d->setWindowTitle(d->title());
    };
    QMdiSubWindow* sub = mdi_->addSubWindow(w);
    connect(w, &DocumentWindow::documentChanged, this, [this, w] {
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* d = qobject_cast<DocumentWindow*>(s->widget());
                d && &d->document() == &w->document()) {
                d->setWindowTitle(d->title());
                // The other windows' panes keep pictures of the design as it was: they are
                // drawn again, not just shown again.
                if (d != w)
                    for (ViewWidget* v : d->views()) v->requestRedraw();
            }
        updateActions();
    });
    // A new window changes the numbering, so every window on the design is retitled.
    for (DocumentWindow* d : windowsOn(w->document())) d->setWindowTitle(d->title());
    // Picking is what the mouse does until a command says otherwise.
    interaction_->setCurrentView(w->activeView());
    if (!interaction_->defaultOperation()) interaction_->startPicking(PickMode::Objects);
    sub->resize(900, 640);
    sub->show();
    sub->showMaximized();
    return w;
}

bool MainWindow::openFile(const std::filesystem::path& path) {
    // The preset path is what the chooser hands Open, so no file dialog is shown. A cancelled open
    // raises no message.
    chooser_->preset = path;
    Status r = openDesignWindow();
    if (!r.ok() && !r.isCancelled())
        QMessageBox::warning(this, "Orivanta",
                             QString::fromStdString(path.string()) + ": " +
                                 QString::fromStdString(r.message(app_.strings)));
    return r.ok();
}

Status MainWindow::openDesignWindow() {
    DocumentWindow* w = activeDocument();
    // The active window is reused only when it holds an untouched, empty and unnamed design.
    // Anything else gets a new window.
    const bool fresh = !w || w->document().modified || !w->document().objects().empty() ||
                       !w->document().path.empty();
    if (fresh) w = newDocument();
    // The core's own Open reads the file; this window's row only chose where it goes.
    broughtForward_ = nullptr;
    // Open goes through coreCommands() because commands_ maps Open to this very function, which
    // would call itself again.
    Status r = dispatchIn(w, CommandId::Open, coreCommands());
    if (!r.ok()) {
        // A window made just for this open is closed again when the open fails.
        if (fresh) {
            for (QMdiSubWindow* s : mdi_->subWindowList())
                if (s->widget() == w) s->close();
        }
        // If the file was already open elsewhere, that window is activated and success is
        // returned, so no error is shown.
        if (QMdiSubWindow* shown = std::exchange(broughtForward_, nullptr)) {
            mdi_->setActiveSubWindow(shown);
            return {};
        }
        return r;
    }
    updateRecentFiles(w->document().path);
    for (ViewWidget* v : w->views()) v->zoomAll();
    w->redrawAll();
    return r;
}

bool MainWindow::saveDocument(DocumentWindow& w, bool askName) {
    // A failure or cancellation returns false to the window's save hook, with a warning only when
    // the user did not cancel.
    Status r = dispatchIn(&w, askName ? CommandId::SaveAs : CommandId::Save, commands_);
    if (!r.ok()) {
        if (!r.isCancelled())
            QMessageBox::warning(this, "Orivanta", QString::fromStdString(r.message(app_.strings)));
        return false;
    }
    updateRecentFiles(w.document().path);
    w.redrawAll();
    return true;
}

void MainWindow::updateRecentFiles(const std::filesystem::path& opened) {
    QStringList files = app_.settings.value("Recent/Files").toStringList();
    // With no path given, the list is only read and the menu rebuilt. Otherwise the absolute path
    // moves to the front without duplicates. For example, opening the third entry again makes it
    // the first, and an eleventh distinct file pushes out the oldest.
    if (!opened.empty()) {
        QString p = QFileInfo(QString::fromStdString(opened.string())).absoluteFilePath();
        files.removeAll(p);
        files.prepend(p);
        while (files.size() > kMaxRecent) files.removeLast();
        app_.settings.setValue("Recent/Files", files);
    }
    if (!recentMenu_) return;
    recentMenu_->clear();
    for (int i = 0; i < files.size(); ++i) {
        QString f = files[i];
        QAction* a = recentMenu_->addAction(
            QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(f).fileName()));
        a->setStatusTip(f);
        connect(a, &QAction::triggered, this, [this, f] { openFile(f.toStdString()); });
    }
    recentMenu_->setEnabled(!files.isEmpty());
}

CommandState MainWindow::commandState() const {
    DocumentWindow* w = activeDocument();
    ViewWidget* view = w ? w->activeView() : nullptr;
    return {w ? &w->document() : nullptr, view ? &view->camera() : nullptr, interaction_.get()};
}

void MainWindow::updateActions() {
    const CommandState state = commandState();
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        const auto id = static_cast<CommandId>(it.key());
        const CommandRow* row = commands_.find(id);
        it.value()->setEnabled(commands_.enabled(id, state));
        // Only rows that carry a mark get a check box, so other actions never show a tick.
        it.value()->setCheckable(row && row->mark != CommandMark::None);
        it.value()->setChecked(commands_.checked(id, state));
    }
    if (DocumentWindow* w = activeDocument()) setWindowTitle("Orivanta - " + w->title());
    // The loft bar follows the loft: shown while it runs, updated after every pick.
    if (!loftBar_ && runningLoft(*interaction_))
        loftBar_ = new LoftBar(this, *interaction_, [this] { runCommand(CommandId::Pick); });
    if (loftBar_) loftBar_->sync();
}

Status MainWindow::dispatchToActive(CommandId command) {
    return dispatchIn(activeDocument(), command, commands_);
}

Status MainWindow::dispatchIn(DocumentWindow* w, CommandId command, const CommandRegistry& rows) {
    ViewWidget* view = w ? w->activeView() : nullptr;
    const CommandRow* row = rows.find(command);
    // Only the rows that say so run without a design; the others would act on nothing.
    const CommandState state{w ? &w->document() : nullptr, view ? &view->camera() : nullptr,
                             interaction_.get()};
    // Only rows with a run function are checked against the current state. A disabled one is
    // refused before any context is built.
    if (row && row->run && !rows.enabled(command, state))
        return Status::failed(StatusCode::NothingToDo, msg::kNoDesignOpen);
    // With no window, a spare empty design stands in for rows that may run without one.
    Document& doc = w ? w->document() : noDesign_;
    // The current layer is copied into the design before every command, so new objects land on the
    // layer chosen in the layers dialog.
    doc.currentLayer = app_.layers.current();
    CommandContext ctx{doc,        view ? view->camera().axes() : ViewAxes{},
                       *dialogs_,  *messages_,
                       *chooser_,  store_,
                       app_.memory};
    ctx.exportOptions.layerOn = app_.layers.visibleLayers();
    ctx.interaction = interaction_.get();
    ctx.commands = &rows;
    // Document commands read the active view too (a render shows what it shows); only the
    // view commands change it.
    if (view) ctx.camera = &view->camera();
    // The shared camera goes only to view-scope rows, the ones that change the view.
    if (view && row && row->scope == CommandScope::View) ctx.cameraShared = &app_.camera;
    ctx.materialDirectory = app_.materialDirectory();  // the configured one, or the shipped set
    handOff_.words = app_.config.words;
    ctx.handOff = &handOff_;
    ctx.configWords = &app_.config.words;
    ctx.showFile = [](const std::filesystem::path& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    };
    // Long work shows the progress window at its first report; quick commands never do.
    QString task = QString::fromStdString(menuPath(mainMenu(), toInt(command))).remove('&');
    ProgressWindow progress(this, task.section('/', -1));
    ctx.progress = &progress;
    Status r = dispatchCommand(command, ctx);
    // With no window, or a command the table does not know, no redraw follows.
    if (!w || !row) return r;
    switch (row->scope) {
        case CommandScope::View:
            if (ctx.viewResponse.captionChanged) w->redrawAll();
            // A direction chosen for the view it already shows, or anew: that view alone.
            if (ctx.viewResponse.maximize) w->showOnly(view);
            view->requestRedraw();
            break;
        case CommandScope::Document:
        case CommandScope::Interaction:
            // Commands posted by a document or interaction command run before the redraw, so the
            // picture shows their effect too.
            for (CommandId id : interaction_->takePostedCommands()) runCommand(id);
            w->redrawAll();
            break;
        case CommandScope::Window:
            break;
    }
    return r;
}

void MainWindow::runCommand(int command) {
    runCommand(static_cast<CommandId>(command));
}

void MainWindow::runCommand(CommandId command) {
    // Hotkeys still fire while a dialog waits beside the views; its command comes first.
    if (app_.dialogOpen) {
        statusBar()->showMessage("Finish or cancel the open dialog first", 3000);
        return;
    }
    // The interaction is pointed at the active view before every command, since the user may have
    // switched views since the last one.
    if (DocumentWindow* w = activeDocument()) interaction_->setCurrentView(w->activeView());
    const CommandRow* row = commands_.find(command);
    // A view command with no window to act on gets a short status note instead of an error box.
    if (row && row->scope == CommandScope::View && !activeDocument()) {
        statusBar()->showMessage("Nothing to show", 2000);
        updateActions();
        return;
    }
    Status r = dispatchToActive(command);
    if (r.ok()) {
        // These commands can give the design a path, so the recent-files list is refreshed after
        // they succeed.
        if (command == CommandId::Insert || command == CommandId::Save ||
            command == CommandId::SaveAs)
            if (DocumentWindow* w = activeDocument()) updateRecentFiles(w->document().path);
    } else if (!r.isCancelled()) {
        QMessageBox::information(this, "Orivanta", QString::fromStdString(r.message(app_.strings)));
    }
    updateActions();
}

// The rows of window scope are carried out here: windows, dialogs and toolbars.
void MainWindow::registerWindowCommands() {
    using C = CommandId;
    // The window starts from a copy of the core table, and the calls below replace entries in that
    // copy only. The core table itself still holds the original handlers, which openDesignWindow
    // relies on.
    commands_ = coreCommands();
    // set wraps actions that cannot fail: the context is ignored and success is always returned.
    auto set = [this](C id, std::function<void()> f) {
        commands_.setHandler(id, [f = std::move(f)](CommandContext&) {
            f();
            return Status{};
        });
    };
    auto redrawEverything = [this] {
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* d = qobject_cast<DocumentWindow*>(s->widget())) d->redrawAll();
    };
    set(C::New, [this] { newDocument(); });
    // A design opens in a window of its own unless the active one is still empty.
    commands_.setHandler(C::Open, [this](CommandContext&) { return openDesignWindow(); });
    set(C::Exit, [this] { close(); });
    set(C::About, [this] {
        QMessageBox::about(this, "About Orivanta",
                           "Orivanta\nA 3D modeller for jewellery designers.");
    });
    set(C::Language, [this] { chooseLanguage(); });
    set(C::ObjectLayers, [this] { editLayers(); });
    set(C::Hotkeys, [this] { editHotkeys(); });
    commands_.setHandler(C::Colours, [this, redrawEverything](CommandContext&) {
        DisplayColours& now = app_.display.colours;
        ColourSettings args{now.back, now.axis, now.grid, now.pick};
        DialogRequest request =
            commands::dialogFor(toInt(C::Colours), std::string(app_.strings.text(30300)), args);
        // The extra dialog button resets args in place to the default colours. Nothing is applied
        // until the dialog is accepted.
        request.actions.emplace_back(std::string(app_.strings.text(4)), [&args] {
            const DisplayColours defaults;
            args = {defaults.back, defaults.axis, defaults.grid, defaults.pick};
        });
        Status error;
        // The chooser shows the profile's custom colours and they are kept from it.
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(
                i, QColor::fromRgb(qtRgb(app_.config.customColours[size_t(i)])));
        const Gathered g = dialogs_->gather(request, error);
        for (int i = 0; i < 16; ++i) {
            const QColor c = QColorDialog::customColor(i);
            app_.config.customColours[size_t(i)] =
                uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
        }
        // A cancelled dialog leaves the display colours as they were.
        if (g != Gathered::Ok) return Status::cancelled();
        now.back = args.back;
        now.axis = args.axis;
        now.grid = args.grid;
        now.pick = args.pick;
        redrawEverything();
        return Status{};
    });
    commands_.setHandler(C::Directories, [this](CommandContext&) {
        DirectorySettings args{app_.config.databaseDir, app_.config.materialDir};
        DialogRequest request =
            commands::dialogFor(toInt(C::Directories), std::string(app_.strings.text(33700)), args);
        Status error;
        if (dialogs_->gather(request, error) != Gathered::Ok) return Status::cancelled();
        // Only the stored settings change here. Nothing is reloaded from the new directories in
        // this handler.
        app_.config.databaseDir = args.database;
        app_.config.materialDir = args.material;
        return Status{};
    });
    // The chosen design joins the active one; picking follows, as after any insert.
    commands_.setHandler(C::Database, [this](CommandContext& c) {
        if (!previews_)
            previews_ =
                std::make_unique<DatabasePreviews>(app_.previewCache, app_.materialDirectory());
        DatabaseDialog dialog(app_.databaseDirectory(), *previews_, app_.strings, this);
        if (dialog.exec() != QDialog::Accepted) return Status::cancelled();
        // Pick is only queued here. It runs when the posted commands are next taken, after this
        // handler has returned.
        if (c.interaction) c.interaction->postCommand(C::Pick);
        return insertFromDatabase(c.doc, dialog.chosenFolder(), dialog.chosenName());
    });
    set(C::ShowSlices, [this] { showSlices(); });
    for (const ToolbarLayout& layout : toolbarLayouts()) {
        const QString name = toolbarName(layout);
        commands_.setHandler(
            layout.toggle,
            [this, name](CommandContext&) {
                if (QToolBar* t = findChild<QToolBar*>(name)) t->setVisible(!t->isVisible());
                return Status{};
            },
            [this, name](const CommandState&) {
                QToolBar* t = findChild<QToolBar*>(name);
                return t && t->isVisible();
            });
    }
    set(C::ResetToolbars, [this] { dockToolbars(); });
    set(C::NewView, [this] {
        // Another window on the same design, looking the way the active view does.
        DocumentWindow* w = activeDocument();
        if (!w) return;
        // The new window shares the document itself, so edits in either window show in both. Only
        // the camera is copied.
        DocumentWindow* copy = newDocument(w->sharedDocument());
        ViewWidget* v = copy->activeView();
        v->camera() = w->activeView()->camera();
        v->update();
    });
    set(C::GridSettings, [this, redrawEverything] {
        bool ok = false;
        // The spacing must lie between 0 and 10000 with three decimals. Cancelling leaves the grid
        // unchanged.
        double spacing = QInputDialog::getDouble(this, "Grid Setting", "Grid spacing (0: no grid)",
                                                 app_.display.gridSpacing, 0.0, 10000.0, 3, &ok);
        if (!ok) return;
        app_.display.gridSpacing = static_cast<float>(spacing);
        redrawEverything();
    });
    set(C::Background, [this, redrawEverything] {
        // Background image: choose one (or none) for the wire-frame views.
        QString f = QFileDialog::getOpenFileName(
            this, "Background Image", {}, "Images (*.bmp *.jpg *.jpeg *.png);;All Files (*)");
        // Cancelling the file dialog turns the background off. An image that cannot be read leaves
        // the previous background and its on or off state as they were.
        if (f.isEmpty()) {
            app_.showBackground = false;
        } else {
            QImage image(f);
            if (image.isNull()) {
                QMessageBox::warning(this, "Background Image",
                                     QString::fromUtf8(uiText(msg::kCannotOpen).data()));
                return;
            }
            app_.backgroundImage = image;
            app_.showBackground = true;
        }
        redrawEverything();
    });
    set(C::Calibrate, [this] {
        bool ok = false;
        double z = QInputDialog::getDouble(this, "Calibrate", "Zoom of 1 : 1",
                                           app_.camera.calibrationZoom, 0.0001, 1000.0, 4, &ok);
        // Only an accepted value between 0.0001 and 1000 replaces the calibration zoom.
        if (ok) app_.camera.calibrationZoom = static_cast<float>(z);
    });
    for (C id : {C::FourViewsFront, C::FourViewsBack, C::FrontAndRight, C::FrontAndTop})
        set(id, [this, id] {
            DocumentWindow* w = activeDocument();
            // When arrange returns false, the window and its views stay as they were. After a new
            // arrangement every view is fitted to the design and the interaction follows the new
            // active view.
            if (!w || !w->arrange(id)) return;
            for (ViewWidget* v : w->views()) v->zoomAll();
            interaction_->setCurrentView(w->activeView());
        });
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The application is not closed while a dialog waits for input.
    if (app_.dialogOpen) {
        e->ignore();
        return;
    }
    mdi_->closeAllSubWindows();
    // Any window that refused to close, for example one whose save was cancelled, keeps the
    // application open. Settings are saved only on a real close.
    if (!mdi_->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    app_.saveSettings();
    e->accept();
}

void MainWindow::chooseLanguage() {
    if (app_.language) {
        // With a language in use the command is "Change to English".
        (void)app_.useLanguage({});
    } else {
        std::vector<LanguageChoice> choices = languageChoices(app_.programDirectory);
        if (choices.empty()) {
            QMessageBox::information(this, "Choose Language",
                                     "There are no language files (*.str) in " +
                                         QString::fromStdString(app_.programDirectory.string()));
            return;
        }
        QStringList names;
        for (const auto& c : choices) names << QString::fromStdString(c.languageName);
        bool ok = false;
        QString chosen =
            QInputDialog::getItem(this, "Choose Language", "Language", names, 0, false, &ok);
        if (!ok) return;
        // The list is not editable, so the chosen text is one of the names and indexOf finds it.
        // With duplicate names, the first match is used.
        const LanguageChoice& c = choices[static_cast<size_t>(names.indexOf(chosen))];
        if (Status s = app_.useLanguage(c.fileName); !s.ok()) {
            QMessageBox::warning(this, "Choose Language", QString::fromStdString(s.message()));
            return;
        }
    }
    // After a language change the menus, toolbar titles, recent-files menu and action states are
    // rebuilt, and the choice is saved.
    buildMenus();
    retitleToolbars();
    updateRecentFiles();
    updateActions();
    app_.saveSettings();
}

void MainWindow::retitleToolbars() {
    for (const ToolbarLayout& layout : toolbarLayouts()) {
        if (QToolBar* t = findChild<QToolBar*>(toolbarName(layout))) {
            std::string_view title = app_.strings.text(layout.titleId);
            // A string table with no title for a toolbar leaves its current title in place.
            if (!title.empty())
                t->setWindowTitle(QString::fromUtf8(title.data(), int(title.size())));
        }
    }
}

void MainWindow::editLayers() {
    LayersDialog dialog(app_.layers, this);
    if (dialog.exec() != QDialog::Accepted) return;
    DocumentWindow* active = activeDocument();
    std::vector<Document*> others;
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (auto* d = qobject_cast<DocumentWindow*>(s->widget()); d && d != active)
            others.push_back(&d->document());
    // With a window open, the edited layers are applied through the active design and every other
    // open design. Without one, they are only stored after normalising.
    if (active) {
        applyLayerDialog(app_.layers, dialog.edited(), dialog.changePicked(), active->document(),
                         others);
    } else {
        app_.layers = dialog.edited();
        app_.layers.normalise();
    }
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (auto* d = qobject_cast<DocumentWindow*>(s->widget())) d->redrawAll();
    app_.saveSettings();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    // The drag is accepted if any of its URLs is a local .ovd file. The other items are ignored.
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile() && u.toLocalFile().endsWith(".ovd", Qt::CaseInsensitive)) {
            e->acceptProposedAction();
            return;
        }
}

void MainWindow::dropEvent(QDropEvent* e) {
    if (app_.dialogOpen) return;  // no design opens while a command waits for its dialog
    // Each dropped .ovd file is opened in turn through openFile, as the recent-files menu does.
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile() && u.toLocalFile().endsWith(".ovd", Qt::CaseInsensitive))
            openFile(u.toLocalFile().toStdString());
}

}  // namespace orv::gui
