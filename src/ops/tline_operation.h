#pragma once
// Placing construction planes (T-lines) with drags in a view.
#include <memory>
#include <string>

#include "model/objects.h"
#include "ops/operation.h"

namespace orv {

// "    X  12.5": the axis the plane is perpendicular to and its coordinate on that axis.
std::string tlineStatusText(int axis, float coordinate);

// A left drag places one T-line: once the snapped drag locks onto a world axis the line is
// perpendicular to it and follows the pointer; releasing adds it as one undo step. The right
// button pressed during the drag drops the line; released with the left still held it starts
// again from the pointer. The operation stays for the next line.
class TLineOperation final : public Operation {
  public:
    explicit TLineOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::TLine; }
    void onLeftDown(int flags, int x, int y) override;
    void onMouseMove(int flags, int x, int y) override;
    void onLeftUp(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override;
    void onRightUp(int flags, int x, int y) override;
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;

    // The line being placed, or nullptr.
    const TLineObject* placing() const { return line_.get(); }

  private:
    void anchor(int x, int y);

    std::unique_ptr<TLineObject> line_;
    bool anchored_ = false;
};

// Installs the operation in the current view; false when there is no view.
bool startTLines(Interaction& interaction);

}  // namespace orv
