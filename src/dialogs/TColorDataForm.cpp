/*
 * Shows the colour key a shape belongs to on three tabs and edits it. Some edits act at once on
 * the shape or the key, and RememberKey saves a key's values before the first such edit on it; the
 * name, output mode and species wait in the widgets and in Species->Work until WriteBack. A colour
 * change runs through ColorCBChange and TypeStep, which read Key from the shape again and reload
 * the pages with LoadKey. UndoLiveEdits puts the saved values back, using Alive to pass over keys
 * that are gone. The constructor has to build the three pages before LoadKey, which fills widgets
 * on all of them.
 */
#include "dialogs/TColorDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/SwatchCombo.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "project/TSession.h"
#include "project/TTracerSpecies.h"
#include "shapes/TMapShape.h"
#include "shapes/TMapSurface.h"
#include "shapes/TProjectColor.h"
#include "shapes/TSourceColor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Calls name for 0 to count - 1 and keeps that order, so a row in a combo filled from the list is
// also the unit's number. With dropSlash one leading slash goes: "/x" becomes "x", and "x" stays
// as it is.
std::vector<std::string> Names(std::string_view (*name)(int), int count, bool dropSlash = false)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string text(name(i));
        // The empty test has to come first, since front() on an empty string is undefined.
        if (dropSlash && !text.empty() && text.front() == '/')
            text.erase(0, 1);
        names.push_back(text);
    }
    return names;
}

} // namespace

TColorDataForm::TColorDataForm(QWidget* parent, TMapShape* shape)
    : TPropertyDialog(parent, "TColorDataForm", "IDH_AREASOURCEDATA"), Shape(shape), Key(shape->GetColorKey()),
      SurfaceKey(TMapSurface::OfProject(shape->GetProject())), OpeningMode(shape->GetColorClass()),
      OpeningColor(shape->GetColor()), OpeningAngle(shape->GetAngle()),
      OpeningGeometry(*shape),
      RememberedColor(shape->GetColorClass() == ColorClass::BaseMap ? TProjectColor::KeyColor(0) : shape->GetColor()),
      OpeningGivenMode(shape->GivenMode)
{
    Watch(shape);
    // The project's surface key is not held. For another key the id is noted along with the
    // pointer, so that the destructor can tell whether the pointer still means the same key before
    // it calls Release.
    if (Key != nullptr && Key != SurfaceKey) {
        HeldKey = Key;
        HeldKeyId = Key->ObjectId;
        HeldKey->Hold();
    }
    // Notes the mode of all area sources, not just the shape's own, because a colour change in the
    // dialog can bring the shape to any of them and overwrite that source's mode.
    for (TMapObject* object : Session().Project.AreaSources)
        if (auto* source = dynamic_cast<TProjectColor*>(object))
            ModeOpenings.push_back({source, source->ObjectId, source->GivenMode});
    setWindowTitle(QStringLiteral("Area Source Data"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("&Properties"));
    // The species page comes before the measurement page, because MakeMeasurementPage hands
    // SpeciesCLB to TSpeciesRates and the pointer must be set by then.
    PageControl->addTab(MakeSpeciesPage(SpeciesCLB), QStringLiteral("&Species"));
    PageControl->addTab(MakeMeasurementPage(), QStringLiteral("&Measurement"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());
    HB->setObjectName(QStringLiteral("HelpButton"));

    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != OKButton && button != CancelButton && button != HB)
            button->setAutoDefault(false);
    // A shape on the base map takes the fixed BaseMapIndex row; for other shapes the row is looked
    // up from the colour.
    const int colorIndex = OpeningMode == ColorClass::BaseMap ? TProjectColor::BaseMapIndex
                                                               : TProjectColor::IndexOfColor(OpeningColor);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so filling the combos here and in LoadKey starts none of the live edits.
    ColorCB->setCurrentIndex(colorIndex);
    // The shape keeps radians and the field shows degrees: pi / 6 is shown as 30.
    ANE->SetValue(OpeningAngle / std::numbers::pi * 180.0);
    LoadKey();
    // Pages 0 and 1 open as stored and any other number opens page 2; without a key the dialog
    // starts on page 0.
    const int page = Key != nullptr ? Key->DialogPage : 0;
    PageControl->setCurrentIndex(page == 0 ? 0 : page == 1 ? 1 : 2);
}

TColorDataForm::~TColorDataForm()
{
    // The held key goes now if the dialog left it without shapes.
    if (HeldKey != nullptr && Alive(HeldKey, HeldKeyId))
        HeldKey->Release();
}

// The order of the tests matters: the pointer may be stale, so it is looked up in the object list
// before anything is read through it. The id then tells the noted key from a newer object that
// happens to have the same address. A key waiting for deletion counts as gone.
bool TColorDataForm::Alive(const TProjectColor* key, int32_t id) const
{
    return key != nullptr && MapObjectList().Contains(key) && key->ObjectId == id && !key->BeingDestroyed &&
        !key->IsDeletionPending();
}

QWidget* TColorDataForm::MakePropertiesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "ColorLabel", QStringLiteral("Color:")), 0, 0);
    ColorCB = MakeSwatchCombo(page, "ColorCB");
    grid->addWidget(ColorCB, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(page, "NameLabel", QStringLiteral("Name:")), 1, 0);
    NameEdit = new QLineEdit(page);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 1, 1, 1, 2);
    grid->addWidget(MakeLabel(page, "Label2", QStringLiteral("Type:")), 2, 0);
    ColorModeCB = new QComboBox(page);
    ColorModeCB->setObjectName(QStringLiteral("ColorModeCB"));
    ColorModeCB->addItems({QStringLiteral("Surface Source"), QStringLiteral("ElevatedSource")});
    ColorModeCB->setEnabled(false);
    grid->addWidget(ColorModeCB, 2, 1, 1, 2);
    grid->addWidget(MakeLabel(page, "AngleLabel", QStringLiteral("Grid angle:")), 3, 0);
    ANE = MakeNumberEdit(page, {"ANE", esDouble, 1, 1, true, true, 0.0, 360.0});
    ANE->SetModulus(180.0);
    ANE->SetHasModulus(true);
    grid->addWidget(ANE, 3, 1);
    grid->addWidget(MakeLabel(page, "DegreesLabel", QStringLiteral("degrees")), 3, 2);
    grid->addWidget(MakeLabel(page, "EnabledLabel", QStringLiteral("Enabled:")), 4, 0);
    EnabledCB = MakeSwitchCombo(page, "EnabledCB", Key == nullptr || Key->Enabled);
    grid->addWidget(EnabledCB, 4, 1);
    grid->addWidget(MakeLabel(page, "Label1", QStringLiteral("Area:")), 5, 0);
    ASAP = MakeLabel(page, "ASAP", QStringLiteral("T.B.D.  "));
    ASAP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ASAP->setAutoFillBackground(true);
    ASAP->setBackgroundRole(QPalette::ToolTipBase);
    ASAP->setForegroundRole(QPalette::ToolTipText);
    grid->addWidget(ASAP, 5, 1);
    // The slash is dropped because these units stand alone beside an area. AUCB on the Measurement
    // page offers the same units with their names unchanged, as part of a rate.
    EUCB = MakeUnitCombo(page, "EUCB", Names(&TProjectColor::AreaUnitName, TProjectColor::AreaUnitCount, true), -1);
    grid->addWidget(EUCB, 5, 2);
    UASAButton = new QPushButton(QStringLiteral("Update"), page);
    UASAButton->setObjectName(QStringLiteral("UASAButton"));
    grid->addWidget(UASAButton, 5, 3);

    connect(ColorCB, &QComboBox::activated, this, &TColorDataForm::ColorCBChange);
    // The field commits on every Enter and focus change; only a new angle turns the shape, since a turn is a
    // move and makes the key measure its area again.
    connect(ANE, &TNumberEdit::OnValueUpdate, this, [this] {
        const double angle = ANE->GetValue() * std::numbers::pi / 180.0;
        // The remainder takes out whole turns and rounding: a shape at 390 degrees with 30 in the
        // field differs by 360, which leaves about 0 and no turn. With 45 in the field 15 degrees
        // are left, about 0.26 radians, and the shape turns.
        if (std::fabs(std::remainder(Shape->GetAngle() - angle, 2.0 * std::numbers::pi)) > 1e-10)
            TurnShapeTo(angle);
    });
    connect(EnabledCB, &QComboBox::activated, this, [this] {
        // RememberKey has to run before the setter; after it, the edited value would be saved as
        // the opening one and Cancel would restore the wrong state.
        RememberKey();
        Key->SetEnabled(EnabledCB->currentIndex() != 0);
    });
    connect(EUCB, &QComboBox::activated, this, [this] {
        RememberKey();
        Key->SetAreaUnits(static_cast<uint8_t>(EUCB->currentIndex()));
        // The area is measured again before ShowArea, which prints the figure only while the key
        // calls its area valid.
        Key->MeasureAreas();
        ShowArea();
    });
    connect(UASAButton, &QPushButton::clicked, this, [this] {
        // Qt keeps override cursors on a stack, so this call needs exactly one
        // restoreOverrideCursor to match it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Key->MeasureAreas();
        ShowArea();
        QApplication::restoreOverrideCursor();
    });
    return page;
}

QWidget* TColorDataForm::MakeMeasurementPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MTS"));
    ModeRG = MakeOutputModeGroup(page);
    ModeRG->SetItemIndex(0);
    MGB = new QGroupBox(QStringLiteral("Emission rate"), page);
    MGB->setObjectName(QStringLiteral("MGB"));
    auto* grid = new QGridLayout(MGB);
    SpeciesCB = MakeSpeciesCombo(MGB);
    grid->addWidget(SpeciesCB, 0, 0, 1, 2);
    VNE = MakeNumberEdit(MGB, {"VNE", esDouble, 1, 4});
    grid->addWidget(VNE, 1, 0);
    UnitsPanel = new QWidget(MGB);
    UnitsPanel->setObjectName(QStringLiteral("UnitsPanel"));
    auto* units = new QHBoxLayout(UnitsPanel);
    units->setContentsMargins(0, 0, 0, 0);
    MUCB = MakeUnitCombo(UnitsPanel, "MUCB", Names(&TSourceColor::MassUnitName, TSourceColor::MassUnitCount), -1);
    AUCB = MakeUnitCombo(UnitsPanel, "AUCB", Names(&TProjectColor::AreaUnitName, TProjectColor::AreaUnitCount), -1);
    TUCB = MakeUnitCombo(UnitsPanel, "TUCB", Names(&TSourceColor::TimeUnitName, TSourceColor::TimeUnitCount), -1);
    SetAllButton = MakeSetAllButton(UnitsPanel);
    for (QWidget* w : std::initializer_list<QWidget*>{MUCB, AUCB, TUCB, SetAllButton})
        units->addWidget(w);
    grid->addWidget(UnitsPanel, 1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ModeRG);
    layout->addWidget(MGB);
    layout->addStretch(1);

    // Connected only once MGB and VNE exist, since ModeRGClick uses both. The first SetItemIndex
    // above therefore cannot reach it too early.
    connect(ModeRG, &TRadioGroup::Clicked, this, &TColorDataForm::ModeRGClick);
    Species = new TSpeciesRates(this, {SpeciesCLB, SpeciesCB, VNE, MUCB, AUCB, TUCB, SetAllButton});
    return page;
}

// Null both when there is no key and when the key is a surface colour, because dynamic_cast passes
// a null pointer through. Callers use this one test for "has species".
TSourceColor* TColorDataForm::Source() const
{
    return dynamic_cast<TSourceColor*>(Key);
}

void TColorDataForm::LoadKey()
{
    const uint8_t mode = Shape->GetColorClass();
    // Classes 0 and 1 are also the rows of the combo; for any other class -1 leaves it without a
    // selection.
    ColorModeCB->setCurrentIndex(mode <= 1 ? mode : -1);
    NameEdit->setText(Key != nullptr ? QString::fromStdString(Key->GetDisplayName()) : QString());
    NameEdit->setEnabled(mode != ColorClass::BaseMap);
    EnabledCB->setCurrentIndex(Key == nullptr || Key->Enabled ? 1 : 0);
    ModeRG->SetItemIndex(Key != nullptr && Key->GivenMode == 1 ? 1 : 0);
    ModeRG->setEnabled(mode != ColorClass::Surface);
    EUCB->setCurrentIndex(Key != nullptr ? Key->AreaUnit : -1);
    ShowArea();
    // A surface colour holds no species: its lists are shown, disabled.
    const TSourceColor* source = Source();
    // The checks start out false, so without a source the list shows nothing ticked. Work then
    // keeps its former entries, which does no harm to the key, as WriteBack returns before it
    // reads them.
    TSpeciesChecks checks{};
    for (int s = 0; s < OfferedSpecies; ++s) {
        checks[static_cast<std::size_t>(s)] = source != nullptr && source->EmitsSpecies(s);
        if (source != nullptr)
            Species->Work[static_cast<std::size_t>(s)] = {source->GetMassUnits(s), source->GetRateAreaUnits(s),
                                                          source->GetTimeUnits(s), source->GetEmissionRateInUnits(s)};
    }
    SpeciesCLB->Load(TracerNames(), checks);
    SpeciesCLB->setEnabled(source != nullptr);
    MGB->setEnabled(source != nullptr);
    // Refill waits until the checks and Work both hold the new key's data.
    Species->Refill();
    // Called directly so that the group title and the rate field match the mode just loaded,
    // whether or not setting the index reports a click.
    ModeRGClick();
}

void TColorDataForm::ShowArea()
{
    if (Key != nullptr && Key->IsAreaValid()) {
        std::string unit(TProjectColor::AreaUnitName(Key->AreaUnit));
        // The same slash rule as in Names, so the text agrees with the row shown in EUCB.
        if (!unit.empty() && unit.front() == '/')
            unit.erase(0, 1);
        ASAP->setText(QString::fromStdString(FormatValue(Key->GetAreaInUnits()) + " " + unit + " "));
    } else {
        ASAP->setText(QStringLiteral("T.B.D. "));
    }
}

// Item 1 means that the rate is not given: the value field is hidden, while the units stay in view
// because they then apply to the output.
void TColorDataForm::ModeRGClick()
{
    const bool unknown = ModeRG->ItemIndex() == 1;
    MGB->setTitle(unknown ? QStringLiteral("Output emission rate units") : QStringLiteral("Measured emission rate"));
    VNE->setVisible(!unknown);
}

// Only the first call for a key saves anything. If a key is switched off, on and off again, the
// entry still holds the state before the first switch, which is what Cancel needs.
void TColorDataForm::RememberKey()
{
    if (Key == nullptr || Openings.find(Key) != Openings.end())
        return;
    TKeyOpening& opening = Openings[Key] = {Key->ObjectId, Key->Enabled, Key->AreaUnit, {}};
    // The flags are saved in the order of Tracers, because UndoLiveEdits puts them back by index.
    if (const TSourceColor* source = Source())
        for (const TSourceColorTracer& entry : source->Tracers)
            opening.RateValid.push_back(entry.RateValid);
}

void TColorDataForm::ColorCBChange()
{
    // The Base Map colour belongs to the map surface: a shape cannot take it here. The swatch snaps back
    // before the shape moves, so that a source whose last shape this is keeps its name and species.
    if (SurfaceKey != nullptr && TProjectColor::KeyColor(ColorCB->currentIndex()) == SurfaceKey->GetColor()) {
        ColorCB->setCurrentIndex(TProjectColor::IndexOfColor(Shape->GetColor()));
        return;
    }
    // Has to happen before SetColor, while the shape still has its old colour. The colour of the
    // surface key is not remembered, since TypeStep falls back on this value to get away from it.
    if (Key != SurfaceKey)
        RememberedColor = Shape->GetColor();
    Shape->SetColor(TProjectColor::KeyColor(ColorCB->currentIndex()));
    Key = Shape->GetColorKey();
    // The combo must show the new class before TypeStep runs: TypeStep writes the combo's row into
    // the shape, and a row left from the old key would force the old class on the new colour.
    ColorModeCB->setCurrentIndex(Shape->GetColorClass() <= 1 ? Shape->GetColorClass() : -1);
    TypeStep();
}

void TColorDataForm::TypeStep()
{
    // The Base Map colour belongs to the map surface: a shape cannot take it here.
    if (SurfaceKey != nullptr && Shape->GetColor() == SurfaceKey->GetColor()) {
        Shape->SetColor(RememberedColor);
        ColorCB->setCurrentIndex(TProjectColor::IndexOfColor(RememberedColor));
    }
    const int type = ColorModeCB->currentIndex();
    // With no row selected (-1) the shape keeps its class; the cast would otherwise turn -1 into
    // 255.
    if (type >= 0)
        Shape->SetColorIndex(static_cast<uint8_t>(type));
    // Both setters above can move the shape to another key, so the pointer is read again before
    // the pages are loaded from it.
    Key = Shape->GetColorKey();
    const uint8_t mode = Shape->GetColorClass();
    setWindowTitle((mode == ColorClass::Source    ? QStringLiteral("Source")
                    : mode == ColorClass::Surface ? QStringLiteral("Surface")
                                                  : QStringLiteral("Shape")) +
                   QStringLiteral(" Color Data"));
    // The pages now show the new key, so that OK writes what the person sees into the key they see.
    LoadKey();
}

// Writes only when the shape is on a source and a colour row below the base map is chosen. The
// colour, angle and enabled flag are absent here because they have already been applied.
void TColorDataForm::WriteBack()
{
    TSourceColor* source = Source();
    if (source == nullptr || ColorCB->currentIndex() >= TProjectColor::BaseMapIndex ||
        Shape->GetColorClass() != ColorClass::Source)
        return;
    source->SetName(NameEdit->text().toStdString());
    source->SetGivenMode(static_cast<uint8_t>(ModeRG->ItemIndex() == 1 ? 1 : 0));
    source->SetAreaUnits(static_cast<uint8_t>(EUCB->currentIndex()));
    for (int s = 0; s < OfferedSpecies; ++s) {
        const TSpeciesRates::TEntry& work = Species->Work[static_cast<std::size_t>(s)];
        // AddSpecies is called for a ticked species even if the source already emits it, so that
        // changed rates and units get through. It takes the rate second and the area unit last,
        // unlike the order in which LoadKey fills Work. An unticked species is removed only if the
        // source emits it.
        if (SpeciesCLB->IsChecked(s))
            source->AddSpecies(s, work.Mass, work.Rate, work.Time, work.Area);
        else if (source->EmitsSpecies(s))
            source->RemoveSpecies(s);
    }
}

// RotateTo is given the angle to reach, not a step to add, so repeating a call with the same angle
// does not add up. The pivot is moved first because the turn is made about it.
void TColorDataForm::TurnShapeTo(double angle)
{
    // About its centre. The turn is a move: the map draws the shape anew, its key measures it again and
    // the models that use its outline hear of it.
    Shape->MovePivotToCentre();
    Shape->RotateTo(angle);
    Shape->UpdateScreenPosition();
    Shape->MarkChanged(ChangeCode::Moved, true);
}

void TColorDataForm::UndoLiveEdits()
{
    // Each live edit goes back on the key it was made on, whichever key the shape has now.
    for (auto& [key, opening] : Openings) {
        if (!Alive(key, opening.Id))
            continue;
        key->SetEnabled(opening.Enabled);
        key->SetAreaUnits(opening.AreaUnits);
        // The flags go back after SetEnabled, because switching a source can itself mark its rates
        // unsolved and would undo them.
        if (auto* source = dynamic_cast<TSourceColor*>(key); source != nullptr && !opening.RateValid.empty())
            for (std::size_t s = 0; s < source->Tracers.size(); ++s)
                source->Tracers[s].RateValid = opening.RateValid[s];
    }
    // The shape goes back with the output mode it had, so that its key keeps its own; a source the shape
    // visited gets back the mode the shape gave it.
    Shape->SetColorIndex(OpeningMode);
    // Must come before SetColor: on joining its opening source the shape passes its own mode on to
    // it. If the colour never changed there is no such join, and the shape's mode is left alone.
    if (Shape->GetColor() != OpeningColor)
        Shape->GivenMode = OpeningGivenMode;
    Shape->SetColor(OpeningColor);
    Key = Shape->GetColorKey();
    // Runs after the shape has gone home, since that move can also set a source's mode. Sources
    // whose mode still matches are not written to.
    for (const TModeOpening& opening : ModeOpenings)
        if (Alive(opening.Key, opening.Id) && opening.Key->GivenMode != opening.GivenMode)
            opening.Key->SetGivenMode(opening.GivenMode);
    OpeningGeometry.Restore();
}

// Runs the same way for OK and Cancel. The shape gets the page as the key stored it, so the two
// agree.
void TColorDataForm::StoreOnClose(bool)
{
    if (Key == nullptr)
        return;
    Key->SetDialogPage(PageControl->currentIndex());
    Shape->SetDialogPage(Key->DialogPage);
}

// Returns true only when the dialog is closed with OK, and false without opening it if the object
// is no shape or has no colour key. The form lives on the stack, so its destructor has released
// the held key by the time the caller goes on.
bool ShowColorDataForm(TMapObject& object, bool)
{
    auto* shape = dynamic_cast<TMapShape*>(&object);
    if (shape == nullptr || shape->GetColorKey() == nullptr)
        return false;
    TColorDataForm form(QApplication::activeWindow(), shape);
    return form.exec() == QDialog::Accepted;
}
