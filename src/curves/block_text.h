#pragma once
// Outlines of text in a font, as closed curves in a view's plane: the profiles of block text.
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog_fields.h"
#include "base/status.h"
#include "kernel/point3.h"
#include "kernel/view_axes.h"
#include "model/blocks.h"

namespace orv {

// The text dialog's values. The desktop's font chooser fills in the family; headless it is
// named.
struct TextArgs {
    std::string text;
    std::string font = "DejaVu Sans";
    double height = 5.0;  // the font's em size in mm
    bool blockText = false;
    // "Text", "Font", "Height", "Create Block Text".
    static const std::vector<DialogField<TextArgs>>& fields();
};
// The height must be 0.01 to 1000 mm and the text at most kMaxTextBytes long.
Status validate(const TextArgs& a);
inline constexpr size_t kMaxTextBytes = 4096;

// The text command's values: the text dialog's, and the block dialog's for block text, so
// that one script line gives them all.
struct BlockTextArgs : TextArgs, BlockArgs {
    static const std::vector<DialogField<BlockTextArgs>>& fields();
};
Status validate(const BlockTextArgs& a);

struct TextOutlines {
    // Closed CV lists, in the order of the characters and of their contours; corners of the
    // outline are three coincident CVs, so the curves keep its straight edges and corners.
    std::vector<std::vector<Point3>> contours;
    // The family the font came from; it differs from the one asked for when there is no
    // such family and the system's nearest match stood in.
    std::string family;
    bool substituted = false;
};

// The outlines of `text` (UTF-8; a line break starts a new line below) laid out along the
// view's horizontal axis from the origin, the first line's baseline on it, at depth 0.
// Characters without outlines (spaces, or a font without them) only advance the pen. Fails
// when no font at all can be found or read, or the text is not UTF-8.
Result<TextOutlines> textOutlines(std::string_view text, const std::string& family, double height,
                                  const ViewAxes& axes);

}  // namespace orv
