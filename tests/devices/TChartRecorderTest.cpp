// Chart recorders: recording without a file, the series kept in the project after a completed run and
// dropped after a stopped one, values that are no numbers, the axis limits, the output file byte for
// byte, and the cap on the values a project file keeps.
#include "DeviceFixtures.h"

#include "devices/TChartRecorder.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/RecordRoundTrip.h"
#include "platform/ResultWindowService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vortisan::test {
namespace {

class TChartRecorderTest : public DeviceFixture
{
protected:
    // A generator of y = 2x over x = 0, 0.5, 1 feeding the recorder's first input (y) and second (x).
    TChartRecorder* MakeRecorder()
    {
        Generator = new TSignalGenerator(Project.get(), TPoint{50, 50});
        Generator->SetEquation("2 * x");
        Generator->SetIncrement(0.5);
        Generator->SetPointCount(3);
        auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
        Generator->GetOutputChannel()->ConnectTo(recorder->Input(0));
        Generator->GetXChannel()->ConnectTo(recorder->Input(1));
        return recorder;
    }
    TSignalGenerator* Generator = nullptr;
    RecordingResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

TEST_F(TChartRecorderTest, WithoutAFileItRecordsEveryStepAndHoldsNoError)
{
    TChartRecorder* recorder = MakeRecorder();
    EXPECT_FALSE(recorder->HasErrors());
    EXPECT_EQ(recorder->ConnectedInputs, 2);
    EXPECT_EQ(recorder->CurrentInput, 1) << "the input connected last is shown";
    Run();
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(recorder->Series(0), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(recorder->Series(1), (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(recorder->StoredCounts[0], 3);
    EXPECT_EQ(recorder->GetChannelText(recorder->Input(0), nullptr), "2");
    EXPECT_EQ(recorder->GetChannelText(recorder->Input(2), nullptr), " ");
}

TEST_F(TChartRecorderTest, SeriesSurviveReopeningAfterACompletedRunAndAreEmptyAfterAStop)
{
    TChartRecorder* recorder = MakeRecorder();
    Run();
    bool ok = false;
    auto* copy = RoundTrip<TChartRecorder>(Project.get(), *recorder, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->Series(0), recorder->Series(0));
    EXPECT_EQ(copy->Series(1), recorder->Series(1));
    EXPECT_EQ(copy->StoredCounts[1], 3);
    EXPECT_EQ(copy->AxisMaximum[4], 10.0);

    Project->RewindSimulation();
    Project->RunOrStep(true);
    EXPECT_EQ(recorder->Series(0).size(), 1u);
    Project->StopSimulation();
    EXPECT_TRUE(recorder->Series(0).empty());
    EXPECT_EQ(recorder->StoredCounts[0], 0);
}

TEST_F(TChartRecorderTest, AValueThatIsNoNumberIsNotRecorded)
{
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    auto* source = new TProbe(Project.get(), "Source", {TChannelSpec{ChannelMode::Output, "Reading", false}});
    source->GetDataBus().GetChannel(0)->ConnectTo(recorder->Input(0));
    recorder->OnRunEvent(RunEvent::Initialised, 0);
    for (const char* value : {"1.5", "N/A", "-2e3"}) {
        source->Value = value;
        recorder->OnClockEvent(0.0f, 35);
    }
    EXPECT_EQ(recorder->Series(0), (std::vector<double>{1.5, -2000.0}));
    EXPECT_EQ(recorder->StoredCounts[0], 2);
}

// 1e-16 is below half the spacing of doubles at 1 (2.2e-16): 1 + 1e-16 is 1 itself. 1e-14 is a change.
TEST_F(TChartRecorderTest, AxisLimitsChangeOnlyByAtLeastOneInTenToTheFifteen)
{
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    recorder->SetAxisMinimum(0, 1.0);
    recorder->SetAxisMinimum(0, 1.0 + 1e-16);
    EXPECT_EQ(recorder->GetAxisMinimum(0), 1.0);
    recorder->SetAxisMinimum(0, 1.0 + 1e-14);
    EXPECT_EQ(recorder->GetAxisMinimum(0), 1.0 + 1e-14);
    recorder->SetAxisMaximum(15, 3.0); // no such input
    EXPECT_EQ(recorder->GetAxisMaximum(15), 0.0);
}

// The header names the project and the fixed date; the legend names one source per input (no value
// ranges) and the column numbers follow. The step lines hold y = 2x and x at x = 0, 0.5, 1, each the
// last recorded value in the general format ("0", "1", "2" and "0", "0.5", "1"): whole texts stay as
// they are, and 0.5 goes through the automatic pattern 0.0### unchanged.
TEST_F(TChartRecorderTest, ItsOutputFileMatchesTheGoldenFileByteForByte)
{
    View.ProjectFileName = "/projects/chart.vsx";
    Session().Program.Defaults.DataLogger.WriteWarnings = false;
    TChartRecorder* recorder = MakeRecorder();
    const std::string path = PathOf("chart.dat");
    recorder->SetFileName(path);
    Run();
    EXPECT_EQ(ReadFile(path), GoldenFile("chart-recorder-golden.dat"));
}

TEST_F(TChartRecorderTest, AProjectKeepsTheNewestHundredThousandValuesOfASeriesAndReopens)
{
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    auto* source = new TProbe(Project.get(), "Source", {TChannelSpec{ChannelMode::Output, "Reading", false}});
    source->GetDataBus().GetChannel(0)->ConnectTo(recorder->Input(0));
    recorder->Storing = true;
    for (int i = 0; i < TChartRecorder::MaxSavedValues + 5; ++i)
        recorder->WriteChannel(recorder->Input(0), std::to_string(i));
    recorder->Storing = false;
    bool ok = false;
    auto* copy = RoundTrip<TChartRecorder>(Project.get(), *recorder, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(copy->Series(0).size(), static_cast<std::size_t>(TChartRecorder::MaxSavedValues));
    EXPECT_EQ(copy->Series(0).front(), 5.0);
    EXPECT_EQ(copy->Series(0).back(), TChartRecorder::MaxSavedValues + 4.0);
    EXPECT_EQ(copy->StoredCounts[0], TChartRecorder::MaxSavedValues);
    EXPECT_TRUE(LogHas("only the newest 100000 values of each series are saved"));
}

// A stored count of exactly 1,000,000 reads no values: the count must then say 0, since the file writer
// writes as many values as the count says.
TEST_F(TChartRecorderTest, AStoredCountOfOneMillionReopensAsAnEmptySeries)
{
    TChartRecorder* recorder = MakeRecorder();
    Run();
    std::string bytes = WriteRecord(Project.get(), *recorder);
    // The counts of the 15 series: 3, 3, then 13 zeros.
    std::string counts(60, '\0');
    counts[0] = 3;
    counts[4] = 3;
    const std::size_t at = bytes.find(counts);
    ASSERT_NE(at, std::string::npos);
    const int32_t million = TChartRecorder::EmptySeriesCount;
    bytes.replace(at, 4, reinterpret_cast<const char*>(&million), 4);
    bool ok = false;
    auto* copy = ReadRecord<TChartRecorder>(Project.get(), bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(copy->Series(0).empty());
    EXPECT_EQ(copy->StoredCounts[0], 0);
    EXPECT_EQ(copy->Series(1).size(), 3u);
}

TEST_F(TChartRecorderTest, ViewPlotOpensTheResultsWindowOnce)
{
    TChartRecorder* recorder = MakeRecorder();
    recorder->ShowResultsWindow();
    recorder->ShowResultsWindow();
    EXPECT_EQ(Windows.CallsOf("Create").size(), 1u);
    EXPECT_EQ(Windows.CallsOf("Create").front().WindowClass, "TChartRecorderResultsForm");
    Run();
    EXPECT_EQ(Windows.CallsOf("UpdateResults").size(), 3u);
}

} // namespace
} // namespace vortisan::test
