#include "controls/TWrappedLabel.h"

#include <QResizeEvent>

#include <algorithm>

TWrappedLabel::TWrappedLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
}

QSize TWrappedLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // Before the layout has given it a width, the label asks for what its own hint needs.
    if (width() > 0)
        size.setHeight(std::max(size.height(), heightForWidth(width())));
    return size;
}

void TWrappedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Another width wraps to other lines: the layout asks again how tall the label must be.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}
