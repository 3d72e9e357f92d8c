// Full redraw time of a 1280 x 800 view of 200 surfaces in the desktop program, in normal
// wire frame and in fast shading, the view turned half a degree before each redraw. "paint" is
// the view's own clock (in fast shading it stops once GL has finished the picture); "with the
// read-back" adds reading the picture back into an image. Run under a display (xvfb-run -a for
// Mesa's llvmpipe):
//   xvfb-run -a -s "-screen 0 1600x1200x24" build-rel/bench/gui_redraw
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiSubWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "gui/app_context.h"
#include "gui/document_window.h"
#include "gui/gl_format.h"
#include "gui/main_window.h"
#include "gui/view_widget.h"
#include "model/objects.h"
#include "view/shaded_cache.h"

using namespace orv;

namespace {

// 200 bumpy 8 x 10 surfaces in a 20 x 10 field, as in the core redraw benchmark.
void fill(Document& doc) {
    for (int k = 0; k < 200; ++k) {
        auto s = std::make_unique<SurfaceObject>();
        std::vector<Point3> net;
        float ox = float(k % 20) * 12.0f - 120.0f, oz = float(k / 20) * 10.0f - 50.0f;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 10; ++c)
                net.push_back({ox + float(c), float((r * c + k) % 5) * 0.4f, oz + float(r)});
        s->setCvs(net);
        s->rows = 8;
        s->columns = 10;
        doc.addObject(std::move(s), true)->state = 0;
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    orv::gui::useCompatibilityGl();
    QApplication qapp(argc, argv);
    gui::AppContext app(std::filesystem::temp_directory_path());
    gui::MainWindow window(app);
    window.show();
    window.runCommand(57600);
    gui::DocumentWindow* doc = window.activeDocument();
    fill(doc->document());
    gui::ViewWidget* view = doc->activeView();
    view->setFixedSize(1280, 800);
    window.resize(1500, 1100);
    QApplication::processEvents();
    view->zoomAll();
    const QSize pixels = view->size() * view->devicePixelRatio();
    if (pixels != QSize(1280, 800)) {
        std::fprintf(stderr, "the drawing area is %d x %d pixels, not 1280 x 800\n", pixels.width(),
                     pixels.height());
        return 1;
    }
    // ORV_REDRAWS=N redraws N times in each mode (for a profile), ORV_MODES=3103 only shades.
    const int redraws = std::max(qEnvironmentVariableIntValue("ORV_REDRAWS"), 25);
    const QByteArray modes = qgetenv("ORV_MODES");
    for (auto [command, name] :
         {std::pair{3101, "normal wire frame"}, std::pair{3103, "fast shading"}}) {
        if (!modes.isEmpty() && !modes.contains(QByteArray::number(command))) continue;
        window.runCommand(command);
        view->grabFramebuffer();  // the first paint of the mode makes what later ones keep
        std::vector<double> paints, frames;
        QImage last;
        int same = 0;
        for (int i = 0; i < redraws; ++i) {
            // Turned a little each time: every paint draws a new picture, none is a copy.
            view->camera().rotateScreen(1, 0.5f);
            view->requestRedraw();
            QElapsedTimer clock;
            clock.start();
            // One full paint, and the picture read back: GL has finished drawing it.
            QImage image = view->grabFramebuffer();
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
            paints.push_back(view->lastRedrawMs());
            if (image == last) ++same;
            last = std::move(image);
        }
        // ORV_SCREENSHOTS=DIR keeps the last picture, to compare builds pixel by pixel.
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOTS"); !dir.isEmpty())
            last.save(QString::fromUtf8(dir) + QStringLiteral("/gui_redraw_%1.png").arg(command));
        std::printf(
            "%-18s 1280x800, 200 surfaces: paint median %.2f ms, best %.2f ms; with the "
            "read-back median %.2f ms, best %.2f ms; %zu redraws, %d equal to the one "
            "before\n",
            name, median(paints), *std::min_element(paints.begin(), paints.end()), median(frames),
            *std::min_element(frames.begin(), frames.end()), frames.size(), same);
    }
    // What the kept scene saves: the first build of the triangles, and a later redraw's check
    // that nothing changed (the rest of a fast-shading redraw is drawing).
    {
        ShadedSceneCache cache;
        ShadedSceneOptions options;
        ViewCamera& camera = view->camera();
        camera.applyCamera();
        QElapsedTimer clock;
        clock.start();
        const size_t triangles =
            cache.scene(camera, doc->document().objects(), options).triangleCount();
        const double build = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        (void)cache.scene(camera, doc->document().objects(), options);
        const double kept = double(clock.nsecsElapsed()) / 1e6;
        std::printf(
            "shaded scene       %zu triangles: made in %.2f ms, kept scene checked in %.2f ms\n",
            triangles, build, kept);
    }
    doc->document().modified = false;
    return 0;
}
