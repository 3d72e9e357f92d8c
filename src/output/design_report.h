#pragma once
// The numbers a jeweller quotes for a piece: the metal (volume, weight, centre of gravity of
// the solid without its stones) and the stones grouped by cut, material and size, each
// weighed in carats from its own exact volume rather than from a formula on its size.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.h"
#include "output/estimate.h"

namespace orv {

class GemLibrary;
class ObjectList;

// Density of a stone's material in g/cm3, by its name (letter case ignored): diamond for
// "Diamond" and "DiamSqr"; nothing for a name the table does not know.
std::optional<double> stoneDensity(std::string_view material);
inline constexpr double kDiamondDensity = 3.52;
inline constexpr double kGramsPerCarat = 0.2;

struct StoneGroup {
    // "Round", "Marquise", ...; "Taper" also for the editable copy the Jewel command places;
    // "Other" for a jewel object of no cut.
    std::string cut;
    std::string material;  // the stone's material name
    // Round stones: the diameter as Count Round Jewel finds it; others: length x width of the
    // placed stone along its own axes (length the longer), in mm rounded to 0.01.
    bool round = false;
    float diameter = 0.0f;
    float length = 0.0f, width = 0.0f;
    int count = 0;
    double caratsEach = 0.0;  // mean of the group's stones
    double density = kDiamondDensity;
    bool densityAssumed = false;  // the material is not in the table: diamond was taken
};

// A gem instance whose library entry cannot be reached (no library, an entry past its end,
// or entries that refer to each other in a loop).
struct MissingStone {
    std::string library;  // the library file
    uint32_t entry = 0;
    int count = 0;
};

struct DesignReport {
    SolidEstimate metal;  // jewels left out
    double gravity = 19.3;
    std::vector<StoneGroup> stones;  // ordered by cut, material, size
    int stoneCount = 0;
    double totalCarats = 0.0;
    std::vector<MissingStone> missing;
};

struct ReportOptions {
    double gravity = 19.3;
    int threads = 0;
    // The metal's sampling cell (mm), as the estimate's.
    float cell = kEstimateCell;
    // Which objects take part (shown ones on layers that are on).
    std::array<bool, kLayerCount> layerOn = ScanOptions::allLayersOn();
    // The library the design's stones come from. A placed taper is a plain copy of its
    // library entry, recognised by having that entry's faces; without the library it is
    // reported as "Other".
    std::shared_ptr<GemLibrary> gems;
};

// Weighs the metal with the estimate's sampling and every stone exactly; Cancelled and
// GridTooLarge come back in `metal.status`.
DesignReport designReport(const ObjectList& objects, const ReportOptions& options = {},
                          Progress* progress = nullptr);

// The exact volume (mm3) enclosed by an object's triangles, as placed; 0 for one without any.
double enclosedVolume(const ModelObject& object, const Matrix4& place = Matrix4::identity());

// "6.50 mm" or "10.00 x 5.00 mm".
std::string stoneSizeText(const StoneGroup& g);

}  // namespace orv
