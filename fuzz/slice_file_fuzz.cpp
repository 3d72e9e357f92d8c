// Feeds arbitrary bytes to the slice-file reader, then to what the slice viewer and the mesh
// conversion do with a file that was read: draw every layer and build the slabs.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/slice_viewer.h"
#include "output/mesh_writer.h"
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
    const int64_t n = orv::readSlc(std::span<const uint8_t>(data, size), viewer.file);
    if (n < 0) {
        if (!viewer.file.layers.empty() && n != orv::kSlcTruncated && n != orv::kSlcBadCount)
            std::abort();
        return 0;
    }
    if (n != viewer.layerCount()) std::abort();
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
    return 0;
}
