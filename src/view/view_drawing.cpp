/*
 * Decides which part of a view to repaint and draws it. displayBox gives the world box of
 * everything an object draws, recursing into Boolean children, block-generated geometry and
 * resolved gem stones. windowExtent projects that box through the camera and widens it for CV
 * numbers; isBoxInView, isInView and drawnArea then test or clip that extent against the repaint
 * rectangle from redrawArea. redrawView ties it together: it applies the camera, fills or shades
 * the background through the hooks, draws the planned grid, the shown objects via drawObject and
 * the preview, then flushes and clears the camera's dirty rectangle.
 */
#include "view/view_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/layers.h"
#include "model/object_list.h"
#include "model/objects.h"
#include "view/view_camera.h"
#include "view/wire_drawing.h"

namespace orv {

namespace {

// All eight corners are transformed, not just lo and hi, because a rotated box's extremes need not
// be the images of lo and hi. Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so i = 5 is
// (hi.x, lo.y, hi.z). An empty input stays empty.
BoundingBox transformedBox(const BoundingBox& box, const Matrix4& M) {
    BoundingBox out;
    if (box.empty()) return out;
    for (int i = 0; i < 8; ++i) {
        Point3 p{(i & 1) ? box.hi.x : box.lo.x, (i & 2) ? box.hi.y : box.lo.y,
                 (i & 4) ? box.hi.z : box.lo.z};
        out.grow(transformPoint(p, M));
    }
    return out;
}

bool isCurveOrTLine(const ModelObject& o) {
    return o.classNumber() == kClassCurve || o.classNumber() == kClassTLine;
}

}  // namespace

// The dirty rectangle is used only while dirtyValid is set; otherwise the result is the whole view
// from its origin, width and height.
PixelRect redrawArea(const ViewCamera& camera) {
    if (camera.dirtyValid)
        return {camera.dirtyLeft, camera.dirtyTop, camera.dirtyRight, camera.dirtyBottom};
    return {camera.originX, camera.originY, camera.originX + camera.width,
            camera.originY + camera.height};
}

BoundingBox displayBox(const ModelObject& object) {
    switch (object.classNumber()) {
        // Objects with CVs are boxed by their CVs alone, and that box also covers the CV markers
        // drawn at them.
        case kClassCurve:
        case kClassSurface:
        case kClassFacet: {
            BoundingBox box;
            for (const Point3& p : static_cast<const CvObject&>(object).cvs) box.grow(p);
            return box;
        }
        case kClassBoolean: {
            const auto& b = static_cast<const BooleanObject&>(object);
            BoundingBox box;
            for (size_t i = 0; i < b.children.size(); ++i) {
                // A subtraction with hidden subtractors counts only its first child, matching what
                // drawBoolean draws.
                if (b.operation == kSubtract && !b.showSubtractors && i > 0) break;
                if (b.children[i].visible()) box.grow(displayBox(b.children[i]));
            }
            return box;
        }
        case kClassBlock: {
            const auto& b = static_cast<const BlockObject&>(object);
            // Without generated sides or ends, the block's own box is used. Otherwise the
            // generated pieces are boxed in the block's local space and then moved by the
            // placement.
            if (b.generatedSides.empty() && b.generatedEnds.empty())
                return b.boundingBox(Matrix4::identity());
            BoundingBox local;
            auto add = [&](const ModelObject& o) {
                if (o.visible()) local.grow(displayBox(o));
            };
            b.generatedSides.forEach(add);
            b.generatedEnds.forEach(add);
            return transformedBox(local, b.placement);
        }
        case kClassGem: {
            Matrix4 composite;
            // resolve fills composite with the stone's full placement. With no stone the box is
            // empty, so the gem counts as drawing nothing.
            const ModelObject* stone = static_cast<const GemInstance&>(object).resolve(composite);
            return stone ? transformedBox(displayBox(*stone), composite) : BoundingBox{};
        }
        default:
            return object.boundingBox(Matrix4::identity());
    }
}

namespace {

// The box's window extent with the widening for what is drawn beside the CVs.
struct WindowExtent {
    float minX, minY, maxX, maxY;
};
WindowExtent windowExtent(const BoundingBox& box, const ViewCamera& camera, int mode) {
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (int i = 0; i < 8; ++i) {
        Point3 p{(i & 1) ? box.hi.x : box.lo.x, (i & 2) ? box.hi.y : box.lo.y,
                 (i & 4) ? box.hi.z : box.lo.z};
        Point3 w = transformPoint(p, camera.transform);
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
        minY = std::min(minY, w.y);
        maxY = std::max(maxY, w.y);
    }
    if (mode == rendermode::kNormalWire || mode == rendermode::kFastShading) {
        // CV numbers are drawn to the upper right of their CVs.
        minX -= 10, maxX += 50, minY -= 50, maxY += 10;
    } else {
        // Other modes get only a two-pixel margin on each side.
        minX -= 2, maxX += 2, minY -= 2, maxY += 2;
    }
    return {minX, minY, maxX, maxY};
}

}  // namespace

bool isBoxInView(const BoundingBox& box, const ViewCamera& camera, int mode) {
    if (box.empty()) return false;
    const WindowExtent e = windowExtent(box, camera, mode);
    PixelRect a = redrawArea(camera);
    // The box is out only when its extent lies wholly to one side of the repaint rectangle, whose
    // right and bottom are exclusive.
    bool out = float(a.right) <= e.minX || float(a.bottom) <= e.minY || e.maxX < float(a.left) ||
               e.maxY <= float(a.top);
    return !out;
}

std::optional<PixelRect> drawnArea(const ModelObject& object, const ViewCamera& camera, int mode) {
    const PixelRect all{camera.originX, camera.originY, camera.originX + camera.width,
                        camera.originY + camera.height};
    // T-lines are reported as touching the whole drawing area rather than boxed, since drawTLine
    // runs them 10000 units each way.
    if (object.classNumber() == kClassTLine) return all;
    const BoundingBox box = displayBox(object);
    if (box.empty()) return std::nullopt;
    const WindowExtent e = windowExtent(box, camera, mode);
    // Lines are drawn to the pixel their ends round to: one more pixel on every side. The
    // comparisons are written so that NaN (a point behind a 3D eye) gives the whole area.
    auto clampLow = [](float v, int lo, int hi) {
        // With an area of 0..800, a minimum of 37.6 floors to 37 and gives 36, and a maximum of
        // 120.2 ceils to 121 and gives 123 as the exclusive end. Values at or beyond the area's
        // edges clamp to them.
        return !(v > float(lo)) ? lo : !(v < float(hi)) ? hi : int(std::floor(v)) - 1;
    };
    auto clampHigh = [](float v, int lo, int hi) {
        return !(v < float(hi)) ? hi : !(v > float(lo)) ? lo : int(std::ceil(v)) + 2;
    };
    PixelRect r{clampLow(e.minX, all.left, all.right), clampLow(e.minY, all.top, all.bottom),
                clampHigh(e.maxX, all.left, all.right), clampHigh(e.maxY, all.top, all.bottom)};
    r.left = std::max(r.left, all.left);
    r.top = std::max(r.top, all.top);
    r.right = std::min(r.right, all.right);
    r.bottom = std::min(r.bottom, all.bottom);
    // A rectangle left with no width or height after clipping means the window shows nothing of
    // the object.
    if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
    return r;
}

bool isInView(const ModelObject& object, const ViewCamera& camera, int mode) {
    // T-lines follow the same rule as in drawnArea.
    if (object.classNumber() == kClassTLine) return true;
    return isBoxInView(displayBox(object), camera, mode);
}

// ---- grid ----

GridPlan planGrid(const ViewCamera& camera, const DisplaySettings& settings) {
    GridPlan g;
    // 3D views and modes above fast shading get no grid; the returned plan keeps shown false.
    if (camera.direction == viewdir::kThreeD || camera.renderMode > rendermode::kFastShading)
        return g;
    ViewAxes axes = camera.axes();
    g.rightAxis = axes.axis[0];
    g.upAxis = axes.axis[1];
    g.depthAxis = axes.axis[2];

    const float x0 = float(camera.originX), y0 = float(camera.originY);
    const float x1 = x0 + float(camera.width), y1 = y0 + float(camera.height);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    double lo[2] = {std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (const auto& c : corners) {
        Point3 p{0, 0, 0};
        // Each window corner is cast onto the plane through the origin perpendicular to the depth
        // axis. If any corner misses that plane, no grid is shown.
        if (!camera.screenToPlane(g.depthAxis, c[0], c[1], p)) return g;
        const double v[2] = {p[g.rightAxis], p[g.upAxis]};
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    // Infinite or NaN corner coordinates leave the grid unshown, since they would make the bounds
    // and line counts meaningless.
    for (int k = 0; k < 2; ++k)
        if (!std::isfinite(lo[k]) || !std::isfinite(hi[k])) return g;

    g.shown = true;
    if (settings.gridShown()) {
        const double S = settings.gridSpacing, V = 10.0 * S;
        for (int k = 0; k < 2; ++k) {
            // The bounds are pushed out to multiples of ten spacings. With spacing 1, a low of
            // -23.4 gives trunc(-3.34) = -3, so -30; a high of 47 gives trunc(5.7) = 5, so 50.
            lo[k] = V * std::trunc(lo[k] / V - 1.0);
            hi[k] = V * std::trunc(hi[k] / V + 1.0);
        }
        g.spacing = settings.gridSpacing;
        // Lines less than a pixel apart merge into one solid area; drawing them one by one
        // would only take (possibly very) long to give the same picture.
        if (S * camera.pixelScale() < 1.0) {
            g.solid = true;
        } else {
            for (int k = 0; k < 2; ++k)
                g.lineCount[k] = static_cast<int>(std::floor((hi[k] - lo[k]) / S + 0.5)) + 1;
        }
    }
    // Without a shown grid, the bounds stay at the visible corners and spacing stays 0, so only
    // the axes are drawn.
    for (int k = 0; k < 2; ++k) {
        g.low[k] = static_cast<float>(lo[k]);
        g.high[k] = static_cast<float>(hi[k]);
    }
    // Each axis line is drawn only when the zero of the other coordinate lies within the bounds.
    g.axisAlongRight = lo[1] <= 0.0 && 0.0 <= hi[1];
    g.axisAlongUp = lo[0] <= 0.0 && 0.0 <= hi[0];
    return g;
}

void drawGrid(const GridPlan& g, LineRenderer& r, const DisplayColours& colours,
              const PixelRect& area) {
    if (!g.shown) return;
    auto point = [&](double right, double up) {
        Point3 p{0, 0, 0};
        p[g.rightAxis] = static_cast<float>(right);
        p[g.upAxis] = static_cast<float>(up);
        return p;
    };
    auto line = [&](const Point3& a, const Point3& b) {
        const Point3 ends[2] = {a, b};
        r.drawPolyline(ends, 2, false);
    };
    if (g.solid) {
        // A solid grid fills the whole repaint area with the grid colour instead of drawing lines.
        r.fillRect(area.left, area.top, area.right, area.bottom, colours.grid);
    } else if (g.lineCount[0] > 0 || g.lineCount[1] > 0) {
        r.setPen(colours.grid);
        // The lineCount[0] lines run parallel to the up axis at successive right-axis positions;
        // the lineCount[1] lines run parallel to the right axis.
        for (int i = 0; i < g.lineCount[0]; ++i) {
            double x = double(g.low[0]) + i * double(g.spacing);
            line(point(x, g.low[1]), point(x, g.high[1]));
        }
        for (int i = 0; i < g.lineCount[1]; ++i) {
            double y = double(g.low[1]) + i * double(g.spacing);
            line(point(g.low[0], y), point(g.high[0], y));
        }
    }
    // The axes are drawn after the grid lines, so they lie on top in the axis colour.
    if (g.axisAlongRight || g.axisAlongUp) r.setPen(colours.axis);
    if (g.axisAlongRight) line(point(g.low[0], 0), point(g.high[0], 0));
    if (g.axisAlongUp) line(point(0, g.low[1]), point(0, g.high[1]));
}

// ---- redraw ----

RedrawPlan planRedraw(const ViewCamera& camera, bool interactive, bool interruptPending) {
    RedrawPlan p;
    p.skip = camera.dirtyEmpty();
    p.mode = camera.renderMode;
    bool busy = interactive || interruptPending;
    // While the user drags or an interrupt is pending, shading and rendering modes drop to fast
    // shading. Wire modes then draw offscreen, which fast shading itself does not.
    if (p.mode > rendermode::kFastShading && busy) p.mode = rendermode::kFastShading;
    p.offscreen = busy && p.mode < rendermode::kFastShading;
    return p;
}

RedrawResult redrawView(ViewCamera& camera, const ObjectList& objects, LineRenderer& r,
                        const RedrawOptions& options) {
    RedrawResult result;
    camera.applyCamera();
    // A caller that needed offscreen before drawing passes its own plan. The dirty rectangle is
    // still checked here as well as through plan.skip.
    const RedrawPlan plan = options.plan ? *options.plan : planRedraw(camera, false, false);
    if (plan.skip || camera.dirtyEmpty()) {
        // An empty rectangle left pending would be unioned into the next one as a stray point.
        camera.clearDirty();
        return result;
    }
    const int m = plan.mode;
    const DisplayColours& colours = options.settings.colours;
    r.setColours(colours);
    r.setLayers(options.layers);
    r.bindView(camera);
    // The table is taken from the renderer after setLayers, so a null options.layers uses whatever
    // table the renderer now holds.
    const LayerTable& layers = r.layers();
    const PixelRect area = redrawArea(camera);
    result.drawn = true;
    result.mode = m;

    // Wire modes clear the repaint area to the background colour before the optional background
    // image. Fast shading hands a scene to the shading sink, taken from the view's cache when one
    // is given. Higher modes go to the photo hook.
    if (m < rendermode::kFastShading) {
        r.fillRect(area.left, area.top, area.right, area.bottom, colours.back);
        if (options.hooks.background) options.hooks.background(r, area);
    } else if (m == rendermode::kFastShading) {
        if (options.hooks.shading) {
            ShadedSceneOptions so;
            so.colours = colours;
            so.layers = options.layers;
            so.preview = options.preview;
            so.triangulate = options.triangulate;
            if (options.shadedCache)
                options.hooks.shading->drawShaded(options.shadedCache->scene(camera, objects, so));
            else
                options.hooks.shading->drawShaded(buildShadedScene(camera, objects, so));
        }
    } else if (options.hooks.photo) {
        options.hooks.photo(m);
    }

    // The grid is drawn after the background or shading and under the objects.
    drawGrid(planGrid(camera, options.settings), r, colours, area);

    objects.forEach([&](const ModelObject& o) {
        if (!o.visible() || !layers.visible(o.layer)) return;
        int drawMode = m;
        // Quick wire draws every shown object without the view test.
        bool test = m != rendermode::kQuickWire;
        if (m >= rendermode::kFastShading) {
            // Over shaded or rendered pictures, only curves and T-lines are added, and they are
            // drawn as mesh wires.
            if (!isCurveOrTLine(o)) return;
            drawMode = rendermode::kMeshWire;
        }
        // An object counts as culled only when the view test drops it. Hidden objects and objects
        // on hidden layers are in neither count.
        if (test && !isInView(o, camera, m)) {
            ++result.objectsCulled;
            return;
        }
        r.setObjectPen(o.state, o.layer);
        drawObject(o, r, drawMode);
        ++result.objectsDrawn;
    });

    // The running operation's preview is drawn in the pick colour through its transform, except in
    // fast shading. The transform applies until the end of this block, and null entries are
    // skipped.
    if (options.preview && !options.preview->objects.empty() && m != rendermode::kFastShading) {
        r.setPen(colours.pick);
        LineRenderer::ModelScope moved(r, options.preview->transform);
        for (const ModelObject* o : options.preview->objects)
            if (o) drawObject(*o, r, m);
    }

    // Everything is flushed before afterRedraw, so the operation feedback is drawn over a complete
    // scene. The dirty rectangle is cleared last.
    r.flush();
    if (options.hooks.afterRedraw) options.hooks.afterRedraw();
    camera.clearDirty();
    return result;
}

}  // namespace orv
