// The dialogs of the wind sensors: each value goes back through the sensor's setters on OK, read in
// the unit chosen beside it; the mode hides what the model supplies; Cancel puts back the position
// and the name.
#include "DialogFixtures.h"
#include "app/QuantityHelpChecklist.h"

#include "dialogs/TRadioGroup.h"
#include "dialogs/TSonicAnemometerDataForm.h"
#include "dialogs/TStandardAnemometerDataForm.h"
#include "dialogs/TWindStatisticsSensorForm.h"
#include "dialogs/TWindVaneDataForm.h"
#include "sensors/TAnemometer.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TWindStatisticsSensor.h"
#include "sensors/TWindVane.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>
#include <numbers>

using namespace vortisan::test;

namespace {

// Works the dialogs of the anemometers, the wind vane, the sonic and the wind statistics sensor
// through their controls, then checks what reached the sensor. A test makes its sensor on the
// platform of the tower built in SetUp, opens a form over it and finds the controls by object
// name. Stored values fill the fields when the form opens and go back at OK, so checks of stored
// values follow the button press. A test that asks whether a control is visible first turns to its
// page, because Qt reports a widget on a page that is not in front as invisible. Some tests open a
// second form on the same sensor to see how the stored state comes back.
class TWindSensorFormsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the tower is then made through it.
        DialogFixture::SetUp();
        Tower = NewTower();
    }
    // The sensor comes back as a general type and is cast to T, so a kind that does not match T
    // gives null. That is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The null is still returned, and a caller that must stop there has to assert
    // it itself.
    template <class T> T* New(uint8_t kind, uint8_t mode = 0)
    {
        auto* sensor = dynamic_cast<T*>(CreateSensorOfKind(kind, Tower->GetPlatform(), mode));
        EXPECT_NE(sensor, nullptr);
        return sensor;
    }
    // Items count from 0. In "ModeRG", item 0 is measured and item 1 unknown, the same numbers
    // that GivenMode holds after OK.
    static void Click(QWidget* form, const char* group, int item)
    {
        Control<TRadioGroup>(form, group)->Button(item)->click();
    }
    static void Page(QWidget* form, int page) { Control<QTabWidget>(form, "PageControl")->setCurrentIndex(page); }
    // Set anew by SetUp for each test. The sensors made by New sit on this tower's platform, so a
    // dialog that moves its sensor moves the tower.
    TInstrumentTower* Tower = nullptr;
};

// Every wind sensor's dialog moves the tower as X is typed; Cancel puts the tower back and drops the
// name and height typed.
TEST_F(TWindSensorFormsTest, CancelPutsBackThePositionAndDropsTheNameAndHeightTyped)
{
    using Factory = std::function<std::unique_ptr<QDialog>(TSensor*)>;
    // The forms' constructors take different sensor classes, so each kind is paired with a
    // function that casts the general pointer to the class its form needs. The two anemometer
    // kinds share TAnemometer and differ in the form alone.
    const std::vector<std::pair<uint8_t, Factory>> cases{
        {SensorKindIndex::StandardAnemometer,
         [](TSensor* s) {
             return std::make_unique<TStandardAnemometerDataForm>(nullptr, dynamic_cast<TAnemometer*>(s));
         }},
        {SensorKindIndex::CupAnemometer,
         [](TSensor* s) { return std::make_unique<TCupAnemometerDataForm>(nullptr, dynamic_cast<TAnemometer*>(s)); }},
        {SensorKindIndex::WindVane,
         [](TSensor* s) { return std::make_unique<TWindVaneDataForm>(nullptr, dynamic_cast<TWindVane*>(s)); }},
        {SensorKindIndex::SonicAnemometer,
         [](TSensor* s) {
             return std::make_unique<TSonicAnemometerDataForm>(nullptr, dynamic_cast<TSonicAnemometer*>(s));
         }},
        {SensorKindIndex::WindStatistics,
         [](TSensor* s) {
             return std::make_unique<TWindStatisticsSensorForm>(nullptr, dynamic_cast<TWindStatisticsSensor*>(s));
         }},
    };
    for (const auto& [kind, make] : cases) {
        TSensor* sensor = New<TSensor>(kind);
        // Ends the test here if the sensor was not made, as the lines below dereference it.
        ASSERT_NE(sensor, nullptr);
        // Copies taken before the form exists, as the form moves the platform while it is open.
        // All the cases share one tower, so a position not put back would become the starting
        // point of the next case.
        const TDoublePoint position = Tower->GetPlatform()->GetMapPosition();
        const std::string name = sensor->Name;
        const double height = sensor->GetHeightInUnits();
        std::unique_ptr<QDialog> form = make(sensor);
        Show(form.get());
        // The x typed must differ from the starting x, or the next check could not tell a move
        // from no move.
        Enter(form.get(), "XNE", QStringLiteral("12.5"));
        EXPECT_NE(Tower->GetPlatform()->GetMapPosition().x, position.x) << sensor->Name << ": moves as typed";
        Type(form.get(), "NameEdit", QStringLiteral("Renamed"));
        Type(form.get(), "HNE", QStringLiteral("7.25"));
        Press(form.get(), "CancelButton");
        // Both coordinates are compared though only X was typed, since Cancel has to restore the
        // whole position.
        EXPECT_DOUBLE_EQ(Tower->GetPlatform()->GetMapPosition().x, position.x) << name;
        EXPECT_DOUBLE_EQ(Tower->GetPlatform()->GetMapPosition().y, position.y) << name;
        EXPECT_EQ(sensor->Name, name);
        EXPECT_DOUBLE_EQ(sensor->GetHeightInUnits(), height) << name;
    }
}

TEST_F(TWindSensorFormsTest, TheStandardAnemometerReadsEachNumberInTheUnitChosenAtOK)
{
    // Each number is typed before its unit is chosen, so the test fails if a form converts the
    // number when the unit changes or reads it in the earlier unit.
    auto* sensor = New<TAnemometer>(SensorKindIndex::StandardAnemometer);
    TStandardAnemometerDataForm form(nullptr, sensor);
    Show(&form);
    EXPECT_EQ(Control<QLabel>(&form, "Label2")->text(), QStringLiteral("Tower offset:"));
    Page(&form, 1);
    Type(&form, "VNE1", QStringLiteral("10"));
    Choose(&form, "SUCB", 7); // knots: the 10 is not converted
    Type(&form, "VNE2", QStringLiteral("270"));
    Choose(&form, "AUCB", 0); // degrees
    Type(&form, "DirectionOffsetNE", QStringLiteral("0.5"));
    Choose(&form, "OAUCB", 1); // radians
    Press(&form, "OKButton");

    EXPECT_EQ(sensor->SpeedUnits, 7);
    // 10 knots = 10 * 1852 m / 3600 s = 5.1444 m/s (the unit table keeps five figures of the knot).
    EXPECT_NEAR(sensor->WindSpeed, 10 * 1852.0 / 3600.0, 1e-4);
    // Angles are stored in radians: 270 x pi / 180 = 1.5 pi. The offset was read as radians and
    // stays 0.5; read as degrees it would be about 0.0087.
    EXPECT_NEAR(sensor->ApparentDirection, 1.5 * std::numbers::pi, 1e-12);
    EXPECT_DOUBLE_EQ(sensor->DirectionOffset, 0.5);
    EXPECT_EQ(sensor->OffsetUnits, 1);
    // The page in front at OK is kept in the sensor.
    EXPECT_EQ(sensor->DialogPage, 1);
}

TEST_F(TWindSensorFormsTest, InModeUnknownTheAnemometersShowTheirUnitsInPlaceOfTheValues)
{
    auto* standard = New<TAnemometer>(SensorKindIndex::StandardAnemometer);
    auto* cup = New<TAnemometer>(SensorKindIndex::CupAnemometer);
    {
        TStandardAnemometerDataForm form(nullptr, standard);
        Show(&form);
        Page(&form, 1);
        auto* speed = Control<QComboBox>(&form, "SUCB");
        // Mapped to the form's coordinates, because a widget's own x is relative to its parent. It
        // is taken while the mode is still measured, to have something to compare with after the
        // switch.
        const int measuredLeft = speed->mapTo(&form, QPoint()).x();
        Click(&form, "ModeRG", 1);
        // Lets the event loop run so that the layout is applied; without it the unit list could
        // still report its old place.
        QTest::qWait(1);
        EXPECT_FALSE(Control<QWidget>(&form, "VNE1")->isVisible());
        EXPECT_FALSE(Control<QWidget>(&form, "VNE2")->isVisible());
        EXPECT_EQ(Control<QLabel>(&form, "VL1")->text(), QStringLiteral("Speed units:"));
        EXPECT_EQ(Control<QLabel>(&form, "VL2")->text(), QStringLiteral("Direction units:"));
        EXPECT_LT(speed->mapTo(&form, QPoint()).x(), measuredLeft) << "the unit list moves into the value's place";
        Press(&form, "OKButton");
    }
    EXPECT_EQ(standard->GivenMode, 1);
    {
        TCupAnemometerDataForm form(nullptr, cup);
        Show(&form);
        // findChild gives null when there is no such child, which lets the absence itself be
        // checked.
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("EofNLabel")), nullptr) << "a cup shows no E of N";
        Page(&form, 1);
        // Typed while the sensor is still in mode measured, before the click below changes the
        // mode.
        Type(&form, "VNE1", QStringLiteral("3"));
        Choose(&form, "UCB1", 6); // mph
        Click(&form, "ModeRG", 1);
        EXPECT_EQ(Control<QLabel>(&form, "VL1")->text(), QStringLiteral("Speed units:"));
        Press(&form, "OKButton");
    }
    // The hidden speed is still written: 3 mph = 3 * 1609.344 / 3600 m/s.
    EXPECT_EQ(cup->SpeedUnits, 6);
    EXPECT_NEAR(cup->WindSpeed, 3 * 1609.344 / 3600.0, 1e-9);
}

TEST_F(TWindSensorFormsTest, AnAnemometerThatMayNotBeDeletedShowsItsOutputHeightAndSwitchGreyed)
{
    auto* sensor = New<TAnemometer>(SensorKindIndex::StandardAnemometer);
    // Set before the form is built, so that the form finds it when it opens.
    sensor->Deletable = false;
    TStandardAnemometerDataForm form(nullptr, sensor);
    Show(&form);
    // In Qt a child of a disabled widget is disabled too, so this holds whether a control is
    // greyed itself or through its group box.
    for (const char* name : {"OutputGB", "HNE", "HCB", "EnabledCB", "NameEdit", "L2", "EL"})
        EXPECT_FALSE(Control<QWidget>(&form, name)->isEnabled()) << name;
}

TEST_F(TWindSensorFormsTest, TheVaneReadsItsDirectionAndOffsetInTheirOwnUnits)
{
    struct Case
    {
        int DirectionUnit;
        double Expected; // radians
    };
    // 270 degrees is 3 pi / 2; 270 typed with "radians" is 270 radians.
    for (const Case& c : {Case{0, 1.5 * std::numbers::pi}, Case{1, 270.0}}) {
        // A new vane for each case, so the units stored by the first do not carry over to the
        // second.
        auto* vane = New<TWindVane>(SensorKindIndex::WindVane);
        TWindVaneDataForm form(nullptr, vane);
        Show(&form);
        Page(&form, 1);
        Type(&form, "ANE", QStringLiteral("270"));
        Choose(&form, "AUCB", c.DirectionUnit);
        Type(&form, "ONE", QStringLiteral("10"));
        Choose(&form, "OUCB", 0);
        Press(&form, "OKButton");
        EXPECT_NEAR(vane->ApparentDirection, c.Expected, 1e-12) << c.DirectionUnit;
        // 10 degrees is about 0.1745 radians.
        EXPECT_NEAR(vane->DirectionOffset, 10 * std::numbers::pi / 180, 1e-12);
        EXPECT_EQ(vane->DirectionUnits, c.DirectionUnit);
        // rfind with start position 0 can match only at the beginning, so this tests the label's
        // prefix and leaves the unit after the bracket open.
        EXPECT_EQ(Labels(*vane)[1].rfind("Apparent direction angle (", 0), 0u) << Labels(*vane)[1];
    }
}

TEST_F(TWindSensorFormsTest, TheVaneInModeUnknownStillWritesItsDirection)
{
    auto* vane = New<TWindVane>(SensorKindIndex::WindVane);
    TWindVaneDataForm form(nullptr, vane);
    Show(&form);
    Page(&form, 1);
    // No unit is chosen here: the 90 is read in the unit the dialog opens with, degrees, and gives
    // pi / 2.
    Type(&form, "ANE", QStringLiteral("90"));
    Click(&form, "ModeRG", 1);
    EXPECT_FALSE(Control<QWidget>(&form, "ANE")->isVisible());
    EXPECT_EQ(Control<QLabel>(&form, "DL")->text(), QStringLiteral("Dir. units:"));
    Press(&form, "OKButton");
    EXPECT_NEAR(vane->ApparentDirection, std::numbers::pi / 2, 1e-12);
}

TEST_F(TWindSensorFormsTest, AnUntickedRatioIsLeftToTheModelAndKeepsItsStoredValue)
{
    auto* sensor = New<TWindStatisticsSensor>(SensorKindIndex::WindStatistics);
    // A ratio other than the default, so that the field shows whether it was filled from the
    // sensor.
    sensor->SetSigmaVRatio(1.75);
    {
        TWindStatisticsSensorForm form(nullptr, sensor);
        Show(&form);
        Page(&form, 1);
        EXPECT_EQ(Control<TNumberEdit>(&form, "VNE2")->GetValue(), 1.75) << "the stored ratio, not the default";
        Control<QCheckBox>(&form, "SVCB")->click();
        EXPECT_FALSE(Control<QLabel>(&form, "VL2")->isEnabled());
        EXPECT_FALSE(Control<TNumberEdit>(&form, "VNE2")->isEnabled());
        // An unticked ratio shows a single space in place of a number. The space must not be read
        // back at OK: Ratios[1] is still 1.75 afterwards.
        EXPECT_EQ(Control<TNumberEdit>(&form, "VNE2")->text(), QStringLiteral(" "));
        Type(&form, "VNE1", QStringLiteral("3.1"));
        // Unticked and ticked again: the first click blanks the field, the second has to bring the
        // number back.
        Control<QCheckBox>(&form, "SWCB")->click();
        Control<QCheckBox>(&form, "SWCB")->click();
        EXPECT_EQ(Control<TNumberEdit>(&form, "VNE3")->GetValue(), 1.25) << "ticked again: the stored ratio";
        Press(&form, "OKButton");
    }
    // Components are numbered 0, 1, 2 for u, v, w, in the order of the fields VNE1 to VNE3.
    EXPECT_TRUE(sensor->IsComponentUnknown(1));
    EXPECT_FALSE(sensor->IsComponentUnknown(0));
    EXPECT_DOUBLE_EQ(sensor->Ratios[1], 1.75);
    EXPECT_DOUBLE_EQ(sensor->GetSigmaURatio(), 3.1);
    EXPECT_EQ(sensor->GivenMode, 0);
    {
        TWindStatisticsSensorForm form(nullptr, sensor);
        Show(&form);
        // The v ratio is already unknown from the first form, so unticking u and w leaves none
        // measured. The mode follows from the three boxes: 1 when none is ticked, 0 as soon as one
        // is.
        Control<QCheckBox>(&form, "SUCB")->click();
        Control<QCheckBox>(&form, "SWCB")->click();
        Press(&form, "OKButton");
    }
    EXPECT_EQ(sensor->GivenMode, 1) << "all three unknown: the sensor is unknown";
    {
        TWindStatisticsSensorForm form(nullptr, sensor);
        Show(&form);
        EXPECT_EQ(Control<QCheckBox>(&form, "SUCB")->isChecked(), false);
        Control<QCheckBox>(&form, "SVCB")->click();
        Press(&form, "OKButton");
    }
    EXPECT_EQ(sensor->GivenMode, 0) << "one measured: the sensor is measured again";
}

TEST_F(TWindSensorFormsTest, TheSonicShowsAndWritesItsStatisticsInTheInstrumentsSigns)
{
    auto* sonic = New<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    // A reversed component carries a factor of -1, and a second moment carries the product of its
    // two factors: u'v' gets -1 x 1 = -1, u'2 gets -1 x -1 = 1, and v'w' has no u in it.
    sonic->SetReversedU(true);
    sonic->Calculator.SetInputRawProducts(false);
    sonic->Calculator.SetMeanU(1.5);
    sonic->Calculator.SetUV(0.25);
    sonic->Calculator.SetUU(0.5);
    sonic->Calculator.SetVW(-0.125);
    {
        TSonicAnemometerDataForm form(nullptr, sonic);
        Show(&form);
        EXPECT_TRUE(Control<QWidget>(&form, "PlatformButton")->isHidden());
        // u reversed: <u> and <u'v'> change sign, <u'2> and <v'w'> do not.
        EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "UNE")->GetValue(), -1.5);
        EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "UVNE")->GetValue(), -0.25);
        EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "U2NE")->GetValue(), 0.5);
        EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "VWNE")->GetValue(), -0.125);
        Press(&form, "OKButton");
    }
    // The sign is applied once on showing and once on storing: 1.5 is shown as -1.5 and goes back
    // as 1.5.
    EXPECT_DOUBLE_EQ(sonic->Calculator.S.MeanU, 1.5) << "OK without changes stores what was there";
    EXPECT_DOUBLE_EQ(sonic->Calculator.S.UV, 0.25);
    {
        TSonicAnemometerDataForm form(nullptr, sonic);
        Show(&form);
        Page(&form, 1);
        // Switching a reversal leaves the numbers in the fields alone; they are read with the
        // signs in force at OK.
        Control<QCheckBox>(&form, "RUCB")->click(); // u no longer reversed
        Control<QCheckBox>(&form, "RVCB")->click(); // v reversed
        Page(&form, 2);
        Type(&form, "UVNE", QStringLiteral("0.3"));
        Press(&form, "OKButton");
    }
    // The typed 0.3 is in the new convention: v reversed, so the stored u-v moment is -0.3; the mean u
    // shown as -1.5 is now stored as -1.5.
    EXPECT_FALSE(sonic->ReversedU);
    EXPECT_TRUE(sonic->ReversedV);
    EXPECT_DOUBLE_EQ(sonic->Calculator.S.UV, -0.3);
    EXPECT_DOUBLE_EQ(sonic->Calculator.S.MeanU, -1.5);
}

// The values' caption names the convention chosen; a switch relabels the numbers without converting
// them, and the Data page says so while the convention differs from the one they came in.
// The sonic's help page writes the second moments as its dialog labels them, in both conventions.
TEST_F(TWindSensorFormsTest, TheSonicsHelpPageWritesTheMomentsAsTheDialogLabelsThem)
{
    auto* sonic = New<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    // Fetched once, outside the loop, because the same page has to contain both ways of writing
    // the moment.
    const QString page = ShownHelpPageText("IDH_SLOWANEMOMETER");
    for (const int raw : {0, 1}) {
        SCOPED_TRACE(raw == 1 ? "raw products" : "variances and covariances");
        TSonicAnemometerDataForm form(nullptr, sonic);
        Show(&form);
        Page(&form, 1);
        // The loop value doubles as the item of the group: 0 for variances and covariances, 1 for
        // raw products.
        Click(&form, "ISRG", raw);
        Page(&form, 2);
        QString label = Control<QLabel>(&form, "UWL")->text();
        label.chop(1); // the colon
        // The label itself is checked first, so that the search in the page cannot succeed with a
        // wrong label that happens to occur there.
        EXPECT_EQ(label, raw == 1 ? QStringLiteral("<u*w>") : QStringLiteral("<u'w'>"));
        EXPECT_TRUE(page.contains(label)) << page.toStdString();
        Press(&form, "CancelButton");
    }
}

TEST_F(TWindSensorFormsTest, TheSonicsValuesNameTheirConventionAndSayTheyAreNotConverted)
{
    auto* sonic = New<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    // Fixes the convention the values come in, against which the note is judged; item 1 below is
    // then the one that differs.
    sonic->Calculator.SetInputRawProducts(false);
    sonic->Calculator.SetUU(0.5);
    TSonicAnemometerDataForm form(nullptr, sonic);
    Show(&form);
    Page(&form, 2);
    auto* values = Control<QGroupBox>(&form, "ValuesGB");
    auto* note = Control<QLabel>(&form, "ConversionLabel");
    EXPECT_EQ(values->title(), QStringLiteral("Measured values (variances/covariances)"));
    EXPECT_FALSE(note->isVisible());
    Page(&form, 1);
    Click(&form, "ISRG", 1);
    Page(&form, 2);
    EXPECT_EQ(values->title(), QStringLiteral("Measured values (raw format i.e. include mean products)"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("The values are not converted: type them as raw products."));
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "U2NE")->GetValue(), 0.5) << "relabelled, not converted";
    Page(&form, 1);
    // The note depends on the convention at opening, not on whether a click was made: going from 0
    // to 1 and back to 0 hides it again.
    Click(&form, "ISRG", 0);
    Page(&form, 2);
    EXPECT_EQ(values->title(), QStringLiteral("Measured values (variances/covariances)"));
    EXPECT_FALSE(note->isVisible()) << "back to the convention the values came in";
    Press(&form, "CancelButton");
}

TEST_F(TWindSensorFormsTest, TheSonicsModeDecidesWhatCanBeSetAndWhetherTheDataPageShows)
{
    auto* sonic = New<TSonicAnemometer>(SensorKindIndex::SonicAnemometer);
    // Starts with the rotation off, so that the tick found later must come from the change of
    // mode.
    sonic->SetVerticalRotation(false);
    sonic->SetDialogPage(2);
    TSonicAnemometerDataForm form(nullptr, sonic);
    Show(&form);
    auto* pages = Control<QTabWidget>(&form, "PageControl");
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_FALSE(Control<QWidget>(&form, "ZenithNE")->isEnabled()) << "measured: no vertical angle";
    EXPECT_EQ(Control<TNumberEdit>(&form, "ZenithNE")->GetValue(), 0.0);
    Page(&form, 1);
    Click(&form, "ISRG", 1);
    EXPECT_EQ(Control<QLabel>(&form, "U2L")->text(), QStringLiteral("<u*u>:"));
    EXPECT_EQ(Control<QLabel>(&form, "T2L")->text(), QStringLiteral("<T*T>:"));
    Click(&form, "ISRG", 0);
    EXPECT_EQ(Control<QLabel>(&form, "UTL")->text(), QStringLiteral("<u'T'>:"));
    // A label left to detect its format could take "<u>" for a rich-text tag and swallow it.
    EXPECT_EQ(Control<QLabel>(&form, "UL")->textFormat(), Qt::PlainText) << "<u> is shown, not underlining";

    // In mode unknown the rotation is ticked and locked, the vertical angle opens for typing, and
    // the output group takes over from the input group.
    Click(&form, "ModeRG", 1);
    auto* rotate = Control<QCheckBox>(&form, "RotateCB");
    EXPECT_TRUE(rotate->isChecked());
    EXPECT_FALSE(rotate->isEnabled());
    // Asks about the tab itself, not about which page is in front. The hidden page keeps its index
    // 2.
    EXPECT_FALSE(pages->isTabVisible(2)) << "the model gives the statistics";
    EXPECT_TRUE(Control<QWidget>(&form, "ZenithNE")->isEnabled());
    EXPECT_EQ(Control<TNumberEdit>(&form, "ZenithNE")->GetValue(), 0.0) << "a measured sonic had none";
    EXPECT_TRUE(Control<QWidget>(&form, "OSRG")->isEnabled());
    EXPECT_FALSE(Control<QWidget>(&form, "ISRG")->isEnabled());
    Click(&form, "ModeRG", 0);
    EXPECT_TRUE(rotate->isChecked()) << "back to measured: still ticked";
    EXPECT_TRUE(pages->isTabVisible(2));
    // Back to unknown, since the vertical angle can be typed only in that mode.
    Click(&form, "ModeRG", 1);
    Type(&form, "ZenithNE", QStringLiteral("2.5"));
    Press(&form, "OKButton");
    EXPECT_EQ(sonic->GivenMode, 1);
    EXPECT_TRUE(sonic->VerticalRotation);
    EXPECT_DOUBLE_EQ(sonic->Calculator.S.ZenithAngle, 2.5);
    // The Measurement page was in front at OK, so the 2 set at the start is replaced.
    EXPECT_EQ(sonic->DialogPage, 1);

    // Unknown now: a remembered Data page opens the Measurement page.
    sonic->SetDialogPage(2);
    // A second form on the same sensor: it takes the stored mode and angle, and as page 2 is
    // hidden in mode unknown it opens on page 1.
    TSonicAnemometerDataForm again(nullptr, sonic);
    Show(&again);
    EXPECT_EQ(Control<QTabWidget>(&again, "PageControl")->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&again, "ZenithNE")->GetValue(), 2.5);
}

} // namespace
