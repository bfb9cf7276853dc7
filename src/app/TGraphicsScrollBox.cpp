/*
 * Paints the viewport background itself, limited to the part of the repaint region outside the
 * visible child, and passes other viewport events to QScrollArea.
 */
#include "app/TGraphicsScrollBox.h"

#include <QPaintEvent>
#include <QPainter>

TGraphicsScrollBox::TGraphicsScrollBox(QWidget* parent) : QScrollArea(parent)
{
    // The child keeps its size: the box scrolls it.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before a paint, so viewportEvent has to fill each uncovered
    // pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TGraphicsScrollBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        QRegion uncovered = static_cast<QPaintEvent*>(event)->region();
        if (QWidget* child = widget(); child && child->isVisible())
            uncovered -= child->geometry();
        if (!uncovered.isEmpty()) {
            QPainter painter(viewport());
            for (const QRect& r : uncovered)
                painter.fillRect(r, palette().brush(QPalette::Window));
        }
        return true;
    }
    return QScrollArea::viewportEvent(event);
}
