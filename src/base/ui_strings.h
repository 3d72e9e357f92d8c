#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

// Message numbers shared with the command table and language files.
namespace msg {
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;
inline constexpr int kButtonBrowse = 3;
inline constexpr int kButtonReset = 4;

inline constexpr int kNotEnoughMemory = 10014;
inline constexpr int kCannotWrite = 10015;
inline constexpr int kInvalidFormat = 10016;
inline constexpr int kInvalidInsert = 10017;
inline constexpr int kCannotOpen = 10018;
inline constexpr int kNoMoreRedo = 10019;
inline constexpr int kNoMoreUndo = 10020;
inline constexpr int kPickMaterialObject = 10021;
inline constexpr int kFineSnapping = 10022;
inline constexpr int kCoarseSnapping = 10023;
// Seven view names in the order 3D, front, right, top, back, left, bottom.
inline constexpr int kFirstViewName = 10024;
// Nine toolbar titles in the order File, View, General, Copy, Transform, Deform, Curve,
// Surface, Boolean.
inline constexpr int kFirstToolbarTitle = 10031;
inline constexpr int kPicking = 10040;
inline constexpr int kPickingCvs = 10041;
inline constexpr int kPickingTLines = 10042;
inline constexpr int kCopying = 10043;
inline constexpr int kCopiedToHidden = 10044;
inline constexpr int kNothingToCopy = 10045;
inline constexpr int kTransformUndone = 10046;
inline constexpr int kTransformRedone = 10047;
inline constexpr int kDeformUndone = 10059;
inline constexpr int kDeformRedone = 10060;
inline constexpr int kPickUvTarget = 10075;
inline constexpr int kConfirmCancel = 10137;
inline constexpr int kPickedObjects = 10138;
// Orivanta's own messages, numbered above the inherited range.
inline constexpr int kFileDamaged = 10901;
inline constexpr int kBadArgument = 10902;
inline constexpr int kNothingToDo = 10903;
inline constexpr int kNotAvailable = 10904;
inline constexpr int kUnknownName = 10905;
inline constexpr int kTooLarge = 10906;
inline constexpr int kNotRegularFile = 10907;
inline constexpr int kOutputIsInput = 10908;
inline constexpr int kReadOnlyFile = 10909;
inline constexpr int kNothingToExport = 10910;
inline constexpr int kSliceSettingsRefused = 10911;
inline constexpr int kLineTooLong = 10912;
inline constexpr int kFileTooLarge = 10913;
inline constexpr int kNoSuchFolder = 10914;
inline constexpr int kNothingToSlice = 10915;
inline constexpr int kUnknownFormat = 10916;
inline constexpr int kGridTooLarge = 10917;
inline constexpr int kNoCommand = 10918;
inline constexpr int kCurvesNeedView = 10919;
inline constexpr int kCurveNotStarted = 10920;
inline constexpr int kTransformsNeedView = 10921;
inline constexpr int kObjectAxisNeedsOperations = 10922;
inline constexpr int kSubtractNeedsView = 10923;
inline constexpr int kUnknownOutputFormat = 10924;
inline constexpr int kNoDesignOpen = 10925;
inline constexpr int kNeedsView = 10926;
inline constexpr int kCommandNotBuilt = 10927;
// Script lines the batch tool cannot run.
inline constexpr int kScriptUnterminatedQuote = 10928;
inline constexpr int kScriptMouseUsage = 10929;
inline constexpr int kScriptUnknownButton = 10930;
inline constexpr int kScriptWholePixels = 10931;
inline constexpr int kScriptUnknownMouseView = 10932;
inline constexpr int kScriptViewSize = 10933;
inline constexpr int kScriptCommandCancelled = 10934;
inline constexpr int kScriptNoDialog = 10935;
inline constexpr int kScriptNoCommandNumbered = 10936;
inline constexpr int kScriptNoCommandNamed = 10937;
inline constexpr int kScriptAmbiguous = 10938;
inline constexpr int kScriptTakesArgument = 10939;
inline constexpr int kScriptTakesArguments = 10940;
inline constexpr int kScriptUnknownView = 10941;
inline constexpr int kScriptUnknownAxis = 10942;
inline constexpr int kScriptNotANumber = 10943;
inline constexpr int kScriptCommandNeedsName = 10944;
inline constexpr int kScriptExpectedAssignment = 10945;
inline constexpr int kScriptUnknownPick = 10946;
inline constexpr int kScriptExportKind = 10947;
inline constexpr int kScriptAsciiOnlyStl = 10948;
// Why a dialog value or a set of values is refused.
inline constexpr int kNotAWholeNumber = 11140;
inline constexpr int kNotOnOrOff = 11141;
inline constexpr int kNotOneOf = 11142;
inline constexpr int kNotAColour = 11143;
inline constexpr int kCannotSetOff = 11144;
inline constexpr int kNoSuchField = 11145;
inline constexpr int kWholeNumberRange = 11146;
inline constexpr int kNumberRange = 11147;
inline constexpr int kMustBeFinite = 11148;
inline constexpr int kMustBeNonZero = 11149;
inline constexpr int kTooLong = 11150;
inline constexpr int kMustBePositive = 11151;
inline constexpr int kRangeGiven = 11152;
inline constexpr int kMustNotBeEmpty = 11153;
inline constexpr int kPolarNeedsDepth = 11154;
inline constexpr int kExtendTooLong = 11155;
inline constexpr int kNotARingSize = 11156;
inline constexpr int kNotASizeOfScale = 11157;
inline constexpr int kHelixTooLarge = 11158;
inline constexpr int kNotRgb = 11159;
inline constexpr int kRoughingStep = 11160;
inline constexpr int kTipAngle = 11161;
inline constexpr int kNcOffsetRadius = 11162;
inline constexpr int kBoxNoSize = 11163;
inline constexpr int kNoNcFileName = 11164;
inline constexpr int kRailChoice = 11165;
inline constexpr int kDecreasingRatio = 11166;
inline constexpr int kAntiAliasing = 11167;
inline constexpr int kFieldRefused = 11168;
inline constexpr int kNoSuchLabel = 11169;
inline constexpr int kRailValues = 11175;
inline constexpr int kRailCount = 11176;
inline constexpr int kRailsDiffer = 11177;
inline constexpr int kRailNoCvs = 11178;
inline constexpr int kRailNoSection = 11179;
inline constexpr int kRailSectionCount = 11180;
inline constexpr int kRailSectionsDiffer = 11181;
inline constexpr int kRailSectionEnds = 11182;
inline constexpr int kRailSectionOrder = 11183;
inline constexpr int kRailSectionNoCvs = 11184;
inline constexpr int kPositiveAtMost = 11185;
inline constexpr int kMustNotBeZero = 11186;
inline constexpr int kRenderSize = 11187;
inline constexpr int kBackgroundParts = 11188;
inline constexpr int kMaterialNeedsName = 11189;
inline constexpr int kNoScreenPlacement = 11190;
inline constexpr int kPositiveGiven = 11191;
inline constexpr int kTooManyRoughingLayers = 11192;
inline constexpr int kNoMaterialChosen = 11193;
inline constexpr int kUntitled = 11220;
inline constexpr int kSaveChangesTo = 11221;
// Names of values and reasons that messages quote, so that they are translated too.
inline constexpr int kNounDirectoryName = 11230;
inline constexpr int kNounCopyNo = 11231;
inline constexpr int kNounDegree = 11232;
inline constexpr int kNounDividingNo = 11233;
inline constexpr int kNounEachOffset = 11234;
inline constexpr int kNounEachScaleFactor = 11235;
inline constexpr int kNounEachStepValue = 11236;
inline constexpr int kNounEveryHelixValue = 11237;
inline constexpr int kNounExtendNumber = 11238;
inline constexpr int kNounFeedRate = 11239;
inline constexpr int kNounFineXStep = 11240;
inline constexpr int kNounFineYStep = 11241;
inline constexpr int kNounHatchingIntervalMm = 11242;
inline constexpr int kNounHatchingPerNoOfLayers = 11243;
inline constexpr int kNounNumber = 11244;
inline constexpr int kNounObjectScale = 11245;
inline constexpr int kNounOffsetRadius = 11246;
inline constexpr int kNounOutlineSensitivity = 11247;
inline constexpr int kNounRoughingZStep = 11248;
inline constexpr int kNounRoundingOff = 11249;
inline constexpr int kNounSectionExtent = 11250;
inline constexpr int kNounSliceThickness = 11251;
inline constexpr int kNounSpindleSpeed = 11252;
inline constexpr int kNounAngle = 11253;
inline constexpr int kNounAngles = 11254;
inline constexpr int kNounBlockThickness = 11255;
inline constexpr int kNounCopyCount = 11256;
inline constexpr int kNounExtendVector = 11257;
inline constexpr int kNounExtent = 11258;
inline constexpr int kNounFilletChamferRadius = 11259;
inline constexpr int kNounHeight = 11260;
inline constexpr int kNounImageFileName = 11261;
inline constexpr int kNounMapName = 11262;
inline constexpr int kNounMoveDistances = 11263;
inline constexpr int kNounName = 11264;
inline constexpr int kNounOffset = 11265;
inline constexpr int kNounSize = 11266;
inline constexpr int kNounSizeFactor = 11267;
inline constexpr int kNounText = 11268;
inline constexpr int kNounTransformation = 11269;
inline constexpr int kZoomNotUsable = 11270;
inline constexpr int kNounTipRadius = 11271;
inline constexpr int kNounToolDiameter = 11272;
inline constexpr int kNounXYResolution = 11273;
inline constexpr int kNounYResolutionMm = 11274;
inline constexpr int kNounZAllowance = 11275;
inline constexpr int kTooManyHatchLines = 11276;
inline constexpr int kNoSolidShown = 11277;
inline constexpr int kNounDiameterLower = 11278;
inline constexpr int kHeightMapMismatch = 11279;
inline constexpr int kNounRadiusLower = 11280;
inline constexpr int kScriptUnknownAction = 10949;
// Lofts, pipes and rails.
inline constexpr int kSweepsNeedView = 10970;
// Jewels and the measuring tools.
inline constexpr int kGemLibraryHasNoEntry = 10990;
inline constexpr int kStoneShowsNothing = 10991;
inline constexpr int kMeasureNeedsView = 10992;
// Blocks, block text and facet objects.
inline constexpr int kBlockNeedsCurves = 11050;
inline constexpr int kNoFont = 11051;
inline constexpr int kFontSubstituted = 11052;
inline constexpr int kTextNotUtf8 = 11053;
inline constexpr int kMeasuringDistance = 10134;
inline constexpr int kDistance = 10135;
inline constexpr int kRoundJewelCaption = 33500;
inline constexpr int kNoRoundJewel = 33506;
// Deform, copy and mapping commands.
inline constexpr int kDeformNeedsView = 10980;
inline constexpr int kMappingNeedsView = 10981;
inline constexpr int kPasteNeedsView = 10982;
// Curve and surface edits.
inline constexpr int kJoinTooMany = 11040;
inline constexpr int kCurveEditsNeedView = 11041;
inline constexpr int kBadSliceSettings = kSliceSettingsRefused;
inline constexpr int kSketchPrompt = 10085;

inline constexpr int kMouseHelpFlipZoom = 20001;
inline constexpr int kMouseHelpPanRoll = 20002;

inline constexpr int kLayersCaption = 31800;
inline constexpr int kChangePickedToLayer = 31801;
inline constexpr int kLoadLayerFile = 31802;
inline constexpr int kSaveLayerFile = 31803;

// Projection mapping, and placing copies on shaded surfaces.
inline constexpr int kPickProjectionTarget = 10076;
inline constexpr int kNothingProjected = 11120;

// Import of other programs' files.
inline constexpr int kImportPartSkipped = 11060;
inline constexpr int kImportNothingReadable = 11061;

// Handing the design to outside programs.
inline constexpr int kHandOffNotConfigured = 11070;
inline constexpr int kHandOffProgramMissing = 11071;
inline constexpr int kHandOffNotAProgram = 11072;
inline constexpr int kHandOffNotStarted = 11073;
inline constexpr int kHandOffUnavailable = 11074;
inline constexpr int kHandOffBatchProgramMissing = 11075;
// The loft bar pressed from scripts.
inline constexpr int kNoLoftRunning = 11110;
inline constexpr int kLoftButtonDisabled = 11111;
inline constexpr int kScriptUnknownBarButton = 11112;
}  // namespace msg

// One entry of the string run: a command or text number and its built-in text.
struct UiString {
    int id;
    std::string_view text;
};

// The built-in string run in table order: the short command names (tool tips and status
// texts), the messages, the mouse help, the button texts, the dialog captions and labels,
// then the items the menus receive after building. A language file translates it in exactly
// this order, so entries are only ever appended to a block, never reordered.
std::span<const UiString> stringRun();

// The built-in text of a UI string; empty when the number is unknown. The first entry of the
// string run with that number wins.
std::string_view uiText(int id);

// The texts looked up by number at run time, in one language. A value: the application owns
// one and hands it to whoever shows text; documents and tests each may hold their own.
class StringTable {
  public:
    static constexpr size_t kCapacity = 1000;

    // The built-in texts.
    StringTable();
    // No texts at all; fill with add().
    static StringTable empty();

    // Appends a pair. Empty texts are not stored (a lookup of them stays empty either way,
    // and they must not hide a later entry of the same number); false when not stored.
    bool add(int id, std::string_view text);

    // The text bound to `id`, the first one added when there are several; empty when absent.
    // Views stay valid until the table is changed or destroyed.
    std::string_view text(int id) const;
    // The status-line text of a command: its text up to the first line feed. Empty means the
    // caller falls back to the framework's own text.
    std::string_view statusText(int id) const;
    // The tool tip of a toolbar button's command; empty means the framework's own text.
    std::string_view toolTip(int id) const { return text(id); }

    size_t size() const { return pairs_.size(); }
    bool full() const { return pairs_.size() >= kCapacity; }
    const std::vector<std::pair<int, std::string>>& pairs() const { return pairs_; }

    friend bool operator==(const StringTable& a, const StringTable& b) {
        return a.pairs_ == b.pairs_;
    }

  private:
    struct EmptyTag {};
    explicit StringTable(EmptyTag) {}

    std::vector<std::pair<int, std::string>> pairs_;
    std::unordered_map<int, size_t> first_;  // number -> index of its first pair
};

}  // namespace orv
