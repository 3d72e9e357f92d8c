#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "base/command_id.h"
#include "model/document.h"

namespace orv::gui {

class ViewWidget;
class AppContext;

// One design in the multi-document area: the document and the views that show it (one, two
// or four, by layout).
class DocumentWindow : public QWidget {
    Q_OBJECT
  public:
    DocumentWindow(AppContext& app, std::shared_ptr<Document> doc, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    Document& document() { return *doc_; }
    // Shared by every window on the same design ("New view").
    const std::shared_ptr<Document>& sharedDocument() const { return doc_; }
    AppContext& app() { return app_; }
    // The view last clicked or focused; never null.
    ViewWidget* activeView() const { return views_[active_]; }
    // Every view of the window, the shown panes first, in slot order.
    const std::vector<ViewWidget*>& views() const { return views_; }
    // Directions of the views: one entry per view, 1 to 4 entries.
    void setLayout(const std::vector<int>& directions);
    // Arranges the views for a layout command: views already looking a wanted way keep it,
    // missing ones are opened, views beyond the layout are hidden (kept after the shown ones
    // in views()). False for other commands.
    bool arrange(CommandId layout);
    void setActiveView(ViewWidget* view);
    // Shows only `view` (a direction command on the view it already shows); the others keep
    // their cameras and come back with the next layout command.
    void showOnly(ViewWidget* view);
    // The view shown alone, or null while every view shows.
    ViewWidget* shownAlone() const { return alone_; }
    // Redraws every view, e.g. after a command changed the document.
    void redrawAll();
    // "name*" for the title bar; "Untitled" before the first save. With several windows on
    // the design each carries its number: "name:2*".
    QString title() const;
    // Asks whether to save a modified document; false when the user cancels or saving fails.
    bool maySave();
    // Saves the document as the Save command does (asking for a name when it has none);
    // set by the main window.
    std::function<bool()> save;
    // Whether another window still open shows the same design, and this window's number among
    // them (0 while it is the only one); set by the main window.
    std::function<bool()> shownElsewhere;
    std::function<int()> windowNumber;
    // Called once the window has agreed to close.
    std::function<void()> closing;
    // Closed, though perhaps not yet deleted (that waits for the event loop).
    bool closed() const { return closed_; }

  Q_SIGNALS:
    void documentChanged();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    AppContext& app_;
    std::shared_ptr<Document> doc_;
    std::vector<ViewWidget*> views_;
    size_t active_ = 0;
    ViewWidget* alone_ = nullptr;
    bool closed_ = false;
    // With more than one pane showing, the active one carries a frame.
    void markActive();
};

}  // namespace orv::gui
