// The desktop program under a real (virtual) display: open the sample ring, switch layouts
// and display modes, and look at what the views actually show.
// ORV_SCREENSHOTS=DIR keeps the grabbed images for a human look.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/handoff.h"
#include "gui/app_context.h"
#include "gui/database_dialog.h"
#include "gui/document_window.h"
#include "gui/gl_format.h"
#include "gui/hotkeys_dialog.h"
#include "gui/main_window.h"
#include "gui/material_chooser.h"
#include "gui/progress_window.h"
#include "gui/slice_window.h"
#include "gui/view_widget.h"
#include "model/design_file.h"
#include "model/gem_library.h"
#include "model/objects.h"
#include "ops/curve_operation.h"
#include "ops/transform.h"
#include "output/material.h"
#include "output/slicer.h"

namespace fs = std::filesystem;
using namespace orv;
using namespace orv::gui;

namespace {

// Share of pixels that differ from the background colour.
double drawnShare(const QImage& image, QColor background) {
    if (image.isNull()) return 0;
    qint64 differ = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                24)
                ++differ;
        }
    return double(differ) / (double(image.width()) * image.height());
}

void keep(const QImage& image, const QString& name) {
    QByteArray dir = qgetenv("ORV_SCREENSHOTS");
    if (!dir.isEmpty()) image.save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace

class GuiTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppContext> app;
    std::unique_ptr<MainWindow> window;
    // The program directory of the run: the hotkeys file is written there.
    fs::path home = fs::temp_directory_path() /
                    ("orv-gui-test-" + std::to_string(QCoreApplication::applicationPid()));

    // Runs `act` on the top-level dialog titled `title` once it shows, while `start` runs.
    template <class Dialog = QDialog, class Act>
    bool withDialog(const QString& title, Act act, const std::function<void()>& start) {
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<Dialog*>(w);
                    dlg && dlg->isVisible() && dlg->windowTitle() == title) {
                    poll.stop();
                    seen = true;
                    act(dlg);
                    return;
                }
        });
        poll.start(20);
        start();
        poll.stop();
        return seen;
    }

    ViewWidget* freshView(int direction) {
        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        ViewWidget* v = doc->views()[0];
        doc->setActiveView(v);
        window->runCommand(direction);
        window->runCommand(3101);
        window->activateWindow();
        v->setFocus();
        QTest::qWait(20);
        return v;
    }

    // Answers each file chooser that opens while `start` runs with the next of `answers`
    // (an empty answer cancels it); returns how many choosers opened.
    int answerChoosers(std::vector<QString> answers, const std::function<void()>& start) {
        int opened = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* fd = qobject_cast<QFileDialog*>(w);
                if (!fd || !fd->isVisible() || fd->property("answered").toBool()) continue;
                fd->setProperty("answered", true);
                const QString answer =
                    size_t(opened) < answers.size() ? answers[size_t(opened)] : QString();
                ++opened;
                if (answer.isEmpty()) {
                    fd->reject();
                } else {
                    fd->selectFile(answer);
                    static_cast<QDialog*>(fd)->accept();  // public there
                }
            }
        });
        poll.start(20);
        start();
        poll.stop();
        return opened;
    }

    // The text of the last message box answerMessageBoxes answered.
    QString lastQuestion;
    // Answers every message box that opens while `start` runs with `answer`; returns how many
    // opened.
    int answerMessageBoxes(QMessageBox::StandardButton answer, const std::function<void()>& start) {
        int opened = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
                box->setProperty("answered", true);
                ++opened;
                lastQuestion = box->text();
                keep(box->grab().toImage(), "message_box");
                if (QAbstractButton* b = box->button(answer))
                    b->click();
                else
                    box->reject();
            }
        });
        poll.start(20);
        start();
        QTest::qWait(30);  // windows closed go at the next turn of the event loop
        poll.stop();
        return opened;
    }

  private Q_SLOTS:
    void initTestCase() {
        fs::remove_all(home);
        fs::create_directories(home);
        app = std::make_unique<AppContext>(home);
        app->hotkeys = loadStartupHotkeys(home);
        window = std::make_unique<MainWindow>(*app);
        window->resize(1200, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->openFile(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd"));
    }

    void ringInFourViewsWireAndShaded() {
        DocumentWindow* doc = window->activeDocument();
        QVERIFY(doc);
        QCOMPARE(doc->document().objects().size(), size_t(2));
        window->runCommand(3300);  // four views: front, right, top, 3D
        QCOMPARE(doc->views().size(), size_t(4));
        const QColor background(200, 200, 200);
        for (int mode : {3101, 3103}) {  // normal wire frame, fast shading
            for (ViewWidget* v : doc->views()) {
                doc->setActiveView(v);
                window->runCommand(mode);
            }
            QTest::qWait(50);
            int i = 0;
            for (ViewWidget* v : doc->views()) {
                QImage image = v->grabFramebuffer();
                keep(image, QStringLiteral("mode%1_view%2").arg(mode).arg(i++));
                double share = drawnShare(image, background);
                QVERIFY2(
                    share > 0.005,
                    qPrintable(QStringLiteral("view %1 in mode %2 shows only the background (%3)")
                                   .arg(i)
                                   .arg(mode)
                                   .arg(share)));
            }
            keep(window->grab().toImage(), QStringLiteral("window_mode%1").arg(mode));
        }
    }

    // The point on the shaded surface under the pointer comes from the captured depth.
    void surfacePointFromShadedDepth() {
        DocumentWindow* doc = window->activeDocument();
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3103);
        front->grabFramebuffer();
        // Without a request no depth is read back: that would cost every redraw.
        QVERIFY(!front->depthImage().windowDepth);
        front->requestDepthCapture(true);
        front->grabFramebuffer();
        front->camera().applyCamera();
        // The band's outside faces the front view at the middle of the window, 10.65 mm out.
        Point3 centre = front->camera().project({0, -10.65f, 0});
        auto p = surfacePoint(front->camera(), front->depthImage(), int(centre.x), int(centre.y));
        QVERIFY(p.has_value());
        QVERIFY2(std::abs(p->y + 10.65f) < 0.3f, qPrintable(QString::number(p->y)));
        QVERIFY(std::abs(p->x) < 0.5f && std::abs(p->z) < 0.5f);
        front->requestDepthCapture(false);
        window->runCommand(3101);
    }

    // Fast shading keeps the triangles in the view between redraws; every change to the
    // design must still show at once, and undoing it must give back the very same picture.
    void shadedViewFollowsEveryChange() {
        const fs::path file = home / "shaded_changes.ovd";
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd", file,
                      fs::copy_options::overwrite_existing);
        QVERIFY(window->openFile(file));
        DocumentWindow* doc = window->activeDocument();
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3103);
        QTest::mouseDClick(front, Qt::LeftButton, {}, QPoint(5, 5));  // let go of everything
        QCOMPARE(doc->document().objects()[1].state, 0);
        auto picture = [&] {
            QTest::qWait(20);
            return front->grabFramebuffer();
        };
        const QImage ring = picture();
        QVERIFY(drawnShare(ring, QColor(200, 200, 200)) > 0.005);
        struct Step {
            const char* what;
            int command;
            bool sameAsRing;
        };
        const Step steps[] = {
            {"pick all: the pick colour", 3610, false},
            {"undo the pick", 57643, true},
            {"pick all again", 3610, false},
            {"delete", 2000, false},
            {"undo the delete", 57643, false},  // back, and still picked
            {"undo the pick", 57643, true},
        };
        QImage deleted;
        for (const Step& step : steps) {
            window->runCommand(step.command);
            const QImage now = picture();
            keep(now, QStringLiteral("shaded_after_%1").arg(step.command));
            QVERIFY2((now == ring) == step.sameAsRing, step.what);
            if (step.command == 2000) deleted = now;
        }
        // Deleted: only the grid and the background are left.
        QVERIFY(drawnShare(deleted, QColor(200, 200, 200)) <
                drawnShare(ring, QColor(200, 200, 200)));
        QCOMPARE(doc->document().objects().size(), size_t(2));
        window->runCommand(3101);
        doc->document().modified = false;
    }

    // A rectangle dragged with the mouse picks what it covers, as one undo step.
    void rectanglePickAndUndo() {
        DocumentWindow* doc = window->activeDocument();
        QVERIFY(doc);
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3101);
        ModelObject& ring = doc->document().objects()[1];
        QCOMPARE(ring.classNumber(), uint32_t(kClassSurface));
        QTest::mouseDClick(front, Qt::LeftButton, {}, QPoint(5, 5));  // deselect everything
        QCOMPARE(ring.state, 0);
        auto drag = [&](QPoint from, QPoint to) {
            QTest::mousePress(front, Qt::LeftButton, {}, from);
            QTest::mouseMove(front, (from + to) / 2);
            QTest::mouseMove(front, to);
            QTest::mouseRelease(front, Qt::LeftButton, {}, to);
        };
        drag(QPoint(3, 3), QPoint(12, 12));  // an empty corner
        QCOMPARE(ring.state, 0);
        drag(QPoint(2, 2), QPoint(front->width() - 3, front->height() - 3));
        QCOMPARE(ring.state, 1);
        window->runCommand(57643);
        QCOMPARE(ring.state, 0);
        window->runCommand(57644);
        QCOMPARE(ring.state, 1);
    }

    // A designer's first minutes: a closed cycle curve clicked in the front view, revolved with
    // the Revolve dialog, the surface moved with a drag, the move undone.
    void drawRevolveMoveUndo() {
        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        QVERIFY(doc);
        Document& d = doc->document();
        QCOMPARE(d.objects().size(), size_t(0));
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3201);
        window->runCommand(3101);
        QTest::qWait(20);

        window->runCommand(7004);  // cycle: mirrored about both screen lines, closed
        const QPoint c(front->width() / 2, front->height() / 2);
        // From the top round to the right, so that the four copies join into one loop.
        const QPoint clicks[] = {QPoint(15, -95), QPoint(70, -70), QPoint(90, -15)};
        for (QPoint p : clicks) {
            QTest::mousePress(front, Qt::LeftButton, {}, c + p);
            QTest::mouseRelease(front, Qt::LeftButton, {}, c + p);
        }
        window->runCommand(3600);  // the next command finishes the curve
        QCOMPARE(d.objects().size(), size_t(1));
        auto* curve = dynamic_cast<CurveObject*>(&d.objects()[0]);
        QVERIFY(curve);
        QCOMPARE(curve->cvCount(), 12);
        QCOMPARE(curve->closed, 1u);
        for (const Point3& p : curve->cvs) QCOMPARE(p.y, 0.0f);
        QCOMPARE(curve->state, 1);

        // The Revolve dialog stays open beside the views; press its OK once it shows.
        bool accepted = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<QDialog*>(w);
                    dlg && dlg->isVisible() && dlg->windowTitle() == "Revolve") {
                    dlg->accept();
                    accepted = true;
                    poll.stop();
                }
        });
        poll.start(20);
        window->runCommand(8001);
        QVERIFY(accepted);
        SurfaceObject* surface = nullptr;
        for (size_t i = 0; i < d.objects().size(); ++i)
            if (auto* s = dynamic_cast<SurfaceObject*>(&d.objects()[i])) surface = s;
        QVERIFY(surface);
        QCOMPARE(surface->state, 1);
        const std::vector<Point3> before = surface->cvs;

        window->runCommand(5000);  // Move
        QTest::mousePress(front, Qt::LeftButton, {}, c);
        for (int dx = 10; dx <= 60; dx += 10) QTest::mouseMove(front, c + QPoint(dx, 2));
        QTest::mouseRelease(front, Qt::LeftButton, {}, c + QPoint(60, 2));
        QCOMPARE(surface->cvs.size(), before.size());
        const float shift = surface->cvs[0].x - before[0].x;
        QVERIFY2(shift > 0.5f, qPrintable(QString::number(shift)));
        for (size_t i = 0; i < before.size(); ++i) {
            QVERIFY(std::abs(surface->cvs[i].x - before[i].x - shift) < 1e-3f);
            QCOMPARE(surface->cvs[i].y, before[i].y);
            QCOMPARE(surface->cvs[i].z, before[i].z);
        }
        window->runCommand(57643);
        QVERIFY(surface->cvs == before);
        keep(front->grabFramebuffer(), "revolved");
    }

    // The Revolve dialog of the revolve curve stays open beside the views: a drag in the front
    // view turning a quarter round sets its angle, and OK starts drawing with four copies.
    void revolveDialogTakesADragFromTheView() {
        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3201);
        window->runCommand(3101);
        QTest::qWait(20);
        const QPoint c(front->width() / 2, front->height() / 2);
        QString degree, number;
        bool menusOff = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<QDialog*>(w);
                if (!dlg || !dlg->isVisible() || dlg->windowTitle() != "Revolve") continue;
                poll.stop();
                menusOff = !window->menuBar()->isEnabled();
                QTest::mousePress(front, Qt::LeftButton, {}, c + QPoint(120, 0));
                QTest::mouseMove(front, c + QPoint(100, -60));
                QTest::mouseMove(front, c + QPoint(0, -118));
                QTest::mouseRelease(front, Qt::LeftButton, {}, c + QPoint(0, -118));
                degree = dlg->findChild<QLineEdit*>("Degree")->text();
                number = dlg->findChild<QLineEdit*>("Number")->text();
                dlg->accept();
            }
        });
        poll.start(20);
        window->runCommand(7006);
        QVERIFY(menusOff);
        QVERIFY(window->menuBar()->isEnabled());
        QCOMPARE(degree, QString("90"));
        QCOMPARE(number, QString("4"));
        QCOMPARE(app->memory.revolveCurve.number, 4);
        CurveOperation* op = runningCurveOperation(window->interaction());
        QVERIFY(op);
        QCOMPARE(op->copyCount(), 4);
        window->runCommand(3600);
    }

    // "Show slices" steps through a slice file of the ring; the views draw the current layer's
    // contours in blue at its height.
    void showSlicesOfTheRing() {
        ReadResult ring;
        std::vector<uint8_t> bytes;
        auto read = readFile(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd");
        QVERIFY(read.ok());
        bytes = std::move(*read);
        ring = readRecords(bytes);
        SliceJob job;
        job.thickness = 0.5;
        job.xy = 0.05;
        const fs::path slc = fs::temp_directory_path() / "orv_gui_ring.slc";
        QVERIFY(sliceToFile(ring.objects, job, slc).status == StatusCode::Ok);

        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        ViewWidget* top = doc->views()[0];
        doc->setActiveView(top);
        window->runCommand(3203);  // top view: the layer's contours are two circles
        window->runCommand(3101);
        app->memory.sliceViewer.path = slc;
        window->runCommand(9111);
        auto* viewer = window->findChild<QDialog*>("SliceWindow");
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY2(viewer->windowTitle().contains("orv_gui_ring.slc [ 1 / "),
                 qPrintable(viewer->windowTitle()));
        auto* bar = viewer->findChild<QScrollBar*>();
        QVERIFY(bar && bar->maximum() > 5);
        bar->setValue(bar->maximum() / 2);
        QVERIFY(
            viewer->windowTitle().contains(QStringLiteral("[ %1 / ").arg(bar->maximum() / 2 + 1)));
        QTest::qWait(30);
        QImage image = top->grabFramebuffer();
        keep(image, "slices");
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++blue;
            }
        QVERIFY2(blue > 200, qPrintable(QString::number(blue)));

        // ">" plays from a timer: the program answers meanwhile, and a key press stops it.
        auto* slices = qobject_cast<SliceWindow*>(viewer);
        QPushButton* play = nullptr;
        for (auto* b : viewer->findChildren<QPushButton*>())
            if (b->text() == ">") play = b;
        QVERIFY(slices && play);
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(slices->playing());
        QTest::qWait(60);
        QVERIFY(slices->playing());
        QTest::keyClick(top, Qt::Key_Shift);
        QVERIFY(!slices->playing());
        viewer->close();
        fs::remove(slc);
    }

    // Long work shows "<task> <percent>%"; Cancel asks first, and only a Yes stops the work.
    void progressWindowCancelsAfterConfirmation() {
        ProgressWindow progress(window.get(), "Estimating");
        QVERIFY(progress.update(0.25));
        auto* dialog = window->findChild<QProgressDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Estimating 25%"));
        progress.start("Estimating Volume...");
        QVERIFY(progress.update(0.5));
        QCOMPARE(dialog->windowTitle(), QString("Estimating Volume... 50%"));
        for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QTimer::singleShot(50, [answer] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                        box->button(answer)->click();
            });
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            cancel->click();
            const bool goOn = progress.update(0.6);
            QCOMPARE(goOn, answer == QMessageBox::No);
        }
    }

    // A loft picked with the mouse: three curves clicked in the front view, the loft bar
    // closed; the surface has a row per curve and a column per CV.
    void loftOfThreeCurvesPickedWithTheMouse() {
        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        QVERIFY(doc);
        Document& d = doc->document();
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3201);
        window->runCommand(3101);
        std::vector<CurveObject*> curves;
        for (float z : {-3.0f, 0.0f, 3.0f}) {
            auto c = std::make_unique<CurveObject>();
            std::vector<Point3> cvs;
            for (int i = 0; i < 6; ++i) cvs.push_back({-4.0f + 1.6f * float(i), 0, z});
            c->setCvs(std::move(cvs));
            curves.push_back(static_cast<CurveObject*>(d.addObject(std::move(c), true)));
            curves.back()->state = 0;
        }
        doc->redrawAll();
        QTest::qWait(20);

        window->runCommand(8004);
        front->camera().applyCamera();
        for (float z : {-3.0f, 0.0f, 3.0f}) {
            const Point3 at = front->camera().project({2.0f, 0, z});
            const QPoint p(int(std::lround(at.x)), int(std::lround(at.y)));
            QTest::mousePress(front, Qt::LeftButton, {}, p);
            QTest::mouseRelease(front, Qt::LeftButton, {}, p);
        }
        auto* bar = window->findChild<QDialog*>("loftBar");
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->windowTitle(), QString("Loft Surface (3)"));
        for (QPushButton* b : bar->findChildren<QPushButton*>())
            QCOMPARE(b->isEnabled(), b->text() == "Reverse Section");
        keep(window->grab().toImage(), "loft_bar");

        bar->close();
        QVERIFY(!bar->isVisible());
        SurfaceObject* surface = nullptr;
        for (size_t i = 0; i < d.objects().size(); ++i)
            if (auto* s = dynamic_cast<SurfaceObject*>(&d.objects()[i])) surface = s;
        QVERIFY(surface);
        QCOMPARE(surface->rows, 3u);
        QCOMPARE(surface->columns, 6u);
        for (CurveObject* c : curves) QCOMPARE(c->state, 4);
        d.modified = false;
    }

    // A View toolbar button runs its command once per click, and while held runs it again
    // after a pause and then ever faster; the click that ends a hold adds no extra run.
    void viewToolbarRepeatsWhileHeld() {
        DocumentWindow* doc = window->activeDocument();
        QVERIFY(doc);
        ViewWidget* view = doc->activeView();
        QAction* panUp = window->action(3400);
        QVERIFY(panUp);
        QToolButton* button = nullptr;
        for (QToolBar* t : window->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(t->widgetForAction(panUp))) button = b;
        QVERIFY(button);
        auto eyeY = [&] { return view->camera().viewMatrix.m[13]; };
        float before = eyeY();
        ViewCamera alone = view->camera();
        CameraShared unscaled;
        ViewResponse response;
        QVERIFY(runViewCommand(alone, unscaled, CommandId::PanUp, response));
        QTest::mouseClick(button, Qt::LeftButton);
        const float oneStep = eyeY() - before;
        QVERIFY(oneStep != 0.0f);
        QCOMPARE(oneStep, alone.viewMatrix.m[13] - before);  // one run, not two

        before = eyeY();
        QTest::mousePress(button, Qt::LeftButton);
        // The first repeat comes after 500 ms, then one every 50 ms; a busy machine may
        // deliver fewer timer ticks, so wait for the steps rather than for a time.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(eyeY() - before) > 10 * std::abs(oneStep), 20000);
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(app->camera.stepMultiplier > 1.0f);

        // A new press starts again at one step.
        before = eyeY();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(std::abs((eyeY() - before) - oneStep) < 1e-4f * std::max(1.0f, std::abs(oneStep)),
                 qPrintable(QString("%1 after %2").arg(eyeY() - before).arg(oneStep)));
    }

    // Tab held over the 3D view turns it with a left drag and leaves the design alone;
    // Ctrl with the wheel rolls it without zooming.
    void tabDragTurnsTheViewAndCtrlWheelRolls() {
        ViewWidget* v = freshView(3200);
        QVERIFY(window->openFile(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd"));
        v = window->activeDocument()->activeView();
        window->runCommand(3200);
        v->setFocus();
        ModelObject& ring = window->activeDocument()->document().objects()[1];
        const int state = ring.state;
        const std::vector<Point3> cvs = dynamic_cast<SurfaceObject&>(ring).cvs;
        auto matrix = [&] {
            const auto& m = v->camera().viewMatrix.m;
            return std::vector<float>(std::begin(m), std::end(m));
        };
        const auto before = matrix();
        const QPoint c(v->width() / 2, v->height() / 2);
        QTest::keyPress(v, Qt::Key_Tab);
        QVERIFY(v->hasFocus());  // Tab did not move the focus on
        QTest::mousePress(v, Qt::LeftButton, {}, c);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(v, c + QPoint(20 * i, 5 * i));
        QTest::mouseRelease(v, Qt::LeftButton, {}, c + QPoint(80, 20));
        keep(v->grabFramebuffer(), "tab_turned");
        QTest::keyRelease(v, Qt::Key_Tab);
        const auto turned = matrix();
        QVERIFY(turned != before);
        QCOMPARE(ring.state, state);  // the drag went to the camera, not to picking
        QVERIFY(dynamic_cast<SurfaceObject&>(ring).cvs == cvs);

        // Without Tab the same drag picks instead: the camera stays.
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseMove(v, QPoint(8, 8));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(matrix() == turned);

        const float zoom = v->camera().zoom;
        QWheelEvent roll(QPointF(c), v->mapToGlobal(QPointF(c)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &roll);
        QVERIFY(matrix() != turned);
        QCOMPARE(v->camera().zoom, zoom);
    }

    // The default hotkeys work on the views: A fast shading, W back to the wire frame, Ctrl+Z
    // undoes a move; the menus show them after a tab.
    void hotkeysDriveTheProgram() {
        QVERIFY(window->action(3103)->text().endsWith("\tA"));
        QVERIFY(window->action(57643)->text().endsWith("\tCtrl+Z"));
        DocumentWindow* doc = window->activeDocument();
        ViewWidget* v = doc->activeView();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        v->setFocus();
        QTest::keyClick(v, Qt::Key_A);
        QCOMPARE(v->renderMode(), rendermode::kFastShading);
        QTest::keyClick(v, Qt::Key_W);
        QCOMPARE(v->renderMode(), rendermode::kNormalWire);

        window->runCommand(3201);
        window->runCommand(3600);
        auto& ring = dynamic_cast<SurfaceObject&>(doc->document().objects()[1]);
        QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(5, 5));  // deselect everything
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(v, QPoint(v->width() / 2, v->height() / 2));
        QTest::mouseMove(v, QPoint(v->width() - 3, v->height() - 3));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(v->width() - 3, v->height() - 3));
        QCOMPARE(ring.state, 1);
        const std::vector<Point3> before = ring.cvs;
        window->runCommand(5000);  // Move
        const QPoint c(v->width() / 2, v->height() / 2);
        QTest::mousePress(v, Qt::LeftButton, {}, c);
        for (int dx = 10; dx <= 50; dx += 10) QTest::mouseMove(v, c + QPoint(dx, 0));
        QTest::mouseRelease(v, Qt::LeftButton, {}, c + QPoint(50, 0));
        QVERIFY(ring.cvs != before);
        QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ring.cvs == before);
        window->runCommand(3600);
    }

    // A binding exported to a .hky file, changed in the dialog and imported back works again;
    // a foreign file leaves the bindings as they are.
    void hotkeyExportedChangedAndImportedBack() {
        const fs::path file = home / "mine.hky";
        const fs::path foreign = home / "foreign.hky";
        { std::ofstream(foreign, std::ios::binary) << "NotAHotkeyFile0000"; }
        auto rowOf = [](HotkeysDialog* dlg, const QString& text) {
            auto* list = dlg->findChild<QTreeWidget*>();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == text) return i;
            return -1;
        };
        bool saved = false, refused = false, distinct = false;
        QVERIFY(withDialog<HotkeysDialog>(
            "Hotkeys",
            [&](HotkeysDialog* dlg) {
                keep(dlg->grab().toImage(), "dialog_hotkeys");
                // Every line names one command: "Up" of Pan View and of Flip View differ, so do
                // the Open of the File and of the Curve menu.
                auto* list = dlg->findChild<QTreeWidget*>();
                QCOMPARE(list->headerItem()->text(0), QString("Hotkeys"));
                QCOMPARE(list->headerItem()->text(1), QString("Commands"));
                QStringList names;
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    names << list->topLevelItem(i)->text(1);
                QStringList repeated = names;
                repeated.removeDuplicates();
                distinct =
                    repeated.size() == names.size() && names.contains("View > Pan View > Up");
                if (!distinct) qWarning() << names;
                saved = dlg->save(file).ok();
                dlg->define(rowOf(dlg, "Fast Shading"), 6, 0);       // G
                dlg->define(rowOf(dlg, "Quick wire frame"), 22, 0);  // W, as Normal wire frame
                const Status bad = dlg->load(foreign);
                refused = bad.messageId() == msg::kInvalidFormat && dlg->edited().text(3103) == "G";
                dlg->accept();
            },
            [&] { window->runCommand(1102); }));
        QVERIFY(distinct);
        QVERIFY(saved);
        QVERIFY(refused);
        QCOMPARE(app->hotkeys.text(3103), std::string("G"));
        QVERIFY(window->action(3103)->text().endsWith("\tG"));
        ViewWidget* v = window->activeDocument()->activeView();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_G);
        QCOMPARE(v->renderMode(), rendermode::kFastShading);
        window->runCommand(3101);
        QTest::keyClick(v, Qt::Key_A);
        QCOMPARE(v->renderMode(), rendermode::kNormalWire);
        // W is bound twice now: the first binding (Normal wire frame) takes it.
        window->runCommand(3103);
        QTest::keyClick(v, Qt::Key_W);
        QCOMPARE(v->renderMode(), rendermode::kNormalWire);
        // The program's own file follows the dialog.
        QCOMPARE(loadStartupHotkeys(home).text(3103), std::string("G"));

        bool loaded = false;
        QVERIFY(withDialog<HotkeysDialog>(
            "Hotkeys",
            [&](HotkeysDialog* dlg) {
                loaded = dlg->load(file).ok();
                dlg->accept();
            },
            [&] { window->runCommand(1102); }));
        QVERIFY(loaded);
        QTest::keyClick(v, Qt::Key_A);
        QCOMPARE(v->renderMode(), rendermode::kFastShading);
        window->runCommand(3101);
    }

    // The Transform dialog has check boxes and radio buttons; clicking them gives the same
    // arguments as the script words, and the edits of rows that are off cannot be changed.
    void transformDialogClickedAsScripted() {
        freshView(3201);
        TransformArgs scripted = app->memory.transform;
        for (auto [label, value] : {std::pair{"Rotate", "on"}, std::pair{"Object axis", "1"},
                                    std::pair{"Rotate Vertical", "45"}})
            QVERIFY(setField(scripted, label, value).ok());
        bool offBefore = false, onAfter = false;
        QVERIFY(withDialog(
            "Transform",
            [&](QDialog* dlg) {
                auto* rotate = dlg->findChild<QCheckBox*>("Rotate");
                auto* axis = dlg->findChild<QRadioButton*>("Object axis");
                auto* vertical = dlg->findChild<QLineEdit*>("Rotate Vertical");
                if (!rotate || !axis || !vertical) return dlg->reject();
                offBefore = !vertical->isEnabled();
                // On the box itself: a check box takes clicks only on its box and text.
                QTest::mouseClick(rotate, Qt::LeftButton, {}, QPoint(8, rotate->height() / 2));
                QTest::mouseClick(axis, Qt::LeftButton, {}, QPoint(8, axis->height() / 2));
                onAfter = vertical->isEnabled();
                vertical->clear();
                QTest::keyClicks(vertical, "45");
                keep(dlg->grab().toImage(), "dialog_transform");
                dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                if (dlg->isVisible()) {
                    qWarning() << "still open:" << dlg->findChildren<QLabel*>().last()->text();
                    dlg->reject();
                }
            },
            [&] { window->runCommand(5105); }));
        QVERIFY(offBefore);
        QVERIFY(onAfter);
        const TransformArgs& clicked = app->memory.transform;
        QCOMPARE(clicked.rows, scripted.rows);
        QCOMPARE(clicked.objectAxis, scripted.objectAxis);
        QVERIFY(clicked.rotate == scripted.rotate);
    }

    // Revolve: typing Number 12 with "Full revolution" ticked shows Degree 30 at once.
    void revolveDegreeFollowsNumber() {
        freshView(3201);
        QString degree;
        bool full = false;
        QVERIFY(withDialog(
            "Revolve",
            [&](QDialog* dlg) {
                auto* number = dlg->findChild<QSpinBox*>("Number");
                auto* box = dlg->findChild<QCheckBox*>("Full revolution");
                if (!number || !box) return dlg->reject();
                full = box->isChecked();
                number->selectAll();
                QTest::keyClicks(number, "12");
                degree = dlg->findChild<QLineEdit*>("Degree")->text();
                keep(dlg->grab().toImage(), "dialog_revolve");
                dlg->reject();
            },
            [&] { window->runCommand(7006); }));
        QVERIFY(full);
        QCOMPARE(degree, QString("30"));
        window->runCommand(3600);
    }

    // Cutting into Slices: the advanced settings follow their check box; the file has Browse.
    void sliceDialogEnablesAdvancedSettings() {
        freshView(3201);
        bool before = true, after = false, browse = false;
        QVERIFY(withDialog(
            "Cutting into Slices",
            [&](QDialog* dlg) {
                auto* advanced = dlg->findChild<QCheckBox*>("Advanced Settings");
                auto* stl = dlg->findChild<QCheckBox*>("Also output STL file");
                if (!advanced || !stl) return dlg->reject();
                browse = dlg->findChild<QPushButton*>("Slice File browse") != nullptr;
                before = stl->isEnabled();
                QTest::mouseClick(advanced, Qt::LeftButton, {}, QPoint(8, advanced->height() / 2));
                after = stl->isEnabled();
                keep(dlg->grab().toImage(), "dialog_slices");
                dlg->reject();
            },
            [&] { window->runCommand(9110); }));
        QVERIFY(!before);
        QVERIFY(after);
        QVERIFY(browse);
    }

    // The pick rectangle is drawn in the default operation's feedback colour, not in black.
    void pickRectangleInFeedbackColour() {
        ViewWidget* v = freshView(3201);
        const QPoint from(10, 10), to(v->width() / 2, v->height() / 2);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, (from + to) / 2);
        QTest::mouseMove(v, to);
        QTest::qWait(30);
        const QImage image = v->grabFramebuffer();
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
        keep(image, "pick_rectangle");
        const QColor feedback(kDefaultFeedbackColour & 0xFF, (kDefaultFeedbackColour >> 8) & 0xFF,
                              (kDefaultFeedbackColour >> 16) & 0xFF);
        int coloured = 0, black = 0;
        for (int x = from.x() + 5; x < to.x() - 5; ++x) {
            const QColor c = image.pixelColor(x, from.y());
            if (c == feedback) ++coloured;
            if (c.red() + c.green() + c.blue() < 40) ++black;
        }
        QVERIFY2(coloured > (to.x() - from.x()) / 2,
                 qPrintable(QString("%1 coloured, %2 black").arg(coloured).arg(black)));
    }

    // Opening a design that is open already brings its window forward; no second copy.
    void openingTwiceBringsTheWindowForward() {
        const fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
        QVERIFY(window->openFile(ring));
        DocumentWindow* first = window->activeDocument();
        window->runCommand(57600);
        QVERIFY(window->activeDocument() != first);
        const auto windows = window->mdiArea()->subWindowList().size();
        QVERIFY(window->openFile(fs::path(ORV_SOURCE_DIR) / "examples" / ".." / "examples" /
                                 "ring.ovd"));
        QCOMPARE(window->activeDocument(), first);
        QCOMPARE(window->mdiArea()->subWindowList().size(), windows);
    }

    // The Colours dialog shows colour buttons; "Reset" then Cancel leaves the colours, "Reset"
    // then OK brings back the defaults.
    void coloursDialogResetAndCancel() {
        app->display.colours.back = 0x102030;
        const DisplayColours before = app->display.colours;
        for (bool ok : {false, true}) {
            int buttons = 0;
            QVERIFY(withDialog(
                "Color Configuration",
                [&](QDialog* dlg) {
                    for (const char* label :
                         {"Background Color", "Axis Color", "Grid Color", "Picked Object Color"})
                        if (dlg->findChild<QPushButton*>(label)) ++buttons;
                    if (auto* reset = dlg->findChild<QPushButton*>("Reset")) reset->click();
                    keep(dlg->grab().toImage(), "dialog_colours");
                    if (ok)
                        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                    else
                        dlg->reject();
                },
                [&] { window->runCommand(1100); }));
            QCOMPARE(buttons, 4);
            QVERIFY(app->display.colours == (ok ? DisplayColours{} : before));
        }
    }

    // "Export/Print 3D to" lists the programs the configuration names, and DeskProto from it
    // really starts: the batch file runs the program on the sliced mesh.
    void handOffMenuStartsTheConfiguredProgram() {
        auto fileMenuTexts = [&] {
            QStringList out;
            QMenu* file = window->menuBar()->actions().at(0)->menu();
            for (QAction* a : file->actions())
                if (a->menu() && a->text() == "Export/Print 3D to")
                    for (QAction* b : a->menu()->actions())
                        if (!b->isSeparator()) out << b->text();
            return out;
        };
        QVERIFY(fileMenuTexts().isEmpty());
        app->config.words = parseConfigWords("DeskProto perfactory");
        window->rebuildMenus();
        QCOMPARE(fileMenuTexts(), (QStringList{"DeskProto", "EnvisionTec - Perfactory"}));
        if (QByteArray dir = qgetenv("ORV_SCREENSHOTS"); !dir.isEmpty()) {
            QMenu* file = window->menuBar()->actions().at(0)->menu();
            file->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
            QTest::qWait(100);
            for (QAction* a : file->actions())
                if (a->menu() && a->text() == "Export/Print 3D to") file->setActiveAction(a);
            QTest::qWait(300);
            QImage shot = window->screen()->grabWindow(0).toImage();
            keep(shot, "menu_export_print_3d");
            file->hide();
        }

        const fs::path root = home / "handoff";
        HandOffPlaces& places = window->handOff().places;
        const HandOffPlaces saved = places;
        places.programDirectory = root / "bin";
        places.temporaryDirectory = root / "tmp";
        places.exchangeDirectory = root / "tmp";
        places.programFiles = root / "programs";
        for (const fs::path& d : {places.programDirectory, places.temporaryDirectory})
            fs::create_directories(d);
        const fs::path program = defaultExecutable(HandOffProgram::DeskProto, places);
        const fs::path log = root / "called.txt";
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << log.string() << "'\n";
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);

        QVERIFY(window->openFile(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd"));
        // A failure would wait in a message box: take its text instead.
        QString refused;
        QTimer boxes;
        connect(&boxes, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    refused = box->text();
                    box->accept();
                }
        });
        boxes.start(50);
        window->action(1009)->trigger();
        boxes.stop();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(log), 20000);
        QTRY_COMPARE(QString::fromStdString([&] {
                         std::ifstream in(log);
                         return std::string(std::istreambuf_iterator<char>(in), {});
                     }()),
                     QString::fromStdString((places.temporaryDirectory / "orivanta.stl").string()));
        QVERIFY(fs::file_size(places.temporaryDirectory / "orivanta.stl") > 84);

        places = saved;
        app->config.words = {};
        window->rebuildMenus();
        QVERIFY(fileMenuTexts().isEmpty());
    }

    // The Jewel dialog lists the eight cuts with a picture of each stone. Clicking a cut that
    // needs no size places it at once; clicking Round turns on its size, and OK places it.
    void jewelChosenFromThePictureList() {
        app->gems = std::make_shared<GemLibrary>(fs::path(ORV_SOURCE_DIR) / "data" / "gemlib");
        freshView(3201);
        Document& d = window->activeDocument()->document();
        auto click = [](QListWidget* list, const QString& text) {
            const auto found = list->findItems(text, Qt::MatchExactly);
            if (found.isEmpty()) return false;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(found.front()).center());
            return true;
        };
        int pictures = 0;
        QVERIFY(withDialog(
            "Jewel",
            [&](QDialog* dlg) {
                auto* list = dlg->findChild<QListWidget*>("Jewel");
                if (!list) return dlg->reject();
                for (int k = 0; k < list->count(); ++k)
                    if (drawnShare(list->item(k)->icon().pixmap(50, 50).toImage(), Qt::white) > 0.1)
                        ++pictures;
                keep(dlg->grab().toImage(), "dialog_jewel");
                if (!click(list, "Marquise")) dlg->reject();
            },
            [&] { window->runCommand(9030); }));
        QCOMPARE(pictures, 8);
        QCOMPARE(d.objects().size(), size_t(1));
        auto* marquise = dynamic_cast<GemInstance*>(&d.objects()[0]);
        QVERIFY(marquise);
        QCOMPARE(marquise->gemIndex, 1u);
        QVERIFY(marquise->materialName == "Diamond");

        bool stayed = false, sizeOn = false;
        QVERIFY(withDialog(
            "Jewel",
            [&](QDialog* dlg) {
                auto* list = dlg->findChild<QListWidget*>("Jewel");
                auto* size = dlg->findChild<QLineEdit*>("Size");
                if (!list || !size) return dlg->reject();
                const bool offBefore = !size->isEnabled();
                if (!click(list, "Round")) return dlg->reject();
                stayed = dlg->isVisible();
                sizeOn = offBefore && size->isEnabled();
                size->clear();
                QTest::keyClicks(size, "6.5");
                keep(dlg->grab().toImage(), "dialog_jewel_round");
                dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                if (dlg->isVisible()) dlg->reject();
            },
            [&] { window->runCommand(9030); }));
        QVERIFY(stayed);
        QVERIFY(sizeOn);
        QCOMPARE(d.objects().size(), size_t(2));
        auto* round = dynamic_cast<GemInstance*>(&d.objects()[1]);
        QVERIFY(round);
        QCOMPARE(round->gemIndex, 0u);
        QVERIFY(std::abs(length(round->placement.row(0)) - 3.25f) < 1e-5f);
        d.modified = false;
    }

    // Two curves joined by clicking them in the front view: the joined curve holds both CV
    // lists once the next command starts, and Ctrl+Z gives back the design byte for byte.
    void joinTwoCurvesByClickingThenUndo() {
        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        QVERIFY(doc);
        Document& d = doc->document();
        ViewWidget* front = doc->views()[0];
        doc->setActiveView(front);
        window->runCommand(3201);
        window->runCommand(3101);
        const std::pair<float, int> lines[] = {{-2.0f, 5}, {2.0f, 4}};  // height, CVs
        for (auto [z, n] : lines) {
            auto c = std::make_unique<CurveObject>();
            std::vector<Point3> cvs;
            for (int i = 0; i < n; ++i)
                cvs.push_back({-4.0f + 8.0f * float(i) / float(n - 1), 0, z});
            c->setCvs(std::move(cvs));
            d.addObject(std::move(c), true)->state = 0;
        }
        doc->redrawAll();
        QTest::qWait(20);
        window->runCommand(3600);
        const std::vector<uint8_t> before = designBytes(d.objects());

        window->runCommand(7104);
        front->camera().applyCamera();
        for (auto [z, n] : lines) {
            const Point3 at = front->camera().project({1.0f, 0, z});
            const QPoint p(int(std::lround(at.x)), int(std::lround(at.y)));
            QTest::mousePress(front, Qt::LeftButton, {}, p);
            QTest::mouseRelease(front, Qt::LeftButton, {}, p);
        }
        keep(front->grabFramebuffer(), "join_picked");
        window->runCommand(3600);  // the next command makes the joined curve
        std::vector<int> live;
        for (size_t i = 0; i < d.objects().size(); ++i)
            if (auto* c = dynamic_cast<CurveObject*>(&d.objects()[i]); c && c->state >= 0)
                live.push_back(c->cvCount());
        QVERIFY2(live == std::vector<int>{9}, qPrintable(QString::number(live.size())));

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        front->setFocus();
        QTest::keyClick(front, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(designBytes(d.objects()) == before);
        d.modified = false;
    }

    // Bend dragged with the mouse in a real view: a bar standing up the front view bends both
    // ends toward the drag and keeps its middle; ending the operation leaves one undo step,
    // which gives back the exact CVs, and Redo the bent ones.
    void bendDraggedInTheViewThenUndone() {
        ViewWidget* front = freshView(3201);
        Document& d = window->activeDocument()->document();
        auto bar = std::make_unique<CurveObject>();
        bar->setCvs({{0, 0, -5}, {0, 0, 0}, {0, 0, 5}});
        bar->state = objstate::kPicked;
        auto* curve = static_cast<CurveObject*>(d.objects().append(std::move(bar)));
        const std::vector<Point3> before = curve->cvs;
        front->update();
        QTest::qWait(20);

        window->runCommand(6000);  // Bend
        front->camera().applyCamera();
        const Point3 o = front->camera().project({0, 0, 0});
        const QPoint c(int(std::lround(o.x)), int(std::lround(o.y)));
        QTest::mousePress(front, Qt::LeftButton, {}, c);
        for (int dx = 10; dx <= 120; dx += 10) QTest::mouseMove(front, c + QPoint(dx, 1));
        QTest::mouseRelease(front, Qt::LeftButton, {}, c + QPoint(120, 1));
        keep(front->grabFramebuffer(), "bend");

        const std::vector<Point3> bent = curve->cvs;
        QVERIFY(bent[1] == before[1]);
        QVERIFY2(bent[0].x > 0.01f && bent[2].x > 0.01f, qPrintable(QString::number(bent[2].x)));
        QVERIFY(std::abs(bent[0].x - bent[2].x) < 1e-4f);
        QVERIFY(std::abs(bent[0].z + bent[2].z) < 1e-4f);
        // On the arc: the ends come in from their straight positions.
        QVERIFY(bent[2].z < 5.0f && bent[2].z > 4.0f);
        for (const Point3& p : bent) QCOMPARE(p.y, 0.0f);

        window->runCommand(3600);  // Pick ends the bend
        window->runCommand(57643);
        QVERIFY(curve->cvs == before);
        window->runCommand(57644);
        QVERIFY(curve->cvs == bent);
    }

    // "Shading in colour" and "Rendering" draw the design through the renderer in its
    // materials' colours (fast shading uses the layer colour), and carry the menu's radio
    // mark; dragging the camera meanwhile draws fast shading, and the full mode comes back on
    // release.
    void photoModesShowTheMaterials() {
        const fs::path materials = app->materialDirectory();
        fs::create_directories(materials);
        MaterialFile red;
        red.ambient = {40, 0, 0};
        red.diffuse = {230, 30, 30};
        red.specular = {255, 255, 255};
        red.shininess = 60;
        const std::vector<uint8_t> bytes = materialBytes(red);
        std::ofstream(materials / "Red.mtl", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

        ViewWidget* v = freshView(3200);
        DocumentWindow* doc = window->activeDocument();
        Document& design = doc->document();
        QVERIFY(insertDesignFile(design, fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").ok());
        design.objects().forEach([](ModelObject& o) { o.materialName = "Red"; });
        v->zoomAll();
        auto redShare = [](const QImage& image) {
            qint64 n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) ++n;
                }
            return double(n) / (double(image.width()) * image.height());
        };
        struct Case {
            int command, mode;
        } cases[] = {{3103, rendermode::kFastShading},
                     {3104, rendermode::kShadingInColour},
                     {3105, rendermode::kRendering}};
        for (const Case& c : cases) {
            window->runCommand(c.command);
            QCOMPARE(v->renderMode(), c.mode);
            for (int other : {3100, 3101, 3102, 3103, 3104, 3105})
                QCOMPARE(window->action(other)->isChecked(), other == c.command);
            const QImage image = v->grabFramebuffer();
            keep(image, QStringLiteral("photo_mode%1").arg(c.command));
            const double share = redShare(image);
            if (c.mode == rendermode::kFastShading)
                QVERIFY2(share < 0.001, qPrintable(QString::number(share)));
            else
                QVERIFY2(share > 0.03, qPrintable(QString::number(share)));
        }

        // A drag turns the view on the fast path, and the rendering is back after release.
        const QPoint c(v->width() / 2, v->height() / 2);
        v->setFocus();
        QTest::keyPress(v, Qt::Key_Tab);
        QTest::mousePress(v, Qt::LeftButton, {}, c);
        QTest::mouseMove(v, c + QPoint(10, 0));
        QTest::mouseMove(v, c + QPoint(20, 0));
        QVERIFY(redShare(v->grabFramebuffer()) < 0.001);
        QTest::mouseRelease(v, Qt::LeftButton, {}, c + QPoint(20, 0));
        QTest::keyRelease(v, Qt::Key_Tab);
        const QImage after = v->grabFramebuffer();
        keep(after, "photo_mode3105_after_drag");
        QVERIFY(redShare(after) > 0.03);
        window->runCommand(3101);
    }

    // The Material command chooses from the material directory's tree: it opens at the
    // current material, shows each material with its preview picture (rendered when it has
    // none stored), and gives the chosen one, named by its folder, to the picked objects.
    void materialChooserGivesTheChosenMaterial() {
        const fs::path materials = app->materialDirectory();
        MaterialFile plain;
        plain.specular = {0, 0, 0};
        for (const char* name : {"Gold.mtl", "Red.mtl", "Stones/Ruby.mtl"}) {
            plain.diffuse = name[0] == 'G' ? std::array<int32_t, 3>{220, 180, 40}
                                           : std::array<int32_t, 3>{200, 10, 40};
            fs::create_directories((materials / name).parent_path());
            const std::vector<uint8_t> bytes = materialBytes(plain);
            std::ofstream(materials / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        freshView(3200);
        Document& design = window->activeDocument()->document();
        QVERIFY(insertDesignFile(design, fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd").ok());
        design.objects().forEach([](ModelObject& o) { o.state = objstate::kPicked; });

        QStringList rootList, stonesList;
        QString startedAt;
        bool pictures = true;
        QVERIFY(withDialog<MaterialChooser>(
            "Orivanta Materials",
            [&](MaterialChooser* dlg) {
                auto names = [&] {
                    QStringList out;
                    for (int i = 0; i < dlg->materials()->count(); ++i) {
                        out << dlg->materials()->item(i)->text();
                        pictures = pictures && !dlg->materials()->item(i)->icon().isNull();
                    }
                    return out;
                };
                rootList = names();
                startedAt = QString::fromStdString(dlg->chosen());
                QTreeWidgetItem* root = dlg->folders()->topLevelItem(0);
                QTreeWidgetItem* stones = nullptr;
                for (int i = 0; root && i < root->childCount(); ++i)
                    if (root->child(i)->text(0) == "Stones") stones = root->child(i);
                if (!stones) return dlg->reject();
                dlg->folders()->setCurrentItem(stones);
                stonesList = names();
                dlg->materials()->setCurrentRow(0);
                keep(dlg->grab().toImage(), "dialog_material_chooser");
                dlg->accept();
            },
            [&] { window->runCommand(2600); }));
        QCOMPARE(rootList, (QStringList{"Gold", "Red"}));
        QCOMPARE(startedAt, QString("Gold"));
        QCOMPARE(stonesList, QStringList{"Ruby"});
        QVERIFY(pictures);
        design.objects().forEach(
            [](const ModelObject& o) { QCOMPARE(o.materialName, std::string("Stones/Ruby")); });
        QCOMPARE(app->memory.material.name, std::string("Stones/Ruby"));
    }

    // The layouts place their panes as a draughtsman expects: Top above Front, Right beside
    // Front, the 3D pane in the corner left over. A direction chosen for the pane it already
    // shows leaves that pane alone; the next layout brings the others back, and the 3D pane's
    // orientation survives all of it. The active pane carries a frame while several show.
    void layoutsPlacePanesAndComeBackFromOneView() {
        QVERIFY(window->openFile(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd"));
        DocumentWindow* doc = window->activeDocument();
        window->runCommand(3300);
        QCOMPARE(doc->views().size(), size_t(4));
        QTest::qWait(50);
        auto find = [&](int direction) -> ViewWidget* {
            for (ViewWidget* v : doc->views())
                if (v->isVisible() && v->camera().direction == direction) return v;
            return nullptr;
        };
        auto at = [&](ViewWidget* v) { return v->mapTo(doc, QPoint(0, 0)); };
        struct Case {
            int command;
            std::vector<int> directions;  // front-like, side, over, 3D (absent: -1)
        };
        const Case cases[] = {
            {3300, {1, 2, 3, 0}},
            {3301, {4, 5, 6, 0}},
            {3310, {1, 2, -1, -1}},
            {3311, {1, -1, 3, -1}},
        };
        // A turned 3D pane keeps its turn through the other layouts.
        doc->setActiveView(find(0));
        window->runCommand(3420);
        window->runCommand(3422);
        // Zoom all after a layout moves the eye; the turn is the rotation part.
        auto rotation = [](ViewWidget* v) {
            std::array<float, 9> r{};
            for (int row = 0; row < 3; ++row)
                for (int c = 0; c < 3; ++c) r[size_t(row * 3 + c)] = v->camera().viewMatrix(row, c);
            return r;
        };
        const auto turned = rotation(find(0));
        QVERIFY(turned != rotation(find(3)));
        doc->setActiveView(find(1));
        for (const Case& c : cases) {
            window->runCommand(c.command);
            QTest::qWait(30);
            const QString what = QStringLiteral("layout %1").arg(c.command);
            int shown = 0;
            for (ViewWidget* v : doc->views()) shown += v->isVisible() ? 1 : 0;
            const int wanted = int(std::count_if(c.directions.begin(), c.directions.end(),
                                                 [](int d) { return d >= 0; }));
            QVERIFY2(shown == wanted, qPrintable(what));
            ViewWidget* front = find(c.directions[0]);
            QVERIFY2(front, qPrintable(what));
            if (c.directions[1] >= 0) {  // the side view to the front's right, level with it
                ViewWidget* side = find(c.directions[1]);
                QVERIFY2(side, qPrintable(what));
                QVERIFY2(at(side).x() > at(front).x() && at(side).y() == at(front).y(),
                         qPrintable(what));
            }
            if (c.directions[2] >= 0) {  // the view from above over the front, same column
                ViewWidget* over = find(c.directions[2]);
                QVERIFY2(over, qPrintable(what));
                QVERIFY2(at(over).y() < at(front).y() && at(over).x() == at(front).x(),
                         qPrintable(what));
                if (c.directions[1] < 0)  // stacked: both take the whole width
                    QVERIFY2(over->width() == front->width() && front->width() > doc->width() - 8,
                             qPrintable(what));
            }
            if (c.directions[3] >= 0) {  // 3D in the corner above the side view
                ViewWidget* d3 = find(0);
                QVERIFY2(d3, qPrintable(what));
                QVERIFY2(at(d3).x() > at(front).x() && at(d3).y() < at(front).y(),
                         qPrintable(what));
                QVERIFY2(rotation(d3) == turned, qPrintable(what));
            }
            keep(doc->grab().toImage(), QStringLiteral("layout_%1").arg(c.command));
        }

        // Four views, the front pane active: it alone carries the frame.
        window->runCommand(3300);
        ViewWidget* front = find(1);
        doc->setActiveView(front);
        QTest::qWait(30);
        for (ViewWidget* v : doc->views()) {
            QCOMPARE(v->marked(), v == front);
            const QImage image = v->grabFramebuffer();
            const QColor edge = image.pixelColor(1, image.height() / 2);
            QCOMPARE(edge == ViewWidget::markColour(), v == front);
        }
        keep(window->grab().toImage(), "layout_active_front");

        // Front chosen again for the front pane: it shows alone, unmarked, and takes the room.
        window->runCommand(3201);
        QTest::qWait(30);
        QCOMPARE(doc->shownAlone(), front);
        for (ViewWidget* v : doc->views()) QCOMPARE(v->isVisible(), v == front);
        QVERIFY(!front->marked());
        QVERIFY(front->width() > doc->width() - 8 && front->height() > doc->height() - 8);
        keep(doc->grab().toImage(), "layout_one_view");
        // Back to four: every pane again, the 3D pane still turned.
        window->runCommand(3300);
        QTest::qWait(30);
        QVERIFY(!doc->shownAlone());
        for (ViewWidget* v : doc->views()) QVERIFY(v->isVisible());
        QVERIFY(rotation(find(0)) == turned);
        doc->document().modified = false;
    }

    // The database browser opens on Rings/Rings1 with 001 chosen, shows a picture for every
    // design (its own, or one rendered for it), and OK inserts the chosen design into the
    // active one; Cancel inserts nothing.
    void databaseBrowserShowsPreviewsAndInserts() {
        const fs::path root = home / "database";
        const fs::path rings = root / "Rings" / "Rings1";
        fs::create_directories(rings);
        fs::create_directories(root / "Pendants");
        const fs::path ring = fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd";
        fs::copy_file(ring, rings / "001.ovd", fs::copy_options::overwrite_existing);
        fs::copy_file(ring, rings / "002.ovd", fs::copy_options::overwrite_existing);
        QImage own(96, 96, QImage::Format_RGB888);
        own.fill(QColor(200, 40, 40));
        QVERIFY(own.save(QString::fromStdString((rings / "001.bmp").string()), "BMP"));
        app->config.databaseDir = root.string();
        app->previewCache = home / "previews";

        window->runCommand(57600);
        DocumentWindow* doc = window->activeDocument();
        Document& d = doc->document();
        QCOMPARE(d.objects().size(), size_t(0));
        for (bool ok : {false, true}) {
            QString folder, chosen;
            int pictures = 0, rows = 0;
            QVERIFY(withDialog<DatabaseDialog>(
                "Orivanta Database",
                [&](DatabaseDialog* dlg) {
                    QTRY_COMPARE_WITH_TIMEOUT(dlg->previewsPending(), size_t(0), 60000);
                    folder = dlg->folderTree()->currentItem()->text(0);
                    chosen = QString::fromStdString(dlg->chosenName());
                    rows = dlg->designList()->count();
                    for (int i = 0; i < rows; ++i)
                        pictures += dlg->designList()->item(i)->icon().isNull() ? 0 : 1;
                    keep(dlg->grab().toImage(), "dialog_database");
                    dlg->designList()->setCurrentRow(1);
                    if (ok)
                        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                    else
                        dlg->reject();
                },
                [&] { window->runCommand(1002); }));
            QCOMPARE(folder, QString("Rings1"));
            QCOMPARE(chosen, QString("001"));
            QCOMPARE(rows, 2);
            QCOMPARE(pictures, 2);
            QCOMPARE(d.objects().size(), ok ? size_t(2) : size_t(0));
        }
        // 002 had no picture: its render is kept for the next time.
        QVERIFY(!fs::is_empty(home / "previews"));
        // The next browser opens where the last one was accepted.
        QCOMPARE(DatabaseDialog::lastName, std::string("002"));
        d.modified = false;
    }

    // The toolbars start docked on their edges in order; a hidden one and one dragged to
    // another edge come back with "Reset Tool Bars", and the Tool Bars items show it.
    void resetToolBarsDocksThemOnTheirEdges() {
        auto bar = [&](const char* title) { return window->findChild<QToolBar*>(title); };
        struct Edge {
            Qt::ToolBarArea area;
            std::vector<const char*> bars;  // in order along the edge
        };
        const Edge edges[] = {
            {Qt::TopToolBarArea, {"General Toolbar", "View Toolbar", "File Toolbar"}},
            {Qt::LeftToolBarArea, {"Deform Toolbar", "Transform Toolbar", "Copy Toolbar"}},
            {Qt::RightToolBarArea, {"Boolean Toolbar", "Surface Toolbar", "Curve Toolbar"}},
        };
        auto check = [&](const char* when) {
            QTest::qWait(30);
            for (const Edge& e : edges) {
                QPoint last(-1, -1);
                for (const char* title : e.bars) {
                    const QString what = QStringLiteral("%1 %2").arg(when, title);
                    QToolBar* t = bar(title);
                    QVERIFY2(t && t->isVisible(), qPrintable(what));
                    QVERIFY2(window->toolBarArea(t) == e.area, qPrintable(what));
                    // Along the top edge left to right, along the sides top to bottom, on one
                    // line unless the edge is too short for them.
                    const QPoint at = t->mapTo(window.get(), QPoint(0, 0));
                    QVERIFY2(e.area == Qt::TopToolBarArea
                                 ? (at.x() > last.x() || at.y() > last.y())
                                 : (at.y() > last.y() || at.x() > last.x()),
                             qPrintable(what));
                    last = at;
                }
            }
            for (int id = 3501; id <= 3509; ++id) QVERIFY(window->action(id)->isChecked());
        };
        check("at start");
        window->runCommand(3504);  // Copy off
        QTest::qWait(30);
        QVERIFY(!bar("Copy Toolbar")->isVisible());
        QVERIFY(!window->action(3504)->isChecked());
        window->addToolBar(Qt::BottomToolBarArea, bar("Curve Toolbar"));
        window->addToolBar(Qt::TopToolBarArea, bar("Deform Toolbar"));
        window->insertToolBar(bar("General Toolbar"), bar("File Toolbar"));
        window->runCommand(3500);
        check("after reset");
    }

    // Directories: a cancelled folder chooser leaves its field, a typed folder is kept by OK
    // and dropped by Cancel.
    void directoriesDialogBrowsesForFolders() {
        const std::string database = app->config.databaseDir, material = app->config.materialDir;
        const fs::path chosen = home / "designs";
        fs::create_directories(chosen);
        for (bool ok : {false, true}) {
            QString shown, kept;
            int choosers = 0;
            QVERIFY(withDialog(
                "Orivanta Directories",
                [&](QDialog* dlg) {
                    auto* databaseEdit = dlg->findChild<QLineEdit*>("Database");
                    auto* materialEdit = dlg->findChild<QLineEdit*>("Material");
                    QVERIFY(databaseEdit && materialEdit);
                    kept = materialEdit->text();
                    // Both choosers are cancelled: the fields stay as they were.
                    const QString before = databaseEdit->text();
                    choosers = answerChoosers({{}, {}}, [&] {
                        QTest::mouseClick(dlg->findChild<QPushButton*>("Database browse"),
                                          Qt::LeftButton);
                        QTest::mouseClick(dlg->findChild<QPushButton*>("Material browse"),
                                          Qt::LeftButton);
                    });
                    QCOMPARE(databaseEdit->text(), before);
                    QCOMPARE(materialEdit->text(), kept);
                    databaseEdit->selectAll();
                    QTest::keyClicks(databaseEdit, QString::fromStdString(chosen.string()));
                    shown = databaseEdit->text();
                    keep(dlg->grab().toImage(), "dialog_directories");
                    if (ok)
                        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                    else
                        dlg->reject();
                },
                [&] { window->runCommand(1101); }));
            QCOMPARE(choosers, 2);
            QCOMPARE(fs::path(shown.toStdString()), chosen);
            QCOMPARE(app->config.databaseDir, ok ? chosen.string() : database);
            QCOMPARE(app->config.materialDir, material);
        }
        app->config.databaseDir = database;
    }

    // "New view" opens a second window on the same design. Each window keeps its own layout,
    // the turn a 3D view leaves behind is shared, a change made in either window shows at once
    // in the other, and only the design's last window asks about saving it.
    void twoWindowsOnOneDesign() {
        const fs::path file = home / "two_windows.ovd";
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "ring.ovd", file,
                      fs::copy_options::overwrite_existing);
        QVERIFY(window->openFile(file));
        QPointer<DocumentWindow> first = window->activeDocument();
        window->runCommand(3101);
        window->runCommand(57648);
        QPointer<DocumentWindow> second = window->activeDocument();
        QVERIFY(second && second != first);
        QCOMPARE(&second->document(), &first->document());
        // Numbered, so the user can tell them apart.
        QCOMPARE(first->windowTitle(), QString("two_windows.ovd:1"));
        QCOMPARE(second->windowTitle(), QString("two_windows.ovd:2"));
        auto frame = [](DocumentWindow* w) {
            return qobject_cast<QMdiSubWindow*>(w->parentWidget());
        };
        auto activate = [&](DocumentWindow* w) {
            window->mdiArea()->setActiveSubWindow(frame(w));
            QCOMPARE(window->activeDocument(), w);
        };
        // Side by side, as a designer would put them to see both.
        const QSize area = window->mdiArea()->size();
        for (DocumentWindow* w : {first.data(), second.data()}) frame(w)->showNormal();
        frame(first)->setGeometry(0, 0, area.width() / 2, area.height());
        frame(second)->setGeometry(area.width() / 2, 0, area.width() / 2, area.height());
        auto shown = [](DocumentWindow* w) {
            int n = 0;
            for (ViewWidget* v : w->views()) n += v->isVisible() ? 1 : 0;
            return n;
        };
        window->runCommand(3300);
        activate(first);
        window->runCommand(3310);
        QTest::qWait(30);
        QCOMPARE(shown(second), 4);
        QCOMPARE(shown(first), 2);
        keep(window->grab().toImage(), "two_windows_layouts");

        // The 3D pane of the second window turned and then sent to the front: the first
        // window's view sent to 3D takes up that turn; nothing else in the first moved.
        auto rotation = [](ViewWidget* v) {
            std::array<float, 9> r{};
            for (int row = 0; row < 3; ++row)
                for (int c = 0; c < 3; ++c) r[size_t(row * 3 + c)] = v->camera().viewMatrix(row, c);
            return r;
        };
        ViewWidget* firstFront = first->views()[0];
        ViewWidget* firstSide = first->views()[1];
        const auto sideBefore = rotation(firstSide);
        activate(second);
        ViewWidget* turned = nullptr;
        for (ViewWidget* v : second->views())
            if (v->camera().direction == 0) turned = v;
        QVERIFY(turned);
        second->setActiveView(turned);
        window->runCommand(3420);
        window->runCommand(3422);
        const auto turn = rotation(turned);
        window->runCommand(3201);
        activate(first);
        first->setActiveView(firstSide);
        QVERIFY(rotation(firstSide) == sideBefore);
        window->runCommand(3200);
        QVERIFY(rotation(firstSide) == turn);
        window->runCommand(3310);
        QTest::qWait(30);

        // Changes made in one window: the other's panes show them without being touched.
        auto showsTheDesign = [&](DocumentWindow* w, const char* what) {
            for (ViewWidget* v : w->views()) {
                if (!v->isVisible()) continue;
                const QImage painted = v->grabFramebuffer();
                v->requestRedraw();
                const QImage fresh = v->grabFramebuffer();
                if (painted != fresh) {
                    keep(painted, QStringLiteral("two_windows_stale_%1").arg(v->objectName()));
                    return QStringLiteral("%1: pane %2 still shows the design as it was")
                        .arg(what, v->objectName());
                }
            }
            return QString();
        };
        QTest::mouseDClick(firstFront, Qt::LeftButton, {}, QPoint(5, 5));  // let go of all
        QCOMPARE(first->document().objects()[1].state, 0);
        QCOMPARE(showsTheDesign(first, "before"), QString());
        const QImage before = firstFront->grabFramebuffer();
        activate(second);
        window->runCommand(3610);  // pick all
        QCOMPARE(showsTheDesign(first, "pick all in the other window"), QString());
        QVERIFY(firstFront->grabFramebuffer() != before);
        auto shownObjects = [&] {
            int n = 0;
            first->document().objects().forEach([&](const ModelObject& o) { n += o.visible(); });
            return n;
        };
        const int shownBefore = shownObjects();
        QVERIFY(shownBefore > 0);
        window->runCommand(2000);  // delete
        QCOMPARE(shownObjects(), 0);
        QCOMPARE(showsTheDesign(first, "delete in the other window"), QString());
        QVERIFY(first->windowTitle().endsWith('*'));
        activate(first);
        window->runCommand(57643);  // undo
        QCOMPARE(shownObjects(), shownBefore);
        QCOMPARE(showsTheDesign(second, "undo in the other window"), QString());
        QVERIFY(first->document().modified);

        // Closing one of the two windows asks nothing and leaves the design open.
        QCOMPARE(answerMessageBoxes(QMessageBox::Cancel, [&] { frame(second)->close(); }), 0);
        QVERIFY(!second);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("two_windows.ovd*"));
        QCOMPARE(shownObjects(), shownBefore);
        QVERIFY(first->document().modified);

        // Both windows closed in one go, as leaving the program does: the design is asked about
        // once, and Cancel keeps its last window open.
        activate(first);
        window->runCommand(57648);
        QPointer<DocumentWindow> third = window->activeDocument();
        QVERIFY(third && third != first);
        QCOMPARE(answerMessageBoxes(QMessageBox::Cancel,
                                    [&] {
                                        frame(first)->close();
                                        frame(third)->close();
                                    }),
                 1);
        QCOMPARE(int(!first) + int(!third), 1);
        DocumentWindow* last = first ? first.data() : third.data();
        QVERIFY(last->document().modified);
        QCOMPARE(answerMessageBoxes(QMessageBox::Discard, [&] { frame(last)->close(); }), 1);
        QCOMPARE(lastQuestion, QString("Save changes to two_windows.ovd?"));
        QVERIFY(!first && !third);
    }

    void cleanupTestCase() {
        for (QMdiSubWindow* s : window->mdiArea()->subWindowList())
            if (auto* d = qobject_cast<DocumentWindow*>(s->widget()))
                d->document().modified = false;
        window.reset();
        fs::remove_all(home);
    }
};

int main(int argc, char** argv) {
    orv::gui::useCompatibilityGl();
    // The choosers are Qt's own windows, which the tests can answer, on every desktop.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName("Velmora");
    QApplication::setApplicationName("OrivantaTest");
    GuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_test.moc"
