/*
 * Each accessor hands a drawing lambda to one shared painter, which prepares the canvas and frame,
 * runs the lambda and returns the finished image. The result is kept in a function-local static,
 * so the first call paints and later calls return a reference to the same image.
 */
#include "dispersion/ModelIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

constexpr int ModelIconSize = 32;

QImage PaintModelIcon(const std::function<void(QPainter&)>& paint)
{
    QImage image(ModelIconSize, ModelIconSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    // An outline drawn with a one-pixel pen covers one pixel more than its width and height, so 31
    // makes the frame end on pixel 31, the last one of the image.
    painter.drawRect(0, 0, ModelIconSize - 1, ModelIconSize - 1);
    paint(painter);
    return image;
}

// Three curved paths between the left point and the right edge.
void DrawFan(QPainter& painter, QPointF at, const QColor& color)
{
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const double end : {6.0, 16.0, 26.0}) {
        QPainterPath path(at);
        // The second control point overshoots the end by 0.3 of its distance from the middle line:
        // ends 6, 16 and 26 give heights 3, 16 and 29, so the outer paths spread first and then
        // bend back.
        path.cubicTo(QPointF(at.x() + 8, at.y()), QPointF(20, end + (end - 16) * 0.3), QPointF(28, end));
        painter.drawPath(path);
    }
}

} // namespace

const QImage& BackwardModelIcon()
{
    static const QImage icon = PaintModelIcon([](QPainter& p) {
        const QColor blue(0x2f, 0x6f, 0xdc);
        DrawFan(p, QPointF(10, 16), blue);
        // The arrow points back to the sensor.
        p.setPen(QPen(blue, 1));
        p.setBrush(blue);
        p.drawPolygon(QPolygonF({QPointF(14, 12), QPointF(9, 16), QPointF(14, 20)}));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0x57, 0xc7, 0xb0));
        p.drawRect(QRectF(3, 12, 4, 12));
    });
    return icon;
}

const QImage& ForwardModelIcon()
{
    static const QImage icon = PaintModelIcon([](QPainter& p) {
        const QColor red(0xc8, 0x30, 0x30);
        DrawFan(p, QPointF(7, 16), red);
        // Arrows at the ends: the particles go downwind.
        p.setPen(QPen(red, 1));
        p.setBrush(red);
        for (const double end : {6.0, 16.0, 26.0})
            p.drawPolygon(QPolygonF({QPointF(25, end - 3), QPointF(30, end), QPointF(25, end + 3)}));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xf0, 0xa0, 0x20));
        p.drawEllipse(QPointF(6, 16), 3.5, 3.5);
    });
    return icon;
}

const QImage& AlgebraEngineIcon()
{
    static const QImage icon = PaintModelIcon([](QPainter& p) {
        const QColor green(0x1f, 0x7a, 0x3a);
        p.setPen(QPen(green, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(5, 6), QPointF(5, 26), QPointF(9, 26)}));
        p.drawPolyline(QPolygonF({QPointF(23, 6), QPointF(27, 6), QPointF(27, 26), QPointF(23, 26)}));
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        // Dot centres fall at 10, 16 and 22 both ways, which centres the grid on 16 between the
        // brackets.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                p.drawEllipse(QPointF(10 + 6 * column, 10 + 6 * row), 1.8, 1.8);
    });
    return icon;
}
