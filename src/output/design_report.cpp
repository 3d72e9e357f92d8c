#include "output/design_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "base/ui_strings.h"
#include "model/gem_library.h"
#include "model/jewels.h"
#include "model/objects.h"
#include "output/mesh_writer.h"

namespace orv {

namespace {

// Sums the signed volumes of the tetrahedra from the origin to each triangle, in double so
// that a few hundred small stones add up without loss.
class VolumeSum final : public MeshWriter {
  public:
    double sixTimes = 0.0;
    void begin() override {}
    void triangle(const Point3& a, const Point3& b, const Point3& c) override {
        const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
        const double cx = c.x, cy = c.y, cz = c.z;
        sixTimes += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    void end() override {}
};

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The cut a library entry holds, named as the Jewel list names it.
std::string cutName(uint32_t gemIndex) {
    for (const JewelCutRow& r : jewelCuts())
        if (r.gemIndex == gemIndex) return std::string(uiText(r.textId));
    if (gemIndex == kRoundSingleCutEntry) return std::string(uiText(10114));  // "Round"
    if (gemIndex == 7) return std::string(uiText(10115));                     // "Oval"
    return "Entry " + std::to_string(gemIndex);
}

float hundredths(double v) {
    return static_cast<float>(std::floor(v * 100.0 + 0.5) / 100.0);
}

struct Stone {
    StoneGroup group;
    double carats = 0.0;
};

// Whether a jewel object is a placed copy of the library's taper: the copy keeps the entry's
// class and faces whatever it was moved, sized or edited into, and nothing else in a design
// carries exactly that face list. Old files have no other mark to go by, so none is added.
bool sameFaces(const ModelObject& o, const ModelObject& entry) {
    if (o.classNumber() != kClassFacet || entry.classNumber() != kClassFacet) return false;
    const auto& a = static_cast<const FacetObject&>(o);
    const auto& b = static_cast<const FacetObject&>(entry);
    return a.cvCount() == b.cvCount() && a.faceSizes == b.faceSizes &&
           a.faceIndices == b.faceIndices;
}

struct Walk {
    const ModelObject* taper = nullptr;  // the library's taper, when there is one
    std::vector<Stone> stones;
    std::map<std::pair<std::string, uint32_t>, int> missing;

    void stone(const ModelObject& o, StoneGroup g, double volume) {
        if (auto d = stoneDensity(g.material)) {
            g.density = *d;
        } else {
            g.density = kDiamondDensity;
            g.densityAssumed = true;
        }
        stones.push_back({g, volume * g.density * 1e-3 / kGramsPerCarat});
        (void)o;
    }

    void gem(const GemInstance& g) {
        Matrix4 composite;
        const ModelObject* entry = g.resolve(composite);
        if (!entry) {
            std::string file = g.library ? g.library->file().string() : "gemlib";
            ++missing[{file, g.gemIndex}];
            return;
        }
        StoneGroup s;
        s.cut = cutName(g.gemIndex);
        s.material = g.materialName;
        std::optional<float> d;
        if (isRoundGemEntry(g.gemIndex)) d = roundJewelDiameter(g.placement);
        if (d) {
            s.round = true;
            s.diameter = *d;
        } else {
            // Along the stone's own axes: the library stone sized by the placement's axes.
            Matrix4 inner;
            const ModelObject* lib = g.library->resolve(g.gemIndex, inner);
            const Matrix4 sized =
                inner * Matrix4::scaling(length(g.placement.row(0)), length(g.placement.row(1)),
                                         length(g.placement.row(2)));
            const BoundingBox b = lib->boundingBox(sized);
            const double x = double{b.hi.x} - b.lo.x, y = double{b.hi.y} - b.lo.y;
            s.length = hundredths(std::max(x, y));
            s.width = hundredths(std::min(x, y));
        }
        stone(g, s, enclosedVolume(g));
    }

    void other(const ModelObject& o) {
        StoneGroup s;
        s.cut = taper && sameFaces(o, *taper)
                    ? std::string(uiText(jewelCutRow(JewelCut::Taper).textId))
                    : "Other";
        s.material = o.materialName;
        const BoundingBox b = o.boundingBox(Matrix4::identity());
        if (b.empty()) return;
        const double x = double{b.hi.x} - b.lo.x, y = double{b.hi.y} - b.lo.y;
        s.length = hundredths(std::max(x, y));
        s.width = hundredths(std::min(x, y));
        stone(o, s, enclosedVolume(o));
    }

    void visit(const ModelObject& o, int depth) {
        if (depth > kMaxBooleanDepth || !o.visible()) return;
        const uint32_t c = o.classNumber();
        if (c == kClassCurve || c == kClassTLine) return;
        if (c == kClassGem) {
            gem(static_cast<const GemInstance&>(o));
        } else if (c == kClassBoolean) {
            // Stones inside a Boolean are set where the solid outputs put them; the tools of
            // a subtraction only cut.
            const auto& b = static_cast<const BooleanObject&>(o);
            for (size_t i = 0; i < b.children.size(); ++i) {
                if (b.operation == kSubtract && i > 0) break;
                visit(b.children[i], depth + 1);
            }
        } else if (o.jewel) {
            other(o);
        }
    }
};

}  // namespace

std::optional<double> stoneDensity(std::string_view material) {
    // Published specific gravities of the usual stones (g/cm3).
    static const std::map<std::string, double> table = {
        {"diamond", kDiamondDensity},
        {"diamsqr", kDiamondDensity},
        {"ruby", 4.00},
        {"sapphire", 4.00},
        {"emerald", 2.72},
        {"aquamarine", 2.69},
        {"amethyst", 2.65},
        {"citrine", 2.65},
        {"topaz", 3.53},
        {"garnet", 3.90},
        {"peridot", 3.34},
        {"tanzanite", 3.35},
        {"moissanite", 3.21},
        {"cubic zirconia", 5.80},
    };
    auto it = table.find(lower(material));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

double enclosedVolume(const ModelObject& object, const Matrix4& place) {
    VolumeSum sum;
    MeshExporter exporter(sum);
    exporter.pushMatrix(place);
    exporter.exportObject(object);
    // A shell wound inside out still holds its stone.
    return std::fabs(sum.sixTimes) / 6.0;
}

std::string stoneSizeText(const StoneGroup& g) {
    char buf[64];
    if (g.round)
        std::snprintf(buf, sizeof buf, "%.2f mm", double{g.diameter});
    else
        std::snprintf(buf, sizeof buf, "%.2f x %.2f mm", double{g.length}, double{g.width});
    return buf;
}

DesignReport designReport(const ObjectList& objects, const ReportOptions& options,
                          Progress* progress) {
    DesignReport r;
    r.gravity = options.gravity;
    Walk walk;
    Matrix4 unused;
    if (options.gems) walk.taper = options.gems->resolve(kTaperEntry, unused);
    objects.forEach([&](const ModelObject& o) {
        if (o.layer < 0 || o.layer >= kLayerCount || !options.layerOn[static_cast<size_t>(o.layer)])
            return;
        walk.visit(o, 0);
    });
    // Groups in a fixed order: cut, material, then size.
    auto key = [](const StoneGroup& g) {
        return std::make_tuple(g.cut, g.material, !g.round, g.diameter, g.length, g.width);
    };
    std::stable_sort(walk.stones.begin(), walk.stones.end(),
                     [&](const Stone& a, const Stone& b) { return key(a.group) < key(b.group); });
    for (const Stone& s : walk.stones) {
        if (r.stones.empty() || key(r.stones.back()) != key(s.group)) {
            r.stones.push_back(s.group);
            r.stones.back().count = 0;
            r.stones.back().caratsEach = 0.0;
        }
        StoneGroup& g = r.stones.back();
        ++g.count;
        g.caratsEach += s.carats;  // the sum for now
        r.totalCarats += s.carats;
        ++r.stoneCount;
    }
    for (StoneGroup& g : r.stones) g.caratsEach /= g.count;
    for (const auto& [where, count] : walk.missing)
        r.missing.push_back({where.first, where.second, count});

    EstimateOptions e;
    e.centre = true;
    e.cell = options.cell;
    e.threads = options.threads;
    e.scan.layerOn = options.layerOn;
    e.scan.jewels = false;
    r.metal = estimateSolid(objects, e, progress);
    return r;
}

}  // namespace orv
