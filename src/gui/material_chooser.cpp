/*
 * Shows the material directory as a folder tree beside an icon list of the chosen folder's
 * materials. The folder tree comes from readMaterialTree and is kept in root_. Each tree item
 * stores the address of its MaterialFolder inside root_. When the current tree item changes, that
 * address is turned back into a folder and showFolder refills the list. List items keep the
 * material's full name in kNameRole, which is what chosen() returns. Preview icons are made once
 * per name and kept in previews_ for the dialog's life.
 */
#include "gui/material_chooser.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv::gui {

namespace {

// Tree items hold their folder's address under kFolderRole, list items the material name under
// kNameRole; both are custom roles above Qt::UserRole, so they never clash with the display text.
constexpr int kFolderRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kPreviewSize = 100;

// Builds the item for `folder` and, depth first, the items for all its subfolders. The stored
// addresses stay valid only while root_ is not changed after this call.
QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const MaterialFolder& folder,
                           const QString& text) {
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kFolderRole, QVariant::fromValue(quintptr(&folder)));
    for (const MaterialFolder& sub : folder.folders)
        addFolder(item, sub, QString::fromStdString(sub.name));
    return item;
}

// Depth-first search for the item whose stored address equals `folder`. Returns null when no item
// in this branch holds it.
QTreeWidgetItem* itemOf(QTreeWidgetItem* item, const MaterialFolder* folder) {
    if (item->data(0, kFolderRole).value<quintptr>() == quintptr(folder)) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = itemOf(item->child(i), folder)) return found;
    return nullptr;
}

}  // namespace

MaterialChooser::MaterialChooser(QWidget* parent, const std::filesystem::path& directory,
                                 const QString& caption, const std::string& current)
    : QDialog(parent), library_(directory) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter;
    tree_ = new QTreeWidget;
    tree_->setObjectName("folders");
    tree_->setHeaderHidden(true);
    list_ = new QListWidget;
    list_->setObjectName("materials");
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kPreviewSize, kPreviewSize));
    // Each cell is 124 by 128 pixels: the 100-pixel preview plus room for the caption under it.
    list_->setGridSize(QSize(kPreviewSize + 24, kPreviewSize + 28));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    // Three cells and a small margin, 3 * 124 + 8 = 380 pixels, so at least three previews fit in
    // a row.
    list_->setMinimumWidth(3 * (kPreviewSize + 24) + 8);
    split->addWidget(tree_);
    split->addWidget(list_);
    split->setStretchFactor(1, 1);
    layout->addWidget(split);
    problem_ = new QLabel;
    problem_->setStyleSheet("color: #a00000");
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // OK stays disabled until a material is selected, so accepting always leaves chosen()
    // non-empty.
    ok->setEnabled(false);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this, ok] { ok->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

    // When the tree cannot be read, both views stay empty and OK stays disabled, so only Cancel
    // can close the dialog.
    Result<MaterialFolder> tree = readMaterialTree(directory);
    if (!tree.ok()) {
        // An unusable directory is said in the chooser; the dialog still cancels normally.
        problem_->setText(QString::fromStdString(tree.status().message()));
        problem_->show();
        return;
    }
    // root_ is filled before addFolder runs, so the addresses stored in the items point into the
    // member and not into the local result.
    root_ = std::move(*tree);
    const QString rootText = QString::fromStdString(directory.filename().string());
    QTreeWidgetItem* rootItem = addFolder(nullptr, root_, rootText);
    tree_->addTopLevelItem(rootItem);
    tree_->expandAll();
    // Connected before the start item is made current, so setting it below also fills the list
    // with that folder's materials.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            showFolder(reinterpret_cast<const MaterialFolder*>(
                item->data(0, kFolderRole).value<quintptr>()));
    });

    // When `current` is not found, there is no folder, and the chooser starts at the root item.
    const MaterialPlace start = findMaterial(root_, current);
    QTreeWidgetItem* startItem = start.folder ? itemOf(rootItem, start.folder) : rootItem;
    // itemOf can return null for a folder it does not find; the root item is used then.
    tree_->setCurrentItem(startItem ? startItem : rootItem);
    // Rows are matched on the stored full name, not on the file stem the list displays.
    if (start.entry)
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->data(kNameRole).toString().toStdString() == start.entry->name)
                list_->setCurrentRow(i);
    resize(760, 480);
}

// Only the first selected item counts; no selection gives an empty name.
std::string MaterialChooser::chosen() const {
    const QList<QListWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) return {};
    return items.front()->data(kNameRole).toString().toStdString();
}

// A null folder only empties the list. Each material is shown under its file's stem, while its
// full name goes into the item data and the tooltip.
void MaterialChooser::showFolder(const MaterialFolder* folder) {
    list_->clear();
    if (!folder) return;
    for (const MaterialEntry& m : folder->materials) {
        const QString leaf = QString::fromStdString(m.file.stem().string());
        auto* item = new QListWidgetItem(previewOf(m), leaf, list_);
        item->setData(kNameRole, QString::fromStdString(m.name));
        item->setToolTip(QString::fromStdString(m.name));
    }
}

// The cache is keyed by material name, and a failed preview is cached too as an empty icon, so it
// is not retried each time the folder is shown. The QImage only wraps the result's RGB buffer,
// packed at width * 3 bytes a row, so copy() is needed before that buffer goes away at the end of
// the if.
QIcon MaterialChooser::previewOf(const MaterialEntry& entry) {
    const QString key = QString::fromStdString(entry.name);
    if (auto it = previews_.find(key); it != previews_.end()) return *it;
    QIcon icon;
    if (Result<RgbImage> image = materialPreviewImage(entry, library_); image.ok())
        icon = QIcon(QPixmap::fromImage(QImage(image->rgb.data(), image->width, image->height,
                                               image->width * 3, QImage::Format_RGB888)
                                            .copy()));
    previews_.insert(key, icon);
    return icon;
}

}  // namespace orv::gui
