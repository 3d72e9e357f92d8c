#pragma once
// Fast shading keeps its triangles between redraws: turning, panning or zooming a view, or
// hovering over it, must only draw. The triangles are made again only when what they are made
// from changed: an object's contents (its record as the design file would hold it), the
// objects shown, or their order.
#include <cstdint>
#include <vector>

#include "view/shaded_scene.h"

namespace orv {

// A fingerprint of everything an object's record holds; equal records give equal values.
uint64_t contentFingerprint(const ModelObject& object);

// One per view. Unlike buildShadedScene, meshes are kept for every shown object whether or not
// it lies in the view, so that a turned view needs no new triangles; GL clips what is outside.
class ShadedSceneCache {
  public:
    // The scene for `camera` (which must have been applied). Previews are never kept: with one,
    // the scene is built afresh.
    const ShadedScene& scene(const ViewCamera& camera, const ObjectList& objects,
                             const ShadedSceneOptions& options);
    // How many times the meshes were made; for tests and the benchmark.
    size_t rebuilds() const { return rebuilds_; }
    void clear();

  private:
    struct Key {
        const ModelObject* object;
        uint64_t contents;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::vector<Key> keys_;
    ShadedScene scene_;
    bool fresh_ = false;  // scene_ holds cached meshes (not a preview scene)
    size_t rebuilds_ = 0;
};

}  // namespace orv
