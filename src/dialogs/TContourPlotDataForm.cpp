/*
 * Lets the user reshape a contour plot on the map and set up the grid of locations behind it. Area
 * is the plot and Grid its platform; corner, side, angle and marker edits reach them as soon as
 * they are made, while name, height, grid size and the enabled switches go in through WriteBack.
 * Because of those live edits the constructor records the opening state before it connects a
 * handler, and UndoLiveEdits puts that state back. The plot holds its corner and sides in pixels
 * and its angle in radians, so values are converted on the way in and out of the controls.
 */
#include "dialogs/TContourPlotDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "sensors/TSensor.h"
#include "mapobjects/GridPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <numbers>

TContourPlotDataForm::TContourPlotDataForm(QWidget* parent, TContourPlot* plot, TContourPlatform* platform)
    : TPlotDataForm(parent, "TContourPlotDataForm", "IDH_WORKCONTOUR", QStringLiteral("Contour Plot"), plot, platform,
                    {"DFNE", false, true}),
      Area(plot), Grid(platform)
{
    QGridLayout* grid = PropertiesGrid;
    const TMapGrid* mapGrid = GridOf(plot);
    // Recorded in the plot's own pixels, not read back from the edits later, so that undoing
    // brings in no rounding from the displayed decimals.
    CornerAtOpening = plot->GetMapPosition();
    AreaGeometry.emplace(*plot);
    WidthAtOpening = plot->GetWidth();
    HeightAtOpening = plot->GetHeight();
    AngleAtOpening = plot->GetAngle();
    // Without a map grid there is nothing to convert with, and the corner is shown in pixels.
    const TDoublePoint corner = mapGrid != nullptr ? mapGrid->PixelToMap(CornerAtOpening) : CornerAtOpening;

    grid->addWidget(MakeLabel(PTS, "SAL", QStringLiteral("Corner A:")), 2, 0);
    grid->addWidget(MakeLabel(PTS, "XL", QStringLiteral("X:")), 2, 1, Qt::AlignRight);
    XNE = MakeNumberEdit(PTS, {"XNE", esDouble, 1, 2});
    XNE->SetValue(corner.x);
    grid->addWidget(XNE, 2, 2);
    grid->addWidget(MakeLabel(PTS, "YL", QStringLiteral("Y:")), 2, 3, Qt::AlignRight);
    YNE = MakeNumberEdit(PTS, {"YNE", esDouble, 1, 2});
    YNE->SetValue(corner.y);
    grid->addWidget(YNE, 2, 4);
    LocationUnitsLabel = MakeLabel(PTS, "LocationUnitsLabel",
                                   mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QString());
    grid->addWidget(LocationUnitsLabel, 2, 5);

    grid->addWidget(MakeLabel(PTS, "IL", QStringLiteral("Side:")), 3, 0);
    grid->addWidget(MakeLabel(PTS, "ABL", QStringLiteral("A-B:")), 3, 1, Qt::AlignRight);
    ABNE = MakeNumberEdit(PTS, {"ABNE", esDouble, 1, 3});
    // A width of 200 pixels at 0.5 units per pixel is shown as 100; ABNEValueUpdate divides by the
    // same factor.
    ABNE->SetValue(WidthAtOpening * UnitsPerPixel());
    grid->addWidget(ABNE, 3, 2);
    grid->addWidget(MakeLabel(PTS, "ADL", QStringLiteral("A-D:")), 3, 3, Qt::AlignRight);
    ADNE = MakeNumberEdit(PTS, {"ADNE", esDouble, 1, 3});
    ADNE->SetValue(HeightAtOpening * UnitsPerPixel());
    grid->addWidget(ADNE, 3, 4);

    grid->addWidget(MakeLabel(PTS, "AL", QStringLiteral("Grid angle:")), 4, 0);
    ANE = MakeNumberEdit(PTS, {"ANE", esDouble, 1, 1, true, true, 0.0, 180.0});
    ANE->SetHasModulus(true);
    ANE->SetModulus(180.0);
    // The plot keeps radians: an angle of pi/2 is shown as 90, and the handler connected below
    // multiplies by the inverse factor.
    ANE->SetValue(AngleAtOpening / std::numbers::pi * 180.0);
    grid->addWidget(ANE, 4, 1, 1, 2);
    grid->addWidget(MakeLabel(PTS, "DL", QStringLiteral("degrees")), 4, 3);

    QLabel* heightLabel = MakeLabel(PTS, "HL", QStringLiteral("Height:"));
    heightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(heightLabel, 5, 0);
    HeightNE = MakeNumberEdit(PTS, {"HeightNE", esDouble, 2, 3, true, false});
    HeightNE->SetValue(platform->GetHeightInUnits());
    grid->addWidget(HeightNE, 5, 1, 1, 2);
    HCB = MakeUnitCombo(PTS, "HCB", HeightUnitNames, platform->HeightUnit);
    grid->addWidget(HCB, 5, 3, 1, 2, Qt::AlignLeft);

    BuildGridPointRows(6, platform->GetXSubdivisions(), platform->GetYSubdivisions());

    // The stored value is kept as it is and only the button shown is clamped. A value of 5 selects
    // Large, yet 5 is what UndoLiveEdits hands back.
    MarkersAtOpening = platform->PointMarkers;
    DRG = new TRadioGroup(PTS, "DRG", QStringLiteral("Point markers"),
                          {QStringLiteral("None"), QStringLiteral("Small"), QStringLiteral("Large")}, 3);
    DRG->SetItemIndex(std::clamp<int>(MarkersAtOpening, 0, 2));
    grid->addWidget(DRG, 7, 0, 1, 6);
    FinishProperties(8);

    // Options on the Sensors page: shown, and read by nothing.
    auto* options = new QGroupBox(QStringLiteral("Options"), STS);
    options->setObjectName(QStringLiteral("GroupBox1"));
    auto* optionsLayout = new QHBoxLayout(options);
    RCB = new QCheckBox(QStringLiteral("Draw selected sensor output on map"), options);
    RCB->setObjectName(QStringLiteral("RCB"));
    RCB->setChecked(true);
    optionsLayout->addWidget(RCB);
    // The box takes a new row below the present ones and spans all columns, whatever the shared
    // page has put there.
    if (auto* sensors = qobject_cast<QGridLayout*>(STS->layout()))
        sensors->addWidget(options, sensors->rowCount(), 0, 1, sensors->columnCount());

    LoadPages();

    // Connected only now that the edits hold their starting values, so filling them cannot run a
    // handler and move the plot.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TContourPlotDataForm::XYNEValueUpdate);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TContourPlotDataForm::XYNEValueUpdate);
    connect(ABNE, &TNumberEdit::OnValueUpdate, this, &TContourPlotDataForm::ABNEValueUpdate);
    connect(ADNE, &TNumberEdit::OnValueUpdate, this, &TContourPlotDataForm::ADNEValueUpdate);
    // The area turns about corner A.
    connect(ANE, &TNumberEdit::OnValueUpdate, this,
            [this] { RotateAboutPoint(*Area, Area->GetMapPosition(), ANE->GetValue() * std::numbers::pi / 180.0); });
    // The button's index is the marker value itself: None is 0, Small 1 and Large 2.
    connect(DRG, &TRadioGroup::Clicked, this, [this](int index) { Grid->SetPointMarkers(index); });
    connect(ViewPlotButton, &QPushButton::clicked, this, [this] { Area->ShowPlotWindow(); });
}

double TContourPlotDataForm::UnitsPerPixel() const
{
    // The result is above zero in every case, because the side handlers divide by it. No grid, or
    // a scale of zero or less, counts as one unit per pixel.
    const TMapGrid* grid = GridOf(Plot);
    return grid != nullptr && grid->GetUnitsPerPixel() > 0.0 ? grid->GetUnitsPerPixel() : 1.0;
}

void TContourPlotDataForm::XYNEValueUpdate()
{
    // Either edit's signal reads both numbers, since the corner is converted and moved as one
    // point.
    const TMapGrid* grid = GridOf(Plot);
    const double x = XNE->GetValue();
    const double y = YNE->GetValue();
    const TDoublePoint pixel = MapToPixelOn(grid, x, y);
    Area->SetPosition(pixel.x, pixel.y);
}

// A side below the area's minimum comes back raised to it.
void TContourPlotDataForm::ABNEValueUpdate()
{
    // Typing 60 at 0.5 units per pixel asks for 120 pixels. The edit is then filled from the plot,
    // so it shows the width really in force.
    Area->SetWidth(ABNE->GetValue() / UnitsPerPixel());
    ABNE->SetValue(Area->GetWidth() * UnitsPerPixel());
}

void TContourPlotDataForm::ADNEValueUpdate()
{
    Area->SetHeight(ADNE->GetValue() / UnitsPerPixel());
    ADNE->SetValue(Area->GetHeight() * UnitsPerPixel());
}

void TContourPlotDataForm::WriteBack()
{
    // The corner and sides are applied once more here, which covers a number whose edit has not
    // signalled yet.
    Plot->SetName(NameEdit->text().toStdString());
    XYNEValueUpdate();
    ABNEValueUpdate();
    ADNEValueUpdate();
    Plot->SetEnabled(EnabledCB->currentIndex() != 0);
    // A combo box without a selection has index -1, taken here as the first unit. The unit goes in
    // before the height because the number typed is meant in the unit shown.
    Grid->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Grid->SetHeightInUnits(HeightNE->GetValue());
    Grid->SetGridSize(WholeValue(XSNE->GetValue()), WholeValue(YSNE->GetValue()));
    WriteOutput();
    if (TSensor* sensor = CurrentSensor())
        sensor->SetEnabled(SECB->currentIndex() != 0);
}

void TContourPlotDataForm::UndoLiveEdits()
{
    // Position and size come first and the turn after them, so that corner A is already back in
    // place when it serves as the pivot.
    Area->SetPosition(CornerAtOpening.x, CornerAtOpening.y);
    Area->SetWidth(WidthAtOpening);
    Area->SetHeight(HeightAtOpening);
    // The turn is about corner A as it was at opening: a pivot left where the angle edit put it would
    // carry a corner moved after that turn away again.
    if (std::fabs(Area->GetAngle() - AngleAtOpening) > 1e-10)
        RotateAboutPoint(*Area, CornerAtOpening, AngleAtOpening);
    // The turn back leaves the geometry a hair off and the pivot at the corner: both as they were.
    AreaGeometry->Restore();
    Grid->SetPointMarkers(MarkersAtOpening);
}

bool ShowContourPlotDataForm(TMapObject& object, bool)
{
    // The constructor reads the platform without a check, so a plot without one is turned away
    // here, as is any other kind of object. True means the dialog was accepted.
    auto* plot = dynamic_cast<TContourPlot*>(&object);
    if (plot == nullptr || plot->GetPlatform() == nullptr)
        return false;
    TContourPlotDataForm form(QApplication::activeWindow(), plot, plot->GetPlatform());
    return form.exec() == QDialog::Accepted;
}
