/*
 * Keeps each view's fast-shading triangles between redraws and rebuilds only what changed. Each
 * call lists the shown non-wire objects in order as keys. A key holds the object pointer, a
 * fingerprint of its written record and its screen-dependent point budget. When the key list
 * differs from the stored one, meshes are remade only at positions whose key changed. Colours and
 * the wire-only overlay are refreshed on every call, so picking an object does not remake its
 * triangles. Preview calls bypass the cache and leave it cold.
 */
#include "view/shaded_cache.h"

#include <algorithm>
#include <cmath>

#include "model/layers.h"
#include "model/objects.h"
#include "model/record_io.h"
#include "view/view_camera.h"
#include "view/view_drawing.h"

namespace orv {

namespace {

// FNV-1a over the record as it streams; nothing is kept.
class HashingWriter final : public RecordWriter {
  public:
    void put(const uint8_t* bytes, size_t n) override {
        for (size_t i = 0; i < n; ++i) {
            // Each byte is XORed into the hash and then multiplied by the FNV prime, wrapping
            // modulo 2^64.
            hash_ ^= bytes[i];
            hash_ *= 0x100000001B3ull;
        }
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

const LayerTable& defaultLayers() {
    // Used when the options carry no layer table.
    static const LayerTable table;
    return table;
}

bool isWireOnly(const ModelObject& o) {
    // Curves and T-lines have no surfaces; they go to the overlay and never get a mesh.
    return o.classNumber() == kClassCurve || o.classNumber() == kClassTLine;
}

}  // namespace

int shadedPointBudget(const ModelObject& object, const ViewCamera& camera, int maxPoints) {
    const BoundingBox box = displayBox(object);
    // An empty box or an unprojectable corner cannot be measured, so the full budget is used.
    if (box.empty()) return maxPoints;
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 8; ++k) {
        const Point3 p = camera.project({k & 1 ? box.hi.x : box.lo.x, k & 2 ? box.hi.y : box.lo.y,
                                         k & 4 ? box.hi.z : box.lo.z});
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return maxPoints;
        lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
        lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
    }
    // About one point every three pixels of the larger screen extent.
    const float wanted = std::max(hi[0] - lo[0], hi[1] - lo[1]) / 3.0f;
    int points = 16;
    while (points < maxPoints && float(points) < wanted) points *= 2;
    return std::min(points, maxPoints);
}

uint64_t contentFingerprint(const ModelObject& object) {
    HashingWriter w;
    // The class number goes in first, so records of different classes with the same bytes give
    // different fingerprints.
    w.u32(object.classNumber());
    object.write(w);
    return w.value();
}

void ShadedSceneCache::clear() {
    keys_.clear();
    scene_ = {};
    fresh_ = false;
}

const ShadedScene& ShadedSceneCache::scene(const ViewCamera& camera, const ObjectList& objects,
                                           const ShadedSceneOptions& options) {
    if (options.preview) {
        // Dropping fresh_ and the keys makes the next non-preview call rebuild every mesh over the
        // preview scene.
        fresh_ = false;
        keys_.clear();
        ++rebuilds_;
        buildShadedScene(camera, objects, options, scene_);
        return scene_;
    }
    const LayerTable& layers = options.layers ? *options.layers : defaultLayers();
    std::vector<Key> keys;
    std::vector<uint32_t> colours;
    keys.reserve(keys_.size());
    // The overlay is rebuilt on every call, so changes to curves and T-lines never force mesh
    // work.
    scene_.overlay.clear();
    objects.forEach([&](const ModelObject& o) {
        if (!o.visible() || !layers.visible(o.layer)) return;
        const uint32_t colour =
            o.state == objstate::kPicked ? options.colours.pick : layers.unpickedColour(o.layer);
        if (isWireOnly(o)) {
            scene_.overlay.push_back({&o, colour});
            return;
        }
        keys.push_back({&o, contentFingerprint(o),
                        shadedPointBudget(o, camera, options.maxPointsPerDirection)});
        colours.push_back(colour);
    });
    scene_.setup = shadingSetup(camera, options.colours);
    // A new shown object, a reordering, a content change or a budget change from zooming makes the
    // key lists differ.
    if (!fresh_ || keys != keys_) {
        ++rebuilds_;
        scene_.meshes.resize(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            // Objects that kept their place and contents keep their triangles.
            if (fresh_ && i < keys_.size() && keys_[i] == keys[i]) continue;
            ShadedMesh& m = scene_.meshes[i];
            m.clear();
            m.object = keys[i].object;
            ShadedSceneOptions detail = options;
            detail.maxPointsPerDirection = keys[i].points;
            appendShadedGeometry(*keys[i].object, Matrix4::identity(), m, detail);
        }
        keys_ = std::move(keys);
        fresh_ = true;
    }
    // colours and meshes are index-aligned, because both were filled from the same accepted
    // objects.
    for (size_t i = 0; i < colours.size(); ++i) scene_.meshes[i].colour = colours[i];
    return scene_;
}

}  // namespace orv
