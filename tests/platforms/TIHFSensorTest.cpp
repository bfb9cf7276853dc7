// The integrated-horizontal-flux sensor: what a new one is, when its results count, its units, its
// copy, its section window and its file records.
#include "sensors/SensorFixtures.h"

#include "atmosphere/TAlgebraSolutionReadout.h"
#include "atmosphere/TWindField.h"
#include "platform/ResultWindowService.h"
#include "platform/TMessageQueue.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TSectionPlatform.h"
#include "project/TModel.h"
#include "project/TSession.h"
#include "sensors/TConcentrationSensor.h"

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// An algebra engine that has solved the given gases only.
class TSolvedGases : public TModel, public TAlgebraSolutionReadout
{
public:
    TSolvedGases(TProject* project, std::set<int> solved) : TModel(project, TPoint{0, 0}), Solved(std::move(solved))
    {
        Kind = 202;
        AddToProject(true);
    }
    bool HasSolution(int tracer) const override { return Solved.contains(tracer); }
    uint8_t GetSolutionState(int tracer) const override { return HasSolution(tracer) ? 3 : 0; }
    bool DetectionChecked(int tracer) const override { return HasSolution(tracer); }
    std::string MisfitText(int) const override { return {}; }
    std::string MisfitMessage(int) const override { return {}; }
    std::set<int> Solved;
};

class TIHFSensorTest : public SensorFixture
{
protected:
    TIHFSensor* NewFlux() { return new TIHFSensor(Project.get(), {100, 100}, {300, 100}); }
    static std::string Text(TIHFSensor* flux, int species)
    {
        return flux->GetChannelText(flux->GetDataBus().GetChannel(species), nullptr);
    }
    // The step's integration with the given gases solved.
    void Integrate(TIHFSensor* flux, std::set<int> solved)
    {
        auto* engine = new TSolvedGases(Project.get(), std::move(solved));
        TModel* former = Concentration().AlgebraEngine;
        Concentration().AlgebraEngine = engine;
        flux->IntegrateIHF();
        Concentration().AlgebraEngine = former;
        Delete(engine);
    }
    RecordingResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

TEST_F(TIHFSensorTest, ANewSensorHasItsGridHeightsUnitsAndConcentrationSensor)
{
    TIHFSensor* flux = NewFlux();
    EXPECT_EQ(flux->Name, "IHF Sensor 1");
    TSectionPlatform* platform = flux->GetPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->XSubdivisions, 40);
    EXPECT_EQ(platform->YSubdivisions, 30);
    EXPECT_DOUBLE_EQ(platform->StartHeight, 0.1);
    EXPECT_DOUBLE_EQ(platform->EndHeight, 11.7);
    ASSERT_NE(flux->GetSensor(), nullptr);
    EXPECT_EQ(platform->GetSensorCount(), 1);
    EXPECT_EQ(flux->GetDataBus().Count(), TracerCount);
    EXPECT_EQ(flux->GetDataBus().GetChannel(0)->Label, TracerNames()[0] + " IHF (kg/s)");
    EXPECT_EQ(flux->GetMassUnits(7), TIHFSensor::Kilograms);
    EXPECT_EQ(flux->GetTimeUnits(7), TIHFSensor::PerSecond);
}

// A gas measured but not solved reads "-9999"; one solved reads its flux until the grid changes.
TEST_F(TIHFSensorTest, OnlySolvedGasesHaveResultsAndAGridChangeDropsThem)
{
    TIHFSensor* flux = NewFlux();
    flux->AddSpecies(1);
    flux->AddSpecies(2);
    ASSERT_TRUE(flux->MeasuresSpecies(1));
    ASSERT_TRUE(flux->MeasuresSpecies(2));
    Integrate(flux, {1});
    EXPECT_TRUE(flux->IsResultValid(1));
    EXPECT_NE(Text(flux, 1), "-9999");
    EXPECT_EQ(Text(flux, 2), "-9999");
    EXPECT_TRUE(flux->Valid);
    flux->GetPlatform()->SetGridSize(20, 10);
    EXPECT_FALSE(flux->IsResultValid(1));
    EXPECT_EQ(Text(flux, 1), "-9999");
    Integrate(flux, {1});
    flux->GetPlatform()->SetEndHeightInUnits(20.0);
    EXPECT_FALSE(flux->IsResultValid(1)) << "a height change too";
}

// With both fields invalid pass 33 computes nothing and the sensor turns invalid.
TEST_F(TIHFSensorTest, WithoutAValidWindFieldAStepGivesNoResults)
{
    TIHFSensor* flux = NewFlux();
    flux->AddSpecies(0);
    Integrate(flux, {0});
    ASSERT_TRUE(flux->IsResultValid(0));
    Atmosphere().WindField->SetValid(false);
    flux->OnClockEvent(0.0f, 33);
    EXPECT_FALSE(flux->IsResultValid(0));
    EXPECT_FALSE(flux->Valid);
}

// "g" and "/hr.": 1000 g in a kg, 3600 s in an hour; the channel's label follows.
TEST_F(TIHFSensorTest, ChosenUnitsScaleTheFluxAndRenameTheChannel)
{
    TIHFSensor* flux = NewFlux();
    flux->AddSpecies(0);
    flux->SetMassUnits(0, 3);
    flux->SetTimeUnits(0, 3);
    EXPECT_EQ(flux->GetDataBus().GetChannel(0)->Label, TracerNames()[0] + " IHF (g/hr.)");
    Integrate(flux, {0});
    ASSERT_TRUE(flux->IsResultValid(0));
    EXPECT_DOUBLE_EQ(flux->GetIHF(0), flux->GetFlux(0) * 3.6e6);
}

TEST_F(TIHFSensorTest, ACtrlClickOpensTheSectionWindow)
{
    TIHFSensor* flux = NewFlux();
    Session().Project.SimulationDone = true;
    TMessage plain;
    flux->OnButtonUp(plain);
    EXPECT_TRUE(Windows.CallsOf("Create").empty());
    TMessage ctrl;
    ctrl.WParam = MK_CONTROL;
    flux->OnButtonUp(ctrl);
    ASSERT_EQ(Windows.CallsOf("Create").size(), 1u);
    EXPECT_EQ(Windows.CallsOf("Create")[0].WindowClass, "TContourPlotResultsForm");
    EXPECT_EQ(Windows.CallsOf("Create")[0].Owner, flux);
}

// A copy is a sensor of its own: the grid, heights, gases and units of the original, its own
// concentration sensor, and no results yet.
TEST_F(TIHFSensorTest, ACopyIsANewSensorWithTheOriginalsSettings)
{
    TIHFSensor* flux = NewFlux();
    flux->AddSpecies(5);
    flux->SetMassUnits(5, 2);
    flux->GetPlatform()->SetGridSize(12, 8);
    flux->GetPlatform()->SetStartHeightInUnits(0.5);
    Integrate(flux, {5});
    auto* copy = dynamic_cast<TIHFSensor*>(flux->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetSensor(), nullptr);
    EXPECT_NE(copy->GetSensor(), flux->GetSensor());
    EXPECT_EQ(copy->GetPlatform()->XSubdivisions, 12);
    EXPECT_EQ(copy->GetPlatform()->YSubdivisions, 8);
    EXPECT_DOUBLE_EQ(copy->GetPlatform()->StartHeight, 0.5);
    EXPECT_TRUE(copy->MeasuresSpecies(5));
    EXPECT_EQ(copy->GetMassUnits(5), 2);
    EXPECT_FALSE(copy->IsResultValid(5));
    EXPECT_EQ(Text(copy, 5), "-9999");
}

TEST_F(TIHFSensorTest, TheSensorSurvivesSaveAndOpen)
{
    TIHFSensor* flux = NewFlux();
    flux->AddSpecies(2);
    flux->SetTimeUnits(2, 4);
    Integrate(flux, {2});
    bool ok = false;
    auto* copy = Load<TIHFSensor>(Save(*flux), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->GetTimeUnits(2), 4);
    EXPECT_TRUE(copy->IsResultValid(2));
    EXPECT_DOUBLE_EQ(copy->GetIHF(2), flux->GetIHF(2));
    Project->LoadOK = true;
    copy->ResolveLinks();
    EXPECT_TRUE(Project->LoadOK);
    EXPECT_EQ(copy->GetSensor(), flux->GetSensor());
    copy->SensorId = 987654;
    copy->ResolveLinks();
    EXPECT_FALSE(Project->LoadOK) << "without its concentration sensor";
}

// The per-gas fields hold exactly 52 entries, and each unit is one of its table; a file with another
// count or an unknown unit is damaged.
TEST_F(TIHFSensorTest, PerGasFieldsOfAnotherLengthOrUnknownUnitsFailTheLoad)
{
    TIHFSensor* flux = NewFlux();
    const std::string saved = Save(*flux);
    // The mass units are 52 bytes of 4 after their one-byte length.
    const std::string units(TracerCount, '\x04');
    const std::size_t at = saved.find(units);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(static_cast<unsigned char>(saved[at - 1]), TracerCount);
    std::string shorter = saved;
    shorter[at - 1] = static_cast<char>(TracerCount - 1);
    shorter.erase(at, 1);
    std::string unknown = saved;
    unknown[at + 3] = static_cast<char>(99);
    for (const std::string* bytes : {&shorter, &unknown}) {
        bool ok = true;
        Load<TIHFSensor>(*bytes, ok);
        EXPECT_FALSE(ok);
    }
    bool ok = false;
    Load<TIHFSensor>(saved, ok);
    EXPECT_TRUE(ok) << "the record as saved";
}

} // namespace
} // namespace vortisan::test
