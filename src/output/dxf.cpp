/*
 * Writes the shown objects on layers that are on as a DXF ENTITIES section in one of three forms:
 * triangle faces through DxfFaceWriter, polyface meshes built by PolyfaceWalk, or polylines from
 * curves. All three writers give each exported object its own DXF layer number, counted from 1 in
 * list order. PolyfaceWalk recurses through Booleans, blocks and gem instances with a stack of
 * composed placements, turns surfaces and facet objects into an indexed triangle mesh and writes
 * it through a StreamBuffer. Each writer's Status reflects only whether the output stream is still
 * good after the final flush.
 */
#include "output/dxf.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/surface_grid.h"
#include "model/object_list.h"
#include "model/objects.h"
#include "output/dxf_faces.h"
#include "output/stl.h"

namespace orv {

namespace {

// sizeof - 1 drops the terminating null when these are put.
constexpr char kBegin[] = "0\nSECTION\n2\nENTITIES\n";
constexpr char kEnd[] = "0\nENDSEC\n0\nEOF\n";

bool exported(const ModelObject& o, const MeshExportOptions& options) {
    return o.visible() && o.layer >= 0 && o.layer < kLayerCount &&
           options.layerOn[static_cast<size_t>(o.layer)];
}

Status streamStatus(const std::ostream& out) {
    return out.good() ? Status{} : Status(StatusCode::CannotWrite);
}

// printf into the stream's block; every record written here is far below kReserveLimit.
template <class... Args>
void put(StreamBuffer& b, const char* format, Args... args) {
    // snprintf returns the untruncated length, so the commit is clamped to what fit, one byte
    // short of the limit for the terminator.
    char* p = b.reserve(StreamBuffer::kReserveLimit);
    int n = std::snprintf(p, StreamBuffer::kReserveLimit, format, args...);
    if (n > 0)
        b.commit(static_cast<size_t>(n) < StreamBuffer::kReserveLimit
                     ? static_cast<size_t>(n)
                     : StreamBuffer::kReserveLimit - 1);
}

double d(float v) {
    return static_cast<double>(v);
}

// ---- polyface ----

struct Polyface {
    std::vector<Point3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

class PolyfaceWalk {
  public:
    // The identity at the bottom makes stack_.back() valid for top-level objects.
    PolyfaceWalk(StreamBuffer& out) : out_(out) { stack_.push_back(Matrix4::identity()); }

    void object(const ModelObject& o, int layer) {
        // The depth check comes before the increment, so every ++depth_ is matched by the --depth_
        // at the end.
        if (depth_ > kMaxBooleanDepth) return;
        ++depth_;
        if (auto* s = dynamic_cast<const SurfaceObject*>(&o))
            surface(*s, layer);
        else if (auto* f = dynamic_cast<const FacetObject*>(&o))
            facets(*f, layer);
        else if (auto* b = dynamic_cast<const BooleanObject*>(&o)) {
            for (size_t i = 0; i < b->children.size(); ++i) {
                // The tools of a subtraction after its first child are left out unless they are
                // shown.
                if (b->operation == kSubtract && !b->showSubtractors && i > 0) break;
                if (b->children[i].visible()) object(b->children[i], layer);
            }
        } else if (auto* k = dynamic_cast<const BlockObject*>(&o)) {
            // Block sides and resolved gems are written under their placement composed with the
            // enclosing ones, and the stack is popped afterwards; a gem that does not resolve
            // writes nothing.
            push(k->placement);
            k->generatedSides.forEach([&](const ModelObject& side) { object(side, layer); });
            stack_.pop_back();
        } else if (auto* g = dynamic_cast<const GemInstance*>(&o)) {
            Matrix4 composite;
            if (const ModelObject* r = g->resolve(composite)) {
                push(composite);
                object(*r, layer);
                stack_.pop_back();
            }
        }
        --depth_;
    }

  private:
    void push(const Matrix4& m) { stack_.push_back(m * stack_.back()); }

    void surface(const SurfaceObject& s, int layer) {
        PointGrid g = s.grid();
        if (g.empty()) return;
        mesh_.vertices = std::move(g.points);
        mesh_.triangles.clear();
        // Grid points are stored row-major, so at(r, c) is their vertex index; R × C points yield
        // 2(R-1)(C-1) triangles.
        auto at = [&](int r, int c) { return static_cast<uint32_t>(r * g.columns + c); };
        for (int i = 0; i + 1 < g.rows; ++i)
            for (int j = 0; j + 1 < g.columns; ++j) {
                uint32_t p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1),
                         p01 = at(i, j + 1);
                // A negative orientation reverses the winding of both triangles in each cell.
                if (s.orientation >= 0) {
                    mesh_.triangles.push_back({p00, p10, p11});
                    mesh_.triangles.push_back({p00, p11, p01});
                } else {
                    mesh_.triangles.push_back({p00, p11, p10});
                    mesh_.triangles.push_back({p00, p01, p11});
                }
            }
        write(layer);
    }

    void facets(const FacetObject& f, int layer) {
        mesh_.vertices = f.cvs;
        mesh_.triangles.clear();
        const uint32_t count = static_cast<uint32_t>(f.cvs.size());
        size_t at = 0;
        for (uint32_t size : f.faceSizes) {
            // Face sizes that run past the index list end the object, as in the STL walk.
            if (size > f.faceIndices.size() - at) break;
            const uint32_t* face = f.faceIndices.data() + at;
            at += size;
            // Faces with fewer than three corners, or with any index past the CV count, are
            // skipped but still consumed.
            if (size < 3) continue;
            bool inside = true;
            for (uint32_t k = 0; k < size; ++k) inside = inside && face[k] < count;
            if (!inside) continue;
            // Fan from the first corner: a five-sided face becomes (0,1,2), (0,2,3), (0,3,4).
            for (uint32_t k = 1; k + 1 < size; ++k)
                mesh_.triangles.push_back({face[0], face[k], face[k + 1]});
        }
        write(layer);
    }

    void write(int layer) {
        if (mesh_.triangles.empty()) return;
        const Matrix4& m = stack_.back();
        // Group 66 says vertices follow, flag 64 marks a polyface mesh, and 71 and 72 give the
        // vertex and face counts.
        put(out_, "0\nPOLYLINE\n8\n%d\n66\n1\n70\n64\n71\n%zu\n72\n%zu\n", layer,
            mesh_.vertices.size(), mesh_.triangles.size());
        for (const Point3& v : mesh_.vertices) {
            Point3 p = transformPoint(v, m);
            char* const start = out_.reserve(StreamBuffer::kReserveLimit);
            // The coordinates are formatted by hand with appendFixed3 into the reserved block; the
            // record stays far below kReserveLimit.
            char* t = start + std::snprintf(start, 64, "0\nVERTEX\n8\n%d\n", layer);
            const float v3[3] = {p.x, p.y, p.z};
            for (int axis = 0; axis < 3; ++axis) {
                *t++ = static_cast<char>('1' + axis);
                *t++ = '0';
                *t++ = '\n';
                t = appendFixed3(t, d(v3[axis]));
                *t++ = '\n';
            }
            // Vertex flag 192 marks a coordinate vertex of a polyface mesh; the 7 bytes are the
            // literal without its null.
            std::memcpy(t, "70\n192\n", 7);
            out_.commit(static_cast<size_t>(t + 7 - start));
        }
        // Face records carry flag 128 and 1-based vertex indices in groups 71 to 73, hence the +
        // 1.
        for (const auto& t : mesh_.triangles)
            put(out_, "0\nVERTEX\n8\n%d\n10\n0\n20\n0\n30\n0\n70\n128\n71\n%u\n72\n%u\n73\n%u\n",
                layer, t[0] + 1, t[1] + 1, t[2] + 1);
        put(out_, "0\nSEQEND\n8\n%d\n", layer);
    }

    StreamBuffer& out_;
    std::vector<Matrix4> stack_;
    Polyface mesh_;
    int depth_ = 0;
};

}  // namespace

Status writeDxfFaces(const ObjectList& objects, std::ostream& out,
                     const MeshExportOptions& options) {
    DxfFaceWriter writer(out);
    MeshExporter walk(writer, options);
    writer.begin();
    int layer = 1;
    objects.forEach([&](const ModelObject& o) {
        if (!exported(o, options)) return;
        writer.setLayer(layer++);
        walk.exportObject(o);
    });
    writer.end();
    out.flush();
    return streamStatus(out);
}

Status writeDxfPolyface(const ObjectList& objects, std::ostream& out,
                        const MeshExportOptions& options) {
    StreamBuffer buffer(out);
    buffer.put(kBegin, sizeof kBegin - 1);
    PolyfaceWalk walk(buffer);
    int layer = 1;
    objects.forEach([&](const ModelObject& o) {
        if (!exported(o, options)) return;
        walk.object(o, layer++);
    });
    buffer.put(kEnd, sizeof kEnd - 1);
    // The buffer is emptied into the stream before the stream is flushed and its state is checked.
    buffer.flush();
    out.flush();
    return streamStatus(out);
}

Status writeDxfCurves(const ObjectList& objects, std::ostream& out,
                      const MeshExportOptions& options) {
    StreamBuffer buffer(out);
    buffer.put(kBegin, sizeof kBegin - 1);
    int layer = 1;
    objects.forEach([&](const ModelObject& o) {
        if (!exported(o, options)) return;
        // The layer number is taken before the curve test, so each exported object keeps the
        // number it gets in the other two writers.
        const int l = layer++;
        auto* c = dynamic_cast<const CurveObject*>(&o);
        if (!c) return;
        PointArray points = c->points();
        if (points.empty()) return;
        // Flag 8 marks a 3D polyline and 9 also marks it closed; each vertex carries flag 32, a 3D
        // polyline vertex.
        put(buffer, "0\nPOLYLINE\n8\n%d\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n%d\n", l,
            c->closed ? 9 : 8);
        for (const Point3& p : points)
            put(buffer, "0\nVERTEX\n8\n%d\n10\n%g\n20\n%g\n30\n%g\n70\n32\n", l, d(p.x), d(p.y),
                d(p.z));
        put(buffer, "0\nSEQEND\n8\n%d\n", l);
    });
    buffer.put(kEnd, sizeof kEnd - 1);
    buffer.flush();
    out.flush();
    return streamStatus(out);
}

}  // namespace orv
