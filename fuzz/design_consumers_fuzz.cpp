// Reads design records from arbitrary bytes and hands what was read to everything that
// consumes a design: STL export, slicing, the volume estimate, the design report, the round
// jewel count and the viewer file. Grids are a few cells across whatever the geometry's size,
// so one input stays cheap.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>

#include "model/design_file.h"
#include "model/jewels.h"
#include "model/record_io.h"
#include "output/design_report.h"
#include "output/estimate.h"
#include "output/scanline.h"
#include "output/slicer.h"
#include "output/stl.h"

namespace {

constexpr double kCellsAcross = 6;

// A cell of about 1/kCellsAcross of the box's largest side; 0 for a box with no usable size.
double coarseCell(const orv::BoundingBox& box) {
    if (box.empty()) return 0;
    const double side = std::max(
        {double{box.hi.x} - box.lo.x, double{box.hi.y} - box.lo.y, double{box.hi.z} - box.lo.z});
    return std::isfinite(side) && side > 0 ? side / kCellsAcross : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const orv::ReadResult read = orv::readRecords(std::span<const uint8_t>(data, size));
    if (read.count <= 0) return 0;
    const orv::ObjectList& objects = read.objects;

    for (bool ascii : {true, false}) {
        std::stringstream stl(std::ios::in | std::ios::out | std::ios::binary);
        const int64_t facets =
            ascii ? orv::writeStlAscii(objects, stl) : orv::writeStlBinary(objects, stl);
        if (facets < 0) std::abort();  // a memory stream does not fail
    }

    orv::SliceJob job;
    const double cell = coarseCell(orv::sliceBox(objects, job));
    if (cell > 0) {
        job.thickness = std::max(cell, 0.01);
        job.xy = job.thickness;
        std::stringstream slc(std::ios::in | std::ios::out | std::ios::binary);
        (void)orv::sliceObjects(objects, job, slc);
    }

    orv::EstimateOptions estimate;
    const double estimateCell = coarseCell(orv::solidBoundingBox(objects, estimate.scan));
    if (estimateCell > 0 && estimateCell < 1e30) {
        estimate.cell = static_cast<float>(estimateCell);
        estimate.centre = true;
        (void)orv::estimateSolid(objects, estimate);
        // The design report: the metal on the same coarse cells, the jewels weighed one by one.
        orv::ReportOptions report;
        report.cell = estimate.cell;
        (void)orv::designReport(objects, report);
    }
    (void)orv::roundJewelReport(orv::countRoundJewels(objects, orv::ScanOptions::allLayersOn()));

    orv::BufferWriter viewer;
    orv::writeViewerRecords(objects, viewer, 7);
    return 0;
}
