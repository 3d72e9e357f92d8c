/*
 * Edits the surfaces picked in the document: it adds primitive nets, closes or opens one
 * direction, reverses or transposes the CV net, flips facing, divides nets and steps evaluation
 * resolutions. The editing functions work on a list of picked objects gathered before any change,
 * record each object with the document before changing it, and return whether anything changed.
 * Net rearrangements go through editableSurfaces, and they move the per-CV cvFlags along with the
 * CVs when there is one flag per CV. Flipping and stepping recurse into boolean objects' children.
 * Dividing replaces a surface with a divided clone instead of editing it in place.
 */
#include "surfaces/surface_edits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "curves/curve_edits.h"
#include "model/document.h"
#include "model/objects.h"

namespace orv {

namespace {

// Picked objects of the surface class, kept only when they really are SurfaceObjects.
std::vector<SurfaceObject*> pickedSurfaces(Document& doc) {
    std::vector<SurfaceObject*> out;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked, kClassSurface))
        if (auto* s = dynamic_cast<SurfaceObject*>(o)) out.push_back(s);
    return out;
}

// Every picked object, whatever its class.
std::vector<ModelObject*> pickedObjects(Document& doc) {
    std::vector<ModelObject*> out;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked)) out.push_back(o);
    return out;
}

// Only a net whose size matches its CVs may be rearranged; an invalid one is left alone.
std::vector<SurfaceObject*> editableSurfaces(Document& doc) {
    std::vector<SurfaceObject*> out = pickedSurfaces(doc);
    std::erase_if(out, [](const SurfaceObject* s) { return !s->netValid(); });
    return out;
}

// The CV distance at which a closed ring of 6 CVs draws a circle of radius 1.
constexpr float kRing = 3.0f / (0.5f + 2.0f);

}  // namespace

// ---- Primitives ----

SurfaceObject* addPrimitive(Document& doc, Primitive kind) {
    // Six rows at 60 degree steps around the Z axis, with the row direction closed. Each row runs
    // up one side: cylinder and cone have 2 columns (z = -1 and z = 1), the sphere 6.
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> net;
    const int columns = kind == Primitive::Sphere ? 6 : 2;
    for (int i = 0; i < 6; ++i) {
        const double a = std::numbers::pi / 3.0 * i;
        const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
        switch (kind) {
            case Primitive::Cylinder:
                // Both cylinder CVs of a row share the angle and lie kRing = 1.2 from the axis.
                net.push_back({kRing * ca, kRing * sa, -1.0f});
                net.push_back({kRing * ca, kRing * sa, 1.0f});
                break;
            case Primitive::Cone:
                net.push_back({kRing * ca, kRing * sa, -1.0f});
                // Every cone row ends at the apex (0, 0, 1), so the top column is six coincident
                // CVs.
                net.push_back({0.0f, 0.0f, 1.0f});
                break;
            case Primitive::Sphere:
                for (int j = 0; j < 6; ++j) {
                    // b runs from -60 to 240 degrees in 60 degree steps. j = 1 (b = 0) is the
                    // bottom pole at z = -kRing and j = 4 (b = 180) the top pole at z = kRing. j =
                    // 0 and j = 5 lie past the poles on the opposite side, and those column ends
                    // are free.
                    const double b = std::numbers::pi / 3.0 * (j - 1);
                    const float sb = static_cast<float>(std::sin(b));
                    const float cb = static_cast<float>(std::cos(b));
                    net.push_back({ca * kRing * kRing * sb, sa * kRing * kRing * sb, -kRing * cb});
                }
                break;
        }
    }
    s->setCvs(std::move(net));
    s->rows = 6;
    s->columns = static_cast<uint32_t>(columns);
    s->rowClosed = 1;
    // Only the sphere frees its column ends; the two-CV columns of the others get resolution 1.
    if (kind == Primitive::Sphere) {
        s->columnFreeStart = s->columnFreeEnd = 1;
    } else {
        s->columnResolution = 1;
    }
    return static_cast<SurfaceObject*>(doc.addObject(std::move(s), true));
}

// ---- Close, open, reverse, swap, flip ----

bool setSurfacesClosed(Document& doc, SurfaceDirection dir, bool closed) {
    // U selects the row flag and V the column flag. Surfaces already in the wanted state are not
    // recorded, and the result is true only if one of them changed.
    const uint32_t value = closed ? 1 : 0;
    bool changed = false;
    for (SurfaceObject* s : pickedSurfaces(doc)) {
        uint32_t& flag = dir == SurfaceDirection::U ? s->rowClosed : s->columnClosed;
        if ((flag != 0) == closed) continue;
        doc.record(s, RecordType::StateChanged);
        flag = value;
        changed = true;
    }
    return changed;
}

bool reverseSurfaces(Document& doc, SurfaceDirection dir) {
    bool changed = false;
    for (SurfaceObject* s : editableSurfaces(doc)) {
        doc.record(s, RecordType::Transformed);
        // U reverses the row order by swapping row i with row R - 1 - i, so a middle row stays
        // put; V reverses the columns inside each row.
        const size_t R = s->rows, C = s->columns;
        // cvFlags move along only when there is one per CV.
        const bool flags = s->cvFlags.size() == s->cvs.size();
        if (dir == SurfaceDirection::U) {
            for (size_t i = 0; i < R / 2; ++i) {
                std::swap_ranges(s->cvs.begin() + i * C, s->cvs.begin() + (i + 1) * C,
                                 s->cvs.begin() + (R - 1 - i) * C);
                if (flags)
                    std::swap_ranges(s->cvFlags.begin() + i * C, s->cvFlags.begin() + (i + 1) * C,
                                     s->cvFlags.begin() + (R - 1 - i) * C);
            }
        } else {
            for (size_t i = 0; i < R; ++i) {
                std::reverse(s->cvs.begin() + i * C, s->cvs.begin() + (i + 1) * C);
                if (flags)
                    std::reverse(s->cvFlags.begin() + i * C, s->cvFlags.begin() + (i + 1) * C);
            }
        }
        // Reversing one direction turns round the sense of the net's normal, so the orientation
        // sign is negated with it.
        s->orientation = -s->orientation;
        changed = true;
    }
    return changed;
}

bool swapSurfacesUV(Document& doc) {
    bool changed = false;
    for (SurfaceObject* s : editableSurfaces(doc)) {
        doc.record(s, RecordType::Transformed);
        const size_t R = s->rows, C = s->columns;
        // Transposes the row-major net: CV (i, j) of R rows by C columns moves to index j * R + i.
        // With R = 2 and C = 3, index 5 (row 1, column 2) stays at 2 * 2 + 1 = 5, and index 1
        // moves to 2.
        std::vector<Point3> net(s->cvs.size());
        std::vector<uint32_t> flags(s->cvFlags.size());
        const bool withFlags = s->cvFlags.size() == s->cvs.size();
        for (size_t i = 0; i < R; ++i)
            for (size_t j = 0; j < C; ++j) {
                net[j * R + i] = s->cvs[i * C + j];
                if (withFlags) flags[j * R + i] = s->cvFlags[i * C + j];
            }
        s->cvs = std::move(net);
        // Flags whose count differs from the CVs are left as they were.
        if (withFlags) s->cvFlags = std::move(flags);
        // Every row and column setting swaps along with the net, and like a reversal the transpose
        // turns round the sense of the normal.
        std::swap(s->rows, s->columns);
        std::swap(s->rowClosed, s->columnClosed);
        std::swap(s->rowFreeStart, s->columnFreeStart);
        std::swap(s->rowFreeEnd, s->columnFreeEnd);
        std::swap(s->rowResolution, s->columnResolution);
        s->orientation = -s->orientation;
        changed = true;
    }
    return changed;
}

namespace {

// Negates what faces out in `o` and everything it is built of; false when `o` has no side.
bool flipDeep(ModelObject& o) {
    // Surfaces and facets just negate their orientation.
    if (auto* s = dynamic_cast<SurfaceObject*>(&o)) {
        s->orientation = -s->orientation;
        return true;
    }
    if (auto* f = dynamic_cast<FacetObject*>(&o)) {
        f->orientation = -f->orientation;
        return true;
    }
    bool any = false;
    if (auto* b = dynamic_cast<BlockObject*>(&o)) {
        // The surfaces are made again from the profiles whenever the block is read, so the
        // flip has to be one of the block's own settings to survive a save.
        if (b->generatedSides.empty()) return false;
        b->reversed = !b->reversed;
        b->generate();
        return true;
    }
    // A boolean flips through its children and reports true if any child had a side.
    if (auto* b = dynamic_cast<BooleanObject*>(&o))
        b->children.forEach([&](ModelObject& c) { any |= flipDeep(c); });
    return any;
}

bool hasSide(const ModelObject& o) {
    // The classes that can carry a side; flipDeep still decides whether anything actually flipped.
    switch (o.classNumber()) {
        case kClassSurface:
        case kClassFacet:
        case kClassBlock:
        case kClassBoolean:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool flipNormals(Document& doc) {
    bool changed = false;
    for (ModelObject* o : pickedObjects(doc)) {
        if (!hasSide(*o)) continue;
        // Each candidate is recorded before flipDeep runs, even when flipDeep then finds nothing
        // to flip.
        doc.record(o, RecordType::Transformed);
        changed |= flipDeep(*o);
    }
    return changed;
}

// ---- Divide ----

const std::vector<DialogField<DivideSurfaceArgs>>& DivideSurfaceArgs::fields() {
    // Built once: the dividing number field offers every value from kMinDividing to kMaxDividing
    // as a choice, followed by three options that set the direction.
    static const auto list = [] {
        auto n = integerField("Dividing no.:", &DivideSurfaceArgs::dividingNo);
        for (int i = kMinDividing; i <= kMaxDividing; ++i) n.choices.push_back(std::to_string(i));
        using D = DivideDirection;
        return withDefaults<DivideSurfaceArgs>(
            {n, optionField("Divide both", &DivideSurfaceArgs::direction, D::Both),
             optionField("Divide U-curve", &DivideSurfaceArgs::direction, D::U),
             optionField("Divide V-curve", &DivideSurfaceArgs::direction, D::V)});
    }();
    return list;
}

Status validate(const DivideSurfaceArgs& args) {
    // Uses the same range rule as dividing a curve.
    return validate(DivideArgs{args.dividingNo});
}

bool divideNet(const SurfaceObject& s, int dividing, DivideDirection dir, std::vector<Point3>& net,
               int& rows, int& columns) {
    // Invalid nets are refused before anything is copied; net, rows and columns then start as the
    // surface's own.
    if (!s.netValid()) return false;
    net = s.cvs;
    rows = static_cast<int>(s.rows);
    columns = static_cast<int>(s.columns);
    bool any = false;
    // Both and V divide each row's polygon (stride 1) by the column flags, which gives more
    // columns.
    if (dir != DivideDirection::U) {
        std::vector<Point3> out;
        int newColumns = 0;
        for (int i = 0; i < rows; ++i) {
            std::vector<Point3> row = dividePolygon(
                net.data() + static_cast<size_t>(i) * columns, columns, 1, s.columnFreeStart != 0,
                s.columnFreeEnd != 0, s.columnClosed != 0, dividing);
            // A row that cannot be divided stops the pass. The size check below then fails and the
            // net keeps its columns, so either all rows change or none do.
            if (row.empty()) break;
            newColumns = static_cast<int>(row.size());
            out.insert(out.end(), row.begin(), row.end());
        }
        if (static_cast<int>(out.size()) == rows * newColumns && newColumns > 0) {
            net = std::move(out);
            columns = newColumns;
            any = true;
        }
    }
    // Both and U divide each column, read with stride columns from the net as it stands after the
    // first pass, which gives more rows. The columns come back separately and are interleaved into
    // row-major order.
    if (dir != DivideDirection::V) {
        std::vector<std::vector<Point3>> cols;
        for (int j = 0; j < columns; ++j) {
            cols.push_back(dividePolygon(net.data() + j, rows, columns, s.rowFreeStart != 0,
                                         s.rowFreeEnd != 0, s.rowClosed != 0, dividing));
            if (cols.back().empty()) break;
        }
        // The result is accepted only when every column divided; the new row count comes from the
        // first column.
        if (!cols.empty() && !cols.back().empty() && static_cast<int>(cols.size()) == columns) {
            const int newRows = static_cast<int>(cols[0].size());
            std::vector<Point3> out(static_cast<size_t>(newRows) * columns);
            for (int j = 0; j < columns; ++j)
                for (int i = 0; i < newRows; ++i)
                    out[static_cast<size_t>(i) * columns + j] = cols[j][i];
            net = std::move(out);
            rows = newRows;
            any = true;
        }
    }
    // True when either pass changed the net.
    return any;
}

bool divideFits(Document& doc, const DivideSurfaceArgs& args) {
    // An upper bound taken before dividing. Each divided direction counts as dividing * n + 3,
    // computed in 64 bits with dividing at least 1, so 10 rows divided by 4 count as 43. A single
    // surface over kMaxDividedCvs refuses the whole command.
    const uint64_t b = static_cast<uint64_t>(std::max(args.dividingNo, 1));
    for (const SurfaceObject* s : pickedSurfaces(doc)) {
        const uint64_t rows = args.direction == DivideDirection::V ? s->rows : b * s->rows + 3;
        const uint64_t columns =
            args.direction == DivideDirection::U ? s->columns : b * s->columns + 3;
        if (rows * columns > kMaxDividedCvs) return false;
    }
    return true;
}

bool divideSurfaces(Document& doc, const DivideSurfaceArgs& args) {
    bool changed = false;
    for (SurfaceObject* s : pickedSurfaces(doc)) {
        std::vector<Point3> net;
        int rows = 0, columns = 0;
        // Surfaces that cannot be divided are skipped without being recorded.
        if (!divideNet(*s, args.dividingNo, args.direction, net, rows, columns)) continue;
        doc.record(s, RecordType::StateChanged);
        // The original goes to state -1. A clone with the divided net takes its place as a new
        // picked object on the current layer with a new serial; its index pair lists are emptied
        // and every other setting is kept.
        s->state = -1;
        auto copy = s->clone();
        auto* d = static_cast<SurfaceObject*>(copy.get());
        d->setCvs(std::move(net));
        d->rows = static_cast<uint32_t>(rows);
        d->columns = static_cast<uint32_t>(columns);
        d->indexPairLists.clear();
        copy->state = objstate::kPicked;
        copy->layer = doc.currentLayer;
        copy->serial = doc.takeSerial();
        doc.addObject(std::move(copy), false);
        changed = true;
    }
    return changed;
}

// ---- Step ----

const std::vector<DialogField<SurfaceStepArgs>>& SurfaceStepArgs::fields() {
    static const auto list = [] {
        using A = SurfaceStepArgs;
        return withDefaults<A>({optionField("Step no. to assign ", &A::mode, StepMode::Assign),
                                optionField("Increasing ratio", &A::mode, StepMode::Increase),
                                optionField("Decreasing ratio", &A::mode, StepMode::Decrease),
                                checkField("U-Step", &A::uStep), checkField("V-Step", &A::vStep),
                                integerField("U value", &A::uValue),
                                integerField("V value", &A::vValue)});
    }();
    return list;
}

Status validate(const SurfaceStepArgs& args) {
    // Both step values must lie in 0..kMaxStepValue, even for a direction that is not chosen.
    for (int v : {args.uValue, args.vValue})
        if (v < 0 || v > kMaxStepValue)
            return refused(msg::kWholeNumberRange,
                           {Status::textDetail(msg::kNounEachStepValue), "0", "256"});
    // Decreasing divides by the value, so 0 is refused for a chosen direction.
    if (args.mode == StepMode::Decrease &&
        ((args.uStep && args.uValue == 0) || (args.vStep && args.vValue == 0)))
        return refused(msg::kDecreasingRatio);
    return {};
}

namespace {

uint32_t stepped(uint32_t r, StepMode mode, int value) {
    // 64-bit arithmetic keeps r * v from overflowing before the clamp to kMaxStoredResolution.
    // Increase of 8 by 3 gives 24, Decrease of 10 by 3 rounds up to 4, and Assign takes the value
    // as it is, 0 included.
    const uint64_t v = static_cast<uint64_t>(value);
    uint64_t out = r;
    switch (mode) {
        case StepMode::Assign:
            out = v;
            break;
        case StepMode::Increase:
            out = r * v;
            break;
        case StepMode::Decrease:
            // v = 0 leaves r unchanged; validate already refuses that for a chosen direction.
            out = v == 0 ? r : (r + v - 1) / v;
            break;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(out, kMaxStoredResolution));
}

bool stepDeep(ModelObject& o, const SurfaceStepArgs& a) {
    if (auto* s = dynamic_cast<SurfaceObject*>(&o)) {
        // The U value steps the row resolution and the V value the column resolution.
        if (a.uStep) s->rowResolution = stepped(s->rowResolution, a.mode, a.uValue);
        if (a.vStep) s->columnResolution = stepped(s->columnResolution, a.mode, a.vValue);
        return a.uStep || a.vStep;
    }
    bool any = false;
    // Booleans pass the step to their children and report true if any child changed.
    if (auto* b = dynamic_cast<BooleanObject*>(&o))
        b->children.forEach([&](ModelObject& c) { any |= stepDeep(c, a); });
    return any;
}

}  // namespace

bool stepSurfaces(Document& doc, const SurfaceStepArgs& args) {
    // When no direction is chosen, nothing is recorded and false is returned.
    if (!args.uStep && !args.vStep) return false;
    bool changed = false;
    for (ModelObject* o : pickedObjects(doc)) {
        // Only surfaces and booleans are stepped, and each is recorded before it changes.
        if (o->classNumber() != kClassSurface && o->classNumber() != kClassBoolean) continue;
        doc.record(o, RecordType::StateChanged);
        changed |= stepDeep(*o, args);
    }
    return changed;
}

}  // namespace orv
