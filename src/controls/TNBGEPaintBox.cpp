/*
 * A blank widget that hands its painting to the OnPaint callback, and draws nothing without one.
 */
#include "controls/TNBGEPaintBox.h"

#include <QPainter>

TNBGEPaintBox::TNBGEPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TNBGEPaintBox::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter canvas(this);
    OnPaint(this, canvas);
}
