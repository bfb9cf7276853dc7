/*
 * Edits a sonic anemometer's set-up and its fourteen given statistics. One index runs through
 * everything: the row in Statistics, its place on the Data page, its label and edit, and its
 * getter and setter in the calculator. The constructor loads the controls and then calls
 * ModeRGClick, which decides by output mode what can be edited and whether the Data page shows;
 * ISRGClick keeps the captions in step with the chosen kind of statistics. WriteBack stores the
 * settings first, because the signs of the statistics depend on the reversal flags just written.
 */
#include "dialogs/TSonicAnemometerDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Units.h"
#include "sensors/TSonicAnemometer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// One statistic of the Data page: its controls, its labels as a variance or a raw product, its unit,
// and which components it holds (for the signs of reversed components).
struct TStatisticRow
{
    // Label and Edit are the object names of the two controls, not text the user sees.
    const char* Label;
    const char* Edit;
    // The captions for the two kinds of input; for the four means both are the same, so switching
    // the kind leaves those labels unchanged.
    const char* Variance;
    const char* RawProduct;
    const char* Unit;
    // Set for the squares, whose edits get the esPositiveDouble style; means and mixed products
    // may be negative.
    bool Positive;
    int U, V, W; // how often each component appears
};
const QString Deg = QStringLiteral("\u00B0");
// The order is fixed by the list of getters in the constructor and the list of setters in
// WriteBack. A row moved here without moving both would load and store the wrong statistic.
constexpr std::array<TStatisticRow, TSonicAnemometerDataForm::StatisticCount> Statistics{{
    {"UL", "UNE", "<u>:", "<u>:", "m/s", false, 1, 0, 0},
    {"VL", "VNE", "<v>:", "<v>:", "m/s", false, 0, 1, 0},
    {"WL", "WNE", "<w>:", "<w>:", "m/s", false, 0, 0, 1},
    {"TL", "TNE", "<T>:", "<T>:", "C", false, 0, 0, 0},
    {"U2L", "U2NE", "<u'2>:", "<u*u>:", "(m/s)^2", true, 2, 0, 0},
    {"UVL", "UVNE", "<u'v'>:", "<u*v>:", "(m/s)^2", false, 1, 1, 0},
    {"UWL", "UWNE", "<u'w'>:", "<u*w>:", "(m/s)^2", false, 1, 0, 1},
    {"V2L", "V2NE", "<v'2>:", "<v*v>:", "(m/s)^2", true, 0, 2, 0},
    {"VWL", "VWNE", "<v'w'>:", "<v*w>:", "(m/s)^2", false, 0, 1, 1},
    {"W2L", "W2NE", "<w'2>:", "<w*w>:", "(m/s)^2", true, 0, 0, 2},
    {"UTL", "UTNE", "<u'T'>:", "<u*T>:", "C m/s", false, 1, 0, 0},
    {"VTL", "VTNE", "<v'T'>:", "<v*T>:", "C m/s", false, 0, 1, 0},
    {"WTL", "WTNE", "<w'T'>:", "<w*T>:", "C m/s", false, 0, 0, 1},
    {"T2L", "T2NE", "<T'2>:", "<T*T>:", "C^2", true, 0, 0, 0},
}};
// Where each statistic stands on the Data page: the left column holds the means and the u moments.
constexpr std::array<int, TSonicAnemometerDataForm::StatisticCount> StatisticColumn{0, 0, 0, 0, 0, 0, 0,
                                                                                    1, 1, 1, 1, 1, 1, 1};

// "C m/s" gets the mark in front, while "(m/s)^2" stays as it is. The test looks at the first
// letter only, so a unit that begins with C for another reason would be marked too.
QString UnitText(const char* unit)
{
    // Temperatures carry the degree mark before the C.
    const QString text = QString::fromLatin1(unit);
    return text.startsWith(QLatin1Char('C')) ? Deg + text : text;
}

// The order counts: index 1 is read as raw products by ISRGClick and WriteBack.
const QStringList InputStatisticsItems{QStringLiteral("Variances/covariances"), QStringLiteral("Raw products")};
} // namespace

// Builds the pages, then loads the sensor into them, and connects the signals last. The sensor is
// only pointed to and must outlive the dialog. Angles are shown in degrees, while DirectionOffset
// is held in radians.
TSonicAnemometerDataForm::TSonicAnemometerDataForm(QWidget* parent, TSonicAnemometer* sensor)
    : TSensorPagesForm(parent, sensor, "TSonicAnemometerDataForm", "IDH_SLOWANEMOMETER",
                       {QStringLiteral("Tower offset:"), true, false}),
      Sensor(sensor)
{
    const TSonicCalculator& calculator = sensor->Calculator;
    // For a sensor that may not be deleted, the mode, the reversed components and the enabled
    // switch are greyed; the other settings can still be changed.
    const bool editable = sensor->Deletable;

    // Measurement.
    QWidget* page = AddPage("MeasurementTabSheet", QStringLiteral("&Measurement"));
    auto* grid = new QGridLayout;
    qobject_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
    ModeRG = new TRadioGroup(page, "ModeRG", QStringLiteral("Output &mode"),
                             {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    grid->addWidget(ModeRG, 0, 0);
    OCRG = new TRadioGroup(page, "OCRG", QStringLiteral("Output &coordinates"),
                           {QStringLiteral("Geographic"), QStringLiteral("Wind-following")}, 1);
    grid->addWidget(OCRG, 0, 1);

    ReversedGB = new QGroupBox(QStringLiteral("&Reversed components"), page);
    ReversedGB->setObjectName(QStringLiteral("ReversedGB"));
    auto* reversed = new QHBoxLayout(ReversedGB);
    auto makeBox = [](QWidget* owner, const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, owner);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    RUCB = makeBox(ReversedGB, "RUCB", QStringLiteral("u"));
    RVCB = makeBox(ReversedGB, "RVCB", QStringLiteral("v"));
    RWCB = makeBox(ReversedGB, "RWCB", QStringLiteral("w"));
    reversed->addWidget(RUCB);
    reversed->addWidget(RVCB);
    reversed->addWidget(RWCB);
    grid->addWidget(ReversedGB, 1, 0);

    auto* angles = new QGroupBox(QStringLiteral("Sensor &offset angles"), page);
    angles->setObjectName(QStringLiteral("OAGB"));
    auto* angleGrid = new QGridLayout(angles);
    angleGrid->addWidget(
        MakeLabel(angles, "Label5", QStringLiteral("Horizontal:"), QStringLiteral("Angle from standard position")), 0,
        0);
    DirectionOffsetNE = MakeNumberEdit(angles, {"DirectionOffsetNE", esDouble, 1, 1});
    DirectionOffsetNE->setToolTip(QStringLiteral("Angle from standard position"));
    angleGrid->addWidget(DirectionOffsetNE, 0, 1);
    angleGrid->addWidget(MakeLabel(angles, "Label4", Deg), 0, 2);
    ZenithLabel = MakeLabel(angles, "ZenithLabel", QStringLiteral("&Vertical:"));
    angleGrid->addWidget(ZenithLabel, 1, 0);
    ZenithNE = MakeNumberEdit(angles, {"ZenithNE", esDouble, 1, 1});
    ZenithLabel->setBuddy(ZenithNE);
    angleGrid->addWidget(ZenithNE, 1, 1);
    ZDL = MakeLabel(angles, "ZDL", Deg);
    angleGrid->addWidget(ZDL, 1, 2);
    grid->addWidget(angles, 1, 1);

    VWGB = new QGroupBox(QStringLiteral("&Vertical coordinate rotation"), page);
    VWGB->setObjectName(QStringLiteral("VWGB"));
    auto* rotation = new QHBoxLayout(VWGB);
    RotateCB = makeBox(VWGB, "RotateCB", QStringLiteral("Adjust vertical wind to &zero"));
    rotation->addWidget(RotateCB);
    grid->addWidget(VWGB, 2, 0, 1, 2);

    ISRG = new TRadioGroup(page, "ISRG", QStringLiteral("Input statistics "), InputStatisticsItems, 1);
    grid->addWidget(ISRG, 3, 0);
    OSRG = new TRadioGroup(page, "OSRG", QStringLiteral("Output statistics "),
                           {QStringLiteral("Variances/covariances"), QStringLiteral("Raw product")}, 1);
    grid->addWidget(OSRG, 3, 1);

    // Data.
    DataTabSheet = AddPage("DataTabSheet", QStringLiteral("&Data"));
    QGroupBox* values = nullptr;
    QGridLayout* valuesGrid = AddGroup(
        DataTabSheet, "ValuesGB", QStringLiteral("Measured values (raw format i.e. include mean products)"), &values);
    ValuesGB = values;
    for (int i = 0; i < StatisticCount; ++i) {
        const TStatisticRow& row = Statistics[i];
        const int column = StatisticColumn[i] * 4;
        const int line = StatisticColumn[i] == 0 ? i : i - 7;
        DataLabels[i] = MakeLabel(values, row.Label, QString::fromLatin1(row.Variance));
        DataLabels[i]->setTextFormat(Qt::PlainText); // "<u>" is a statistic, not markup
        valuesGrid->addWidget(DataLabels[i], line, column);
        DataEdits[i] = MakeNumberEdit(values, {row.Edit, row.Positive ? esPositiveDouble : esDouble, 2, 5});
        valuesGrid->addWidget(DataEdits[i], line, column + 1);
        valuesGrid->addWidget(new QLabel(UnitText(row.Unit), values), line, column + 2);
    }
    // Column 3 holds no control; its minimum width keeps the two halves apart.
    valuesGrid->setColumnMinimumWidth(3, 12);
    ConversionLabel = MakeLabel(values, "ConversionLabel", QString());
    ConversionLabel->setWordWrap(true);
    valuesGrid->addWidget(ConversionLabel, 7, 0, 1, 8);

    // The values.
    DirectionOffsetNE->SetValue(RadToDeg(sensor->DirectionOffset));
    ZenithNE->SetValue(sensor->GivenMode == 1 ? calculator.S.ZenithAngle : 0.0);
    RotateCB->setChecked(sensor->VerticalRotation);
    RUCB->setChecked(sensor->ReversedU);
    RVCB->setChecked(sensor->ReversedV);
    RWCB->setChecked(sensor->ReversedW);
    ModeRG->SetItemIndex(sensor->GivenMode);
    ModeRG->setEnabled(editable);
    ISRG->SetItemIndex(calculator.S.InputRawProducts ? 1 : 0);
    // Kept so that ISRGClick can tell whether the user has moved away from the kind in which the
    // numbers were loaded.
    RawProductsAtOpening = calculator.S.InputRawProducts;
    OSRG->SetItemIndex(calculator.S.OutputRawProducts ? 1 : 0);
    OCRG->SetItemIndex(sensor->OutputCoordinates);
    OCRG->setEnabled(false);
    ReversedGB->setEnabled(editable);
    SetControlEnabled(PropertiesTabSheet->EnabledCB, PropertiesTabSheet->EL, editable);
    // Listed in the order of the Statistics rows, since the loop below pairs them by index.
    const std::array<double, StatisticCount> stored{
        calculator.GetMeanU(), calculator.GetMeanV(), calculator.GetMeanW(), calculator.GetMeanTemperature(),
        calculator.GetUU(),    calculator.GetUV(),    calculator.GetUW(),    calculator.GetVV(),
        calculator.GetVW(),    calculator.GetWW(),    calculator.GetUT(),    calculator.GetVT(),
        calculator.GetWT(),    calculator.GetTT()};
    // The edits show the values as the instrument gives them, before reversal. With u reversed, a
    // stored <u> of 3 appears as -3, and WriteBack multiplies by -1 again to store 3. The edits
    // are filled in mode Unknown too, so a switch to Measured starts from the stored numbers.
    for (int i = 0; i < StatisticCount; ++i)
        DataEdits[i]->SetValue(stored[i] * Sign(i, sensor->ReversedU, sensor->ReversedV, sensor->ReversedW));

    // Called by hand because nothing has been clicked yet; it brings the enabled states, the Data
    // tab and the captions in line with the loaded mode.
    ModeRGClick();
    connect(ModeRG, &TRadioGroup::Clicked, this, &TSonicAnemometerDataForm::ModeRGClick);
    connect(ISRG, &TRadioGroup::Clicked, this, &TSonicAnemometerDataForm::ISRGClick);
    connect(OSRG, &TRadioGroup::Clicked, this, &TSonicAnemometerDataForm::ISRGClick);
    Finish(sensor->DialogPage);
}

// Gives the factor between a stored statistic and the number shown for it, the same in both
// directions. With only u reversed, <u'w'> has one flip and gets -1; with u and v reversed, <u'v'>
// has two and keeps its sign. <u'2> counts u twice, so it stays positive, and <T> has no component
// to flip.
double TSonicAnemometerDataForm::Sign(int statistic, bool u, bool v, bool w)
{
    // A product changes sign once per reversed factor; a square never does.
    const TStatisticRow& row = Statistics[statistic];
    const int flips = (u ? row.U : 0) + (v ? row.V : 0) + (w ? row.W : 0);
    return flips % 2 == 0 ? 1.0 : -1.0;
}

// Brings the whole dialog in line with the output mode. Going to Unknown ticks the rotation box,
// and going back does not untick it. The Data page is hidden rather than removed, so numbers typed
// there survive a change of mode.
void TSonicAnemometerDataForm::ModeRGClick()
{
    const bool unknown = ModeRG->ItemIndex() == 1;
    const bool editable = Sensor->Deletable;
    if (unknown)
        RotateCB->setChecked(true); // the model's estimate is always in the rotated frame
    OSRG->setEnabled(unknown);
    OCRG->setEnabled(unknown);
    SetControlEnabled(ZenithNE, ZenithLabel, unknown);
    SetControlEnabled(ZDL, nullptr, unknown);
    ISRG->setEnabled(!unknown);
    RotateCB->setEnabled(!unknown);
    VWGB->setEnabled(!unknown);
    // Two conditions must hold here, so a click on the mode cannot unlock the boxes of a sensor
    // that may not be deleted.
    ReversedGB->setEnabled(!unknown && editable);
    PageControl->setTabVisible(PageControl->indexOf(DataTabSheet), !unknown);
    // In mode Unknown both groups are reloaded from the sensor at each mode click, so choices made
    // before switching away are lost. In mode Measured they are greyed at variances and
    // wind-following output, and WriteBack stores just these.
    if (unknown) {
        OSRG->SetItemIndex(Sensor->Calculator.S.OutputRawProducts ? 1 : 0);
        OCRG->SetItemIndex(Sensor->OutputCoordinates);
    } else {
        OSRG->SetItemIndex(0);
        OCRG->SetItemIndex(1);
    }
    // The angle is taken from the sensor's stored mode, not from the one just clicked: a sensor
    // opened as Measured starts at 0 when switched to Unknown.
    ZenithNE->SetValue(Sensor->GivenMode == 1 ? Sensor->Calculator.S.ZenithAngle : 0.0);
    ISRGClick();
}

// Changes captions only and leaves the numbers alone. In mode Unknown it returns at once, because
// the page it relabels is hidden.
void TSonicAnemometerDataForm::ISRGClick()
{
    if (ModeRG->ItemIndex() == 1)
        return;
    const bool raw = ISRG->ItemIndex() == 1;
    for (int i = 0; i < StatisticCount; ++i)
        DataLabels[i]->setText(QString::fromLatin1(raw ? Statistics[i].RawProduct : Statistics[i].Variance));
    ValuesGB->setTitle(raw ? QStringLiteral("Measured values (raw format i.e. include mean products)")
                           : QStringLiteral("Measured values (variances/covariances)"));
    ConversionLabel->setText(raw ? QStringLiteral("The values are not converted: type them as raw products.")
                                 : QStringLiteral("The values are not converted: type them as variances and "
                                                  "covariances."));
    // The note shows only while the chosen kind differs from the one at opening: loaded as
    // variances, it appears on a switch to raw products and goes away on the switch back.
    ConversionLabel->setVisible(raw != RawProductsAtOpening);
}

// Stores the shared page, then the sensor's settings, then the calculator's, and the statistics
// last. All but the statistics are written in both modes.
void TSonicAnemometerDataForm::WriteBack()
{
    // Tested against 1, so a missing selection (-1) counts as Measured, which agrees with the
    // clamp to 0 in SetGivenMode below.
    const bool measured = ModeRG->ItemIndex() != 1;
    PropertiesTabSheet->WriteBack();
    Sensor->SetDirectionOffset(DegToRad(DirectionOffsetNE->GetValue()));
    Sensor->SetEnabled(PropertiesTabSheet->EnabledCB->currentIndex() != 0);
    Sensor->SetGivenMode(static_cast<uint8_t>(std::max(0, ModeRG->ItemIndex())));
    // The dialog's numbers are in m/s and degrees C.
    Sensor->SetSpeedUnits(2);
    Sensor->SetTemperatureUnits(0);
    Sensor->SetOutputCoordinates(static_cast<uint8_t>(std::max(0, OCRG->ItemIndex())));
    // The reversal flags must be stored before the loop at the end, which reads them back from the
    // sensor for the signs. If u is ticked while 3 stands in the <u> edit, -3 is stored.
    Sensor->SetVerticalRotation(RotateCB->isChecked());
    Sensor->SetReversedU(RUCB->isChecked());
    Sensor->SetReversedV(RVCB->isChecked());
    Sensor->SetReversedW(RWCB->isChecked());
    TSonicCalculator& calculator = Sensor->Calculator;
    // The kind of input is set before the numbers it describes.
    calculator.SetInputRawProducts(ISRG->ItemIndex() == 1);
    calculator.SetOutputRawProducts(OSRG->ItemIndex() == 1);
    // The angle belongs to mode Unknown only; a measured sensor gets 0, the value its greyed field
    // shows.
    calculator.SetZenithAngle(measured ? 0.0 : ZenithNE->GetValue());
    // In mode Unknown the Data page is hidden and its numbers are the model's estimates, which the next
    // step replaces: only given statistics are written.
    if (!measured)
        return;
    using Setter = void (TSonicCalculator::*)(double);
    // Member function pointers in the order of the Statistics rows. The array size catches a
    // surplus entry but not two entries swapped, so check the order by hand after a change.
    static constexpr std::array<Setter, StatisticCount> setters{
        &TSonicCalculator::SetMeanU, &TSonicCalculator::SetMeanV, &TSonicCalculator::SetMeanW,
        &TSonicCalculator::SetMeanT, &TSonicCalculator::SetUU,    &TSonicCalculator::SetUV,
        &TSonicCalculator::SetUW,    &TSonicCalculator::SetVV,    &TSonicCalculator::SetVW,
        &TSonicCalculator::SetWW,    &TSonicCalculator::SetUT,    &TSonicCalculator::SetVT,
        &TSonicCalculator::SetWT,    &TSonicCalculator::SetTT};
    for (int i = 0; i < StatisticCount; ++i)
        (calculator.*setters[i])(DataEdits[i]->GetValue() *
                                 Sign(i, Sensor->ReversedU, Sensor->ReversedV, Sensor->ReversedW));
}

// Opens the dialog for an object known only by its base type. False means either that the object
// is no sonic anemometer, in which case no dialog appears, or that the user did not accept. The
// unnamed flag has no effect here.
bool ShowSonicAnemometerDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TSonicAnemometer*>(&object);
    if (sensor == nullptr)
        return false;
    TSonicAnemometerDataForm form(QApplication::activeWindow(), sensor);
    // exec() blocks until the dialog closes, so the form can live on the stack.
    return form.exec() == QDialog::Accepted;
}
