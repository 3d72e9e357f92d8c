/*
 * Implements each view's orthographic camera, which maps world points to window pixels through
 * viewMatrix (rotation plus eye translation) times a viewport matrix built from zoom, halfHeight
 * and the window size. Zoom changes go through scaleZoom, setZoom, resetView or zoomToBox, and
 * each one refreshes snapStep with niceStep. Direction changes save and restore the 3D orientation
 * kept in CameraShared. CameraShared also carries the drag flags, the last drag position, the
 * pending directions for new windows and the step multiplier that ToolbarRepeat::poll writes and
 * runViewCommand reads. The `viewport` and `transform` fields are only current after applyCamera,
 * while project and unproject rebuild the product from the fields on each call.
 */
#include "view/view_camera.h"

#include <algorithm>
#include <cmath>

#include "model/object_list.h"

namespace orv {

namespace {

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Directions 1 to 6 are orthographic; 3D (0) and any out-of-range value are not.
bool orthographic(int d) {
    return d >= viewdir::kFront && d <= viewdir::kBottom;
}

// Front and back share their axes, as do right/left and top/bottom.
int axisGroup(int d) {
    // For example, back (4) gives 3 % 3 = 0, the same group as front (1). Callers pass only
    // orthographic directions, because 0 would give -1 here.
    return (d - 1) % 3;
}  // 0 front/back, 1 right/left, 2 top/bottom

// The view matrix's rotation alone, as used for extents in eye axes.
Matrix4 rotationOnly(const Matrix4& V) {
    Matrix4 r = V;
    // Elements 12-14 hold the eye translation, so with them zeroed transformPoint only turns a
    // point into eye axes.
    r[12] = r[13] = r[14] = 0.0f;
    return r;
}

}  // namespace

std::string_view directionTitle(int direction) {
    static constexpr std::string_view kTitles[viewdir::kCount] = {
        "3D", "Front (X/Z)", "Right (Y/Z)", "Top (X/Y)", "Back (X/Z)", "Left (Y/Z)", "Bottom (X/Y)",
    };
    if (direction < 0 || direction >= viewdir::kCount) return kTitles[0];
    return kTitles[direction];
}

float niceStep(float zoom) {
    constexpr float kFinest = 0.001f, kCoarsest = 10.0f;
    // A zero, negative or undefined zoom shows "everything": the coarsest step. Without this
    // the decade loops below would never end (0 and infinity never reach [1, 10)).
    if (!(zoom > 0.0f)) return kCoarsest;
    // Only positive infinity reaches this line, because NaN and negative infinity already failed
    // the test above.
    if (!std::isfinite(zoom)) return kFinest;
    // The step aims at about 0.2 / zoom. For zoom 1, a = 0.2 becomes 2 with exponent -1, c = 2, m
    // = 5, and the step is 0.5, the default snapStep.
    float a = 0.2f / zoom;
    if (!std::isfinite(a)) return kCoarsest;
    int exponent = 0;
    while (a < 1.0f) {
        a *= 10.0f;
        --exponent;
    }
    while (a >= 10.0f) {
        a *= 0.1f;
        ++exponent;
    }
    // The mantissa is rounded to hundredths before it is classed, so a value such as 1.004 counts
    // as 1 and not as 5.
    float c = std::floor(100.0f * a + 0.5f) * 0.01f;
    // A mantissa of 10 steps up to the next decade, so every result is 1, 5 or 10 times a power of
    // ten before clamping.
    float m = c <= 1.0f ? 1.0f : (c <= 5.0f ? 5.0f : 10.0f);
    double step = m * std::pow(10.0, exponent);
    return static_cast<float>(std::clamp(step, double(kFinest), double(kCoarsest)));
}

// ---- DirectionStack ----

void DirectionStack::push(int direction) {
    // Clamping the top to at most kCapacity - 2 means the increment never writes past the last
    // slot. On a full stack the last entry is overwritten.
    top_ = std::clamp(top_, -1, kCapacity - 2);
    entries_[++top_] = direction;
}

int DirectionStack::pop() {
    // An empty stack answers front, and top_ stays at -1.
    if (top_ < 0) return viewdir::kFront;
    return entries_[top_--];
}

CameraShared::CameraShared() : saved3DMatrix(directionRotation(viewdir::kThreeD)) {}

// ---- ViewCamera ----

ViewCamera::ViewCamera() {
    resetView(direction);
}

float ViewCamera::pixelScale() const {
    // A window one pixel high (or not sized yet) would give a zero scale and a projection
    // that cannot be inverted; treat it as two pixels high instead.
    float rows = static_cast<float>(std::max(height - 1, 1));
    // For example, height 501, zoom 1 and halfHeight 25 give 500 / 2 * 1 / 25 = 10 pixels per
    // world unit.
    return rows / 2.0f * zoom / halfHeight;
}

Matrix4 ViewCamera::viewportMatrix() const {
    float s = pixelScale();
    Matrix4 vp = Matrix4::identity();
    vp[0] = s;
    // The y scale is negative because window rows grow downward while eye y grows upward.
    vp[5] = -s;
    vp[10] = s;
    // The translation puts the eye origin at the window centre: a 501 x 501 window gives (250,
    // 250).
    vp[12] = (width - 1) / 2.0f;
    vp[13] = (height - 1) / 2.0f;
    return vp;
}

Matrix4 ViewCamera::fullTransform() const {
    return viewMatrix * viewportMatrix();
}

void ViewCamera::applyCamera() {
    viewport = viewportMatrix();
    transform = viewMatrix * viewport;
    // An invalid rectangle stays invalid. A valid one can clip to empty, which dirtyEmpty() then
    // reports.
    if (dirtyValid) {
        dirtyLeft = std::max(dirtyLeft, originX);
        dirtyTop = std::max(dirtyTop, originY);
        dirtyRight = std::min(dirtyRight, originX + width);
        dirtyBottom = std::min(dirtyBottom, originY + height);
    }
}

void ViewCamera::setSize(int w, int h) {
    // The matrices are not rebuilt here, so applyCamera must run before the new size takes effect
    // in `transform`.
    originX = originY = 0;
    width = w;
    height = h;
}

void ViewCamera::rotateScreen(int axis, float degrees) {
    rotateScreenRadians(axis, static_cast<float>(degrees * std::numbers::pi / 180.0));
}

void ViewCamera::rotateScreenRadians(int axis, float radians) {
    // Any axis outside 0-2 is ignored.
    if (axis < 0 || axis > 2) return;
    viewMatrix = orv::rotateScreen(viewMatrix, axis, radians);
}

void ViewCamera::panEye(float dx, float dy, float dz) {
    // Dividing by zoom makes a pan step move the picture by the same number of pixels at every
    // zoom, since the pixel scale grows with zoom.
    viewMatrix[12] += dx / zoom;
    viewMatrix[13] += dy / zoom;
    viewMatrix[14] += dz / zoom;
}

void ViewCamera::scaleZoom(float factor) {
    // This rejects zero, negative, NaN and infinite factors, which would break the zoom and the
    // niceStep loops.
    if (!(factor > 0.0f) || !std::isfinite(factor)) return;
    // The limits are tested before multiplying, so one step may end slightly beyond them.
    if (zoom < kMinZoom && factor < 1.0f) return;
    if (zoom > kMaxZoom && factor > 1.0f) return;
    zoom *= factor;
    snapStep = niceStep(zoom);
}

void ViewCamera::setZoom(float z) {
    if (!(z > 0.0f) || !std::isfinite(z)) return;
    zoom = z;
    snapStep = niceStep(zoom);
}

void ViewCamera::resetView(int dir) {
    // zoom 1 gives snapStep 0.5, and `direction` itself is left unchanged.
    viewMatrix = directionRotation(dir);  // zero translation, element 15 = 1
    zoom = 1.0f;
    snapStep = niceStep(zoom);
}

ViewCamera::DirectionChange ViewCamera::setDirection(int d, bool maximize, CameraShared& shared) {
    DirectionChange r;
    r.maximize = maximize;
    // An out-of-range direction reports no change and no maximise.
    if (d < 0 || d >= viewdir::kCount) {
        r.maximize = false;
        return r;
    }
    // Choosing the current direction again reports no change but keeps the caller's maximise
    // request.
    if (d == direction) return r;

    int old = direction;
    // The saved orientation is written only when leaving 3D, so switching among orthographic views
    // never overwrites it.
    if (old == viewdir::kThreeD) shared.saved3DMatrix = viewMatrix;
    // The saved orientation is restored only on the maximising command path. switchTo3D passes
    // false and keeps the current orientation.
    if (d == viewdir::kThreeD && maximize) viewMatrix = shared.saved3DMatrix;

    // Only the 3x3 rotation is replaced; the translation in elements 12-14 is left for the
    // permutation below.
    if (orthographic(d)) {
        Matrix4 rot = directionRotation(d);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) viewMatrix(row, c) = rot(row, c);
    }

    // A panned position follows the world axes from one orthographic view to another. Only
    // the components are permuted, never their signs.
    if (orthographic(old) && orthographic(d)) {
        // Front to right swaps t0 and t2. Right to top makes (t0, t1, t2) = (t2, t0, t1), and top
        // to right makes it (t1, t2, t0). Front and back (like the other pairs in a group) keep
        // the translation unchanged, as does entering or leaving 3D.
        float t0 = viewMatrix[12], t1 = viewMatrix[13], t2 = viewMatrix[14];
        int from = axisGroup(old), to = axisGroup(d);
        constexpr int kFrontBack = 0, kRightLeft = 1, kTopBottom = 2;
        if (from == kFrontBack && to == kRightLeft)
            std::swap(t0, t2);
        else if (from == kFrontBack && to == kTopBottom)
            std::swap(t1, t2);
        else if (from == kRightLeft && to == kFrontBack)
            std::swap(t0, t2);
        else if (from == kRightLeft && to == kTopBottom) {
            float a = t0, b = t1, c = t2;
            t0 = c, t1 = a, t2 = b;
        } else if (from == kTopBottom && to == kFrontBack)
            std::swap(t1, t2);
        else if (from == kTopBottom && to == kRightLeft) {
            float a = t0, b = t1, c = t2;
            t0 = b, t1 = c, t2 = a;
        }
        viewMatrix[12] = t0;
        viewMatrix[13] = t1;
        viewMatrix[14] = t2;
    }

    // The direction is written last, so that the tests above still see the old one.
    direction = d;
    r.changed = true;
    return r;
}

bool ViewCamera::switchTo3D(CameraShared& shared) {
    // The call passes maximize false, so the current orientation is kept rather than replaced by
    // the saved 3D matrix. When the view was already 3D the result is false.
    return setDirection(viewdir::kThreeD, false, shared).changed;
}

void ViewCamera::zoomToBox(const BoundingBox& box, const BoundingBox* eyeExtent) {
    Point3 c{0, 0, 0};
    float r = kBoxHalfHeight;
    bool usable = !box.empty() && finite(box.lo) && finite(box.hi);
    if (usable) {
        c = 0.5f * (box.lo + box.hi);
        Point3 half = box.hi - c;
        // The largest half extent sets the zoom. For example, a box from (-10, -2, 0) to (10, 2,
        // 4) gives r = 10 and zoom 2.5.
        r = std::max({half.x, half.y, half.z});
        // The half extent overflows to infinity for boxes of enormous span, so such a box is
        // treated as unusable.
        if (!std::isfinite(r)) {
            usable = false;
            c = {0, 0, 0};
            r = kBoxHalfHeight;
        } else if (r < 0.001f) {
            // A box that is nearly a point keeps its centre but is shown at zoom 1.
            r = kBoxHalfHeight;
        }
    }

    Matrix4 rot = rotationOnly(viewMatrix);
    if (usable) {
        // The largest half extent alone frames the box in a landscape window seen along an
        // axis. Seen obliquely, or in a window taller than wide, part of the scene would fall
        // outside; widen the framing just enough to keep it in.
        BoundingBox eye;
        if (eyeExtent && !eyeExtent->empty() && finite(eyeExtent->lo) && finite(eyeExtent->hi)) {
            eye = *eyeExtent;
        } else {
            // Bits 0, 1 and 2 of i choose lo or hi for x, y and z, which visits all eight corners.
            for (int i = 0; i < 8; ++i) {
                Point3 p{(i & 1) ? box.hi.x : box.lo.x, (i & 2) ? box.hi.y : box.lo.y,
                         (i & 4) ? box.hi.z : box.lo.z};
                eye.grow(transformPoint(p, rot));
            }
        }
        Point3 ce = transformPoint(c, rot);
        // The half extent is measured from the centre to the farther side, because a supplied eye
        // extent need not be centred on the box.
        float halfX = std::max(std::fabs(eye.hi.x - ce.x), std::fabs(eye.lo.x - ce.x));
        float halfY = std::max(std::fabs(eye.hi.y - ce.y), std::fabs(eye.lo.y - ce.y));
        // At zoom kBoxHalfHeight / r the window shows r * halfHeight / kBoxHalfHeight above
        // and below the centre, and that times (width - 1) / (height - 1) to either side.
        float toR = kBoxHalfHeight / halfHeight;
        float need = halfY * toR;
        if (width > 1 && height > 1)
            need = std::max(need, halfX * toR * float(height - 1) / float(width - 1));
        if (std::isfinite(need)) r = std::max(r, need);
    }

    // The zoom is set directly, so scaleZoom's limits do not apply here.
    zoom = kBoxHalfHeight / r;
    snapStep = niceStep(zoom);
    // The translation is minus the rotated centre, which puts the centre at the eye origin, that
    // is, the window centre.
    Point3 t = transformPoint(-c, rot);
    viewMatrix[12] = t.x;
    viewMatrix[13] = t.y;
    viewMatrix[14] = t.z;
}

void ViewCamera::zoomToPixelBox(int cx, int cy, int halfWidth) {
    // With a half width of 1 or less, nothing changes.
    if (halfWidth <= 1) return;
    float s = pixelScale();
    float dx = cx - (width - 1) / 2.0f;
    float dy = cy - (height - 1) / 2.0f;
    // The pixel offset is divided by the current scale to give eye units, and this happens before
    // the zoom changes.
    viewMatrix[12] -= dx / s;
    viewMatrix[13] += dy / s;  // window y grows downward
    // For example, width 800 and half width 100 zoom by 400 / 100 = 4. The scaleZoom limits still
    // apply.
    scaleZoom(static_cast<float>(width / 2) / static_cast<float>(halfWidth));
}

void ViewCamera::zoomOneToOne(const CameraShared& shared) {
    setZoom(shared.calibrationZoom);
}

Point3 ViewCamera::project(const Point3& world) const {
    return transformPoint(world, fullTransform());
}

Point3 ViewCamera::unproject(const Point3& window) const {
    Matrix4 F = fullTransform();
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = F(i, j);
    // Inverse of the 3x3 part by the adjugate. The part is a rotation times the pixel scale,
    // so its determinant is scale^3 and only vanishes for a degenerate matrix.
    double inv[3][3];
    // inv holds the adjugate (the transposed cofactors). Together with det from the first-row
    // expansion, it gives the inverse without a second pass.
    inv[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    inv[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    inv[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    inv[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    inv[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    inv[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    inv[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    inv[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    inv[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    double det = a[0][0] * inv[0][0] + a[0][1] * inv[1][0] + a[0][2] * inv[2][0];
    // A singular or non-finite part returns the world origin.
    if (det == 0.0 || !std::isfinite(det)) return {0, 0, 0};
    double w[3] = {double(window.x) - F[12], double(window.y) - F[13], double(window.z) - F[14]};
    double p[3];
    // The window point is treated as the row vector world · A + translation, so the world point is
    // (window - translation) · adjugate / det.
    for (int j = 0; j < 3; ++j)
        p[j] = (w[0] * inv[0][j] + w[1] * inv[1][j] + w[2] * inv[2][j]) / det;
    return {float(p[0]), float(p[1]), float(p[2])};
}

bool ViewCamera::screenToPlane(int axis, float sx, float sy, Point3& point) const {
    // Any axis outside 0-2 falls back to z.
    if (axis < 0 || axis > 2) axis = 2;
    // Window depths 0 and 1 give two world points on the pixel's line of sight.
    Point3 a = unproject({sx, sy, 0.0f});
    Point3 b = unproject({sx, sy, 1.0f});
    double da = double(b[axis]) - a[axis];
    Point3 dir = b - a;
    // The edge-on test is relative to the ray's length, so it does not depend on zoom.
    if (std::fabs(da) <= 1e-6 * length(dir)) {
        // The plane is seen edge-on: stay under the pointer at the old point's depth.
        point = unproject({sx, sy, project(point).z});
        return false;
    }
    // t is where the ray's `axis` coordinate equals the old point's.
    double t = (double(point[axis]) - a[axis]) / da;
    float keep = point[axis];
    point = {float(a.x + t * dir.x), float(a.y + t * dir.y), float(a.z + t * dir.z)};
    // The plane coordinate is restored exactly, so rounding in t cannot move the point off its
    // plane.
    point[axis] = keep;
    return true;
}

int ViewCamera::dominantAxis(int screenAxis, int* sign) const {
    ViewAxes a = axes();
    screenAxis = std::clamp(screenAxis, 0, 2);
    if (sign) *sign = a.sign[screenAxis];
    return a.axis[screenAxis];
}

void ViewCamera::markDirty(int left, int top, int right, int bottom) {
    // The first mark sets the rectangle; later marks grow it to the union.
    if (!dirtyValid) {
        dirtyLeft = left, dirtyTop = top, dirtyRight = right, dirtyBottom = bottom;
        dirtyValid = true;
        return;
    }
    dirtyLeft = std::min(dirtyLeft, left);
    dirtyTop = std::min(dirtyTop, top);
    dirtyRight = std::max(dirtyRight, right);
    dirtyBottom = std::max(dirtyBottom, bottom);
}

void ViewCamera::markAllDirty() {
    dirtyLeft = originX;
    dirtyTop = originY;
    dirtyRight = originX + width;
    dirtyBottom = originY + height;
    dirtyValid = true;
}

ViewCamera newViewCamera(CameraShared& shared) {
    ViewCamera cam;
    // The matrix is cleared before resetView installs a rotation for the popped direction.
    cam.viewMatrix = Matrix4::zeroAffine();
    cam.renderMode = 0;
    cam.buttons = 0;
    cam.zoom = 1.0f;
    cam.direction = shared.pendingDirections.pop();
    cam.resetView(cam.direction);
    if (shared.templateView) {
        // The orientation stays the one just reset; only the recorded direction is copied,
        // and the layout that asked for this window sets the final direction.
        cam.renderMode = shared.templateView->renderMode;
        cam.direction = shared.templateView->direction;
        // The template stays as long as more windows are pending, so each of them copies it.
        if (shared.pendingDirections.empty()) shared.templateView.reset();
    }
    cam.setDirection(cam.direction, false, shared);
    return cam;
}

void requestWindowLike(const ViewCamera& camera, CameraShared& shared) {
    // The next newViewCamera pops this direction. The template also lets further pending windows
    // copy the display mode.
    shared.pendingDirections.push(camera.direction);
    shared.templateView = ViewTemplate{camera.direction, camera.renderMode};
}

// ---- Zoom all ----

void zoomAll(ViewCamera& camera, const ObjectList& objects, const ZoomAllOptions& options) {
    Matrix4 rot = rotationOnly(camera.viewMatrix);
    BoundingBox world, eye;
    // A rejected box skips both extents, so the world box and the eye box always describe the same
    // objects.
    auto take = [&](const BoundingBox& b, const BoundingBox& e) {
        if (b.empty() || !finite(b.lo) || !finite(b.hi)) return;  // nothing, or damaged data
        world.grow(b);
        eye.grow(e);
    };
    if (!options.feedback.empty()) {
        BoundingBox e;
        const BoundingBox& f = options.feedback;
        for (int i = 0; i < 8; ++i)
            e.grow(transformPoint(
                {(i & 1) ? f.hi.x : f.lo.x, (i & 2) ? f.hi.y : f.lo.y, (i & 4) ? f.hi.z : f.lo.z},
                rot));
        take(f, e);
    }
    objects.forEach([&](const ModelObject& o) {
        // Hidden objects, objects of class kClassTLine and objects on layers the filter rejects
        // are left out.
        if (!o.visible() || o.classNumber() == kClassTLine) return;
        if (options.layerVisible && !options.layerVisible(o.layer)) return;
        // The identity matrix gives the world box, and rot gives the same object's box in eye
        // axes.
        take(o.boundingBox(Matrix4::identity()), o.boundingBox(rot));
    });
    // When nothing was taken, the world box is empty and zoomToBox shows zoom 1 on the origin.
    camera.zoomToBox(world, &eye);
}

// ---- Mouse and keyboard ----

namespace {

// Flip and roll need a free orientation; an orthographic view continues from where it is.
void need3D(ViewCamera& camera, CameraShared& shared, ViewResponse& r) {
    if (camera.switchTo3D(shared)) r.captionChanged = true;
}

}  // namespace

ViewResponse handleCameraInput(ViewCamera& camera, CameraShared& shared, const MouseEvent& e) {
    ViewResponse r;
    // The flags live in CameraShared, so a drag started in one view is known to every view.
    int& flags = shared.viewDragFlags;
    switch (e.type) {
        case MouseEvent::KeyDown:
            if (e.key == kKeyTab) {
                // The help box is requested only on the first key-down, not on the key's
                // auto-repeats.
                if (!(flags & dragflag::kTab)) r.showHelpBox = true;
                flags |= dragflag::kTab;
            }
            break;
        case MouseEvent::KeyUp:
            if (e.key == kKeyTab) flags &= ~dragflag::kTab;
            break;
        case MouseEvent::ButtonDown: {
            // Capture is requested on every press, whether or not a camera drag starts.
            r.capture = true;
            // Without Tab held or a drag in progress (flags 0), or for a third button, the press
            // goes to the operation.
            if (flags == 0 || (e.button != 0 && e.button != 1)) break;
            int bit = e.button == 0 ? dragflag::kLeft : dragflag::kRight;
            camera.buttons |= bit;
            flags |= bit;
            shared.lastDragX = e.x;
            shared.lastDragY = e.y;
            r.consumed = true;
            break;
        }
        case MouseEvent::ButtonUp: {
            int bit = e.button == 0 ? dragflag::kLeft : (e.button == 1 ? dragflag::kRight : 0);
            if (bit && (flags & bit)) {
                flags &= ~bit;
                if (bit == dragflag::kRight) flags &= ~dragflag::kRightLatch;
                camera.buttons &= ~bit;
                r.consumed = true;
                // The drag showed fast shading only; shading and rendering need a full pass.
                if (camera.renderMode > 100) r.redraw = true;
            }
            // Capture is released only once neither the left nor the right button is still held.
            r.releaseCapture = (e.buttonsHeld & 3) == 0;
            break;
        }
        case MouseEvent::Move: {
            if (!(flags & (dragflag::kLeft | dragflag::kRight))) break;
            float dx = float(e.x - shared.lastDragX), dy = float(e.y - shared.lastDragY);
            // For example, a drag of half the window height turns 50 degrees.
            float h = float(std::max(camera.height, 1));
            bool left = flags & dragflag::kLeft;
            if (left && !e.ctrl) {  // flip: a full window height turns 100 degrees
                need3D(camera, shared, r);
                camera.rotateScreen(0, dy / h * 100.0f);
                camera.rotateScreen(1, dx / h * 100.0f);
            } else if (left) {  // pan: the model follows the cursor
                // k is eye units per pixel, 2 * halfHeight / (h * zoom). It nearly matches the
                // inverse of pixelScale, so the model stays under the cursor.
                float k = 2.0f * camera.halfHeight / h / camera.zoom;
                camera.viewMatrix[12] += dx * k;
                camera.viewMatrix[13] -= dy * k;
            } else if (e.ctrl) {  // roll
                need3D(camera, shared, r);
                float vx = dx / h * 100.0f, vy = dy / h * 100.0f;
                // The roll follows whichever drag component is larger.
                camera.rotateScreen(2, std::fabs(vy) < std::fabs(vx) ? vx : vy);
            } else {  // zoom: right or up zooms in
                float vx = dx * 0.05f, vy = dy * 0.05f;
                // For example, 20 pixels right gives c = 1 and a 1.1 times zoom, and 20 pixels up
                // gives the same.
                float c = std::fabs(vy) < std::fabs(vx) ? vx : -vy;
                camera.scaleZoom(std::pow(1.1f, c));
            }
            shared.lastDragX = e.x;
            shared.lastDragY = e.y;
            r.consumed = true;
            r.redraw = true;
            r.interactive = true;
            break;
        }
        case MouseEvent::Wheel: {
            // Whole notches only; a partial notch is dropped, not carried to the next message.
            int k = e.wheelDelta / 120;
            r.consumed = true;
            if (k == 0) break;
            if (e.ctrl) {
                need3D(camera, shared, r);
                camera.rotateScreen(2, 10.0f * float(k));
            } else {
                camera.scaleZoom(std::pow(1.1f, float(k)));
            }
            r.redraw = true;
            // The fast path is used only for render modes up to 100.
            r.interactive = camera.renderMode <= 100;
            break;
        }
    }
    return r;
}

// ---- View commands ----

int directionForCommand(CommandId id) {
    // Ids map by their offset from ThreeDView, so the direction commands must follow the viewdir
    // order.
    const int n = toInt(id) - toInt(CommandId::ThreeDView);
    return n >= 0 && n <= toInt(CommandId::BottomView) - toInt(CommandId::ThreeDView) ? n : -1;
}

bool runViewCommand(ViewCamera& camera, CameraShared& shared, CommandId id, ViewResponse& r) {
    float n = shared.stepMultiplier;
    // Whole steps for zoom and turns; the range check keeps the conversion defined.
    int m = n >= 1.0f ? static_cast<int>(std::min(n, 1000.0f)) : 0;
    // Panning scales by the multiplier itself, without truncation.
    float pan = ViewCamera::kPanStep * n;
    // A turn is at most 10 half-degree steps, that is 5 degrees.
    float turn = ViewCamera::kRotateStep * float(std::min(m, 10));
    auto rotate = [&](int axis, float radians) {
        // An orthographic view is first only switched to 3D; the next command turns it.
        if (camera.direction != viewdir::kThreeD) {
            need3D(camera, shared, r);
            return;
        }
        camera.rotateScreenRadians(axis, radians);
    };

    if (const int d = directionForCommand(id); d >= 0) {
        // maximize true makes "3D view" restore the saved orientation.
        auto change = camera.setDirection(d, true, shared);
        r.captionChanged = change.changed;
        r.maximize = change.maximize;
        r.redraw = true;
        return true;
    }
    switch (id) {
        case CommandId::PanUp:
            camera.panEye(0, pan, 0);
            break;
        case CommandId::PanDown:
            camera.panEye(0, -pan, 0);
            break;
        case CommandId::PanLeft:
            camera.panEye(-pan, 0, 0);
            break;
        case CommandId::PanRight:
            camera.panEye(pan, 0, 0);
            break;
        case CommandId::ZoomIn:
            // At most 16 steps, that is 1.01^16, about 1.17 times.
            camera.scaleZoom(std::pow(ViewCamera::kZoomStep, float(std::min(m, 16))));
            break;
        case CommandId::ZoomOut:
            camera.scaleZoom(1.0f / std::pow(ViewCamera::kZoomStep, float(std::min(m, 16))));
            break;
        case CommandId::FlipUp:
            rotate(0, -turn);
            break;
        case CommandId::FlipDown:
            rotate(0, turn);
            break;
        case CommandId::FlipLeft:
            rotate(1, -turn);
            break;
        case CommandId::FlipRight:
            rotate(1, turn);
            break;
        case CommandId::RollLeft:
            rotate(2, turn);
            break;
        case CommandId::RollRight:
            rotate(2, -turn);
            break;
        case CommandId::ZoomOneToOne:
            camera.zoomOneToOne(shared);
            break;
        case CommandId::ResetView:
            // The direction is kept, and the whole view is marked for repaint.
            camera.resetView();
            camera.markAllDirty();
            break;
        default:
            // Other ids leave the response untouched.
            return false;
    }
    r.redraw = true;
    return true;
}

// ---- Zoom box ----

void ZoomBoxDrag::press(int x, int y, int viewWidth, int viewHeight) {
    active_ = true;
    cx_ = x;
    cy_ = y;
    hx_ = hy_ = 0;
    // The aspect is height over width, and 1 before the view has a size.
    aspect_ = viewWidth > 0 && viewHeight > 0 ? float(viewHeight) / float(viewWidth) : 1.0f;
}

void ZoomBoxDrag::move(int x, int y) {
    if (!active_) return;
    hx_ = std::abs(x - cx_);
    hy_ = std::abs(y - cy_);
    // The smaller side grows to the window's aspect. For example, aspect 0.5 with hx 100 and hy 80
    // makes hx 160.
    if (float(hy_) > float(hx_) * aspect_)
        hx_ = static_cast<int>(std::lround(float(hy_) / aspect_));
    else
        hy_ = static_cast<int>(std::lround(float(hx_) * aspect_));
}

bool ZoomBoxDrag::release(ViewCamera& camera) {
    if (!active_) return false;
    active_ = false;
    if (hx_ <= 1) return false;
    // The box centre becomes the window centre, and the box width fills the window.
    camera.zoomToPixelBox(cx_, cy_, hx_);
    return true;
}

// ---- Toolbar auto-repeat ----

void ToolbarRepeat::press(long long nowMs, CameraShared& shared) {
    down_ = true;
    count_ = 0;
    lastMs_ = nowMs;
    shared.stepMultiplier = 1.0f;
}

bool ToolbarRepeat::poll(long long nowMs, CameraShared& shared) {
    if (!down_) return false;
    // The multiplier is 1, 6, 11 and so on, reaching 996 at count 199 and 1000 after that. It is
    // written on every poll, even one that returns false.
    shared.stepMultiplier = count_ <= 199 ? float(5 * count_ + 1) : 1000.0f;
    // The first repeat waits 500 ms, and each later one waits 50 ms.
    long long wait = count_ == 0 ? 500 : 50;
    if (nowMs - lastMs_ <= wait) return false;
    lastMs_ = nowMs;
    ++count_;
    return true;
}

void ToolbarRepeat::release() {
    // The shared multiplier is not reset here; press sets it back to 1.
    down_ = false;
    count_ = 0;
    lastMs_ = 0;
}

}  // namespace orv
