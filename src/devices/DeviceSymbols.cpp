#include "devices/DeviceSymbols.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

// A page of the size with a folded corner, its text lines, and the arrow: into the page (reading) or
// out of it (writing).
QImage DrawPage(int width, int height, bool reading, const QColor& arrowColor)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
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
    const int tip = reading ? left + fold : 0;
    const int back = reading ? tip - head : tip + head;
    painter.drawPolygon(QPolygon({QPoint(tip, y), QPoint(back, y - head), QPoint(back, y + head)}));
    return image;
}

// The real-time server's small icon: a plug on a cable, a program outside that feeds the simulation.
QImage DrawServerIcon()
{
    QImage image(12, 10, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 3, 4, 3);
    painter.drawLine(7, 4, 9, 4);
    painter.drawLine(7, 5, 9, 5);
    painter.drawLine(0, 4, 1, 5);
    return image;
}

} // namespace

const QImage& DeviceSymbol(const char* name)
{
    static std::map<std::string, QImage> drawn;
    auto found = drawn.find(name);
    if (found != drawn.end())
        return found->second;
    QImage image;
    const QColor green(0, 128, 0);
    const QColor red(160, 0, 0);
    if (std::strcmp(name, "INPUTFILE") == 0)
        image = DrawPage(28, 32, true, green);
    else if (std::strcmp(name, "FILEICON") == 0)
        image = DrawPage(16, 16, true, green);
    else if (std::strcmp(name, "DATALOGGER") == 0)
        image = DrawPage(28, 32, false, red);
    else if (std::strcmp(name, "LOGGERICON") == 0)
        image = DrawPage(16, 16, false, red);
    else if (std::strcmp(name, "CEREXFILE") == 0)
        image = DrawPage(28, 32, true, QColor(0, 0, 160));
    else if (std::strcmp(name, "CEREXICON") == 0)
        image = DrawPage(16, 16, true, QColor(0, 0, 160));
    else if (std::strcmp(name, "RTASICON") == 0)
        image = DrawServerIcon();
    return drawn.emplace(name, std::move(image)).first->second;
}
