#pragma once
// The desktop's side of the core's platform interfaces.
#include <QMap>
#include <QSettings>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "app/platform.h"

namespace orv::gui {

// A form with the control each field asks for (check boxes, radio groups, spins, lists, file
// names with "Browse...", colour buttons), labelled as the core names it. Values are set as
// they change, so coupled controls follow at once; OK checks them with the request's own
// validation and keeps the dialog open on an error.
class QtDialogSource final : public DialogSource {
  public:
    explicit QtDialogSource(QWidget* parent) : parent_(parent) {}
    Gathered gather(DialogRequest& request, Status& error) override;

    // For dialogs with drag input: the interaction that runs the drag, and what the window
    // does while such a dialog stays open beside the views (true: opened, false: closed).
    Interaction* interaction = nullptr;
    std::function<void(bool open)> modelessState;
    // A control changed a value while the dialog is open (previews in the views follow).
    std::function<void()> valuesChanged;
    // Where the Material command's chooser finds the material set; without it the command
    // shows its plain dialog.
    std::function<std::filesystem::path()> materialDirectory;

  private:
    QWidget* parent_;
};

class QtMessageSink final : public MessageSink {
  public:
    explicit QtMessageSink(QWidget* parent) : parent_(parent) {}
    void message(std::string_view text) override;

  private:
    QWidget* parent_;
};

class QtFileChooser final : public FileChooser {
  public:
    explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
    std::optional<std::filesystem::path> choose(FileRole role, std::string_view filter) override;
    std::optional<std::filesystem::path> chooseProgram(std::string_view title,
                                                       std::string_view filter) override;
    // The folder the chooser of `role` opens in: where its last choice was, for this run.
    QString folder(FileRole role) const { return folders_.value(static_cast<int>(role)); }
    // The next choice is answered with this path instead of a dialog (drops, recent files).
    std::optional<std::filesystem::path> preset;
    // Asked about every file chosen to open; true when the desktop showed it already (the
    // choice then counts as cancelled).
    std::function<bool(const std::filesystem::path&)> shownAlready;

  private:
    std::optional<std::filesystem::path> chosen(FileRole role, const QString& name);

    QWidget* parent_;
    QMap<int, QString> folders_;
};

// Starts a program detached from the desktop; it keeps running when the desktop closes.
class QtProgramLauncher final : public ProgramLauncher {
  public:
    Status start(const LaunchCommand& command) override;
};

// "Text|*.ext|Text2|*.e2|" -> "Text (*.ext);;Text2 (*.e2)" for Qt's file dialogs.
QString qtFilter(std::string_view filter);

// The profile in the desktop's settings store: a section is a group.
class QtSettings final : public Settings {
  public:
    explicit QtSettings(QSettings& store) : store_(store) {}
    std::optional<std::string> getString(std::string_view section,
                                         std::string_view key) const override;
    void setString(std::string_view section, std::string_view key, std::string_view value) override;
    std::optional<int64_t> getInt(std::string_view section, std::string_view key) const override;
    void setInt(std::string_view section, std::string_view key, int64_t value) override;
    void flush() override { store_.sync(); }

  private:
    QSettings& store_;
};

}  // namespace orv::gui
