#pragma once
// The question of a polygon import, asked after the file was read and before the polygons are made:
// the colour and the output mode the new polygons get. However it closes (OK or the close box), the
// choice becomes the project's drawing colour and default output mode.
#include "dialogs/TPropertyDialog.h"

class QComboBox;
class TProject;
class TRadioGroup;

class TImportedPolygonDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TImportedPolygonDataForm(QWidget* parent, TProject* project);

    QComboBox* ColorCB = nullptr;
    TRadioGroup* ModeRG = nullptr;

protected:
    void StoreOnClose(bool accepted) override;

private:
    TProject* Project;
};

// Opened for the project's map surface, whose project the polygons go into.
bool ShowImportedPolygonDataForm(TMapObject& object, bool flag);
