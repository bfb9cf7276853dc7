#include "dialogs/SwatchCombo.h"

#include "mapobjects/TProjectStream.h"
#include "shapes/TProjectColor.h"

#include <QPainter>
#include <QPixmap>

QColor KeySwatchColor(int index)
{
    // Key colours are stored as 0x00BBGGRR.
    return TProjectStream::ColorFromFile(TProjectColor::KeyColor(index));
}

QIcon KeySwatch(int index)
{
    QPixmap pixmap(40, 14);
    pixmap.fill(KeySwatchColor(index));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.drawRect(0, 0, 39, 13);
    return QIcon(pixmap);
}

QComboBox* MakeSwatchCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setIconSize(QSize(40, 14));
    for (int i = 0; i < TProjectColor::KeyColorCount; ++i)
        combo->addItem(KeySwatch(i), QString());
    combo->setMaxVisibleItems(TProjectColor::KeyColorCount);
    return combo;
}
