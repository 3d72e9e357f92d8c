#pragma once
// The curve edits that pick their curves with the mouse: join, split, the in-between curve and
// the curve length. Each runs as the command operation until another command starts.
#include <memory>

#include "curves/curve_edits.h"
#include "ops/operation.h"

namespace orv {

class CurveObject;

// Feedback pen of the curve being joined.
inline constexpr uint32_t kJoinColour = 0xFF0000;  // blue

// Join: each left press on a curve appends its CVs to the joined curve; a double click takes
// the last curve's CVs off again (so a double click on a curve appends it and takes it back).
// Picks beyond kMaxJoinedCurves are refused with a message. When the operation ends, a joined
// curve with CVs is added picked and its sources are deleted, as one undo step; otherwise
// nothing changes.
class JoinOperation final : public Operation {
  public:
    explicit JoinOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::JoinCurves; }
    void onLeftDown(int flags, int x, int y) override;
    void onLeftDoubleClick(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;
    BoundingBox feedbackBounds() const override;
    void finish() override;

    const CurveJoin& join() const { return join_; }
    // The curve made when the operation ended, or null.
    CurveObject* made() const { return made_; }

  private:
    CurveJoin join_;
    Document* doc_ = nullptr;
    CurveObject* made_ = nullptr;
};

// Split: a left press picks a curve; on the release the CV of that curve under the mouse, when
// an inner one, splits it in two (one undo step per split). Stays for further splits.
class SplitOperation final : public Operation {
  public:
    explicit SplitOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::SplitCurve; }
    void onLeftDown(int flags, int x, int y) override;
    void onLeftUp(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }

  private:
    CurveObject* curve_ = nullptr;
};

// In-between: the first curve picked is remembered; a second of the same CV count makes the
// curve through their midpoints and ends the operation; another count shows message 10140 and
// keeps the first. Presses that hit no curve are ignored.
class InBetweenOperation final : public Operation {
  public:
    explicit InBetweenOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::InBetweenCurve; }
    void onLeftDown(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;

    const CurveObject* first() const { return first_; }

  private:
    CurveObject* first_ = nullptr;
};

// Curve length: each curve picked has its length shown on the status line.
class CurveLengthOperation final : public Operation {
  public:
    explicit CurveLengthOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::CurveLength; }
    void onLeftDown(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }

    // The last length measured, negative before the first.
    double lastLength() const { return last_; }

  private:
    double last_ = -1.0;
};

// Join, split, in-between and length: the curve edits that run as pick operations.
bool isCurveEditCommand(CommandId command);

// Starts the operation of `command` (join, split, in-between or length) in the current view
// with its prompt; false when there is no view or the command is none of them.
bool startCurveEdit(Interaction& host, CommandId command);

}  // namespace orv
