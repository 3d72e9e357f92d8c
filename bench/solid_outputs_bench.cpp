// Solid outputs on many rings and on several threads:
// - EstimateLine/0 and /1: the weight estimate of 100 sample rings in a line along X and along
//   Y. The solid is the same, turned; the times should be too, whatever the layout.
// - SliceLine/0 and /1: the same rings cut into 0.05 mm slices.
// - SlicePendant/N: the sample pendant at 0.0127 mm on N threads (the file is the same).
// bench/compare_solid_outputs.sh sets the batch tool beside admesh and prints the ratios.
#include <benchmark/benchmark.h>

#include <sstream>

#include "output/estimate.h"
#include "output/slicer.h"
#include "ring_rows.h"

namespace {

namespace fs = std::filesystem;
using orv::bench::Layout;

const orv::Document* rings(Layout layout) {
    static orv::Document docs[3];
    static bool tried[3] = {};
    static bool ok[3] = {};
    const int i = static_cast<int>(layout);
    if (!tried[i]) {
        tried[i] = true;
        ok[i] = orv::bench::makeRingRows(orv::bench::sampleRing(), layout, 100, docs[i]);
    }
    return ok[i] ? &docs[i] : nullptr;
}

void EstimateLine(benchmark::State& state) {
    const orv::Document* doc = rings(state.range(0) == 0 ? Layout::LineX : Layout::LineY);
    if (!doc) return state.SkipWithError("examples/ring.ovd cannot be read");
    orv::EstimateOptions options;
    options.threads = 1;
    double volume = 0;
    for (auto _ : state) volume = orv::estimateSolid(doc->objects(), options).volume;
    state.counters["volume_mm3"] = volume;
}
BENCHMARK(EstimateLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void SliceLine(benchmark::State& state) {
    const orv::Document* doc = rings(state.range(0) == 0 ? Layout::LineX : Layout::LineY);
    if (!doc) return state.SkipWithError("examples/ring.ovd cannot be read");
    orv::SliceJob job;
    job.thickness = 0.05;
    job.xy = 0.05;
    job.threads = 1;
    for (auto _ : state) {
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        benchmark::DoNotOptimize(orv::sliceObjects(doc->objects(), job, out).vertices);
    }
}
BENCHMARK(SliceLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void SlicePendant(benchmark::State& state) {
    orv::Document doc;
    if (orv::openDesignFile(doc, fs::path(ORV_SOURCE_DIR) / "examples" / "pendant.ovd") !=
        orv::StatusCode::Ok)
        return state.SkipWithError("examples/pendant.ovd cannot be read");
    orv::SliceJob job;
    job.thickness = 0.0127;
    job.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        benchmark::DoNotOptimize(orv::sliceObjects(doc.objects(), job, out).vertices);
    }
}
BENCHMARK(SlicePendant)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
