/*
 * Implements the stored model classes: how each reads and writes its record after the root fields,
 * clones through its copy constructor, exchanges contents for undo and computes bounding boxes.
 * Readers check each count against the bytes left with in.fits before allocating, mark the reader
 * damaged when a count cannot fit, and set state to kInvalid when the geometry read is unusable.
 * createByNumber turns a class number into an empty object, which BooleanObject::read uses to read
 * its children recursively up to a depth limit.
 */
#include "model/objects.h"

#include <algorithm>
#include <utility>

#include "model/gem_library.h"
#include "model/record_io.h"

namespace orv {

namespace {

template <class T>
std::unique_ptr<ModelObject> cloneAs(const T& self) {
    // make_unique<T>(self) is T's copy constructor; for a Boolean that copies its ObjectList,
    // which clones every child.
    return std::make_unique<T>(self);
}

// Whole-object exchange for classes without owned sub-objects.
template <class T>
void swapAs(T& self, ModelObject& other) {
    // The cast is unchecked, so other must really be a T; std::swap moves whole objects through
    // T's move operations.
    std::swap(self, static_cast<T&>(other));
}

bool hasNoRows(uint32_t v) {
    // A count whose signed value is 0 or negative, that is 0 or 2^31 and above, counts as no rows.
    return static_cast<int32_t>(v) <= 0;
}

// Halves the larger resolution until the grid stays within a fixed number of points, so a
// hostile resolution or a huge net cannot exhaust memory when evaluated.
void boundResolutions(int& rowRes, int& colRes, int rowSpans, int colSpans) {
    constexpr int64_t kMaxGridPoints = int64_t{1} << 24;
    rowRes = std::clamp(rowRes, 0, kMaxEvaluationResolution);
    colRes = std::clamp(colRes, 0, kMaxEvaluationResolution);
    auto points = [&] {
        return (int64_t{std::max(rowRes, 1)} * rowSpans + 1) *
               (int64_t{std::max(colRes, 1)} * colSpans + 1);
    };
    // With 64 inside kMaxEvaluationResolution, 64 and 64 over 100 by 100 spans gives 6401 squared,
    // about 41M points; halving rows to 32 gives about 20.5M, then columns to 32 gives 3201
    // squared, about 10.2M, below the 16.8M limit. Ties halve rows first, a 0 resolution counts as
    // 1, and the loop gives up once both are 1 or less.
    while (points() > kMaxGridPoints && (rowRes > 1 || colRes > 1)) {
        if (rowRes >= colRes)
            rowRes /= 2;
        else
            colRes /= 2;
    }
}

}  // namespace

// ---- CurveObject ----

std::unique_ptr<ModelObject> CurveObject::clone() const {
    return cloneAs(*this);
}
void CurveObject::swapContents(ModelObject& other) {
    swapAs(*this, other);
}

void CurveObject::read(RecordReader& in, const ReadContext&) {
    readRoot(in);
    readCvs(in);
    freeStart = in.u32();
    freeEnd = in.u32();
    closed = in.u32();
    resolution = in.u32();
    hideCv = in.u16() != 0;
    // A curve without CVs is kept as read but marked kInvalid.
    if (cvs.empty()) state = objstate::kInvalid;
}

void CurveObject::write(RecordWriter& out) const {
    writeRoot(out, classFlags);
    writeCvs(out);
    out.u32(freeStart);
    out.u32(freeEnd);
    out.u32(closed);
    out.u32(resolution);
    out.u16(hideCv ? 1 : 0);
}

PointArray CurveObject::points() const {
    // Clamping in uint32_t before the cast keeps a huge stored resolution from turning negative.
    int res = static_cast<int>(std::min<uint32_t>(resolution, kMaxEvaluationResolution));
    return curvePoints(cvs.data(), cvCount(), freeStart != 0, freeEnd != 0, closed != 0, res);
}

BoundingBox CurveObject::boundingBox(const Matrix4& M) const {
    PointArray pts = points();
    if (pts.empty()) return CvObject::boundingBox(M);
    BoundingBox box;
    for (const Point3& p : pts) box.grow(transformPoint(p, M));
    return box;
}

// ---- SurfaceObject ----

std::unique_ptr<ModelObject> SurfaceObject::clone() const {
    return cloneAs(*this);
}
void SurfaceObject::swapContents(ModelObject& other) {
    swapAs(*this, other);
}

bool SurfaceObject::netValid() const {
    // The product is taken in 64 bits, so counts whose 32-bit product wraps cannot pass as
    // matching the CV count.
    return !hasNoRows(rows) && !hasNoRows(columns) &&
           uint64_t{rows} * columns == static_cast<uint64_t>(cvs.size());
}

void SurfaceObject::read(RecordReader& in, const ReadContext&) {
    readRoot(in);
    readCvs(in);
    rows = in.u32();
    columns = in.u32();
    rowFreeStart = in.u32();
    rowFreeEnd = in.u32();
    rowClosed = in.u32();
    rowResolution = in.u32();
    rowResolution2 = in.u32();
    columnFreeStart = in.u32();
    columnFreeEnd = in.u32();
    columnClosed = in.u32();
    columnResolution = in.u32();
    columnResolution2 = in.u32();
    orientation = in.i32() < 0 ? -1 : 1;
    uint16_t bits = in.u16();
    surfaceOption = bits & 1;
    hideCv = (bits >> 1) & 1;
    indexPairLists.clear();
    // Index-pair lists follow until a -1 count or damage; a negative count other than -1, or one
    // that cannot fit the remaining bytes, marks the record damaged and stops.
    while (!in.damaged()) {
        int32_t n = in.i32();
        if (n == -1) break;
        if (n < 0 || !in.fits(static_cast<uint64_t>(n) + 1, 8)) {
            in.markDamaged();
            break;
        }
        IndexPairList list;
        list.tag = in.u32();
        list.pairs.resize(static_cast<size_t>(n));
        for (auto& pr : list.pairs) pr = {in.u32(), in.u32()};
        indexPairLists.push_back(std::move(list));
    }
    if (!netValid()) state = objstate::kInvalid;
}

void SurfaceObject::write(RecordWriter& out) const {
    writeRoot(out, classFlags);
    writeCvs(out);
    for (uint32_t v :
         {rows, columns, rowFreeStart, rowFreeEnd, rowClosed, rowResolution, rowResolution2,
          columnFreeStart, columnFreeEnd, columnClosed, columnResolution, columnResolution2})
        out.u32(v);
    out.i32(orientation < 0 ? -1 : 1);
    out.u16(static_cast<uint16_t>((surfaceOption ? 1 : 0) | (hideCv ? 2 : 0)));
    for (const auto& list : indexPairLists) {
        out.i32(static_cast<int32_t>(list.pairs.size()));
        out.u32(list.tag);
        for (const auto& pr : list.pairs) {
            out.u32(pr[0]);
            out.u32(pr[1]);
        }
    }
    // The -1 terminator is what the reader stops on.
    out.i32(-1);
}

PointGrid SurfaceObject::grid(bool derivatives) const {
    if (!netValid()) return {};
    NetEnds ends{rowFreeStart != 0,    rowFreeEnd != 0,    rowClosed != 0,
                 columnFreeStart != 0, columnFreeEnd != 0, columnClosed != 0};
    ExtendedNet net =
        extendNet(cvs.data(), static_cast<int>(rows), static_cast<int>(columns), ends);
    // Fewer than 4 rows or columns after extension gives no grid; spans are counted as rows - 3
    // and columns - 3.
    if (net.rows < 4 || net.columns < 4) return {};
    int rowRes = static_cast<int>(std::min<uint32_t>(rowResolution, kMaxEvaluationResolution));
    int colRes = static_cast<int>(std::min<uint32_t>(columnResolution, kMaxEvaluationResolution));
    boundResolutions(rowRes, colRes, net.rows - 3, net.columns - 3);
    PointGrid g = evaluateGrid(kBSplineBasis, net, rowRes, colRes, derivatives);
    fixSeams(g, rowClosed != 0, columnClosed != 0);
    return g;
}

BoundingBox SurfaceObject::boundingBox(const Matrix4& M) const {
    if (!netValid()) return {};
    PointGrid g = grid();
    // An empty grid falls back to the box of the CVs.
    if (g.empty()) return CvObject::boundingBox(M);
    BoundingBox box;
    for (const Point3& p : g.points) box.grow(transformPoint(p, M));
    return box;
}

// ---- FacetObject ----

namespace {
// Facet options live in the high half of the flags word, where readRoot keeps them in classFlags;
// a cleared bit means hidden CVs, flat shading and orientation 1.
constexpr uint32_t kFacetShowCv = 1u << 16;
constexpr uint32_t kFacetSmooth = 1u << 17;
constexpr uint32_t kFacetReversed = 1u << 18;
constexpr uint32_t kFacetBits = kFacetShowCv | kFacetSmooth | kFacetReversed;
}  // namespace

std::unique_ptr<ModelObject> FacetObject::clone() const {
    return cloneAs(*this);
}
void FacetObject::swapContents(ModelObject& other) {
    swapAs(*this, other);
}

void FacetObject::read(RecordReader& in, const ReadContext&) {
    readRoot(in);
    hideCv = !(classFlags & kFacetShowCv);
    flatShaded = !(classFlags & kFacetSmooth);
    orientation = (classFlags & kFacetReversed) ? -1 : 1;
    readCvs(in);
    uint32_t faces = in.u32();
    faceSizes.clear();
    faceIndices.clear();
    if (!in.fits(faces, 4)) {
        in.markDamaged();
        return;
    }
    faceSizes.resize(faces);
    uint64_t total = 0;
    // Sizes are summed in 64 bits so the total checked by fits cannot wrap.
    for (auto& s : faceSizes) total += (s = in.u32());
    if (!in.fits(total, 4)) {
        in.markDamaged();
        return;
    }
    faceIndices.resize(static_cast<size_t>(total));
    bool indicesValid = true;
    for (auto& i : faceIndices) {
        i = in.u32();
        // Every index is compared with the CV count; one bad index invalidates the whole object.
        if (i >= cvs.size()) indicesValid = false;
    }
    // A face pointing past the vertices would be read out of bounds by every consumer.
    if (cvs.empty() || !indicesValid) state = objstate::kInvalid;
}

void FacetObject::write(RecordWriter& out) const {
    // The three facet bits are rebuilt from the fields while other high bits from classFlags are
    // kept.
    uint32_t bits = (classFlags & ~kFacetBits) | (hideCv ? 0 : kFacetShowCv) |
                    (flatShaded ? 0 : kFacetSmooth) | (orientation < 0 ? kFacetReversed : 0);
    writeRoot(out, bits);
    writeCvs(out);
    out.u32(static_cast<uint32_t>(faceSizes.size()));
    for (uint32_t s : faceSizes) out.u32(s);
    for (uint32_t i : faceIndices) out.u32(i);
}

// ---- BlockObject ----

std::unique_ptr<ModelObject> BlockObject::clone() const {
    return cloneAs(*this);
}
void BlockObject::swapContents(ModelObject& other) {
    swapAs(*this, other);
}

namespace {
constexpr uint32_t kBlockReversed = 1u << 18;
}  // namespace

void BlockObject::read(RecordReader& in, const ReadContext&) {
    readRoot(in);
    reversed = (classFlags & kBlockReversed) != 0;
    placement = in.matrix();
    uint32_t pieceCount = in.u32();
    for (auto& a : axes) a = in.u32();
    frontEnd = in.u32();
    backEnd = in.u32();
    thickness = in.f32();
    radius = in.f32();
    pieces.clear();
    points.clear();
    // Each piece header is two u32s (8 bytes) and each point 12 bytes; a failing check returns
    // without generate() and with points empty.
    if (!in.fits(pieceCount, 8)) {
        in.markDamaged();
        return;
    }
    pieces.resize(pieceCount);
    uint64_t total = 0;
    for (auto& p : pieces) {
        p.pointCount = in.u32();
        p.tag = in.u32();
        total += p.pointCount;
    }
    if (!in.fits(total, 12)) {
        in.markDamaged();
        return;
    }
    points.resize(static_cast<size_t>(total));
    for (auto& p : points) p = in.point();
    generate();
}

void BlockObject::write(RecordWriter& out) const {
    writeRoot(out, (classFlags & ~kBlockReversed) | (reversed ? kBlockReversed : 0));
    out.matrix(placement);
    out.u32(static_cast<uint32_t>(pieces.size()));
    for (uint32_t a : axes) out.u32(a);
    out.u32(frontEnd);
    out.u32(backEnd);
    out.f32(thickness);
    out.f32(radius);
    for (const auto& p : pieces) {
        out.u32(p.pointCount);
        out.u32(p.tag);
    }
    for (const auto& p : points) out.point(p);
}

BoundingBox BlockObject::boundingBox(const Matrix4& M) const {
    BoundingBox box;
    // Row-vector order: the block's placement applies first, then M.
    Matrix4 full = placement * M;
    // Generated side objects, when present, give the box; otherwise the stored points do.
    if (!generatedSides.empty()) {
        generatedSides.forEach([&](const ModelObject& o) { box.grow(o.boundingBox(full)); });
        return box;
    }
    for (const Point3& p : points) box.grow(transformPoint(p, full));
    return box;
}

// ---- BooleanObject ----

std::unique_ptr<ModelObject> BooleanObject::clone() const {
    return cloneAs(*this);
}

void BooleanObject::swapContents(ModelObject& other) {
    auto& o = static_cast<BooleanObject&>(other);
    // Children are moved aside so std::swap leaves them alone. When both lists have the same
    // length and class at each index, each list stays with its owner and the children swap
    // contents pairwise, so pointers held to any child stay valid; otherwise the whole lists trade
    // owners.
    bool samePairs = children.size() == o.children.size();
    for (size_t i = 0; samePairs && i < children.size(); ++i)
        samePairs = children[i].classNumber() == o.children[i].classNumber();
    ObjectList mine = std::move(children), theirs = std::move(o.children);
    std::swap(*this, o);
    if (samePairs) {
        children = std::move(mine);
        o.children = std::move(theirs);
        for (size_t i = 0; i < children.size(); ++i) children[i].swapContents(o.children[i]);
    } else {
        children = std::move(theirs);
        o.children = std::move(mine);
    }
}

void BooleanObject::transform(const Matrix4& M, bool all) {
    PlacedObject::transform(M, all);
    for (size_t i = 0; i < children.size(); ++i) {
        ModelObject& c = children[i];
        // A whole-object move carries every child, hidden or not; a move of picked CVs reaches
        // only visible children, and with subtractors hidden only the head.
        if (all) {
            c.transform(M, true);
        } else if (c.visible()) {
            if (operation == kSubtract && !showSubtractors && i > 0) break;
            c.transform(M, false);
        }
    }
}

void BooleanObject::read(RecordReader& in, const ReadContext& ctx) {
    readRoot(in);
    placement = in.matrix();
    operation = in.u16();
    children.clear();
    showSubtractors = false;
    if (in.depth >= kMaxBooleanDepth) {
        // Deeper than any design could be built: treat as corruption rather than recurse on.
        in.markDamaged();
        state = objstate::kInvalid;
        return;
    }
    ++in.depth;
    while (!in.atEnd() && !in.damaged()) {
        uint8_t b = in.u8();
        // '%' ends the children, 0xFF also stops, and any byte other than ':' is skipped.
        if (b == '%' || b == 0xFF) break;
        if (b != ':') continue;
        auto child = createByNumber(in.u32());
        if (!child) continue;  // unknown class: scan on to the next delimiter
        child->read(in, ctx);
        if (in.damaged()) break;
        bool first = children.empty();
        bool subtractHead = first && operation == kSubtract;
        // A subtraction head whose stored state has bit 15 set, and that its class read left
        // unchanged, carries the shown-subtractor mark: its int16 value plus 99 becomes the state,
        // so a stored -99 reads as Normal 0, and its layer is reset to 0.
        if (subtractHead && (child->storedState & 0x8000) && child->state == child->storedState) {
            showSubtractors = true;
            child->state = static_cast<int16_t>(child->storedState) + objstate::kConsumedShift;
            child->layer = 0;
        }
        // Negative-state children are dropped, except the subtraction head, which keeps the
        // operation's structure.
        if (child->state < 0 && !subtractHead) continue;
        children.append(std::move(child));
    }
    --in.depth;
    // A Boolean with no kept children is invalid.
    if (children.empty()) state = objstate::kInvalid;
}

void BooleanObject::write(RecordWriter& out) const {
    writeRoot(out, classFlags);
    out.matrix(placement);
    out.u16(static_cast<uint16_t>(operation));
    for (size_t i = 0; i < children.size(); ++i) {
        const ModelObject& c = children[i];
        bool subtractHead = i == 0 && operation == kSubtract;
        if (c.state < 0 && !subtractHead) continue;
        out.u8(':');
        // The shift is used by the next writeRoot, which is the head's own: a Normal head with the
        // mark is stored as -99 (0xFF9D) on layer 0, which is what the reader undoes.
        if (subtractHead && showSubtractors) out.pendingStateShift = -objstate::kConsumedShift;
        if (c.state < 0) {
            // Keep the subtraction's structure without a state that reads back as a mark.
            auto copy = c.clone();
            copy->state = 0;
            copy->write(out);
        } else {
            c.write(out);
        }
    }
    // '%' closes the child list for the reader.
    out.u8('%');
}

BoundingBox BooleanObject::boundingBox(const Matrix4& M) const {
    BoundingBox box;
    for (size_t i = 0; i < children.size(); ++i) {
        // With subtractors hidden, only the head is measured; invisible children add nothing.
        if (operation == kSubtract && !showSubtractors && i > 0) break;
        if (children[i].visible()) box.grow(children[i].boundingBox(M));
    }
    return box;
}

// ---- TLineObject ----

std::unique_ptr<ModelObject> TLineObject::clone() const {
    return cloneAs(*this);
}
void TLineObject::swapContents(ModelObject& other) {
    swapAs(*this, other);
}

void TLineObject::read(RecordReader& in, const ReadContext&) {
    readRoot(in);
    axis = in.u32();
}

void TLineObject::write(RecordWriter& out) const {
    writeRoot(out, classFlags);
    out.u32(axis);
}

BoundingBox TLineObject::boundingBox(const Matrix4& M) const {
    // Spans ±10000 on two axes and is flat on the chosen one at the transformed origin: axis 2
    // with origin z = 5 gives z from 5 to 5. An axis above 2 is treated as 2.
    constexpr float kReach = 10000.0f;
    int a = static_cast<int>(std::min<uint32_t>(axis, 2));
    float c = transformPoint(axisFrame.row(3), M)[a];
    BoundingBox box;
    box.lo = {-kReach, -kReach, -kReach};
    box.hi = {kReach, kReach, kReach};
    box.lo[a] = box.hi[a] = c;
    return box;
}

// ---- GemInstance ----

std::unique_ptr<ModelObject> GemInstance::clone() const {
    return cloneAs(*this);
}
void GemInstance::swapContents(ModelObject& other) {
    swapAs(*this, other);
}

void GemInstance::read(RecordReader& in, const ReadContext& ctx) {
    readRoot(in);
    placement = in.matrix();
    gemIndex = in.u32();
    // The instance shares the context's library rather than copying it.
    library = ctx.gems;
}

void GemInstance::write(RecordWriter& out) const {
    writeRoot(out, classFlags);
    out.matrix(placement);
    out.u32(gemIndex);
}

const ModelObject* GemInstance::gem() const {
    return library ? library->entry(gemIndex) : nullptr;
}

const ModelObject* GemInstance::resolve(Matrix4& composite) const {
    if (!library) return nullptr;
    const ModelObject* o = library->resolve(gemIndex, composite);
    // The library's composite is applied before the instance placement, and boundingBox then
    // appends M.
    composite = composite * placement;
    return o;
}

BoundingBox GemInstance::boundingBox(const Matrix4& M) const {
    // composite is only used when a gem resolved.
    Matrix4 composite;
    const ModelObject* g = resolve(composite);
    return g ? g->boundingBox(composite * M) : BoundingBox{};
}

// ---- NcPathObject ----

std::unique_ptr<ModelObject> NcPathObject::clone() const {
    return cloneAs(*this);
}
void NcPathObject::swapContents(ModelObject& other) {
    swapAs(*this, other);
}
BoundingBox NcPathObject::boundingBox(const Matrix4& M) const {
    BoundingBox box;
    for (const Point3& p : path) box.grow(transformPoint(p, M));
    return box;
}

// ---- registry ----

std::unique_ptr<ModelObject> createByNumber(uint32_t classNumber) {
    // Class numbers outside this switch, kClassNcPath among them, give nullptr, which the Boolean
    // reader treats as an unknown class.
    switch (classNumber) {
        case kClassBoolean:
            return std::make_unique<BooleanObject>();
        case kClassCurve:
            return std::make_unique<CurveObject>();
        case kClassGem:
            return std::make_unique<GemInstance>();
        case kClassFacet:
            return std::make_unique<FacetObject>();
        case kClassBlock:
            return std::make_unique<BlockObject>();
        case kClassSurface:
            return std::make_unique<SurfaceObject>();
        case kClassTLine:
            return std::make_unique<TLineObject>();
        default:
            return nullptr;
    }
}

}  // namespace orv
