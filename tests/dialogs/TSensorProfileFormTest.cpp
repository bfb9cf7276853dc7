// The profile fit's settings: units are written before the numbers read in them, and the roughness
// limits after the switch that would reset them.
#include "DialogFixtures.h"

#include "atmosphere/TProfile.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorProfileForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace vortisan::test;

namespace {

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
