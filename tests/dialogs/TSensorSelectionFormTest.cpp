// "Add Sensor": a point platform takes up to 50 sensors; a request beyond is refused with the system's
// message and the dialog stays open; nothing is added before a kind is chosen or after Cancel.
#include "DialogFixtures.h"

#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorSelectionForm.h"
#include "mapobjects/TKindRegistry.h"
#include "sensors/TStandardAnemometer.h"

#include <QRadioButton>

#include <map>

using namespace vortisan::test;

namespace {

// Starts a case from a platform that already holds a chosen number of sensors, so the dialog can
// be tried just below its limit, at it, or on an empty platform.
class TSensorSelectionFormTest : public DialogFixture
{
protected:
    // Each call makes a new tower and fills its platform through the fixture, not through the
    // dialog, so the dialog's count check plays no part in the setup. Zero leaves the platform
    // without sensors.
    TSensorPlatform* PlatformWith(int sensors)
    {
        TInstrumentTower* tower = NewTower();
        for (int i = 0; i < sensors; ++i)
            NewSensor(tower->GetPlatform());
        return tower->GetPlatform();
    }
};

TEST_F(TSensorSelectionFormTest, APointPlatformTakesSensorsUpToFifty)
{
    // 45 leaves room for exactly five: 45 + 6 = 51 is refused, 45 + 5 = 50 just fits.
    TSensorPlatform* platform = PlatformWith(45);
    TSensorSelectionForm form(nullptr, platform);
    Show(&form);
    EXPECT_FALSE(form.OKButton->isEnabled()) << "no kind chosen yet";
    QTest::mouseClick(form.Choices[0], Qt::LeftButton);
    EXPECT_TRUE(form.OKButton->isEnabled());
    Enter(&form, "SCNE", QStringLiteral("6"));
    Press(&form, "OKButton");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Requested sensor count exceeds maximum allowed for this platform."}));
    // A refused request adds nothing at all; it does not fill the platform up to 50.
    EXPECT_EQ(platform->GetSensorCount(), 45);

    form.OutputModeRG->SetItemIndex(1);
    Type(&form, "SCNE", QStringLiteral("5"));
    Press(&form, "OKButton");
    EXPECT_FALSE(form.isVisible());
    // Fatal on a mismatch, because the next line reads index 49, the last of the fifty and one of
    // the five just added.
    ASSERT_EQ(platform->GetSensorCount(), 50);
    EXPECT_EQ(platform->GetSensor(49)->GivenMode, 1) << "added in the output mode chosen";
}

TEST_F(TSensorSelectionFormTest, AFullPlatformRefusesOneMoreButARequestOfNoneCloses)
{
    TSensorPlatform* platform = PlatformWith(50);
    TSensorSelectionForm form(nullptr, platform);
    Show(&form);
    QTest::mouseClick(form.Choices[0], Qt::LeftButton);
    // The count stays as the dialog opened with it. The refusal shows that it is at least one,
    // since a request of none is accepted below.
    Press(&form, "OKButton");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Messages().size(), 1u);
    // 50 + 0 stays within the limit, so OK closes the dialog without adding a sensor.
    Enter(&form, "SCNE", QStringLiteral("0"));
    Press(&form, "OKButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(platform->GetSensorCount(), 50);
}

TEST_F(TSensorSelectionFormTest, CancelAddsNothingEvenAfterAKindWasChosen)
{
    TSensorPlatform* platform = PlatformWith(1);
    TSensorSelectionForm form(nullptr, platform);
    Show(&form);
    QTest::mouseClick(form.Choices[0], Qt::LeftButton);
    Enter(&form, "SCNE", QStringLiteral("3"));
    Press(&form, "CancelButton");
    EXPECT_EQ(platform->GetSensorCount(), 1);
    EXPECT_TRUE(Messages().empty());
}


// The choices are the sensor kinds whose records offer one, in their slots: a kind is offered, made and
// labelled on the map by its record alone. The stand-in gives the index without a class (the fast
// anemometer) a record whose maker builds a standard anemometer.
TEST_F(TSensorSelectionFormTest, TheChoicesAreTheRecordsThatOfferOneAndTheRecordMakesTheSensor)
{
    // The records' captions, by their slots.
    std::map<int, std::string> offered;
    // A negative slot marks a kind that is not offered. The map sorts by slot, so the captions can
    // be compared in button order whatever the order of the records.
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->IsSensorKind() && record->Sensor.AddSlot >= 0)
            offered[record->Sensor.AddSlot] = record->Sensor.AddCaption;
    ASSERT_GE(offered.size(), 8u);
    TSensorSelectionForm plain(nullptr, PlatformWith(0));
    ASSERT_EQ(plain.Choices.size(), offered.size());
    int slot = 0;
    for (const auto& [offeredSlot, caption] : offered) {
        EXPECT_EQ(offeredSlot, slot) << "the slots follow one another";
        // The index advances here, after the slot has been compared, so both checks of a pass use
        // the same value.
        EXPECT_EQ(plain.Choices[static_cast<std::size_t>(slot++)]->text().toStdString(), caption);
    }
    EXPECT_EQ(SensorKindSymbol(SensorKindIndex::FastAnemometer), "") << "no record, no symbol";
    // With slots running from 0 without gaps, the number offered is also the first free slot:
    // eight kinds would give 8.
    const int next = static_cast<int>(offered.size());

    constexpr uint8_t standIn = 250;
    int made = 0;
    TKindRecord record;
    record.Kind = static_cast<TKind>(standIn);
    record.ClassName = "TFastAnemometer";
    record.Family = FamilyCode::Sensor;
    // The maker holds a reference to the local counter, so the record must leave the registry
    // before this test returns.
    record.Senses({SensorKindIndex::FastAnemometer, "Fast anemometer", "Wind statistics", "A'",
                   [&made](TProject* project, TSensorPlatformInterface* platform, uint8_t mode) -> TMapObject* {
                       ++made;
                       return new TStandardAnemometer(project, platform, mode);
                   }})
        .InAddSensor(next, "&Fast anemometer");
    TKindRegistry::Instance().RegisterTestRecord(std::move(record));
    // The destructor takes the record out even when a fatal assertion returns early. Being
    // declared after the counter, it runs while the counter still exists, and later tests do not
    // find the extra kind in the shared registry.
    struct TRemoved
    {
        ~TRemoved() { TKindRegistry::Instance().RemoveTestRecord(standIn); }
    } removed;
    TSensorPlatform* platform = PlatformWith(0);
    {
        // Built after the registration, so it has one choice more than the first form.
        TSensorSelectionForm form(nullptr, platform);
        Show(&form);
        ASSERT_EQ(form.Choices.size(), offered.size() + 1);
        // The new record took the highest slot, so its button is the last.
        QRadioButton* standInChoice = form.Choices.back();
        EXPECT_EQ(standInChoice->text().toStdString(), "&Fast anemometer");
        EXPECT_EQ(standInChoice->objectName().toStdString(), "SensorTypeRB" + std::to_string(next));
        QTest::mouseClick(standInChoice, Qt::LeftButton);
        Enter(&form, "SCNE", QStringLiteral("2"));
        Press(&form, "OKButton");
    }
    // The maker runs once for each sensor requested.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(platform->GetSensorCount(), 2);
    // The kind remembered is the one chosen, although the maker built a standard anemometer, and
    // it outlives the form.
    EXPECT_EQ(TSensorSelectionForm::LastChosenKind(), SensorKindIndex::FastAnemometer);
    EXPECT_EQ(SensorKindSymbol(SensorKindIndex::FastAnemometer), "A'");
}

// A sensor's mode reads as in every sensor dialog: Measured or Unknown.
TEST_F(TSensorSelectionFormTest, TheOutputModeUsesTheWordsOfTheSensorDialogs)
{
    TSensorSelectionForm form(nullptr, PlatformWith(0));
    Show(&form);
    // The ampersand marks the keyboard shortcut letter. Index 1 is Unknown, the mode the first
    // test selects and finds on its last sensor.
    EXPECT_EQ(form.OutputModeRG->Button(0)->text().toStdString(), "&Measured");
    EXPECT_EQ(form.OutputModeRG->Button(1)->text().toStdString(), "&Unknown");
    Press(&form, "CancelButton");
}

} // namespace
