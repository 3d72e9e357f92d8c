#pragma once
#include <QImage>
#include <QOpenGLWidget>
#include <memory>

#include "gui/qt_canvas.h"
#include "ops/operation.h"
#include "view/shaded_cache.h"
#include "view/shaded_scene.h"
#include "view/snapping.h"
#include "view/view_camera.h"

class QPainter;

namespace orv::gui {

class DocumentWindow;

// One view of a document: a camera and a display mode. Wire modes are painted with QPainter
// over the GL surface; fast shading draws with fixed-function OpenGL.
class ViewWidget : public QOpenGLWidget, public OperationView {
    Q_OBJECT
  public:
    ViewWidget(DocumentWindow& owner, int direction, QWidget* parent = nullptr);
    ~ViewWidget() override;

    ViewCamera& camera() override { return camera_; }
    Document* document() override;
    // A pane hidden by a layout or by a view shown alone gets no feedback.
    bool obscured() const override { return !isVisible(); }
    void saveCleanScene() override;
    void restoreCleanScene() override;
    LineRenderer& overlay() override;
    void overlayDone() override;
    void redrawScene() override;
    // Wire modes repaint the area of the kept window image, clipped to it.
    bool redrawArea(const PixelRect& area) override;
    // Marks the scene for a full redraw at the next paint.
    void requestRedraw();
    // The depth of the last fast-shading pass as window depths, for points on the surface
    // under the pointer; empty (no function) outside fast shading and while no capture is
    // requested.
    DepthImage depthImage() const;
    // Reading the depth back costs about as much as drawing the scene, so fast shading
    // captures it only while point picking on the shaded surface asks for it.
    void requestDepthCapture(bool on);
    DocumentWindow& owner() { return owner_; }
    void setRenderMode(int mode);
    int renderMode() const { return camera_.renderMode; }
    // Frames every shown object of the document.
    void zoomAll();
    // The active pane of a layout is framed so the user sees where commands go.
    void setMarked(bool marked);
    bool marked() const { return marked_; }
    static QColor markColour();

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // Tab is caught here, before the focus chain would take it for moving the focus.
    bool event(QEvent* e) override;

  public:
    // Tab going down or up over this view: drives the camera while held.
    void tabKey(bool down);

  protected:
  private:
    // Camera gestures first; what they leave goes to the running operation.
    void deliver(const MouseEvent& e, PointerEvent::Kind kind);
    // The whole scene, or only `area` of it.
    void renderWire(QImage& target, const PixelRect* area = nullptr);
    // The photo modes' picture at the view's size, rendered again only when the scene, the
    // size or the mode changed since the last one.
    const QImage& photoPicture(int mode);
    MouseEvent eventFrom(QMouseEvent* e, MouseEvent::Type type) const;

    DocumentWindow& owner_;
    ViewCamera camera_;
    // What the window shows in wire modes, and the same without operation feedback.
    QImage windowImage_, cleanScene_;
    std::vector<float> depth_;  // rows from the bottom, as GL reads them
    int depthWidth_ = 0, depthHeight_ = 0;
    ShadingSetup lastShading_;
    bool sceneDirty_ = true;
    QImage photo_;
    int photoMode_ = -1;
    bool photoDirty_ = true;
    // A camera gesture is being dragged: the photo modes show fast shading meanwhile.
    bool dragging_ = false;
    // Fast shading's triangles, kept while the design does not change, and their copy in the
    // view's GL context.
    ShadedSceneCache shadedCache_;
    GlShadedSink shadedGl_;
    bool captureDepth_ = false;
    // The GL context goes (the widget moved to another window, or closes): its buffers go
    // with it, freed while it is still current.
    void releaseGl();
    std::unique_ptr<class ImageCanvas> overlayCanvas_;
    std::unique_ptr<LineRenderer> overlayRenderer_;
    double lastRedrawMs_ = 0;
    // The mouse help is shown over the view until the next redraw of the scene.
    bool helpBox_ = false;
    void paintHelpBox(QPainter& painter);
    bool marked_ = false;
    void paintMark(QPainter& painter);

  public:
    // Wall time of the last full redraw, for the status line and the benchmark.
    double lastRedrawMs() const { return lastRedrawMs_; }
};

}  // namespace orv::gui
