/*
 * Makes transformed copies of the picked objects in the document. The originals are gathered once,
 * and each copy is a picked clone on the current layer with a new serial, transformed and, for
 * mirror matrices, orientation-flipped. Matrix lists copy every original once per matrix, and
 * series copy repeated powers of one motion. The named commands build their matrices from the
 * view's axes; those taking dialog arguments return 0 without copying when validation fails.
 */
#include "ops/copy_ops.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "curves/curve_kinds.h"
#include "model/document.h"
#include "model/objects.h"
#include "surfaces/sweep_surfaces.h"

namespace orv {

namespace {

// The originals, gathered before the first copy is made: copies made by the same command are
// never copied again.
std::vector<ModelObject*> selectedOriginals(Document& doc, const LayerFilter& layers) {
    std::vector<ModelObject*> out;
    ObjectList::Cursor c;
    // An empty filter accepts every layer.
    while (ModelObject* o = doc.objects().nextObject(c, objstate::kPicked))
        if (!layers || layers(o->layer)) out.push_back(o);
    return out;
}

ModelObject* addCopy(Document& doc, const ModelObject& original, const Matrix4& M, bool flip) {
    std::unique_ptr<ModelObject> copy = original.clone();
    copy->state = objstate::kPicked;
    copy->layer = doc.currentLayer;
    copy->serial = doc.takeSerial();
    copy->transform(M, true);
    // Mirror copies have their orientation flipped after the transform.
    if (flip) flipOrientation(*copy);
    return doc.addObject(std::move(copy), false);
}

Matrix4 diagonal(float x, float y, float z) {
    return Matrix4::scaling(x, y, z);
}

Matrix4 negated(std::initializer_list<int> axes) {
    Matrix4 m = Matrix4::identity();
    for (int a : axes) m(a, a) = -1.0f;
    return m;
}

}  // namespace

void flipOrientation(ModelObject& object) {
    // Only surfaces and facet objects carry an orientation. Blocks pass the flip to their
    // generated surfaces and Booleans to their children, recursively, and any other object is left
    // as it is.
    if (auto* s = dynamic_cast<SurfaceObject*>(&object)) {
        s->orientation = -s->orientation;
    } else if (auto* f = dynamic_cast<FacetObject*>(&object)) {
        f->orientation = -f->orientation;
    } else if (auto* b = dynamic_cast<BlockObject*>(&object)) {
        for (ObjectList* list : {&b->generatedSides, &b->generatedEnds})
            for (size_t i = 0; i < list->size(); ++i) flipOrientation((*list)[i]);
    } else if (auto* boolean = dynamic_cast<BooleanObject*>(&object)) {
        for (size_t i = 0; i < boolean->children.size(); ++i) flipOrientation(boolean->children[i]);
    }
}

int copyWithMatrices(Document& doc, std::span<const Matrix4> matrices, FlipRule flip,
                     const LayerFilter& layers) {
    const std::vector<ModelObject*> originals = selectedOriginals(doc, layers);
    int made = 0;
    for (size_t i = 0; i < matrices.size(); ++i) {
        // Even flips matrices 0 and 2. For cycleMatrices these are the two reflections
        // (determinant -1), while matrix 1 negates two axes and is a half turn.
        const bool turn = flip == FlipRule::Always || (flip == FlipRule::Even && i % 2 == 0);
        // Copies come out matrix by matrix, so the count is matrices.size() times the number of
        // originals.
        for (ModelObject* o : originals) {
            addCopy(doc, *o, matrices[i], turn);
            ++made;
        }
    }
    return made;
}

int copySeries(Document& doc, int n, const Matrix4& M, bool objectAxis, const LayerFilter& layers) {
    const std::vector<ModelObject*> originals = selectedOriginals(doc, layers);
    int made = 0;
    // Powers by repeated products, so that copy k is the k-th step of the same motion.
    Matrix4 power = Matrix4::identity();
    // n counts the original: n = 3 makes copies at M and M * M, and n <= 1 makes none.
    for (int k = 1; k < n; ++k) {
        power = power * M;
        for (ModelObject* o : originals) {
            // With objectAxis the motion is conjugated by the object's own axis frame, so each
            // object moves relative to that frame.
            const Matrix4 m = objectAxis ? inverse(o->axisFrame) * power * o->axisFrame : power;
            addCopy(doc, *o, m, false);
            ++made;
        }
    }
    return made;
}

Matrix4 verticalMirrorMatrix(const ViewAxes& axes) {
    // Negating the across axis mirrors in the view's vertical line.
    return negated({axes.axis[0]});
}

Matrix4 horizontalMirrorMatrix(const ViewAxes& axes) {
    return negated({axes.axis[1]});
}

Matrix4 halfTurnMatrix(const ViewAxes& axes) {
    // Negating both screen axes is a half turn about the depth axis; its determinant is +1, so
    // these copies are not flipped.
    return negated({axes.axis[0], axes.axis[1]});
}

std::array<Matrix4, 3> cycleMatrices(const ViewAxes& axes) {
    // The depth axis's entry stays 1 in every case. The three copies mirror in one screen axis,
    // turn half round, then mirror in the other.
    switch (axes.axis[2]) {
        case 0:
            return {diagonal(1, -1, 1), diagonal(1, -1, -1), diagonal(1, 1, -1)};
        case 1:
            return {diagonal(-1, 1, 1), diagonal(-1, 1, -1), diagonal(1, 1, -1)};
        default:
            return {diagonal(-1, 1, 1), diagonal(-1, -1, 1), diagonal(1, -1, 1)};
    }
}

int copyVerticalMirror(Document& doc, const ViewAxes& axes) {
    const Matrix4 m = verticalMirrorMatrix(axes);
    return copyWithMatrices(doc, {&m, 1}, FlipRule::Always);
}

int copyHorizontalMirror(Document& doc, const ViewAxes& axes) {
    const Matrix4 m = horizontalMirrorMatrix(axes);
    return copyWithMatrices(doc, {&m, 1}, FlipRule::Always);
}

int copyRevolve180(Document& doc, const ViewAxes& axes) {
    // n = 2 gives one copy per original.
    return copySeries(doc, 2, halfTurnMatrix(axes));
}

int copyCycle(Document& doc, const ViewAxes& axes) {
    const std::array<Matrix4, 3> m = cycleMatrices(axes);
    return copyWithMatrices(doc, m, FlipRule::Even);
}

int copyExtend(Document& doc, const ViewAxes& axes, const ExtendArgs& args) {
    if (!validate(args).ok()) return 0;
    return copySeries(doc, args.extendNumber, extendSurfaceMatrix(axes, args));
}

int copyRevolve(Document& doc, const ViewAxes& axes, const RevolveArgs& args) {
    if (!validate(args).ok()) return 0;
    const int d = axes.axis[2];
    // args.number counts the original, so each original gets number - 1 copies; the rotation's
    // sign follows the view's depth direction.
    return copySeries(doc, args.number, axisRotation(d, args.turn() * axes.sign[2]));
}

int copyTransform(Document& doc, const ViewAxes& axes, const TransformSeriesArgs& args,
                  const LayerFilter& layers) {
    if (!validate(args).ok()) return 0;
    return copySeries(doc, args.copyNo, args.matrix(axes), args.objectAxis, layers);
}

// Copies are untransformed and taken from every layer; the count returned is the number of
// originals, one copy each.
int copyToHide(Document& doc) {
    const std::vector<ModelObject*> originals = selectedOriginals(doc, {});
    for (ModelObject* o : originals) {
        std::unique_ptr<ModelObject> copy = o->clone();
        // Picked and hidden: "Unhide" brings it back picked.
        copy->state = objstate::kHiddenPicked;
        copy->layer = doc.currentLayer;
        copy->serial = doc.takeSerial();
        doc.addObject(std::move(copy), false);
    }
    return static_cast<int>(originals.size());
}

}  // namespace orv
