#include "mapobjects/TCanvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Measures for the map bitmap's resolution when no device is given.
const QPaintDevice* DefaultDevice()
{
    static const QImage scratch(1, 1, QImage::Format_ARGB32);
    return &scratch;
}

QPolygon ToPolygon(std::span<const TPoint> points)
{
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const TPoint& p : points)
        polygon.append(QPoint(p.x, p.y));
    return polygon;
}

// The pixel that the raster engine's inverting mode makes of a premultiplied pixel: the colour bits are
// flipped and the alpha kept, so a fully clear pixel becomes 0x00FFFFFF, not opaque white.
constexpr QRgb InvertedColourBits = 0x00FFFFFFu;

// Whether a coordinate is a whole number of pixels well inside the range of int.
bool WholePixels(qreal value)
{
    return std::abs(value) <= qreal(1 << 24) && std::trunc(value) == value;
}

// The device pixels that a painter may change on its image: the image, cut by the clip when it is an
// axis-aligned rectangle in whole pixels. False when the clip is anything else.
bool DrawableDeviceArea(const QPainter& painter, const QImage& image, QPoint offset, QRect& area)
{
    area = image.rect();
    if (!painter.hasClipping())
        return true;
    const QPainterPath clip = painter.clipPath();
    const QRectF box = clip.boundingRect();
    if (!WholePixels(box.left()) || !WholePixels(box.top()) || !WholePixels(box.right()) ||
        !WholePixels(box.bottom()))
        return false;
    const QRect whole = box.toRect();
    QPainterPath rectangle;
    rectangle.addRect(box);
    if (clip != rectangle)
        return false;
    area = area.intersected(whole.translated(offset));
    return true;
}

// Inverts the one-pixel outline of the box (left, top)-(right, bottom), right and bottom outside,
// straight in the pixels of the painter's image, as the raster engine would with an aliased solid
// one-pixel pen in RasterOp_NotDestination and no brush. The engine hands every run of many spans to
// its thread pool and waits for it: with one outline per selected object that wait dominated a redraw.
// Only the case whose pixels are known to be the engine's own is done here; false leaves the drawing
// to the painter: another device, format, transform, clip or pen, a box narrower than 3 or lower than
// 2 pixels (the engine draws such sides over each other or leaves out a corner), or one far out of range.
bool InvertOutlineInImage(QPainter& painter, int left, int top, int right, int bottom)
{
    constexpr int Reach = 1 << 20;
    for (int edge : {left, top, right, bottom})
        if (edge < -Reach || edge > Reach)
            return false;
    if (right - left < 3 || bottom - top < 2)
        return false;
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image)
        return false;
    auto& image = *static_cast<QImage*>(device);
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != 1.0)
        return false;
    if (painter.compositionMode() != QPainter::RasterOp_NotDestination ||
        painter.testRenderHint(QPainter::Antialiasing) || painter.brush().style() != Qt::NoBrush ||
        painter.opacity() != 1.0)
        return false;
    const QPen pen = painter.pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() != 1.0 || pen.isCosmetic() || pen.capStyle() != Qt::FlatCap ||
        pen.joinStyle() != Qt::MiterJoin || pen.brush().style() != Qt::SolidPattern)
        return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    if (!WholePixels(transform.dx()) || !WholePixels(transform.dy()))
        return false;
    const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    QRect area;
    if (!DrawableDeviceArea(painter, image, offset, area))
        return false;
    const QRect box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(offset);
    if (!area.intersects(box))
        return true;

    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto row = [bits, stride](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    const int fromX = std::max(box.left(), area.left());
    const int toX = std::min(box.right(), area.right());
    for (int y : {box.top(), box.bottom()}) {
        if (y < area.top() || y > area.bottom())
            continue;
        QRgb* const line = row(y);
        for (int x = fromX; x <= toX; ++x)
            line[x] ^= InvertedColourBits;
    }
    const int fromY = std::max(box.top() + 1, area.top());
    const int toY = std::min(box.bottom() - 1, area.bottom());
    for (int x : {box.left(), box.right()}) {
        if (x < area.left() || x > area.right())
            continue;
        for (int y = fromY; y <= toY; ++y)
            row(y)[x] ^= InvertedColourBits;
    }
    // The engine's line stroker cuts off what lies well beyond the image's edges, and a cut outline
    // loses a corner: reaching two or more pixels past the right edge, its top-left corner is left as
    // it was; reaching two or more pixels past the left edge, its bottom-right corner. The clip has no
    // such effect.
    const auto restore = [&](int x, int y) {
        if (area.contains(x, y))
            row(y)[x] ^= InvertedColourBits;
    };
    if (box.right() > image.width() + 1)
        restore(box.left(), box.top());
    if (box.left() < -1)
        restore(box.right(), box.bottom());
    return true;
}

} // namespace

QFont TFont::ToQFont() const
{
    QFont font(QString::fromStdString(Name));
    font.setPointSize(std::max(Size, 1));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    // Glyphs in the font's exact colour, like every other drawing on the map.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

int MeasureTextWidth(const TFont& font, const std::string& text, const QPaintDevice* device)
{
    if (!FontsAvailable())
        return 0;
    const QFontMetrics metrics(font.ToQFont(), device != nullptr ? device : DefaultDevice());
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

int MeasureTextHeight(const TFont& font, const std::string&, const QPaintDevice* device)
{
    if (!FontsAvailable())
        return 0;
    // The height of a line of the font, whatever the characters (the cell height).
    const QFontMetrics metrics(font.ToQFont(), device != nullptr ? device : DefaultDevice());
    return metrics.height();
}

void FloodFillSurface(QImage& image, int x, int y, QRgb fill)
{
    if (!image.valid(x, y))
        return;
    const QRgb surface = image.pixel(x, y);
    if (surface == fill)
        return;
    // Span by span, with an explicit stack: no recursion, whatever the area's size.
    std::vector<QPoint> stack{QPoint(x, y)};
    while (!stack.empty()) {
        const QPoint seed = stack.back();
        stack.pop_back();
        if (image.pixel(seed) != surface)
            continue;
        int left = seed.x();
        while (left > 0 && image.pixel(left - 1, seed.y()) == surface)
            --left;
        int right = seed.x();
        while (right + 1 < image.width() && image.pixel(right + 1, seed.y()) == surface)
            ++right;
        for (int i = left; i <= right; ++i) {
            image.setPixel(i, seed.y(), fill);
            for (int dy : {-1, 1}) {
                const int ny = seed.y() + dy;
                if (ny >= 0 && ny < image.height() && image.pixel(i, ny) == surface)
                    stack.push_back(QPoint(i, ny));
            }
        }
    }
}

// ---- TCanvas ----------------------------------------------------------------------------------------

TCanvas::TCanvas(QPainter& painter) : Paint(&painter)
{
    Setup();
}

TCanvas::TCanvas(QImage& image)
{
    OwnPainter.emplace(&image);
    Paint = &*OwnPainter;
    Setup();
}

TCanvas::~TCanvas()
{
    if (OwnPainter)
        OwnPainter->end();
}

void TCanvas::Setup()
{
    Paint->setRenderHint(QPainter::Antialiasing, false);
    Paint->setRenderHint(QPainter::TextAntialiasing, false);
    Paint->setRenderHint(QPainter::SmoothPixmapTransform, false);
    ApplyPen();
    Paint->setBrush(Qt::NoBrush);
    ApplyMode();
}

void TCanvas::ApplyPen()
{
    if (PenStyle == TPenStyle::Clear) {
        Paint->setPen(Qt::NoPen);
        return;
    }
    QPen pen(PenColor);
    pen.setWidth(std::max(PenWidth, 1));
    if (PenWidth <= 1) {
        // One-pixel lines leave out their end point and meet without overlap.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    if (PenStyle == TPenStyle::Dot)
        pen.setDashPattern({1.0, 1.0}); // every other pixel
    Paint->setPen(pen);
}

void TCanvas::ApplyMode()
{
    Paint->setCompositionMode(Mode == TPenMode::Not ? QPainter::RasterOp_NotDestination
                                                    : QPainter::CompositionMode_SourceOver);
}

void TCanvas::SetPen(const QColor& color, int width, TPenStyle style)
{
    PenColor = color;
    PenWidth = width;
    PenStyle = style;
    ApplyPen();
}

void TCanvas::SetPenMode(TPenMode mode)
{
    Mode = mode;
    ApplyMode();
}

void TCanvas::SetBrush(const QColor& color)
{
    Paint->setBrush(QBrush(color, Qt::SolidPattern));
}

void TCanvas::SetBrushClear()
{
    Paint->setBrush(Qt::NoBrush);
}

void TCanvas::SetFont(const TFont& font)
{
    CurrentFont = font;
}

void TCanvas::MoveTo(int x, int y)
{
    Current = TPoint{x, y};
}

void TCanvas::LineTo(int x, int y)
{
    if (PenStyle != TPenStyle::Clear && (x != Current.x || y != Current.y)) {
        Paint->drawLine(Current.x, Current.y, x, y);
    }
    Current = TPoint{x, y};
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.empty())
        return;
    if (PenWidth > 1 && PenStyle != TPenStyle::Clear) {
        Paint->drawPolyline(ToPolygon(points));
        Current = points.back();
        return;
    }
    // Segment by segment: each joint is drawn once, as the start of the next segment.
    MoveTo(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x, points[i].y);
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    Paint->drawPolygon(ToPolygon(points), Qt::OddEvenFill);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (right - left < 1 || bottom - top < 1)
        return;
    if (PenStyle == TPenStyle::Clear) {
        // Without a border the filled box is one pixel smaller each way.
        const QBrush brush = Paint->brush();
        if (brush.style() != Qt::NoBrush && right - left > 1 && bottom - top > 1)
            Paint->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), brush);
        return;
    }
    if (Mode == TPenMode::Not && InvertOutlineInImage(*Paint, left, top, right, bottom))
        return;
    Paint->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (right - left < 1 || bottom - top < 1)
        return;
    Paint->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::FillRect(const TRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const QBrush brush = Paint->brush();
    if (brush.style() == Qt::NoBrush)
        return;
    Paint->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), brush);
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (text.empty() || !FontsAvailable())
        return;
    const QFont font = CurrentFont.ToQFont();
    const QFontMetrics metrics(font, Paint->device());
    Paint->save();
    // Text is never inverted: the pen mode is for lines and figures.
    Paint->setCompositionMode(QPainter::CompositionMode_SourceOver);
    Paint->setFont(font);
    Paint->setPen(CurrentFont.Color);
    Paint->setBrush(Qt::NoBrush);
    Paint->drawText(QPoint(x, y + metrics.ascent()), QString::fromStdString(text));
    Paint->restore();
}

int TCanvas::TextWidth(const std::string& text) const
{
    return MeasureTextWidth(CurrentFont, text, Paint->device());
}

int TCanvas::TextHeight(const std::string& text) const
{
    return MeasureTextHeight(CurrentFont, text, Paint->device());
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    Paint->save();
    Paint->setCompositionMode(QPainter::CompositionMode_Source);
    Paint->drawImage(QPoint(x, y), image);
    Paint->restore();
}
