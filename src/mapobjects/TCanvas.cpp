#include "mapobjects/TCanvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPolygon>

#include <algorithm>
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
