/*
 * Floats a small tool window with three buttons that act on the loft operation runningLoft finds
 * in interaction_. sync enables the buttons from the loft's LoftBarState and shows the bar, or
 * hides it when no loft is running. press runs a button's action and then calls sync. Closing the
 * bar while a loft runs calls close_; syncing_ stops sync's own hiding from doing so.
 */
#include "gui/loft_bar.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/ui_strings.h"
#include "ops/sweep_ops.h"

namespace orv::gui {

namespace {

// Converts with an explicit length, so the text needs no terminator.
QString text(int id) {
    return QString::fromUtf8(uiText(id).data(), int(uiText(id).size()));
}

}  // namespace

LoftBar::LoftBar(QWidget* parent, Interaction& interaction, std::function<void()> close)
    : QDialog(parent, Qt::Tool), interaction_(interaction), close_(std::move(close)) {
    setObjectName("loftBar");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    reverseSection_ = new QPushButton(text(33601), this);
    reverseSurface_ = new QPushButton(text(33602), this);
    swapUV_ = new QPushButton(text(33603), this);
    for (QPushButton* b : {reverseSection_, reverseSurface_, swapUV_}) {
        // Switched off so that Enter does not press one of the buttons.
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    connect(reverseSection_, &QPushButton::clicked, this,
            [this] { press([](Interaction& i) { return runningLoft(i)->reverseSection(); }); });
    connect(reverseSurface_, &QPushButton::clicked, this,
            [this] { press([](Interaction& i) { return runningLoft(i)->reverseSurface(); }); });
    connect(swapUV_, &QPushButton::clicked, this,
            [this] { press([](Interaction& i) { return runningLoft(i)->swapUV(); }); });
}

void LoftBar::press(bool (*button)(Interaction&)) {
    // The action's result is dropped; sync then shows the loft's new state or hides the bar.
    if (runningLoft(interaction_)) button(interaction_);
    sync();
}

void LoftBar::sync() {
    LoftOperation* loft = runningLoft(interaction_);
    syncing_ = true;
    if (!loft) {
        hide();
        syncing_ = false;
        return;
    }
    const LoftBarState s = loft->bar();
    setWindowTitle(QString::fromStdString(s.caption));
    reverseSection_->setEnabled(s.reverseSection);
    reverseSurface_->setEnabled(s.reverseSurface);
    swapUV_->setEnabled(s.swapUV);
    if (!isVisible()) show();
    syncing_ = false;
}

void LoftBar::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (!syncing_ && runningLoft(interaction_)) close_();
}

// Escape only hides the bar instead of finishing the dialog, and tells the owner through close_.
void LoftBar::reject() {
    hide();
    if (!syncing_ && runningLoft(interaction_)) close_();
}

}  // namespace orv::gui
