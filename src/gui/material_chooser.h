#pragma once
// The Material command's chooser: the folders of the material directory as a tree on the
// left, the materials of the chosen folder with their preview pictures on the right.
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <filesystem>
#include <string>

#include "output/material_tree.h"

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::gui {

class MaterialChooser final : public QDialog {
    Q_OBJECT

  public:
    // Opens at material `current` (its folder shown, the material selected) when the tree
    // has it, else at the directory's own materials.
    MaterialChooser(QWidget* parent, const std::filesystem::path& directory, const QString& caption,
                    const std::string& current);

    // The chosen material as objects name it; empty when none is selected.
    std::string chosen() const;
    QTreeWidget* folders() const { return tree_; }
    QListWidget* materials() const { return list_; }

  private:
    void showFolder(const MaterialFolder* folder);
    QIcon previewOf(const MaterialEntry& entry);

    MaterialFolder root_;
    MaterialLibrary library_;
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* problem_ = nullptr;
    QHash<QString, QIcon> previews_;
};

}  // namespace orv::gui
