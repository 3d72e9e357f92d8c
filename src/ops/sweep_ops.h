#pragma once
// The mouse-driven surface commands: the loft collects sections one click at a time, the pipe
// and the rail collect the curves their dialogs asked for. Each ends with picking again.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "ops/operation.h"
#include "surfaces/loft.h"
#include "surfaces/pipes_rails.h"

namespace orv {

class CurveObject;

// Feedback pens: the growing loft, the section added last, marked rail CVs.
inline constexpr uint32_t kLoftColour = 0xFF0000;     // blue
inline constexpr uint32_t kSectionColour = 0x0000FF;  // red
// A rail CV chosen for a "Multiple" section: a blue dot of 5 x 5 pixels.
inline constexpr uint32_t kRailCvColour = 0xFF0000;
inline constexpr int kRailCvDot = 2;

// What the loft bar shows: its caption and which of its three buttons are enabled.
struct LoftBarState {
    std::string caption;
    bool reverseSection = false, reverseSurface = false, swapUV = false;
};

// The loft. A left click adds the curve under the mouse (else the surface) as the next
// section; a mismatching one shows message 10097 and leaves the loft as it was. A double
// click removes the last section (a double click on a section adds it and at once takes it
// back). The surface joins the design when the operation ends (the loft bar is closed, which
// picks again, or another command starts): with two sections or more it is added picked and
// every section object becomes a removed curve, in one undo step; with fewer nothing changes.
class LoftOperation final : public Operation {
  public:
    explicit LoftOperation(Interaction& host) : Operation(host) {}
    CommandId commandId() const override { return CommandId::Loft; }
    void onLeftDown(int flags, int x, int y) override;
    void onLeftDoubleClick(int flags, int x, int y) override;
    // The right button does nothing here.
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;
    BoundingBox feedbackBounds() const override;
    void finish() override;

    // The loft bar's buttons; false when the button is disabled.
    bool reverseSection();
    bool reverseSurface();
    bool swapUV();
    LoftBarState bar();
    const LoftBuilder& builder() const { return loft_; }
    // The surface made when the operation ended, or null.
    SurfaceObject* made() const { return made_; }

  private:
    void changed();

    LoftBuilder loft_;
    Document* doc_ = nullptr;
    SurfaceObject* made_ = nullptr;
};

// The pipe with one or two picked sections (the circular pipe needs no operation). The first
// click must hit a curve; a second section must match the first (message 10103 otherwise).
// On the release after the last section every picked curve becomes a path.
class PipeOperation final : public Operation {
  public:
    PipeOperation(Interaction& host, const PipeArgs& args) : Operation(host), args_(args) {}
    CommandId commandId() const override { return CommandId::Pipe; }
    void onLeftDown(int flags, int x, int y) override;
    void onLeftUp(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;

    const std::vector<CurveObject*>& sections() const { return sections_; }

  private:
    int wanted() const { return args_.section == PipeSectionKind::Two ? 2 : 1; }

    PipeArgs args_;
    std::vector<CurveObject*> sections_;
    SectionAxes axes_;
    bool done_ = false;
};

// The rail: rails first, then sections (for "Multiple" a section and a rail CV in turn),
// one click each; the prompt says what comes next. The surface is built when everything is
// there; starting another command first gives up what was collected.
class RailOperation final : public Operation {
  public:
    RailOperation(Interaction& host, const RailArgs& args);
    CommandId commandId() const override { return CommandId::Rail; }
    void onLeftUp(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override { (void)flags, (void)x, (void)y; }
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;

    // The prompt for what comes next.
    std::string prompt();
    const RailInputs& inputs() const { return in_; }
    // The rail CV the next "Multiple" section is placed at.
    int position() const { return pending_; }

  private:
    enum class Want { Rail, Section, RailCv, Done };
    Want want() const;
    void pickRail(CurveObject& c);
    void pickSection(CurveObject& c);
    void build();

    RailArgs args_;
    RailInputs in_;
    int pending_ = 0;  // rail CV of the next "Multiple" section
    int p_ = 0;        // the first rail CV a rail-position click may take
    bool expectCv_ = false;
    Document* doc_ = nullptr;
};

// Starting them in the current view with their first prompt; false when there is no view.
bool startLoft(Interaction& host);
bool startPipe(Interaction& host, const PipeArgs& args);
bool startRail(Interaction& host, const RailArgs& args);

// The loft operation that is running, if any: the loft bar's buttons act on it.
LoftOperation* runningLoft(Interaction& host);

// The loft bar's buttons, for scripts: each by its text (UI strings 33601 to 33603, matched in
// any letter case, in the program's language or in English).
enum class LoftButton { ReverseSection, ReverseSurface, SwapUV };
std::optional<LoftButton> loftButtonNamed(Interaction& host, std::string_view text);
// Presses it as the desktop's bar would. Fails with 11110 when no loft is running and with
// 11111 when the button is disabled for the last section (nothing changes then).
Status pressLoftButton(Interaction& host, LoftButton button);

// The sweep view of the current view (the front view when there is none).
SweepView currentSweepView(Interaction& host);

}  // namespace orv
