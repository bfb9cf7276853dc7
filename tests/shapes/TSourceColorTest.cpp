// Area sources: emission rates per species in their display units, the channels' texts, the given and
// unknown lists, the "Enabled" channel and the record.
#include "ShapeFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TSensorInterfaces.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/TObjectList.h"
#include "project/TracerIndices.h"
#include "shapes/TRectangle.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vortisan::test;

class TSourceColorTest : public ShapeFixture
{
protected:
    void SetUp() override
    {
        ShapeFixture::SetUp();
        SetScale(0.5);
        Paint(Olive);
        Shape = new TRectangle(Project.get(), nullptr, 200, 150, 100, 100); // 5,000 pixels, 1,250 m^2
        Source = SourceOf(Olive);
        ASSERT_NE(Source, nullptr);
    }
    std::string Text(int channel) { return Source->GetChannelText(Source->GetDataBus().GetChannel(channel), nullptr); }
    std::string Shown(int channel) { return Source->GetChannelTextDefault(Source->GetDataBus().GetChannel(channel)); }
    TRectangle* Shape = nullptr;
    TSourceColor* Source = nullptr;
};

TEST_F(TSourceColorTest, ANewSourceEmitsTheDefaultTracerWithTheDefaultUnits)
{
    EXPECT_TRUE(Source->EmitsSpecies(0));
    EXPECT_EQ(Source->ActiveSpeciesCount, 1);
    EXPECT_EQ(Source->GetDataBus().Count(), 315);
    EXPECT_EQ(Source->GetDataBus().GetChannel(0)->Label, "Tracer Emission Rate (ug/m^2/s)");
    EXPECT_EQ(Source->GetDataBus().GetChannel(312)->Label, "Area (m^2)");
    EXPECT_EQ(Source->GetDataBus().GetChannel(313)->Label, "Fraction covered by touchdowns");
    EXPECT_EQ(Source->GetDataBus().GetChannel(314)->Label, "Enabled");
    EXPECT_EQ(Source->GetListName(), "Olive Area Source (Tracer)");
    // A given source with a rate of zero is warned about.
    TStringList warnings;
    Source->AppendWarningMessages(warnings);
    ASSERT_EQ(warnings.Count(), 1u);
    EXPECT_EQ(warnings.Text(0), "Olive Area Source: specified emission rate is zero.");
}

TEST_F(TSourceColorTest, RatesConvertByTheUnitsOfEachSpecies)
{
    // Adding CH4 removes the default tracer; N2O comes beside it.
    Source->AddSpecies(CH4, 1, 5.0, 1, 2); // 5 ug/m^2/s = 5e-9 kg m^-2 s^-1
    Source->AddSpecies(N2O, 3, 36.0, 3, 3); // 36 g/Ha/hr = 0.036 kg / 1e4 m^2 / 3600 s = 1e-9
    EXPECT_FALSE(Source->EmitsSpecies(0));
    EXPECT_EQ(Source->ActiveSpeciesCount, 2);
    EXPECT_EQ(Source->GetListName(), "Olive Area Source (CH4, N2O)");
    EXPECT_NEAR(Source->GetEmissionRate(CH4), 5e-9, 1e-22);
    EXPECT_NEAR(Source->GetEmissionRate(N2O), 1e-9, 1e-22);
    EXPECT_EQ(Source->GetDataBus().GetChannel(6 * N2O)->Label, "N2O Emission Rate (g/Ha/hr.)");
    EXPECT_EQ(Source->GetDataBus().GetChannel(6 * N2O + 4)->Label, "N2O Area-integrated Emission Rate (g/hr.)");
    // Changing a unit keeps the stored rate: 5 ug/m^2/s is 18 mg/m^2/hr.
    Source->SetMassUnits(CH4, 2);
    Source->SetTimeUnits(CH4, 3);
    EXPECT_NEAR(Source->GetEmissionRateInUnits(CH4), 18.0, 1e-9);
    EXPECT_EQ(Source->RateUnitText(CH4), "mg/m^2/hr.");
    EXPECT_FALSE(Source->WarningCodes.Has(TSourceColor::ZeroRateWarning));
    // The area-integrated rate waits for the area: 1e-9 kg/m^2/s x 1,250 m^2 = 1.25e-6 kg/s = 4.5 g/hr.
    EXPECT_EQ(Text(6 * N2O + 4), "T.B.D.");
    EXPECT_EQ(Text(312), "T.B.D.");
    Source->MeasureAreas();
    EXPECT_NEAR(Source->GetAreaIntegratedRateInUnits(N2O), 4.5, 1e-9);
    EXPECT_EQ(Text(312), "1250");
    // A rate of zero has no relative deviation.
    Source->SetEmissionRateInUnits(CH4, 0.0);
    EXPECT_EQ(Text(6 * CH4 + 3), "U.D.");
    EXPECT_EQ(Shown(6 * CH4 + 3), "U.D.");
    // The fraction reads -9999 while no pixel belongs to the source... here 5,000 do.
    Source->TouchedPixels = 1000;
    EXPECT_EQ(Shown(313), "0.200");
}

TEST_F(TSourceColorTest, TheBackgroundSensorMeasuresTheGasesTheAreaSourcesEmit)
{
    const auto* background =
        dynamic_cast<const TConcentrationReadout*>(Project->Atmosphere->ConcentrationField->BackgroundSensor);
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->MeasuresSpecies(0)) << "the source's default tracer";
    Source->AddSpecies(CH4, 1, 5.0, 1, 2);
    EXPECT_TRUE(background->MeasuresSpecies(CH4));
    EXPECT_FALSE(background->MeasuresSpecies(0)) << "the tracer is emitted by nobody now";
    Source->AddSpecies(N2O, 1, 5.0, 1, 2);
    Source->RemoveSpecies(CH4);
    EXPECT_FALSE(background->MeasuresSpecies(CH4));
    EXPECT_TRUE(background->MeasuresSpecies(N2O));
}

TEST_F(TSourceColorTest, AnUnknownSourceIsReadOnlyOnceTheEngineSolvedIt)
{
    Source->AddSpecies(CH4, 1, 5.0, 1, 2);
    Shape->SetGivenMode(1);
    EXPECT_EQ(Source->GivenMode, 1);
    EXPECT_EQ(TSourceColor::CountUnknownSources(CH4), 1);
    EXPECT_EQ(TSourceColor::CountKnownSources(CH4), 0);
    EXPECT_EQ(TSourceColor::GetUnknownSource(CH4, 0), Source);
    EXPECT_FALSE(Source->WarningCodes.Has(TSourceColor::ZeroRateWarning)) << "an unknown rate is not zero";
    for (TSourceColorTracer& entry : Source->Tracers)
        entry.RateValid = false;
    EXPECT_EQ(Text(6 * CH4), "-9999");
    Source->SetRateCalculated(CH4, true);
    EXPECT_EQ(Text(6 * CH4), "5") << "the plain number text, in ug/m^2/s";
    // Enabling or disabling clears every solution.
    Source->SetEnabled(false);
    EXPECT_TRUE(TSourceColor::EnabledSources().empty());
    Source->SetEnabled(true);
    EXPECT_EQ(Text(6 * CH4), "-9999");
}

// After a run, an unknown source is said to be seen by no sensor only when the algebra engine looked at
// what its sensors see; a solution refused before that points to the engine, which says why.
TEST_F(TSourceColorTest, AnUnknownSourceIsSaidUnseenOnlyWhenTheEngineLookedForIt)
{
    Source->AddSpecies(CH4, 1, 5.0, 1, 2);
    Shape->SetGivenMode(1);
    auto* engine = dynamic_cast<TLSAlgebraEngine*>(FindMapObjectOfKind(TKind::LSAlgebraEngine));
    ASSERT_NE(engine, nullptr);
    engine->Tracers[CH4].SolutionStatus = TLSAlgebraEngine::Inconsistent;
    Session().Project.SimulationDone = true;
    const auto last = [this] {
        TStringList list;
        Source->WriteSummary(list);
        return list.Text(list.Count() - 4);
    };
    EXPECT_EQ(last(), " Solution inconsistent; see LS Algebra Engine");
    engine->Tracers[CH4].CoverageChecked = true;
    EXPECT_EQ(last(), "      Source not detected by any CH4 sensors.");
    Session().Project.SimulationDone = false;
}

// A rate the engine solved while its fit left a reading far off: the source's panel says so under the
// rate, in the engine's words, as it says that a solution is inconsistent.
TEST_F(TSourceColorTest, AnUnknownSourcesPanelSaysWhichReadingItsFitLeftFarOff)
{
    Source->AddSpecies(CH4, 1, 5.0, 1, 2);
    Shape->SetGivenMode(1);
    auto* engine = dynamic_cast<TLSAlgebraEngine*>(FindMapObjectOfKind(TKind::LSAlgebraEngine));
    ASSERT_NE(engine, nullptr);
    TLSAlgebraTracer& tracer = engine->Tracers[CH4];
    tracer.SolutionStatus = TLSAlgebraEngine::Solved;
    tracer.CoverageChecked = true;
    Source->SetDetected(CH4, true);
    Session().Project.SimulationDone = true;
    const auto lines = [this] {
        TStringList list;
        Source->WriteSummary(list);
        std::vector<std::string> texts;
        for (const TTextLine& line : list)
            texts.push_back(line.Text);
        return texts;
    };
    const std::string shown = " Upwind reads 1.20e3 ug/m^3 above the fit, far outside the models' scatter: the given "
                              "background or that sensor does not fit; see LS Algebra Engine";
    const std::vector<std::string> before = lines();
    EXPECT_EQ(std::find(before.begin(), before.end(), shown), before.end()) << "a fit that explains every reading";
    tracer.Misfit = "Upwind reads 1.20e3 ug/m^3 above the fit, far outside the models' scatter";
    tracer.MisfitCause = "the given background or that sensor does not fit";
    const std::vector<std::string> after = lines();
    const auto at = std::find(after.begin(), after.end(), shown);
    ASSERT_NE(at, after.end()) << ::testing::PrintToString(after);
    const auto rate = std::find_if(after.begin(), after.end(),
                                   [](const std::string& line) { return line.find("Emission Rate") != std::string::npos; });
    EXPECT_LT(rate, at) << "under the rate: " << ::testing::PrintToString(after);
    Session().Project.SimulationDone = false;
}

TEST_F(TSourceColorTest, TheEnabledChannelTakesNumbersAndTheWordsTrueAndFalse)
{
    TDataChannel* enabled = Source->GetEnabledChannel();
    struct Case
    {
        const char* Text;
        bool Accepted;
        bool Enabled;
    };
    const Case cases[] = {{"false", true, false}, {"true", true, true},  {"0", true, false},
                          {"TRUE", true, true},   {"1e-9", true, false}, {"2", true, true},
                          {"F", true, false},     {"1", true, true},     {"yes", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Source->WriteChannel(enabled, c.Text), c.Accepted) << c.Text;
        EXPECT_EQ(Source->Enabled, c.Enabled) << c.Text;
    }
}

TEST_F(TSourceColorTest, TheSourceSurvivesSaveAndOpenWithItsSpecies)
{
    Source->AddSpecies(CH4, 2, 7.0, 4, 3);
    Source->SetEmissionRateStdDev(CH4, 2e-10);
    Source->SetDetected(CH4, true);
    bool loadOK = false;
    const std::string bytes = vortisan::test::WriteRecord(Project.get(), *Source);
    std::unique_ptr<TSourceColor> copy(vortisan::test::ReadRecord<TSourceColor>(Project.get(), bytes, loadOK));
    ASSERT_TRUE(loadOK);
    EXPECT_TRUE(copy->EmitsSpecies(CH4));
    EXPECT_FALSE(copy->EmitsSpecies(0));
    EXPECT_EQ(copy->ActiveSpeciesCount, 1);
    EXPECT_DOUBLE_EQ(copy->GetEmissionRate(CH4), Source->GetEmissionRate(CH4));
    EXPECT_DOUBLE_EQ(copy->GetEmissionRateStdDev(CH4), 2e-10);
    EXPECT_EQ(copy->Tracers, Source->Tracers) << "every species' settings and results";
    EXPECT_EQ(copy->RateUnitText(CH4), "mg/Ha/day");
    EXPECT_EQ(copy->Color, Olive);
    EXPECT_EQ(copy->GetDataBus().Count(), 315);
}

// The file keeps each species' on/off flags (active, rate found, detected) as a byte each; a byte other
// than 0 or 1 (a damaged or foreign file) is true, as it is for a single flag, and is written back as 1.
TEST_F(TSourceColorTest, FlagBytesOtherThanZeroOrOneReadAsTrue)
{
    Source->AddSpecies(CH4, 2, 7.0, 4, 3);
    Source->SetRateCalculated(CH4, true);
    Source->SetDetected(CH4, true);
    const std::string sound = vortisan::test::WriteRecord(Project.get(), *Source);
    std::string damaged = sound;
    for (int field = 0; field < 3; ++field) {
        // A short field: '*', the key (class ID x 200 + field), the length, one byte per species.
        const std::uint16_t key = TSourceColor::ClassID * 200 + field;
        const std::string header{'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8),
                                 static_cast<char>(TracerCount)};
        const std::size_t at = damaged.find(header);
        ASSERT_NE(at, std::string::npos) << "field " << field;
        ASSERT_EQ(damaged[at + header.size() + CH4], '\1') << "field " << field;
        damaged[at + header.size() + CH4] = static_cast<char>(117);
    }
    bool loadOK = false;
    std::unique_ptr<TSourceColor> copy(vortisan::test::ReadRecord<TSourceColor>(Project.get(), damaged, loadOK));
    ASSERT_TRUE(loadOK);
    EXPECT_TRUE(copy->EmitsSpecies(CH4));
    EXPECT_EQ(copy->ActiveSpeciesCount, 1);
    EXPECT_EQ(copy->GetListName(), Source->GetListName());
    EXPECT_EQ(vortisan::test::WriteRecord(Project.get(), *copy), sound);
}

} // namespace
