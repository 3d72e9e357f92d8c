#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "kernel/matrix4.h"
#include "kernel/point3.h"
#include "kernel/surface_grid.h"
#include "model/model_object.h"

namespace orv {

class ObjectList;
class SurfaceObject;
class FacetObject;
class BooleanObject;
class GemInstance;
class BlockObject;

// How a surface looks at one corner of a triangle: the surface's own normal there (not
// normalised, either side; zero when the surface has none at that point) and its texture
// coordinates (the surface's parameters over 0..1).
struct CornerShading {
    Point3 normal;
    float u = 0.0f, v = 0.0f;
};

// A consumer of triangles: begin, any number of triangles, end. The triangles arrive already
// placed in world coordinates and wound so that their normal (b - a) x (c - a) faces out.
class MeshWriter {
  public:
    virtual ~MeshWriter() = default;
    virtual void begin() = 0;
    virtual void triangle(const Point3& a, const Point3& b, const Point3& c) = 0;
    virtual void end() = 0;
    // A writer that shades (the renderer) asks for the corners' shading: surfaces and
    // smooth-shaded facet objects then arrive through shadedTriangle, evaluated with their
    // derivatives, which costs mesh files time they have no use for.
    virtual bool wantsShading() const { return false; }
    virtual void shadedTriangle(const Point3& a, const Point3& b, const Point3& c,
                                const std::array<CornerShading, 3>& corners) {
        (void)corners;
        triangle(a, b, c);
    }
    // A writer that puts every corner on the 0.0001 grid (facet files) says so; it may then be
    // given triangles whose corners are on the grid already, through gridTriangle, and skips
    // rounding them again. A grid point is shared by about six triangles, and rounding was a
    // third of an export's work.
    virtual bool roundsToGrid() const { return false; }
    virtual void gridTriangle(const Point3& a, const Point3& b, const Point3& c) {
        triangle(a, b, c);
    }
};

// One facet as mesh files store it.
struct Facet {
    Point3 normal;
    std::array<Point3, 3> vertices;
};

// Rounds every coordinate to the 0.0001 grid: floor(c * 10000 + 0.5) * 0.0001.
float roundToGrid(float c);

// The cleaning all facet files share: rounds the vertices to the 0.0001 grid and computes the
// unit normal of (b - a) x (c - a). False, leaving `out` unspecified, when the rounded facet has
// no area (|e1|^2, |e2|^2 or |e1 x e2|^2 below 1e-16) or a coordinate is not finite.
bool prepareFacet(const Point3& a, const Point3& b, const Point3& c, Facet& out);
// The same for corners already on the grid: roundToGrid leaves every finite float it returned
// as it is, so this gives the very facet prepareFacet would.
bool prepareGridFacet(const Point3& a, const Point3& b, const Point3& c, Facet& out);
// Puts every point on the 0.0001 grid.
void roundPointsToGrid(std::vector<Point3>& points);

// Turns prepared facets into the bytes a facet writer would write for them. Formatting is
// most of an export's work, so meshing threads format too: each gets a formatter of its own
// (formatters keep caches) and the writer takes the bytes in object order.
class FacetFormatter {
  public:
    virtual ~FacetFormatter() = default;
    // The most bytes format() writes for one facet.
    virtual size_t maxFacetBytes() const = 0;
    // Writes the facet at `p`, returns the end of what it wrote.
    virtual char* format(const Facet& facet, char* p) = 0;
};

// A mesh writer that stores cleaned facets: dropped triangles never reach writeFacet.
class FacetWriter : public MeshWriter {
  public:
    void triangle(const Point3& a, const Point3& b, const Point3& c) final {
        Facet f;
        if (prepareFacet(a, b, c, f)) writeFacet(f);
    }
    bool roundsToGrid() const final { return true; }
    void gridTriangle(const Point3& a, const Point3& b, const Point3& c) final {
        Facet f;
        if (prepareGridFacet(a, b, c, f)) writeFacet(f);
    }
    // A facet already prepared (prepareFacet returned true for it), as triangle() would
    // write it: lets facets be prepared on other threads.
    void preparedFacet(const Facet& f) { writeFacet(f); }
    // A formatter for other threads, or none when this writer formats only itself.
    virtual std::unique_ptr<FacetFormatter> makeFormatter() const { return nullptr; }
    // `n` bytes a formatter from makeFormatter() made for `facets` facets, written as if
    // each facet had been given to writeFacet.
    virtual void formattedFacets(const char* bytes, size_t n, uint64_t facets) {
        (void)bytes, (void)n, (void)facets;
    }

  protected:
    virtual void writeFacet(const Facet& facet) = 0;
};

struct MeshExportOptions {
    // Objects on a layer that is off, or on a layer number outside the table, are not written.
    std::array<bool, kLayerCount> layerOn = allLayersOn();
    // Threads that mesh objects (all cores for 0); the file does not depend on it.
    int threads = 0;

    static constexpr std::array<bool, kLayerCount> allLayersOn() {
        std::array<bool, kLayerCount> on{};
        on.fill(true);
        return on;
    }
};

// The walk every mesh export shares. It turns shown objects into triangles for one writer:
// - surfaces: their grid triangles, plus end caps across every open direction (for a shading
//   writer, the grid triangles with the surface's normals and parameters at their corners;
//   the caps are flat);
// - facet objects: each face as a fan from its first vertex, in stored order whatever their
//   orientation (for a shading writer, smooth-shaded ones with each vertex's normal the
//   area-weighted mean of its faces' normals); a face of fewer than three vertices or with an index
//   outside the CVs is skipped, and face sizes that run past the index list end the object;
// - Booleans: their shown children, not combined; a subtraction whose subtractors are hidden
//   writes only its first child;
// - gem instances: the library object they resolve to, through every placement on the way;
//   an instance that resolves to nothing writes nothing;
// - every other class writes nothing.
// Each surface grid is evaluated once. Nothing here allocates per triangle.
class MeshExporter {
  public:
    explicit MeshExporter(MeshWriter& writer, const MeshExportOptions& options = {});

    // Every object of `objects` in list order whose state is Normal or Picked and whose layer
    // is on. Does not call begin or end.
    void exportList(const ObjectList& objects);
    // One object, whatever its state or layer.
    void exportObject(const ModelObject& object);

    // Points are transformed by the top of the stack; push makes the new top `m * top`, so
    // `m` applies first. While the top mirrors (negative determinant) every triangle is
    // turned over, so what faced out still faces out. Popping the last matrix does nothing.
    void pushMatrix(const Matrix4& m);
    void popMatrix();

  private:
    void exportSurface(const SurfaceObject& s);
    void exportFacets(const FacetObject& f);
    void exportBoolean(const BooleanObject& b);
    void exportGem(const GemInstance& g);
    void exportBlock(const BlockObject& b);
    void cap(const std::vector<Point3>& polygon);
    void emit(const Point3& a, const Point3& b, const Point3& c) {
        if (stack_.back().mirrors)
            writer_.triangle(a, c, b);
        else
            writer_.triangle(a, b, c);
    }
    // A triangle whose corners are on the 0.0001 grid already (see MeshWriter::roundsToGrid).
    void emitOnGrid(const Point3& a, const Point3& b, const Point3& c) {
        if (stack_.back().mirrors)
            writer_.gridTriangle(a, c, b);
        else
            writer_.gridTriangle(a, b, c);
    }
    void emitShaded(const Point3& a, const Point3& b, const Point3& c,
                    const std::array<CornerShading, 3>& s) {
        if (stack_.back().mirrors)
            writer_.shadedTriangle(a, c, b, {s[0], s[2], s[1]});
        else
            writer_.shadedTriangle(a, b, c, s);
    }

    struct Placement {
        Matrix4 m;
        bool identity = true;
        bool mirrors = false;
    };
    // The grid triangles of a surface with the corners' shading, for writers that want it.
    void exportShadedGrid(const PointGrid& g, const Placement& top);
    void exportSmoothFacets(const FacetObject& f, const std::vector<Point3>& points);

    MeshWriter& writer_;
    MeshExportOptions options_;
    std::vector<Placement> stack_;
    int orientation_ = 1;
    int depth_ = 0;
    std::vector<Point3> scratch_, rounded_, normals_;
};

// begin, the walk of exportList, end.
void writeMesh(const ObjectList& objects, MeshWriter& writer,
               const MeshExportOptions& options = {});

}  // namespace orv
