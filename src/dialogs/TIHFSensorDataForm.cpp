/*
 * Edits an IHF sensor together with the section platform that carries it, on three pages. The ends
 * and the angle of the plane go to the platform and sensor as soon as they change, and
 * UndoLiveEdits puts them back from the state saved at opening. The remaining settings wait in the
 * controls, or in the MassUnits and TimeUnits arrays, until WriteBack. The species page must be
 * built before the measurement page: it fills those arrays and the check list from which
 * RebuildSpeciesCB makes the list of gases whose units can be chosen.
 */
#include "dialogs/TIHFSensorDataForm.h"

#include "dialogs/DialogControls.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TRotationPoint.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TSectionPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "mapobjects/GridPixels.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

// The flux mass units are the masses of the concentration units; the mixing ratios make no flux.
constexpr std::size_t FluxMassUnitCount = 9;

} // namespace

TIHFSensorDataForm::TIHFSensorDataForm(QWidget* parent, TSectionPlatform* platform, TIHFSensor* sensor)
    : TPropertyDialog(parent, "TIHFSensorDataForm", "IDH_IHFSENSOR"), Sensor(sensor), Platform(platform)
{
    // The state at opening is taken before any page exists, because the pages read it for their
    // first values and their edits change the platform at once. Both pointers must outlive the
    // dialog.
    Watch(Sensor);
    Watch(Platform);
    setWindowTitle(QStringLiteral("IHF Sensor"));
    StartAtOpening = Platform->GetMapPosition();
    EndAtOpening = Platform->GetEndPoint();
    AngleAtOpening = Sensor->GetAngle();
    PlaneGeometry.emplace(*Sensor);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildPropertiesPage(), QStringLiteral("&Properties"));
    PageControl1->addTab(BuildSpeciesPage(), QStringLiteral("&Species"));
    PageControl1->addTab(BuildMeasurementPage(), QStringLiteral("&Measurement"));
    PageControl1->setCurrentIndex(0);
    // Connected after the tabs are in place, since adding the first tab already changes the
    // current page. From then on, each change of page first takes over what is still being typed.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { CommitPendingEdits(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(MakeButtonRow());
}

// ---- Properties ---------------------------------------------------------------------------------------

QWidget* TIHFSensorDataForm::BuildPropertiesPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "NL", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(QString::fromStdString(Sensor->GetDisplayName()), page);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 0, 1, 1, 5);

    // Positions are kept in grid pixels and shown in map coordinates. Without a grid the numbers
    // are shown unchanged and the unit label says m, in line with the 1.0 metre per pixel used by
    // ShowHorizontalSpacing.
    const TMapGrid* mapGrid = GridOf(Sensor);
    const TDoublePoint start = mapGrid != nullptr ? mapGrid->PixelToMap(StartAtOpening) : StartAtOpening;
    const TDoublePoint end = mapGrid != nullptr ? mapGrid->PixelToMap(EndAtOpening) : EndAtOpening;
    // Builds one row of X and Y edits. The last two parameters are references to the form's own
    // pointers, so the call also sets XNE and YNE, or EndXNE and EndYNE, which the connections
    // below need.
    const auto pointRow = [&](int row, const char* labelName, const QString& caption, const char* xLabel,
                              const char* xName, const char* yLabel, const char* yName, TDoublePoint at,
                              TNumberEdit*& x, TNumberEdit*& y) {
        grid->addWidget(MakeLabel(page, labelName, caption), row, 0);
        grid->addWidget(MakeLabel(page, xLabel, QStringLiteral("X:")), row, 1, Qt::AlignRight);
        x = MakeNumberEdit(page, {xName, esDouble, 1, 3});
        x->SetValue(at.x);
        grid->addWidget(x, row, 2);
        grid->addWidget(MakeLabel(page, yLabel, QStringLiteral("Y:")), row, 3, Qt::AlignRight);
        y = MakeNumberEdit(page, {yName, esDouble, 1, 3});
        y->SetValue(at.y);
        grid->addWidget(y, row, 4);
    };
    pointRow(1, "L6", QStringLiteral("Start:"), "XLabel", "XNE", "YLabel", "YNE", start, XNE, YNE);
    pointRow(2, "L7", QStringLiteral("End:"), "EndXLabel", "EndXNE", "EndYLabel", "EndYNE", end, EndXNE, EndYNE);
    LocationUnitsLabel =
        MakeLabel(page, "LocationUnitsLabel",
                  mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QStringLiteral("m"));
    grid->addWidget(LocationUnitsLabel, 1, 5);

    grid->addWidget(MakeLabel(page, "AL", QStringLiteral("Grid angle:")), 3, 0);
    // A straight line turned by 180 degrees lies on itself, so the angle repeats at 180 and not at
    // 360.
    ANE = MakeNumberEdit(page, {"ANE", esDouble, 1, 1, true, true, 0.0, 180.0});
    ANE->SetHasModulus(true);
    ANE->SetModulus(180.0);
    // The sensor keeps radians: pi / 4 is shown as 45.
    ANE->SetValue(AngleAtOpening / std::numbers::pi * 180.0);
    grid->addWidget(ANE, 3, 2);
    grid->addWidget(MakeLabel(page, "DL", QStringLiteral("degrees")), 3, 3, 1, 2);

    grid->addWidget(MakeLabel(page, "VL", QStringLiteral("Horiz. Points:")), 4, 0);
    // The limits come from the platform class, so the edit offers the same range of point counts
    // as the platform defines. YSNE does the same for the rows.
    XSNE = MakeNumberEdit(page,
                          {"XSNE", esWhole, 0, 0, false, false, double(T2DPlatform::MinimumSubdivisions),
                           double(T2DPlatform::MaximumSubdivisions)});
    XSNE->SetDefaultValue(2);
    XSNE->SetValue(Platform->GetXSubdivisions());
    grid->addWidget(XSNE, 4, 2);
    grid->addWidget(MakeLabel(page, "Label3", QStringLiteral("Grid spacing:")), 4, 3, 1, 2, Qt::AlignRight);
    HGSP = MakeValuePanel(page, "HGSP");
    grid->addWidget(HGSP, 4, 5);

    grid->addWidget(MakeLabel(page, "l2", QStringLiteral("Start Height:")), 5, 0, Qt::AlignRight);
    StartHtNE = MakeNumberEdit(page, {"StartHtNE", esPositiveDouble, 1, 4});
    StartHtNE->SetValue(Platform->GetStartHeightInUnits());
    grid->addWidget(StartHtNE, 5, 2);
    // The combo's index doubles as the unit's number: HeightUnit selects the entry here, and
    // WriteBack passes the index back as the unit.
    HCB = MakeUnitCombo(page, "HCB", HeightUnitNames, Platform->HeightUnit);
    grid->addWidget(HCB, 5, 3, 1, 2);
    grid->addWidget(MakeLabel(page, "Label1", QStringLiteral("Vert. points:")), 6, 0);
    YSNE = MakeNumberEdit(page,
                          {"YSNE", esWhole, 0, 0, false, false, double(T2DPlatform::MinimumSubdivisions),
                           double(T2DPlatform::MaximumSubdivisions)});
    YSNE->SetDefaultValue(2);
    YSNE->SetValue(Platform->GetYSubdivisions());
    grid->addWidget(YSNE, 6, 2);
    grid->addWidget(MakeLabel(page, "Label2", QStringLiteral("V. grid spacing:")), 7, 0);
    VGSNE = MakeNumberEdit(page, {"VGSNE", esPositiveDouble, 1, 4});
    VGSNE->SetValue(Platform->GetSpacingInUnits());
    grid->addWidget(VGSNE, 7, 2);
    grid->addWidget(MakeLabel(page, "L3", QStringLiteral("End Height:")), 8, 0, Qt::AlignRight);
    EHP = MakeValuePanel(page, "EHP");
    grid->addWidget(EHP, 8, 2);
    grid->addWidget(MakeLabel(page, "EL", QStringLiteral("Enabled:")), 9, 0);
    EnabledCB = MakeSwitchCombo(page, "EnabledCB", Sensor->Enabled);
    grid->addWidget(EnabledCB, 9, 2);
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(10, 1);

    // Both calculated panels are filled once by hand, as the edits were loaded before their
    // handlers were connected. The calls need XSNE, StartHtNE, YSNE and VGSNE to exist.
    ShowHorizontalSpacing();
    ShowTopHeight();

    // The handlers fall into two groups. Those for the ends and the angle change the platform at
    // once; those for the point counts, start height and spacing only recalculate a panel, and
    // their values wait for WriteBack.
    connect(XNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::XYNEValueUpdate);
    connect(YNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::XYNEValueUpdate);
    connect(EndXNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::EndXYNEValueUpdate);
    connect(EndYNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::EndXYNEValueUpdate);
    connect(ANE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::ANEValueUpdate);
    connect(XSNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::ShowHorizontalSpacing);
    connect(StartHtNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::ShowTopHeight);
    connect(YSNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::ShowTopHeight);
    connect(VGSNE, &TNumberEdit::OnValueUpdate, this, &TIHFSensorDataForm::ShowTopHeight);
    return page;
}

// Either coordinate sends the whole point, converted from map coordinates to pixels. The platform
// must have the new position before the spacing is shown, because ShowHorizontalSpacing reads the
// ends from the platform and not from the edits.
void TIHFSensorDataForm::XYNEValueUpdate()
{
    const TMapGrid* grid = GridOf(Sensor);
    Platform->SetPosition(MapToPixelOn(grid, XNE->GetValue(), YNE->GetValue()));
    ShowHorizontalSpacing();
}

void TIHFSensorDataForm::EndXYNEValueUpdate()
{
    const TMapGrid* grid = GridOf(Sensor);
    Platform->SetEndPoint(MapToPixelOn(grid, EndXNE->GetValue(), EndYNE->GetValue()));
    ShowHorizontalSpacing();
}

// Passes on the full angle in the edit, not the change since the last one; 90 degrees become about
// 1.571 radians. The spacing needs no refresh, since a turn leaves the distance between the ends
// as it is.
void TIHFSensorDataForm::ANEValueUpdate()
{
    RotateTo(ANE->GetValue() * std::numbers::pi / 180.0);
}

// The plane turns about its own centre.
void TIHFSensorDataForm::RotateTo(double radians)
{
    // The centre is worked out from the present ends at each call, so it follows ends that were
    // moved while the dialog is open. Ends at (0, 0) and (10, 4) give a pivot of (5, 2).
    const TDoublePoint start = Platform->GetMapPosition();
    const TDoublePoint end = Platform->GetEndPoint();
    RotateAboutPoint(*Sensor, {0.5 * (start.x + end.x), 0.5 * (start.y + end.y)}, radians);
}

// Metres between neighbouring columns: the grid's length over the gaps between its points.
void TIHFSensorDataForm::ShowHorizontalSpacing()
{
    const TDoublePoint start = Platform->GetMapPosition();
    const TDoublePoint end = Platform->GetEndPoint();
    const TMapGrid* grid = GridOf(Sensor);
    const double metresPerPixel = grid != nullptr ? grid->GetMetresPerPixel() : 1.0;
    // There is one gap fewer than there are points, and at least one is assumed so that a single
    // point does not divide by zero. Ends 40 pixels apart at 2.5 metres per pixel with 5 points
    // give 100 / 4 = 25 metres.
    const double gaps = std::max(1.0, std::trunc(XSNE->GetValue()) - 1.0);
    HGSP->setText(BlankThen(DoublePointDistance(start.x, start.y, end.x, end.y) * metresPerPixel / gaps));
}

// The top row's height, in the height unit shown.
void TIHFSensorDataForm::ShowTopHeight()
{
    // Start height and spacing are in the same unit, so no conversion is needed, and choosing
    // another unit leaves the number as it is. A start of 2 with 5 rows spaced 0.5 apart gives 2 +
    // 4 * 0.5 = 4.
    EHP->setText(BlankThen(StartHtNE->GetValue() + (std::trunc(YSNE->GetValue()) - 1.0) * VGSNE->GetValue()));
}

// ---- Species and units ----------------------------------------------------------------------------------

QWidget* TIHFSensorDataForm::BuildSpeciesPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TTS"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    SpeciesCLB = new TSpeciesCheckList(group);
    SpeciesCLB->setObjectName(QStringLiteral("SpeciesCLB"));
    groupLayout->addWidget(SpeciesCLB);
    layout->addWidget(group, 1);

    // Units are loaded for each offered gas, measured or not, so one that is checked later already
    // has a valid choice. The clamps keep each index inside its combo: a mass unit index of 11
    // would become 8, the last flux mass unit.
    TSpeciesChecks checks{};
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        checks[s] = Sensor->MeasuresSpecies(species);
        MassUnits[s] = static_cast<uint8_t>(std::clamp(Sensor->GetMassUnits(species), 0, int(FluxMassUnitCount) - 1));
        TimeUnits[s] = static_cast<uint8_t>(
            std::clamp(Sensor->GetTimeUnits(species), 0, int(TIHFSensor::TimeUnitNames.size()) - 1));
    }
    SpeciesCLB->Load(TracerNames(), checks);
    // Connected after Load, so filling the list does not call the handler. The measurement page
    // builds its own list when it is made.
    connect(SpeciesCLB, &TSpeciesCheckList::ChecksChanged, this, &TIHFSensorDataForm::RebuildSpeciesCB);
    return page;
}

QWidget* TIHFSensorDataForm::BuildMeasurementPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("MTS"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("IHF units"), page);
    group->setObjectName(QStringLiteral("GroupBox2"));
    auto* groupLayout = new QGridLayout(group);
    SpeciesCB = new QComboBox(group);
    SpeciesCB->setObjectName(QStringLiteral("SpeciesCB"));
    groupLayout->addWidget(SpeciesCB, 0, 0, 1, 4);
    groupLayout->addWidget(MakeLabel(group, "UL", QStringLiteral("Units:")), 1, 0);
    // With no gas measured the first units are those of species 0.
    const int first = std::max(0, Sensor->GetFirstSpecies());
    // The span cuts the sensor's mass unit names down to the ones that fit a flux, matching the
    // clamp applied when MassUnits was loaded.
    MUCB = MakeUnitCombo(group, "MUCB",
                         std::span<const std::string_view>(TIHFSensor::MassUnitNames.data(), FluxMassUnitCount),
                         MassUnits[static_cast<std::size_t>(first)]);
    groupLayout->addWidget(MUCB, 1, 1);
    TUCB = MakeUnitCombo(group, "TUCB", TIHFSensor::TimeUnitNames, TimeUnits[static_cast<std::size_t>(first)]);
    groupLayout->addWidget(TUCB, 1, 2);
    SetAllButton = new QPushButton(QStringLiteral("Set all"), group);
    SetAllButton->setObjectName(QStringLiteral("SetAllButton"));
    SetAllButton->setToolTip(QStringLiteral("Apply units to all species"));
    SetAllButton->setAutoDefault(false);
    groupLayout->addWidget(SetAllButton, 1, 3);
    groupLayout->setColumnStretch(4, 1);
    layout->addWidget(group);
    layout->addStretch(1);

    // Has to come after both unit combos and the button exist, since it sets the button's
    // visibility and goes on to SpeciesCBChange.
    RebuildSpeciesCB();
    // The activated signal comes from the person's choice and not from setCurrentIndex. That lets
    // SpeciesCBChange set both unit combos without MUCBChange or TUCBChange storing anything in
    // return.
    connect(SpeciesCB, &QComboBox::activated, this, &TIHFSensorDataForm::SpeciesCBChange);
    connect(MUCB, &QComboBox::activated, this, &TIHFSensorDataForm::MUCBChange);
    connect(TUCB, &QComboBox::activated, this, &TIHFSensorDataForm::TUCBChange);
    connect(SetAllButton, &QPushButton::clicked, this, &TIHFSensorDataForm::SetAllButtonClick);
    return page;
}

// The combo lists checked gases only, so its index is not the species number; that is kept as the
// item's data. With species 0 and 3 checked, index 1 gives 3. An empty combo gives -1, which the
// callers test for.
int TIHFSensorDataForm::SelectedSpecies() const
{
    return SpeciesCB->currentIndex() >= 0 ? SpeciesCB->currentData().toInt() : -1;
}

void TIHFSensorDataForm::RebuildSpeciesCB()
{
    // The check list belongs to a page built earlier, so a change there could arrive before this
    // combo exists.
    if (SpeciesCB == nullptr)
        return;
    SpeciesCB->clear();
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (SpeciesCLB->IsChecked(species))
            SpeciesCB->addItem(SpeciesCLB->item(species)->text(), species);
    // Clearing loses the earlier selection, so the first checked gas is selected, or none when the
    // list is empty. No unit choice is lost by this, because the choices are held in the arrays
    // and not in the combos.
    SpeciesCB->setCurrentIndex(SpeciesCB->count() > 0 ? 0 : -1);
    // With one gas or none there is nothing to spread the units to.
    SetAllButton->setVisible(SpeciesCB->count() > 1);
    // The selection was set by code, which does not emit activated, so the unit combos are brought
    // up to date here.
    SpeciesCBChange();
}

// Shows the stored units of the selected gas. With no gas selected the combos keep their last
// entries, which then belong to no gas.
void TIHFSensorDataForm::SpeciesCBChange()
{
    const int species = SelectedSpecies();
    if (species < 0)
        return;
    MUCB->setCurrentIndex(MassUnits[static_cast<std::size_t>(species)]);
    TUCB->setCurrentIndex(TimeUnits[static_cast<std::size_t>(species)]);
}

// Files the choice under the selected gas at once, so it is still there after another gas has been
// shown. The sensor gets it in WriteBack.
void TIHFSensorDataForm::MUCBChange()
{
    const int species = SelectedSpecies();
    if (species >= 0 && MUCB->currentIndex() >= 0)
        MassUnits[static_cast<std::size_t>(species)] = static_cast<uint8_t>(MUCB->currentIndex());
}

void TIHFSensorDataForm::TUCBChange()
{
    const int species = SelectedSpecies();
    if (species >= 0 && TUCB->currentIndex() >= 0)
        TimeUnits[static_cast<std::size_t>(species)] = static_cast<uint8_t>(TUCB->currentIndex());
}

void TIHFSensorDataForm::SetAllButtonClick()
{
    // The arrays are filled whole, unchecked gases included, so a gas checked afterwards starts
    // with the same units. An index of -1 is raised to 0, as it would turn into 255 in a uint8_t.
    MassUnits.fill(static_cast<uint8_t>(std::max(0, MUCB->currentIndex())));
    TimeUnits.fill(static_cast<uint8_t>(std::max(0, TUCB->currentIndex())));
}

// ---- Closing ----------------------------------------------------------------------------------------------

void TIHFSensorDataForm::WriteBack()
{
    // The ends and the angle are missing here because their handlers have already passed them to
    // the platform and the sensor.
    Sensor->SetName(NameEdit->text().toStdString());
    Sensor->SetEnabled(EnabledCB->currentIndex() == 1);
    // The unit first: the start height typed is in the unit chosen here.
    Platform->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Platform->SetStartHeightInUnits(StartHtNE->GetValue());
    // The counts are cut to whole numbers in the same way as in the two calculated panels, so the
    // grid gets the counts those panels were worked out with.
    Platform->SetGridSize(static_cast<int>(std::trunc(XSNE->GetValue())),
                          static_cast<int>(std::trunc(YSNE->GetValue())));
    // Like the start height, the spacing is read in the unit set above, so it too must come after
    // SetHeightUnits.
    Platform->SetVerticalSpacingInUnits(VGSNE->GetValue());
    // Checked gases first, then the others go: the sensor never measures nothing on the way.
    const TSpeciesChecks checks = SpeciesCLB->Checks();
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        const auto s = static_cast<std::size_t>(species);
        if (!checks[s])
            continue;
        // Runs for each checked gas, including those the sensor already measures. Units chosen for
        // an unchecked gas are not passed on and end with the dialog.
        Sensor->AddSpecies(species);
        Sensor->SetMassUnits(species, MassUnits[s]);
        Sensor->SetTimeUnits(species, TimeUnits[s]);
    }
    for (int species = 0; species < OfferedSpeciesCount; ++species)
        if (!checks[static_cast<std::size_t>(species)])
            Sensor->RemoveSpecies(species);
}

// Covers only what the handlers changed while the dialog was open. Name, switch, heights, counts,
// species and units reach the sensor and platform through WriteBack, so they need no undoing.
void TIHFSensorDataForm::UndoLiveEdits()
{
    // The ends put back undo a turn too, without placing the pivot again (which would have the selected
    // objects take their geometry afresh); then the references, the angle and the pivot as they were.
    Platform->SetPosition(StartAtOpening);
    // Both ends were saved as the platform gave them, in pixels, so they go back without a
    // conversion and its rounding.
    Platform->SetEndPoint(EndAtOpening);
    // Filled in the constructor before any page was built, so there is always a saved geometry to
    // restore.
    PlaneGeometry->Restore();
}

// ---- Opening ------------------------------------------------------------------------------------------------

bool ShowIHFSensorDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TIHFSensor*>(&object);
    // The constructor reads the platform's position straight away, so a sensor without a platform
    // is turned down here. The caller gets false for this, for an object of another type and for a
    // dialog closed without OK.
    if (sensor == nullptr || sensor->GetPlatform() == nullptr)
        return false;
    TIHFSensorDataForm form(QApplication::activeWindow(), sensor->GetPlatform(), sensor);
    return form.exec() == QDialog::Accepted;
}
