/*
 * Runs the property dialog of a map surface, with pages for roughness, temperature, elevation and
 * appearance, and a separate colour picker for the same object. The roughness length Zo can be set
 * by number or by picking a surface type; each choice updates the other control, and ZoByValue
 * remembers which one counts when WriteBack stores the result. Zo is compared, limited and looked
 * up in the unit of the type table, and Factor converts to and from the unit on display. Most
 * edits wait for WriteBack, while a changed colour is put back by UndoLiveEdits.
 */
#include "dialogs/TMapSurfaceDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/StyleQuestions.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "project/TProject.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapSurface.h"
#include "shapes/TSurfaceType.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

// Controls are built first, then loaded from the surface, and connected last, so loading does not
// run the handlers. ZoByValue starts from the surface, so an untouched dialog stores Zo in the
// same way as before.
TMapSurfaceDataForm::TMapSurfaceDataForm(QWidget* parent, TMapSurface* surface)
    : TPropertyDialog(parent, "TMapSurfaceDataForm", "IDH_SPECIFYZO"), Surface(surface), OpeningColor(surface->Color),
      ZoByValue(surface->ZoByValue)
{
    Watch(surface);
    setWindowTitle(QStringLiteral("Surface Data"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    const QStringList modes{QStringLiteral("&Known"), QStringLiteral("&Unknown")};

    auto* roughness = new QWidget;
    roughness->setObjectName(QStringLiteral("RTS"));
    ModeRG = new TRadioGroup(roughness, "ModeRG", QStringLiteral("Output mode"), modes, 2);
    // The mode is only displayed: it is loaded from the surface below and the user cannot switch
    // it here.
    ModeRG->setEnabled(false);
    PGB = new QGroupBox(QStringLiteral("Properties"), roughness);
    PGB->setObjectName(QStringLiteral("PGB"));
    auto* grid = new QGridLayout(PGB);
    grid->addWidget(MakeLabel(PGB, "DescriptionLabel", QStringLiteral("Description:")), 0, 0);
    SCB = new QComboBox(PGB);
    SCB->setObjectName(QStringLiteral("SCB"));
    SCB->setMaxVisibleItems(TSurfaceType::Count);
    grid->addWidget(SCB, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(PGB, "RoughnessLabel", QStringLiteral("Zo:")), 1, 0);
    ZONE = MakeNumberEdit(PGB, {"ZONE", esPositiveDouble, 1, 6});
    grid->addWidget(ZONE, 1, 1);
    std::vector<std::string> units;
    for (int i = 0; i < TSurfaceType::ZoUnitCount; ++i)
        units.emplace_back(TSurfaceType::ZoUnitName(i));
    // No unit is selected yet; ModeRGClick picks the parked unit or leaves the box empty.
    ZUCB = MakeUnitCombo(PGB, "ZUCB", units, -1);
    grid->addWidget(ZUCB, 1, 2);
    OverrideMaximumZoCB = new QCheckBox(QStringLiteral("Override limit (15cm)"), PGB);
    OverrideMaximumZoCB->setObjectName(QStringLiteral("OverrideMaximumZoCB"));
    grid->addWidget(OverrideMaximumZoCB, 2, 0, 1, 3);
    // While a model calculates Zo the page is greyed: it says so, and where Zo is given instead.
    UnknownZoLabel = MakeLabel(roughness, "UnknownZoLabel", UnknownZoText());
    UnknownZoLabel->setWordWrap(true);
    auto* roughLayout = new QVBoxLayout(roughness);
    roughLayout->addWidget(ModeRG);
    roughLayout->addWidget(PGB);
    roughLayout->addWidget(UnknownZoLabel);
    roughLayout->addStretch(1);

    auto* temperature = new QWidget;
    temperature->setObjectName(QStringLiteral("TTS"));
    auto* strg = new TRadioGroup(temperature, "STRG", QStringLiteral("Output mode"), modes, 2);
    // Fixed at Unknown and disabled. WriteBack does not read this group, so it needs no member.
    strg->SetItemIndex(1);
    strg->setEnabled(false);
    // The position in the list is the number stored in the surface, so reordering these names
    // would change the meaning of saved units.
    TCB = MakeUnitCombo(temperature, "TCB", std::vector<std::string>{"C", "K", "F"}, surface->TemperatureUnit);
    auto* tempRow = new QHBoxLayout;
    tempRow->addWidget(MakeLabel(temperature, "TL", QStringLiteral("Temperature units:")));
    tempRow->addWidget(TCB);
    tempRow->addStretch(1);
    auto* tempLayout = new QVBoxLayout(temperature);
    tempLayout->addWidget(strg);
    tempLayout->addLayout(tempRow);
    tempLayout->addStretch(1);

    auto* elevation = new QWidget;
    elevation->setObjectName(QStringLiteral("ETS"));
    auto* elevRow = new QHBoxLayout(elevation);
    elevRow->addWidget(MakeLabel(elevation, "Label1", QStringLiteral("Surface elevation:")));
    ElevationNE = MakeNumberEdit(elevation, {"ElevationNE", esDouble, 2, 6});
    elevRow->addWidget(ElevationNE);
    ElevationCB = MakeUnitCombo(elevation, "ElevationCB", std::vector<std::string>{"m", "ft."}, surface->ElevationUnit);
    elevRow->addWidget(ElevationCB);
    elevRow->addStretch(1);

    auto* appearance = new QWidget;
    appearance->setObjectName(QStringLiteral("ATS"));
    ColourB = new QPushButton(QStringLiteral("Colour..."), appearance);
    ColourB->setObjectName(QStringLiteral("ColourB"));
    ColourB->setToolTip(QStringLiteral("Set surface colour"));
    ImageButton = new QPushButton(QStringLiteral("Image..."), appearance);
    ImageButton->setObjectName(QStringLiteral("ImageButton"));
    const TMapObject* hover = surface->GetProject() != nullptr ? surface->GetProject()->HoverObject : nullptr;
    // The button appears only when the project's hover object is an imported image, and it is
    // greyed while that object's own dialog is open.
    ImageButton->setVisible(dynamic_cast<const TImportedImage*>(hover) != nullptr);
    ImageButton->setEnabled(hover != nullptr && !hover->DialogOpen);
    auto* appLayout = new QVBoxLayout(appearance);
    appLayout->addWidget(ColourB);
    appLayout->addWidget(ImageButton);
    appLayout->addStretch(1);

    PageControl->addTab(roughness, QStringLiteral("&Roughness"));
    PageControl->addTab(temperature, QStringLiteral("&Temperature"));
    PageControl->addTab(elevation, QStringLiteral("&Elevation"));
    PageControl->addTab(appearance, QStringLiteral("&Appearance"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());

    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != OKButton && button != CancelButton && button != HB)
            button->setAutoDefault(false);
    OverrideMaximumZoCB->setChecked(surface->ZoOverride);
    // The list must be filled for the right limit before ModeRGClick selects a type in it, and the
    // parked values must be set before that call because it reads them.
    FillTypes(surface->ZoOverride);
    ParkedType = surface->SurfaceType;
    ParkedUnit = surface->ZoUnit;
    ParkedZo = surface->GetZoInUnits();
    ModeRG->SetItemIndex(surface->RoughnessUnknown != 0 ? 1 : 0);
    ModeRGClick();
    ElevationNE->SetValue(surface->GetElevationInUnits());
    const int page = surface->DialogPage;
    // Pages 0 to 2 reopen as stored; any other number, negative ones included, opens page 3,
    // Appearance.
    PageControl->setCurrentIndex(page >= 0 && page <= 2 ? page : 3);

    connect(SCB, &QComboBox::activated, this, [this] {
        // Picking a type makes the type the thing to store, and the number merely shows its Zo.
        // With a factor of 0.01, a table value of 0.03 appears as 3.
        ZoByValue = false;
        const int type = SCB->currentIndex();
        if (type >= 0)
            ZONE->SetValue(TSurfaceType::Table()[static_cast<std::size_t>(type)].Zo / Factor());
    });
    connect(ZONE, &TNumberEdit::OnValueUpdate, this, &TMapSurfaceDataForm::ZONEValueUpdate);
    connect(ZUCB, &QComboBox::activated, this, &TMapSurfaceDataForm::ZUCBChange);
    connect(OverrideMaximumZoCB, &QCheckBox::clicked, this, &TMapSurfaceDataForm::OverrideMaximumZoCBClick);
    connect(ColourB, &QPushButton::clicked, this, [this] { Surface->PickColor(false); });
    connect(ImageButton, &QPushButton::clicked, this, &TMapSurfaceDataForm::ImageButtonClick);
}

// The hover object is looked up again at the click instead of being kept from the constructor, and
// nothing happens if it is no longer an image.
void TMapSurfaceDataForm::ImageButtonClick()
{
    TProject* project = Surface->GetProject();
    auto* image = project != nullptr ? dynamic_cast<TImportedImage*>(project->HoverObject) : nullptr;
    if (image == nullptr)
        return;
    // Marked, so that the locked image opens its own dialog rather than this one again.
    image->OpenedFromSurface = true;
    image->EditProperties(image, true);
    image->OpenedFromSurface = false;
}

// Rebuilds the type list, either whole or cut to the first TypesWithinLimit entries. The selection
// is saved first because clear() drops it, and it is restored only if its index still exists;
// otherwise nothing is selected.
void TMapSurfaceDataForm::FillTypes(bool all)
{
    const int selected = SCB->currentIndex();
    SCB->clear();
    const int count = all ? TSurfaceType::Count : TypesWithinLimit;
    for (int i = 0; i < count; ++i)
        SCB->addItem(QString::fromUtf8(TSurfaceType::Table()[static_cast<std::size_t>(i)].Description.data(),
                                       static_cast<int>(TSurfaceType::Table()[static_cast<std::size_t>(i)].Description.size())));
    SCB->setCurrentIndex(selected < count ? selected : -1);
}

// Multiplying a displayed number by this gives Zo in the table's unit, and dividing goes back. An
// empty unit box (-1) counts as unit 0, so the name lookup never gets a negative index.
double TMapSurfaceDataForm::Factor() const
{
    const int unit = std::max(0, ZUCB->currentIndex());
    return LengthUnitFactor(TSurfaceType::ZoUnitName(unit));
}

// Returns zo unchanged, or the maximum if it is above the limit and the override is not ticked.
// The argument must already be multiplied by Factor.
double TMapSurfaceDataForm::Limited(double zo)
{
    if (TGroundSurface::ZoAboveLimit(zo, OverrideMaximumZoCB->isChecked())) {
        zo = TGroundSurface::MaximumZo;
        // During editing the message appears at each excess. Once WriteBack has set Closing, it is
        // skipped if the user has already seen it.
        if (!(LimitMessageShown && Closing))
            CurrentPrompter().MessageBox(TGroundSurface::ZoLimitText, PlainMessageCaption, Prompter::Buttons::OK,
                                         Prompter::Icon::None);
        LimitMessageShown = true;
        ZUCB->setFocus();
    }
    return zo;
}

// A typed number becomes the value to store, and the type box then shows just the nearest match.
// The number is written back because Limited may have lowered it.
void TMapSurfaceDataForm::ZONEValueUpdate()
{
    const double zo = Limited(ZONE->GetValue() * Factor());
    ZoByValue = true;
    // The nearest type may lie beyond the shortened list, so the index is capped at the last entry
    // present.
    SCB->setCurrentIndex(std::min(NearestSurfaceType(zo), SCB->count() - 1));
    ZONE->SetValue(zo / Factor());
    if (ZONE->hasFocus())
        ZONE->selectAll();
}

// The unit box already holds the new unit here, so the number is kept and reinterpreted, not
// converted: 3 means 0.03 with a factor of 0.01, but 3 with a factor of 1. Only an excess over the
// limit changes the displayed number.
void TMapSurfaceDataForm::ZUCBChange()
{
    ZoByValue = true;
    const double zo = Limited(ZONE->GetValue() * Factor());
    SCB->setCurrentIndex(std::min(NearestSurfaceType(ZONE->GetValue() * Factor()), SCB->count() - 1));
    ZONE->SetValue(zo / Factor());
}

// The list is refilled first because the cap on the index below uses its new length. Unticking
// lowers an excessive Zo without the message that Limited would show; ticking leaves the number
// alone. ZoByValue stays as it was, so a surface set by type will store the type selected here.
void TMapSurfaceDataForm::OverrideMaximumZoCBClick()
{
    FillTypes(OverrideMaximumZoCB->isChecked());
    if (!OverrideMaximumZoCB->isChecked())
        ZONE->SetValue(TGroundSurface::ZoWithinLimit(ZONE->GetValue() * Factor(), false) / Factor());
    SCB->setCurrentIndex(std::min(NearestSurfaceType(ZONE->GetValue() * Factor()), SCB->count() - 1));
}

QString TMapSurfaceDataForm::UnknownZoText()
{
    return QStringLiteral("Zo is calculated by the wind model from its measurements, so it cannot be set "
                          "here. To give Zo yourself, open Project > Wind... and choose \"Directly specified "
                          "(Map Surface)\" as the \"Zo data source\" on its Parameters > Zo page; Zo is then set "
                          "here.");
}

// Switches the page between an emptied, greyed state and the parked values taken from the surface.
void TMapSurfaceDataForm::ModeRGClick()
{
    const bool unknown = ModeRG->ItemIndex() == 1;
    PGB->setEnabled(!unknown);
    UnknownZoLabel->setVisible(unknown);
    if (unknown) {
        SCB->setCurrentIndex(-1);
        ZUCB->setCurrentIndex(-1);
        ZONE->SetValue(0.0);
    } else {
        // A parked type outside the shortened list selects nothing. WriteBack then stores no type,
        // unless one has been selected since.
        SCB->setCurrentIndex(ParkedType < SCB->count() ? ParkedType : -1);
        ZUCB->setCurrentIndex(ParkedUnit);
        ZONE->SetValue(ParkedZo);
    }
}

// Stores the pages in a deliberate order: the mode goes first because the test below reads it back
// from the surface, and each unit goes in before the number expressed in it.
void TMapSurfaceDataForm::WriteBack()
{
    Closing = true;
    Surface->SetRoughnessUnknown(ModeRG->ItemIndex() == 1);
    Surface->SetOverrideMaxZo(OverrideMaximumZoCB->isChecked());
    Surface->SetTemperatureUnits(static_cast<uint8_t>(TCB->currentIndex()));
    Surface->SetElevationUnits(static_cast<uint8_t>(ElevationCB->currentIndex()));
    Surface->SetElevationInUnits(ElevationNE->GetValue());
    // In unknown mode the Zo controls hold only placeholders (no type, no unit, 0.0), so stopping
    // here keeps them from overwriting the surface's roughness.
    if (Surface->RoughnessUnknown != 0)
        return;
    Surface->SetZoByValue(ZoByValue);
    Surface->SetZoUnits(static_cast<uint8_t>(std::max(0, ZUCB->currentIndex())));
    // Only one of the two is stored: the number if it was entered last, otherwise the selected
    // type.
    if (ZoByValue)
        Surface->SetZoInUnits(ZONE->GetValue());
    else if (SCB->currentIndex() >= 0)
        Surface->SetSurfaceType(SCB->currentIndex());
}

void TMapSurfaceDataForm::UndoLiveEdits()
{
    // The comparison spares the surface a needless SetColor when the colour was not touched.
    if (Surface->Color != OpeningColor)
        Surface->SetColor(OpeningColor);
}

// Remembers the open tab whatever the argument says; the constructor reads it back to choose the
// first page.
void TMapSurfaceDataForm::StoreOnClose(bool)
{
    Surface->SetDialogPage(PageControl->currentIndex());
}

bool ShowMapSurfaceDataForm(TMapObject& object, bool)
{
    auto* surface = dynamic_cast<TMapSurface*>(&object);
    if (surface == nullptr)
        return false;
    TMapSurfaceDataForm form(QApplication::activeWindow(), surface);
    return form.exec() == QDialog::Accepted;
}

// PickedColor is both input and result: it sets the starting colour and receives the choice.
// Cancelling returns false and leaves it as it was.
bool ShowSurfaceColorDialog(TMapObject& object, bool)
{
    auto* surface = dynamic_cast<TMapSurface*>(&object);
    if (surface == nullptr)
        return false;
    // Red sits in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128, blue 255.
    // Bits above the third byte are ignored here and come back as zero.
    const uint32_t c = surface->PickedColor;
    QColor color(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    if (!AskColor(QApplication::activeWindow(), color))
        return false;
    surface->PickedColor = static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
        (static_cast<uint32_t>(color.blue()) << 16);
    return true;
}
