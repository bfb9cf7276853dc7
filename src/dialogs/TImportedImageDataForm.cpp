/*
 * Fills a property dialog from an imported image and sends edits of scale and angle straight back
 * to that image, marking it changed after each one. The constructor copies the image's state
 * first, then fills the controls, and connects the edit signals last. Name and lock take the other
 * path and reach the image only through WriteBack. UndoLiveEdits replays the copied state through
 * the same setters and finishes with the saved geometry.
 */
#include "dialogs/TImportedImageDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "project/TProject.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapSurface.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <numbers>

// The opening values are copied in the initialiser list, before any control exists that could
// change the image. UndoLiveEdits depends on them, so they must not be updated later.
TImportedImageDataForm::TImportedImageDataForm(QWidget* parent, TImportedImage* image)
    : TPropertyDialog(parent, "TImportedImageDataForm", "IDH_IMPORTBITMAP"), Image(image),
      OpeningAngle(image->GetAngle()), OpeningScale(image->Scale), OpeningPosition(image->GetMapPosition()),
      OpeningGeometry(*image)
{
    Watch(image);
    setWindowTitle(QStringLiteral("Imported Image"));
    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, "L1", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(image->GetDisplayName()), this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit, [this] { NameEdit->selectAll(); });
    grid->addWidget(NameEdit, 0, 1, 1, 3);
    Position = new TAnnotationPosition(this, image, {"Label1", "XNumberEdit", "YNumberEdit", "LocationUnitsLabel", 2, 2});
    grid->addWidget(Position->Row, 1, 0, 1, 4);
    grid->addWidget(MakeLabel(this, "Label2", QStringLiteral("Scale factor:")), 2, 0);
    TNumberRow scale{"SFNE", esPositiveDouble, 1, 6};
    scale.HasMaxDigits = false;
    SFNE = MakeNumberEdit(this, scale);
    SFNE->SetValue(image->Scale);
    grid->addWidget(SFNE, 2, 1);
    grid->addWidget(MakeLabel(this, "Label3", QStringLiteral("Grid angle:")), 3, 0);
    TNumberRow angle{"ANE", esDouble, 1, 6};
    angle.HasMaxDigits = false;
    ANE = MakeNumberEdit(this, angle);
    // The image keeps its angle in radians and the field shows degrees: pi / 2 appears as 90, and
    // ANEValueUpdate turns 90 back into pi / 2.
    ANE->SetValue(image->GetAngle() / std::numbers::pi * 180.0);
    grid->addWidget(ANE, 3, 1);
    LockPositionCB = new QCheckBox(QStringLiteral("Lock in present position"), this);
    LockPositionCB->setObjectName(QStringLiteral("LockPositionCB"));
    LockPositionCB->setChecked(image->IsPositionLocked());
    grid->addWidget(LockPositionCB, 4, 0, 1, 3);
    MapSurfaceButton = new QPushButton(QStringLiteral("&Map Surface..."), this);
    MapSurfaceButton->setObjectName(QStringLiteral("MapSurfaceButton"));
    MapSurfaceButton->setAutoDefault(false);
    const TMapSurface* surface = TMapSurface::OfProject(image->GetProject());
    // The null test has to come first, since a project without a map surface gives no object to
    // read DialogOpen from. The state is taken once, while the dialog is built.
    MapSurfaceButton->setEnabled(surface != nullptr && !surface->DialogOpen);
    grid->addWidget(MapSurfaceButton, 4, 3);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeButtonRow());

    // Connected only after both SetValue calls above, so that filling the fields cannot turn or
    // scale the image.
    connect(SFNE, &TNumberEdit::OnValueUpdate, this, &TImportedImageDataForm::SFNEValueUpdate);
    connect(ANE, &TNumberEdit::OnValueUpdate, this, &TImportedImageDataForm::ANEValueUpdate);
    connect(MapSurfaceButton, &QPushButton::clicked, this, &TImportedImageDataForm::MapSurfaceButtonClick);
}

// Takes radians. The pivot goes to the centre before the turn, so the image turns about its middle
// and not about wherever the pivot was left. Both the angle field and UndoLiveEdits come through
// here, which is why undoing has to restore the pivot as well.
void TImportedImageDataForm::RotateTo(double angle)
{
    Image->MovePivotToCentre();
    Image->RotateTo(angle);
    Image->MarkChanged(ChangeCode::Moved, true);
}

void TImportedImageDataForm::ANEValueUpdate()
{
    RotateTo(ANE->GetValue() * std::numbers::pi / 180.0);
}

void TImportedImageDataForm::SFNEValueUpdate()
{
    double scale = SFNE->GetValue();
    // A value of 0.01 or less leaves the image at its previous scale, while 0.02 is applied. The
    // field keeps what was typed, and WriteBack does not store the scale again.
    if (scale <= MinimumScale)
        return;
    Image->SetScaleValue(scale);
    Image->MarkChanged(ChangeCode::Moved, true);
}

void TImportedImageDataForm::MapSurfaceButtonClick()
{
    // The surface is looked up afresh on each click, because the constructor keeps no pointer to
    // it. Without a surface the click does nothing.
    if (TMapSurface* surface = TMapSurface::OfProject(Image->GetProject()))
        surface->EditProperties(surface, false);
}

void TImportedImageDataForm::WriteBack()
{
    Image->SetName(NameEdit->text().toStdString());
    Image->SetPositionLocked(LockPositionCB->isChecked());
}

// The order matters: the turn moves the corners, so position and scale are set after it, and the
// saved geometry comes last so that none of these steps can overwrite it. RotateTo marks the image
// changed by itself; the single call below covers position and scale.
void TImportedImageDataForm::UndoLiveEdits()
{
    RotateTo(OpeningAngle);
    Image->SetPosition(OpeningPosition.x, OpeningPosition.y);
    // A local copy goes into the call, which keeps OpeningScale itself out of it.
    double scale = OpeningScale;
    Image->SetScaleValue(scale);
    Image->MarkChanged(ChangeCode::Moved, true);
    // The turn back leaves the corners a hair off, and the references and the pivot where the turn put
    // them.
    OpeningGeometry.Restore();
}

// An object of another type returns false without opening anything, the same result as a cancelled
// dialog. exec() blocks until the dialog closes, so the form can live on the stack.
bool ShowImportedImageDataForm(TMapObject& object, bool)
{
    auto* image = dynamic_cast<TImportedImage*>(&object);
    if (image == nullptr)
        return false;
    TImportedImageDataForm form(QApplication::activeWindow(), image);
    return form.exec() == QDialog::Accepted;
}
