// The largest loft the loft operation takes: 256 sections of 64-CV rings. Building is what every
// pick costs (the net is refilled section by section); evaluating is what drawing or meshing
// the finished surface costs at its own resolutions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/objects.h"
#include "surfaces/loft.h"
#include "view/line_renderer.h"
#include "view/wire_drawing.h"

namespace {

constexpr int kSections = 256;
constexpr int kCvs = 64;

// Rings stacked along Z whose radius swells and shrinks: a tapering band.
std::vector<std::unique_ptr<orv::CurveObject>> rings() {
    std::vector<std::unique_ptr<orv::CurveObject>> out;
    for (int s = 0; s < kSections; ++s) {
        std::vector<orv::Point3> cvs;
        const float r = 9.0f + std::sin(0.05f * static_cast<float>(s));
        for (int i = 0; i < kCvs; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kCvs;
            cvs.push_back({r * std::cos(a), r * std::sin(a), 0.05f * static_cast<float>(s)});
        }
        auto c = std::make_unique<orv::CurveObject>();
        c->setCvs(std::move(cvs));
        c->closed = 1;
        out.push_back(std::move(c));
    }
    return out;
}

void BM_LoftBuild(benchmark::State& state) {
    const auto sections = rings();
    for (auto _ : state) {
        orv::LoftBuilder loft;
        for (const auto& c : sections) loft.add(*c);
        std::unique_ptr<orv::SurfaceObject> s = loft.surface();
        benchmark::DoNotOptimize(s->cvs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSections * kCvs);
}
BENCHMARK(BM_LoftBuild)->Unit(benchmark::kMillisecond);

// What the loft draws after every pick: the growing net as its wire frame (the CV net's
// iso-curves), into a canvas that draws nothing.
void BM_LoftPreview(benchmark::State& state) {
    const auto sections = rings();
    orv::LoftBuilder loft;
    for (const auto& c : sections) loft.add(*c);
    std::unique_ptr<orv::SurfaceObject> s = loft.surface();
    orv::NullCanvas canvas;
    orv::LineRenderer renderer(canvas);
    orv::Matrix4 view = orv::Matrix4::identity();
    view(0, 0) = view(1, 1) = view(2, 2) = 20.0f;
    view(3, 0) = 400.0f;
    view(3, 1) = 300.0f;
    renderer.setViewTransform(view);
    for (auto _ : state) {
        orv::drawObject(*s, renderer, -1);
        renderer.flush();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoftPreview)->Unit(benchmark::kMillisecond);

// The finished surface's grid at resolution `range(0)` in both directions.
void BM_LoftEvaluate(benchmark::State& state) {
    const auto sections = rings();
    orv::LoftBuilder loft;
    for (const auto& c : sections) loft.add(*c);
    std::unique_ptr<orv::SurfaceObject> s = loft.surface();
    s->rowResolution = s->columnResolution = static_cast<uint32_t>(state.range(0));
    size_t points = 0;
    for (auto _ : state) {
        orv::PointGrid g = s->grid();
        points = g.points.size();
        benchmark::DoNotOptimize(g.points.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
}
BENCHMARK(BM_LoftEvaluate)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
