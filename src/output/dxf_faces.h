#pragma once
#include <ostream>

#include "output/mesh_writer.h"

namespace orv {

// Writes `v` as C's "%8.3f" would, at `p`, and returns the end (no terminating zero). Exports
// print millions of these; printf is most of their time.
char* appendFixed3(char* p, double v);

// A DXF file of 3DFACE entities, one per triangle, on layer 1 unless set: the ENTITIES section
// only, one group code or value per line, coordinates as "%8.3f", the fourth corner repeating
// the third. The caller opens and closes the stream.
class DxfFaceWriter final : public MeshWriter {
  public:
    explicit DxfFaceWriter(std::ostream& out) : out_(out) {}
    void begin() override;
    void triangle(const Point3& a, const Point3& b, const Point3& c) override;
    void end() override;
    bool ok() const { return out_.good(); }
    // The layer name (a decimal number) of the triangles that follow.
    void setLayer(int layer) { layer_ = layer; }

  private:
    std::ostream& out_;
    int layer_ = 1;
};

}  // namespace orv
