/*
 * Paints each toolbar icon at run time onto a transparent pixmap 32 pixels square. commandIcon
 * sets up an antialiased painter and hands it to draw. draw sets a dark blue, round-capped pen and
 * picks a glyph by command: simple shapes, arrows, the shared S-curve, or letters through label. A
 * pen, brush or font change made in a case lasts only for that icon, because each call gets a
 * fresh painter. A command without its own case shows the last two digits of its number.
 */
#include "gui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace orv::gui {

namespace {

// Side of the square icon in pixels; label centres its text within the whole square.
constexpr int kSize = 32;

// Draws the shaft, then the head at `to`. A line pointing back from the tip is copied twice, each
// copy cut to 7 pixels and turned 30 degrees one way or the other, giving two strokes that meet at
// the tip.
void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l, b = l;
    a.setLength(7);
    b.setLength(7);
    a.setAngle(l.angle() + 30);
    b.setAngle(l.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
}

// Leaves a bold font of px pixels set on the painter for the rest of the icon.
void label(QPainter& p, const QString& text, int px = 13) {
    QFont f = p.font();
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

// An S-shaped cubic from the lower left (4,24) to the upper right (28,8), shared by the curve,
// copy, pipe and rail glyphs.
void curve(QPainter& p) {
    QPainterPath path(QPointF(4, 24));
    path.cubicTo(10, 2, 22, 30, 28, 8);
    p.drawPath(path);
}

void draw(QPainter& p, CommandId c) {
    using C = CommandId;
    QPen pen(QColor(30, 50, 90), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    switch (c) {
        case C::New:
            p.drawRect(8, 4, 16, 24);
            return;
        case C::Open:
            p.drawRect(5, 10, 22, 16);
            p.drawLine(5, 10, 12, 5);
            p.drawLine(12, 5, 27, 5);
            return;
        case C::Save:
            p.drawRect(5, 5, 22, 22);
            // fillRect takes the pen colour, so the solid block matches the outline.
            p.fillRect(10, 5, 12, 8, p.pen().color());
            return;
        case C::ContextHelp:
            label(p, "?", 20);
            return;
        case C::Undo:
            arrow(p, {24, 20}, {8, 12});
            return;
        case C::Redo:
            arrow(p, {8, 20}, {24, 12});
            return;
        case C::Pick:
            arrow(p, {24, 26}, {8, 8});
            return;
        case C::FineSnap:
            // Five dots on the diagonal, at 8, 12, 16, 20 and 24.
            for (int i = 8; i <= 24; i += 4) p.drawPoint(i, i);
            label(p, "·", 8);
            return;
        case C::QuickWire:
            p.drawLine(4, 16, 28, 16);
            p.drawLine(16, 4, 16, 28);
            return;
        case C::NormalWire:
            p.drawEllipse(6, 6, 20, 20);
            p.drawLine(16, 6, 16, 26);
            return;
        case C::MeshWire:
            // i runs 6, 11, 16, 21 and 26: five lines each way, making a 4-by-4 grid of cells.
            for (int i = 6; i <= 26; i += 5) {
                p.drawLine(6, i, 26, i);
                p.drawLine(i, 6, i, 26);
            }
            return;
        case C::FastShading:
            // The brush fills the ellipse; only its colour sets this glyph apart from
            // ShadingInColour.
            p.setBrush(QColor(120, 140, 180));
            p.drawEllipse(6, 6, 20, 20);
            return;
        case C::ShadingInColour:
            p.setBrush(QColor(220, 180, 60));
            p.drawEllipse(6, 6, 20, 20);
            return;
        case C::Rendering: {
            // The gradient's centre (12,12) sits up and left of the disc's centre (16,16), so the
            // white highlight falls upper left and fades to gold at radius 16.
            QRadialGradient g(12, 12, 16);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, QColor(200, 150, 40));
            p.setBrush(g);
            p.drawEllipse(6, 6, 20, 20);
            return;
        }
        case C::ThreeDView:
            label(p, "3D");
            return;
        case C::FrontView:
            label(p, "F");
            return;
        case C::RightView:
            label(p, "R");
            return;
        case C::TopView:
            label(p, "T");
            return;
        case C::BackView:
            label(p, "Bk");
            return;
        case C::LeftView:
            label(p, "L");
            return;
        case C::BottomView:
            label(p, "Bt");
            return;
        case C::FrontAndRight:
            p.drawRect(4, 8, 11, 16);
            p.drawRect(17, 8, 11, 16);
            return;
        case C::FrontAndTop:
            p.drawRect(8, 4, 16, 11);
            p.drawRect(8, 17, 16, 11);
            return;
        // Both four-view layouts share the grid; the back one adds a small "b".
        case C::FourViewsFront:
        case C::FourViewsBack:
            p.drawRect(4, 4, 11, 11);
            p.drawRect(17, 4, 11, 11);
            p.drawRect(4, 17, 11, 11);
            p.drawRect(17, 17, 11, 11);
            if (c == C::FourViewsBack) label(p, "b", 10);
            return;
        case C::PanUp:
            arrow(p, {16, 26}, {16, 6});
            return;
        case C::PanDown:
            arrow(p, {16, 6}, {16, 26});
            return;
        case C::PanLeft:
            arrow(p, {26, 16}, {6, 16});
            return;
        case C::PanRight:
            arrow(p, {6, 16}, {26, 16});
            return;
        case C::ZoomIn:
            p.drawEllipse(5, 5, 16, 16);
            p.drawLine(20, 20, 28, 28);
            p.drawLine(9, 13, 17, 13);
            p.drawLine(13, 9, 13, 17);
            return;
        case C::ZoomOut:
            p.drawEllipse(5, 5, 16, 16);
            p.drawLine(20, 20, 28, 28);
            p.drawLine(9, 13, 17, 13);
            return;
        case C::ZoomBox:
            // Replaces the pen with a dashed one, 2 pixels wide, in the same colour.
            p.setPen(QPen(p.pen().color(), 2, Qt::DashLine));
            p.drawRect(5, 8, 22, 16);
            return;
        case C::ZoomAll:
            p.drawRect(4, 4, 24, 24);
            arrow(p, {16, 16}, {6, 6});
            arrow(p, {16, 16}, {26, 26});
            return;
        case C::ZoomOneToOne:
            label(p, "1:1", 11);
            return;
        case C::FlipUp:
        case C::FlipDown:
        case C::FlipLeft:
        case C::FlipRight: {
            p.drawEllipse(6, 6, 20, 20);
            // Indexed by c − FlipUp, so FlipUp, FlipDown, FlipLeft and FlipRight must be
            // consecutive in that order. For example, FlipLeft picks (4,16), an arrow to the left
            // edge.
            QPointF tips[] = {{16, 4}, {16, 28}, {4, 16}, {28, 16}};
            arrow(p, {16, 16}, tips[toInt(c) - toInt(C::FlipUp)]);
            return;
        }
        case C::RollLeft:
        case C::RollRight: {
            // Qt gives arc angles in sixteenths of a degree: this arc starts at 30° and sweeps
            // 270°, leaving a 90° opening.
            p.drawArc(6, 6, 20, 20, 30 * 16, 270 * 16);
            arrow(p, {16, 16}, c == C::RollLeft ? QPointF(6, 10) : QPointF(26, 10));
            return;
        }
        case C::ResetView:
            label(p, "↺", 20);
            return;
        case C::CutPaste:
            label(p, "✂", 18);
            return;
        case C::CopyVerticalMirror:
        case C::CurveVerticalMirror:
            curve(p);
            p.drawLine(16, 2, 16, 30);
            return;
        case C::CopyHorizontalMirror:
        case C::CurveHorizontalMirror:
            curve(p);
            p.drawLine(2, 16, 30, 16);
            return;
        case C::CopyRevolve180:
        case C::CurveRevolve180:
            curve(p);
            label(p, "180", 9);
            return;
        case C::CopyCycle:
        case C::CurveCycle:
            p.drawEllipse(6, 6, 20, 20);
            p.drawLine(16, 2, 16, 30);
            p.drawLine(2, 16, 30, 16);
            return;
        case C::CopyExtend:
        case C::CurveExtend:
            p.drawRect(4, 14, 8, 8);
            p.drawRect(20, 10, 8, 8);
            arrow(p, {12, 18}, {20, 14});
            return;
        case C::CopyRevolve:
        case C::CurveRevolve:
            // The three-quarter arc starts at 0°, at (28,16), where the short arrow points down.
            p.drawArc(4, 4, 24, 24, 0, 270 * 16);
            arrow(p, {28, 16}, {28, 20});
            return;
        case C::Move:
            arrow(p, {16, 16}, {16, 3});
            arrow(p, {16, 16}, {16, 29});
            arrow(p, {16, 16}, {3, 16});
            arrow(p, {16, 16}, {29, 16});
            return;
        case C::Size:
            p.drawRect(4, 14, 10, 10);
            p.drawRect(4, 4, 24, 24);
            return;
        case C::Flip:
            p.drawEllipse(10, 4, 12, 24);
            arrow(p, {16, 4}, {22, 6});
            return;
        case C::Roll:
            p.drawEllipse(4, 4, 24, 24);
            arrow(p, {26, 10}, {22, 5});
            return;
        case C::ObjectAxis:
            p.drawLine(6, 26, 26, 26);
            p.drawLine(6, 26, 6, 6);
            p.drawLine(6, 26, 18, 14);
            return;
        case C::CurveSimple:
            curve(p);
            return;
        case C::Circle:
            p.drawEllipse(5, 5, 22, 22);
            return;
        case C::CloseCurve:
            p.drawEllipse(6, 8, 20, 16);
            return;
        case C::OpenCurve:
            // Sweeping 300° from 30° leaves the ellipse open on its right, between 330° and 30°.
            p.drawArc(6, 8, 20, 16, 30 * 16, 300 * 16);
            return;
        case C::ExtendSurface:
            p.drawRect(6, 10, 14, 14);
            p.drawLine(6, 10, 12, 4);
            p.drawLine(20, 10, 26, 4);
            p.drawLine(12, 4, 26, 4);
            p.drawLine(26, 4, 26, 18);
            p.drawLine(26, 18, 20, 24);
            return;
        case C::VerticalRevolve:
            p.drawEllipse(4, 10, 24, 12);
            p.drawLine(16, 2, 16, 30);
            return;
        case C::HorizontalRevolve:
            p.drawEllipse(10, 4, 12, 24);
            p.drawLine(2, 16, 30, 16);
            return;
        case C::Loft:
            p.drawArc(4, 4, 24, 8, 0, 180 * 16);
            p.drawArc(4, 20, 24, 8, 0, 180 * 16);
            p.drawLine(4, 8, 4, 24);
            p.drawLine(28, 8, 28, 24);
            return;
        case C::Pipe:
            // A round-capped pen 6 pixels wide makes the curve read as a tube.
            p.setPen(QPen(p.pen().color(), 6, Qt::SolidLine, Qt::RoundCap));
            curve(p);
            return;
        case C::Rail:
            curve(p);
            p.drawLine(4, 28, 28, 28);
            return;
        case C::Union:
            p.drawEllipse(4, 8, 16, 16);
            p.drawEllipse(12, 8, 16, 16);
            return;
        case C::Intersect:
            p.setBrush(QColor(120, 140, 180));
            p.drawEllipse(4, 8, 16, 16);
            p.drawEllipse(12, 8, 16, 16);
            return;
        case C::Subtract:
            p.setBrush(QColor(120, 140, 180));
            p.drawEllipse(4, 8, 16, 16);
            // The white fill of the second circle covers the overlap, leaving the first circle
            // minus the second.
            p.setBrush(Qt::white);
            p.drawEllipse(12, 8, 16, 16);
            return;
        case C::DisBoolean:
            p.drawEllipse(2, 8, 14, 14);
            p.drawEllipse(16, 8, 14, 14);
            return;
        // The deforms and the mappings by their initials.
        case C::Bend:
            label(p, "B", 11);
            return;
        case C::BendTwoSides:
            label(p, "B2", 11);
            return;
        case C::Taper:
            label(p, "T", 11);
            return;
        case C::TaperTwoSides:
            label(p, "T2", 11);
            return;
        case C::ScaledTaper:
            label(p, "ST", 11);
            return;
        case C::ScaledTaperTwoSides:
            label(p, "S2", 11);
            return;
        case C::Skew:
            label(p, "Sk", 11);
            return;
        case C::SkewTwoSides:
            label(p, "Sk2", 11);
            return;
        case C::Twist:
            label(p, "Tw", 11);
            return;
        case C::SkewTwist:
            label(p, "STw", 11);
            return;
        case C::Whirl:
            label(p, "W", 11);
            return;
        case C::UvMap:
            label(p, "UV", 11);
            return;
        case C::ProjMap:
            label(p, "PM", 11);
            return;
        default:
            break;
    }
    // For example, a command numbered 1234 shows "34" in a 10-pixel label.
    label(p, QString::number(toInt(c) % 100), 10);
}

}  // namespace

QIcon commandIcon(CommandId command) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, command);
    // end() finishes painting before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

}  // namespace orv::gui
