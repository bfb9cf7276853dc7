/*
 * Paints the devices' pictures with QPainter and puts them on the map or in a list. The drawing
 * functions return a QImage, which the two placing functions blend over what lies beneath, so
 * clear pixels keep the background. Shapes are worked out in whole pixels without antialiasing.
 */
#include "devices/DeviceSymbols.h"

#include "mapobjects/TCanvas.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

QImage DrawDataPage(int width, int height, bool reading, const QColor& arrowColor)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // At 20 by 20 the fold and the left margin are both 5, and the page spans x 5 to 19; the
    // margin leaves room for the arrow's tail or tip.
    const int fold = width / 4;
    const int left = width / 4;
    const int right = width - 1;
    const int bottom = height - 1;
    const QPolygon page(
        {QPoint(left, 0), QPoint(right - fold, 0), QPoint(right, fold), QPoint(right, bottom), QPoint(left, bottom)});
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawPolyline(QPolygon({QPoint(right - fold, 0), QPoint(right - fold, fold), QPoint(right, fold)}));
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    for (int y = fold + 3; y < bottom - 2; y += 3)
        painter.drawLine(left + 3, y, right - 3, y);
    // The arrow across the page's left edge, at mid height.
    const int y = height / 2;
    const int head = std::max(2, height / 8);
    painter.setPen(QPen(arrowColor, std::max(1, height / 14)));
    painter.setBrush(arrowColor);
    painter.drawLine(0, y, left + fold, y);
    // With the same 20 by 20, the tip is at x 10 with its base at 8 when reading, and at x 0 with
    // its base at 2 when writing.
    const int tip = reading ? left + fold : 0;
    const int back = reading ? tip - head : tip + head;
    painter.drawPolygon(QPolygon({QPoint(tip, y), QPoint(back, y - head), QPoint(back, y + head)}));
    return image;
}

QImage DrawServerIcon()
{
    QImage image(12, 10, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    // A 1-pixel outline adds a pixel to each dimension, so this covers x 2 to 6 and y 3 to 6.
    painter.drawRect(2, 3, 4, 3);
    painter.drawLine(7, 4, 9, 4);
    painter.drawLine(7, 5, 9, 5);
    painter.drawLine(0, 4, 1, 5);
    return image;
}

QImage DrawTraceBox(int width, int height, bool sine, const QColor& trace)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, width - 5, height - 7);
    painter.setPen(QPen(trace, 1));
    const int top = 4;
    const int span = height - 12;
    QPolygon line;
    for (int x = 4; x < width - 4; ++x) {
        // Runs from 0 at x = 4 to 1 at x = width - 5; the max avoids dividing by zero at width 9.
        const double t = static_cast<double>(x - 4) / std::max(1, width - 9);
        // Image y grows downward, so subtracting the sine makes the trace rise first. The other
        // trace switches between 0.2 and 0.8 every three pixels, and the weight t draws both
        // levels in to 0.5 at the right end.
        const double y = sine ? 0.5 - 0.45 * std::sin(6.283185307179586 * t) : ((x / 3) % 2 == 0 ? 0.2 : 0.8) * (1 - t) + 0.5 * t;
        line << QPoint(x, top + static_cast<int>(y * span));
    }
    painter.drawPolyline(line);
    return image;
}

QImage DrawCamera(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(64, 64, 64));
    painter.drawRect(0, height / 4, width - 1, height - height / 4 - 1);
    painter.drawRect(width / 4, height / 8, width / 4, height / 8);
    painter.setBrush(QColor(160, 200, 255));
    // The lens is centred in the body, the lower three quarters: at 32 by 32, d is 16 and its top
    // is 8 + (24 - 16) / 2 = 12.
    const int d = std::min(width, height) / 2;
    painter.drawEllipse(width / 2 - d / 2, height / 4 + (height * 3 / 4 - d) / 2, d, d);
    return image;
}

void DrawDeviceSymbol(QPainter* painter, const TRect& rect, const QImage& symbol, bool framed, bool dotted)
{
    if (painter == nullptr)
        return;
    // The symbol's clear parts let the map show through. Copied as they are, they would punch holes
    // into the map bitmap, which the window, the magnifier and a saved map image show black.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPoint(rect.left, rect.top), symbol);
    painter->restore();
    if (!framed)
        return;
    TCanvas canvas(*painter);
    // The symbol is already painted, so a filled brush would cover it.
    canvas.SetBrushClear();
    canvas.SetPen(QColor(255, 0, 0), 1, dotted ? TPenStyle::Dot : TPenStyle::Solid);
    canvas.Rectangle(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2);
}

// The fill must precede the icon, whose clear pixels show the map colour; the offset counts from
// the rectangle's top left corner.
void DrawDeviceIcon(QPainter* painter, const TRect& rect, const QColor& mapColor, const QImage& icon, TPoint offset)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.SetBrush(mapColor);
    canvas.FillRect(rect);
    // Over the map colour, as the symbol over the map.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPoint(rect.left + offset.x, rect.top + offset.y), icon);
    painter->restore();
}
