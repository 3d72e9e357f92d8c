/*
 * Lets the user pick a design from the database, with a folder tree on one side and the designs of
 * the current folder on the other. OK accepts only while a design is selected. Choosing a folder
 * refills the list and queues every design for a preview, and a zero-interval timer then fetches
 * one preview per event-loop turn, pictured designs first. The accepted folder and name are kept
 * in static members, so the next dialog opens where this one closed.
 */
#include "gui/database_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace orv::gui {

namespace fs = std::filesystem;

// Held relative to the database root, for this run only.
fs::path DatabaseDialog::lastFolder = kDatabaseStartFolder;
std::string DatabaseDialog::lastName = kDatabaseStartItem;

namespace {

// Each tree item stores its root-relative path in generic form under this role, so select can
// compare it with a requested folder.
constexpr int kRelativeRole = Qt::UserRole;

QString qtext(std::string_view s) {
    return QString::fromUtf8(s.data(), int(s.size()));
}

QPixmap pixmapOf(const RgbImage& image) {
    QImage q(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888);
    return QPixmap::fromImage(q.copy());  // the copy owns its pixels
}

}  // namespace

DatabaseDialog::DatabaseDialog(fs::path root, DatabasePreviews& previews,
                               const StringTable& strings, QWidget* parent)
    : QDialog(parent), root_(std::move(root)), previews_(previews) {
    setWindowTitle(qtext(strings.text(31300)));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setObjectName("folders");
    list_ = new QListWidget(this);
    list_->setObjectName("designs");
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(previews.size(), previews.size()));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    // Each cell leaves room around the icon for the name, and the minimum width fits four cells.
    list_->setGridSize(QSize(previews.size() + 24, previews.size() + 36));
    list_->setMinimumWidth(4 * (previews.size() + 24) + 24);

    // The tree from the relative paths: each folder's parent was listed before it.
    std::map<fs::path, QTreeWidgetItem*> made;
    for (const fs::path& relative : databaseFolders(root_)) {
        QTreeWidgetItem* parentItem = nullptr;
        // A folder whose parent has no item becomes a top-level item.
        if (auto it = made.find(relative.parent_path()); it != made.end()) parentItem = it->second;
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree_);
        item->setText(0, QString::fromStdString(relative.filename().string()));
        item->setData(0, kRelativeRole, QString::fromStdString(relative.generic_string()));
        made[relative] = item;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qtext(strings.text(1)));
    buttons->button(QDialogButtonBox::Cancel)->setText(qtext(strings.text(2)));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (chosenName().empty()) return;  // OK means a design; nothing chosen stays open
        lastFolder = chosenFolder().lexically_relative(root_);
        lastName = chosenName();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click emits the box's accepted signal, so it goes through the same check as OK.
    connect(list_, &QListWidget::itemDoubleClicked, buttons, &QDialogButtonBox::accepted);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now) { showFolder(now); });

    auto* panes = new QHBoxLayout;
    panes->addWidget(tree_, 1);
    panes->addWidget(list_, 3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(panes);
    all->addWidget(buttons);
    resize(900, 560);

    timer_ = new QTimer(this);
    // An interval of 0 fires once per turn of the event loop, so previews arrive between other
    // events.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &DatabaseDialog::nextPreview);

    // A remembered folder that is no longer in the tree falls back to the start folder.
    if (!select(lastFolder, lastName)) select(kDatabaseStartFolder, kDatabaseStartItem);
}

bool DatabaseDialog::select(const fs::path& folder, const std::string& name) {
    const QString wanted = QString::fromStdString(folder.generic_string());
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, kRelativeRole).toString() != wanted) continue;
        // Changing the current item emits currentItemChanged, which runs showFolder and fills the
        // list before the name search below.
        tree_->setCurrentItem(*it);
        (*it)->setExpanded(true);
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) up->setExpanded(true);
        // When several names match exactly, the last match stays current.
        for (int row = 0; row < list_->count() && !name.empty(); ++row)
            if (list_->item(row)->text().toStdString() == name) list_->setCurrentRow(row);
        return true;
    }
    return false;
}

void DatabaseDialog::showFolder(QTreeWidgetItem* item) {
    list_->clear();
    // Clearing pending_ and stopping the timer keeps previews of the old folder out of the new
    // list.
    items_.clear();
    pending_.clear();
    timer_->stop();
    if (!item) return;
    items_ = databaseItems(root_ / item->data(0, kRelativeRole).toString().toStdString());
    for (size_t i = 0; i < items_.size(); ++i) {
        auto* row = new QListWidgetItem(QString::fromStdString(items_[i].name), list_);
        row->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        pending_.push_back(i);
    }
    // Pictures beside the designs are quick to read: those first, then the renders.
    std::stable_partition(pending_.begin(), pending_.end(),
                          [this](size_t i) { return !items_[i].picture.empty(); });
    // nextPreview takes from the back. Example: row 0 has no picture and rows 1 and 2 have one;
    // partition gives 1, 2, 0, the reversal gives 0, 2, 1, and the fetch order is 1, 2, 0.
    std::reverse(pending_.begin(), pending_.end());
    if (!pending_.empty()) timer_->start();
}

void DatabaseDialog::nextPreview() {
    if (pending_.empty()) {
        timer_->stop();
        return;
    }
    const size_t i = pending_.back();
    pending_.pop_back();
    // A design that gives no picture shows its name alone.
    if (auto picture = previews_.preview(items_[i]); picture.ok())
        list_->item(int(i))->setIcon(QIcon(pixmapOf(*picture)));
    if (pending_.empty()) timer_->stop();
}

fs::path DatabaseDialog::chosenFolder() const {
    QTreeWidgetItem* item = tree_->currentItem();
    return item ? root_ / item->data(0, kRelativeRole).toString().toStdString() : root_;
}

std::string DatabaseDialog::chosenName() const {
    QListWidgetItem* item = list_->currentItem();
    // A current item that is not selected counts as no choice.
    return item && item->isSelected() ? item->text().toStdString() : std::string{};
}

}  // namespace orv::gui
