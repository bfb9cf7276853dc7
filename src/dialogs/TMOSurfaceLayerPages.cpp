// The surface-layer model dialog's specified stability, Direction page and Statistics page.
#include "dialogs/TMOSurfaceLayerModelForm.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerSimilarity.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TKindRegistry.h"
#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/SourceCombo.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKind.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "shapes/TMapSurface.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// L is shown as "Infinite" from this length on (m).
constexpr double InfiniteLength = 100000.0;

// The box of a length that cannot be read has a caption of its own, without the dash of the others.
const std::string LengthErrorCaption = ProductPrefixText + "Error"; // "Vortisan Error"

// The parent owns the combo. Filling it with items makes Qt select item 0 at once, while an empty
// list, as the source lists of the Statistics page pass, leaves the index at -1 until they are
// filled.
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

// Leaving the edit or pressing Enter in it runs the action; Enter goes no further.
class TExitWatcher : public QObject
{
public:
    // Parenting the watcher to the edit ties their lifetimes together, so the caller can create it
    // with new and keep no pointer to it.
    TExitWatcher(QLineEdit* edit, std::function<void()> action) : QObject(edit), Action(std::move(action))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is not consumed here: the edit must still receive its own FocusOut to drop the
        // cursor and repaint.
        if (event->type() == QEvent::FocusOut)
            Action();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Both the main Enter key and the keypad one count. Returning true swallows the key,
            // so it cannot go on to press a default button and close the dialog while a value is
            // being typed. Focus stays in the edit, so leaving it later runs the action once more.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QLineEdit*>(watched)->selectAll();
                Action();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> Action;
};

} // namespace

// ---- The specified stability -----------------------------------------------------------------------------

QGroupBox* TMOSurfaceLayerModelForm::MakeStabilityGroup(QWidget* page)
{
    // The group starts hidden; LoadStability shows it when the stability source is item 0. The
    // inputs of all five ways to specify stability are built here together, and
    // StabilityTypeComboBoxChange picks the ones on view.
    auto* group = new QGroupBox(QStringLiteral("Specified stability"), page);
    group->setObjectName(QStringLiteral("StabilityGroupBox"));
    group->hide();
    auto* grid = new QGridLayout(group);
    // The order of these items is a contract: StabilityTypeComboBoxChange tests the index, and
    // ItemOfType in LoadStability maps the model's modes onto it. A reordered or inserted item
    // needs both changed.
    StabilityTypeComboBox = MakeList(group, "StabilityTypeComboBox",
                                     {QStringLiteral("Monin-Obukhov length (L)"), QStringLiteral("Pasquill-Gifford class"),
                                      QStringLiteral("General stability class"),
                                      QStringLiteral("Present weather conditions"),
                                      QStringLiteral("Gradient Richardson number")});
    grid->addWidget(StabilityTypeComboBox, 0, 0, 1, 6);
    MOLengthEdit = new QLineEdit(QStringLiteral("Infinite"), group);
    MOLengthEdit->setObjectName(QStringLiteral("MOLengthEdit"));
    grid->addWidget(MOLengthEdit, 1, 0);
    MLabel = MakeLabel(group, "MLabel", QStringLiteral("m"));
    grid->addWidget(MLabel, 1, 1);
    // The seven classes stand in the same order as the seven entries of GeneralCB, from very
    // unstable (A) to very stable (G), so that StabilityCBChange can copy the index from one list
    // to the other.
    PGClassCB = MakeList(group, "PGClassCB",
                         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                          QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")});
    grid->addWidget(PGClassCB, 2, 0, 1, 2);
    GeneralCB = MakeList(group, "GeneralCB",
                         {QStringLiteral("very unstable "), QStringLiteral("moderately unstable"),
                          QStringLiteral("slightly unstable "), QStringLiteral("neutral "),
                          QStringLiteral("slightly stable"), QStringLiteral("moderately stable"),
                          QStringLiteral("very stable")});
    grid->addWidget(GeneralCB, 3, 0, 1, 2);
    // The index is handed to PGClassFromInsolation as the insolation category, so the order of the
    // entries matters to the calculation and not just to the eye.
    ConditionsCB = MakeList(group, "ConditionsCB",
                            {QStringLiteral("Bright sunshine"), QStringLiteral("Moderate sunshine"),
                             QStringLiteral("Slight sunshine"), QStringLiteral("Overcast day/night"),
                             QStringLiteral("Night, > 3/8 cloud"), QStringLiteral("Night, < 4/8 cloud")});
    grid->addWidget(ConditionsCB, 4, 0, 1, 2);
    RiLabel = MakeLabel(group, "RiLabel", QStringLiteral("Ri:"));
    grid->addWidget(RiLabel, 5, 0);
    RichardsonNumberNE = MakeNumberEdit(group, {"RichardsonNumberNE", esDouble, 2, 3, true, true, {}, 0.19});
    grid->addWidget(RichardsonNumberNE, 5, 1);
    ZiLabel = MakeLabel(group, "ZiLabel", QStringLiteral("Zi:"));
    grid->addWidget(ZiLabel, 5, 2);
    RichardsonNumberHeightNE = MakeNumberEdit(group, {"RichardsonNumberHeightNE", esDouble, 2, 3});
    RichardsonNumberHeightNE->SetDefaultValue(1.82);
    RichardsonNumberHeightNE->SetValue(1.82);
    grid->addWidget(RichardsonNumberHeightNE, 5, 3);
    ZiMLabel = MakeLabel(group, "ZiMLabel", QStringLiteral("m"));
    grid->addWidget(ZiMLabel, 5, 4);

    // The signal is activated, which Qt sends for a person's choice and not for setCurrentIndex.
    // The handlers rewrite each other's lists, and with currentIndexChanged each rewrite would set
    // off another conversion.
    connect(StabilityTypeComboBox, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::StabilityTypeComboBoxChange);
    for (QComboBox* list : {PGClassCB, GeneralCB, ConditionsCB})
        connect(list, &QComboBox::activated, this, [this, list] { StabilityCBChange(list); });
    new TExitWatcher(MOLengthEdit, [this] { MOLengthEditExit(); });
    connect(RichardsonNumberNE, &TNumberEdit::OnValueUpdate, this, &TMOSurfaceLayerModelForm::RichardsonNumberNEExit);
    return group;
}

double TMOSurfaceLayerModelForm::SurfaceZo() const
{
    // The roughness comes from the surface object, not from the number in ZoNE, so the conversions
    // between L, class and Ri work with what the surface holds at that moment.
    return TGroundSurface::ZoOrDefault(Surface);
}

// Each control is loaded from its own stored value in the model, with no conversion between them.
// The setCurrentIndex calls do not send activated, which is why the handler that shows the right
// inputs is called by hand near the end.
void TMOSurfaceLayerModelForm::LoadStability()
{
    // Indexed by the model's mode and giving the list item: mode 0 is item 3 (weather conditions),
    // mode 3 is item 0 (L), and mode 4 stays 4 (Richardson number). The table is its own inverse.
    // A mode outside 0 to 4 falls back to item 4.
    static constexpr int ItemOfType[5]{3, 2, 1, 0, 4};
    const int type = Model->GetStabilityMode();
    StabilityTypeComboBox->setCurrentIndex(type >= 0 && type < 5 ? ItemOfType[type] : 4);
    ConditionsCB->setCurrentIndex(Model->GetConditionsClass());
    GeneralCB->setCurrentIndex(Model->GetGeneralClass());
    PGClassCB->setCurrentIndex(Model->GetPGClass());
    RichardsonNumberNE->SetValue(Model->GetRichardsonNumber());
    // The height may not go below the roughness length, since a logarithmic wind profile has no
    // meaning there. The limit is set on each load because it depends on the surface.
    RichardsonNumberHeightNE->SetMinValue(SurfaceZo());
    RichardsonNumberHeightNE->SetHasMinValue(true);
    RichardsonNumberHeightNE->SetValue(Model->GetRichardsonHeight());
    const double length = Model->GetMOLength();
    // The comparison is signed: a negative L, the unstable side, is shown as a number whatever its
    // size, while a positive one turns into the word from 100000 m on. So -25 stays a number and
    // 100000 reads "Infinite".
    MOLengthEdit->setText(length < InfiniteLength
                              ? QString::fromStdString(TNumberEdit::FormatPattern("#####0.0", length))
                              : QStringLiteral("Infinite"));
    StabilityComboBox->setCurrentIndex(Model->StabilitySource);
    StabilityTypeComboBoxChange();
    // Item 0 of the source list means that the stability is given here; with another source the
    // whole group is out of view.
    StabilityGroupBox->setVisible(StabilityComboBox->currentIndex() == 0);
}

// Exactly one set of inputs is on view for items 0 to 4. The controls left hidden keep their
// values, and the conversions go on updating them, so switching the type shows the same stability
// in another form.
void TMOSurfaceLayerModelForm::StabilityTypeComboBoxChange()
{
    const int item = StabilityTypeComboBox->currentIndex();
    MOLengthEdit->setVisible(item == 0);
    MLabel->setVisible(item == 0);
    PGClassCB->setVisible(item == 1);
    GeneralCB->setVisible(item == 2);
    ConditionsCB->setVisible(item == 3);
    for (QWidget* w : std::initializer_list<QWidget*>{RichardsonNumberNE, RichardsonNumberHeightNE, RiLabel, ZiLabel,
                                                      ZiMLabel})
        w->setVisible(item == 4);
}

// The pattern sets the decimals: callers pass one fixed decimal for the weather conditions and up
// to three for a length that was typed or derived directly. Lengths from 100000 m on ignore it and
// give the word.
void TMOSurfaceLayerModelForm::ShowFromMOLength(double length, const char* pattern)
{
    MOLengthEdit->setText(length < InfiniteLength ? QString::fromStdString(TNumberEdit::FormatPattern(pattern, length))
                                                  : QStringLiteral("Infinite"));
}

// Turns the chosen class into a Monin-Obukhov length and derives the other controls from that
// length. Nothing is written to the model here; it is asked for the 10 m wind speed and, for the
// weather conditions, for u*.
void TMOSurfaceLayerModelForm::StabilityCBChange(QComboBox* sender)
{
    const double zo = SurfaceZo();
    const double u10 = Model->GetWindSpeed(10.0);
    const double z = RichardsonNumberHeightNE->GetValue();
    if (sender == PGClassCB || sender == GeneralCB) {
        // One index serves both lists, so choosing C (index 2) also selects "slightly unstable".
        const auto pgClass = static_cast<uint8_t>(sender->currentIndex());
        (sender == PGClassCB ? GeneralCB : PGClassCB)->setCurrentIndex(pgClass);
        // The length belonging to a class depends on the roughness, so the same class can give
        // another L over another surface.
        const double length = MOLengthFromPGClass(pgClass, zo);
        ShowFromMOLength(length, "#####0.0##");
        // L alone does not determine the weather conditions: the wind speed at 10 m goes in as
        // well.
        ConditionsCB->setCurrentIndex(ConditionsClassFromMOLengthAndWind(length, zo, u10));
        RichardsonNumberNE->SetValue(RichardsonFromMOLength(length, z));
        return;
    }
    // Present weather: the class follows from the insolation at a wind speed that depends on L; ten
    // rounds of the log-linear profile at 10 m settle it.
    const auto category = static_cast<uint8_t>(ConditionsCB->currentIndex());
    // The friction velocity stays fixed through the rounds; the speed, the class and L are what
    // adjust to each other. The model's own 10 m speed is the first guess.
    const double uStar = Model->UStar;
    double speed = u10;
    // Both starting values are overwritten in the first round before they are read; 3 is the index
    // of class D, the neutral one.
    uint8_t pgClass = 3;
    double length = InfiniteLength;
    for (int round = 0; round < 10; ++round) {
        pgClass = PGClassFromInsolation(category, speed);
        length = MOLengthFromPGClass(pgClass, zo);
        const double psi = PsiMomentumForMOLength(10.0, length);
        speed = (uStar / VonKarmanConstant) * (std::log(10.0 / zo) - psi);
    }
    // ConditionsCB is left alone, being the input of this branch. The other controls follow from
    // the class and length of the last round.
    PGClassCB->setCurrentIndex(pgClass);
    GeneralCB->setCurrentIndex(pgClass);
    ShowFromMOLength(length, "#####0.0");
    RichardsonNumberNE->SetValue(RichardsonFromMOLength(length, z));
}

// Runs when the edit is left and when Enter is pressed in it, even if the text did not change. It
// reads the text as a length, tidies it and brings the class lists and the Richardson number into
// line with it.
void TMOSurfaceLayerModelForm::MOLengthEditExit()
{
    // With another stability source the specified values are not in use, so leaving the edit must
    // neither raise a message nor rewrite the other controls.
    if (StabilityComboBox->currentIndex() != 0)
        return;
    const QString text = MOLengthEdit->text().trimmed();
    double length = 0.0;
    // A number is tried first, then any text containing "inf" in either case, so "Infinite", "INF"
    // and "infinity" all pass. The word that ShowFromMOLength writes must be accepted here,
    // because it is read back each time the edit is left.
    if (IsValidNumber(text.toStdString())) {
        TNumberEdit::ParseNumber(text.toStdString(), length);
    } else if (text.toLower().contains(QStringLiteral("inf"))) {
        // A length just over the limit stands for infinity: 100000.001 is not below 100000, so
        // ShowFromMOLength turns it back into the word, while the conversions below still get a
        // finite number.
        length = InfiniteLength + 0.001;
    } else {
        CurrentPrompter().MessageBox("'" + text.toStdString() + "' is not a valid number (or infinite).",
                                     LengthErrorCaption, Prompter::Buttons::OK, Prompter::Icon::None);
        // Unreadable text is replaced by the neutral "Infinite". The return skips the conversions,
        // so the class lists and the Richardson number keep their last values.
        MOLengthEdit->setText(QStringLiteral("Infinite"));
        return;
    }
    ShowFromMOLength(length, "#####0.0##");
    MOLengthEdit->selectAll();
    const double zo = SurfaceZo();
    // The two lists use different rules here, the nearest class for one and the class that
    // contains the length for the other. Their indices may therefore differ after a typed length,
    // whereas after choosing a class they agree.
    GeneralCB->setCurrentIndex(NearestPGClass(length, zo));
    PGClassCB->setCurrentIndex(PGClassFromMOLength(length, zo));
    ConditionsCB->setCurrentIndex(ConditionsClassFromMOLengthAndWind(length, zo, Model->GetWindSpeed(10.0)));
    RichardsonNumberNE->SetValue(RichardsonFromMOLength(length, RichardsonNumberHeightNE->GetValue()));
}

// The same chain as MOLengthEditExit with the Richardson number as its input: first to a length at
// the height Zi, then from that length to the classes and the weather conditions.
void TMOSurfaceLayerModelForm::RichardsonNumberNEExit()
{
    if (StabilityComboBox->currentIndex() != 0)
        return;
    // The conversion requires this output argument, but its value is not used here; writing the
    // number back at the end shows the result instead.
    bool clamped = false;
    const double length = MOLengthFromRichardson(RichardsonNumberNE->GetValue(), RichardsonNumberHeightNE->GetValue(),
                                                 clamped);
    ShowFromMOLength(length, "#####0.0##");
    const double zo = SurfaceZo();
    GeneralCB->setCurrentIndex(NearestPGClass(length, zo));
    PGClassCB->setCurrentIndex(PGClassFromMOLength(length, zo));
    ConditionsCB->setCurrentIndex(ConditionsClassFromMOLengthAndWind(length, zo, Model->GetWindSpeed(10.0)));
    // The number is computed again from L, so the edit shows the Richardson number that really
    // belongs to the length on view, even where the conversion could not follow the typed one
    // exactly.
    RichardsonNumberNE->SetValue(RichardsonFromMOLength(length, RichardsonNumberHeightNE->GetValue()));
}

// ---- The Direction page ------------------------------------------------------------------------------------

QWidget* TMOSurfaceLayerModelForm::MakeDirectionPage()
{
    // The page is made without a parent, so whoever receives the returned pointer has to put it
    // into a widget that will own it.
    DirectionTabSheet = new QWidget;
    DirectionTabSheet->setObjectName(QStringLiteral("DirectionTabSheet"));
    auto* sourceBox = new QGroupBox(QStringLiteral("Wind direction data source "), DirectionTabSheet);
    sourceBox->setObjectName(QStringLiteral("DirectionGroupBox"));
    // Item 0 is the typed angle and item 1 the sensors; the rest of the page tests these indices.
    // FillDirectionSensors rewrites the text of item 1 to suit the number of sensors.
    DirectionComboBox = MakeList(sourceBox, "DirectionComboBox",
                                 {QStringLiteral("Directly specified"), QStringLiteral("Specified by sensor(s)")});
    (new QVBoxLayout(sourceBox))->addWidget(DirectionComboBox);
    DirectionSensorGroupBox = new QGroupBox(QStringLiteral("Wind direction data"), DirectionTabSheet);
    DirectionSensorGroupBox->setObjectName(QStringLiteral("DirectionSensorGroupBox"));
    auto* panel = new QWidget(DirectionSensorGroupBox);
    panel->setObjectName(QStringLiteral("DirectionPanel"));
    auto* row = new QHBoxLayout(panel);
    DirectionLabel = MakeLabel(panel, "DirectionLabel", QStringLiteral("Direction:"));
    DirectionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(DirectionLabel);
    DirectionNE = MakeNumberEdit(panel, {"DirectionNE", esDouble, 1, 3});
    row->addWidget(DirectionNE);
    // Unit 0 is degrees: LoadDirection and WriteDirection convert for that index alone, so it has
    // to stay first.
    std::vector<std::string> angles(AngleUnitNames.begin(), AngleUnitNames.end());
    AUCB = MakeUnitCombo(panel, "AUCB", angles, Model->DirectionUnits);
    row->addWidget(AUCB);
    ENL = MakeLabel(panel, "ENL", QStringLiteral("East of North"));
    row->addWidget(ENL);
    row->addStretch(1);
    DirectionSensorsLabel = MakeLabel(DirectionSensorGroupBox, "DirectionSensorsLabel", QStringLiteral("Sensors:"));
    DirectionCheckListBox = new QListWidget(DirectionSensorGroupBox);
    DirectionCheckListBox->setObjectName(QStringLiteral("DirectionCheckListBox"));
    // Both radio buttons have the group box as their parent, which makes Qt treat them as
    // exclusive: checking one clears the other.
    AutoSelectRB = new QRadioButton(QStringLiteral("Single sensor"), DirectionSensorGroupBox);
    AutoSelectRB->setObjectName(QStringLiteral("AutoSelectRB"));
    AvgDirRB = new QRadioButton(QStringLiteral("Average all available sensors"), DirectionSensorGroupBox);
    AvgDirRB->setObjectName(QStringLiteral("AvgDirRB"));
    auto* layout = new QVBoxLayout(DirectionSensorGroupBox);
    layout->addWidget(panel);
    layout->addWidget(DirectionSensorsLabel);
    layout->addWidget(DirectionCheckListBox);
    layout->addWidget(AutoSelectRB);
    layout->addWidget(AvgDirRB);
    auto* page = new QVBoxLayout(DirectionTabSheet);
    page->addWidget(sourceBox);
    page->addWidget(DirectionSensorGroupBox);
    page->addStretch(1);

    connect(DirectionComboBox, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::DirectionComboBoxChange);
    // Both buttons share one handler, which reads the state of AvgDirRB. The signal is clicked, so
    // the setChecked calls in RefreshAveraging do not come back here and start a new sensor
    // selection.
    connect(AutoSelectRB, &QRadioButton::clicked, this, &TMOSurfaceLayerModelForm::AvgDirRBClick);
    connect(AvgDirRB, &QRadioButton::clicked, this, &TMOSurfaceLayerModelForm::AvgDirRBClick);
    return DirectionTabSheet;
}

// Rebuilds the list of enabled sensors that measure wind direction. The ticks come from the
// model's DirectionSensors, so a refill drops ticks that have not been written to the model.
void TMOSurfaceLayerModelForm::FillDirectionSensors()
{
    std::vector<TMapObject*> candidates;
    for (uint8_t kind : SensorKindsMeasuring(TMeasured::WindDirection)) {
        const auto sensors = EnabledSensorsOfKind(kind, 0);
        candidates.insert(candidates.end(), sensors.begin(), sensors.end());
    }
    if (!candidates.empty()) {
        // The sensors arrive in blocks, one per kind; sorting mixes the kinds into one
        // alphabetical list. The stable sort keeps sensors with equal names in the order they were
        // gathered.
        std::stable_sort(candidates.begin(), candidates.end(), [](const TMapObject* a, const TMapObject* b) {
            return a->GetDisplayName() < b->GetDisplayName();
        });
        // The list is filled again on each load and after each click on the averaging buttons, so
        // the old rows must go first or every sensor would appear twice.
        DirectionCheckListBox->clear();
        for (TMapObject* sensor : candidates) {
            auto* item = new QListWidgetItem(QString::fromStdString(sensor->GetDisplayName()), DirectionCheckListBox);
            // The row carries a plain pointer and does not own the sensor. It is stored as void*
            // made from a TMapObject*, and WriteDirection must cast it back to that same type.
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(sensor)));
            // Leaving out the selectable flag means that a row can be ticked but not highlighted,
            // so the tick is the one mark of choice.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const auto& chosen = Model->DirectionSensors;
            item->setCheckState(std::find(chosen.begin(), chosen.end(), sensor) != chosen.end() ? Qt::Checked
                                                                                                  : Qt::Unchecked);
        }
        DirectionComboBox->setItemText(1, candidates.size() > 1 ? QStringLiteral("Specified by sensor(s)")
                                                                : QStringLiteral("Specified by sensor"));
    }
    RefreshAveraging();
}

// FillDirectionSensors already refreshes the averaging controls, but at that moment the source
// list still holds its old item. The refresh at the end is needed to bring them into line with the
// source just loaded.
void TMOSurfaceLayerModelForm::LoadDirection()
{
    FillDirectionSensors();
    AUCB->setCurrentIndex(Model->DirectionUnits);
    // For unit 0 the model keeps radians and the edit shows degrees, so pi/2 appears as 90. In the
    // other units the stored number is shown as it is.
    DirectionNE->SetValue(Model->DirectionUnits == 0 ? RadToDeg(Model->Direction) : Model->Direction);
    DirectionComboBox->setCurrentIndex(Model->DirectionSource);
    AvgDirRB->setChecked(Model->AverageDirection);
    DirectionSensorsLabel->setVisible(DirectionComboBox->currentIndex() == 1);
    DirectionCheckListBox->setVisible(DirectionComboBox->currentIndex() == 1);
    RefreshAveraging();
}

// Derives the radio buttons, their texts and the number edit from three things: the selection mode
// (item 0 of DDSRG is automatic), the chosen source and the model's averaging flag. Call it after
// any of them changes.
void TMOSurfaceLayerModelForm::RefreshAveraging()
{
    const bool automatic = DDSRG->ItemIndex() == 0;
    // A choice between one sensor and the average exists when the program picks the sensors and
    // the source is the sensors; otherwise both buttons are greyed.
    const bool enabled = automatic && DirectionComboBox->currentIndex() > 0;
    AvgDirRB->setEnabled(enabled);
    AutoSelectRB->setEnabled(enabled);
    AvgDirRB->setText(automatic ? QStringLiteral("Average all available sensors")
                                : QStringLiteral("Average selected sensors"));
    // With sensors ticked by hand the average is the one possibility, so it shows as checked even
    // if the model's flag is false. WriteDirection stores the button's state, so OK in that mode
    // sets the flag to true.
    const bool average = !automatic || Model->AverageDirection;
    AvgDirRB->setChecked(average);
    AutoSelectRB->setChecked(!average);
    const bool number = DirectionComboBox->currentIndex() == 0;
    // The unit list stays on view with sensors as the source, so just the number goes and the
    // label changes to describe what remains.
    DirectionNE->setVisible(number);
    DirectionLabel->setText(number ? QStringLiteral("Direction:") : QStringLiteral("Units:"));
}

// Handles a person's choice of source. The model is not touched; the source reaches it through
// WriteDirection.
void TMOSurfaceLayerModelForm::DirectionComboBoxChange()
{
    const bool sensors = DirectionComboBox->currentIndex() == 1;
    DirectionSensorsLabel->setVisible(sensors);
    DirectionCheckListBox->setVisible(sensors);
    RefreshAveraging();
    RefreshColors();
}

void TMOSurfaceLayerModelForm::AvgDirRBClick()
{
    // The model chooses its direction sensors again at once; the ticks show its new choice.
    Model->SetAverageDirection(AvgDirRB->isChecked());
    // A new selection is made in automatic mode alone, because it would replace sensors that a
    // person had ticked.
    if (Model->AutoDirectionSources)
        Model->AutoSelectDirectionSources();
    // The refill ends in RefreshAveraging, which reads the flag stored above; without that earlier
    // call the buttons would spring back to the old choice.
    FillDirectionSensors();
}

// Going to automatic makes the model choose at once and reloads the whole page, which replaces an
// angle or unit typed but not yet written. Going to manual keeps the present choice as the
// starting point for editing.
void TMOSurfaceLayerModelForm::ApplyDirectionMode()
{
    const bool manual = DDSRG->ItemIndex() == 1;
    if (!manual) {
        Model->AutoSelectDirectionSources();
        Loading = true;
        LoadDirection();
        Loading = false;
    }
    // Repeated here although LoadDirection does the same, because the manual case skips that load.
    const bool sensors = DirectionComboBox->currentIndex() == 1;
    DirectionSensorsLabel->setVisible(sensors);
    DirectionCheckListBox->setVisible(sensors);
    DirectionComboBox->setEnabled(manual);
    DirectionCheckListBox->setEnabled(manual);
    for (QWidget* w : std::initializer_list<QWidget*>{DirectionComboBox, DirectionCheckListBox})
        w->setToolTip(manual ? QString() : AutomaticSourceHint());
    RefreshAveraging();
    RefreshColors();
}

// The order of the calls matters: the unit goes to the model before the angle, since the
// conversion at the end reads the unit back from the model.
void TMOSurfaceLayerModelForm::WriteDirection()
{
    Model->SetDirectionSource(static_cast<uint8_t>(DirectionComboBox->currentIndex()));
    Model->SetDirectionUnits(static_cast<uint8_t>(AUCB->currentIndex()));
    Model->SetAverageDirection(AvgDirRB->isChecked());
    if (DirectionComboBox->currentIndex() == 1) {
        // The rows are collected in list order, so by name. If no row is ticked, the model is
        // given an empty list.
        std::vector<TMapObject*> ticked;
        for (int i = 0; i < DirectionCheckListBox->count(); ++i)
            if (DirectionCheckListBox->item(i)->checkState() == Qt::Checked)
                ticked.push_back(static_cast<TMapObject*>(DirectionCheckListBox->item(i)->data(Qt::UserRole).value<void*>()));
        Model->SetDirectionSensors(ticked);
    } else {
        const double value = DirectionNE->GetValue();
        // The reverse of LoadDirection: 90 in unit 0 is stored as about 1.571. While sensors are
        // the source, this branch is skipped and the model's angle stays as it was.
        Model->SetDirection(Model->DirectionUnits == 0 ? DegToRad(value) : value);
    }
}

// ---- The Statistics page --------------------------------------------------------------------------------------

QWidget* TMOSurfaceLayerModelForm::MakeStatisticsPage()
{
    StatisticsTabSheet = new QWidget;
    StatisticsTabSheet->setObjectName(QStringLiteral("StatisticsTabSheet"));
    StatisticsGroupBox = new QGroupBox(QStringLiteral("Wind statistics data sources"), StatisticsTabSheet);
    StatisticsGroupBox->setObjectName(QStringLiteral("StatisticsGroupBox"));
    auto* grid = new QGridLayout(StatisticsGroupBox);
    auto* page = new QVBoxLayout(StatisticsTabSheet);
    page->addWidget(StatisticsGroupBox);
    // In these tables, and in the member arrays filled below, index 0 is u, 1 is v and 2 is w.
    // LoadStatistics and WriteStatistics count on the same order.
    static const char* const LabelNames[3]{"Label6", "Label12", "Label13"};
    static const char* const Captions[3]{"<u'2>:", "<v'2>:", "<w'2>:"};
    static const char* const ComboNames[3]{"U2ComboBox", "V2ComboBox", "W2ComboBox"};
    static const char* const ButtonNames[3]{"U2SB", "V2SB", "W2SB"};
    static const char* const BoxNames[3]{"U2GroupBox", "V2GroupBox", "W2GroupBox"};
    static const char* const BoxCaptions[3]{"<U'2> data source", "<V'2> data source", "<W'2> data source"};
    static const char* const ListNames[3]{"U2SensorComboBox", "V2SensorComboBox", "W2SensorComboBox"};
    static const char* const SonicBoxNames[3]{"U2SonicGroupBox", "V2SonicGroupBox", "W2SonicGroupBox"};
    static const char* const SonicCaptions[3]{"<u'2> source sonic anemometer", "<v'2> source sonic anemometer",
                                              "<w'2> source sonic anemometer"};
    static const char* const SonicNames[3]{"U2SonicComboBox", "V2SonicComboBox", "W2SonicComboBox"};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(MakeLabel(StatisticsGroupBox, LabelNames[row], QString::fromLatin1(Captions[row])), row, 0);
        // The item numbers equal the model's source types, which are loaded and written without a
        // table: 0 default model, 1 statistics sensor, 2 sonic anemometer.
        MomentsCombo[row] = MakeList(StatisticsGroupBox, ComboNames[row],
                                     {QStringLiteral("Default model"), QStringLiteral("Wind statistics sensor"),
                                      QStringLiteral("Sonic anemometer")});
        grid->addWidget(MomentsCombo[row], row, 1);
        MomentsButton[row] = new QPushButton(QStringLiteral("Edit"), StatisticsGroupBox);
        MomentsButton[row]->setObjectName(QString::fromLatin1(ButtonNames[row]));
        grid->addWidget(MomentsButton[row], row, 2);
        // Each row gets two boxes, kind 0 for statistics sensors and kind 1 for sonic anemometers.
        // All six lie below the grid and start hidden; their lists stay empty until LoadStatistics
        // fills them.
        for (int kind = 0; kind < 2; ++kind) {
            auto* box = new QGroupBox(QString::fromLatin1(kind == 0 ? BoxCaptions[row] : SonicCaptions[row]),
                                      StatisticsTabSheet);
            box->setObjectName(QString::fromLatin1(kind == 0 ? BoxNames[row] : SonicBoxNames[row]));
            auto* boxRow = new QHBoxLayout(box);
            QLabel* label = MakeLabel(box, "SensorLabel", QStringLiteral("Sensor:"));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            boxRow->addWidget(label);
            QComboBox* list = MakeList(box, kind == 0 ? ListNames[row] : SonicNames[row], {});
            boxRow->addWidget(list, 1);
            box->hide();
            page->addWidget(box);
            (kind == 0 ? SensorBox : SonicBox)[row] = box;
            (kind == 0 ? SensorCombo : SonicCombo)[row] = list;
            connect(list, &QComboBox::activated, this, &TMOSurfaceLayerModelForm::RefreshColors);
        }
        // The row is captured by value: the loop variable is gone by the time the signal arrives.
        connect(MomentsCombo[row], &QComboBox::activated, this, [this, row] { MomentsComboBoxChange(row); });
        connect(MomentsButton[row], &QPushButton::clicked, this, [this, row] { SetButtonClick(row); });
    }
    page->addStretch(1);
    return StatisticsTabSheet;
}

// Fills both source lists of each row whatever the row's source type is, so that a person can
// switch type without a new load. It ends with all source boxes closed.
void TMOSurfaceLayerModelForm::LoadStatistics()
{
    static const char* const Letters[3]{"U", "V", "W"};
    const std::vector<TMapObject*>* current[3]{&Model->SigmaUSensors, &Model->SigmaVSensors, &Model->SigmaWSensors};
    const uint8_t types[3]{Model->SigmaUSource, Model->SigmaVSource, Model->SigmaWSource};
    const auto sonics = EnabledSensorsOfKind(TKind::SonicAnemometer, 0);
    for (int row = 0; row < 3; ++row) {
        // The model keeps a list of sensors for each variance, but a row shows one choice, so the
        // first stands for the list; an empty list gives null.
        const TMapObject* source = current[row]->empty() ? nullptr : current[row]->front();
        FillSourceCombo(SensorCombo[row], Model->StatisticsSensorsFor(row),
                        QStringLiteral("[no sigma %1 sensors present]").arg(QLatin1String(Letters[row])), source);
        // If the list holds real sensors but did not settle on the model's own one, it is left
        // blank, so that a sensor the model does not use is not shown as its choice. ShowSourceBox
        // fills the blank when the box is opened.
        if (HasSourceObjects(SensorCombo[row]) && SelectedSourceObject(SensorCombo[row]) != source)
            SensorCombo[row]->setCurrentIndex(-1); // nothing chosen yet
        FillSourceCombo(SonicCombo[row], sonics, NoSonicsText,
                        dynamic_cast<const TSonicReadout*>(source) != nullptr ? source : nullptr);
        MomentsCombo[row]->setCurrentIndex(types[row] <= 2 ? types[row] : 0);
    }
    RefreshStatistics();
}

// Closes the boxes of all rows, then sets the buttons. The caption comes last in each row because
// it depends on both the hidden boxes and the enabled state. With the default model there is no
// sensor to edit, so the button is greyed.
void TMOSurfaceLayerModelForm::RefreshStatistics()
{
    for (int row = 0; row < 3; ++row) {
        SensorBox[row]->hide();
        SonicBox[row]->hide();
        MomentsButton[row]->setEnabled(MomentsCombo[row]->currentIndex() > 0);
        SetButtonCaption(row);
    }
}

// The test is isHidden and not isVisible, because isVisible is also false for an open box while
// its tab is not in front, and the caption would then be wrong.
void TMOSurfaceLayerModelForm::SetButtonCaption(int row)
{
    QPushButton* button = MomentsButton[row];
    if (!button->isEnabled())
        button->setText(QString());
    else if (!SensorBox[row]->isHidden() || !SonicBox[row]->isHidden())
        button->setText(QStringLiteral("Hide"));
    else
        button->setText(SDSRG->ItemIndex() == 1 ? QStringLiteral("Edit") : QStringLiteral("View"));
}

// Opening a box whose list is still blank selects its first entry, and that entry is then what
// WriteStatistics stores. The visibility has to change before the caption, which is derived from
// it.
void TMOSurfaceLayerModelForm::ShowSourceBox(QGroupBox* box, QComboBox* list, bool show, int row)
{
    if (show && list->count() > 0 && list->currentIndex() < 0)
        list->setCurrentIndex(0);
    box->setVisible(show);
    SetButtonCaption(row);
}

// Closing every box first and then opening the one that matches the new item keeps at most one box
// open on the page. Item 0 opens none.
void TMOSurfaceLayerModelForm::MomentsComboBoxChange(int row)
{
    RefreshStatistics();
    const int item = MomentsCombo[row]->currentIndex();
    ShowSourceBox(SensorBox[row], SensorCombo[row], item == 1, row);
    ShowSourceBox(SonicBox[row], SonicCombo[row], item == 2, row);
    if (isVisible())
        StatisticsGroupBox->setFocus();
    RefreshColors();
}

// Works as a toggle for the row's own box and closes those of the other two rows. For item 0
// neither branch applies, and the button is disabled then anyway.
void TMOSurfaceLayerModelForm::SetButtonClick(int row)
{
    const int item = MomentsCombo[row]->currentIndex();
    for (int other = 0; other < 3; ++other) {
        if (other == row)
            continue;
        ShowSourceBox(SensorBox[other], SensorCombo[other], false, other);
        ShowSourceBox(SonicBox[other], SonicCombo[other], false, other);
    }
    if (item == 1) {
        ShowSourceBox(SonicBox[row], SonicCombo[row], false, row);
        // The argument is evaluated before the call, so a hidden box is shown and an open one is
        // hidden.
        ShowSourceBox(SensorBox[row], SensorCombo[row], SensorBox[row]->isHidden(), row);
    } else if (item == 2) {
        ShowSourceBox(SensorBox[row], SensorCombo[row], false, row);
        ShowSourceBox(SonicBox[row], SonicCombo[row], SonicBox[row]->isHidden(), row);
    }
}

// Going to automatic lets the model choose at once and reloads the rows, which also closes the
// boxes. Going to manual keeps the present sources as a starting point.
void TMOSurfaceLayerModelForm::ApplyStatisticsMode()
{
    const bool manual = SDSRG->ItemIndex() == 1;
    if (!manual) {
        Model->AutoSelectStatisticsSources();
        LoadStatistics();
    }
    for (int row = 0; row < 3; ++row) {
        // In automatic mode the lists and boxes are greyed, but the buttons stay usable, so the
        // chosen sensor can still be looked at.
        MomentsCombo[row]->setEnabled(manual);
        SensorBox[row]->setEnabled(manual);
        SonicBox[row]->setEnabled(manual);
        for (QWidget* w : std::initializer_list<QWidget*>{MomentsCombo[row], SensorBox[row], SonicBox[row]})
            w->setToolTip(manual ? QString() : AutomaticSourceHint());
        // The caption depends on the mode as well: the same closed box reads "Edit" in manual mode
        // and "View" in automatic mode.
        SetButtonCaption(row);
    }
    RefreshColors();
}

void TMOSurfaceLayerModelForm::WriteStatistics()
{
    // Rows are u, v and w, in that order; each takes its source type before its sensor.
    for (int row = 0; row < 3; ++row) {
        const auto item = static_cast<uint8_t>(MomentsCombo[row]->currentIndex());
        if (row == 0)
            Model->SetSigmaUSource(item);
        else if (row == 1)
            Model->SetSigmaVSource(item);
        else
            Model->SetSigmaWSource(item);
        // With the default model the source stays null, and the setter below is still called with
        // it, so the row passes on no sensor.
        TMapObject* source = nullptr;
        if (item == 1)
            source = SelectedSourceObject(SensorCombo[row]);
        else if (item == 2)
            source = SelectedSourceObject(SonicCombo[row]);
        if (row == 0)
            Model->SetSigmaUSensor(source);
        else if (row == 1)
            Model->SetSigmaVSensor(source);
        else
            Model->SetSigmaWSensor(source);
    }
}
