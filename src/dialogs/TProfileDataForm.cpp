/*
 * Edits a profile platform and its plot in one dialog, on top of the pages that all plot dialogs
 * share. Only the position is live: typing X or Y moves the platform at once, and Cancel moves it
 * back. Start height, number of points and spacing are just numbers in the edits until OK, and the
 * end height is worked out from them whenever one changes. WriteBack() then stores the start, the
 * end and the count.
 */
#include "dialogs/TProfileDataForm.h"

#include "dialogs/DialogControls.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/Units.h"
#include "platforms/TMultiSegmentPlatform.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "mapobjects/GridPixels.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TProfileDataForm::TProfileDataForm(QWidget* parent, TProfilePlatform* platform)
    : TPlotDataForm(parent, "TProfileDataForm", "IDH_WORKPROFILE", QStringLiteral("Profile Plot"),
                    platform->GetCarrier(), platform, {}),
      Profile(platform)
{
    QGridLayout* grid = PropertiesGrid;
    // The grid may be missing. The position then appears in map pixels, with no unit name behind
    // it.
    const TMapGrid* mapGrid = GridOf(Plot);
    PositionAtOpening = platform->GetMapPosition();
    const TDoublePoint shown = mapGrid != nullptr ? mapGrid->PixelToMap(PositionAtOpening) : PositionAtOpening;
    grid->addWidget(MakeLabel(PTS, "LL", QStringLiteral("Location:")), 2, 0);
    auto* xy = new QHBoxLayout;
    xy->addWidget(MakeLabel(PTS, "L5", QStringLiteral("X:")));
    XNE = MakeNumberEdit(PTS, {"XNE", esDouble, 1, 2});
    XNE->SetValue(shown.x);
    xy->addWidget(XNE);
    xy->addWidget(MakeLabel(PTS, "L6", QStringLiteral("Y:")));
    YNE = MakeNumberEdit(PTS, {"YNE", esDouble, 1, 2});
    YNE->SetValue(shown.y);
    xy->addWidget(YNE);
    GUL = MakeLabel(PTS, "GUL", mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QString());
    xy->addWidget(GUL);
    grid->addLayout(xy, 2, 1, 1, 4);

    QLabel* start = MakeLabel(PTS, "l2", QStringLiteral("Start Height:"));
    start->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(start, 3, 0);
    SHNE = MakeNumberEdit(PTS, {"SHNE", esPositiveDouble, 2, 3, true, false});
    SHNE->SetValue(platform->GetStartHeightInUnits());
    grid->addWidget(SHNE, 3, 1);
    HCB = MakeUnitCombo(PTS, "HCB", HeightUnitNames, platform->HeightUnit);
    grid->addWidget(HCB, 3, 2);
    grid->addWidget(MakeLabel(PTS, "VL", QStringLiteral("Vertical points:")), 4, 0);
    // A typo must not size a huge list of locations: the line sensors' limit holds here too.
    PNE = MakeNumberEdit(
        PTS, {"PNE", esWhole, 0, 0, false, false, 2.0, double(TMultiSegmentPlatform::MaximumLocationCount)});
    PNE->SetDefaultValue(2.0);
    PNE->SetValue(platform->GetLocationCount());
    grid->addWidget(PNE, 4, 1);
    grid->addWidget(MakeLabel(PTS, "Label1", QStringLiteral("Spacing:")), 5, 0);
    SNE = MakeNumberEdit(PTS, {"SNE", esPositiveDouble, 2, 3, true, false});
    SNE->SetValue(platform->GetSpacingInUnits());
    grid->addWidget(SNE, 5, 1);
    grid->addWidget(MakeLabel(PTS, "LHL", QStringLiteral("End Height:")), 6, 0);
    EHP = MakeValuePanel(PTS, "EHP");
    EHP->setStyleSheet(QStringLiteral("color: navy"));
    grid->addWidget(EHP, 6, 1);
    // Rows 2 to 6 are taken above, so 7 is the first free row.
    FinishProperties(7);
    // Called once by hand, because the edits are not connected yet and the panel would stay empty.
    ShowEndHeight();

    LoadPages();

    // Connected after the edits are filled. Otherwise setting X at the opening could move the
    // platform while Y is still empty.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TProfileDataForm::NEValueUpdate);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TProfileDataForm::NEValueUpdate);
    for (TNumberEdit* edit : {SHNE, PNE, SNE}) {
        connect(edit, &TNumberEdit::OnValueUpdate, this, &TProfileDataForm::ShowEndHeight);
        connect(edit, &TNumberEdit::OnExit, this, &TProfileDataForm::ShowEndHeight);
    }
    connect(ViewPlotButton, &QPushButton::clicked, this, [this] {
        // The cast also covers a missing plot: the button then does nothing.
        if (auto* plot = dynamic_cast<TProfilePlot*>(Plot))
            plot->ShowPlotWindow();
    });
}

double TProfileDataForm::EndHeight() const
{
    // A number of points has one gap fewer between them: start 2, spacing 0.5 and 5 points give 2
    // + 0.5 * 4 = 4. Fractions of a point are dropped, so 5.9 counts as 5.
    return SHNE->GetValue() + SNE->GetValue() * (std::trunc(PNE->GetValue()) - 1.0);
}

void TProfileDataForm::ShowEndHeight()
{
    EHP->setText(BlankThen(EndHeight()));
}

void TProfileDataForm::NEValueUpdate()
{
    // Either edit triggers this and both are read, so the platform always gets a complete
    // position. It is converted from map units to the pixels that the platform stores.
    const TMapGrid* grid = GridOf(Plot);
    const double x = XNE->GetValue();
    const double y = YNE->GetValue();
    Platform->SetPosition(MapToPixelOn(grid, x, y));
}

// Runs on OK, after the pending edits are committed. The spacing is not stored by itself, since it
// follows from the rest: from 2 to 4 with 5 points is (4 - 2) / (5 - 1) = 0.5. If no unit is
// selected the box gives -1, and unit 0 is used.
void TProfileDataForm::WriteBack()
{
    Plot->SetName(NameEdit->text().toStdString());
    Profile->SetLocationCount(WholeValue(PNE->GetValue()));
    // The numbers are read in the unit chosen now.
    Profile->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Profile->SetStartHeightInUnits(SHNE->GetValue());
    Profile->SetEndHeightInUnits(EndHeight());
    WriteOutput();
    Plot->SetEnabled(EnabledCB->currentIndex() != 0);
}

void TProfileDataForm::UndoLiveEdits()
{
    // The position was kept in pixels, so it returns exactly, without passing through the rounded
    // numbers in the edits.
    Platform->SetPosition(PositionAtOpening);
}

bool ShowProfileDataForm(TMapObject& object, bool)
{
    // The dialog can be asked for from the platform or from its plot; a plot is traced to its
    // platform first.
    auto* platform = dynamic_cast<TProfilePlatform*>(&object);
    if (platform == nullptr)
        if (auto* plot = dynamic_cast<TProfilePlot*>(&object))
            platform = plot->GetProfilePlatform();
    // The constructor hands the carrier to the base form, so a platform without one gets no dialog
    // and the answer is false.
    if (platform == nullptr || platform->GetCarrier() == nullptr)
        return false;
    TProfileDataForm form(QApplication::activeWindow(), platform);
    return form.exec() == QDialog::Accepted;
}
