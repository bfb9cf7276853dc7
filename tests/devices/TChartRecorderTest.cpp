// Chart recorders: recording without a file, the series kept in the project after a completed run and
// dropped after a stopped one, values that are no numbers, the axis limits, the output file byte for
// byte, and the cap on the values a project file keeps.
#include "DeviceFixtures.h"

#include "devices/OutputDataFormat.h"
#include "devices/TChartRecorder.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/TObjectList.h"
#include "platform/ResultWindowService.h"
#include "project/TProjectFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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
    // A generator of the equation over x = 0, 0.5, 1.
    TSignalGenerator* MakeGenerator(const std::string& equation, TPoint at)
    {
        auto* generator = new TSignalGenerator(Project.get(), at);
        generator->SetEquation(equation);
        generator->SetIncrement(0.5);
        generator->SetPointCount(3);
        return generator;
    }
    // Saves the project to a file, closes it and opens the file again; the reopened recorder.
    TChartRecorder* SaveAndReopen()
    {
        const std::string path = PathOf("recorder.vsx");
        EXPECT_TRUE(SaveProjectFile(*Project, path));
        Project.reset();
        Project = OpenProjectFile(path);
        EXPECT_TRUE(Project != nullptr && Project->LoadOK);
        return dynamic_cast<TChartRecorder*>(FindMapObjectOfKind(TKind::ChartRecorder));
    }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static std::vector<std::string> LastLines(const std::string& text, std::size_t count)
    {
        std::vector<std::string> lines = Lines(text);
        return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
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

// A result not worked out in a step is missing from the series; the step is not cut short for it.
TEST_F(TChartRecorderTest, AResultMissingInAStepIsNotRecordedAndTheStepGoesOn)
{
    MakeGenerator("x", TPoint{50, 50});
    auto* result = new TStepResult(Project.get());
    result->NoResultIn = {2};
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    result->Output()->ConnectTo(recorder->Input(0));
    Run();
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(Project->Clock->FailedSteps, 0);
    EXPECT_FALSE(LogHas("cut short"));
    EXPECT_EQ(recorder->Series(0), (std::vector<double>{1.5, 3.5}));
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
    Project->SetFileName("/projects/chart.vsx");
    Session().Program.Defaults.DataLogger.WriteWarnings = false;
    TChartRecorder* recorder = MakeRecorder();
    const std::string path = PathOf("chart.dat");
    recorder->SetFileName(path);
    Run();
    EXPECT_EQ(ReadFile(path), GoldenFile("chart-recorder-golden.dat"));
}

// A series keeps every value its reader takes back, 999,999 (a stored count of 1,000,000 reads none):
// 1,000,004 values recorded (0 to 1,000,003) reopen as the newest 999,999, 5 to 1,000,003, and the
// recorder names the 5 left out for the window to tell when the project is saved. Within the limit it names
// nothing.
TEST_F(TChartRecorderTest, AProjectKeepsEveryValueItsReaderTakesBackAndNamesTheRest)
{
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    auto* source = new TProbe(Project.get(), "Source", {TChannelSpec{ChannelMode::Output, "Reading", false}});
    source->GetDataBus().GetChannel(0)->ConnectTo(recorder->Input(0));
    recorder->Storing = true;
    for (int i = 0; i < 999'999; ++i)
        recorder->WriteChannel(recorder->Input(0), std::to_string(i));
    EXPECT_EQ(recorder->SavingLeavesOut(), "");
    for (int i = 999'999; i < 1'000'004; ++i)
        recorder->WriteChannel(recorder->Input(0), std::to_string(i));
    recorder->Storing = false;
    EXPECT_EQ(recorder->SavingLeavesOut(),
              recorder->GetDisplayName() +
                  ": a project file keeps the newest 999999 values of each series; the oldest values of Input 1 (5 "
                  "of 1000004) are not in the saved project.");
    bool ok = false;
    auto* copy = RoundTrip<TChartRecorder>(Project.get(), *recorder, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(copy->Series(0).size(), 999'999u);
    EXPECT_EQ(copy->Series(0).front(), 5.0);
    EXPECT_EQ(copy->Series(0).back(), 1'000'003.0);
    EXPECT_EQ(copy->StoredCounts[0], 999'999);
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

// Fed on Input 2 only, the recorder writes that input's column (y = 2x at x = 0, 0.5, 1: 0, 1, 2) and
// no column for the empty Input 1, and the reopened project still holds the series.
TEST_F(TChartRecorderTest, ARecorderFedOnlyOnItsSecondInputWritesAndKeepsThatInput)
{
    Session().Program.Defaults.DataLogger.WriteWarnings = false;
    TSignalGenerator* generator = MakeGenerator("2 * x", TPoint{50, 50});
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    generator->GetOutputChannel()->ConnectTo(recorder->Input(1));
    const std::string path = PathOf("second.dat");
    recorder->SetFileName(path);
    Run();
    ASSERT_EQ(Steps(), 3);
    const std::string file = ReadFile(path);
    EXPECT_NE(file.find("     1: " + generator->Name + ": Output signal"), std::string::npos) << file;
    EXPECT_EQ(file.find("(not connected)"), std::string::npos) << file;
    EXPECT_EQ(file.find("     2: "), std::string::npos) << "one column" << file;
    EXPECT_EQ(LastLines(file, 3), (std::vector<std::string>{"0", "1", "2"}));

    TChartRecorder* reopened = SaveAndReopen();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->Input(1)->GetInputSource(), nullptr);
    EXPECT_EQ(reopened->ConnectedInputs, 1);
    EXPECT_EQ(reopened->Series(1), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_TRUE(reopened->Series(0).empty());
}

// Two generators feed Inputs 1 (y = 2x) and 2 (y = x + 10) over x = 0, 0.5, 1; the first is deleted
// after the first step. The file keeps both columns for the whole run, Input 1's blank once its source
// is gone (the last value it had is not repeated), and Input 2's three values (10, 10.5, 11) are written
// and survive saving and reopening.
TEST_F(TChartRecorderTest, AnInputWhoseSourceIsDeletedMidRunLeavesTheOthersWrittenAndKept)
{
    Session().Program.Defaults.DataLogger.WriteWarnings = false;
    TSignalGenerator* first = MakeGenerator("2 * x", TPoint{50, 50});
    TSignalGenerator* second = MakeGenerator("x + 10", TPoint{50, 150});
    auto* recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    recorder->SetNumberFormat(OutputNumberFormat::None);
    first->GetOutputChannel()->ConnectTo(recorder->Input(0));
    second->GetOutputChannel()->ConnectTo(recorder->Input(1));
    const std::string path = PathOf("deleted.dat");
    recorder->SetFileName(path);
    Project->RunOrStep(true);
    ASSERT_EQ(Steps(), 1);
    Project->DeleteObject(first, true);
    Project->ProcessMessages();
    ASSERT_FALSE(MapObjectList().Contains(first));
    EXPECT_EQ(recorder->ConnectedInputs, 1);
    Project->RunOrStep(false);
    ASSERT_EQ(Steps(), 3);
    ASSERT_TRUE(Session().Project.SimulationDone);
    const std::string file = ReadFile(path);
    EXPECT_NE(file.find("     2: " + second->Name + ": Output signal"), std::string::npos) << file;
    EXPECT_EQ(LastLines(file, 3), (std::vector<std::string>{"0 10", "  10.5", "  11"}));
    EXPECT_EQ(recorder->Series(1), (std::vector<double>{10.0, 10.5, 11.0}));

    TChartRecorder* reopened = SaveAndReopen();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->ConnectedInputs, 1);
    ASSERT_NE(reopened->Input(1)->GetInputSource(), nullptr);
    EXPECT_EQ(reopened->Series(1), (std::vector<double>{10.0, 10.5, 11.0}));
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
