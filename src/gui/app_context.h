#pragma once
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/hotkeys.h"
#include "app/session.h"
#include "gui/qt_platform.h"
#include "ops/operation.h"

namespace orv::gui {

// The desktop's session: the core's shared state plus what only the desktop has (the running
// operations it owns, the background image, the slice viewer's overlay, the profile store).
// One per application, handed to every window.
class AppContext : public Session {
  public:
    explicit AppContext(std::filesystem::path directory) : Session(std::move(directory)) {}

    // Where the database browser keeps the previews it renders for designs without a picture.
    std::filesystem::path previewCache = defaultPreviewCache();
    static std::filesystem::path defaultPreviewCache() {
        return std::filesystem::path(
                   QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString()) /
               "previews";
    }

    // The running operations of the program (owned by the main window) and what the main
    // window does after an operation took a mouse event (posted commands, status, menus).
    Interaction* interaction = nullptr;
    std::function<void()> afterPointer;
    // A command waits for a dialog that stays open beside the views: the designs it may work on
    // must not close under it.
    bool dialogOpen = false;
    // The background image of the wire-frame views ("Background"), when one is shown.
    QImage backgroundImage;
    // Drawn over the wire-frame scene of every view (the slice viewer's contours).
    std::function<void(LineRenderer&)> viewOverlay;
    bool showBackground = false;
    // The keyboard shortcuts in use, loaded at start from the "hotkeys" file.
    HotkeyTable hotkeys;

    // Reads and writes the profile: the selected language, layer names and colours, the colours.
    void loadSettings() { Session::loadSettings(profile); }
    void saveSettings() { Session::saveSettings(profile); }
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, "Velmora", "Orivanta"};
    QtSettings profile{settings};
};

}  // namespace orv::gui
