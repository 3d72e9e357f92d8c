#pragma once
#include "ops/operation.h"

namespace orv {

// Subtract with the mouse: the picked objects are subtracted from the object the user picks
// next. A click that finds no usable base keeps asking.
class SubtractOperation final : public Operation {
  public:
    explicit SubtractOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::Subtract; }
    void onLeftUp(int flags, int x, int y) override;
};

// Installs the subtract operation in the current view and shows its prompt. False when there
// is no view to pick in.
bool startSubtract(Interaction& interaction);

}  // namespace orv
