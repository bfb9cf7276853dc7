// The project's inputs of the LS algebra engine: the enabled point sources in the order of their list,
// with their group numbers, and the groups' detected flags and names; the engine solving a group of real
// point sources, and an area source with an unknown background from real LS concentration sensors, with
// the prediction reaching a sensor in Unknown mode and the background sensor.
#include "dispersion/TLSAlgebraProjectInputs.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/LSAlgebraTestDoubles.h"
#include "dispersion/TForwardLSModel.h"
#include "project/TClock.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TPointSource.h"
#include "dispersion/TPointSourceGroup.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TProjectStream.h"
#include "project/TSession.h"
#include "sensors/SensorFixtures.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"
#include "project/TracerIndices.h"

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// Doubles for the sensor and the background, the project's own groups.
class TGroupForwardingInputs : public TLSTestInputs
{
public:
    explicit TGroupForwardingInputs(TLSAlgebraProjectInputs& project) : Project(project) {}
    void SetGroupDetected(int group, int t, bool detected) override { Project.SetGroupDetected(group, t, detected); }
    TLSAlgebraProjectInputs& Project;
};

class TLSAlgebraProjectInputsTest : public ProjectFixture
{
protected:
    TPointSource* Source(uint8_t unknown, int group, int x)
    {
        auto* s = new TPointSource(Project.get(), TPoint{x, 100}, unknown);
        s->AddTracer(CH4, 4, 1, 1.0); // 1 kg/s
        s->SetGroupIndex(group);
        return s;
    }
};

TEST_F(TLSAlgebraProjectInputsTest, EnabledPointSourcesArriveInTheirListOrder)
{
    TPointSource* a = Source(1, 3, 100);
    TPointSource* off = Source(0, 0, 150);
    TPointSource* b = Source(0, 0, 200);
    off->SetEnabled(false);
    TLSAlgebraProjectInputs inputs(Project.get());
    const std::vector<TLSAlgebraSource*> sources = inputs.GetPointSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->GetDisplayName(), a->Name);
    EXPECT_EQ(sources[1]->GetDisplayName(), b->Name);
    EXPECT_TRUE(sources[0]->IsRateUnknown());
    EXPECT_EQ(sources[0]->GetGroupIndex(), 3);
    EXPECT_EQ(sources[1]->GetGroupIndex(), 0);
    sources[1]->SetGroupRate(4, 0.25);
    EXPECT_EQ(b->GetGroupSolution(4), 0.25);
    inputs.SetGroupDetected(3, CH4, true);
    EXPECT_TRUE(TPointSourceGroup::Find(3)->IsDetected(CH4));
    EXPECT_TRUE(a->IsDetected(CH4));
    EXPECT_EQ(inputs.GetGroupDisplayName(3), "Point Source Group 3");
}

// Ratios 2, 4, 3 s/m^3 for members A, the given Vent (1 kg/s) and member B; C = 14 = 4 x 1 + (2 + 3) Q
// gives Q = 2 kg/s for each member, 4 kg/s for the group, and no spread over equal groups.
TEST_F(TLSAlgebraProjectInputsTest, TheEngineSolvesAGroupOfRealPointSources)
{
    TPointSource* a = Source(1, 3, 100);
    TPointSource* vent = Source(0, 0, 150);
    TPointSource* b = Source(1, 3, 200);
    TLSAlgebraProjectInputs project(Project.get());
    TLSTestBackground background{{CH4}};
    TLSTestSensor sensor({CH4}, false);
    sensor.Measured[CH4] = 14.0;
    sensor.Records[0].Point = {Flat(2.0), Flat(4.0), Flat(3.0)};
    auto inputs = std::make_unique<TGroupForwardingInputs>(project);
    inputs->Background = &background;
    inputs->PointSources = project.GetPointSources();
    inputs->Sensors = {&sensor};
    // The forward model is valid once it has run in a step (with no LS sensor it tracks nothing), so the
    // engine is not held up.
    TConcentrationField* field = Project->Atmosphere->ConcentrationField;
    ASSERT_NE(field->ForwardModel, nullptr);
    EXPECT_FALSE(field->ForwardModel->IsValid());
    Project->Atmosphere->SurfaceLayerModel->Calculate(0.0f);
    Project->Clock->PassEventsOn = true;
    field->ForwardModel->Calculate(0.0f);
    Project->Clock->PassEventsOn = false;
    EXPECT_TRUE(field->ForwardModel->IsValid());
    auto* engine = new TLSAlgebraEngine(Project.get());
    engine->SetInputs(std::move(inputs));
    engine->Classify();
    engine->Calculate(0.0f);

    ASSERT_EQ(engine->GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_NEAR(a->GetEmissionRate(CH4), 2.0, 1e-12);
    EXPECT_NEAR(b->GetEmissionRate(CH4), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(vent->GetEmissionRate(CH4), 1.0);
    EXPECT_NEAR(TPointSourceGroup::Find(3)->GetGroupRate(CH4), 4.0, 1e-12);
    EXPECT_TRUE(a->IsRateValid(CH4) && b->IsRateValid(CH4));
    EXPECT_TRUE(a->IsDetected(CH4) && b->IsDetected(CH4));
    EXPECT_NEAR(a->GetGroupSolution(7), 2.0, 1e-12);
    EXPECT_EQ(a->GetRateStdDev(CH4), 0.0);
}

// The project's objects with a wind model that gives a fixed speed: the engine's tables are in s/m once
// divided by it.
class TFixedWindInputs : public TLSAlgebraProjectInputs
{
public:
    TFixedWindInputs(TProject* project, double speed) : TLSAlgebraProjectInputs(project), Speed(speed) {}
    bool IsWindModelValid() const override { return true; }
    double GetWindSpeed(double) const override { return Speed; }
    double Speed;
};

class TLSAlgebraRealObjectsTest : public SensorFixture
{
protected:
    static constexpr double U = 2.0;
    static constexpr uint32_t Olive = 0x008080;

    void SetUp() override
    {
        SensorFixture::SetUp();
        // An area source of unknown CH4 rate, drawn before the sensors so that their tables hold it.
        Project->SetDrawingColor(TProjectStream::ColorFromFile(Olive));
        Project->ColorMode = ColorClass::Source;
        new TRectangle(Project.get(), nullptr, 200, 150, 100, 100);
        ASSERT_EQ(TSourceColor::EnabledSources().size(), 1u);
        Area = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().front());
        ASSERT_NE(Area, nullptr);
        Area->AddSpecies(CH4, 1, 0.0, 1, 0);
        Area->SetGivenMode(1);
    }
    // A sensor of CH4 on its own tower whose record 0 has the coefficient (s/m; U times it in the table).
    TLSConcentrationSensor* Sensor(uint8_t mode, double coefficient, double concentration, int x)
    {
        TLSConcentrationSensor* s = NewSensor(NewTower(TPoint{x, 300})->GetPlatform(), mode);
        s->AddSpecies(CH4, 1, 0.0, 4); // ug/m^3
        if (mode == 0)
            s->SetConcentration(CH4, concentration);
        TConcentrationData* record = s->GetRecord(0);
        EXPECT_EQ(record->AreaSourceRatios.size(), 1u);
        record->AreaSourceRatios.assign(1, Flat(coefficient * U));
        return s;
    }
    TLSAlgebraEngine& Engine()
    {
        auto* engine = dynamic_cast<TLSAlgebraEngine*>(Concentration().AlgebraEngine);
        EXPECT_NE(engine, nullptr);
        return *engine;
    }
    // The engine runs once the backward model's tables count as current.
    void Run()
    {
        Engine().SetInputs(std::make_unique<TFixedWindInputs>(Project.get(), U));
        ASSERT_NE(Concentration().BackwardModel, nullptr);
        Concentration().BackwardModel->SetValid(true);
        Engine().Classify();
        Engine().Calculate(0.0f);
    }

    TSourceColor* Area = nullptr;
};

// Coefficients 10, 20, 30 s/m for the one unknown area source and an unknown background; exact data
// C = 10 Q + B with Q = 1e-6 kg m^-2 s^-1 and B = 2e-6 kg/m^3: 1.2e-5, 2.2e-5 and 3.2e-5 kg/m^3. The normal
// equations [[1400, 60], [60, 3]] (Q, B) = [1400e-6 + 120e-6 ... ] give back Q and B exactly; every group
// holds the same table, so every deviation is 0. The sensor in Unknown mode, coefficient 25 s/m, reads
// 25 x 1e-6 + 2e-6 = 2.7e-5 kg/m^3 = 27,000 ug/m^3.
TEST_F(TLSAlgebraRealObjectsTest, TheEngineSolvesRealSensorsAndPredictsTheSensorInUnknownMode)
{
    Sensor(0, 10.0, 1.2e-5, 100);
    Sensor(0, 20.0, 2.2e-5, 200);
    Sensor(0, 30.0, 3.2e-5, 300);
    TLSConcentrationSensor* predicted = Sensor(1, 25.0, 0.0, 400);
    Background().SetSpeciesUnknown(CH4, true);
    ASSERT_TRUE(Background().MeasuresSpecies(CH4));
    Run();

    ASSERT_EQ(Engine().GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_EQ(Engine().GetSystemState(CH4), LSSystemState::Overdetermined);
    EXPECT_EQ(Engine().GetCounts(CH4).MeasuringSensors, 3);
    EXPECT_EQ(Engine().GetCounts(CH4).UnknownSensors, 1);
    EXPECT_TRUE(Engine().IsValid());
    EXPECT_NEAR(Area->GetEmissionRate(CH4), 1e-6, 1e-18);
    EXPECT_EQ(Area->GetEmissionRateStdDev(CH4), 0.0);
    EXPECT_TRUE(Area->Tracers[CH4].RateValid);
    EXPECT_TRUE(Area->Tracers[CH4].Detected);
    EXPECT_NEAR(Area->GroupSolutions[9], 1e-6, 1e-18);
    // The background lands in the background sensor's record 0.
    EXPECT_NEAR(Background().GetConcentration(CH4), 2e-6, 1e-18);
    EXPECT_NEAR(Background().GetRecord(0)->Samples[3], 2e-6, 1e-18);
    // The prediction, in the sensor's record and on its channel once a step has completed.
    EXPECT_NEAR(predicted->GetRecord(0)->Concentration[CH4], 2.7e-5, 1e-17);
    EXPECT_EQ(predicted->GetRecord(0)->StandardDeviation[CH4], 0.0);
    Session().Project.StepCompleted = true;
    TDataChannel* channel = predicted->GetDataBus().GetChannel(4 * CH4 + 1);
    const double shown = ParseNumber(predicted->GetChannelText(channel, nullptr)).value_or(-1.0);
    EXPECT_NEAR(shown, 27000.0, 1e-6);
}

// A record made for other sources than the project's now holds no entry for the area source: it is never
// read past its end; the tracer is inconsistent and the record is left not calculated for the models to
// fill again.
TEST_F(TLSAlgebraRealObjectsTest, ARecordWithoutAnEntryForTheSourceIsNeverReadPastItsEnd)
{
    Sensor(0, 10.0, 1.2e-5, 100);
    TLSConcentrationSensor* shortTable = Sensor(0, 20.0, 2.2e-5, 200);
    TLSConcentrationSensor* predicted = Sensor(1, 25.0, 0.0, 400);
    Run();
    ASSERT_EQ(Engine().GetSolutionState(CH4), TLSAlgebraEngine::Solved);

    // The prediction's table loses its entry: that record stays not calculated, the rate is still solved.
    predicted->GetRecord(0)->AreaSourceRatios.clear();
    predicted->GetRecord(0)->Calculated = true;
    predicted->GetRecord(0)->Concentration[CH4] = 0.0;
    Run();
    EXPECT_EQ(Engine().GetSolutionState(CH4), TLSAlgebraEngine::Solved);
    EXPECT_FALSE(predicted->GetRecord(0)->Calculated);
    EXPECT_EQ(predicted->GetRecord(0)->Concentration[CH4], 0.0);

    // A measuring sensor's table without it: inconsistent, the unknown rate cleared.
    shortTable->GetRecord(0)->AreaSourceRatios.clear();
    Run();
    EXPECT_EQ(Engine().GetSolutionState(CH4), TLSAlgebraEngine::Inconsistent);
    EXPECT_EQ(Area->GetEmissionRate(CH4), 0.0);
    EXPECT_FALSE(Area->Tracers[CH4].RateValid);
}

} // namespace
} // namespace vortisan::test
