#pragma once
// Making blocks from picked curves, with the values of the block dialog.
#include <string>
#include <vector>

#include "base/dialog_fields.h"
#include "kernel/view_axes.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {

// The block dialog. Remembered for the run; block text uses the same values.
struct BlockArgs {
    BlockObject::EndKind frontEnd = BlockObject::kSharp;
    BlockObject::EndKind backEnd = BlockObject::kSharp;
    double radius = 0.5;
    double thickness = 1.0;
    // "Front End", "Back End" (each "Sharp", "Fillet" or "Chamfer"), "Fillet/Chamfer radius",
    // "Block thickness".
    static const std::vector<DialogField<BlockArgs>>& fields();
};
// Lengths must be finite, not negative and at most kMaxBlockLength. A thickness of 0 with
// sharp ends is allowed: such a block is its end outlines only.
Status validate(const BlockArgs& a);

inline constexpr double kMaxBlockLength = 10000.0;

// A block of `profiles` (each a CV list and its resolution) laid out in `axes`, generated.
std::unique_ptr<BlockObject> buildBlock(
    const std::vector<std::pair<std::vector<Point3>, int>>& profiles, const BlockArgs& args,
    const ViewAxes& axes);

// One block from the picked curves of more than 2 CVs, in document order; those curves leave
// the design (undo brings them back), every other picked object stays as it is. The block is
// added picked on the current layer. nullptr, with nothing changed, when no curve qualifies.
BlockObject* makeBlock(Document& doc, const BlockArgs& args, const ViewAxes& axes);

}  // namespace orv
