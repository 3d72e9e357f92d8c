#pragma once
// NC milling programs: the solid's top surface sampled on a regular XY grid (a height map),
// compensated for the cutting tool, and written as raster passes (roughing layers, then a
// finishing pass) in one of four machine dialects. A negative program cuts the mould cavity
// of the piece instead of the piece.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog_fields.h"
#include "base/progress.h"
#include "base/status.h"
#include "kernel/point3.h"
#include "model/nc_path.h"  // readNcPath, for the programs' readers
#include "output/scanline.h"

namespace orv {

class ObjectList;

namespace ncmsg {
inline constexpr int kGenerating = 10129;  // "Generating NC program..."
inline constexpr int kSetupPrompt = 10130;
inline constexpr int kBallPoint = 33323;
inline constexpr int kFlatEnd = 33324;
inline constexpr int kConical = 33325;
inline constexpr int kStandardGm = 33326;
inline constexpr int kShowCaption = 33400;  // "NC Show Path"
inline constexpr int kShowFileLabel = 33401;
inline constexpr int kShowScaleLabel = 33402;
}  // namespace ncmsg

enum class NcDialect { StandardGm = 0, Micromaster = 1, Mdx15 = 2, Mdx500 = 3 };
enum class NcTool { BallPoint = 0, FlatEnd = 1, Conical = 2 };
enum class NcPasses { Altogether = 0, Roughing = 1, FineCut = 2 };
enum class NcMolding { Positive = 0, Negative = 1 };

// Wax on a small desktop mill: a 1 mm ball end mill at 10000 rpm takes 600 mm/min in wax
// without loading the flutes. Controllers that read G code refuse feed moves without a rate.
inline constexpr double kDefaultNcFeed = 600.0;
inline constexpr double kDefaultNcSpindle = 10000.0;

// The "NC program" dialog. Lengths in millimetres of the scaled model.
struct NcSettings {
    std::string fileName = "orva";
    NcDialect format = NcDialect::StandardGm;
    Point3 corner1{-10, -10, -10}, corner2{10, 10, 10};
    double stepX = 0.1, stepY = 0.1, allowance = 0.1;  // fine cutting X step, Y step, Z allowance
    double roughStepY = 1.0, roughStepZ = 1.0;
    NcTool tool = NcTool::BallPoint;
    double diameter = 1.0;
    double tipRadius = 0.5;  // conical tools only
    double tipAngle = 30.0;  // conical tools only: full included angle in degrees
    double offset = 0.0;     // offset radius: material left on the surface
    NcMolding molding = NcMolding::Positive;
    NcPasses passes = NcPasses::Altogether;
    double scale = 1.0;       // the model is scaled about the origin before sampling
    double rounding = 0.001;  // every written coordinate is a multiple of it (0: unrounded)
    bool toAndFro = false;
    double feed = kDefaultNcFeed;        // mm/min, Standard GM Code only
    double spindle = kDefaultNcSpindle;  // rpm, Standard GM Code only

    static const std::vector<DialogField<NcSettings>>& fields();
};

// More roughing layers than any block needs.
inline constexpr int kMaxRoughingLayers = 10000;

// Empty when a program can be made with these values, otherwise what is wrong. Refuses what
// would divide by zero or sample nothing: steps of 0, a roughing Y step under half the fine Y
// step (a row step of 0), a roughing Z step of 0 (or giving more than kMaxRoughingLayers
// layers) when roughing, a tool of no size, a box without extent along an axis, a scale of 0.
Status validate(const NcSettings& s);

// The scale presets: "1", "cm -> mm", "mm -> cm", "inch -> mm", "mm -> inch", "inch -> cm",
// "cm -> inch".
struct NcScalePreset {
    std::string_view label;
    double value;
};
const std::vector<NcScalePreset>& ncScalePresets();

// The sampling grid of a program: sorted corners and the number of columns (along X) and rows
// (along Y).
struct NcGrid {
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    double sx = 0, sy = 0;
    int nx = 0, ny = 0;
    bool negative = false;
    // X of column 0 as the program writes it: X0, or -X1 when the program is mirrored.
    double firstX() const { return negative ? -x1 : x0; }
};
NcGrid ncGrid(const NcSettings& s);

// Heights relative to the stock top, rows along Y, columns along X (row-major).
struct HeightMap {
    int nx = 0, ny = 0;
    std::vector<float> h;
    float& at(int c, int r) { return h[static_cast<size_t>(r) * nx + c]; }
    float at(int c, int r) const { return h[static_cast<size_t>(r) * nx + c]; }
};

// Samples the solid's top surface (positive) or the cavity depth (negative) on the grid.
// Rows are sampled on `threads` threads (0: every core); the map is the same for any number.
// Cancelled when the progress is cancelled; TooLarge beyond the sampling budget.
Result<HeightMap> sampleHeightMap(const ObjectList& objects, const NcSettings& s,
                                  const ScanOptions& scan = {}, int threads = 0,
                                  Progress* progress = nullptr);

// How far, in whole steps, the piece a sample stands for may lie from the sample. The map
// knows the top only at its samples, and a wall may rise anywhere between two of them; a
// feed along a row also meets, between two of its points, what either point's neighbours
// hold. With {2, 1} a sample counts up to its neighbouring samples in X and Y, and once more
// in X for the straight feed between two points of a row. A curved top also bulges above the
// samples around it; a spread therefore also lifts the tool by the bulge of a cell's diagonal
// on a curve as tight as the tool's radius, (sx^2 + sy^2) / (8 R). So long as the piece
// between samples is no higher than that above its nearest samples, the tool clears it at
// every point and along every feed. {0, 0} is the bare profile at the samples.
struct SampleSpread {
    int columns = 0, rows = 0;
};
inline constexpr SampleSpread kNcSafeSpread{2, 1};

// Tool-tip heights from surface heights: the largest H(neighbour) + f(d) over the tool's
// reach, d being the horizontal distance to the neighbour less the spread (never below 0).
HeightMap compensateForTool(const HeightMap& surface, const NcSettings& s,
                            SampleSpread spread = {});

// Writes the program for an already compensated map.
Status writeNcPasses(const HeightMap& tip, const NcSettings& s, std::ostream& out);

struct NcTimings {
    double sampling = 0, compensation = 0, writing = 0;  // seconds
    uint64_t bytes = 0;
};

// The whole command: sample, compensate, write. Nothing is written when sampling is cancelled
// or refused.
Status writeNcProgram(const ObjectList& objects, const NcSettings& s, std::ostream& out,
                      const ScanOptions& scan = {}, int threads = 0, Progress* progress = nullptr,
                      NcTimings* timings = nullptr);

// ---- Show NC program ----

// The "NC Show Path" dialog: the file to show and the object scale it was written at.
struct NcShowSettings {
    std::string fileName = "orva";
    double scale = 1.0;
    // "NC file name", "Object scale".
    static const std::vector<DialogField<NcShowSettings>>& fields();
};
Status validate(const NcShowSettings& s);

// ---- the hatching program of a slice file ----

struct SliceFile;

struct MeikoSettings {
    double hatchInterval = 0.05;  // mm between hatch lines
    int hatchEvery = 4;           // every n-th layer is hatched (1: every layer), from the first
    double sliceThickness = 0.1;  // mm, for the "HSL" line
};
// Empty when usable: an interval from 0.001 to 1000 mm, 1 to 10000 layers, a thickness > 0.
Status validate(const MeikoSettings& m);

// The program of a Meiko machine: the "BOX" and "HSL" lines, then per layer its boundaries as
// outlines and, on hatched layers, hatch lines one interval apart, alternately along X and Y
// from one hatched layer to the next; "EON" at the end. Coordinates are 0.01 mm from the
// file's minimum X and Y. Spans on neighbouring lines that end on one boundary edge are joined
// by a cut; otherwise the nearest span end within 5 intervals on the next 5 lines is reached
// by a move without cutting, and failing that the next span left.
Status writeMeikoProgram(const SliceFile& file, const MeikoSettings& m, std::ostream& out);

}  // namespace orv
