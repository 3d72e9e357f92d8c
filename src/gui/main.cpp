/*
 * Starts the program. The GL format is chosen before the QApplication exists, and settings and
 * startup hotkeys are loaded into the shared context before the main window that reads them is
 * built.
 */
#include <QApplication>
#include <filesystem>

#include "gui/app_context.h"
#include "gui/gl_format.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
    orv::gui::useCompatibilityGl();

    QApplication qapp(argc, argv);
    QApplication::setOrganizationName("Velmora");
    QApplication::setApplicationName("Orivanta");
    orv::gui::AppContext app(
        std::filesystem::path(QApplication::applicationDirPath().toStdString()));
    app.loadSettings();
    app.hotkeys = orv::loadStartupHotkeys(app.programDirectory);
    orv::gui::MainWindow window(app);
    window.show();
    QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        window.openFile(args[1].toStdString());
    } else {
        // With no file argument, the command with this numeric id runs instead.
        window.runCommand(57600);
    }
    return qapp.exec();
}
