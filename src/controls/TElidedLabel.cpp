#include "controls/TElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

TElidedLabel::TElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The label may be narrower than its text: a long text does not widen the window.
    setMinimumWidth(1);
}

QRect TElidedLabel::TextRect() const
{
    const int indented = std::max(indent(), 0);
    return contentsRect().adjusted(margin() + indented, margin(), -margin(), -margin());
}

QString TElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(TextRect().width(), 0));
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QString shown = ShownText();
    // The tooltip follows what is shown: the whole text while part of it is hidden, else none.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    style()->drawItemText(&painter, TextRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
