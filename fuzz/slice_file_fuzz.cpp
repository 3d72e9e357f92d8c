// Feeds arbitrary bytes to the slice-file reader, then to what the slice viewer and the mesh
// conversion do with a file that was read: draw every layer, build the slabs and their outer
// surface.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/slice_viewer.h"
#include "output/mesh_writer.h"
#include "output/slab_surface.h"
#include "view/line_renderer.h"

namespace {

class CountingMesh final : public orv::MeshWriter {
  public:
    void begin() override {}
    void triangle(const orv::Point3&, const orv::Point3&, const orv::Point3&) override { ++count; }
    void end() override {}
    size_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::SliceViewer viewer;
    auto read = orv::readSlc(std::span<const uint8_t>(data, size));
    if (!read.ok()) {
        // A refused file is one of the reader's documented outcomes, never anything else.
        const orv::StatusCode c = read.status().code();
        if (c != orv::StatusCode::InvalidFormat && c != orv::StatusCode::Damaged) std::abort();
        return 0;
    }
    viewer.file = std::move(*read);
    viewer.loaded = true;
    viewer.setLayer(viewer.layerCount() / 2);
    if (viewer.layerCount() > 0 && (viewer.current < 0 || viewer.current >= viewer.layerCount()))
        std::abort();
    (void)viewer.title();

    orv::NullCanvas canvas;
    orv::LineRenderer renderer(canvas);
    orv::drawAllSliceLayers(viewer, renderer);

    CountingMesh mesh;
    for (bool caps : {false, true})
        (void)orv::slicesToMesh(viewer.file, mesh, caps, orv::SliceFrame::AcrossZ);
    (void)orv::slabSurfaceToMesh(viewer.file, mesh, orv::SliceFrame::AcrossX);
    return 0;
}
