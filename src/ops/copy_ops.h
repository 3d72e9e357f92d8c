#pragma once
// The copy commands that duplicate the selection with a symmetry at once: mirrors, the half
// turn, the four-fold cycle, extend, revolve and transform series, and the copy that goes to
// the hidden objects. Every copy is a clone of a selected original, appended selected on the
// current layer with the next serial; the originals keep their state. Each function records
// into the step the caller has begun and returns how many copies it made (0 when nothing is
// selected or the arguments ask for none).
#include <array>
#include <functional>
#include <span>

#include "curves/sweep_dialogs.h"
#include "kernel/matrix4.h"
#include "kernel/view_axes.h"
#include "ops/transform.h"

namespace orv {

class Document;
class ModelObject;

// Which copies of copyWithMatrices have their outward side turned: a reflection turns a
// surface inside out, so only the copies made by reflecting matrices are flipped back.
enum class FlipRule { Always, Even, Never };

// Turns which side of `object` faces outward: surfaces and facet objects negate their
// orientation, blocks that of their generated sides and ends, Booleans that of each child.
void flipOrientation(ModelObject& object);

// Only selected originals on layers this accepts take part; every layer when empty.
using LayerFilter = std::function<bool(int layer)>;

// For each matrix in turn, a copy of every original selected when the call began, transformed
// by it. The copies of matrix i are flipped by the rule: Always, Even (i = 0, 2, ...), Never.
int copyWithMatrices(Document& doc, std::span<const Matrix4> matrices, FlipRule flip,
                     const LayerFilter& layers = {});
// n - 1 copies of every selected original, at M, M^2, ..., M^(n-1). In object-axis mode each
// object uses inverse(F) * M^k * F with F its own axis frame.
int copySeries(Document& doc, int n, const Matrix4& M, bool objectAxis = false,
               const LayerFilter& layers = {});

// The matrices of the mirror and cycle copies in a view's axes: across the plane
// perpendicular to the screen-right axis (vertical mirror) or screen-up axis (horizontal
// mirror); the half turn about the depth axis; the cycle's two mirrors with their product in
// between.
Matrix4 verticalMirrorMatrix(const ViewAxes& axes);
Matrix4 horizontalMirrorMatrix(const ViewAxes& axes);
Matrix4 halfTurnMatrix(const ViewAxes& axes);
std::array<Matrix4, 3> cycleMatrices(const ViewAxes& axes);

int copyVerticalMirror(Document& doc, const ViewAxes& axes);
int copyHorizontalMirror(Document& doc, const ViewAxes& axes);
int copyRevolve180(Document& doc, const ViewAxes& axes);
int copyCycle(Document& doc, const ViewAxes& axes);
// Extend Number - 1 copies stepped by the dialog's vector in the view's axes.
int copyExtend(Document& doc, const ViewAxes& axes, const ExtendArgs& args);
// Number - 1 copies turned step by step about the depth axis through the world origin.
int copyRevolve(Document& doc, const ViewAxes& axes, const RevolveArgs& args);
// Copy No. - 1 copies carried by the dialog's matrix to the powers 1, 2, ...; only objects on
// layers `layers` accepts (visible and pickable ones, for the command).
int copyTransform(Document& doc, const ViewAxes& axes, const TransformSeriesArgs& args,
                  const LayerFilter& layers = {});
// One copy of each selected object, selected and hidden (state 3).
int copyToHide(Document& doc);

}  // namespace orv
