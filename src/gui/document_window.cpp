#include "gui/document_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <algorithm>

#include "base/status.h"
#include "base/ui_strings.h"
#include "gui/app_context.h"
#include "gui/view_widget.h"
#include "model/design_file.h"
#include "view/layouts.h"

namespace orv::gui {

DocumentWindow::DocumentWindow(AppContext& app, std::shared_ptr<Document> doc, QWidget* parent)
    : QWidget(parent), app_(app), doc_(std::move(doc)) {
    setAttribute(Qt::WA_DeleteOnClose);
    new QGridLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    static_cast<QGridLayout*>(layout())->setSpacing(2);
    setLayout({viewdir::kFront});
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::setLayout(const std::vector<int>& directions) {
    auto* grid = static_cast<QGridLayout*>(layout());
    for (ViewWidget* v : views_) {
        grid->removeWidget(v);
        v->deleteLater();
    }
    views_.clear();
    int columns = directions.size() > 1 ? 2 : 1;
    for (size_t i = 0; i < directions.size(); ++i) {
        auto* v = new ViewWidget(*this, directions[i], this);
        v->setObjectName(QStringLiteral("view%1").arg(i));
        grid->addWidget(v, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        views_.push_back(v);
    }
    active_ = 0;
    alone_ = nullptr;
    markActive();
}

bool DocumentWindow::arrange(CommandId command) {
    auto cameras = [this] {
        std::vector<ViewCamera*> out;
        for (ViewWidget* v : views_) out.push_back(&v->camera());
        return out;
    };
    CameraShared& shared = app_.camera;
    std::vector<ViewCamera*> cams = cameras();
    LayoutResult r = arrangeLayout(command, cams, int(active_), shared);
    if (r.status == LayoutResult::NeedViews) {
        for (int i = 0; i < r.newViews; ++i) {
            auto* v = new ViewWidget(*this, viewdir::kFront, this);
            v->camera() = newViewCamera(shared);
            views_.push_back(v);
        }
        cams = cameras();
        r = arrangeLayout(command, cams, int(active_), shared);
    }
    if (r.status != LayoutResult::Arranged) return false;
    alone_ = nullptr;
    // The frames on a 2 x 2 area give each slot its row and column.
    const std::vector<FrameRect> frames = layoutFrames(command, 2, 2);
    auto* grid = static_cast<QGridLayout*>(layout());
    std::vector<ViewWidget*> kept;
    for (size_t s = 0; s < r.slotView.size(); ++s) {
        ViewWidget* v = views_[size_t(r.slotView[s])];
        grid->removeWidget(v);
        grid->addWidget(v, frames[s].y > 0 ? 1 : 0, frames[s].x > 0 ? 1 : 0);
        v->setObjectName(QStringLiteral("view%1").arg(s));
        v->show();
        v->requestRedraw();
        kept.push_back(v);
    }
    // Views beyond the layout's panes are hidden, not closed: the next layout finds them
    // again by direction, so a turned 3D view keeps its turn through "Front and Right".
    const size_t panes = kept.size();
    for (ViewWidget* v : views_)
        if (std::find(kept.begin(), kept.begin() + long(panes), v) == kept.begin() + long(panes)) {
            grid->removeWidget(v);
            v->hide();
            kept.push_back(v);
        }
    views_ = std::move(kept);
    active_ = size_t(r.activeSlot);
    markActive();
    return true;
}

void DocumentWindow::setActiveView(ViewWidget* view) {
    for (size_t i = 0; i < views_.size(); ++i)
        if (views_[i] == view) active_ = i;
    markActive();
}

void DocumentWindow::showOnly(ViewWidget* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) return;
    alone_ = view;
    for (ViewWidget* v : views_) v->setVisible(v == view);
    setActiveView(view);
    view->requestRedraw();
}

void DocumentWindow::markActive() {
    const bool several = !alone_ && views_.size() > 1;
    for (size_t i = 0; i < views_.size(); ++i) views_[i]->setMarked(several && i == active_);
}

void DocumentWindow::redrawAll() {
    for (ViewWidget* v : views_) v->requestRedraw();
    setWindowTitle(title());
    Q_EMIT documentChanged();
}

namespace {

// A UI string in the chosen language, or the built-in one where the language has none.
std::string textOf(const AppContext& app, int id) {
    const std::string_view text = app.strings.text(id);
    return std::string(text.empty() ? uiText(id) : text);
}

}  // namespace

QString DocumentWindow::title() const {
    QString name = doc_->path.empty()
                       ? QString::fromStdString(textOf(app_, msg::kUntitled))
                       : QFileInfo(QString::fromStdString(doc_->path.string())).fileName();
    if (const int n = windowNumber ? windowNumber() : 0) name += QStringLiteral(":%1").arg(n);
    return name + (doc_->modified ? "*" : "");
}

bool DocumentWindow::maySave() {
    // Another window still shows the design: closing this one loses nothing. Windows closed
    // but not yet deleted do not count, or closing them all at once (leaving the program)
    // would drop a modified design without asking.
    if (!doc_->modified || (shownElsewhere && shownElsewhere())) return true;
    auto answer = QMessageBox::question(
        this, "Orivanta",
        QString::fromStdString(
            formatMessage(textOf(app_, msg::kSaveChangesTo), {title().chopped(1).toStdString()})),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) return true;
    return save && save();
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (app_.dialogOpen) {  // finish or cancel the open dialog first
        event->ignore();
        return;
    }
    // A curve being drawn joins its design before the design is saved or dropped; no command
    // may outlive the document it works on.
    if (Interaction* i = app_.interaction) i->endCommand();
    if (maySave()) {
        closed_ = true;
        if (closing) closing();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace orv::gui
