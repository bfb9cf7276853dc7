// Signal generators: the values of a run from the default equation, repetitions, a rejected equation,
// the end of a fileless run, the equation test and graph over awkward domains, damaged counts, and the
// record in the current file format.
#include "DeviceFixtures.h"

#include "devices/TSignalGenerator.h"
#include "mapobjects/RecordRoundTrip.h"
#include "project/TDataSources.h"

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

class TSignalGeneratorTest : public DeviceFixture
{
protected:
    // A generator whose three channels feed a receiver, which records every value it is sent.
    TSignalGenerator* MakeGenerator()
    {
        auto* generator = new TSignalGenerator(Project.get(), TPoint{100, 100});
        Receiver = MakeReceiver(3);
        for (int i = 0; i < 3; ++i)
            generator->GetDataBus().GetChannel(i)->ConnectTo(Receiver->GetDataBus().GetChannel(i));
        return generator;
    }
    // The values that reached the receiver's input, in order.
    std::vector<std::string> Received(const std::string& label) const
    {
        std::vector<std::string> values;
        for (const auto& [input, value] : Receiver->Received)
            if (input == label)
                values.push_back(value);
        return values;
    }
    TProbe* Receiver = nullptr;
};

// y = 1 + 2x - 3x^2 + 4 sin(2 pi x), worked by hand:
//   x = 0:   1 + 0 - 0 + 0 = 1
//   x = 0.2: 1 + 0.4 - 0.12 + 4 sin(0.4 pi) = 1.28 + 4 * 0.95105651629515 = 5.08422606518061 (15 digits)
//   x = 0.5: 1 + 1 - 0.75 + 4 sin(pi) = 1.25 (sin(pi) is 1.2e-16 in doubles, below the 15th digit)
TEST_F(TSignalGeneratorTest, DefaultsRunElevenStepsOverZeroToOneAndThenTheFilelessRunEnds)
{
    TSignalGenerator* generator = MakeGenerator();
    EXPECT_TRUE(CurrentDataSources().SignalGeneratorPresent());
    EXPECT_TRUE(CurrentDataSources().AnyGeneratorRunning());
    Run();
    EXPECT_EQ(Steps(), 11);
    const std::vector<std::string> y = Received("In 3");
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y[0], "1");
    EXPECT_EQ(y[2], "5.08422606518061");
    EXPECT_EQ(y[5], "1.25");
    const std::vector<std::string> x = Received("In 2");
    EXPECT_EQ(x.front(), "0");
    EXPECT_EQ(x.back(), "1");
    EXPECT_EQ(Received("In 1").back(), "10");
    EXPECT_FALSE(generator->Finished) << "the completed run makes it ready for the next one";
    EXPECT_EQ(generator->StepIndex, 0);
}

TEST_F(TSignalGeneratorTest, ThreeRepetitionsGiveThirtyThreeStepsOfTheSameElevenValues)
{
    TSignalGenerator* generator = MakeGenerator();
    generator->SetRepetitionCount(3);
    Run();
    EXPECT_EQ(Steps(), 33);
    const std::vector<std::string> x = Received("In 2");
    ASSERT_EQ(x.size(), 33u);
    EXPECT_EQ(x[11], "0");
    EXPECT_EQ(x[21], "1");
    EXPECT_EQ(x[32], "1");
    EXPECT_EQ(Received("In 1").back(), "32");
}

TEST_F(TSignalGeneratorTest, ARejectedEquationOutputsTheMissingValueWhileIndexAndXCountOn)
{
    TSignalGenerator* generator = MakeGenerator();
    generator->SetEquation("2 * (x +");
    generator->SetPointCount(3);
    Run();
    EXPECT_EQ(Received("In 3"), (std::vector<std::string>{"-9999", "-9999", "-9999"}));
    EXPECT_EQ(Received("In 1"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Received("In 2"), (std::vector<std::string>{"0", "0.1", "0.2"}));
    EXPECT_FALSE(generator->ErrorMessage.empty());
    EXPECT_NE(generator->ParserErrorCode, TSignalGenerator::NoParserError);
}

TEST_F(TSignalGeneratorTest, AStoppedRunLeavesItFinishedUntilTheNextRunStarts)
{
    TSignalGenerator* generator = MakeGenerator();
    Project->RunOrStep(true);
    EXPECT_TRUE(View.IsRunPanelVisible(TRunPanel::StepDisplay));
    Project->StopSimulation();
    EXPECT_TRUE(generator->Finished);
    EXPECT_FALSE(CurrentDataSources().AnyGeneratorRunning());
    EXPECT_FALSE(View.IsRunPanelVisible(TRunPanel::StepDisplay));
    // A new point count clears it, as a new run does.
    generator->SetPointCount(4);
    EXPECT_FALSE(generator->Finished);
}

// The test refuses what it cannot finish, and ends where adding the increment to x would stall:
// at 1e20 one step of 1 is below the spacing of doubles (16384), so x + 1 == x.
TEST_F(TSignalGeneratorTest, TheEquationTestRefusesEndlessDomainsAndEndsWhereXStalls)
{
    TSignalGenerator* generator = MakeGenerator();
    struct Case
    {
        double Start, Increment, End;
        bool Expected;
    } cases[] = {
        {0.0, 0.0, 1.0, false}, // no increment
        {0.0, -0.1, 1.0, false}, // going backwards
        {0.0, 1e-7, 1.0, false}, // exactly 10,000,000 points
        {0.0, 0.1, 1.0, true},
        {1e20, 1.0, 1e20 + 1e6, true}, // x + 1 == x all the way: ends by the count
    };
    for (const Case& c : cases)
        EXPECT_EQ(generator->CheckSignalEquation("x^2", c.Start, c.Increment, c.End), c.Expected) << c.Start;
    EXPECT_FALSE(generator->CheckSignalEquation("sin(", 0.0, 0.1, 1.0));
    EXPECT_FALSE(generator->ErrorMessage.empty());
    // The generator's own equation is back on the parser.
    Run();
    EXPECT_EQ(Received("In 3").front(), "1");
}

TEST_F(TSignalGeneratorTest, TheGraphPlacesRepetitionsSideBySideAndCapsThemAll)
{
    TSignalGenerator* generator = MakeGenerator();
    // x = 0, 0.5, 1 twice; the second repetition is shifted by the domain's width (1).
    const auto points = generator->PlotSignalEquation("2 * x", true, 2, 0.5, 1.0, 0.0);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_DOUBLE_EQ(points[4].first, 1.5);
    EXPECT_DOUBLE_EQ(points[4].second, 1.0);
    EXPECT_TRUE(generator->PlotSignalEquation("x", true, 1, 0.0, 1.0, 0.0).empty());
    // The shift is the width of the domain drawn (2 to 4), not of the one stored (0 to 1):
    // x = 2, 3, 4, then 2 + 2, 3 + 2, 4 + 2.
    const auto shifted = generator->PlotSignalEquation("x", true, 2, 1.0, 4.0, 2.0);
    ASSERT_EQ(shifted.size(), 6u);
    EXPECT_DOUBLE_EQ(shifted[3].first, 4.0);
    EXPECT_DOUBLE_EQ(shifted[5].first, 6.0);
    // A million repetitions of 11 points are cut at the cap over all of them.
    EXPECT_EQ(generator->PlotSignalEquation("x", true, 1'000'000, 0.1, 1.0, 0.0).size(),
              static_cast<std::size_t>(TSignalGenerator::MaxPlotPoints));
    // A stalling x would never reach the end: the graph stops at its cap.
    EXPECT_EQ(generator->PlotSignalEquation("x", false, 5, 1.0, 1e20 + 1e7, 1e20).size(),
              static_cast<std::size_t>(TSignalGenerator::MaxPlotPoints));
}

TEST_F(TSignalGeneratorTest, ARecordSurvivesAndAStoredPointCountOfZeroRunsAsOne)
{
    TSignalGenerator* generator = MakeGenerator();
    generator->SetEquation("  3 * x ");
    generator->SetStart(2.0);
    generator->SetRepetitionCount(2);
    generator->PointCount = 0; // as a damaged file gives it
    bool ok = false;
    auto* copy = RoundTrip<TSignalGenerator>(Project.get(), *generator, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->Equation, "3 * x");
    EXPECT_EQ(copy->Start, 2.0);
    EXPECT_EQ(copy->RepetitionCount, 2);
    EXPECT_EQ(copy->PointCount, 1);
    EXPECT_EQ(copy->GetOutputChannel()->Label, "Output signal ");
    generator->SetEnabled(false);
    Run();
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(copy->ValueText, "6");
}

TEST_F(TSignalGeneratorTest, TinyDomainChangesAreIgnored)
{
    TSignalGenerator* generator = MakeGenerator();
    generator->SetStart(1e-21);
    EXPECT_EQ(generator->Start, 0.0);
    generator->SetStart(1e-19);
    EXPECT_EQ(generator->Start, 1e-19);
    EXPECT_EQ(generator->GetChannelText(Receiver->GetDataBus().GetChannel(0), nullptr), "-9999");
}

} // namespace
} // namespace vortisan::test
