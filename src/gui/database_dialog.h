#pragma once
#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "app/design_database.h"
#include "base/ui_strings.h"

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

namespace orv::gui {

// The design database browser: the folder tree of the database on the left, the designs of
// the chosen folder as preview pictures on the right. Pictures missing beside a design are
// rendered one per turn of the event loop, so the dialog answers while they come.
class DatabaseDialog : public QDialog {
    Q_OBJECT
  public:
    DatabaseDialog(std::filesystem::path root, DatabasePreviews& previews,
                   const StringTable& strings, QWidget* parent = nullptr);

    // The folder and design chosen; empty name while nothing is.
    std::filesystem::path chosenFolder() const;
    std::string chosenName() const;
    // Shows a folder (relative to the database) and selects a design in it when given.
    // False when the folder is not in the tree.
    bool select(const std::filesystem::path& folder, const std::string& name = {});
    // Designs of the shown folder still waiting for their picture.
    size_t previewsPending() const { return pending_.size(); }
    QListWidget* designList() const { return list_; }
    QTreeWidget* folderTree() const { return tree_; }

    // The selection of the last accepted browser, kept for the next one of the run.
    static std::filesystem::path lastFolder;
    static std::string lastName;

  private:
    void showFolder(QTreeWidgetItem* item);
    void nextPreview();

    std::filesystem::path root_;
    DatabasePreviews& previews_;
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<DatabaseItem> items_;
    std::vector<size_t> pending_;  // indices into items_, next first
};

}  // namespace orv::gui
