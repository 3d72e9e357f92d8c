// The heaviest whole-curve and whole-surface edits a designer runs at once: offsetting a
// thousand picked curves (the command adds a copy of each) and dividing a dense surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/document.h"
#include "model/objects.h"
#include "surfaces/offsets.h"
#include "surfaces/surface_edits.h"

namespace {

constexpr int kCurves = 1000;
constexpr int kCurveCvs = 100;
constexpr int kNet = 100;

// Wavy closed rings, each a little larger than the last, all picked.
void addRings(orv::Document& doc) {
    for (int c = 0; c < kCurves; ++c) {
        std::vector<orv::Point3> cvs;
        const float r = 5.0f + 0.01f * static_cast<float>(c);
        for (int i = 0; i < kCurveCvs; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kCurveCvs;
            const float w = r + 0.3f * std::sin(7.0f * a);
            cvs.push_back({w * std::cos(a), 0.0f, w * std::sin(a)});
        }
        auto curve = std::make_unique<orv::CurveObject>();
        curve->setCvs(std::move(cvs));
        curve->closed = 1;
        doc.addObject(std::move(curve), true);
    }
}

void BM_OffsetCurves(benchmark::State& state) {
    orv::OffsetArgs args;
    args.offsetRadius = 0.5;
    args.side = orv::OffsetSide::Outside;
    const orv::SweepView view;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<orv::Document>();
        addRings(*doc);
        doc->beginStep();
        state.ResumeTiming();
        benchmark::DoNotOptimize(orv::offsetCurves(*doc, args, view));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCurves * kCurveCvs);
}
BENCHMARK(BM_OffsetCurves)->Unit(benchmark::kMillisecond);

// A 100 x 100 open net on a bump, divided by 4 in both directions (397 x 397 CVs).
void BM_DivideSurface(benchmark::State& state) {
    auto s = std::make_unique<orv::SurfaceObject>();
    std::vector<orv::Point3> net;
    for (int i = 0; i < kNet; ++i)
        for (int j = 0; j < kNet; ++j) {
            const float x = static_cast<float>(j) * 0.1f, y = static_cast<float>(i) * 0.1f;
            net.push_back({x, y, std::sin(x) * std::cos(y)});
        }
    s->setCvs(std::move(net));
    s->rows = s->columns = kNet;
    std::vector<orv::Point3> out;
    int rows = 0, columns = 0;
    for (auto _ : state) {
        orv::divideNet(*s, 4, orv::DivideDirection::Both, out, rows, columns);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = rows;
    state.counters["columns"] = columns;
}
BENCHMARK(BM_DivideSurface)->Unit(benchmark::kMillisecond);

}  // namespace
