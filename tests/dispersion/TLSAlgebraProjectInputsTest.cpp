// The project's inputs of the LS algebra engine: the enabled point sources in the order of their list,
// with their group numbers, and the groups' detected flags and names; the engine solving a group of real
// point sources.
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

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

constexpr int CH4 = 1;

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

} // namespace
} // namespace vortisan::test
