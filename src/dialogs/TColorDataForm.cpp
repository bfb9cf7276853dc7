#include "dialogs/TColorDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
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
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

QColor SwatchColor(int index)
{
    // Key colours are stored as 0x00BBGGRR.
    const uint32_t c = TProjectColor::KeyColor(index);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

std::vector<std::string> Names(std::string_view (*name)(int), int count, bool dropSlash = false)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string text(name(i));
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
      RememberedColor(shape->GetColorClass() == ColorClass::BaseMap ? TProjectColor::KeyColor(0) : shape->GetColor())
{
    Watch(shape);
    setWindowTitle(QStringLiteral("Area Source Data"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("&Properties"));
    PageControl->addTab(MakeSpeciesPage(), QStringLiteral("&Species"));
    PageControl->addTab(MakeMeasurementPage(), QStringLiteral("&Measurement"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());
    HB->setObjectName(QStringLiteral("HelpButton"));

    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != OKButton && button != CancelButton && button != HB)
            button->setAutoDefault(false);
    const int colorIndex = OpeningMode == ColorClass::BaseMap ? TProjectColor::BaseMapIndex
                                                               : TProjectColor::IndexOfColor(OpeningColor);
    ColorCB->setCurrentIndex(colorIndex);
    ANE->SetValue(OpeningAngle / std::numbers::pi * 180.0);
    LoadKey();
    const int page = Key != nullptr ? Key->DialogPage : 0;
    PageControl->setCurrentIndex(page == 0 ? 0 : page == 1 ? 1 : 2);
}

QWidget* TColorDataForm::MakePropertiesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "ColorLabel", QStringLiteral("Color:")), 0, 0);
    std::vector<QColor> swatches;
    for (int i = 0; i < TProjectColor::KeyColorCount; ++i)
        swatches.push_back(SwatchColor(i));
    ColorCB = MakeSwatchCombo(page, "ColorCB", swatches, 0);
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
    EUCB = MakeUnitCombo(page, "EUCB", Names(&TProjectColor::AreaUnitName, TProjectColor::AreaUnitCount, true), -1);
    grid->addWidget(EUCB, 5, 2);
    UASAButton = new QPushButton(QStringLiteral("Update"), page);
    UASAButton->setObjectName(QStringLiteral("UASAButton"));
    grid->addWidget(UASAButton, 5, 3);

    connect(ColorCB, &QComboBox::activated, this, &TColorDataForm::ColorCBChange);
    connect(ANE, &TNumberEdit::OnValueUpdate, this, [this] {
        Shape->MovePivotToCentre();
        double angle = ANE->GetValue() * std::numbers::pi / 180.0;
        Shape->RotateTo(angle);
    });
    connect(EnabledCB, &QComboBox::activated, this, [this] {
        RememberKey();
        Key->SetEnabled(EnabledCB->currentIndex() != 0);
    });
    connect(EUCB, &QComboBox::activated, this, [this] {
        RememberKey();
        Key->SetAreaUnits(static_cast<uint8_t>(EUCB->currentIndex()));
        Key->MeasureAreas();
        ShowArea();
    });
    connect(UASAButton, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Key->MeasureAreas();
        ShowArea();
        QApplication::restoreOverrideCursor();
    });
    return page;
}

QWidget* TColorDataForm::MakeSpeciesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TTS"));
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    SpeciesCLB = new QListWidget(group);
    SpeciesCLB->setObjectName(QStringLiteral("SpeciesCLB"));
    for (int s = 0; s < OfferedSpecies; ++s) {
        auto* item = new QListWidgetItem(QString::fromStdString(TracerNames()[static_cast<std::size_t>(s)]), SpeciesCLB);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(group))->addWidget(SpeciesCLB);
    (new QVBoxLayout(page))->addWidget(group);
    connect(SpeciesCLB, &QListWidget::itemChanged, this, &TColorDataForm::SpeciesCLBItemChanged);
    return page;
}

QWidget* TColorDataForm::MakeMeasurementPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MTS"));
    ModeRG = new TRadioGroup(page, "ModeRG", QStringLiteral("Output mode"),
                             {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    ModeRG->SetItemIndex(0);
    MGB = new QGroupBox(QStringLiteral("Emission rate"), page);
    MGB->setObjectName(QStringLiteral("MGB"));
    auto* grid = new QGridLayout(MGB);
    SpeciesCB = new QComboBox(MGB);
    SpeciesCB->setObjectName(QStringLiteral("SpeciesCB"));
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
    SetAllButton = new QPushButton(QStringLiteral("Set all"), UnitsPanel);
    SetAllButton->setObjectName(QStringLiteral("SetAllButton"));
    SetAllButton->setToolTip(QStringLiteral("Apply units to all species"));
    for (QWidget* w : std::initializer_list<QWidget*>{MUCB, AUCB, TUCB, SetAllButton})
        units->addWidget(w);
    grid->addWidget(UnitsPanel, 1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ModeRG);
    layout->addWidget(MGB);
    layout->addStretch(1);

    connect(ModeRG, &TRadioGroup::Clicked, this, &TColorDataForm::ModeRGClick);
    connect(SpeciesCB, &QComboBox::activated, this, &TColorDataForm::SpeciesCBChange);
    const auto store = [this](uint8_t TSpeciesWork::*field, QComboBox* combo) {
        connect(combo, &QComboBox::activated, this, [this, field, combo] {
            if (const int s = SelectedSpecies(); s >= 0)
                Work[static_cast<std::size_t>(s)].*field = static_cast<uint8_t>(combo->currentIndex());
        });
    };
    store(&TSpeciesWork::Mass, MUCB);
    store(&TSpeciesWork::Area, AUCB);
    store(&TSpeciesWork::Time, TUCB);
    connect(VNE, &TNumberEdit::OnValueUpdate, this, [this] {
        if (const int s = SelectedSpecies(); s >= 0)
            Work[static_cast<std::size_t>(s)].Rate = VNE->GetValue();
    });
    connect(SetAllButton, &QPushButton::clicked, this, [this] {
        for (TSpeciesWork& work : Work) {
            work.Mass = static_cast<uint8_t>(MUCB->currentIndex());
            work.Area = static_cast<uint8_t>(AUCB->currentIndex());
            work.Time = static_cast<uint8_t>(TUCB->currentIndex());
        }
    });
    return page;
}

TSourceColor* TColorDataForm::Source() const
{
    return dynamic_cast<TSourceColor*>(Key);
}

int TColorDataForm::SelectedSpecies() const
{
    return SpeciesCB->currentIndex() >= 0 ? SpeciesCB->currentData().toInt() : -1;
}

void TColorDataForm::LoadKey()
{
    Loading = true;
    const uint8_t mode = Shape->GetColorClass();
    ColorModeCB->setCurrentIndex(mode <= 1 ? mode : -1);
    NameEdit->setText(Key != nullptr ? QString::fromStdString(Key->GetDisplayName()) : QString());
    NameEdit->setEnabled(mode != ColorClass::BaseMap);
    EnabledCB->setCurrentIndex(Key == nullptr || Key->Enabled ? 1 : 0);
    ModeRG->SetItemIndex(Key != nullptr && Key->GivenMode == 1 ? 1 : 0);
    ModeRG->setEnabled(mode != ColorClass::Surface);
    EUCB->setCurrentIndex(Key != nullptr ? Key->AreaUnit : -1);
    ShowArea();
    // A surface colour holds no species: its lists stay empty.
    const TSourceColor* source = Source();
    for (int s = 0; s < OfferedSpecies; ++s) {
        const bool emits = source != nullptr && source->EmitsSpecies(s);
        SpeciesCLB->item(s)->setCheckState(emits ? Qt::Checked : Qt::Unchecked);
        if (source != nullptr)
            Work[static_cast<std::size_t>(s)] = {source->GetMassUnits(s), source->GetRateAreaUnits(s),
                                                 source->GetTimeUnits(s), source->GetEmissionRateInUnits(s)};
    }
    if (SpeciesCLB->item(0)->checkState() == Qt::Checked)
        for (int s = 1; s < OfferedSpecies; ++s)
            SpeciesCLB->item(s)->setCheckState(Qt::Unchecked);
    SpeciesCLB->setEnabled(source != nullptr);
    MGB->setEnabled(source != nullptr);
    Loading = false;
    FillSpeciesCB();
    ModeRGClick();
}

void TColorDataForm::ShowArea()
{
    if (Key != nullptr && Key->IsAreaValid()) {
        std::string unit(TProjectColor::AreaUnitName(Key->AreaUnit));
        if (!unit.empty() && unit.front() == '/')
            unit.erase(0, 1);
        ASAP->setText(QString::fromStdString(FormatValue(Key->GetAreaInUnits()) + " " + unit + " "));
    } else {
        ASAP->setText(QStringLiteral("T.B.D. "));
    }
}

void TColorDataForm::FillSpeciesCB()
{
    SpeciesCB->clear();
    for (int s = 0; s < OfferedSpecies; ++s)
        if (SpeciesCLB->item(s)->checkState() == Qt::Checked)
            SpeciesCB->addItem(SpeciesCLB->item(s)->text(), s);
    SetAllButton->setVisible(SpeciesCB->count() > 1);
    if (SpeciesCB->count() == 0) {
        for (QComboBox* combo : {MUCB, AUCB, TUCB})
            combo->setCurrentIndex(-1);
        VNE->clear();
        return;
    }
    SpeciesCB->setCurrentIndex(0);
    SpeciesCBChange();
}

void TColorDataForm::SpeciesCBChange()
{
    const int s = SelectedSpecies();
    if (s < 0)
        return;
    const TSpeciesWork& work = Work[static_cast<std::size_t>(s)];
    MUCB->setCurrentIndex(work.Mass);
    AUCB->setCurrentIndex(work.Area);
    TUCB->setCurrentIndex(work.Time);
    VNE->SetValue(work.Rate);
}

void TColorDataForm::SpeciesCLBItemChanged(QListWidgetItem* item)
{
    if (Loading)
        return;
    Loading = true;
    // "Tracer" stands alone, and at least one species is always ticked.
    const int row = SpeciesCLB->row(item);
    if (item->checkState() == Qt::Checked) {
        if (row == 0) {
            for (int s = 1; s < OfferedSpecies; ++s)
                SpeciesCLB->item(s)->setCheckState(Qt::Unchecked);
        } else {
            SpeciesCLB->item(0)->setCheckState(Qt::Unchecked);
        }
    } else {
        bool any = false;
        for (int s = 0; s < OfferedSpecies; ++s)
            any = any || SpeciesCLB->item(s)->checkState() == Qt::Checked;
        if (!any)
            SpeciesCLB->item(0)->setCheckState(Qt::Checked);
    }
    Loading = false;
    FillSpeciesCB();
}

void TColorDataForm::ModeRGClick()
{
    const bool unknown = ModeRG->ItemIndex() == 1;
    MGB->setTitle(unknown ? QStringLiteral("Output emission rate units") : QStringLiteral("Measured emission rate"));
    VNE->setVisible(!unknown);
}

void TColorDataForm::RememberKey()
{
    if (Key != nullptr && Openings.find(Key) == Openings.end())
        Openings[Key] = {Key->ObjectId, Key->Enabled, Key->AreaUnit};
}

void TColorDataForm::ColorCBChange()
{
    // The Base Map colour belongs to the map surface: a shape cannot take it here. The swatch snaps back
    // before the shape moves, so that a source whose last shape this is keeps its name and species.
    if (SurfaceKey != nullptr && TProjectColor::KeyColor(ColorCB->currentIndex()) == SurfaceKey->GetColor()) {
        ColorCB->setCurrentIndex(TProjectColor::IndexOfColor(Shape->GetColor()));
        return;
    }
    if (Key != SurfaceKey)
        RememberedColor = Shape->GetColor();
    Shape->SetColor(TProjectColor::KeyColor(ColorCB->currentIndex()));
    Key = Shape->GetColorKey();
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
    if (type >= 0)
        Shape->SetColorIndex(static_cast<uint8_t>(type));
    Key = Shape->GetColorKey();
    const uint8_t mode = Shape->GetColorClass();
    setWindowTitle((mode == ColorClass::Source    ? QStringLiteral("Source")
                    : mode == ColorClass::Surface ? QStringLiteral("Surface")
                                                  : QStringLiteral("Shape")) +
                   QStringLiteral(" Color Data"));
    // The pages now show the new key, so that OK writes what the person sees into the key they see.
    LoadKey();
}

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
        const TSpeciesWork& work = Work[static_cast<std::size_t>(s)];
        if (SpeciesCLB->item(s)->checkState() == Qt::Checked)
            source->AddSpecies(s, work.Mass, work.Rate, work.Time, work.Area);
        else if (source->EmitsSpecies(s))
            source->RemoveSpecies(s);
    }
}

void TColorDataForm::UndoLiveEdits()
{
    // Each live edit goes back on the key it was made on, whichever key the shape has now.
    for (auto& [key, opening] : Openings) {
        if (!MapObjectList().Contains(key) || key->ObjectId != opening.Id || key->BeingDestroyed ||
            key->IsDeletionPending())
            continue;
        key->SetEnabled(opening.Enabled);
        key->SetAreaUnits(opening.AreaUnits);
    }
    Shape->SetColorIndex(OpeningMode);
    Shape->SetColor(OpeningColor);
    Key = Shape->GetColorKey();
    if (std::fabs(Shape->GetAngle() - OpeningAngle) > 1e-10) {
        Shape->MovePivotToCentre();
        double angle = OpeningAngle;
        Shape->RotateTo(angle);
    }
}

void TColorDataForm::StoreOnClose(bool)
{
    if (Key == nullptr)
        return;
    Key->SetDialogPage(PageControl->currentIndex());
    Shape->SetDialogPage(Key->DialogPage);
}

bool ShowColorDataForm(TMapObject& object, bool)
{
    auto* shape = dynamic_cast<TMapShape*>(&object);
    if (shape == nullptr || shape->GetColorKey() == nullptr)
        return false;
    TColorDataForm form(QApplication::activeWindow(), shape);
    return form.exec() == QDialog::Accepted;
}
