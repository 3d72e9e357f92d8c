/*
 * Holds the Qt drawing back ends for the views. QtCanvas turns the line layer's pen, move, line,
 * rectangle and polyline calls into QPainter calls, and keeps its own current point for lineTo.
 * GlShadedSink draws a shaded scene with fixed-function OpenGL and one light. When a scene
 * generation is given, the geometry is packed into two buffers grouped by colour, and those
 * buffers are uploaded again only when the generation or the mesh colours change. Without a
 * generation, every mesh is drawn from its own client arrays on each redraw. Each draw resets
 * lighting, depth testing and the matrices afterwards, so a QPainter can use the surface next.
 */
#include "gui/qt_canvas.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <cstddef>

namespace orv::gui {

// A cosmetic pen is always one device pixel wide, whatever transform the painter has.
void QtCanvas::setPen(uint32_t colour) {
    QPen pen(qtColour(colour));
    pen.setWidth(1);
    pen.setCosmetic(true);
    p_.setPen(pen);
}

// Only moves the current point that the next lineTo starts from; nothing is drawn.
void QtCanvas::moveTo(int x, int y) {
    at_ = QPoint(x, y);
}

void QtCanvas::lineTo(int x, int y) {
    QPoint to(x, y);
    p_.drawLine(at_, to);
    at_ = to;
}

// The right and bottom edges are exclusive. For example, left 0 and right 10 become the inclusive
// corners 0 and 9, which is 10 pixels wide.
void QtCanvas::fillRect(int left, int top, int right, int bottom, uint32_t colour) {
    p_.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), qtColour(colour));
}

// run_ is reused across calls to avoid reallocating. The last point becomes the current point; an
// empty run leaves the current point where it was.
void QtCanvas::polyline(const PixelPoint* points, size_t n) {
    run_.resize(n);
    for (size_t i = 0; i < n; ++i) run_[i] = QPoint(points[i].x, points[i].y);
    p_.drawPolyline(run_.data(), static_cast<int>(n));
    if (n) at_ = run_.back();
}

namespace {

// Position and normal of a vertex side by side, as the buffer holds them.
struct PackedVertex {
    // Interleaved layout with a 24-byte stride; drawShaded's pointer offsets depend on this field
    // order.
    float position[3];
    float normal[3];
};

// Requires a current context; with none, the pointer dereferenced here is null.
QOpenGLFunctions& gl() {
    return *QOpenGLContext::currentContext()->functions();
}

}  // namespace

// Only drops the buffer names, with no GL calls. Clearing the generation makes the next draw
// upload the scene again.
void GlShadedSink::forgetBuffers() {
    vertexBuffer_ = indexBuffer_ = 0;
    generation_.reset();
    runs_.clear();
    colours_.clear();
}

// Deletes only the buffers that exist, then clears the same state forgetBuffers does.
void GlShadedSink::releaseBuffers() {
    if (vertexBuffer_) gl().glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) gl().glDeleteBuffers(1, &indexBuffer_);
    forgetBuffers();
}

// Meshes of one colour go side by side, so each colour is one run of indices, and the
// indices are moved on by the vertices packed before their mesh.
void GlShadedSink::upload(const ShadedScene& scene) {
    // The stable sort keeps meshes of the same colour in scene order, so each colour ends up as
    // one contiguous run.
    std::vector<size_t> order(scene.meshes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return scene.meshes[a].colour < scene.meshes[b].colour;
    });
    // The totals count all meshes, including empty ones, only to reserve space in advance.
    size_t vertices = 0, indices = 0;
    for (const ShadedMesh& m : scene.meshes) {
        vertices += m.vertexCount();
        indices += m.indices.size();
    }
    std::vector<PackedVertex> packed;
    packed.reserve(vertices);
    std::vector<uint32_t> ids;
    ids.reserve(indices);
    runs_.clear();
    for (size_t k : order) {
        const ShadedMesh& m = scene.meshes[k];
        // Meshes with no indices add neither vertices nor a run.
        if (m.indices.empty()) continue;
        // A new run starts at the current index count whenever the colour differs from the
        // previous run's.
        if (runs_.empty() || runs_.back().colour != m.colour)
            runs_.push_back({m.colour, ids.size(), 0});
        // Indices are shifted by the vertices already packed. For example, if the first mesh has 8
        // vertices, the second mesh's index 0 becomes 8.
        const auto base = static_cast<uint32_t>(packed.size());
        for (size_t v = 0; v < m.vertexCount(); ++v)
            packed.push_back({{m.positions[3 * v], m.positions[3 * v + 1], m.positions[3 * v + 2]},
                              {m.normals[3 * v], m.normals[3 * v + 1], m.normals[3 * v + 2]}});
        for (uint32_t i : m.indices) ids.push_back(base + i);
        runs_.back().count += m.indices.size();
    }
    QOpenGLFunctions& f = gl();
    // Buffer names are made once and then refilled on each upload.
    if (!vertexBuffer_) f.glGenBuffers(1, &vertexBuffer_);
    if (!indexBuffer_) f.glGenBuffers(1, &indexBuffer_);
    f.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    f.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(PackedVertex)), packed.data(),
                   GL_STATIC_DRAW);
    f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ids.size() * sizeof(uint32_t)), ids.data(),
                   GL_STATIC_DRAW);
    // Unlike the runs, colours_ follows scene order and includes empty meshes, so drawShaded can
    // compare it mesh by mesh with a later scene.
    colours_.clear();
    for (const ShadedMesh& m : scene.meshes) colours_.push_back(m.colour);
    ++uploads_;
}

void GlShadedSink::drawShaded(const ShadedScene& scene) {
    if (beginNative) beginNative();
    const ShadingSetup& s = scene.setup;
    glViewport(0, 0, s.width, s.height);
    glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
    glClearDepth(s.clearDepth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The setup chooses between a reversed depth test (greater or equal) and the usual less-than
    // test; clearDepth must match the choice.
    glDepthFunc(s.depthGreaterEqual ? GL_GEQUAL : GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The light stays with the viewer: set it before the view matrix.
    glLightfv(GL_LIGHT0, GL_POSITION, s.lightPosition.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, s.lightAmbient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, s.lightDiffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, s.lightSpecular.data());
    glLoadMatrixf(s.modelView.data());
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    if (s.normalize) glEnable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, s.materialAmbient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s.materialSpecular.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    auto diffuse = [](uint32_t colour) {
        const QColor c = qtColour(colour);
        const GLfloat rgba[4] = {float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    };
    // No sceneGeneration callback means the buffers are not used at all.
    const std::optional<size_t> generation =
        sceneGeneration ? std::optional<size_t>(sceneGeneration()) : std::nullopt;
    if (generation) {
        // The buffers are reused only when the generation matches and every mesh keeps its colour.
        // A colour change alone forces an upload, because the runs are grouped by colour.
        bool same = generation_ == generation && colours_.size() == scene.meshes.size();
        for (size_t i = 0; same && i < colours_.size(); ++i)
            same = colours_[i] == scene.meshes[i].colour;
        if (!same) upload(scene);
        generation_ = generation;
        QOpenGLFunctions& f = gl();
        f.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        // With a buffer bound, these pointers are byte offsets into it rather than addresses.
        glVertexPointer(3, GL_FLOAT, sizeof(PackedVertex),
                        reinterpret_cast<const void*>(offsetof(PackedVertex, position)));
        glNormalPointer(GL_FLOAT, sizeof(PackedVertex),
                        reinterpret_cast<const void*>(offsetof(PackedVertex, normal)));
        for (const Run& run : runs_) {
            diffuse(run.colour);
            // run.first counts indices, so its byte offset is first * 4.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(run.first * sizeof(uint32_t)));
        }
        // The painter's engine expects no buffers of ours bound.
        f.glBindBuffer(GL_ARRAY_BUFFER, 0);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        // Each mesh is drawn straight from its own arrays, with nothing kept between redraws.
        for (const ShadedMesh& m : scene.meshes) {
            if (m.indices.empty()) continue;
            diffuse(m.colour);
            glVertexPointer(3, GL_FLOAT, 0, m.positions.data());
            glNormalPointer(GL_FLOAT, 0, m.normals.data());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.indices.size()), GL_UNSIGNED_INT,
                           m.indices.data());
        }
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // A pack alignment of 1 keeps the float rows tightly packed, so depthOut holds exactly width *
    // height values.
    if (depthOut) {
        depthOut->resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, s.width, s.height, GL_DEPTH_COMPONENT, GL_FLOAT, depthOut->data());
    }
    // Returns the state to what the painter's engine started with: no lighting, no depth test,
    // identity matrices.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (endNative) endNative();
}

}  // namespace orv::gui
