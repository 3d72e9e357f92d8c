#pragma once
// Placing cut stones from the gem library, and the small measuring tools a jeweller uses on
// them: the round diamond's size from its weight, counting round stones, ring sizes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog_fields.h"
#include "base/status.h"
#include "kernel/matrix4.h"
#include "kernel/point3.h"
#include "model/document.h"

namespace orv {

// ---- The Jewel command's cut list ----

enum class JewelCut { Round, Marquise, Pear, Heart, Square, Octagon, Triangle, Taper };

// One entry of the list, in list order: its text, the library entry it places, the scale
// that turns the library stone into a real one (round: per millimetre of diameter, halved)
// and the stone's material.
struct JewelCutRow {
    JewelCut cut;
    int textId;
    uint32_t gemIndex;
    Point3 scale;
    const char* material;
};
const std::array<JewelCutRow, 8>& jewelCuts();
const JewelCutRow& jewelCutRow(JewelCut cut);

// Library entries whose stones are round: the brilliant and the single cut.
inline constexpr uint32_t kRoundBrilliantEntry = 0;
inline constexpr uint32_t kRoundSingleCutEntry = 6;
inline constexpr uint32_t kTaperEntry = 5;
bool isRoundGemEntry(uint32_t gemIndex);

// ---- Round Diamond Size ----

enum class RoundSizeUnit { Millimetre, Carat };

// The "Round Diamond Size" dialog: a value, 0.01 to 1000, in mm (the diameter) or in carats.
struct RoundSizeArgs {
    double value = 1.0;
    RoundSizeUnit unit = RoundSizeUnit::Millimetre;
    // "Size", "Unit" ("mm" or "carat").
    static const std::vector<DialogField<RoundSizeArgs>>& fields();
};
Status validate(const RoundSizeArgs& a);
// The stone's diameter in mm: the value in mm, or from carats the trade's rounding to
// hundredths of floor(650 * ct^(1/3) + 0.5) (1 ct: 6.50 mm). 0 for a value that is not
// positive.
float roundDiameter(const RoundSizeArgs& a);

// The "Jewel" dialog: the cut, and for a round cut the Round Diamond Size values. One field
// list, so that a script line places any stone: `command 9030 Jewel=Round Size=1 Unit=carat`.
struct JewelArgs : RoundSizeArgs {
    JewelCut cut = JewelCut::Round;
    // "Jewel" (the list's texts), "Size", "Unit".
    static const std::vector<DialogField<JewelArgs>>& fields();
};
Status validate(const JewelArgs& a);

// What placing did, beyond the stone added as one picked object (the caller's history step).
enum class JewelPlaced {
    Placed,
    // A gem instance was placed, but the library has no such entry: it shows nothing.
    PlacedWithoutStone,
    // Nothing placed: a round size that is not positive.
    NothingPlaced,
};
// Places the stone. The taper is copied from the library as an editable object; without a
// library entry to copy nothing is placed and a failure says why.
Result<JewelPlaced> placeJewel(Document& doc, const JewelArgs& args);
// The library's file and the missing entry, for messages.
Status gemLibraryMissing(const Document& doc, uint32_t entry);

// ---- Count Round Jewel ----

// Diameters are compared in steps of this (mm).
inline constexpr float kRoundJewelTolerance = 0.01f;

struct RoundJewelGroup {
    std::string name;  // the stone's material name
    float diameter;    // mm, a multiple of the tolerance
    int count;
};
// The round stones among the shown objects on layers that are on (Booleans searched, a
// subtraction through its first operand), grouped by name (ordinal order) then diameter.
// A gem of a round entry counts when its placement's first two axes give the same diameter
// to the tolerance.
std::vector<RoundJewelGroup> countRoundJewels(const ObjectList& objects,
                                              const std::array<bool, kLayerCount>& layerOn);
// The diameter a round gem's placement gives, or nothing when its two axes differ.
std::optional<float> roundJewelDiameter(const Matrix4& placement);
// The message box's text: the header and one line per group, or "No round jewel found!".
std::string roundJewelReport(const std::vector<RoundJewelGroup>& groups);

// ---- Ring Size ----

enum class RingScale { UnitedKingdom, UnitedStates, Europe };
struct RingSizeEntry {
    const char* label;
    float diameter;  // inner diameter, mm
};
std::span<const RingSizeEntry> ringSizes(RingScale scale);

// The "Ring Size" dialog: a scale and one of its sizes, remembered between uses.
struct RingSizeArgs {
    RingScale scale = RingScale::UnitedKingdom;
    std::string size = "A";
    // "Scale" (the three scale names), "Size" (a label of the scale's list).
    static const std::vector<DialogField<RingSizeArgs>>& fields();
};
Status validate(const RingSizeArgs& a);
// The inner diameter of the chosen size; 0 when the size is not in the scale.
float ringDiameter(const RingSizeArgs& a);

}  // namespace orv
