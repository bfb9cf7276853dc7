/*
 * Edits one sensor on two pages: general properties, and a measurement page with the output mode,
 * a value and its unit. The constructor builds the widgets, fills them from the sensor, runs the
 * two change handlers once by hand and only then connects the signals. Until OK the measurement
 * widgets touch nothing but each other; WriteBack then hands mode, properties, unit and value to
 * the sensor in that order. Scalar is null for a sensor that is no TScalarSensor, and each use of
 * it is guarded by a null test.
 */
#include "dialogs/TSensorDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorPropertiesPage.h"
#include "mapobjects/TDataBus.h"
#include "sensors/TScalarSensor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The widgets are made for every kind of sensor and then hidden or disabled where they do not
// apply, so the handlers and WriteBack can use them without null tests.
TSensorDataForm::TSensorDataForm(QWidget* parent, TSensor* sensor)
    : TPropertyDialog(parent, "TSensorDataForm", "IDH_SENSORDATA"), Sensor(sensor)
{
    Watch(sensor);
    setWindowTitle(QString::fromStdString(sensor->BaseName).trimmed());
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PropertiesTabSheet = new TSensorPropertiesPage(PageControl, sensor);
    PropertiesTabSheet->setObjectName(QStringLiteral("PropertiesTabSheet"));
    PageControl->addTab(PropertiesTabSheet, QStringLiteral("&Properties"));

    auto* measurement = new QWidget(PageControl);
    measurement->setObjectName(QStringLiteral("MeasurementTabSheet"));
    auto* page = new QVBoxLayout(measurement);
    auto* output = new QGroupBox(QStringLiteral("Sensor output"), measurement);
    output->setObjectName(QStringLiteral("OutputGB"));
    auto* grid = new QGridLayout(output);
    grid->addWidget(MakeLabel(output, "ML", QStringLiteral("Mode:")), 0, 0);
    ModeRG = new TRadioGroup(output, "ModeRG", QString(), {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    grid->addWidget(ModeRG, 0, 1, 1, 3);
    VL1 = MakeLabel(output, "VL1", QStringLiteral("Concentration:"));
    grid->addWidget(VL1, 1, 0);
    VNE1 = MakeNumberEdit(output, {"VNE1", esDouble, 2, 4});
    grid->addWidget(VNE1, 1, 1);
    TDataChannel* first = sensor->GetDataBus().GetChannel(1);
    TUnitsCombo units;
    // The null test has to come first. When a later test fails the list stays empty and the combo
    // is disabled.
    const bool ownsUnits = first != nullptr && sensor->OwnsChannel(first, 0) && sensor->FillUnitsCombo(units, first, 0);
    UCB1 = MakeUnitCombo(output, "UCB1", units.Items, units.ItemIndex);
    UCB1->setEnabled(ownsUnits);
    grid->addWidget(UCB1, 1, 2);
    TUnitsCombo second;
    // The second list belongs to the same channel, with 1 instead of 0 as last argument.
    const bool hasSecond =
        first != nullptr && sensor->OwnsChannel(first, 1) && sensor->FillUnitsCombo(second, first, 1);
    UCB2 = MakeUnitCombo(output, "UCB2", second.Items, second.ItemIndex);
    UCB2->setVisible(hasSecond);
    grid->addWidget(UCB2, 1, 3);
    DefaultButton = new QPushButton(QStringLiteral("Default"), output);
    DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    DefaultButton->setToolTip(QStringLiteral("Reset value to default"));
    DefaultButton->setAutoDefault(false);
    DefaultButton->hide();
    grid->addWidget(DefaultButton, 1, 4);
    grid->setColumnStretch(5, 1);
    page->addWidget(output);
    page->addStretch(1);
    PageControl->addTab(measurement, QStringLiteral("&Measurement"));

    // The button index is the stored mode itself: 0 is Measured, 1 is Unknown.
    ModeRG->SetItemIndex(sensor->GivenMode);
    ModeRG->setEnabled(sensor->GivenModeAllowed);
    Scalar = dynamic_cast<TScalarSensor*>(sensor);
    if (Scalar != nullptr) {
        const TScalarQuantity& quantity = Scalar->Quantity();
        DefaultButton->show();
        // This replaces the GivenModeAllowed setting made above, it does not add to it: for such a
        // quantity Deletable alone decides.
        if (quantity.ModeOnlyWhenDeletable)
            ModeRG->setEnabled(sensor->Deletable);
        UCB2->hide();
        VL1->setText(QString::fromStdString(quantity.RowCaption));
        VNE1->SetValue(Scalar->GetReadingInUnits());
    }
    // No signal is connected yet, so digits and visibility are brought into line with the loaded
    // values here.
    UCB1Change();
    ModeRGClick();
    PageControl->setCurrentIndex(sensor->DialogPage != 0 ? 1 : 0);

    connect(ModeRG, &TRadioGroup::Clicked, this, &TSensorDataForm::ModeRGClick);
    connect(UCB1, &QComboBox::activated, this, &TSensorDataForm::UCB1Change);
    connect(DefaultButton, &QPushButton::clicked, this, &TSensorDataForm::DefaultButtonClick);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { CommitPendingEdits(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

void TSensorDataForm::ModeRGClick()
{
    // The value is typed only for a measured sensor; the unit list takes its place otherwise.
    VNE1->setVisible(ModeRG->ItemIndex() == 0);
}

// With WholeUnits {0, 2}, choosing entry 2 sets the digit limit to 1 and entry 1 sets it to 4. A
// quantity without whole units keeps the limit the field was made with.
void TSensorDataForm::UCB1Change()
{
    if (Scalar == nullptr || Scalar->Quantity().WholeUnits.empty())
        return;
    const std::vector<int>& wholeUnits = Scalar->Quantity().WholeUnits;
    const bool whole = std::find(wholeUnits.begin(), wholeUnits.end(), UCB1->currentIndex()) != wholeUnits.end();
    // Read before the limit changes and set again after it, so the same number is shown under the
    // new limit, unconverted.
    const double shown = VNE1->GetValue();
    VNE1->SetMaxDigits(whole ? 1 : 4);
    VNE1->SetValue(shown);
}

void TSensorDataForm::DefaultButtonClick()
{
    if (Scalar != nullptr)
        VNE1->SetValue(Scalar->DefaultInUnit(UCB1->currentIndex()));
}

void TSensorDataForm::WriteBack()
{
    // A negative index becomes 0, Measured; cast directly, -1 would turn into mode 255.
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    PropertiesTabSheet->WriteBack();
    // The unit before the value, so that the value is read in the unit chosen beside it; a sensor left
    // in mode Unknown keeps the field's value.
    const bool measured = Sensor->GivenMode == 0;
    // The mode was read back from the sensor after SetGivenMode, so what the sensor holds decides
    // here, not the button.
    if (Scalar != nullptr) {
        Scalar->SetUnits(static_cast<int8_t>(UCB1->currentIndex()));
        if (measured)
            Scalar->SetReadingInUnits(VNE1->GetValue());
    }
}

void TSensorDataForm::UndoLiveEdits()
{
    // Only the properties page needs undoing, as the measurement page changes the sensor in
    // WriteBack alone.
    PropertiesTabSheet->UndoLiveEdits();
}

void TSensorDataForm::StoreOnClose(bool)
{
    // The flag is ignored, so the page is remembered whether or not the dialog was accepted.
    Sensor->SetDialogPage(PageControl->currentIndex() == 1 ? 1 : 0);
}

bool ShowSensorDataForm(TMapObject& object, bool)
{
    // An object that is no sensor gives false without a dialog being opened.
    auto* sensor = dynamic_cast<TSensor*>(&object);
    if (sensor == nullptr)
        return false;
    TSensorDataForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}
