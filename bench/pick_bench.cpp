// One click in a design of 10,000 curves: the time from button down to button up through the
// pick operation, hit test by drawing and the redraw of the view included.
#include <benchmark/benchmark.h>

#include "model/layers.h"
#include "model/objects.h"
#include "ops/operation.h"
#include "view/picking.h"

namespace orv {
namespace {

void fill(Document& doc) {
    for (int k = 0; k < 10000; ++k) {
        auto c = std::make_unique<CurveObject>();
        float x = float(k % 100) * 2.0f, z = float(k / 100) * 2.0f;
        c->setCvs({{x, 0, z}, {x + 0.5f, 0, z + 1}, {x + 1, 0, z}, {x + 1.5f, 0, z + 1}});
        doc.addObject(std::move(c), true)->state = 0;
    }
}

// The hit test alone: every shown curve drawn in hit-test mode around one pixel.
void BM_PickHitTest10000Curves(benchmark::State& state) {
    Document doc;
    fill(doc);
    ViewCamera camera;
    camera.setSize(1280, 800);
    zoomAll(camera, doc.objects());
    camera.applyCamera();
    LayerTable layers;
    PickSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pickObjectAt(camera, doc.objects(), layers, settings, 640, 400, 0));
}
BENCHMARK(BM_PickHitTest10000Curves)->Unit(benchmark::kMillisecond);

// A view that can only redraw whole, as every view did before picks redrew only where the
// picked objects are: the same click through it shows what that saves.
class WholeRedrawView final : public OperationView {
  public:
    explicit WholeRedrawView(HeadlessView& view) : view_(view) {}
    ViewCamera& camera() override { return view_.camera(); }
    Document* document() override { return view_.document(); }
    void saveCleanScene() override { view_.saveCleanScene(); }
    void restoreCleanScene() override { view_.restoreCleanScene(); }
    LineRenderer& overlay() override { return view_.overlay(); }
    void redrawScene() override { view_.redrawScene(); }

  private:
    HeadlessView& view_;
};

// The whole click through the pick operation, including the redraw of the (windowless) view
// that shows the new selection.
void pickClick(benchmark::State& state, bool wholeRedraws) {
    Document doc;
    fill(doc);
    HeadlessPlatform platform;
    Interaction interaction(platform);
    HeadlessView headless(&doc, 1, 1280, 800);
    WholeRedrawView whole(headless);
    OperationView& view = wholeRedraws ? static_cast<OperationView&>(whole) : headless;
    platform.views.push_back(&view);
    zoomAll(view.camera(), doc.objects());
    interaction.setCurrentView(&view);
    interaction.startPicking(PickMode::Objects);
    interaction.redrawAllViews();
    const int before = headless.redraws();
    for (auto _ : state) {
        PointerEvent down{PointerEvent::Down, 0, 640, 400};
        PointerEvent up{PointerEvent::Up, 0, 640, 400};
        interaction.pointer(view, down);
        interaction.pointer(view, up);
    }
    const double n = double(state.iterations());
    state.counters["redraws"] = double(headless.redraws() - before) / n;
    state.counters["area_redraws"] = double(headless.areaRedraws()) / n;
}
void BM_PickClick10000Curves(benchmark::State& state) {
    pickClick(state, false);
}
BENCHMARK(BM_PickClick10000Curves)->Unit(benchmark::kMillisecond);
void BM_PickClickWholeRedraw10000Curves(benchmark::State& state) {
    pickClick(state, true);
}
BENCHMARK(BM_PickClickWholeRedraw10000Curves)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
