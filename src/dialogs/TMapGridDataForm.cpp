/*
 * Builds two dialogs, each over one map object, and wires the controls so that some edits reach
 * the object at once while others wait for WriteBack. The grid's pixel spacing and the compass
 * angle are live, so the constructors save the opening values and UndoLiveEdits restores them; the
 * grid's scale and unit are stored by WriteBack alone. The two Show functions at the end check the
 * object's class, run the form modally and report whether it was accepted.
 */
#include "dialogs/TMapGridDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/Units.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <string>
#include <vector>

// The opening spacing and origin are copied in the initialiser list, before a control exists that
// could change the grid, so UndoLiveEdits has the true starting state.
TMapGridDataForm::TMapGridDataForm(QWidget* parent, TMapGrid* grid)
    : TPropertyDialog(parent, "TMapGridDataForm", "IDH_MAPGRID"), Grid(grid), PixelsAtOpening(grid->GridSpacingPixels),
      OriginAtOpening(grid->GetMapPosition())
{
    Watch(grid);
    setWindowTitle(QStringLiteral("Map Grid"));
    auto* layout = new QGridLayout;
    layout->addWidget(MakeLabel(this, "ScaleLabel", QStringLiteral("Scale:")), 0, 0);
    GridScaleNumberEdit = MakeNumberEdit(this, {"GridScaleNumberEdit", esPositiveDouble, 1, 3, true, true, 1e-05});
    GridScaleNumberEdit->SetDefaultValue(1e-05);
    layout->addWidget(GridScaleNumberEdit, 0, 1);
    std::vector<std::string> units;
    for (int i = 0; i < TMapGrid::UnitCount; ++i)
        units.emplace_back(TMapGrid::DistanceUnitName(i));
    GridScaleUnitsComboBox = MakeUnitCombo(this, "GridScaleUnitsComboBox", units, grid->DistanceUnit);
    layout->addWidget(GridScaleUnitsComboBox, 0, 2);
    layout->addWidget(MakeLabel(this, "SpacingLabel", QStringLiteral("Spacing:")), 1, 0);
    GridSpacingNumberEdit = MakeNumberEdit(this, {"GridSpacingNumberEdit", esWhole, 2, 3, true, false, 2.0});
    GridSpacingNumberEdit->SetDefaultValue(2);
    layout->addWidget(GridSpacingNumberEdit, 1, 1);
    layout->addWidget(MakeLabel(this, "PixelsLabel", QStringLiteral("Pixels")), 1, 2);
    layout->addWidget(MakeLabel(this, "SizeLabel", QStringLiteral("Size:")), 2, 0);
    GridSizePanel = MakeLabel(this, "GridSizePanel", QString());
    GridSizePanel->setFrameShape(QFrame::Panel);
    GridSizePanel->setFrameShadow(QFrame::Sunken);
    GridSizePanel->setAutoFillBackground(true);
    GridSizePanel->setBackgroundRole(QPalette::ToolTipBase);
    GridSizePanel->setForegroundRole(QPalette::ToolTipText);
    layout->addWidget(GridSizePanel, 2, 1, 1, 2);

    // The fields are filled before the signals are connected, so loading them cannot write to the
    // grid. That is also why ShowSize has to be called by hand here.
    GridScaleNumberEdit->SetValue(grid->GridSpacing);
    GridSpacingNumberEdit->SetValue(grid->GridSpacingPixels);
    ShowSize();

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(layout);
    outer->addLayout(MakeButtonRow());
    HB->hide(); // no Help button here: F1 opens the page
    // ClickFocus takes both buttons out of the Tab order, so Tab stays among the input controls.
    for (QPushButton* button : {CancelButton, OKButton})
        button->setFocusPolicy(Qt::ClickFocus);

    connect(GridSpacingNumberEdit, &TNumberEdit::OnValueUpdate, this,
            &TMapGridDataForm::GridSpacingNumberEditValueUpdate);
    connect(GridScaleNumberEdit, &TNumberEdit::OnValueUpdate, this, &TMapGridDataForm::ShowSize);
    connect(GridScaleUnitsComboBox, &QComboBox::activated, this, &TMapGridDataForm::ShowSize);
}

// Divides the length of a grid step by its pixels: 10 over 4 pixels in m reads " 2.5 m/pixel".
// Zero pixels gives 0.0 instead of a division by zero.
QString TMapGridDataForm::SizeText(double scale, double pixels, const QString& unit)
{
    const double perPixel = pixels != 0 ? scale / pixels : 0.0;
    return QStringLiteral(" ") + QString::fromStdString(TNumberEdit::FormatPattern("######0.0###", perPixel)) +
        QStringLiteral(" ") + unit + QStringLiteral("/pixel");
}

void TMapGridDataForm::ShowSize()
{
    GridSizePanel->setText(SizeText(GridScaleNumberEdit->GetValue(), GridSpacingNumberEdit->GetValue(),
                                    GridScaleUnitsComboBox->currentText()));
}

void TMapGridDataForm::GridSpacingNumberEditValueUpdate()
{
    // The grid takes whole pixels, so a fraction is cut off, not rounded: 12.9 would become 12.
    Grid->SetGridSpacingPixels(static_cast<int>(std::trunc(GridSpacingNumberEdit->GetValue())));
    ShowSize();
}

// The pixel spacing is not stored here because GridSpacingNumberEditValueUpdate has already put it
// into the grid.
void TMapGridDataForm::WriteBack()
{
    Grid->SetGridSpacing(GridScaleNumberEdit->GetValue());
    Grid->SetDistanceUnit(GridScaleUnitsComboBox->currentIndex());
}

// The spacing must go back first: setting it snaps the origin, so a position restored earlier
// would be moved again.
void TMapGridDataForm::UndoLiveEdits()
{
    Grid->SetGridSpacingPixels(PixelsAtOpening);
    Grid->SetPosition(OriginAtOpening.x, OriginAtOpening.y);
}

TCompassDataForm::TCompassDataForm(QWidget* parent, TCompass* compass)
    : TPropertyDialog(parent, "TCompassDataForm", "IDH_MAPORIENT"), Compass(compass),
      AngleAtOpening(compass->GetAngle())
{
    Watch(compass);
    setWindowTitle(QStringLiteral("Map Orientation"));
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(this, "L1", QStringLiteral("Orientation angle:")));
    AngleNE = MakeNumberEdit(this, {"AngleNE", esDouble, 1, 1});
    AngleNE->SetModulus(360.0);
    AngleNE->SetHasModulus(true);
    row->addWidget(AngleNE);
    row->addWidget(MakeLabel(this, "L2", QStringLiteral("\u00B0")));
    row->addStretch(1);
    // The compass holds radians and the field shows degrees, so each transfer between them
    // converts.
    AngleNE->SetValue(RadToDeg(compass->GetAngle()));

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(row);
    outer->addLayout(MakeButtonRow());
    HB->setObjectName(QStringLiteral("HelpButton"));

    // North turns while the angle is typed, and again when it is committed (370 reads as 10).
    connect(AngleNE, &QLineEdit::textEdited, this, [this](const QString& text) {
        double degrees = 0;
        // Text that does not parse leaves the compass at its last angle. The fmod keeps the sign,
        // so -370 turns the compass to -10 degrees.
        if (TNumberEdit::ParseNumber(text.trimmed().toStdString(), degrees))
            Compass->SetAngle(DegToRad(std::fmod(degrees, 360.0)));
    });
    connect(AngleNE, &TNumberEdit::OnValueChange, this,
            [this](TNumberEdit*, double degrees) { Compass->SetAngle(DegToRad(degrees)); });
}

void TCompassDataForm::WriteBack()
{
    Compass->SetAngle(DegToRad(AngleNE->GetValue()));
}

void TCompassDataForm::UndoLiveEdits()
{
    // The saved angle is still in radians and never passed through the field, so Cancel restores
    // it without rounding to the displayed digits.
    Compass->SetAngle(AngleAtOpening);
}

bool ShowMapGridDataForm(TMapObject& object, bool)
{
    // An object of another class yields false and no dialog, the same answer as a cancelled one.
    auto* grid = dynamic_cast<TMapGrid*>(&object);
    if (grid == nullptr)
        return false;
    TMapGridDataForm form(QApplication::activeWindow(), grid);
    return form.exec() == QDialog::Accepted;
}

bool ShowCompassDataForm(TMapObject& object, bool)
{
    auto* compass = dynamic_cast<TCompass*>(&object);
    if (compass == nullptr)
        return false;
    TCompassDataForm form(QApplication::activeWindow(), compass);
    return form.exec() == QDialog::Accepted;
}
