/*
 * Shows one view of the document in a GL widget and routes its mouse and key input first to the
 * camera, then to the running interaction. Wire modes (render modes below kFastShading) render
 * into the off-screen windowImage_, which paintGL copies to the screen. Interactions draw feedback
 * onto that image through overlay() and overlayDone(), and use saveCleanScene/restoreCleanScene to
 * take it off again. Shading modes draw straight to the GL surface on each paint, optionally
 * reading back depth. sceneDirty_ and photoDirty_ mark when the scene image and the cached photo
 * picture must be rebuilt; requestRedraw sets both and schedules a paint.
 */
#include "gui/view_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QWheelEvent>
#include <chrono>
#include <optional>

#include "app/render_commands.h"
#include "gui/app_context.h"
#include "gui/document_window.h"
#include "gui/qt_canvas.h"
#include "output/triangulate.h"
#include "view/view_drawing.h"

namespace orv::gui {

// Feedback lines painted straight onto the window image; the painter stays open for one
// overlay refresh.
class ImageCanvas final : public LineCanvas {
  public:
    explicit ImageCanvas(QImage& image) : image_(image) {}
    // The colour is kept so that a painter opened later can be given it again.
    void setPen(uint32_t colour) override {
        pen_ = colour;
        canvas().setPen(colour);
    }
    void moveTo(int x, int y) override { canvas().moveTo(x, y); }
    void lineTo(int x, int y) override { canvas().lineTo(x, y); }
    void fillRect(int l, int t, int r, int b, uint32_t c) override {
        canvas().fillRect(l, t, r, b, c);
    }
    void polyline(const PixelPoint* points, size_t n) override { canvas().polyline(points, n); }
    // The QtCanvas goes first because it refers to the painter. Ending the painter also flushes it
    // before windowImage_ is copied, replaced or shown.
    void close() {
        qt_.reset();
        painter_.reset();
    }

  private:
    QtCanvas& canvas() {
        if (!painter_) {
            // The painter opens on the first drawing call, so an overlay refresh that draws
            // nothing leaves the image untouched.
            painter_ = std::make_unique<QPainter>(&image_);
            qt_ = std::make_unique<QtCanvas>(*painter_);
            // The renderer sends a pen only when it changes, so a painter opened for the next
            // piece of feedback must start with the last one (a new painter's pen is black).
            if (pen_) qt_->setPen(*pen_);
        }
        return *qt_;
    }
    QImage& image_;
    std::optional<uint32_t> pen_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QtCanvas> qt_;
};

namespace {

// Caps in fast shading use the same triangulator as the mesh exports.
CapTriangulator meshTriangulator() {
    return [](std::span<const Point3> outer, std::span<const PointArray> holes) {
        return triangulatePolygon(outer, holes);
    };
}

// Wire modes are the ones drawn into windowImage_; the rest shade on the GL surface.
bool wireMode(int mode) {
    return mode < rendermode::kFastShading;
}

}  // namespace

ViewWidget::ViewWidget(DocumentWindow& owner, int direction, QWidget* parent)
    : QOpenGLWidget(parent), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(120, 90);
    camera_.resetView(direction);
    camera_.direction = direction;
    // The canvas holds windowImage_ by reference; later assignments replace the image's contents
    // but not the member, so the canvas stays bound to it.
    overlayCanvas_ = std::make_unique<ImageCanvas>(windowImage_);
    overlayRenderer_ = std::make_unique<LineRenderer>(*overlayCanvas_);
}

ViewWidget::~ViewWidget() {
    if (Interaction* i = owner_.app().interaction) i->viewClosed(*this);
    // The buffers are released while the context still exists.
    releaseGl();
    // The base class destroys the context; this part of the object is gone by then.
    if (QOpenGLContext* c = context()) disconnect(c, nullptr, this, nullptr);
}

void ViewWidget::releaseGl() {
    if (!context()) return;
    // The context has to be current for the buffer deletions to reach it.
    makeCurrent();
    shadedGl_.releaseBuffers();
    doneCurrent();
}

void ViewWidget::requestDepthCapture(bool on) {
    if (captureDepth_ == on) return;
    captureDepth_ = on;
    // Depth from an earlier paint is dropped once nobody asks for it.
    if (!on) depth_.clear();
    requestRedraw();
}

Document* ViewWidget::document() {
    return &owner_.document();
}

void ViewWidget::setRenderMode(int mode) {
    if (camera_.renderMode == mode) return;
    camera_.renderMode = mode;
    requestRedraw();
}

void ViewWidget::requestRedraw() {
    sceneDirty_ = true;
    photoDirty_ = true;
    update();
}

const QImage& ViewWidget::photoPicture(int mode) {
    // The cached picture is reused only when nothing changed, the mode is the same and the widget
    // kept its size; resizeGL leaves photoDirty_ alone because this size check covers it.
    if (!photoDirty_ && photoMode_ == mode && photo_.size() == size()) return photo_;
    AppContext& app = owner_.app();
    ViewPictureSettings v;
    v.width = width();
    v.height = height();
    v.mode = mode;
    v.background = app.display.colours.back;
    if (app.showBackground && !app.backgroundImage.isNull()) {
        // The image is converted to 3-byte pixels and copied row by row because Qt pads scan lines
        // to 4 bytes. A 5-pixel row holds 15 bytes of colour in a 16-byte line.
        const QImage rgb = app.backgroundImage.convertToFormat(QImage::Format_RGB888);
        auto image = std::make_shared<RgbImage>();
        image->width = rgb.width();
        image->height = rgb.height();
        image->rgb.reserve(size_t(rgb.width()) * size_t(rgb.height()) * 3);
        for (int y = 0; y < rgb.height(); ++y) {
            const uchar* line = rgb.constScanLine(y);
            image->rgb.insert(image->rgb.end(), line, line + size_t(rgb.width()) * 3);
        }
        v.backgroundImage = std::move(image);
    }
    for (int l = 0; l < kLayerCount; ++l) v.layerOn[size_t(l)] = app.layers.visible(l);
    MaterialLibrary materials(app.materialDirectory());
    const RenderCamera camera{camera_.viewMatrix, camera_.halfHeight, camera_.zoom};
    auto picture = renderViewPicture(owner_.document().objects(), camera, v, materials);
    if (picture.ok()) {
        // A QImage made over picture's buffer does not own it, and that buffer ends with this
        // function, so copy() takes the pixels.
        photo_ = QImage(picture->rgb.data(), picture->width, picture->height, picture->width * 3,
                        QImage::Format_RGB888)
                     .copy();
    } else {
        // Nothing to show (another output holds the evaluator, or it failed): the background.
        photo_ = QImage(size(), QImage::Format_RGB32);
        const uint32_t c = app.display.colours.back;
        // The packed colour has red in the low byte: 0x00FF8000 gives red 0x00, green 0x80 and
        // blue 0xFF.
        photo_.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    photoMode_ = mode;
    photoDirty_ = false;
    return photo_;
}

void ViewWidget::saveCleanScene() {
    cleanScene_ = windowImage_.copy();
}

void ViewWidget::restoreCleanScene() {
    // The painter ends before the image is replaced. A saved scene from before a resize is not put
    // back.
    overlayCanvas_->close();
    if (cleanScene_.size() == windowImage_.size()) windowImage_ = cleanScene_.copy();
}

LineRenderer& ViewWidget::overlay() {
    AppContext& app = owner_.app();
    // Colours and layers are set on each call, since the display settings can change between
    // operations.
    overlayRenderer_->setColours(app.display.colours);
    overlayRenderer_->setLayers(&app.layers);
    return *overlayRenderer_;
}

void ViewWidget::overlayDone() {
    overlayCanvas_->close();
    update();
}

void ViewWidget::renderWire(QImage& target, const PixelRect* area) {
    AppContext& app = owner_.app();
    RedrawOptions options;
    options.settings = app.display;
    options.layers = &app.layers;
    options.triangulate = meshTriangulator();
    QPainter image(&target);
    if (app.showBackground && !app.backgroundImage.isNull()) {
        // The hook captures the painter and app by reference; it is called only inside redrawView
        // below, while both still exist.
        options.hooks.background = [&](LineRenderer&, const PixelRect&) {
            image.drawImage(QRect(0, 0, width(), height()), app.backgroundImage);
        };
    }
    QtCanvas canvas(image);
    LineRenderer renderer(canvas, app.display.colours, &app.layers);
    if (area) {
        // Objects crossing the edge are drawn whole; outside the area the pixels stay.
        image.setClipRect(
            QRect(QPoint(area->left, area->top), QPoint(area->right - 1, area->bottom - 1)));
        // Only the area is marked, so redrawView draws just the objects that reach it.
        camera_.clearDirty();
        camera_.markDirty(area->left, area->top, area->right, area->bottom);
    } else {
        camera_.markAllDirty();
    }
    orv::redrawView(camera_, owner_.document().objects(), renderer, options);
    if (app.viewOverlay) app.viewOverlay(renderer);
}

void ViewWidget::redrawScene() {
    overlayCanvas_->close();
    camera_.setSize(width(), height());
    // The image is reallocated only on a size change; in shading modes it is left undrawn.
    if (windowImage_.size() != size()) windowImage_ = QImage(size(), QImage::Format_RGB32);
    if (wireMode(camera_.renderMode)) renderWire(windowImage_);
}

bool ViewWidget::redrawArea(const PixelRect& area) {
    // False tells the caller to repaint fully. A partial redraw is only valid over an image that
    // is current and the right size.
    if (!wireMode(camera_.renderMode) || sceneDirty_ || windowImage_.size() != size()) return false;
    overlayCanvas_->close();
    camera_.setSize(width(), height());
    renderWire(windowImage_, &area);
    return true;
}

void ViewWidget::initializeGL() {
    // A new context (the first, or after the widget changed windows) holds none of the old
    // buffers.
    shadedGl_.forgetBuffers();
    // Buffers are released when the context is destroyed, in addition to when the widget is.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &ViewWidget::releaseGl);
}

void ViewWidget::resizeGL(int w, int h) {
    camera_.setSize(w, h);
    // The next paint rebuilds the scene image at the new size.
    sceneDirty_ = true;
}

void ViewWidget::paintGL() {
    const auto start = std::chrono::steady_clock::now();
    camera_.setSize(width(), height());
    AppContext& app = owner_.app();
    if (!wireMode(camera_.renderMode)) {
        // Shading fills the GL surface; the wire overlay is painted over it.
        RedrawOptions options;
        options.settings = app.display;
        options.layers = &app.layers;
        options.triangulate = meshTriangulator();
        QPainter painter(this);
        QtCanvas canvas(painter);
        LineRenderer renderer(canvas, app.display.colours, &app.layers);
        GlShadedSink& sink = shadedGl_;
        // Depth is collected only while requestDepthCapture(true) is in force.
        sink.depthOut = captureDepth_ ? &depth_ : nullptr;
        // These hooks capture the painter by reference, which is why they are cleared once
        // redrawView returns.
        sink.beginNative = [&] { painter.beginNativePainting(); };
        sink.endNative = [&] { painter.endNativePainting(); };
        sink.sceneGeneration = [this] { return shadedCache_.rebuilds(); };
        options.hooks.shading = &sink;
        options.shadedCache = &shadedCache_;
        options.hooks.photo = [&](int mode) { painter.drawImage(0, 0, photoPicture(mode)); };
        // While the camera is being dragged, the plan takes the fast path.
        options.plan = planRedraw(camera_, dragging_, false);
        camera_.markAllDirty();
        orv::redrawView(camera_, owner_.document().objects(), renderer, options);
        // The painter the hooks reach ends with this paint.
        sink.beginNative = sink.endNative = nullptr;
        lastShading_ = shadingSetup(camera_, app.display.colours);
        // The GL surface may be scaled on high-density screens; depth rows follow it.
        depthWidth_ = lastShading_.width;
        // depthImage() uses these to index the depth buffer and to reject one of another size.
        depthHeight_ = lastShading_.height;
        sceneDirty_ = false;
        if (helpBox_) paintHelpBox(painter);
        paintMark(painter);
        // The clock stops when the picture is drawn, not when GL has only queued the work;
        // the window needs the finished picture next anyway.
        painter.end();
        context()->functions()->glFinish();
    } else {
        // Wire modes produce no depth, so depthImage() returns an empty result for them.
        depth_.clear();
        if (sceneDirty_ || windowImage_.size() != size()) {
            sceneDirty_ = false;
            // The interaction redraws the scene and puts the running operation's feedback
            // back over it.
            if (Interaction* i = app.interaction) {
                i->redrawView(*this);
            } else {
                redrawScene();
            }
        }
        QPainter painter(this);
        painter.drawImage(0, 0, windowImage_);
        if (helpBox_) paintHelpBox(painter);
        paintMark(painter);
    }
    // The time covers the whole paint: drawing, help box, mark and, when shading, the GL finish.
    lastRedrawMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

DepthImage ViewWidget::depthImage() const {
    DepthImage d;
    // An empty or mismatched buffer, for example after a resize, yields a default DepthImage.
    if (depth_.empty() || depth_.size() != size_t(depthWidth_) * size_t(depthHeight_)) return d;
    d.width = depthWidth_;
    d.height = depthHeight_;
    d.windowDepth = [this](int column, int row) {
        // GL counts rows from the bottom.
        float raw = depth_[size_t(depthHeight_ - 1 - row) * size_t(depthWidth_) + size_t(column)];
        return lastShading_.windowDepth(raw);
    };
    return d;
}

void ViewWidget::setMarked(bool marked) {
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

QColor ViewWidget::markColour() {
    return QColor(0, 96, 208);
}

// Painted over the picture, not into the window image, so feedback and picking never see it.
void ViewWidget::paintMark(QPainter& painter) {
    if (!marked_) return;
    // Four 3-pixel strips frame the widget along its edges.
    constexpr int kWidth = 3;
    const QColor c = markColour();
    painter.fillRect(0, 0, width(), kWidth, c);
    painter.fillRect(0, height() - kWidth, width(), kWidth, c);
    painter.fillRect(0, 0, kWidth, height(), c);
    painter.fillRect(width() - kWidth, 0, kWidth, height(), c);
}

void ViewWidget::zoomAll() {
    camera_.setSize(width(), height());
    orv::zoomAll(camera_, owner_.document().objects(),
                 {[this](int l) { return owner_.app().layers.visible(l); }, {}});
    requestRedraw();
}

namespace {

MouseEvent cameraEvent(QMouseEvent* e, MouseEvent::Type type) {
    MouseEvent m;
    m.type = type;
    // Any button other than the right one is reported as 0.
    m.button = e->button() == Qt::RightButton ? 1 : 0;
    m.x = static_cast<int>(e->position().x());
    m.y = static_cast<int>(e->position().y());
    m.shift = e->modifiers() & Qt::ShiftModifier;
    m.ctrl = e->modifiers() & Qt::ControlModifier;
    // Held buttons as bits: left 1, right 2, both 3.
    m.buttonsHeld =
        (e->buttons() & Qt::LeftButton ? 1 : 0) | (e->buttons() & Qt::RightButton ? 2 : 0);
    return m;
}

}  // namespace

void ViewWidget::deliver(const MouseEvent& e, PointerEvent::Kind kind) {
    AppContext& app = owner_.app();
    // The camera sees every event first and may consume it.
    ViewResponse r = handleCameraInput(camera_, app.camera, e);
    // Dragging the camera redraws on the fast path; the full mode comes back on release.
    const bool wasDragging = dragging_;
    // A drag lasts only while the camera calls the input interactive and a button is held. The
    // release that ends it forces a full redraw.
    dragging_ = r.interactive && e.buttonsHeld != 0;
    if (wasDragging && !dragging_) r.redraw = true;
    // A caption change repaints every view of the window.
    if (r.captionChanged) owner_.redrawAll();
    if (r.redraw) {
        // Any redraw takes the help box away.
        helpBox_ = false;
        requestRedraw();
    }
    if (r.showHelpBox) {
        helpBox_ = true;
        update();
    }
    if (r.consumed || !app.interaction) return;
    // Key and wheel events belong to the camera only; the interaction gets presses, moves and
    // releases.
    if (e.type == MouseEvent::KeyDown || e.type == MouseEvent::KeyUp || e.type == MouseEvent::Wheel)
        return;
    PointerEvent p;
    p.kind = kind;
    p.button = e.button;
    p.x = e.x;
    p.y = e.y;
    p.shift = e.shift;
    p.ctrl = e.ctrl;
    // The interaction is told which view the event came from before it handles it.
    app.interaction->setCurrentView(this);
    // afterPointer runs only when the interaction reports that it handled the event.
    if (app.interaction->pointer(*this, p) && app.afterPointer) app.afterPointer();
}

void ViewWidget::mousePressEvent(QMouseEvent* e) {
    owner_.setActiveView(this);
    // The pressed view becomes active before the event is handled.
    deliver(cameraEvent(e, MouseEvent::ButtonDown), PointerEvent::Down);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    deliver(cameraEvent(e, MouseEvent::ButtonUp), PointerEvent::Up);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* e) {
    deliver(cameraEvent(e, MouseEvent::Move), PointerEvent::Move);
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // The camera treats a double click as a press; the interaction gets it as DoubleClick.
    deliver(cameraEvent(e, MouseEvent::ButtonDown), PointerEvent::DoubleClick);
}

void ViewWidget::wheelEvent(QWheelEvent* e) {
    MouseEvent m;
    m.type = MouseEvent::Wheel;
    m.x = static_cast<int>(e->position().x());
    m.y = static_cast<int>(e->position().y());
    m.wheelDelta = e->angleDelta().y();
    m.ctrl = e->modifiers() & Qt::ControlModifier;
    m.shift = e->modifiers() & Qt::ShiftModifier;
    deliver(m, PointerEvent::Move);
}

void ViewWidget::tabKey(bool down) {
    MouseEvent m;
    m.type = down ? MouseEvent::KeyDown : MouseEvent::KeyUp;
    m.key = kKeyTab;
    // The pointer kind is unused here, since key events stop in deliver before reaching the
    // interaction.
    deliver(m, PointerEvent::Move);
}

bool ViewWidget::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab is caught in event() because QWidget otherwise uses it to move focus before
        // keyPressEvent runs. It is caught only with no modifier other than keypad. Auto-repeats
        // are skipped, so the camera sees one down and one up, and both are consumed.
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & ~Qt::KeypadModifier)) {
            if (!k->isAutoRepeat()) tabKey(e->type() == QEvent::KeyPress);
            return true;
        }
    }
    return QOpenGLWidget::event(e);
}

void ViewWidget::keyPressEvent(QKeyEvent* e) {
    QOpenGLWidget::keyPressEvent(e);
}

void ViewWidget::keyReleaseEvent(QKeyEvent* e) {
    QOpenGLWidget::keyReleaseEvent(e);
}

void ViewWidget::paintHelpBox(QPainter& painter) {
    const MouseHelpBox box = mouseHelpBox();
    auto colour = [](int packed) {
        // Same packing as the background colour: red in the low byte.
        return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
    };
    painter.fillRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)),
                     colour(box.fillColour));
    QFont font(QString::fromUtf8(box.font.data(), int(box.font.size())));
    font.setStyleHint(QFont::TypeWriter);
    // A pixel size keeps the text matching the box's pixel layout.
    font.setPixelSize(box.fontHeight);
    painter.setFont(font);
    painter.setPen(colour(box.textColour));
    const QFontMetrics metrics(font);
    for (const auto& line : box.lines)
        painter.drawText(
            line.x, line.y + metrics.ascent(),
            QString::fromUtf8(std::string(owner_.app().strings.text(line.uiString)).c_str()));
}

void ViewWidget::focusInEvent(QFocusEvent* e) {
    // Keyboard focus makes this the active view too, as a click does.
    owner_.setActiveView(this);
    QOpenGLWidget::focusInEvent(e);
}

}  // namespace orv::gui
