#pragma once
// Cut & Paste: the picked objects go to a clipboard (the originals are deleted, one undo step),
// and every click in a view places a copy of the clipboard where the pointer is, on the plane
// facing the viewer through the clipboard's reference point (the centre of its box). A
// Shift-drag with the left button sizes the group placed last, one with the right button turns
// it about the world Z axis through its centre; a right click while placing gives the
// placement up. Each placement and each sizing or turning drag is one undo step.
//
// In the shaded display modes the copy goes onto the shaded surface under the pointer
// instead: its reference point onto the surface point, and its screen frame (right, up,
// toward the viewer) turned onto the surface's frame there (see surfaceFrameAt), so that
// what was drawn facing the viewer ends standing on the surface. Over no surface it goes to
// the plane through the world origin facing the viewer.
#include <memory>
#include <optional>
#include <vector>

#include "kernel/matrix4.h"
#include "kernel/point3.h"
#include "model/model_object.h"
#include "ops/operation.h"
#include "view/line_cast.h"

namespace orv {

class Document;

class PasteOperation final : public Operation {
  public:
    enum Mode { kIdle = 0, kPlacing = 1, kScaling = 2, kRotating = 3 };

    PasteOperation(Interaction& host, std::vector<std::unique_ptr<ModelObject>> clipboard);

    CommandId commandId() const override { return CommandId::CutPaste; }
    void onLeftDown(int flags, int x, int y) override;
    void onLeftUp(int flags, int x, int y) override;
    void onRightDown(int flags, int x, int y) override;
    void onRightUp(int flags, int x, int y) override;
    void onMouseMove(int flags, int x, int y) override;
    void drawFeedback(LineRenderer& renderer, int heldButtons) override;
    // The document's undo and redo, not while a button is down.
    void undo() override;
    void redo() override;
    // The group placed last goes with its document's last view.
    void viewClosing(OperationView& closing) override;

    Mode mode() const { return mode_; }
    const Point3& reference() const { return reference_; }
    const std::vector<ModelObject*>& lastPlaced() const { return lastPlaced_; }

  private:
    ViewCamera* camera() const;
    void place(int x, int y);
    void reshape(int x, int y);
    void commit();

    // The geometry under the pointer while placing in a shaded view; none in wire views.
    std::optional<LineCaster> surfaces_;
    std::vector<std::unique_ptr<ModelObject>> clipboard_;
    Point3 reference_{0, 0, 0};
    Mode mode_ = kIdle;
    Matrix4 placement_ = Matrix4::identity();
    // Sizing and turning given to the groups placed since, about their own centre.
    Matrix4 shape_ = Matrix4::identity();
    std::vector<ModelObject*> lastPlaced_;
    Document* placedIn_ = nullptr;
    // Scaling and rotating: the anchor of the drag, the centre of the group, the change.
    Point3 anchor_{0, 0, 0};
    Point3 pointer_{0, 0, 0};
    Point3 centre_{0, 0, 0};
    Matrix4 change_ = Matrix4::identity();
    DragStep step_;
};

// "Cut&&&Paste": ages the deleted objects, deletes the picked ones into a clipboard and
// installs the paste operation. False, with nothing changed, when nothing is picked or there
// is no current view.
bool startCutAndPaste(Interaction& interaction);

}  // namespace orv
