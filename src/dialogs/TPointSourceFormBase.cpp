/*
 * Builds the three pages of the point source dialogs and holds the behaviour their forms share.
 * The constructor creates the controls empty; a derived form fills them, calls the helpers that
 * set tints and locks, and then calls ConnectHandlers(). After that, signals reach the derived
 * form through the virtual handlers. The tints depend on the group index and the jet switch as the
 * controls show them, not on the source. The default height is read from the session's program
 * settings and written back there.
 */
#include "dialogs/TPointSourceFormBase.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/EmissionRateUnits.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TProjectStream.h"
#include "project/TSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace U = EmissionRateUnits;

namespace {

void Tint(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& colour)
{
    // Works on a copy of the widget's palette, so roles not listed keep their colours. Without a
    // colour group, setColor() sets the active, inactive and disabled colours alike.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

void TintBackground(QWidget* widget, const QColor& colour)
{
    // Edits paint their field with Base, while combo boxes may use Button, so both are set.
    Tint(widget, {QPalette::Base, QPalette::Button}, colour);
}

void TintText(QWidget* widget, const QColor& colour)
{
    // Labels, item lists and button-like widgets each take their text from a different role, so
    // one call covers all three.
    Tint(widget, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, colour);
}

} // namespace

TPointSourceFormBase::TPointSourceFormBase(QWidget* parent, TPointSource* owner, const char* formName,
                                           const char* helpKeyword)
    : TPropertyDialog(parent, formName, helpKeyword), Owner(owner)
{
    setWindowTitle(QStringLiteral("Point Source"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of the tabs gives the page numbers 0, 1 and 2 that OpenOnPage() relies on.
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("Properties"));
    PageControl->addTab(MakeSpeciesPage(SpeciesCLB), QStringLiteral("&Species"));
    PageControl->addTab(MakeMeasurementPage(), QStringLiteral("Measurement"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());
    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Made after the pages, because it takes the check list from one of them and the rate controls
    // from another, and those pointers are null until then.
    Species = new TSpeciesRates(this, {SpeciesCLB, SpeciesCB, VNE, MUCB, nullptr, TUCB, SetAllButton});
}

QWidget* TPointSourceFormBase::MakePropertiesPage()
{
    // Made without a parent; the tab widget takes ownership when the page is added.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "L1", QStringLiteral("Name:")), 0, 0);
    NameEdit = new QLineEdit(page);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    new TEnterSwallower(NameEdit);
    grid->addWidget(NameEdit, 0, 1, 1, 3);
    Position = new TAnnotationPosition(page, Owner, {"L3", "XNumberEdit", "YNumberEdit", "LocationUnitsLabel", 2});
    // The two edits belong to the position row; these members are only shortcuts to them.
    XNumberEdit = Position->XNE;
    YNumberEdit = Position->YNE;
    grid->addWidget(Position->Row, 1, 0, 1, 4);
    grid->addWidget(MakeLabel(page, "L2", QStringLiteral("Height:")), 2, 0);
    HNE = MakeNumberEdit(page, {"HNE", esPositiveDouble, 2, 2, true, false});
    grid->addWidget(HNE, 2, 1);
    HUCB = MakeUnitCombo(page, "HUCB", U::HeightUnitNames, -1);
    grid->addWidget(HUCB, 2, 2);
    DCB = new QCheckBox(QStringLiteral("Default"), page);
    DCB->setObjectName(QStringLiteral("DCB"));
    grid->addWidget(DCB, 2, 3);
    grid->addWidget(MakeLabel(page, "Label3", QStringLiteral("Group index:")), 3, 0);
    // A signed number: whatever is typed is rounded to the group's number, and below 1 means none.
    // Shown as the whole number it stands for.
    GINE = MakeNumberEdit(page, {"GINE", esDouble, 0, 2, false, false});
    grid->addWidget(GINE, 3, 1);
    ShowGroupIDCB = new QCheckBox(QStringLiteral("Display on map"), page);
    ShowGroupIDCB->setObjectName(QStringLiteral("ShowGroupIDCB"));
    ShowGroupIDCB->setChecked(true);
    grid->addWidget(ShowGroupIDCB, 3, 2, 1, 2);
    grid->addWidget(MakeLabel(page, "L8", QStringLiteral("Enabled:")), 4, 0);
    EnabledCB = MakeSwitchCombo(page, "EnabledCB", true);
    grid->addWidget(EnabledCB, 4, 1);
    JRL = MakeLabel(page, "JRL", QStringLiteral("Jet release:"));
    grid->addWidget(JRL, 5, 0);
    HasJetCB = MakeSwitchCombo(page, "HasJetCB", false);
    grid->addWidget(HasJetCB, 5, 1);
    // The jet is kept but not edited here.
    JRL->hide();
    // Hidden but still filled and read: the index of this box carries the jet switch through to
    // the write back, and EnableRelease() and ColourGroup() look at it.
    HasJetCB->hide();
    HasJetCB->setEnabled(false);
    ISL = MakeLabel(page, "ISL", QStringLiteral("Icon size:"));
    grid->addWidget(ISL, 6, 0);
    IconRG = new TRadioGroup(page, "IconRG", QString(),
                             {QStringLiteral("Large"), QStringLiteral("Small"), QStringLiteral("Tiny")}, 3);
    grid->addWidget(IconRG, 6, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    // Row 7 is empty and takes the spare height, which keeps rows 0 to 6 together at the top.
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TPointSourceFormBase::MakeMeasurementPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MTS"));
    ModeRG = MakeOutputModeGroup(page);
    OutputGB = new QGroupBox(QStringLiteral("Emission rate"), page);
    OutputGB->setObjectName(QStringLiteral("OutputGB"));
    auto* output = new QVBoxLayout(OutputGB);
    SpeciesCB = MakeSpeciesCombo(OutputGB);
    output->addWidget(SpeciesCB);
    auto* rate = new QHBoxLayout;
    VNE = MakeNumberEdit(OutputGB, {"VNE", esFloat, 2, 5});
    MUCB = MakeUnitCombo(OutputGB, "MUCB", U::MassUnitNames, -1);
    TUCB = MakeUnitCombo(OutputGB, "TUCB", U::TimeUnitNames, -1);
    SetAllButton = MakeSetAllButton(OutputGB);
    for (QWidget* w : std::initializer_list<QWidget*>{VNE, MUCB, TUCB, SetAllButton})
        rate->addWidget(w);
    rate->addStretch(1);
    output->addLayout(rate);

    ReleaseCB = new QGroupBox(QStringLiteral("Release properties"), page);
    ReleaseCB->setObjectName(QStringLiteral("ReleaseCB"));
    auto* release = new QGridLayout(ReleaseCB);
    JSL = MakeLabel(ReleaseCB, "JSL", QStringLiteral("Jet speed:"));
    release->addWidget(JSL, 0, 0);
    JetSpeedNE = MakeNumberEdit(ReleaseCB, {"JetSpeedNE", esDouble, 2, 4});
    release->addWidget(JetSpeedNE, 0, 1);
    JSUCB = MakeUnitCombo(ReleaseCB, "JSUCB", U::SpeedUnitNames, -1);
    release->addWidget(JSUCB, 0, 2);
    release->addWidget(MakeLabel(ReleaseCB, "Label2", QStringLiteral("Jet azimuth angle:")), 1, 0);
    JetAzimuthNE = MakeNumberEdit(ReleaseCB, {"JetAzimuthNE", esDouble, 1, 1});
    release->addWidget(JetAzimuthNE, 1, 1);
    release->addWidget(MakeLabel(ReleaseCB, "Label4", QStringLiteral("o")), 1, 2);
    release->addWidget(MakeLabel(ReleaseCB, "VL2", QStringLiteral("Jet altitude angle:")), 2, 0);
    JetAltitudeNE = MakeNumberEdit(ReleaseCB, {"JetAltitudeNE", esDouble, 1, 1});
    release->addWidget(JetAltitudeNE, 2, 1);
    release->addWidget(MakeLabel(ReleaseCB, "ENL", QStringLiteral("o")), 2, 2);
    // The box stays out of sight, yet its controls must exist, since the forms load them and read
    // the speed unit from them.
    ReleaseCB->hide();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ModeRG);
    layout->addWidget(OutputGB);
    layout->addWidget(ReleaseCB);
    layout->addStretch(1);
    return page;
}

void TPointSourceFormBase::ConnectHandlers()
{
    // The lambda calls the virtual method, so the override of the derived form runs.
    connect(GINE, &TNumberEdit::OnValueUpdate, this, [this] { GINEValueUpdate(); });
    connect(ShowGroupIDCB, &QCheckBox::clicked, this, [this] { ShowGroupIDCBClick(); });
    connect(IconRG, &TRadioGroup::Clicked, this, [this] { IconRGClick(); });
    connect(HasJetCB, &QComboBox::activated, this, [this] { HasJetCBChange(); });
    connect(ModeRG, &TRadioGroup::Clicked, this, &TPointSourceFormBase::ModeRGClick);
    // A height or unit of one's own is no longer the default.
    const auto untick = [this] {
        // Once unticked the box is unlocked as well, so that the user can tick it again to make
        // the new height the default.
        DCB->setChecked(false);
        DCB->setEnabled(true);
    };
    // activated comes only from a choice by the user, not from setCurrentIndex(), so loading a
    // unit in code does not clear the tick.
    connect(HUCB, &QComboBox::activated, this, untick);
    connect(HNE, &TNumberEdit::OnValueUpdate, this, untick);
    connect(HNE, &TNumberEdit::OnValueChange, this, untick);
}

void TPointSourceFormBase::HasJetCBChange()
{
    // Both depend on the jet switch: the first enables the release box, the second tints the jet
    // speed controls.
    EnableRelease();
    ColourGroup();
}

void TPointSourceFormBase::RestoreGrouping(TPointSource& source, int group, bool show)
{
    source.SetGroupIndex(group);
    // Tests the group after the setter has run, so the branch follows the group the source really
    // ended up in.
    if (source.GroupIndex > 0)
        source.SetShowGroupIndex(show);
    else
        source.ShowGroupIndex = show;
}

void TPointSourceFormBase::ColourGroup()
{
    const bool grouped = std::fabs(GINE->GetValue()) > 0.001;
    const QPalette standard = QApplication::palette();
    // The constants have blue in the high byte, as Windows colour values do: 0xF0CAA6 is red A6,
    // green CA, blue F0. Passed to QColor as they are, red and blue would change places.
    const QColor background =
        grouped ? TProjectStream::ColorFromFile(GroupedBackground) : standard.color(QPalette::Base);
    const QColor text = grouped ? TProjectStream::ColorFromFile(GroupedText) : standard.color(QPalette::ButtonText);
    // The standard colours are applied too, not just the tint, so a source that leaves its group
    // loses the colouring at once.
    for (QWidget* box : std::initializer_list<QWidget*>{HasJetCB, VNE, MUCB, TUCB})
        TintBackground(box, background);
    for (QWidget* caption : std::initializer_list<QWidget*>{IconRG, ModeRG, JRL, ISL, SpeciesCLB})
        TintText(caption, text);
    // The speed controls take the tint only when the jet is on as well; with the jet off they keep
    // the plain background and the caption is grey.
    const bool jet = HasJetCB->currentIndex() == 1;
    TintBackground(JSUCB, jet ? background : standard.color(QPalette::Base));
    TintBackground(JetSpeedNE, jet ? background : standard.color(QPalette::Base));
    TintText(JSL, jet ? text : standard.color(QPalette::Disabled, QPalette::WindowText));
    OutputGB->setTitle(grouped ? QStringLiteral("Individual source output") : QStringLiteral("Source output"));
}

void TPointSourceFormBase::ModeRGClick()
{
    // The units panel closes up on the left when the rate box goes.
    const bool unknown = ModeRG->ItemIndex() == 1;
    OutputGB->setTitle(unknown ? QStringLiteral("Output units:") : QStringLiteral("Emission rate:"));
    // The box is hidden, not cleared, so the rate is still there when the mode is switched back.
    VNE->setVisible(!unknown);
}

void TPointSourceFormBase::EnableRelease()
{
    const bool jet = HasJetCB->currentIndex() == 1;
    ReleaseCB->setEnabled(jet);
    // Tint() overwrites the disabled colour too, which would stop Qt from greying the title by
    // itself, so the grey is picked here.
    TintText(ReleaseCB, QApplication::palette().color(jet ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}

void TPointSourceFormBase::ShowDefaultHeight()
{
    const TPointSourceDefaults& defaults = Session().Program.Defaults.PointSource;
    // An empty edit does not count as the default. The number is compared as shown, with a small
    // tolerance for rounding, so the unit must match too: the same height expressed in another
    // unit leaves the box unticked.
    const bool standard = !HNE->text().trimmed().isEmpty() && std::fabs(HNE->GetValue() - defaults.ReleaseHeight) < 1e-8 &&
                          HUCB->currentIndex() == defaults.HeightUnits;
    DCB->setChecked(standard);
    DCB->setEnabled(!standard);
}

void TPointSourceFormBase::StoreDefaultHeight() const
{
    // Without a tick, a height or a unit the defaults stay as they are. The index must be tested
    // before the cast below, where -1 would become 255.
    if (!DCB->isChecked() || HNE->text().trimmed().isEmpty() || HUCB->currentIndex() < 0)
        return;
    // These are the settings of the program, not of the source, so they apply beyond this dialog.
    TPointSourceDefaults& defaults = Session().Program.Defaults.PointSource;
    defaults.ReleaseHeight = HNE->GetValue();
    defaults.HeightUnits = static_cast<uint8_t>(HUCB->currentIndex());
}

void TPointSourceFormBase::OpenOnPage(int page)
{
    // Every number other than 0 and 1 opens the last page: 2 does, and so would 7 or -1.
    PageControl->setCurrentIndex(page == 0 ? 0 : page == 1 ? 1 : 2);
}
