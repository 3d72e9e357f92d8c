#pragma once
// Fast shading keeps its triangles between redraws: turning, panning or zooming a view, or
// hovering over it, must only draw. The triangles are made again only when what they are made
// from changed: an object's contents (its record as the design file would hold it), the
// objects shown, their order, or (zooming) the detail an object needs on the screen.
#include <cstdint>
#include <vector>

#include "view/shaded_scene.h"

namespace orv {

// A fingerprint of everything an object's record holds; equal records give equal values.
uint64_t contentFingerprint(const ModelObject& object);

// How many points per surface direction an object needs in this view: about one every three
// pixels of its extent on the screen, as a power of two from 16 up to `maxPoints`. Finer
// triangles than that are not seen, and 200 small surfaces at full level are over a million
// triangles to draw for every redraw.
int shadedPointBudget(const ModelObject& object, const ViewCamera& camera, int maxPoints);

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
        int points;  // the point budget the mesh was made with
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::vector<Key> keys_;
    ShadedScene scene_;
    bool fresh_ = false;  // scene_ holds cached meshes (not a preview scene)
    size_t rebuilds_ = 0;
};

}  // namespace orv
