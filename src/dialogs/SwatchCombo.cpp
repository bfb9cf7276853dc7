/*
 * Collects the key colours in index order and hands them to the general swatch combo.
 */
#include "dialogs/SwatchCombo.h"

#include "controls/SwatchCombo.h"
#include "mapobjects/TProjectStream.h"
#include "shapes/TProjectColor.h"

#include <vector>

QColor KeySwatchColor(int index)
{
    // Key colours are stored as 0x00BBGGRR.
    return TProjectStream::ColorFromFile(TProjectColor::KeyColor(index));
}

QComboBox* MakeSwatchCombo(QWidget* parent, const char* name)
{
    std::vector<QColor> colors;
    for (int i = 0; i < TProjectColor::KeyColorCount; ++i)
        colors.push_back(KeySwatchColor(i));
    // Four arguments select the overload of controls/SwatchCombo.h, so this call does not recurse.
    return MakeSwatchCombo(parent, name, colors, 0);
}
