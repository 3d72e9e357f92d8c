#pragma once
// Where a straight line meets shaded geometry: the surface under the pointer (the line of
// sight through a pixel) and the projection of points along a direction onto a target both
// come down to lines of one direction cast against a triangle set. Lines are infinite both
// ways; the caller chooses which of the crossings it wants.
#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/matrix4.h"
#include "kernel/point3.h"

namespace orv {

class LayerTable;
class ObjectList;
class ViewCamera;
struct ShadedMesh;

struct LineHit {
    // p + s * direction is the crossing.
    double s = 0.0;
    Point3 point{0, 0, 0};
    // The unit normal of the crossed triangle, turned along the direction: the side seen by
    // someone looking back against the direction from far along it.
    Point3 normal{0, 0, 0};
};

// Triangles bucketed on a grid in the plane across one direction, so that a line finds its
// candidates without visiting every triangle. The triangles are copied: the meshes may go.
class LineCaster {
  public:
    // `direction` need not be unit length; a zero direction casts nothing.
    LineCaster(const std::vector<const ShadedMesh*>& meshes, const Point3& direction);

    // The crossing of the line through `p` farthest along the direction (the one seen first
    // when looking back against the direction), or none.
    std::optional<LineHit> farthest(const Point3& p) const;
    size_t triangleCount() const { return triangles_.size() / 3; }

  private:
    std::vector<Point3> triangles_;                  // three corners each
    Point3 dir_{0, 0, 0}, a_{0, 0, 0}, b_{0, 0, 0};  // unit direction and two axes across it
    double lo_[2] = {0, 0};
    double cell_ = 1.0;
    int cells_[2] = {0, 0};
    std::vector<std::vector<uint32_t>> buckets_;

    bool cellOf(double x, double y, int& i, int& j) const;
};

// ---- the surface under the pointer ----

// The world direction from the scene toward the viewer. `camera` must have been applied.
Point3 towardViewer(const ViewCamera& camera);

// The shaded geometry of every shown object (normal or picked, on a visible layer), ready to
// be cast along the camera's line of sight. `camera` must have been applied.
LineCaster shownSurfaces(const ViewCamera& camera, const ObjectList& objects,
                         const LayerTable& layers);

// A placement frame on the surface under a pixel: `origin` is the surface point (rounded to
// 0.001), `turn` the rotation that takes the screen's right, up and toward-the-viewer
// directions to the surface's tangent nearest the screen's right, the tangent across it and
// the normal facing the viewer. The normal comes from the points under the pixels 5 to the
// left, right, above and below (so that it is the shape's normal, not one facet's); where
// one of them misses the geometry (at a silhouette) the facet's own normal is used. Over
// no geometry at all the origin is the pixel's point on the plane through the world origin
// facing the viewer, and `turn` is the identity.
struct SurfaceFrame {
    bool onSurface = false;
    Point3 origin{0, 0, 0};
    Matrix4 turn = Matrix4::identity();
};
SurfaceFrame surfaceFrameAt(const ViewCamera& camera, const LineCaster& surfaces, int x, int y);

}  // namespace orv
