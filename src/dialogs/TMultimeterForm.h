#pragma once
// The multimeter's dialog: its name and switch (written on OK), its style and fixed width, and its one
// input (the dialog kit's input connection panel). Style, fixed width and connection act on the meter at
// once; Cancel puts back the style, fixed width, position and the connection the meter had at opening
// (its very cable, or none when it had none).
#include "dialogs/TPropertyDialog.h"

#include "mapobjects/Units.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TInputConnectionPanel;
class TMapObject;
class TMultiMeter;

class TMultimeterForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TMultimeterForm(QWidget* parent, TMultiMeter* meter);

    QLineEdit* NE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QCheckBox* FixedWidthCB = nullptr;
    QRadioButton* StRB = nullptr;
    QRadioButton* SRB = nullptr;
    QRadioButton* LRB = nullptr;
    TInputConnectionPanel* Connection = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void MeterStyleRBClick();

    TMultiMeter* Meter;
    bool SavedFixedWidth;
    uint8_t SavedStyle;
    TDoublePoint SavedPosition;
    // The symbol's width: a style's own size and the width fitted to the value differ by a pixel.
    int32_t SavedWidth;
};

bool ShowMultimeterForm(TMapObject& object, bool flag);
