/*
 * Holds the jewel tools' tables and arithmetic: the cut list, a round diamond's size from its
 * weight, the count of round stones in a model, and the three ring-size scales. Each dialog's
 * field list is built once, in a function-local static. Its validate function checks the values
 * those fields set, and placeJewel, countRoundJewels and ringDiameter then read them. The Jewel
 * dialog reuses the Round Diamond Size fields, enabled only for the round cut, so one field list
 * covers every cut.
 */
#include "model/jewels.h"

#include <algorithm>
#include <cmath>

#include "base/ui_strings.h"
#include "model/gem_library.h"
#include "model/objects.h"

namespace orv {

namespace {

// Texts of the cut list and of the measuring dialogs.
constexpr int kRoundText = 10114;
constexpr int kUnitedKingdomText = 33901;

std::vector<std::pair<std::string, JewelCut>> cutChoices() {
    std::vector<std::pair<std::string, JewelCut>> out;
    for (const JewelCutRow& r : jewelCuts()) out.emplace_back(std::string(uiText(r.textId)), r.cut);
    return out;
}

std::vector<std::pair<std::string, RoundSizeUnit>> unitChoices() {
    return {{"mm", RoundSizeUnit::Millimetre}, {"carat", RoundSizeUnit::Carat}};
}

// The three scale names are consecutive text ids starting at kUnitedKingdomText, in RingScale
// order. The Scale field's setter and getter both match against this list.
std::vector<std::pair<std::string, RingScale>> scaleChoices() {
    return {{std::string(uiText(kUnitedKingdomText)), RingScale::UnitedKingdom},
            {std::string(uiText(kUnitedKingdomText + 1)), RingScale::UnitedStates},
            {std::string(uiText(kUnitedKingdomText + 2)), RingScale::Europe}};
}

// A linear search with sameLabel. It returns nullptr when the scale lacks the label, which
// validate turns into a refusal and ringDiameter turns into 0.
const RingSizeEntry* findRingSize(RingScale scale, std::string_view label) {
    for (const RingSizeEntry& e : ringSizes(scale))
        if (sameLabel(e.label, label)) return &e;
    return nullptr;
}

}  // namespace

// Rows must stay in JewelCut order, because jewelCutRow indexes this array by the enum's value.
// Round's scale is replaced in placeJewel by half the diameter. Taper's scale is not read, because
// the taper is copied with the library's own placements.
const std::array<JewelCutRow, 8>& jewelCuts() {
    static const std::array<JewelCutRow, 8> rows{{
        {JewelCut::Round, kRoundText, 0, {1.0f, 1.0f, 1.0f}, "Diamond"},
        {JewelCut::Marquise, 10116, 1, {0.746f, 0.36f, 0.746f}, "Diamond"},
        {JewelCut::Pear, 10117, 2, {0.5f, 0.375f, 0.5f}, "Diamond"},
        {JewelCut::Heart, 10118, 3, {0.538f, 0.564f, 0.538f}, "Diamond"},
        {JewelCut::Square, 10119, 8, {0.8f, 0.8f, 0.8f}, "Diamond"},
        {JewelCut::Octagon, 10123, 4, {0.5f, 0.5f, 0.5f}, "DiamSqr"},
        {JewelCut::Triangle, 10122, 9, {0.5747126f, 0.5747126f, 0.5747126f}, "Diamond"},
        {JewelCut::Taper, 10121, kTaperEntry, {1.0f, 1.0f, 1.0f}, "DiamSqr"},
    }};
    return rows;
}

const JewelCutRow& jewelCutRow(JewelCut cut) {
    return jewelCuts()[static_cast<size_t>(cut)];
}

bool isRoundGemEntry(uint32_t gemIndex) {
    return gemIndex == kRoundBrilliantEntry || gemIndex == kRoundSingleCutEntry;
}

// ---- Round Diamond Size ----

const std::vector<DialogField<RoundSizeArgs>>& RoundSizeArgs::fields() {
    static const auto f = withDefaults<RoundSizeArgs>({
        numberField("Size", &RoundSizeArgs::value),
        choiceField("Unit", &RoundSizeArgs::unit, unitChoices()),
    });
    return f;
}

Status validate(const RoundSizeArgs& a) {
    // The range test is written negated so that NaN, which fails every comparison, is refused too.
    if (!(a.value >= 0.01 && a.value <= 1000.0))
        return refused(msg::kNumberRange, {Status::textDetail(msg::kNounSize), "0.01", "1000"});
    return {};
}

float roundDiameter(const RoundSizeArgs& a) {
    // Zero, negative and NaN values all give 0, which placeJewel treats as nothing to place.
    if (!(a.value > 0.0)) return 0.0f;
    if (a.unit == RoundSizeUnit::Millimetre) return static_cast<float>(a.value);
    const float root = std::pow(static_cast<float>(a.value), 0.33333334f);
    // From carats, the diameter comes from the cube root, rounded to hundredths. For 2 ct the root
    // is 1.2599; 650 * 1.2599 + 0.5 = 819.45, floor 819, so 8.19 mm.
    return std::floor(650.0f * root + 0.5f) * 0.01f;
}

const std::vector<DialogField<JewelArgs>>& JewelArgs::fields() {
    static const auto f = [] {
        std::vector<DialogField<JewelArgs>> out = {
            choiceField("Jewel", &JewelArgs::cut, cutChoices())};
        // Only a round stone is placed by its size.
        for (auto& g : fieldsAs<JewelArgs>(RoundSizeArgs::fields())) {
            g.enabled = [](const JewelArgs& a) { return a.cut == JewelCut::Round; };
            out.push_back(g);
        }
        return withDefaults(std::move(out));
    }();
    return f;
}

Status validate(const JewelArgs& a) {
    // Only the round cut carries a size, so for other cuts any value and unit pass.
    return a.cut == JewelCut::Round ? validate(static_cast<const RoundSizeArgs&>(a)) : Status{};
}

Status gemLibraryMissing(const Document& doc, uint32_t entry) {
    std::string file = doc.gems() ? doc.gems()->file().string() : "gemlib";
    return Status::failed(StatusCode::NothingToDo, msg::kGemLibraryHasNoEntry,
                          {file, std::to_string(entry)});
}

Result<JewelPlaced> placeJewel(Document& doc, const JewelArgs& args) {
    const JewelCutRow& row = jewelCutRow(args.cut);
    GemLibrary* library = doc.gems().get();
    // The taper is resolved through the library at once, and its stone is copied with the
    // composite of the placements met, giving an ordinary object. A missing library or entry
    // places nothing and returns the failure.
    if (args.cut == JewelCut::Taper) {
        Matrix4 composite;
        const ModelObject* stone = library ? library->resolve(row.gemIndex, composite) : nullptr;
        if (!stone) return gemLibraryMissing(doc, row.gemIndex);
        auto copy = stone->clone();
        copy->transform(composite, true);
        ModelObject* added = doc.addObject(std::move(copy), true);
        added->jewel = true;
        added->materialName = row.material;
        return JewelPlaced::Placed;
    }
    Point3 scale = row.scale;
    if (args.cut == JewelCut::Round) {
        const float d = roundDiameter(args);
        if (!(d > 0.0f)) return JewelPlaced::NothingPlaced;
        // Half the diameter on all three axes replaces the row's scale. For example, 1 ct gives
        // 6.50 mm and a scale of 3.25.
        scale = {d / 2, d / 2, d / 2};
    }
    auto gem = std::make_unique<GemInstance>();
    gem->gemIndex = row.gemIndex;
    // Other cuts become a gem instance that refers to its library entry. The scale is applied
    // after the instance's existing placement.
    auto* added = static_cast<GemInstance*>(doc.addObject(std::move(gem), true));
    added->materialName = row.material;
    added->placement = added->placement * Matrix4::scaling(scale.x, scale.y, scale.z);
    Matrix4 composite;
    // The instance stays in the document either way. Whether it resolves to a stone only decides
    // between Placed and PlacedWithoutStone.
    return added->resolve(composite) ? JewelPlaced::Placed : JewelPlaced::PlacedWithoutStone;
}

// ---- Count Round Jewel ----

std::optional<float> roundJewelDiameter(const Matrix4& placement) {
    const float t = kRoundJewelTolerance;
    // Each axis length is doubled and counted in tolerance steps, rounded to the nearest step. A
    // first-axis length of 0.5 gives 2 * 0.5 / 0.01 = 100 steps, so a diameter of 1.00 mm.
    const float k1 = std::floor(2.0f * length(placement.row(0)) / t + 0.5f);
    const float k2 = std::floor(2.0f * length(placement.row(1)) / t + 0.5f);
    // Both step counts are whole numbers, so this test holds only when they are equal. An oval
    // placement gives no diameter, and that gem is not counted.
    if (!(std::fabs(k1 * t - k2 * t) < t)) return std::nullopt;
    return k1 * t;
}

namespace {

void collectRound(const ModelObject& o, std::vector<RoundJewelGroup>& found, int depth) {
    // A hidden object is skipped together with everything inside it. Boolean descent stops below
    // kMaxBooleanDepth levels.
    if (depth > kMaxBooleanDepth || !o.visible()) return;
    if (o.classNumber() == kClassGem) {
        const auto& g = static_cast<const GemInstance&>(o);
        if (!isRoundGemEntry(g.gemIndex)) return;
        if (auto d = roundJewelDiameter(g.placement)) found.push_back({o.materialName, *d, 1});
    } else if (o.classNumber() == kClassBoolean) {
        const auto& b = static_cast<const BooleanObject&>(o);
        for (size_t i = 0; i < b.children.size(); ++i) {
            // In a subtraction only the first child is searched, so stones inside the subtracted
            // operands are never counted.
            if (b.operation == kSubtract && i > 0) break;
            collectRound(b.children[i], found, depth + 1);
        }
    }
}

}  // namespace

std::vector<RoundJewelGroup> countRoundJewels(const ObjectList& objects,
                                              const std::array<bool, kLayerCount>& layerOn) {
    std::vector<RoundJewelGroup> found;
    objects.forEach([&](const ModelObject& o) {
        // An object is searched only when its layer is in range and switched on in layerOn.
        if (o.layer < 0 || o.layer >= kLayerCount || !layerOn[static_cast<size_t>(o.layer)]) return;
        collectRound(o, found, 0);
    });
    // Sorting puts equal name and diameter pairs next to each other, so a single pass can merge
    // them. Exact float equality matches equal step counts, because every diameter is computed the
    // same way as k * t.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.name != b.name ? a.name < b.name : a.diameter < b.diameter;
    });
    std::vector<RoundJewelGroup> groups;
    // For example, Diamond 1.00, Diamond 1.00 and Diamond 1.50 give the groups (Diamond, 1.00, 2)
    // and (Diamond, 1.50, 1).
    for (const RoundJewelGroup& r : found) {
        if (!groups.empty() && groups.back().name == r.name && groups.back().diameter == r.diameter)
            ++groups.back().count;
        else
            groups.push_back(r);
    }
    return groups;
}

std::string roundJewelReport(const std::vector<RoundJewelGroup>& groups) {
    if (groups.empty()) return std::string(uiText(msg::kNoRoundJewel));
    char line[512];
    // The header is three texts followed by a blank line. Each group line then gives the name, the
    // diameter to two decimals in eight columns, and the count in three columns.
    std::snprintf(line, sizeof line, "%s\t\t%s\t\t%s\n\n", std::string(uiText(31700)).c_str(),
                  std::string(uiText(30505)).c_str(), std::string(uiText(32201)).c_str());
    std::string text = line;
    for (const RoundJewelGroup& g : groups) {
        std::snprintf(line, sizeof line, "%s\t\t%8.2f\t\t%3d\n", g.name.c_str(),
                      static_cast<double>(g.diameter), g.count);
        text += line;
    }
    return text;
}

// ---- Ring Size ----

std::span<const RingSizeEntry> ringSizes(RingScale scale) {
    // Each scale's labels run in ascending diameter. The United States labels are padded to width
    // four with a leading space, and that stored form is what gets matched and kept.
    static const RingSizeEntry uk[] = {
        {"A", 12.07f}, {"B", 12.46f}, {"C", 12.85f}, {"D", 13.25f}, {"E", 13.64f}, {"F", 14.03f},
        {"G", 14.42f}, {"H", 14.82f}, {"I", 15.22f}, {"J", 15.61f}, {"K", 16.0f},  {"L", 16.4f},
        {"M", 16.79f}, {"N", 17.18f}, {"O", 17.58f}, {"P", 17.97f}, {"Q", 18.36f}, {"R", 18.76f},
        {"S", 19.15f}, {"T", 19.55f}, {"U", 19.94f}, {"V", 20.33f}, {"W", 20.73f}, {"X", 21.12f},
        {"Y", 21.51f}, {"Z", 21.91f}};
    static const RingSizeEntry us[] = {
        {" 1.0", 12.34f}, {" 1.5", 12.75f}, {" 2.0", 13.16f}, {" 2.5", 13.56f}, {" 3.0", 13.97f},
        {" 3.5", 14.38f}, {" 4.0", 14.78f}, {" 4.5", 15.19f}, {" 5.0", 15.6f},  {" 5.5", 16.0f},
        {" 6.0", 16.4f},  {" 6.5", 16.82f}, {" 7.0", 17.22f}, {" 7.5", 17.63f}, {" 8.0", 18.03f},
        {" 8.5", 18.45f}, {" 9.0", 18.87f}, {" 9.5", 19.28f}, {"10.0", 19.76f}, {"10.5", 20.17f},
        {"11.0", 20.6f},  {"11.5", 21.01f}, {"12.0", 21.41f}, {"12.5", 21.82f}, {"13.0", 22.23f}};
    static const RingSizeEntry europe[] = {
        {"38", 12.1f},  {"39", 12.41f}, {"40", 12.73f}, {"41", 13.05f}, {"42", 13.37f},
        {"43", 13.69f}, {"44", 14.01f}, {"45", 14.32f}, {"46", 14.64f}, {"47", 14.96f},
        {"48", 15.28f}, {"49", 15.6f},  {"50", 15.92f}, {"51", 16.23f}, {"52", 16.55f},
        {"53", 16.87f}, {"54", 17.19f}, {"55", 17.51f}, {"56", 17.83f}, {"57", 18.14f},
        {"58", 18.46f}, {"59", 18.78f}, {"60", 19.1f},  {"61", 19.42f}, {"62", 19.74f},
        {"63", 20.05f}, {"64", 20.37f}, {"65", 20.69f}, {"66", 21.01f}, {"67", 21.33f},
        {"68", 21.65f}, {"69", 21.96f}};
    switch (scale) {
        case RingScale::UnitedKingdom:
            return uk;
        case RingScale::UnitedStates:
            return us;
        case RingScale::Europe:
            return europe;
    }
    // Reached only for a value outside the three enumerators; it falls back to the United Kingdom
    // list.
    return uk;
}

const std::vector<DialogField<RingSizeArgs>>& RingSizeArgs::fields() {
    static const auto f = withDefaults<RingSizeArgs>({
        {"Scale",
         {},
         [](RingSizeArgs& a, std::string_view t) -> Status {
             // An unknown scale name is refused and leaves both the scale and the size unchanged.
             for (const auto& [text, value] : scaleChoices())
                 if (sameLabel(text, t)) {
                     a.scale = value;
                     // The list is refilled: a size the new scale lacks falls to its first.
                     if (!findRingSize(value, a.size)) a.size = ringSizes(value)[0].label;
                     return {};
                 }
             return refused(msg::kNotOneOf,
                            {std::string(t), "United Kingdom, United States, Europe"});
         },
         [](const RingSizeArgs& a) {
             for (const auto& [text, value] : scaleChoices())
                 if (value == a.scale) return text;
             return std::string{};
         }},
        {"Size",
         {},
         [](RingSizeArgs& a, std::string_view t) -> Status {
             // Any scale's label is taken here, so the size may be named before its scale.
             for (RingScale s :
                  {RingScale::UnitedKingdom, RingScale::UnitedStates, RingScale::Europe})
                 if (const RingSizeEntry* e = findRingSize(s, t)) {
                     // The first scale holding a match, tried in the order UK, US, Europe,
                     // supplies the stored label. Whether that size belongs to the chosen scale is
                     // checked only by validate.
                     a.size = e->label;
                     return {};
                 }
             return refused(msg::kNotARingSize, {std::string(t)});
         },
         [](const RingSizeArgs& a) { return a.size; }},
    });
    return f;
}

Status validate(const RingSizeArgs& a) {
    if (!findRingSize(a.scale, a.size)) return refused(msg::kNotASizeOfScale, {a.size});
    return {};
}

float ringDiameter(const RingSizeArgs& a) {
    const RingSizeEntry* e = findRingSize(a.scale, a.size);
    // For example, United Kingdom K gives 16.0 mm, and an unmatched size gives 0.
    return e ? e->diameter : 0.0f;
}

}  // namespace orv
