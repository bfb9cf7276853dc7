/*
 * Lets the user choose where a Monin-Obukhov surface layer model takes its stability, U*, Zo, wind
 * direction and statistics from. LoadPages copies the model and the map surface into the controls,
 * and WriteBack copies them back when the dialog is accepted. In between, the change handlers of
 * the U*, Zo and stability combos adjust one another so that the three sources fit together, and
 * RefreshVisibility then shows just the boxes those sources need. In automatic mode the model
 * picks the parameter sources and ApplyParameterMode locks most of their controls. Combo item
 * numbers double as the model's source codes, so the order of the items matters.
 */
#include "dialogs/TMOSurfaceLayerModelForm.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TProfile.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TKindRegistry.h"
#include "shapes/TSurfaceType.h"
#include "atmosphere/TWindDataSource.h"
#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/SourceCombo.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "shapes/TMapSurface.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {


// The callers' item order is significant: the source combos' indices are compared with fixed
// numbers in the handlers and stored in the model.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

// A source box of the Parameters page: one captioned drop-down list.
QGroupBox* MakeSourceBox(QWidget* parent, const char* name, const QString& caption, const char* comboName,
                         QComboBox*& combo)
{
    QGroupBox* box = MakeGroup(parent, name, caption);
    // Starts empty; FillSourceCombos puts the objects in. The combo is handed back through the
    // reference, so the caller's member is set by this call.
    combo = MakeCombo(box, comboName, {});
    (new QVBoxLayout(box))->addWidget(combo);
    return box;
}

// Gives -1 when nothing is selected; the switches on this value then end in their default branch
// and change nothing.
int Item(const QComboBox* combo)
{
    return combo->currentIndex();
}

} // namespace

// Surface comes from the project and may be null, so its uses here are guarded. The two AtOpening
// copies serve UndoLiveEdits and are taken before any control can write to the model.
TMOSurfaceLayerModelForm::TMOSurfaceLayerModelForm(QWidget* parent, TMOSurfaceLayerModel* model)
    : TPropertyDialog(parent, "TMOSurfaceLayerModelForm", "IDH_DEFAULTWIND"), Model(model),
      Surface(TMapSurface::OfProject(model->GetProject())), AverageAtOpening(model->AverageDirection),
      AutoDirectionAtOpening(model->AutoDirectionSources)
{
    Watch(model);
    if (Surface != nullptr)
        Watch(Surface);
    setWindowTitle(QStringLiteral("Monin-Obukhov Surface Layer Model"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakeParametersPage(), QStringLiteral("&Parameters"));
    PageControl->addTab(MakeDirectionPage(), QStringLiteral("&Direction"));
    PageControl->addTab(MakeStatisticsPage(), QStringLiteral("St&atistics"));
    // The Advanced page carries the selection modes through the dialog; its tab is never shown.
    TabSheet1 = MakeAdvancedPage();
    // Made a child of the dialog although it is in no layout: this way it is destroyed with the
    // dialog, and its radio groups stay usable as the holders of the selection modes.
    TabSheet1->setParent(this);
    TabSheet1->hide();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());
    HB->setObjectName(QStringLiteral("HSB"));

    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != OKButton && button != CancelButton && button != HB)
            button->setAutoDefault(false);
    // Item 0 is Automatic and 1 is Manual. The groups are set before LoadPages, which ends in
    // ACBClick, and that reads their items.
    PDSRG->SetItemIndex(model->AutoParameterSources ? 0 : 1);
    DDSRG->SetItemIndex(model->AutoDirectionSources ? 0 : 1);
    SDSRG->SetItemIndex(model->AutoStatisticsSources ? 0 : 1);
    LoadPages();
    const int page = model->DialogPage;
    // A stored page other than 0 or 1 opens the third tab, so an out-of-range number still gives a
    // valid tab; the inner pages below follow the same rule.
    PageControl->setCurrentIndex(page == 0 ? 0 : page == 1 ? 1 : 2);
    const int inner = model->InnerDialogPage;
    ParametersPageControl->setCurrentIndex(inner == 0 ? 0 : inner == 1 ? 1 : 2);
    // The tab signals are connected further down, so selecting the pages above has refreshed
    // nothing yet.
    RefreshVisibility();

    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        setFocus(); // a number being typed commits
        RefreshVisibility();
    });
    connect(ParametersPageControl, &QTabWidget::currentChanged, this, &TMOSurfaceLayerModelForm::RefreshVisibility);
}

// The sonic, Ri profile and profile boxes sit below the inner tabs and not inside them, because
// the stability, U* and Zo pages share them: one chosen profile serves all three.
// RefreshVisibility decides which of them shows.
QWidget* TMOSurfaceLayerModelForm::MakeParametersPage()
{
    ParametersTabSheet = new QWidget;
    ParametersTabSheet->setObjectName(QStringLiteral("ParametersTabSheet"));
    ParametersPageControl = new QTabWidget(ParametersTabSheet);
    ParametersPageControl->setObjectName(QStringLiteral("ParametersPageControl"));
    ParametersPageControl->addTab(MakeStabilityPage(), QStringLiteral("&Stability"));
    ParametersPageControl->addTab(MakeUStarPage(), QStringLiteral("   &U*"));
    ParametersPageControl->addTab(MakeZoPage(), QStringLiteral("   &Zo"));
    ParametersSonicGroupBox = MakeSourceBox(ParametersTabSheet, "ParametersSonicGroupBox",
                                            QStringLiteral("Active sonic anemometer"), "SonicAnemometerComboBox",
                                            SonicAnemometerComboBox);
    ParametersRiProfileGB = MakeSourceBox(ParametersTabSheet, "ParametersRiProfileGB", QStringLiteral("Active Ri profile"),
                                          "RiProfileComboBox", RiProfileComboBox);
    ParametersProfileGroupBox = MakeSourceBox(ParametersTabSheet, "ParametersProfileGroupBox",
                                              QStringLiteral("Active profile"), "ProfileComboBox", ProfileComboBox);
    auto* layout = new QVBoxLayout(ParametersTabSheet);
    layout->addWidget(ParametersPageControl);
    for (QGroupBox* box : {ParametersSonicGroupBox, ParametersRiProfileGB, ParametersProfileGroupBox})
        layout->addWidget(box);
    layout->addStretch(1);
    // A changed source list repaints the source combos whose items it makes available.
    for (QComboBox* list : {SonicAnemometerComboBox, RiProfileComboBox, ProfileComboBox})
        connect(list, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::RefreshColors);
    return ParametersTabSheet;
}

// Item order: 0 direct, 1 Ri profile, 2 speed and temperature profiles, 3 sonic. The U* and Zo
// combos number the same sources differently, so an index cannot be carried from one combo to
// another.
QWidget* TMOSurfaceLayerModelForm::MakeStabilityPage()
{
    StabilityTS = new QWidget;
    StabilityTS->setObjectName(QStringLiteral("StabilityTS"));
    QGroupBox* sources = MakeGroup(StabilityTS, "SourcesGroupBox", QStringLiteral("Stability data source"));
    StabilityComboBox = MakeCombo(sources, "StabilityComboBox",
                                  {QStringLiteral("Directly specified"), QStringLiteral("Richardson number profile"),
                                   QStringLiteral("Speed & temperature profiles"), QStringLiteral("Sonic anemometer")});
    (new QVBoxLayout(sources))->addWidget(StabilityComboBox);
    StabilityGroupBox = MakeStabilityGroup(StabilityTS);
    auto* layout = new QVBoxLayout(StabilityTS);
    layout->addWidget(sources);
    layout->addWidget(StabilityGroupBox);
    layout->addStretch(1);
    // Connected to activated, which setCurrentIndex does not emit. The three change handlers set
    // each other's combos, and with currentIndexChanged they would call one another in turn.
    connect(StabilityComboBox, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::StabilityComboBoxChange);
    return StabilityTS;
}

// Item order: 0 direct, 1 single wind speed, 2 Ri profile, 3 speed and temperature profiles, 4
// sonic. Item 0 uses the value box and item 1 the sensor list built here; the others use the
// shared boxes of MakeParametersPage.
QWidget* TMOSurfaceLayerModelForm::MakeUStarPage()
{
    UStarTS = new QWidget;
    UStarTS->setObjectName(QStringLiteral("UStarTS"));
    QGroupBox* sources = MakeGroup(UStarTS, "GroupBox2", QStringLiteral("U* data source"));
    UStarComboBox = MakeCombo(sources, "UStarComboBox",
                              {QStringLiteral("Directly specified"), QStringLiteral("Single wind speed measurement"),
                               QStringLiteral("Richardson number profile"), QStringLiteral("Speed & temperature profiles"),
                               QStringLiteral("Sonic anemometer")});
    (new QVBoxLayout(sources))->addWidget(UStarComboBox);
    UStarValueGB = MakeGroup(UStarTS, "UStarValueGB", QStringLiteral("Specified U*"));
    auto* value = new QHBoxLayout(UStarValueGB);
    UStarNE = MakeNumberEdit(UStarValueGB, {"UStarNE", esPositiveDouble, 2, 6});
    value->addWidget(UStarNE);
    std::vector<std::string> units(ProfileSpeedUnitNames.begin(), ProfileSpeedUnitNames.end());
    USCB = MakeUnitCombo(UStarValueGB, "USCB", units, Model->UStarUnits);
    value->addWidget(USCB);
    UStarSourceGroupBox = MakeSourceBox(UStarTS, "UStarSourceGroupBox", QStringLiteral("U* source object"),
                                        "UStarSensorComboBox", UStarSensorComboBox);
    auto* layout = new QVBoxLayout(UStarTS);
    layout->addWidget(sources);
    layout->addWidget(UStarValueGB);
    layout->addWidget(UStarSourceGroupBox);
    layout->addStretch(1);
    connect(UStarComboBox, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::UStarComboBoxChange);
    connect(UStarSensorComboBox, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::RefreshColors);
    return UStarTS;
}

// Item order: 0 the map surface's own Zo, 1 speed and temperature profiles, 2 sonic. The sonic
// item must stay last, because ApplyParameterMode removes it and appends it again.
QWidget* TMOSurfaceLayerModelForm::MakeZoPage()
{
    ZoTS = new QWidget;
    ZoTS->setObjectName(QStringLiteral("ZoTS"));
    QGroupBox* sources = MakeGroup(ZoTS, "GroupBox1", QStringLiteral("Zo data source"));
    ZoComboBox = MakeCombo(sources, "ZoComboBox",
                           {QStringLiteral("Directly specified (Map Surface)"),
                            QStringLiteral("Speed & temperature profiles"), QStringLiteral("Sonic anemometer")});
    (new QVBoxLayout(sources))->addWidget(ZoComboBox);
    ZoGroupBox = MakeGroup(ZoTS, "ZoGroupBox", QStringLiteral("Specified Zo"));
    auto* grid = new QGridLayout(ZoGroupBox);
    ZoNE = MakeNumberEdit(ZoGroupBox, {"ZoNE", esPositiveDouble, 2, 3});
    grid->addWidget(ZoNE, 0, 0);
    // The item number is the surface's ZoUnit. No handler is connected here for a change of unit:
    // the number beside it is read in whichever unit is selected when it is committed or written
    // back.
    ZoCB = MakeUnitCombo(ZoGroupBox, "ZoCB", TSurfaceType::ZoUnitNames, Surface != nullptr ? Surface->ZoUnit : 2);
    grid->addWidget(ZoCB, 0, 1);
    OverrideMaximumZoCB = new QCheckBox(QStringLiteral("Override limit (15cm)"), ZoGroupBox);
    OverrideMaximumZoCB->setObjectName(QStringLiteral("OverrideMaximumZoCB"));
    grid->addWidget(OverrideMaximumZoCB, 1, 0, 1, 2);
    ZoCheckBox = new QCheckBox(QStringLiteral("Precalculate average value and rerun the model with <Zo>"), ZoTS);
    ZoCheckBox->setObjectName(QStringLiteral("ZoCheckBox"));
    auto* layout = new QVBoxLayout(ZoTS);
    layout->addWidget(sources);
    layout->addWidget(ZoGroupBox);
    layout->addWidget(ZoCheckBox);
    layout->addStretch(1);
    connect(ZoComboBox, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::ZoComboBoxChange);
    connect(ZoNE, &TNumberEdit::OnValueUpdate, this, &TMOSurfaceLayerModelForm::ZoNEValueUpdate);
    connect(OverrideMaximumZoCB, &QCheckBox::clicked, this, &TMOSurfaceLayerModelForm::OverrideMaximumZoCBClick);
    return ZoTS;
}

// Each radio group writes its mode to the model as soon as it is clicked and then applies it to
// its page. ACB guards the groups through ACBClick.
QWidget* TMOSurfaceLayerModelForm::MakeAdvancedPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    QLabel* warning = MakeLabel(page, "Label1",
                                QStringLiteral("Warning: these controls should not be modified except by advanced users "
                                               "of Vortisan. Unexpected results may occur if the source selection is "
                                               "not automatic."));
    warning->setWordWrap(true);
    const QStringList modes{QStringLiteral("Automatic"), QStringLiteral("Manual")};
    PDSRG = new TRadioGroup(page, "PDSRG", QStringLiteral("Parameter data source selection"), modes, 2);
    DDSRG = new TRadioGroup(page, "DDSRG", QStringLiteral("Direction data source selection"), modes, 2);
    SDSRG = new TRadioGroup(page, "SDSRG", QStringLiteral("Statistics data source selection"), modes, 2);
    ACB = new QCheckBox(QStringLiteral("I know what I am doing"), page);
    ACB->setObjectName(QStringLiteral("ACB"));
    auto* layout = new QVBoxLayout(page);
    for (QWidget* w : std::initializer_list<QWidget*>{warning, PDSRG, DDSRG, SDSRG, ACB})
        layout->addWidget(w);
    connect(ACB, &QCheckBox::clicked, this, &TMOSurfaceLayerModelForm::ACBClick);
    connect(PDSRG, &TRadioGroup::Clicked, this, [this] {
        Model->SetAutoParameterSources(PDSRG->ItemIndex() == 0);
        ApplyParameterMode();
    });
    connect(DDSRG, &TRadioGroup::Clicked, this, [this] {
        Model->SetAutoDirectionSources(DDSRG->ItemIndex() == 0);
        ApplyDirectionMode();
    });
    connect(SDSRG, &TRadioGroup::Clicked, this, [this] {
        Model->SetAutoStatisticsSources(SDSRG->ItemIndex() == 0);
        ApplyStatisticsMode();
    });
    return page;
}

// Fills the four object lists and passes the model's current object for each as the selection.
// Whether a list holds real objects is asked elsewhere through HasSourceObjects, not through its
// item count.
void TMOSurfaceLayerModelForm::FillSourceCombos()
{
    // Several sensor kinds can measure wind speed, so the enabled sensors of each such kind are
    // gathered into one list.
    std::vector<TMapObject*> speed;
    for (uint8_t kind : SensorKindsMeasuring(TMeasured::WindSpeed)) {
        const auto sensors = EnabledSensorsOfKind(kind, 0);
        speed.insert(speed.end(), sensors.begin(), sensors.end());
    }
    FillSourceCombo(UStarSensorComboBox, speed, NoSensorsText, Model->GetUStarSensor());
    const auto sonics = EnabledSensorsOfKind(TKind::SonicAnemometer, 0);
    FillSourceCombo(SonicAnemometerComboBox, sonics, NoSonicsText, Model->GetSonicAnemometer());
    FillSourceCombo(ProfileComboBox, Model->ValidSpeedProfiles(), NoProfilesText, Model->GetSpeedProfile());
    FillSourceCombo(RiProfileComboBox, Model->ValidRiProfiles(), NoRiProfilesText, Model->GetRiProfile());
}

// Sets the controls from the model and the surface. It runs in the constructor and again from
// ApplyParameterMode in automatic mode, where it replaces entries that have not been written back
// yet.
void TMOSurfaceLayerModelForm::LoadPages()
{
    Loading = true;
    FillSourceCombos();
    USCB->setCurrentIndex(Model->UStarUnits);
    UStarNE->SetValue(Model->GetUStarInUnits());
    UStarComboBox->setCurrentIndex(Model->UStarSource);
    if (Surface != nullptr) {
        ZoCB->setCurrentIndex(Surface->ZoUnit);
        OverrideMaximumZoCB->setChecked(Surface->ZoOverride);
        ZoNE->SetValue(Surface->GetZoInUnits());
    }
    // The sonic item has to be back before the index is set: with only two items a ZoSource of 2
    // would be cut to 1 by the next statement.
    if (ZoSonicItemRemoved) {
        ZoComboBox->addItem(QStringLiteral("Sonic anemometer"));
        ZoSonicItemRemoved = false;
    }
    // The upper limit keeps the index on an existing item; with all three items present, 2 stays
    // 2.
    ZoComboBox->setCurrentIndex(std::min<int>(Model->ZoSource, ZoComboBox->count() - 1));
    ZoCheckBox->setChecked(Model->PrecalculateAverageZo);
    LoadStability();
    LoadStatistics();
    LoadDirection();
    Loading = false;
    ACBClick();
    RefreshVisibility();
}

void TMOSurfaceLayerModelForm::showEvent(QShowEvent* event)
{
    TPropertyDialog::showEvent(event);
    // In automatic mode the model chooses its sources again at every opening.
    ApplyParameterMode();
    ApplyDirectionMode();
    ApplyStatisticsMode();
}

// ---- Visibility and the red items --------------------------------------------------------------------

void TMOSurfaceLayerModelForm::RefreshVisibility()
{
    const bool onP = PageControl->currentWidget() == ParametersTabSheet;
    QWidget* inner = ParametersPageControl->currentWidget();
    const int uStar = Item(UStarComboBox);
    const int zo = Item(ZoComboBox);
    const int stability = Item(StabilityComboBox);
    UStarValueGB->setVisible(onP && inner == UStarTS && uStar == 0);
    UStarSourceGroupBox->setVisible(onP && inner == UStarTS && uStar == 1);
    ZoGroupBox->setVisible(onP && inner == ZoTS && zo == 0);
    ZoCheckBox->setVisible(onP && inner == ZoTS && zo == 1);
    // The profile box follows the inner page: with U* on profiles and Zo specified directly, it
    // shows on the U* page and disappears on the Zo page.
    ParametersProfileGroupBox->setVisible(onP &&
                                          ((inner == UStarTS && uStar == 3) || (inner == ZoTS && zo == 1) ||
                                           (inner == StabilityTS && stability == 2)));
    ParametersRiProfileGB->setVisible(onP && ((inner == UStarTS && uStar == 2) ||
                                              (inner == StabilityTS && stability == 1)));
    // The sonic box, unlike the two profile boxes, does not depend on the inner page: one sonic
    // source among the three keeps it visible on all of them.
    ParametersSonicGroupBox->setVisible(onP && (uStar == 4 || zo == 2 || stability == 3));
    RefreshStatistics();
    RefreshColors();
}

// Tells whether an item names a source with no object to supply it. Item 0 is never reported,
// since it needs no object. The form is found through the combo's window, so a combo that is not
// yet inside the dialog counts as having every item available.
bool TMOSurfaceLayerModelForm::ItemUnavailable(const QComboBox* combo, int index)
{
    const auto* form = qobject_cast<const TMOSurfaceLayerModelForm*>(combo->window());
    if (form == nullptr)
        return false;
    const bool noSensor = !HasSourceObjects(form->UStarSensorComboBox);
    const bool noRi = !HasSourceObjects(form->RiProfileComboBox);
    const bool noProfile = !HasSourceObjects(form->ProfileComboBox);
    const bool noSonic = !HasSourceObjects(form->SonicAnemometerComboBox);
    if (combo == form->UStarComboBox)
        return (index == 1 && noSensor) || (index == 2 && noRi) || (index == 3 && noProfile) || (index == 4 && noSonic);
    if (combo == form->StabilityComboBox)
        return (index == 1 && noRi) || (index == 2 && noProfile) || (index == 3 && noSonic);
    if (combo == form->ZoComboBox)
        return (index == 1 && noProfile) || (index == 2 && noSonic);
    if (combo == form->DirectionComboBox)
        return index == 1 && form->DirectionCheckListBox->count() == 0;
    // Each statistics row has its own sensor and sonic lists, so the same item can be available in
    // one row and not in another.
    for (int row = 0; row < 3; ++row)
        if (combo == form->MomentsCombo[row])
            return (index == 1 && !HasSourceObjects(form->SensorCombo[row])) ||
                (index == 2 && !HasSourceObjects(form->SonicCombo[row]));
    return false;
}

void TMOSurfaceLayerModelForm::RefreshColors()
{
    // Unavailable sources are drawn red in the lists and can still be chosen.
    std::vector<QComboBox*> combos{UStarComboBox, StabilityComboBox, ZoComboBox, DirectionComboBox};
    for (QComboBox* combo : MomentsCombo)
        combos.push_back(combo);
    for (QComboBox* combo : combos) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemData(i, ItemUnavailable(combo, i) ? QVariant(QColor(Qt::red)) : QVariant(),
                               Qt::ForegroundRole);
        combo->update();
    }
}

// ---- Source coupling ------------------------------------------------------------------------------------

int TMOSurfaceLayerModelForm::SpeedSensorFallback() const
{
    return HasSourceObjects(UStarSensorComboBox) ? 1 : 0;
}

// The Zo item that goes with profiles as the source: 0, the specified Zo, when the model's profile
// has its Zo given, otherwise 1, Zo from the profile. With no profile, or one that is not a
// TProfileResults, the answer is 1.
int TMOSurfaceLayerModelForm::ProfileZoItem() const
{
    const auto* profile = dynamic_cast<const TProfileResults*>(Model->GetSpeedProfile());
    return profile != nullptr && profile->IsZoGiven() ? 0 : 1;
}

// With true, every row goes to the sonic. With false, only rows at the sonic are reset to item 0
// and the others keep their choice: items 1, 2, 0 become 1, 0, 0.
void TMOSurfaceLayerModelForm::SetMoments(bool allToSonic)
{
    for (QComboBox* combo : MomentsCombo) {
        if (allToSonic)
            combo->setCurrentIndex(2);
        else if (combo->currentIndex() == 2)
            combo->setCurrentIndex(0);
    }
}

// Makes Zo, stability and the statistics rows follow a newly chosen U* source. For example, item 2
// (Ri profile) sets Zo to 0 and stability to 1, its own item for the Ri profile.
void TMOSurfaceLayerModelForm::UStarComboBoxChange()
{
    switch (Item(UStarComboBox)) {
    case 0:
    case 1:
        ZoComboBox->setCurrentIndex(0);
        StabilityComboBox->setCurrentIndex(0);
        SetMoments(false);
        break;
    case 2:
        ZoComboBox->setCurrentIndex(0);
        StabilityComboBox->setCurrentIndex(1);
        SetMoments(false);
        break;
    case 3:
        ZoComboBox->setCurrentIndex(ProfileZoItem());
        StabilityComboBox->setCurrentIndex(2);
        SetMoments(false);
        break;
    case 4:
        // The limit matters while the sonic item is taken out of the Zo combo: with two items left
        // the index becomes 1 and not a missing 2.
        ZoComboBox->setCurrentIndex(std::min(2, ZoComboBox->count() - 1));
        StabilityComboBox->setCurrentIndex(3);
        SetMoments(true);
        break;
    default: break;
    }
    StabilityTypeComboBoxChange();
    StabilityGroupBox->setVisible(Item(StabilityComboBox) == 0);
    AfterSourceChange();
}

// Choosing a measured Zo forces U* and stability onto the same instrument. Going back to a
// specified Zo is milder: only sonic choices are dropped, so U* at 3 and stability at 2 stay on
// the profiles.
void TMOSurfaceLayerModelForm::ZoComboBoxChange()
{
    switch (Item(ZoComboBox)) {
    case 0:
        if (Item(UStarComboBox) == 4)
            UStarComboBox->setCurrentIndex(SpeedSensorFallback());
        if (Item(StabilityComboBox) == 3)
            StabilityComboBox->setCurrentIndex(0);
        SetMoments(false);
        break;
    case 1:
        UStarComboBox->setCurrentIndex(3);
        StabilityComboBox->setCurrentIndex(2);
        SetMoments(false);
        break;
    case 2:
        UStarComboBox->setCurrentIndex(4);
        StabilityComboBox->setCurrentIndex(3);
        SetMoments(true);
        break;
    default: break;
    }
    StabilityGroupBox->setVisible(Item(StabilityComboBox) == 0);
    StabilityTypeComboBoxChange();
    AfterSourceChange();
}

// A measured stability takes U* along to the matching source. With stability specified directly,
// U* moves only if it was on the sonic; an Ri profile or speed profile remains its source.
void TMOSurfaceLayerModelForm::StabilityComboBoxChange()
{
    switch (Item(StabilityComboBox)) {
    case 0:
        if (Item(UStarComboBox) == 4)
            UStarComboBox->setCurrentIndex(SpeedSensorFallback());
        ZoComboBox->setCurrentIndex(0);
        break;
    case 1:
        UStarComboBox->setCurrentIndex(2);
        ZoComboBox->setCurrentIndex(0);
        break;
    case 2:
        UStarComboBox->setCurrentIndex(3);
        // Profiles as the stability source do not settle Zo by themselves; that depends on whether
        // the profile comes with a given Zo.
        ZoComboBox->setCurrentIndex(ProfileZoItem());
        break;
    case 3:
        UStarComboBox->setCurrentIndex(4);
        ZoComboBox->setCurrentIndex(std::min(2, ZoComboBox->count() - 1));
        SetMoments(true);
        break;
    default: break;
    }
    StabilityGroupBox->setVisible(Item(StabilityComboBox) == 0);
    StabilityTypeComboBoxChange();
    AfterSourceChange();
}

// The common end of the three change handlers. The indices they set in code emit no activated
// signal, so boxes and colours are refreshed here. Focus then moves from the combo to the tabs,
// provided the dialog is on screen.
void TMOSurfaceLayerModelForm::AfterSourceChange()
{
    RefreshVisibility();
    if (isVisible())
        PageControl->setFocus();
}

// ---- Zo --------------------------------------------------------------------------------------------------

void TMOSurfaceLayerModelForm::ZoNEValueUpdate()
{
    const double factor = LengthUnitFactor(ZoCB->currentText().toStdString());
    double metres = ZoNE->GetValue() * factor;
    if (TGroundSurface::ZoAboveLimit(metres, OverrideMaximumZoCB->isChecked())) {
        metres = TGroundSurface::MaximumZo;
        CurrentPrompter().MessageBox(TGroundSurface::ZoLimitText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::None);
        ZoCB->setFocus();
    }
    ZoNE->SetValue(metres / factor);
    ZoNE->selectAll();
}

// Ticking the box changes no number; it only relaxes the next check. Unticking it applies the
// limit at once to the number already there, without the message of ZoNEValueUpdate.
void TMOSurfaceLayerModelForm::OverrideMaximumZoCBClick()
{
    if (OverrideMaximumZoCB->isChecked())
        return;
    const double factor = LengthUnitFactor(ZoCB->currentText().toStdString());
    ZoNE->SetValue(TGroundSurface::ZoWithinLimit(ZoNE->GetValue() * factor, false) / factor);
}

// ---- Selection modes ---------------------------------------------------------------------------------------

QString TMOSurfaceLayerModelForm::AutomaticSourceHint()
{
    return QStringLiteral("Chosen automatically from the instruments on the map, which feed the model; the source "
                          "selection set to Manual lets you choose here.");
}

// A group already on Manual stays enabled even without the tick, so that it can always be set back
// to Automatic.
void TMOSurfaceLayerModelForm::ACBClick()
{
    for (TRadioGroup* group : {PDSRG, DDSRG, SDSRG})
        group->setEnabled(ACB->isChecked() || group->ItemIndex() == 1);
}

// In automatic mode the model chooses its sources, the pages are reloaded from it and the source
// controls are locked. In manual mode the present choices stay and the controls are released.
void TMOSurfaceLayerModelForm::ApplyParameterMode()
{
    const bool manual = PDSRG->ItemIndex() == 1;
    if (!manual) {
        Model->AutoSelectParameterSources();
        LoadPages();
    }
    // The exception to the lock: with U* taken from profiles, the user may still decide between a
    // specified Zo and one from the profile.
    const bool profileAuto = !manual && Item(UStarComboBox) == 3;
    ZoComboBox->setEnabled(manual || profileAuto);
    if (profileAuto) {
        ZoComboBox->setCurrentIndex(1);
        // LoadPages has just put the sonic item back if it was missing, so it is removed anew on
        // each automatic pass. Item 1 is selected first, so the removal does not take away the
        // current item.
        if (!ZoSonicItemRemoved && ZoComboBox->count() > 2) {
            ZoComboBox->removeItem(2);
            ZoSonicItemRemoved = true;
        }
    } else if (ZoSonicItemRemoved) {
        ZoComboBox->addItem(QStringLiteral("Sonic anemometer"));
        ZoSonicItemRemoved = false;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{UStarComboBox, UStarSensorComboBox, ParametersSonicGroupBox,
                                                      ParametersProfileGroupBox, ParametersRiProfileGB,
                                                      StabilityComboBox})
    {
        // The sensor list needs manual mode and at least one real sensor; the other controls need
        // manual mode alone.
        w->setEnabled(manual && (w != UStarSensorComboBox || HasSourceObjects(UStarSensorComboBox)));
        w->setToolTip(manual ? QString() : AutomaticSourceHint());
    }
    RefreshVisibility();
}

// ---- Closing -------------------------------------------------------------------------------------------------

void TMOSurfaceLayerModelForm::WriteBack()
{
    Model->SetAutoParameterSources(PDSRG->ItemIndex() == 0);
    Model->SetAutoDirectionSources(DDSRG->ItemIndex() == 0);
    Model->SetAutoStatisticsSources(SDSRG->ItemIndex() == 0);

    const int uStar = Item(UStarComboBox);
    Model->SetUStarSource(static_cast<uint8_t>(uStar));
    // Only the object behind the U* source is written. That covers the other two parameters as
    // well, because the change handlers put U* on the same Ri profile, profile or sonic whenever
    // stability or Zo uses one.
    switch (uStar) {
    case 0:
        // The units go first, because SetUStarInUnits receives a number that does not say which
        // unit it is in. The Zo unit and value below keep the same order.
        Model->SetUStarUnits(static_cast<uint8_t>(USCB->currentIndex()));
        Model->SetUStarInUnits(UStarNE->GetValue());
        break;
    case 1: Model->SetUStarSensor(SelectedSourceObject(UStarSensorComboBox)); break;
    case 2: Model->SetRiProfile(SelectedSourceObject(RiProfileComboBox)); break;
    case 3: Model->SetSpeedProfile(SelectedSourceObject(ProfileComboBox)); break;
    case 4: Model->SetSonicAnemometer(SelectedSourceObject(SonicAnemometerComboBox)); break;
    default: break;
    }

    const int zo = Item(ZoComboBox);
    Model->SetZoSource(static_cast<uint8_t>(zo));
    if (Surface != nullptr) {
        // Any Zo source but the first means that the roughness is to be found by the model and not
        // read from the surface.
        Surface->SetRoughnessUnknown(zo != 0);
        Surface->SetOverrideMaxZo(OverrideMaximumZoCB->isChecked());
        if (zo == 0) {
            Surface->SetZoUnits(static_cast<uint8_t>(ZoCB->currentIndex()));
            Surface->SetZoInUnits(ZoNE->GetValue());
        }
    }
    if (zo == 1)
        Model->SetPrecalculateAverageZo(ZoCheckBox->isChecked());

    const int stability = Item(StabilityComboBox);
    Model->StabilitySpecified = stability == 0;
    Model->SetStabilitySource(static_cast<uint8_t>(stability));
    if (stability == 0) {
        const int typeItem = Item(StabilityTypeComboBox);
        // Turns the item of the type list into the model's stability mode: item 0 gives mode 3,
        // the MO length, item 1 gives mode 2, the PG class, and item 4 stays 4, the Richardson
        // number. The clamp makes a missing selection, -1, count as item 0.
        static constexpr std::array<uint8_t, 5> TypeOfItem{3, 2, 1, 0, 4};
        Model->SetStabilityMode(TypeOfItem[static_cast<std::size_t>(std::clamp(typeItem, 0, 4))]);
        switch (Model->GetStabilityMode()) {
        case 0: Model->SetConditionsClass(static_cast<uint8_t>(Item(ConditionsCB))); break;
        case 1: Model->SetGeneralClass(static_cast<uint8_t>(Item(GeneralCB))); break;
        case 2: Model->SetPGClass(static_cast<uint8_t>(Item(PGClassCB))); break;
        case 3: {
            // A text containing "inf" in any letter case, such as "Infinite", is not parsed and is
            // stored as 100000.
            double length = 100000.0;
            if (!MOLengthEdit->text().toLower().contains(QStringLiteral("inf")))
                TNumberEdit::ParseNumber(MOLengthEdit->text().trimmed().toStdString(), length);
            Model->SetMOLength(length);
            break;
        }
        case 4:
            Model->SetRichardsonHeight(RichardsonNumberHeightNE->GetValue());
            Model->SetRichardsonNumber(RichardsonNumberNE->GetValue());
            break;
        default: break;
        }
    } else {
        // A measured stability always leaves the model in mode 3, the one of the MO length, but no
        // length is written here.
        Model->SetStabilityMode(3);
    }
    WriteStatistics();
    WriteDirection();
}

// Needed because the DDSRG handler changes the automatic direction flag in the model while the
// dialog is still open.
void TMOSurfaceLayerModelForm::UndoLiveEdits()
{
    Model->SetAverageDirection(AverageAtOpening);
    Model->SetAutoDirectionSources(AutoDirectionAtOpening);
}

// Runs the same whether the dialog was accepted or not, so both tab positions are remembered after
// Cancel too.
void TMOSurfaceLayerModelForm::StoreOnClose(bool)
{
    Model->SetDialogPage(PageControl->currentIndex());
    Model->SetInnerDialogPage(ParametersPageControl->currentIndex());
}

// False means either that the object is not a surface layer model or that the dialog was
// cancelled.
bool ShowMOSurfaceLayerModelForm(TMapObject& object, bool)
{
    auto* model = dynamic_cast<TMOSurfaceLayerModel*>(&object);
    if (model == nullptr)
        return false;
    TMOSurfaceLayerModelForm form(QApplication::activeWindow(), model);
    return form.exec() == QDialog::Accepted;
}
