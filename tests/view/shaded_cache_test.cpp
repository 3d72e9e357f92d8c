// Kept fast-shading triangles: a redraw of an unchanged design makes none, and whatever the
// cache hands out must be the scene buildShadedScene would make for the same design.
#include <gtest/gtest.h>

#include <memory>

#include "model/object_list.h"
#include "model/objects.h"
#include "view/shaded_cache.h"
#include "view/view_camera.h"

namespace orv {
namespace {

ViewCamera camera(int direction) {
    ViewCamera c;
    c.direction = direction;
    c.resetView();
    c.setSize(801, 601);
    c.applyCamera();
    return c;
}

// n x n CVs, `step` apart, in the XY plane from (x, 0, 0).
std::unique_ptr<SurfaceObject> sheet(float x, int n = 4, float step = 2.0f) {
    auto s = std::make_unique<SurfaceObject>();
    std::vector<Point3> cvs;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) cvs.push_back({x + c * step, r * step, 0});
    s->setCvs(std::move(cvs));
    s->rows = uint32_t(n);
    s->columns = uint32_t(n);
    return s;
}

// The meshes drawn, compared as triangles and colours, object by object.
void expectSameMeshes(const ShadedScene& kept, const ShadedScene& fresh) {
    std::vector<const ShadedMesh*> a, b;
    for (const ShadedMesh& m : kept.meshes)
        if (!m.indices.empty()) a.push_back(&m);
    for (const ShadedMesh& m : fresh.meshes)
        if (!m.indices.empty()) b.push_back(&m);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i]->object, b[i]->object);
        EXPECT_EQ(a[i]->colour, b[i]->colour);
        EXPECT_EQ(a[i]->positions, b[i]->positions);
        EXPECT_EQ(a[i]->indices, b[i]->indices);
    }
    EXPECT_EQ(kept.overlay.size(), fresh.overlay.size());
}

TEST(ShadedSceneCache, RebuildsOnlyWhenTheDesignChanged) {
    ObjectList objects;
    auto* first = static_cast<SurfaceObject*>(objects.append(sheet(0)));
    objects.append(sheet(8));
    auto curve = std::make_unique<CurveObject>();
    curve->setCvs({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    objects.append(std::move(curve));
    ShadedSceneOptions options;
    options.colours.pick = 0x00FF00;
    // The coarsest budget: the cache's own choice of detail is tested below.
    options.maxPointsPerDirection = 16;
    ShadedSceneCache cache;
    ViewCamera cam = camera(1);

    expectSameMeshes(cache.scene(cam, objects, options), buildShadedScene(cam, objects, options));
    EXPECT_EQ(cache.rebuilds(), 1u);

    // Turning the view, or redrawing it, makes no triangles.
    cam.rotateScreen(0, 30.0f);
    cam.applyCamera();
    (void)cache.scene(cam, objects, options);
    EXPECT_EQ(cache.rebuilds(), 1u);

    // Picking changes only the colour, at once.
    first->state = objstate::kPicked;
    expectSameMeshes(cache.scene(cam, objects, options), buildShadedScene(cam, objects, options));

    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"a CV moved", [&] { first->cvs[5].z += 1.0f; }},
        {"an object added", [&] { objects.append(sheet(-10)); }},
        {"an object hidden", [&] { objects[1].state = objstate::kHidden; }},
        {"an object removed", [&] { (void)objects.takeAt(0); }},
    };
    size_t rebuilds = cache.rebuilds();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        expectSameMeshes(cache.scene(cam, objects, options),
                         buildShadedScene(cam, objects, options));
        EXPECT_EQ(cache.rebuilds(), ++rebuilds);
    }
}

// Zooming in asks for more detail once an object grows on the screen; small steps keep the
// triangles, and a large object is made at the full level.
TEST(ShadedSceneCache, DetailFollowsTheSizeOnTheScreen) {
    ObjectList objects;
    objects.append(sheet(0, 20, 0.3f));  // 5.7 units: 68 pixels wide at first
    ShadedSceneOptions options;
    ShadedSceneCache cache;
    ViewCamera cam = camera(1);
    const size_t small = cache.scene(cam, objects, options).triangleCount();
    cam.scaleZoom(1.05f);
    cam.applyCamera();
    EXPECT_EQ(cache.scene(cam, objects, options).triangleCount(), small);
    EXPECT_EQ(cache.rebuilds(), 1u);
    cam.scaleZoom(8.0f);
    cam.applyCamera();
    const size_t large = cache.scene(cam, objects, options).triangleCount();
    EXPECT_GT(large, small);
    EXPECT_EQ(large, buildShadedScene(cam, objects, options).triangleCount());
    EXPECT_EQ(shadedPointBudget(objects[0], cam, 256), 256);
    EXPECT_EQ(shadedPointBudget(objects[0], camera(1), 256), 32);
}

// A preview (an operation dragging objects) is drawn but never kept.
TEST(ShadedSceneCache, PreviewsAreNotKept) {
    ObjectList objects;
    objects.append(sheet(0));
    auto moving = sheet(10);
    PreviewSet preview;
    preview.objects.push_back(moving.get());
    ShadedSceneOptions options;
    ShadedSceneCache cache;
    const ViewCamera cam = camera(1);
    (void)cache.scene(cam, objects, options);
    options.preview = &preview;
    EXPECT_EQ(cache.scene(cam, objects, options).meshes.size(), 2u);
    options.preview = nullptr;
    EXPECT_EQ(cache.scene(cam, objects, options).meshes.size(), 1u);
    EXPECT_EQ(cache.rebuilds(), 3u);
}

}  // namespace
}  // namespace orv
