#pragma once
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <filesystem>
#include <vector>

#include "app/command_table.h"
#include "app/design_database.h"
#include "app/dispatch.h"
#include "app/handoff.h"
#include "ops/operation.h"

class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;
class QToolBar;
class QTimer;

namespace orv::gui {

class AppContext;
class DocumentWindow;
class LoftBar;
class QtDialogSource;
class QtMessageSink;
class QtFileChooser;
class SliceWindow;

class MainWindow : public QMainWindow, public InteractionPlatform {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& app);
    ~MainWindow() override;

    // Runs a command as the menus, toolbars and hotkeys do.
    void runCommand(CommandId command);
    void runCommand(int command);
    // Opens a design in a new document window (or in the active one when it is empty).
    bool openFile(const std::filesystem::path& path);
    DocumentWindow* activeDocument() const;
    QAction* action(int command) const { return actions_.value(command, nullptr); }
    QMdiArea* mdiArea() const { return mdi_; }
    Interaction& interaction() { return *interaction_; }
    // The outside programs of "Export/Print 3D to": the configuration's words, the places of
    // their files and the launcher. The words are taken from the session at each command.
    HandOffSetup& handOff() { return handOff_; }
    // Builds the menus again, after the language or the configuration's words changed.
    void rebuildMenus() { buildMenus(); }

    // What the running operations need from the desktop.
    void showStatus(std::string_view text) override;
    void message(std::string_view text) override;
    std::string text(int id) override;
    std::vector<OperationView*> viewsOf(Document& doc) override;

  protected:
    // Tab over a view drives its camera even while the keyboard focus is elsewhere.
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    void showSlices();
    void buildMenus();
    // Accelerators and the shortcut text after a tab in the menu items, from the hotkeys.
    void applyHotkeys();
    void editHotkeys();
    // Every command of the menus in menu order, with its menu text.
    std::vector<std::pair<int, std::string>> menuCommands() const;
    void addMenu(QMenu* into, const MenuNode& node);
    void buildToolbars();
    // Docks every toolbar where it belongs and shows it (start-up and "Reset Tool Bars").
    void dockToolbars();
    void updateRecentFiles(const std::filesystem::path& opened = {});
    void updateActions();
    DocumentWindow* newDocument(std::shared_ptr<Document> shared = nullptr);
    // Redraws every window that shows `doc`.
    void redrawDocument(const Document& doc);
    bool saveDocument(DocumentWindow& w, bool askName);
    // The windows on `doc` that are still open (not closing), in the order they opened.
    std::vector<DocumentWindow*> windowsOn(const Document& doc) const;
    void registerWindowCommands();
    CommandState commandState() const;
    void chooseLanguage();
    void editLayers();
    void retitleToolbars();
    Status dispatchToActive(CommandId command);
    // Runs `command` from `rows` on the design of `w` (none when null) and its active view.
    Status dispatchIn(DocumentWindow* w, CommandId command, const CommandRegistry& rows);
    // Open: a window for the design (a new one unless the active one is empty), then the file.
    Status openDesignWindow();

    AppContext& app_;
    // Every command's row, with the window rows' handlers filled in by this window.
    CommandRegistry commands_;
    // What commands see while no design is open; the enabled rules keep them off it.
    Document noDesign_;
    QMdiArea* mdi_ = nullptr;
    QMap<int, QAction*> actions_;
    QMenu* recentMenu_ = nullptr;
    SliceWindow* sliceViewer_ = nullptr;  // owned by the window (Qt parent), made on first use
    std::unique_ptr<QtDialogSource> dialogs_;
    std::unique_ptr<QtMessageSink> messages_;
    std::unique_ptr<QtFileChooser> chooser_;
    DirectFileStore store_;
    std::unique_ptr<ProgramLauncher> launcher_;
    HandOffSetup handOff_;
    // The View toolbar's buttons repeat their command while held.
    ToolbarRepeat repeat_;
    QElapsedTimer repeatClock_;
    QTimer* repeatTimer_ = nullptr;
    CommandId heldCommand_ = CommandId::None;
    CommandId swallowTrigger_ = CommandId::None;
    std::unique_ptr<Interaction> interaction_;
    LoftBar* loftBar_ = nullptr;  // owned by the window (Qt parent)
    // The database browser's pictures, kept for the run so a folder shown again is instant.
    std::unique_ptr<DatabasePreviews> previews_;
    // The window that already showed a design chosen to open, brought forward instead.
    QMdiSubWindow* broughtForward_ = nullptr;
    // The running operation's prompt, shown whenever nothing else is hovered.
    QString prompt_;
};

}  // namespace orv::gui
