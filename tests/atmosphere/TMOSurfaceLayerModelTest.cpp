// The surface-layer model against values worked out from the similarity formulas by hand (k = 0.4,
// psi_m and psi_h of Businger-Dyer form, the literals of the stored results).
#include "AtmosphereTestDoubles.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/TSurfaceLayerState.h"
#include "atmosphere/TTemperatureField.h"

#include <cmath>
#include <numbers>

namespace vortisan::test {
namespace {

class TMOSurfaceLayerModelTest : public AtmosphereFixture
{
protected:
    // Directly specified u* and L, then one calculation.
    void CalculateSpecified(double uStar, double moLength)
    {
        Model->SetUStar(uStar);
        Model->SetMOLength(moLength);
        Model->Calculate(0.0f);
    }
    TWindSensorDouble* MakeSensor(uint8_t kind, double height)
    {
        return new TWindSensorDouble(Project.get(), kind, height);
    }
};

TEST_F(TMOSurfaceLayerModelTest, ANewModelIsNeutralOverTheMapSurfacesZo)
{
    // u* of a 1 m/s wind at 10 m over Zo = 0.01 m: 0.4 / ln(1000).
    EXPECT_NEAR(Model->UStar, 0.0579059, 1e-7);
    EXPECT_DOUBLE_EQ(Model->CovarianceVW, -Model->UStar * Model->UStar);
    EXPECT_DOUBLE_EQ(Model->SigmaW, 1.25 * Model->UStar);
    EXPECT_DOUBLE_EQ(Model->MOLength, 100000.0);
    EXPECT_TRUE(Model->NoticeCodes.Has(54));
    EXPECT_TRUE(Model->WarningCodes.Has(101));
    EXPECT_TRUE(Model->WarningCodes.Has(102));
    EXPECT_FALSE(Model->ErrorCodes.Has(54));
    EXPECT_FALSE(Model->IsValid()) << "nothing is calculated before the first step";
    EXPECT_EQ(Model->Position, (TPoint{115, 5}));
    EXPECT_EQ(Model->ClockedKind, ClockedKindCode::WindModel);
    ASSERT_EQ(Model->GetChannelCount(), 10);
    const char* labels[] = {"U* (m/s)",       "Stability (MO Length, m)",
                            "Zo (m)",         "Direction angle (degrees)",
                            "Sigma_U/U*",     "Sigma_V/U*",
                            "Sigma_W/U*",     "T* (C)",
                            "Residual value", "MO Length (m)"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Model->GetChannel(i)->Label, labels[i]);
}

TEST_F(TMOSurfaceLayerModelTest, StabilityCorrectionsAtPlusAndMinusOne)
{
    Model->InverseL = -1.0;
    EXPECT_NEAR(Model->PsiMomentum(1.0), 1.11623, 1e-5);
    EXPECT_NEAR(Model->PsiHeat(1.0), 1.88123, 1e-5);
    Model->InverseL = 1.0;
    EXPECT_DOUBLE_EQ(Model->PsiMomentum(1.0), -4.8);
    EXPECT_DOUBLE_EQ(Model->PsiHeat(1.0), -4.8);
    Model->InverseL = 0.0;
    EXPECT_DOUBLE_EQ(Model->PsiMomentum(0.0), 0.0);
    EXPECT_DOUBLE_EQ(Model->PsiHeat(5.0), 0.0);
}

TEST_F(TMOSurfaceLayerModelTest, PasquillGiffordClassesGiveTheirObukhovLengths)
{
    const double expected[] = {-5.4955, -11.8179, -30.3749, 100000.0, 30.3749, 11.8179, 5.4955};
    Model->SetStabilityMode(2);
    for (uint8_t pg = 0; pg < 7; ++pg) {
        Model->SetPGClass(pg == 3 ? 2 : 3); // leave the class first, so that every class is a change
        Model->SetPGClass(pg);
        EXPECT_NEAR(Model->GetMOLength(), expected[pg], 1e-4) << int(pg);
        EXPECT_EQ(Model->GetGeneralClass(), pg);
    }
}

TEST_F(TMOSurfaceLayerModelTest, WhileNotValidTheAnswersAreANeutralProfile)
{
    Model->SetValid(false);
    EXPECT_NEAR(Model->GetWindSpeed(10.0), 8.63469, 1e-5); // ln(1000) * 1.25
    EXPECT_NEAR(Model->GetWindSpeed(1.5), 6.26329, 1e-5); // ln(150) * 1.25
    EXPECT_NEAR(Model->GetProfileSpeed(10.0), 8.63469, 1e-5);
    EXPECT_DOUBLE_EQ(Model->GetWindSpeed(0.01), 0.0); // at the map surface's Zo
    EXPECT_DOUBLE_EQ(Model->GetSigmaU(2.0), 1.25);
    EXPECT_DOUBLE_EQ(Model->GetSigmaV(2.0), 1.0);
    EXPECT_DOUBLE_EQ(Model->GetSigmaW(2.0), 0.625);
    EXPECT_DOUBLE_EQ(Model->GetTurbulentKineticEnergy(2.0), 1.515625);
    for (int code = -1; code <= 11; ++code)
        EXPECT_DOUBLE_EQ(Model->GetQuantity(code, 10.0), 0.0) << code;
}

TEST_F(TMOSurfaceLayerModelTest, UnstableDirectlySpecifiedProfileTemperatureAndStatistics)
{
    CalculateSpecified(0.3, -10.0);
    ASSERT_TRUE(Model->IsValid());
    EXPECT_DOUBLE_EQ(Model->InverseL, -0.1);
    EXPECT_DOUBLE_EQ(Model->InverseL16, -1.6);
    EXPECT_DOUBLE_EQ(Model->Zo, 0.01);
    // U(2 m) = (u*/k)(ln(200) - psi_m(2) + psi_m(0.01)) with L = -10 m.
    EXPECT_NEAR(Model->GetWindSpeed(2.0), 3.630778, 1e-6);
    EXPECT_DOUBLE_EQ(Model->GetWindSpeed(0.005), 0.0);
    // T* = u*^2 (20 + 273.15) / (3.9224 L) with the screen temperature of 20 C.
    EXPECT_NEAR(Model->TStar, -0.6726367, 1e-7);
    // The surface temperature that puts 20 C at 1.5 m on that profile.
    EXPECT_NEAR(Surface().Temperature, 27.255266, 1e-5);
    EXPECT_NEAR(Model->GetTemperatureAt(10.0), 18.789326, 1e-5);
    // Default statistics with zi = 1000 m: w*^2 = (zi u*^3 / (-L k))^0.66666667.
    EXPECT_NEAR(Model->WStar2, 3.571652, 1e-5);
    EXPECT_NEAR(Model->SigmaU, 1.346320, 1e-5);
    EXPECT_NEAR(Model->SigmaV, 1.268889, 1e-5);
    EXPECT_NEAR(Model->SigmaW, 0.424444, 1e-5);
    EXPECT_NEAR(Model->GetSigmaW(10.0), 0.5952754, 1e-6); // u* 1.25 (1 + 3 z/10)^0.33333333
    EXPECT_DOUBLE_EQ(Model->CovarianceUW, -0.0);
    EXPECT_DOUBLE_EQ(Model->CovarianceVW, -0.09);
    EXPECT_DOUBLE_EQ(Model->GetTurbulentKineticEnergy(10.0),
                     0.5 *
                         (Model->SigmaU * Model->SigmaU + Model->SigmaV * Model->SigmaV +
                          Model->GetSigmaW(10.0) * Model->GetSigmaW(10.0)));
    EXPECT_FALSE(Model->ErrorCodes.Has(12));
}

TEST_F(TMOSurfaceLayerModelTest, StableDirectlySpecifiedProfileAndStatistics)
{
    CalculateSpecified(0.3, 50.0);
    ASSERT_TRUE(Model->IsValid());
    EXPECT_NEAR(Model->GetWindSpeed(5.0), 5.020236, 1e-6); // (u*/k)(ln(500) + 4.8 (5 - 0.01)/50)
    EXPECT_DOUBLE_EQ(Model->SigmaU, 0.75);
    EXPECT_DOUBLE_EQ(Model->SigmaV, 0.6);
    EXPECT_DOUBLE_EQ(Model->SigmaW, 0.375);
    EXPECT_DOUBLE_EQ(Model->GetSigmaW(10.0), 0.375);
    EXPECT_DOUBLE_EQ(Model->WStar2, 0.0);
    EXPECT_NEAR(Model->TStar, 0.09 * 293.15 / (3.9224 * 50.0), 1e-12);
    // Direction 90 degrees: the wind blows along u, and the covariances follow it.
    Model->SetDirection(std::numbers::pi / 2);
    Model->Calculate(0.0f);
    EXPECT_NEAR(Model->GetWindComponentU(5.0), 5.020236, 1e-6);
    EXPECT_NEAR(Model->GetWindComponentV(5.0), 0.0, 1e-9);
    EXPECT_NEAR(Model->CovarianceUW, -0.09, 1e-12);
    EXPECT_NEAR(Model->CovarianceVW, 0.0, 1e-12);
}

TEST_F(TMOSurfaceLayerModelTest, UStarFromOneAnemometer)
{
    TWindSensorDouble* anemometer = MakeSensor(KindCode(TKind::StandardAnemometer), 10.0);
    anemometer->Speed = 5.0;
    Model->SetActiveParameterSource(1);
    Model->SetUStarSensor(anemometer);
    EXPECT_EQ(Model->UStarSource, 1);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());
    // U(10 m) = 5 m/s over Zo = 0.01 m, L = 1e5 m.
    EXPECT_NEAR(Model->UStar, 0.28951, 1e-5);
    EXPECT_NEAR(Model->GetWindSpeed(10.0), 5.0, 1e-12);
}

TEST_F(TMOSurfaceLayerModelTest, AnemometerReadingsThatCannotGiveUStarFailTheStep)
{
    TWindSensorDouble* anemometer = MakeSensor(KindCode(TKind::CupAnemometer), 10.0);
    Model->SetActiveParameterSource(1);
    Model->SetUStarSensor(anemometer);
    struct TCase
    {
        double Height;
        double Speed;
        bool Valid;
    };
    // At or below Zo (the height of Zo itself would divide by zero), no wind, a negative (invalid)
    // reading, too fast; exactly 1000 m/s is accepted.
    const TCase cases[] = {{0.01, 5.0, false},  {0.005, 5.0, false},      {10.0, 0.0, false},
                           {10.0, -1.0, false}, {10.0, 1000.0001, false}, {10.0, 1000.0, true}};
    for (const TCase& c : cases) {
        anemometer->SensorHeight = c.Height;
        anemometer->Speed = c.Speed;
        Model->SetValid(false);
        Model->Calculate(0.0f);
        EXPECT_EQ(Model->IsValid(), c.Valid) << c.Height << " " << c.Speed;
        EXPECT_EQ(Model->CalculationFailed, !c.Valid);
        EXPECT_TRUE(std::isfinite(Model->UStar));
    }
    EXPECT_EQ(Session().Program.LastErrorCode, 0) << "a refused reading is no run-time error";
}

TEST_F(TMOSurfaceLayerModelTest, UStarRangeLimits)
{
    // A new value is taken only when it differs by more than 1e-15: 1e-16 is reached from 0.5.
    const std::pair<double, bool> cases[] = {{1000.0, true}, {1000.0001, false}, {0.5, true},
                                             {1e-16, true},  {0.5, true},        {0.0, false}};
    for (const auto& [uStar, valid] : cases) {
        Model->SetUStar(uStar);
        EXPECT_EQ(Model->UStarValid, valid) << uStar;
        EXPECT_EQ(Model->ErrorCodes.Has(44), !valid) << uStar;
    }
}

TEST_F(TMOSurfaceLayerModelTest, DirectionsAcrossNorthAverageToNorth)
{
    TWindSensorDouble* first = MakeSensor(KindCode(TKind::WindVane), 3.0);
    TWindSensorDouble* second = MakeSensor(KindCode(TKind::WindVane), 3.0);
    first->DirectionValue = 350.0 * std::numbers::pi / 180.0;
    second->DirectionValue = 10.0 * std::numbers::pi / 180.0;
    Model->DirectionSensors = {first, second};
    Model->SetDirectionSource(1);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->DirectionValid);
    const double d = Model->GetWindDirection();
    EXPECT_LT(std::min(d, 2 * std::numbers::pi - d), 1e-9) << d;

    // Without a wrap the mean is the plain mean: 20 and 40 degrees give 30.
    first->DirectionValue = 20.0 * std::numbers::pi / 180.0;
    second->DirectionValue = 40.0 * std::numbers::pi / 180.0;
    Model->Calculate(0.0f);
    EXPECT_NEAR(Model->GetDirectionInUnits(), 30.0, 1e-9);

    // A deleted sensor leaves the list: the direction is the remaining sensor's.
    Project->DeleteObject(second, true);
    ASSERT_EQ(Model->DirectionSensors.size(), 1u);
    Model->Calculate(0.0f);
    EXPECT_NEAR(Model->GetDirectionInUnits(), 20.0, 1e-9);
}

TEST_F(TMOSurfaceLayerModelTest, OneDirectionSensorGivesItsDirection)
{
    TWindSensorDouble* sonic = MakeSensor(KindCode(TKind::SonicAnemometer), 3.0);
    sonic->DirectionValue = 1.0;
    Model->DirectionSensors = {sonic};
    Model->SetDirectionSource(1);
    Model->Calculate(0.0f);
    EXPECT_TRUE(Model->DirectionValid);
    EXPECT_DOUBLE_EQ(Model->Direction, 1.0);
    sonic->SetValid(false); // a sonic without valid statistics gives no direction
    Model->Calculate(0.0f);
    EXPECT_FALSE(Model->DirectionValid);
    EXPECT_FALSE(Model->IsValid());
}

TEST_F(TMOSurfaceLayerModelTest, WindDirectionKeepsTheSignOfItsRemainder)
{
    Model->Direction = -0.5;
    EXPECT_DOUBLE_EQ(Model->GetWindDirection(), -0.5);
    Model->Direction = 7.0;
    EXPECT_NEAR(Model->GetWindDirection(), 7.0 - 2 * std::numbers::pi, 1e-15);
}

TEST_F(TMOSurfaceLayerModelTest, PresentConditionsFollowTheModelsOwnWindAtScreenHeight)
{
    // Not valid, the model would answer 6.26 m/s at 1.5 m and bright sun would be class C. With its own
    // u* = 0.1 m/s in neutral air the wind at 1.5 m is 0.25 ln(150) = 1.25 m/s: class A.
    Model->SetUStar(0.1);
    Model->SetStabilityMode(0);
    ASSERT_FALSE(Model->IsValid());
    Model->SetConditionsClass(0);
    EXPECT_EQ(Model->GetPGClass(), 0);
    EXPECT_EQ(Model->GetGeneralClass(), 0);
    EXPECT_NEAR(Model->GetMOLength(), -5.4955, 1e-4);
}

TEST_F(TMOSurfaceLayerModelTest, RichardsonNumbersGiveObukhovLengths)
{
    const double z = 2.0 / std::log(3.0);
    Model->SetStabilityMode(4);
    struct TCase
    {
        double Ri;
        double StoredRi;
        double L;
        bool Clamped;
    };
    const TCase cases[] = {{-0.5, -0.5, -3.640957, false}, {0.1, 0.1, 9.102392, false}, {0.3, 0.2, 0.479073, true}};
    for (const TCase& c : cases) {
        Model->SetRichardsonNumber(c.Ri);
        EXPECT_DOUBLE_EQ(Model->GetRichardsonNumber(), c.StoredRi);
        EXPECT_NEAR(Model->GetMOLength(), c.L, 1e-6) << c.Ri;
        EXPECT_EQ(Model->RiClamped, c.Clamped);
        EXPECT_EQ(Model->WarningCodes.Has(79), c.Clamped);
    }
    // And back: in L mode, Ri follows L (z/L unstable, z/(5z + L) stable).
    Model->SetStabilityMode(3);
    Model->SetMOLength(-10.0);
    EXPECT_NEAR(Model->GetRichardsonNumber(), z / -10.0, 1e-12);
    Model->SetMOLength(50.0);
    EXPECT_NEAR(Model->GetRichardsonNumber(), z / (5 * z + 50.0), 1e-12);
    EXPECT_DOUBLE_EQ(Model->RichardsonHeight, z);
}

TEST_F(TMOSurfaceLayerModelTest, StabilitySettersCheckWhatTheyAreGiven)
{
    Model->SetMOLength(1e-9);
    EXPECT_DOUBLE_EQ(Model->MOLength, 1e-9);
    EXPECT_FALSE(Model->MOLengthValid);
    EXPECT_TRUE(Model->ErrorCodes.Has(54));
    Model->SetMOLength(1.5);
    EXPECT_FALSE(Model->ErrorCodes.Has(54));
    EXPECT_TRUE(Model->WarningCodes.Has(54));
    Model->SetMOLength(100000.0);
    EXPECT_FALSE(Model->ErrorCodes.Has(54));
    EXPECT_FALSE(Model->WarningCodes.Has(54));
    EXPECT_FALSE(Model->NoticeCodes.Has(54)) << "the stability was set";

    Model->SetConditionsClass(6);
    EXPECT_EQ(Model->GetConditionsClass(), 3);
    EXPECT_TRUE(Model->ErrorCodes.Has(54));
    Model->SetConditionsClass(Model->GetConditionsClass());
    EXPECT_FALSE(Model->ErrorCodes.Has(54));

    Surface().ZoOverride = true;
    Surface().SetZo(1.5);
    Model->SetRichardsonHeight(1.0);
    EXPECT_TRUE(Model->ErrorCodes.Has(54));
    Surface().SetZo(0.05);
    Model->SetRichardsonHeight(1.0);
    EXPECT_FALSE(Model->ErrorCodes.Has(54));
}

TEST_F(TMOSurfaceLayerModelTest, ActiveParameterSourceSetsTheThreeSources)
{
    Model->SetActiveParameterSource(5);
    EXPECT_EQ(Model->UStarSource, 3);
    EXPECT_EQ(Model->ZoSource, 0);
    EXPECT_EQ(Model->StabilitySource, 2);
    EXPECT_EQ(Model->UStarChannelComputed, 1);
    EXPECT_EQ(Model->StabilityChannelComputed, 1);
    EXPECT_FALSE(Model->WarningCodes.Has(101));
    Model->SetZoSource(1); // path 5 with the profile's own Zo is path 3
    EXPECT_EQ(Model->ActiveParameterSource, 3);
    Model->SetZoSource(0);
    EXPECT_EQ(Model->ActiveParameterSource, 5);
    Model->SetActiveParameterSource(-1);
    EXPECT_EQ(Model->UStarSource, 3);
    EXPECT_FALSE(Model->IsValid());
    Model->SetActiveParameterSource(0);
    EXPECT_EQ(Model->UStarSource, 0);
    EXPECT_TRUE(Model->WarningCodes.Has(101));
}

TEST_F(TMOSurfaceLayerModelTest, ManualTripleWithoutAPathComputesNothing)
{
    Model->SetAutoParameterSources(false);
    Model->SetUStarSource(1);
    Model->SetZoSource(1);
    Model->Calculate(0.0f);
    EXPECT_FALSE(Model->UStarValid);
    EXPECT_FALSE(Model->ZoValid);
    EXPECT_FALSE(Model->MOLengthValid);
    EXPECT_FALSE(Model->IsValid());
    EXPECT_TRUE(Model->WarningCodes.Has(82));
}

TEST_F(TMOSurfaceLayerModelTest, ProfilePathTakesTheProfilesResults)
{
    auto* profile = new TProfileDouble(Project.get());
    profile->SetValid(true);
    Model->SetActiveParameterSource(3);
    Model->SetSpeedProfile(profile);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());
    EXPECT_DOUBLE_EQ(Model->UStar, 0.4);
    EXPECT_DOUBLE_EQ(Model->MOLength, 50.0);
    EXPECT_DOUBLE_EQ(Model->TStar, 0.1);
    EXPECT_DOUBLE_EQ(Model->Zo, 0.05);
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.05);
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.05) << "the fit, published";
    EXPECT_DOUBLE_EQ(Surface().Temperature, 12.0);

    // A Zo above the map surface's limit is refused (with its message); the model takes the surface's.
    profile->Zo = 0.3;
    Model->SetValid(false);
    Model->Calculate(0.0f);
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.05);
    EXPECT_DOUBLE_EQ(Model->Zo, 0.05);
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.05);
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Maximum Zo is 15 cm unless you override the limit.");

    // A profile that is not valid fails the step and marks the surface temperature not valid.
    profile->SetValid(false);
    Model->Calculate(0.0f);
    EXPECT_TRUE(Model->CalculationFailed);
    EXPECT_FALSE(Surface().TemperatureValid);
    EXPECT_FALSE(Surface().ZoValid);
}

TEST_F(TMOSurfaceLayerModelTest, RichardsonProfilePathCopiesTheNumberAndItsHeight)
{
    auto* profile = new TProfileDouble(Project.get());
    profile->Mode = ProfileMode::BulkRichardson;
    profile->SetValid(true);
    Model->SetActiveParameterSource(2);
    Model->SetRiProfile(profile);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());
    EXPECT_DOUBLE_EQ(Model->UStar, 0.4);
    EXPECT_DOUBLE_EQ(Model->RichardsonHeight, 2.0);
    EXPECT_DOUBLE_EQ(Model->Zo, 0.01);
    EXPECT_DOUBLE_EQ(Surface().Temperature, 12.0);
}

TEST_F(TMOSurfaceLayerModelTest, SonicPathTakesTheSonicsScalesAndStatistics)
{
    TWindSensorDouble* sonic = MakeSensor(KindCode(TKind::SonicAnemometer), 3.0);
    sonic->SetValid(true);
    Model->SetActiveParameterSource(4);
    Model->SetSonicAnemometer(sonic);
    Model->SetSigmaUSensor(sonic);
    Model->SetSigmaVSensor(sonic);
    Model->SetSigmaWSensor(sonic);
    EXPECT_EQ(Model->SigmaUSource, 2);
    Model->Calculate(0.0f);
    ASSERT_TRUE(Model->IsValid());
    EXPECT_DOUBLE_EQ(Model->UStar, 0.3);
    EXPECT_DOUBLE_EQ(Model->MOLength, -20.0);
    EXPECT_DOUBLE_EQ(Model->Zo, 0.02);
    // T* = (Ts + 273.15) u*^2 / (3.9224 L).
    EXPECT_NEAR(Model->TStar, 298.15 * 0.09 / (3.9224 * -20.0), 1e-12);
    EXPECT_DOUBLE_EQ(Model->SigmaU, 0.75);
    EXPECT_DOUBLE_EQ(Model->SigmaV, 0.6);
    EXPECT_DOUBLE_EQ(Model->CovarianceUW, -0.05);
    // sigma_w at 1.5 m from the sonic's neutral ratio: 0.3 * 1.25 * (1 + 4.5/20)^0.33333333.
    EXPECT_NEAR(Model->SigmaW, 0.3 * 1.25 * std::pow(1.225, 0.33333333), 1e-12);
}

// The sonic path's period as the model works with it afterwards. The sonic double gives u* = 0.3 m/s,
// L = -20 m and a mean temperature of 25 C at 3 m. Businger-Dyer by hand at L = -20 m:
//   z = 10 m: x = (1 + 160/20)^(1/4) = sqrt 3, psi_m = 2 ln((1 + x)/2) + ln((1 + x^2)/2) - 2 atan x + pi/2
//             = 0.623810 + 0.693147 - 2.094395 + 1.570796 = 0.793359;
//   z = 0.02 m: x = 1.016^(1/4) = 1.003976, psi_m = 0.003980;  z = 0.01 m: x = 1.008^(1/4), psi_m = 0.001995.
class TMOSurfaceLayerModelSonicPeriodTest : public TMOSurfaceLayerModelTest
{
protected:
    TWindSensorDouble* CalculateFromSonic(double sonicZo)
    {
        TWindSensorDouble* sonic = MakeSensor(KindCode(TKind::SonicAnemometer), 3.0);
        sonic->SetValid(true);
        sonic->SonicZo = sonicZo;
        Model->SetActiveParameterSource(4);
        Model->SetSonicAnemometer(sonic);
        Model->Calculate(0.0f);
        return sonic;
    }
    std::string ZoChannelText() { return Model->GetChannelText(Model->GetModelChannel(TMOSurfaceLayerModel::ZoChannelIndex), nullptr); }
};

// After a fit the model answers with the Zo it fitted: a roughness the ground is given meanwhile (while
// it is unknown) moves neither its wind and temperature profiles nor its Zo channel nor the test of the
// Richardson height, until the next calculation.
TEST_F(TMOSurfaceLayerModelSonicPeriodTest, BetweenCalculationsTheModelKeepsTheZoItFitted)
{
    CalculateFromSonic(0.02);
    ASSERT_TRUE(Model->IsValid());
    ASSERT_DOUBLE_EQ(Surface().Zo, 0.02);
    const std::string fittedText = ZoChannelText();
    const double surfaceTemperature = Surface().Temperature;

    ASSERT_TRUE(Surface().RoughnessUnknown != 0);
    ASSERT_TRUE(Surface().SetZo(0.05));
    ASSERT_TRUE(Model->IsValid());
    // U(10 m) = (u*/k)(ln(10/0.02) - psi_m(10) + psi_m(0.02)) = 0.75 (6.214608 - 0.793359 + 0.003980)
    // = 4.068922 m/s (over the ground's 0.05 m it would be 3.386127 m/s).
    EXPECT_NEAR(Model->GetWindSpeed(10.0), 4.068922, 1e-6);
    // The surface temperature was made so that the profile over the fitted Zo passes through the sonic's
    // 25 C at its 3 m; the model's temperature profile and its inverse still do.
    EXPECT_NEAR(Model->GetTemperatureAt(3.0), 25.0, 1e-12);
    EXPECT_NEAR(Model->SurfaceTemperatureFrom(25.0, 3.0), surfaceTemperature, 1e-12);
    EXPECT_EQ(ZoChannelText(), fittedText);
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.02);
    // A Richardson height of 3 cm is above the fitted 2 cm (not below the ground's 5 cm): no error 54.
    Model->SetStabilityMode(4);
    Model->SetRichardsonHeight(0.03);
    EXPECT_FALSE(Model->ErrorCodes.Has(TMOSurfaceLayerModel::StabilityError));
}

// A sonic's Zo above the ground's limit is refused outside a run (with the ground's message): the ground's
// Zo stands, and it is the period's for the whole calculation and after it, as a given one would be.
TEST_F(TMOSurfaceLayerModelSonicPeriodTest, AFitTheGroundRefusesLeavesTheGroundsZoAsThePeriods)
{
    ASSERT_DOUBLE_EQ(Surface().Zo, 0.01);
    CalculateFromSonic(0.3);
    ASSERT_TRUE(Model->IsValid());
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Maximum Zo is 15 cm unless you override the limit.");
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.01);
    EXPECT_DOUBLE_EQ(Model->Zo, 0.01);
    EXPECT_DOUBLE_EQ(Model->InverseZo, 100.0);
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.01);
    // Inside the calculation: the surface temperature puts the sonic's 25 C at 3 m over 0.01 m.
    EXPECT_NEAR(Model->GetTemperatureAt(3.0), 25.0, 1e-12);
    // U(10 m) = 0.75 (6.907755 - 0.793359 + 0.001995) = 4.587293 m/s.
    EXPECT_NEAR(Model->GetWindSpeed(10.0), 4.587293, 1e-6);

    // The ground's roughness given meanwhile is not the refused fit's period either.
    ASSERT_TRUE(Surface().SetZo(0.05));
    EXPECT_NEAR(Model->GetWindSpeed(10.0), 4.587293, 1e-6);
    EXPECT_DOUBLE_EQ(SurfaceLayerStateOf(Project.get()).Zo, 0.01);
}

TEST_F(TMOSurfaceLayerModelTest, FailedStatisticsSourcesReportRunTimeError23)
{
    Model->SetSigmaUSource(1); // a wind statistics sensor, but none selected
    Model->Calculate(0.0f);
    EXPECT_TRUE(Model->CalculationFailed);
    EXPECT_FALSE(Model->StatisticsValid);
    EXPECT_FALSE(Model->IsValid());
    EXPECT_EQ(Session().Program.LastErrorCode, 23);

    // A wind statistics sensor whose sigma_u/u* breaks the Schwartz inequality: error 12.
    Session().Program.LastErrorCode = 0;
    TWindSensorDouble* statistics = MakeSensor(KindCode(TKind::WindStatisticsSensor), 3.0);
    statistics->SetValid(true);
    statistics->SigmaURatio = 0.5;
    Model->SetSigmaUSensor(statistics);
    EXPECT_EQ(Model->SigmaUSource, 1);
    Model->Calculate(0.0f);
    EXPECT_FALSE(Model->CalculationFailed);
    EXPECT_FALSE(Model->StatisticsValid);
    EXPECT_TRUE(Model->ErrorCodes.Has(12));
    EXPECT_EQ(Session().Program.LastErrorCode, 0);

    // L = 0 stops the directly specified path before any division, without a report.
    Model->SetSigmaUSource(0);
    Model->SetMOLength(0.0);
    Model->Calculate(0.0f);
    EXPECT_TRUE(Model->CalculationFailed);
    EXPECT_FALSE(Model->ErrorCodes.Has(12));
    EXPECT_EQ(Session().Program.LastErrorCode, 0);
    EXPECT_TRUE(std::isfinite(Model->InverseL));
}

TEST_F(TMOSurfaceLayerModelTest, RatiosForLAgreeWithTheDefaultStatistics)
{
    CalculateSpecified(0.3, -10.0);
    // Equal but for the exponent 0.66666667 taken of u*^3 in the one and not in the other.
    EXPECT_NEAR(Model->SigmaURatioForL(-10.0), Model->SigmaU / 0.3, 1e-7);
    EXPECT_NEAR(Model->SigmaVRatioForL(-10.0), Model->SigmaV / 0.3, 1e-7);
    EXPECT_DOUBLE_EQ(Model->SigmaURatioForL(50.0), 2.5);
    EXPECT_DOUBLE_EQ(Model->SigmaVRatioForL(50.0), 2.0);
    EXPECT_NEAR(Model->GetSigmaWAtScreenHeight(), Model->SigmaW, 1e-15);
}

TEST_F(TMOSurfaceLayerModelTest, ComputedFlagsDriveTheChannels)
{
    TDataChannel* uStar = Model->GetModelChannel(TMOSurfaceLayerModel::UStarChannelIndex);
    ASSERT_NE(uStar, nullptr);
    EXPECT_FALSE(uStar->IsCalculated());
    Model->SetUStarSource(1);
    EXPECT_TRUE(uStar->IsCalculated());
    Model->SetStabilityMode(1);
    TDataChannel* stability = Model->GetModelChannel(TMOSurfaceLayerModel::StabilityChannelIndex);
    EXPECT_EQ(stability->Label, "Stability (General Class)");
    EXPECT_FALSE(stability->Numeric);
    Model->SetUStarUnits(6);
    EXPECT_EQ(uStar->Label, "U* (ft/s)");
    Model->SetUStar(0.3048);
    EXPECT_NEAR(Model->GetUStarInUnits(), 1.0, 1e-12);
    Model->SetDirectionUnits(1);
    EXPECT_EQ(Model->GetModelChannel(TMOSurfaceLayerModel::DirectionChannelIndex)->Label, "Wind direction (radians)");
}

} // namespace
} // namespace vortisan::test
