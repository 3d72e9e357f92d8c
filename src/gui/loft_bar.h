#pragma once
#include <QDialog>
#include <functional>

class QPushButton;

namespace orv {
class Interaction;
}

namespace orv::gui {

// The loft bar: a small window with the loft's three buttons, shown while the loft runs.
// Closing it ends the loft (through `close`, which picks again); the buttons act on the
// running loft operation, which keeps all the state.
class LoftBar final : public QDialog {
  public:
    LoftBar(QWidget* parent, Interaction& interaction, std::function<void()> close);
    // Shows, updates or hides the bar to match the running operation.
    void sync();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    void press(bool (*button)(Interaction&));

    Interaction& interaction_;
    std::function<void()> close_;
    QPushButton* reverseSection_;
    QPushButton* reverseSurface_;
    QPushButton* swapUV_;
    bool syncing_ = false;
};

}  // namespace orv::gui
