/*
 * Implements the facet commands. forPickedFacets walks the picked facet objects and ors together
 * the callback's results, and the shading and normal commands record each object before changing
 * it. extendFacetsToSolid checks each picked mesh's face lists and builds a new object from three
 * parts: the mesh, an offset copy turned over, and a wall of quads along its border edges. It then
 * winds the result outwards by the sign of its enclosed volume and consumes the source.
 */
#include "model/facet_commands.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "model/objects.h"

namespace orv {

namespace {

template <class F>
bool forPickedFacets(Document& doc, F&& f) {
    bool any = false;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked, kClassFacet))
        any |= f(static_cast<FacetObject&>(*o));
    return any;
}

// Six times the signed volume the faces enclose (fanned from each face's first point).
double sixVolume(const FacetObject& f) {
    // Each term a·(b×c) is six times the signed volume of the tetrahedron from the origin to one
    // triangle. A face of k points gives k - 2 triangles, so a quad adds two terms.
    double v = 0.0;
    size_t at = 0;
    for (uint32_t k : f.faceSizes) {
        const uint32_t* idx = f.faceIndices.data() + at;
        at += k;
        for (uint32_t m = 1; m + 1 < k; ++m) {
            const Point3 &a = f.cvs[idx[0]], &b = f.cvs[idx[m]], &c = f.cvs[idx[m + 1]];
            v += dot(a, cross(b, c));
        }
    }
    return v;
}

bool validFaces(const FacetObject& f) {
    size_t total = 0;
    for (uint32_t k : f.faceSizes) {
        // Compared against the remainder rather than total + k, so the sum cannot overflow.
        // faceSizes must use up faceIndices exactly, and every index must name an existing CV.
        if (k > f.faceIndices.size() - total) return false;
        total += k;
    }
    if (total != f.faceIndices.size()) return false;
    for (uint32_t i : f.faceIndices)
        if (i >= f.cvs.size()) return false;
    return true;
}

}  // namespace

bool setFacetShading(Document& doc, bool flat) {
    return forPickedFacets(doc, [&](FacetObject& f) {
        // Objects already at the requested shading are not recorded, so the undo step holds only
        // real changes.
        if (f.flatShaded == flat) return false;
        doc.record(&f, RecordType::StateChanged);
        f.flatShaded = flat;
        return true;
    });
}

bool flipFacetNormals(Document& doc) {
    return forPickedFacets(doc, [&](FacetObject& f) {
        doc.record(&f, RecordType::StateChanged);
        f.orientation = -f.orientation;
        return true;
    });
}

const std::vector<DialogField<FacetSolidArgs>>& FacetSolidArgs::fields() {
    static const auto f = withDefaults<FacetSolidArgs>({
        numberField("X", &FacetSolidArgs::x),
        numberField("Y", &FacetSolidArgs::y),
        numberField("Z", &FacetSolidArgs::z),
    });
    return f;
}

Status validate(const FacetSolidArgs& a) {
    for (double c : {a.x, a.y, a.z})
        if (!(std::fabs(c) <= kMaxFacetOffset))
            return refused(msg::kNumberRange,
                           {Status::textDetail(msg::kNounEachOffset),
                            formatNumber(-kMaxFacetOffset), formatNumber(kMaxFacetOffset)});
    if (a.x == 0.0 && a.y == 0.0 && a.z == 0.0)
        return refused(msg::kMustNotBeZero, {Status::textDetail(msg::kNounOffset)});
    return {};
}

int extendFacetsToSolid(Document& doc, const Point3& offset) {
    std::vector<FacetObject*> sources;
    ObjectList::Cursor c;
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked, kClassFacet))
        if (validFaces(static_cast<FacetObject&>(*o)))
            sources.push_back(static_cast<FacetObject*>(o));
    int made = 0;
    for (FacetObject* src : sources) {
        const auto F = static_cast<uint32_t>(src->cvs.size());
        auto solid = std::make_unique<FacetObject>();
        // Point i of the copy is at index i + F: the originals come first, then each one moved by
        // offset.
        std::vector<Point3> points = src->cvs;
        for (uint32_t i = 0; i < F; ++i) points.push_back(src->cvs[i] + offset);
        solid->setCvs(std::move(points));
        solid->hideCv = src->hideCv;
        solid->flatShaded = src->flatShaded;
        solid->faceSizes = src->faceSizes;
        solid->faceIndices = src->faceIndices;
        // The moved skin turned over, and every directed edge counted to find the border.
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        size_t at = 0;
        for (uint32_t k : src->faceSizes) {
            const uint32_t* idx = src->faceIndices.data() + at;
            at += k;
            solid->faceSizes.push_back(k);
            // The copy's faces list their indices backwards, so they face the other way from the
            // originals.
            for (uint32_t m = k; m-- > 0;) solid->faceIndices.push_back(idx[m] + F);
            for (uint32_t m = 0; m < k; ++m) ++edges[{idx[m], idx[(m + 1) % k]}];
        }
        // An edge no face runs back along is on the border: a quad joins it to its copy.
        for (const auto& [e, n] : edges) {
            // A directed edge used n times gets n quads. Example: a lone triangle 0,1,2 has edges
            // (0,1), (1,2) and (2,0), none of them reversed, so three quads join it to its copy
            // and the shell has five faces.
            if (edges.count({e.second, e.first})) continue;
            for (int r = 0; r < n; ++r) {
                solid->faceSizes.push_back(4);
                // The quad runs each border edge opposite to the face beside it, both on the
                // original and on the turned-over copy.
                for (uint32_t i : {e.second, e.first, e.first + F, e.second + F})
                    solid->faceIndices.push_back(i);
            }
        }
        // Mesh outputs take a facet object's winding as it stands, so a shell that came out
        // inside out (the offset pointing to the side the faces face) is wound the other way.
        if (sixVolume(*solid) < 0.0) {
            size_t from = 0;
            for (uint32_t k : solid->faceSizes) {
                std::reverse(solid->faceIndices.begin() + static_cast<ptrdiff_t>(from),
                             solid->faceIndices.begin() + static_cast<ptrdiff_t>(from + k));
                from += k;
            }
        }
        // Recorded before the state change so that undo brings the source back. Only sources that
        // passed validFaces are consumed.
        doc.record(src, RecordType::StateChanged);
        src->state -= objstate::kConsumedShift;
        doc.addObject(std::move(solid), true);
        ++made;
    }
    return made;
}

}  // namespace orv
