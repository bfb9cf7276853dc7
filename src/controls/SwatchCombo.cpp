/*
 * Builds the list with one drawn icon per colour, in the order given, so an entry's index is its
 * colour's index.
 */
#include "controls/SwatchCombo.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

QComboBox* MakeSwatchCombo(QWidget* parent, const char* name, std::span<const QColor> colors, int selected)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setIconSize(QSize(40, 14));
    for (const QColor& color : colors) {
        QPixmap pixmap(40, 14);
        pixmap.fill(color);
        QPainter painter(&pixmap);
        painter.setPen(Qt::white);
        // A one-pixel outline covers one pixel more than its size, so 39 by 13 frames the whole 40
        // by 14 picture.
        painter.drawRect(0, 0, 39, 13);
        combo->addItem(QIcon(pixmap), QString());
    }
    combo->setMaxVisibleItems(static_cast<int>(colors.size()));
    combo->setCurrentIndex(selected >= 0 && selected < static_cast<int>(colors.size()) ? selected : -1);
    return combo;
}
