// Instrument towers with real anemometers and thermometers drive the surface-layer model through their
// profiles in a headless run: each profile fits its own tower at pass 4, the model takes its values from
// its speed-profile source at pass 5, and only that source speaks for the model's residual.
#include "sensors/SensorFixtures.h"

#include "atmosphere/SimilarityReference.h"
#include "atmosphere/TProfile.h"
#include "project/TClock.h"
#include "project/TSession.h"
#include "sensors/TStandardAnemometer.h"
#include "sensors/TThermometer.h"

#include <cmath>
#include <vector>

using namespace vortisan::test;

namespace {

struct TMountedTower
{
    TInstrumentTower* Tower = nullptr;
    TProfile* Profile = nullptr;
    std::vector<TStandardAnemometer*> Anemometers;
    double MOLength = 0.0;
};

} // namespace

// The fixture has external linkage, as the tests derived from it do.
class TTowerProfileRunTest : public SensorFixture
{
protected:
    // A tower whose anemometers (1 to 16 m) and thermometers (1 to 8 m) read the similarity profiles
    // u(z) = (u*/k)(ln(z/Zo) - psi_m(z/L) + psi_m(Zo/L)), T(z) = Ts + (T*/k)(ln(z/Zo) - psi_h(z/L) +
    // psi_h(Zo/L)), with L = u*^2 (Tmean + 273.15)/(k g T*) over the tower's own mean temperature.
    TMountedTower Mount(TPoint at, double uStar, double tStar, double zo, double surfaceTemperature)
    {
        const std::vector<double> speedHeights{1.0, 2.0, 4.0, 8.0, 16.0};
        const std::vector<double> temperatureHeights{1.0, 2.0, 4.0, 8.0};
        double moLength = uStar * uStar * (surfaceTemperature + 273.15) / (0.4 * 9.806 * tStar);
        const auto temperatureAt = [&](double z) {
            return surfaceTemperature +
                (tStar / 0.4) * (std::log(z / zo) - PsiHeatOf(z / moLength) + PsiHeatOf(zo / moLength));
        };
        for (int round = 0; round < 50; ++round) {
            double sum = 0.0;
            for (double z : temperatureHeights)
                sum += temperatureAt(z);
            moLength = uStar * uStar * (sum / 4.0 + 273.15) / (0.4 * 9.806 * tStar);
        }
        TMountedTower mounted;
        mounted.MOLength = moLength;
        mounted.Tower = NewTower(at);
        for (double z : speedHeights) {
            auto* anemometer = dynamic_cast<TStandardAnemometer*>(
                CreateSensorOfKind(SensorKindIndex::StandardAnemometer, mounted.Tower->GetPlatform(), 0));
            anemometer->SetHeight(z);
            anemometer->SetSpeed((uStar / 0.4) *
                                 (std::log(z / zo) - PsiMomentumOf(z / moLength) + PsiMomentumOf(zo / moLength)));
            mounted.Anemometers.push_back(anemometer);
        }
        for (double z : temperatureHeights) {
            auto* thermometer = dynamic_cast<TThermometer*>(
                CreateSensorOfKind(SensorKindIndex::Thermometer, mounted.Tower->GetPlatform(), 0));
            thermometer->SetHeight(z);
            thermometer->SetTemperature(temperatureAt(z));
        }
        mounted.Profile = dynamic_cast<TProfile*>(mounted.Tower->Profile);
        return mounted;
    }
};

TEST_F(TTowerProfileRunTest, TheModelRunsFromATowerAndOnlyItsSourceWritesTheModelsResidual)
{
    // Two unstable afternoons side by side, the east tower's 4 m anemometer reading 5 cm/s high; the
    // model reads the west tower, which fits before the east one at every step.
    const TMountedTower west = Mount(TPoint{150, 300}, 0.35, -0.2, 0.03, 18.0);
    const TMountedTower east = Mount(TPoint{450, 300}, 0.5, -0.1, 0.1, 22.0);
    east.Anemometers[2]->SetSpeed(east.Anemometers[2]->WindSpeed + 0.05);
    ASSERT_NE(west.Profile, nullptr);
    ASSERT_NE(east.Profile, nullptr);
    ASSERT_EQ(west.Profile->Mode, ProfileMode::FullFit);
    ASSERT_EQ(east.Profile->Mode, ProfileMode::FullFit);
    TMOSurfaceLayerModel& model = Model();
    model.SetAutoParameterSources(false);
    model.SetUStarSource(SourceCode(TUStarSource::SpeedProfile));
    model.SetZoSource(SourceCode(TZoSource::SpeedProfile));
    model.SetStabilitySource(SourceCode(TStabilitySource::SpeedProfile));
    model.SetSpeedProfile(west.Profile);
    ASSERT_EQ(model.GetSpeedProfile(), west.Profile);

    auto* steps = new TStepCounter(Project.get(), 2);
    DataSourcesScope scope(*steps);
    Project->Clock->Run();

    ASSERT_EQ(Project->Clock->StepCount, 2);
    for (const TMountedTower* tower : {&west, &east}) {
        EXPECT_TRUE(tower->Profile->ResultsOK);
        EXPECT_TRUE(tower->Profile->Valid);
    }
    // The exact profiles are fitted back within the grid's resolution (the last pass steps 5e-7).
    EXPECT_NEAR(west.Profile->UStar, 0.35, 2e-5);
    EXPECT_NEAR(west.Profile->TStar, -0.2, 2e-5);
    EXPECT_NEAR(west.Profile->MOLength / west.MOLength, 1.0, 1e-3);
    EXPECT_NEAR(west.Profile->Zo, 0.03, 2e-5);
    EXPECT_NEAR(east.Profile->UStar, 0.5, 0.02);

    ASSERT_TRUE(model.IsValid());
    EXPECT_EQ(model.UStar, west.Profile->UStar);
    EXPECT_EQ(model.MOLength, west.Profile->MOLength);
    // Each profile fills its own residual; the model's is its source's, not the last tower's to fit.
    EXPECT_NE(east.Profile->Residual, west.Profile->Residual);
    EXPECT_EQ(model.Residual, west.Profile->Residual);
    EXPECT_EQ(Session().Program.LastErrorCode, 0);
}
