// One mouse move of a Bend drag over 10,000 picked CVs (250 curves of 40) in a wire-frame
// view: the parameter changes, every CV is derived again from its original, and the bent
// curves are drawn again as feedback over the clean scene. The target is one frame (16 ms).
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/objects.h"
#include "ops/deform_ops.h"

namespace orv {
namespace {

void fill(Document& doc, int curves, int cvsPerCurve) {
    for (int k = 0; k < curves; ++k) {
        auto c = std::make_unique<CurveObject>();
        std::vector<Point3> cvs;
        const float x = float(k % 25) * 2.0f - 25.0f, y = float(k / 25) * 0.5f;
        for (int i = 0; i < cvsPerCurve; ++i) cvs.push_back({x, y, float(i) * 0.5f - 10.0f});
        c->setCvs(std::move(cvs));
        doc.addObject(std::move(c), true);  // picked
    }
}

void BM_BendDragStep10000Cvs(benchmark::State& state) {
    Document doc;
    fill(doc, 250, 40);
    HeadlessPlatform platform;
    Interaction interaction(platform);
    HeadlessView view(&doc, viewdir::kFront, 1280, 800);
    platform.views.push_back(&view);
    zoomAll(view.camera(), doc.objects());
    interaction.setCurrentView(&view);
    startDeformOperation(interaction, CommandId::Bend);
    interaction.redrawAllViews();
    interaction.pointer(view, {PointerEvent::Down, 0, 640, 400});
    // The first move decides the axis; then back and forth, changing k on every move.
    interaction.pointer(view, {PointerEvent::Move, 0, 740, 400});
    bool far = false;
    for (auto _ : state) {
        far = !far;
        interaction.pointer(view, {PointerEvent::Move, 0, far ? 840 : 740, 400});
    }
    interaction.pointer(view, {PointerEvent::Up, 0, 840, 400});
}
BENCHMARK(BM_BendDragStep10000Cvs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
