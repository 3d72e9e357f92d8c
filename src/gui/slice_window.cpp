/*
 * Drives a non-modal slice browser over a SliceViewer held by reference. The scroll bar, "Open"
 * and the play timer each change the viewer's current layer; refresh() then copies the viewer's
 * state into the bar and title, and the redraw callback makes the views call draw(). Playback
 * moves playedUpTo_ forward one layer per 15 ms tick, and -1 there means "show only the current
 * layer". While playback runs, the window filters every application event so that a click or key
 * press stops it, and hiding the window stops it too.
 */
#include "gui/slice_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/slice_viewer.h"
#include "gui/qt_platform.h"
#include "view/line_renderer.h"

namespace orv::gui {

SliceWindow::SliceWindow(SliceViewer& viewer, QWidget* parent, std::function<void()> redrawViews)
    : QDialog(parent), viewer_(viewer), redrawViews_(std::move(redrawViews)) {
    // Non-modal, so the views beside it stay usable while it is open.
    setModal(false);
    setObjectName("SliceWindow");
    auto* layout = new QVBoxLayout(this);
    bar_ = new QScrollBar(Qt::Horizontal, this);
    bar_->setSingleStep(1);
    bar_->setPageStep(10);
    bar_->setMinimumWidth(280);
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton("Open", this);
    auto* play = new QPushButton(">", this);
    buttons->addWidget(open);
    buttons->addWidget(play);
    layout->addLayout(buttons);
    // refresh() blocks the bar's signals, so only user moves of the bar reach setCurrentLayer.
    connect(bar_, &QScrollBar::valueChanged, this, [this](int v) { setCurrentLayer(v); });
    connect(open, &QPushButton::clicked, this, [this] {
        QString name = QFileDialog::getOpenFileName(this, "Open", {}, qtFilter(kShowSlicesFilter));
        if (!name.isEmpty()) load(name.toStdString());
    });
    playTimer_ = new QTimer(this);
    // One layer per tick: 100 layers play in about 1.5 s, with events handled between ticks.
    playTimer_->setInterval(15);
    connect(playTimer_, &QTimer::timeout, this, [this] { playNext(); });
    connect(play, &QPushButton::clicked, this, [this] { playAll(); });
    // The file "Cut into Slices" wrote last opens at once.
    if (!viewer_.loaded && !viewer_.path.empty()) (void)viewer_.open(viewer_.path);
    refresh();
}

bool SliceWindow::load(const std::filesystem::path& path) {
    if (Status s = viewer_.open(path); !s.ok()) {
        QMessageBox::information(this, "Orivanta", QString::fromStdString(s.message()));
        // The bar and title are refreshed on failure too, so they match the viewer's state
        // afterwards.
        refresh();
        return false;
    }
    // A new file shows only its current layer until ">" is pressed.
    playedUpTo_ = -1;
    refresh();
    if (redrawViews_) redrawViews_();
    return true;
}

void SliceWindow::refresh() {
    // Without blocking, setValue would emit valueChanged into setCurrentLayer, which resets
    // playedUpTo_ to -1, and playback would restart at layer 0 on every tick.
    bar_->blockSignals(true);
    // An empty viewer (0 layers) gives the range 0..0 instead of 0..-1; 120 layers give 0..119.
    bar_->setRange(0, std::max(0, viewer_.layerCount() - 1));
    bar_->setValue(viewer_.current);
    bar_->blockSignals(false);
    setWindowTitle(QString::fromStdString(viewer_.title()));
}

void SliceWindow::setCurrentLayer(int layer) {
    viewer_.setLayer(layer);
    // Choosing a layer by hand ends the stacked playback picture.
    playedUpTo_ = -1;
    refresh();
    if (redrawViews_) redrawViews_();
}

void SliceWindow::playAll() {
    if (viewer_.layerCount() == 0) return;
    playedUpTo_ = -1;
    // Filtering on the application sees presses anywhere in the program, not only in this window.
    qApp->installEventFilter(this);
    playTimer_->start();
}

bool SliceWindow::playing() const {
    return playTimer_->isActive();
}

void SliceWindow::stop() {
    if (!playTimer_->isActive()) return;
    playTimer_->stop();
    qApp->removeEventFilter(this);
}

void SliceWindow::playNext() {
    const int next = playedUpTo_ + 1;
    // With 3 layers the ticks show 0, 1 and 2, and the fourth finds next == 3 and stops.
    // playedUpTo_ stays at 2, so the views keep all three layers drawn.
    if (next >= viewer_.layerCount() || !isVisible()) {
        stop();
        return;
    }
    viewer_.setLayer(next);
    playedUpTo_ = next;
    refresh();
    if (redrawViews_) redrawViews_();
}

bool SliceWindow::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            stop();
            break;
        default:
            break;
    }
    // False lets each event go on to its target, so the click that stops playback still does its
    // own work.
    return false;
}

void SliceWindow::hideEvent(QHideEvent* e) {
    stop();
    QDialog::hideEvent(e);
}

void SliceWindow::draw(LineRenderer& renderer) const {
    if (!viewer_.loaded) return;
    if (playedUpTo_ < 0) {
        drawSliceLayer(viewer_, viewer_.current, renderer);
        return;
    }
    // Each layer from 0 through playedUpTo_ is drawn, so the contours played so far stack up in
    // the views.
    for (int i = 0; i <= playedUpTo_; ++i) drawSliceLayer(viewer_, i, renderer);
}

}  // namespace orv::gui
