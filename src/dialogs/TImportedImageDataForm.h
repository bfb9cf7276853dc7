#pragma once
// The imported image's dialog: name, position, scale factor, angle and the lock. Position, scale and
// angle act on the map at once and Cancel puts them back (angle, then position, then scale); name and
// lock are written on OK. "Map Surface..." opens the map surface's dialog, except while that dialog is
// what opened this one.
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TurnGeometry.h"
#include "mapobjects/Units.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TAnnotationPosition;
class TImportedImage;
class TNumberEdit;

class TImportedImageDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    // Scale factors at or below this are ignored.
    static constexpr double MinimumScale = 0.01;

    TImportedImageDataForm(QWidget* parent, TImportedImage* image);

    QLineEdit* NameEdit = nullptr;
    TAnnotationPosition* Position = nullptr;
    TNumberEdit* SFNE = nullptr;
    TNumberEdit* ANE = nullptr;
    QCheckBox* LockPositionCB = nullptr;
    QPushButton* MapSurfaceButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void SFNEValueUpdate();
    void ANEValueUpdate();
    void MapSurfaceButtonClick();
    void RotateTo(double angle);

    TImportedImage* Image;
    double OpeningAngle;
    double OpeningScale;
    TDoublePoint OpeningPosition;
    TTurnGeometry OpeningGeometry;
};

bool ShowImportedImageDataForm(TMapObject& object, bool flag);
