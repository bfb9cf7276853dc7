// The profile fit's settings: units are written before the numbers read in them, and the roughness
// limits after the switch that would reset them.
#include "DialogFixtures.h"

#include "atmosphere/TProfile.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorProfileForm.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace vortisan::test;

namespace {

// Whether the note shows every line it wraps to, once the dialog's layout has taken its new height (a
// busy machine may take a few turns of the event loop to get there).
bool NoteReadsWhole(const QLabel* note)
{
    const auto whole = [note] {
        return note->contentsRect().height() >= note->heightForWidth(note->width()) - 2 * note->margin();
    };
    return QTest::qWaitFor(whole, 2000);
}

class TSensorProfileFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Tower = NewTower();
        Profile = dynamic_cast<TProfile*>(Tower->Profile);
        ASSERT_NE(Profile, nullptr);
    }
    TInstrumentTower* Tower = nullptr;
    TProfile* Profile = nullptr;
};

TEST_F(TSensorProfileFormTest, TheZoLimitsAreWrittenAfterTheLimitedSwitch)
{
    Profile->SetZoLimited(true);
    Profile->SetZoMinimum(0.001);
    Profile->SetZoMaximum(0.5);
    TSensorProfileForm form(nullptr, Profile);
    Show(&form);
    QTest::mouseClick(form.ZoLimitsCB, Qt::LeftButton);
    EXPECT_FALSE(form.ZoMinNE->isEnabled());
    EXPECT_FALSE(form.ZoMaxL->isEnabled());
    Press(&form, "OKButton");
    EXPECT_FALSE(Profile->ZoLimited);
    // Switching the limits off resets them to 1e-6 and 1; the values shown come after.
    EXPECT_DOUBLE_EQ(Profile->ZoMinimum, 0.001);
    EXPECT_DOUBLE_EQ(Profile->ZoMaximum, 0.5);
}

TEST_F(TSensorProfileFormTest, ANumberIsReadInTheUnitChosenWithItAndNoWeightingWithoutThermometers)
{
    const uint8_t weighting = Profile->TemperatureWeighting;
    TSensorProfileForm form(nullptr, Profile);
    Show(&form);
    EXPECT_FALSE(form.TWRG->isEnabled());
    EXPECT_EQ(form.TWRG->ItemIndex(), -1);
    Choose(&form, "DUCB", 1); // cm/s
    Type(&form, "DUNE", QStringLiteral("20"));
    Choose(&form, "MUCB", 1);
    Type(&form, "MUNE", QStringLiteral("30"));
    QTest::mouseClick(form.ZoGivenRB, Qt::LeftButton);
    Press(&form, "OKButton");
    // 20 cm/s = 0.2 m/s; 30 cm/s = 0.3 m/s.
    EXPECT_DOUBLE_EQ(Profile->SpeedUncertainty, 0.2);
    EXPECT_DOUBLE_EQ(Profile->MinimumSpeed, 0.3);
    EXPECT_EQ(Profile->SpeedUncertaintyUnits, 1);
    EXPECT_TRUE(Profile->IsZoGiven());
    EXPECT_EQ(Profile->TemperatureWeighting, weighting);
}

// Two cups and a vane give no fit: "Unknown (calculate)" then says that Zo comes from elsewhere and why,
// and says nothing on a tower whose four cups a fit can use. The vane measures no speed. The note reads
// whole at the dialog's own size, shown at the opening or later: every line of it fits its label.
TEST_F(TSensorProfileFormTest, UnknownZoOnATowerWithTooFewWindHeightsSaysWhatZoTheModelTakes)
{
    struct TCase
    {
        const char* Name;
        std::vector<double> CupHeights;
        const char* Count; // as the note gives it; null: no note
    };
    const TCase cases[] = {{"two cups and a vane", {2.0, 10.0}, "2"},
                           {"a vane alone", {}, "none"},
                           {"four cups at four heights", {1.0, 2.0, 5.0, 10.0}, nullptr}};
    for (const TCase& c : cases) {
        TInstrumentTower* tower = NewTower(TPoint{100 + 100 * static_cast<int>(&c - cases), 200});
        auto* profile = dynamic_cast<TProfile*>(tower->Profile);
        ASSERT_NE(profile, nullptr) << c.Name;
        CreateSensorOfKind(SensorKindIndex::WindVane, tower->GetPlatform(), 0);
        for (const double height : c.CupHeights)
            CreateSensorOfKind(SensorKindIndex::CupAnemometer, tower->GetPlatform(), 0)->SetHeight(height);
        EXPECT_EQ(profile->SpeedFitPossible, c.Count == nullptr) << c.Name;
        ASSERT_FALSE(profile->IsZoGiven()) << c.Name;

        TSensorProfileForm form(nullptr, profile);
        Show(&form);
        const auto readsWhole = [&form] { return NoteReadsWhole(form.ZoFitNoteL); };
        EXPECT_TRUE(form.ZoUnknownRB->isChecked()) << c.Name;
        EXPECT_EQ(form.ZoFitNoteL->isVisible(), c.Count != nullptr) << c.Name;
        EXPECT_TRUE(!form.ZoFitNoteL->isVisible() || readsWhole()) << c.Name;
        if (c.Count != nullptr) {
            EXPECT_EQ(form.ZoFitNoteL->text().toStdString(),
                      "Zo is calculated only by a profile fit, which needs measured wind speeds at 4 heights; this "
                      "tower has " +
                          std::string(c.Count) +
                          ". Until it has them, the wind model takes the map surface's Zo (or a sonic anemometer's).")
                << c.Name;
        }
        // The map surface's Zo chosen, there is nothing to explain; back to "Unknown", the note is back.
        QTest::mouseClick(form.ZoGivenRB, Qt::LeftButton);
        EXPECT_FALSE(form.ZoFitNoteL->isVisible()) << c.Name;
        QTest::mouseClick(form.ZoUnknownRB, Qt::LeftButton);
        EXPECT_EQ(form.ZoFitNoteL->isVisible(), c.Count != nullptr) << c.Name;
        EXPECT_TRUE(!form.ZoFitNoteL->isVisible() || readsWhole()) << c.Name;
        Press(&form, "CancelButton");
        EXPECT_FALSE(profile->IsZoGiven()) << c.Name;

        // Opened with the map surface's Zo, the note comes only when "Unknown" is chosen.
        profile->SetZoGiven(1);
        TSensorProfileForm given(nullptr, profile);
        Show(&given);
        QTest::mouseClick(given.ZoUnknownRB, Qt::LeftButton);
        EXPECT_TRUE(!given.ZoFitNoteL->isVisible() || NoteReadsWhole(given.ZoFitNoteL)) << c.Name << " chosen later";
        Press(&given, "CancelButton");
        profile->SetZoGiven(0);
    }
}

TEST_F(TSensorProfileFormTest, CancelChangesNothing)
{
    TSensorProfileForm form(nullptr, Profile);
    Show(&form);
    Choose(&form, "DUCB", 1);
    Type(&form, "DUNE", QStringLiteral("20"));
    Press(&form, "CancelButton");
    EXPECT_DOUBLE_EQ(Profile->SpeedUncertainty, 0.05);
    EXPECT_EQ(Profile->SpeedUncertaintyUnits, 2);
}

} // namespace
