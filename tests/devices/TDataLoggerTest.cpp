// Data loggers and the output data file: a whole file byte for byte, the number formats, the overwrite
// question, append mode, the output of a stopped run, the columns as sources come and go, the "File
// name" channel, and the record in the current file format.
#include "DeviceFixtures.h"

#include "mapobjects/RecordRoundTrip.h"
#include "devices/OutputDataFormat.h"
#include "mapobjects/Strings.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TProjectStatus.h"
#include "project/TSimulationLog.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TStringList.h"
#include "shapes/TMapSurface.h"
#include "platform/FileViewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace vortisan::test {
namespace {

class TDataLoggerTest : public DeviceFixture
{
protected:
    // An input file of one column with `lines` data lines (1, 2, ...).
    TInputDataFile* Counter(int lines)
    {
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += std::to_string(i) + "\n";
        return MakeInput(WriteFile("count.txt", text), 1);
    }
    static TDataChannel* Column(TMapObject* object, int index) { return object->GetDataBus().GetChannel(index); }
};

// An object that reports an error which abandons the step, in the step given.
class TFailingObject : public TProbe
{
public:
    TFailingObject(TProject* project, int failingStep) : TProbe(project, "Failing", {}), FailingStep(failingStep) {}
    void OnClockEvent(float time, uint8_t pass) override
    {
        TProbe::OnClockEvent(time, pass);
        if (pass == 5 && Project->Clock->StepCount + 1 == FailingStep)
            Project->ReportError(this, 7, "reading out of range", 2);
    }
    int FailingStep;
};

// An object that acts in a pass of a step (numbered from 1).
class TStepActor : public TProbe
{
public:
    explicit TStepActor(TProject* project) : TProbe(project, "Actor", {}) {}
    void OnClockEvent(float time, uint8_t pass) override
    {
        TProbe::OnClockEvent(time, pass);
        if (OnPass)
            OnPass(Project->Clock->StepCount + 1, pass);
    }
    std::function<void(int, uint8_t)> OnPass;
};

// The whole file of a run, with a fixed date, project path and values: header, legend, column numbers,
// step lines and in-line messages.
TEST_F(TDataLoggerTest, AWholeOutputFileMatchesItsGoldenFileByteForByte)
{
    Project->SetFileName("/projects/field.vsx");
    // A file device without a name, switched inactive: as the first file device it gives the one warning
    // line of the inactive files, and its missing name is an error line after every step line.
    auto* idle = new TInputDataFile(Project.get(), TPoint{50, 50});
    idle->SetActive(false);
    TInputDataFile* input =
        MakeInput(WriteFile("in.txt", "time,conc\n1,12.5\n2,bad,extra\n3,-9999\n4,0.123456\n5,7.25\n"), 2, 1);
    input->SetDelimiter(TInputDataFile::SpaceSlot, 0);
    auto* plot = new TProbe(Project.get(), "Receiver", {TChannelSpec{ChannelMode::Output, "Output", false}});
    plot->Value = "0.5";
    Column(plot, 0)->SetValueCount(3);
    new TFailingObject(Project.get(), 3);
    const std::string path = PathOf("out.dat");
    TDataLogger* logger = MakeLogger(path, {Column(input, 0), Column(input, 1), Column(plot, 0)});
    logger->InsertColumn(3); // a column without a source
    Run();
    // Step 1 writes line 1; step 2 skips the line of three fields and the line with a missing value
    // (each said in-line) and writes line 4: 0.123456 in the automatic format is 0.1235 (pattern
    // 0.0###). Step 3 reads line 5 and is abandoned by the object's error before the loggers write;
    // step 4 finds the data at their end. The multi-value source takes columns 3 to 5, the unconnected
    // column shows -9999. The warnings and the notices of the new project's models stand in the header.
    EXPECT_EQ(Steps(), 4);
    const std::string golden = GoldenFile("output-file-golden.dat");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(path), golden);
}

// A Zo the run sets (here read each step from a data file into the map surface) is no choice of a surface
// type: the notices the output file's header lists at the run's start are those the status window lists
// and counts at its end, the surface's among them.
TEST_F(TDataLoggerTest, TheHeadersNoticesAreThoseTheStatusWindowHasAtTheRunsEnd)
{
    TInputDataFile* input = MakeInput(WriteFile("zo.txt", "0.05\n0.06\n0.07\n"), 1);
    TMapSurface* surface = TMapSurface::OfProject(Project.get());
    ASSERT_NE(surface, nullptr);
    Column(input, 0)->ConnectTo(Column(surface, 0));
    const std::string path = PathOf("out.dat");
    MakeLogger(path, {Column(input, 0)});
    const double zoBefore = surface->Zo;
    Run();
    ASSERT_EQ(Steps(), 3);
    ASSERT_NE(surface->Zo, zoBefore) << "the run set Zo";
    std::vector<std::string> header;
    std::istringstream file(ReadFile(path));
    bool inNotices = false;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "The following notices exist:")
            inNotices = true;
        else if (inNotices && line.empty())
            break;
        else if (inNotices)
            header.push_back(line.substr(5));
    }
    TStringList notices;
    Project->ProjectStatus->ListNoticeMessages(notices);
    std::vector<std::string> listed;
    for (const TTextLine& line : notices)
        listed.push_back(line.Text);
    EXPECT_EQ(header, listed);
    EXPECT_EQ(GetProjectNoticeCount(), static_cast<int32_t>(listed.size()));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Map Surface: surface type not changed from default."),
              listed.end());
}

TEST_F(TDataLoggerTest, NumberFormatsOfTheColumns)
{
    struct Case
    {
        uint8_t Format;
        bool Fixed;
        int Figures;
        const char* Text;
        const char* Written;
    };
    // Worked out by the patterns: general automatic 0.0### below 1, ###0.0# from 10, whole values as
    // ########0, 0.00#e- from 1000; fixed 0.00 for 3 figures (0.000e- out of 0.1 to 1000 for 4);
    // scientific 0.00e+ for 3 fixed figures, 0.0##########e+ otherwise.
    const Case cases[] = {
        {0, false, 4, "12", "12"},
        {0, false, 4, "12.5", "12.5"},
        {0, false, 4, "150.0", "150"},
        {0, false, 4, "12345.678", "12346"},
        {0, false, 4, "0.000123456", "1.235e-4"},
        {0, false, 4, "-9999", "-9999"},
        {0, false, 4, "N/A", "N/A"},
        {0, true, 3, "12.5", "12.50"},
        {0, true, 4, "1500.25", "1.500e3"},
        {0, true, 4, "5.0", "5.000"},
        {0, true, 4, "0.0", "0.000"},
        {1, true, 3, "1234.5", "1.23e+3"},
        {1, true, 3, "0.00125", "1.25e-3"},
        {1, false, 4, "1234.5", "1.2345e+3"},
        {1, true, 3, "7", "7.00e+0"},
        {3, false, 4, "12.345678", "12.345678"},
    };
    TDataLogger* logger = MakeLogger(PathOf("out.dat"), {});
    for (const Case& c : cases) {
        logger->SetNumberFormat(c.Format);
        logger->SetFixedSignificantFigures(c.Fixed);
        logger->SetSignificantFigures(c.Figures);
        EXPECT_EQ(logger->FormatValue(c.Text), c.Written) << c.Text << " format " << int(c.Format);
    }
    logger->SetNumberFormat(1);
    logger->SetFixedSignificantFigures(true);
    logger->SetSignificantFigures(3);
    EXPECT_EQ(logger->NumberPattern, "0.00e+");
    logger->SetSignificantFigures(1'000'000);
    EXPECT_EQ(logger->SignificantFigures, 17) << "figures are bounded";
}

// A value read from an input file travels through a concentration sensor's channel (15 significant
// figures) into the logger. Worked out by the format rules: a whole number keeps its own digits, never
// padded to 15 ("1390", not "000000000001390"); a fraction gets 15 figures ("12.5" is 0, ".", 14 zeros:
// "12.50000000000000"), in exponent form below 0.1 ("1.50000000000000e-7"); a whole number of 16 digits
// or more takes the exponent form too. The file then writes a text without a point as it stands; one with
// a point in the automatic format (12.5 by ###0.0#, 2e15 and 1.5e-7 by 0.00#e-) or with 4 fixed figures
// (0.000, and 0.000e- outside 0.1 to 1000).
TEST_F(TDataLoggerTest, WholeNumbersTravelAndAreWrittenWithTheirOwnDigits)
{
    struct Case
    {
        const char* Read;
        const char* ChannelText;
        const char* Automatic;
        const char* FourFigures;
    };
    const Case cases[] = {
        {"1390", "1390", "1390", "1390"},
        {"-1199", "-1199", "-1199", "-1199"},
        {"0", "0", "0", "0"},
        {"12.5", "12.50000000000000", "12.5", "12.500"},
        {"999999999999999", "999999999999999", "999999999999999", "999999999999999"},
        {"2e15", "2.00000000000000e15", "2.00e15", "2.000e15"},
        {"1.5e-7", "1.50000000000000e-7", "1.50e-7", "1.500e-7"},
    };
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    std::string lines;
    for (const Case& c : cases)
        lines += std::string(c.Read) + "\n";
    TInputDataFile* input = MakeInput(WriteFile("in.txt", lines), 1);
    auto* tower = new TInstrumentTower(Project.get(), TPoint{300, 300});
    TMapObject* sensor = CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 0);
    TDataChannel* concentration = Column(sensor, 1);
    ASSERT_NE(concentration->Label.find("Concentration ("), std::string::npos) << concentration->Label;
    Column(input, 0)->ConnectTo(concentration);
    const std::string path = PathOf("out.dat");
    TDataLogger* logger = MakeLogger(path, {concentration});
    std::vector<std::string> channelTexts;
    logger->SetNumberFormat(OutputNumberFormat::General);
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "four fixed figures" : "automatic");
        logger->SetFixedSignificantFigures(fixed);
        logger->SetSignificantFigures(4);
        std::string expected;
        for (const Case& c : cases)
            expected += std::string(fixed ? c.FourFigures : c.Automatic) + "\r\n";
        channelTexts.clear();
        for (std::size_t step = 0; step < std::size(cases); ++step) {
            Project->RunOrStep(true);
            channelTexts.push_back(sensor->GetChannelText(concentration, nullptr));
        }
        Run();
        ASSERT_EQ(channelTexts.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(channelTexts[i], cases[i].ChannelText) << cases[i].Read;
        EXPECT_EQ(ReadFile(path), expected);
        Project->RewindSimulation();
    }
}

// An untitled project has no folder of its own: a logger named without a folder writes into the
// program's Output folder, never into the folder the program was started in, and the log names the
// whole path; the run's first lines say that the project has no file.
TEST_F(TDataLoggerTest, AnUntitledProjectsRelativeOutputGoesToTheOutputFolderAndTheLogSaysWhere)
{
    const std::string home = PathOf("home") + "/";
    TConfiguration configuration(std::make_unique<SettingsStore>(PathOf("settings.ini")), {}, home);
    ASSERT_EQ(configuration.OutputFolder, home + "Output/");
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    TInputDataFile* input = Counter(2);
    TDataLogger* logger = MakeLogger("untitled-out.dat", {Column(input, 0)});
    EXPECT_EQ(logger->PathOnDisc(), home + "Output/untitled-out.dat");
    EXPECT_EQ(input->PathOnDisc(), PathOf("count.txt")) << "a file read keeps its own path";
    Run();
    EXPECT_EQ(ReadFile(home + "Output/untitled-out.dat"), "1\r\n2\r\n");
    EXPECT_FALSE(Exists("untitled-out.dat")) << "nothing in the working folder";
    EXPECT_TRUE(LogHas(logger->Name + ": writing the output file '" + home + "Output/untitled-out.dat'."));
    EXPECT_EQ(RunEventLogLines(RunEvent::Initialised, "")[1], "Untitled project (not saved)");
    // A project with a file keeps its outputs beside it, and the log needs no word of them.
    View.Log.clear();
    Project->SetFileName(PathOf("site.vsx"));
    EXPECT_EQ(logger->PathOnDisc(), PathOf("untitled-out.dat"));
    Run();
    EXPECT_TRUE(Exists(PathOf("untitled-out.dat")));
    EXPECT_FALSE(LogHas("writing the output file"));
}

// ---- Opening the file -----------------------------------------------------------------------------

TEST_F(TDataLoggerTest, OneOverwriteQuestionPerRunStartCoversEveryLogger)
{
    TInputDataFile* input = Counter(2);
    const std::string first = WriteFile("a.dat", "old a");
    const std::string second = WriteFile("b.dat", "old b");
    MakeLogger(first, {Column(input, 0)});
    MakeLogger(second, {Column(input, 0)});
    Prompts.ScriptAnswer(IDYES);
    Run();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, OverwriteQuestion(first)) << "it names the first file it found";
    EXPECT_EQ(Prompts.Messages()[0].Caption, QueryCaption);
    EXPECT_NE(ReadFile(first), "old a");
    EXPECT_NE(ReadFile(second), "old b");
    // The next run start asks again; No stops the run before either file is touched.
    WriteFile("a.dat", "old a");
    WriteFile("b.dat", "old b");
    Prompts.ScriptAnswer(IDNO);
    Run();
    EXPECT_EQ(Prompts.Messages().size(), 2u);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(ReadFile(first), "old a");
    EXPECT_EQ(ReadFile(second), "old b");
}

TEST_F(TDataLoggerTest, AppendModeAddsStepLinesWithoutAHeader)
{
    TInputDataFile* input = Counter(2);
    const std::string existing = WriteFile("kept.dat", "earlier\r\n");
    TDataLogger* logger = MakeLogger(existing, {Column(input, 0)});
    logger->SetFileMode(TFileDataDevice::AppendMode);
    const std::string fresh = PathOf("fresh.dat");
    TDataLogger* tabbed = MakeLogger(fresh, {Column(input, 0), Column(input, 0)});
    tabbed->SetFileMode(TFileDataDevice::AppendMode);
    tabbed->SetColumnDelimiter('\t');
    Run();
    EXPECT_TRUE(Prompts.Messages().empty()) << "appending asks nothing";
    EXPECT_EQ(ReadFile(existing), "earlier\r\n1\r\n2\r\n");
    EXPECT_EQ(ReadFile(fresh), "1\t1\r\n2\t2\r\n") << "a new file in append mode has no header either";
    // A second run adds its lines after those of the first.
    Run();
    EXPECT_EQ(ReadFile(existing), "earlier\r\n1\r\n2\r\n1\r\n2\r\n");
}

// Each data-source event of an input file is its own in-line message; a line read says nothing, and the
// events of other devices are not written.
TEST_F(TDataLoggerTest, EachDataSourceEventIsItsInLineMessage)
{
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    Session().Program.Defaults.DataLogger.DeleteIncompleteOutput = false;
    TInputDataFile* input = Counter(3);
    const std::string path = PathOf("out.dat");
    TDataLogger* logger = MakeLogger(path, {Column(input, 0)});
    Project->RunOrStep(true);
    const std::pair<uint8_t, int32_t> events[] = {{DataSourceEvent::LineRead, 7},    {DataSourceEvent::BadLine, 0},
                                                  {DataSourceEvent::InvalidLine, 0}, {DataSourceEvent::MissingData, 1},
                                                  {DataSourceEvent::MissingData, 0}, {DataSourceEvent::ColumnCount, 0}};
    for (const auto& [code, data] : events)
        TDataDevice::BroadcastDataSourceEvent(input, code, data);
    TDataDevice::BroadcastDataSourceEvent(logger, DataSourceEvent::BadLine, 0);
    Project->StopSimulation();
    EXPECT_EQ(ReadFile(path),
              "1\r\n"
              "Bad data encountered in input file; skipped line.\r\n"
              "Invalid data encountered in input file; skipped line.\r\n"
              "Missing data encountered in input file; skipped line.\r\n"
              "Missing data encountered in input file; substituting last good data; output is on "
              "following line.\r\n"
              "Incorrect column count in input file; skipped line.\r\n");
}

TEST_F(TDataLoggerTest, AStoppedRunDeletesOnlyTheFileItCreated)
{
    Session().Program.Defaults.SensorPlatform.QueryOverwrite = false;
    TInputDataFile* input = Counter(5);
    const std::string path = PathOf("out.dat");
    MakeLogger(path, {Column(input, 0)});
    // Stopped after the first step.
    Project->RunOrStep(true);
    EXPECT_TRUE(Exists(path));
    Project->StopSimulation();
    EXPECT_FALSE(Exists(path)) << "the output of an incomplete run goes";
    // A completed run keeps its file.
    Run();
    EXPECT_TRUE(Session().Project.SimulationDone);
    EXPECT_TRUE(Exists(path));
    // A run stopped before the logger opened its file leaves the file of the earlier run alone.
    const std::string before = ReadFile(path);
    input->SetFileName(PathOf("gone.txt"));
    Run();
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(ReadFile(path), before);
    // In real-time mode the output of a stopped run stays: the client program decides when its data end.
    input->SetFileName(PathOf("count.txt"));
    if (Session().Project.SimulationDone)
        Project->RewindSimulation();
    Project->RunOrStep(true);
    ASSERT_EQ(Steps(), 1);
    Project->Clock->RealTimeMode = true;
    Project->StopSimulation();
    Project->Clock->RealTimeMode = false;
    EXPECT_TRUE(Exists(path));
}

// A signal that arrives while a step is performed cuts that step off before it writes its line: the line
// that marks the file's end counts the steps whose lines are there, as it does for a signal between steps.
TEST_F(TDataLoggerTest, TheLineOfARunStoppedBySignalCountsTheStepsItsFileHolds)
{
    Session().Program.Defaults.SensorPlatform.QueryOverwrite = false;
    TInputDataFile* input = Counter(10);
    const std::string path = PathOf("out.dat");
    MakeLogger(path, {Column(input, 0)});
    bool duringAStep = true;
    auto* stopper = new TStepActor(Project.get());
    stopper->OnPass = [&](int step, uint8_t pass) {
        if (duringAStep ? step == 3 && pass == 10 : step == 2 && pass == 37)
            Project->Clock->StopForSignal("SIGTERM");
    };
    for (const bool during : {true, false}) {
        SCOPED_TRACE(during ? "during step 3" : "at the end of step 2");
        duringAStep = during;
        Run();
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], "1");
        EXPECT_EQ(lines[lines.size() - 2], "2");
        EXPECT_EQ(lines.back(), "Run stopped after step 2 before its end: the program was asked to end (SIGTERM).");
    }
}

TEST_F(TDataLoggerTest, AFolderThatDoesNotExistStopsTheRunWithAMessage)
{
    TInputDataFile* input = Counter(2);
    MakeLogger(PathOf("no/such/folder/out.dat"), {Column(input, 0)});
    Run();
    EXPECT_EQ(Steps(), 0);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "Could not create output file:\n'" + PathOf("no/such/folder/out.dat") +
                  "'\n specified for Output File 1.\n(its folder does not exist)");
}

// ---- Columns --------------------------------------------------------------------------------------

TEST_F(TDataLoggerTest, ColumnsFollowTheirSources)
{
    auto* source =
        new TProbe(Project.get(), "Source",
                   {TChannelSpec{ChannelMode::Output, "A", false}, TChannelSpec{ChannelMode::Output, "B", false},
                    TChannelSpec{ChannelMode::Output, "C", false}, TChannelSpec{ChannelMode::Output, "D", false}});
    TDataLogger* logger =
        MakeLogger(PathOf("out.dat"), {Column(source, 0), Column(source, 1), Column(source, 2), Column(source, 3)});
    ASSERT_EQ(logger->ChannelCount, 4);
    const auto labels = [logger] {
        std::vector<std::string> out;
        for (const TDataChannel* channel : logger->GetDataBus().GetChannels())
            out.push_back(channel->Label + (channel->GetInputSource() ? "<" + channel->GetInputSource()->Label : ""));
        return out;
    };
    // Disconnecting column 2 of 4 leaves three, renumbered.
    logger->ColumnChannel(1)->DisconnectInput();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Column 1<A", "Column 2<C", "Column 3<D", "File name"}));
    // A new connection at position 0 becomes the first column.
    logger->InsertColumn(0)->ConnectFrom(Column(source, 1));
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Column 1<B", "Column 2<A", "Column 3<C", "Column 4<D", "File name"}));
    // A column whose source is replaced keeps its place.
    logger->ColumnChannel(2)->ConnectFrom(Column(source, 0));
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Column 1<B", "Column 2<A", "Column 3<A", "Column 4<D", "File name"}));
    // A deleted source takes its column along.
    Project->DeleteObject(source, true);
    EXPECT_EQ(labels(), (std::vector<std::string>{"File name"}));
    EXPECT_EQ(logger->ChannelCount, 0);
}

// A sensor whose value can become unusable.
class TSwitchingSensor : public TProbe
{
public:
    TSwitchingSensor(TProject* project) : TProbe(project, "Sensor", {TChannelSpec{ChannelMode::Output, "Value", false}})
    {}
    bool IsValidChannel(TDataChannel*) const override { return Usable; }
    bool Usable = true;
};

TEST_F(TDataLoggerTest, AnUnusableSourceWritesTheMissingValue)
{
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    TInputDataFile* input = Counter(2);
    auto* sensor = new TSwitchingSensor(Project.get());
    sensor->Value = "2.5";
    const std::string path = PathOf("out.dat");
    MakeLogger(path, {Column(input, 0), Column(sensor, 0)});
    Project->RunOrStep(true);
    sensor->Usable = false;
    Run();
    EXPECT_EQ(ReadFile(path), "1 2.5\r\n2 -9999\r\n");
}

// ---- The "File name" channel ----------------------------------------------------------------------

TEST_F(TDataLoggerTest, TheFileNameChannelSwitchesFilesButNeverOverAProjectOrDataFileOrFolder)
{
    const std::string project = WriteFile("project.vsx", "project bytes");
    Project->SetFileName(project);
    TInputDataFile* input = Counter(1);
    auto* names = new TProbe(Project.get(), "Names", {TChannelSpec{ChannelMode::Output, "Name", false}});
    TDataLogger* logger = MakeLogger("", {Column(input, 0)});
    logger->GetFileNameChannel()->ConnectFrom(Column(names, 0));
    EXPECT_TRUE(logger->ErrorCodes.Empty()) << "a fed channel stands for the name";
    TDataChannel* channel = logger->GetFileNameChannel();
    for (const std::string& refused : {project, input->FullPath, Folder.path().toStdString(), MissingValueText}) {
        EXPECT_FALSE(Column(names, 0)->Transmit(refused)) << refused;
        EXPECT_TRUE(channel->Bad);
        EXPECT_EQ(logger->FullPath, "");
    }
    EXPECT_EQ(ReadFile(project), "project bytes");
    Column(names, 0)->Transmit(project);
    EXPECT_EQ(Prompts.Messages().size(), 4u) << "each refusal is told once";
    EXPECT_NE(Prompts.Messages()[0].Text.find("it is the project file"), std::string::npos);
    const std::string path = PathOf("switched.dat");
    EXPECT_TRUE(Column(names, 0)->Transmit(path));
    EXPECT_EQ(logger->FullPath, path);
    EXPECT_TRUE(LogHas("Output File 1: output file switched to '" + path + "'."));
}

// A name refused in every step is told once per run: in a message box, or in the log without a person.
TEST_F(TDataLoggerTest, ARefusedFileNameIsToldOncePerRunWithOrWithoutAPerson)
{
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    const std::string project = WriteFile("project.vsx", "project bytes");
    Project->SetFileName(project);
    const std::string line = "," + project + "\n";
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1" + line + "2" + line + "3" + line), 2);
    const std::string path = PathOf("out.dat");
    TDataLogger* logger = MakeLogger(path, {Column(input, 0)});
    logger->GetFileNameChannel()->ConnectFrom(Column(input, 1));
    const auto logged = [this] {
        return std::count_if(View.Log.begin(), View.Log.end(),
                             [](const std::string& text) { return text.find("was refused") != std::string::npos; });
    };
    for (const bool person : {true, false, false}) {
        SCOPED_TRACE(person ? "a person" : "nobody");
        View.BatchModeOn = !person;
        const std::size_t boxes = Prompts.Messages().size();
        const auto lines = logged();
        Run();
        EXPECT_EQ(Steps(), 3);
        EXPECT_EQ(Prompts.Messages().size() - boxes, person ? 1u : 0u);
        EXPECT_EQ(logged() - lines, person ? 0 : 1);
        EXPECT_EQ(ReadFile(path), "1\r\n2\r\n3\r\n") << "the logger goes on with its file";
    }
    EXPECT_EQ(ReadFile(project), "project bytes");
}

TEST_F(TDataLoggerTest, AFileNameFromTheChannelBetweenStepsTakesTheFollowingLines)
{
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    TInputDataFile* input = Counter(3);
    auto* names = new TProbe(Project.get(), "Names", {TChannelSpec{ChannelMode::Output, "Name", false}});
    const std::string first = PathOf("first.dat");
    const std::string second = PathOf("second.dat");
    TDataLogger* logger = MakeLogger(first, {Column(input, 0)});
    logger->GetFileNameChannel()->ConnectFrom(Column(names, 0));
    Project->RunOrStep(true);
    Column(names, 0)->Transmit(second);
    Run();
    EXPECT_EQ(ReadFile(first), "1\r\n");
    EXPECT_EQ(ReadFile(second), "2\r\n3\r\n");
}

// A logger whose only name comes through its channel: the run starts without a file, and the first name
// that arrives opens it, so the first step is written too.
TEST_F(TDataLoggerTest, ALoggerNamedOnlyByItsChannelOpensTheFirstFileNamed)
{
    Session().Program.Defaults.DataLogger.WriteHeader = false;
    Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
    const std::string first = PathOf("first.dat");
    const std::string second = PathOf("second.dat");
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1 " + first + "\n2 " + first + "\n3 " + second + "\n"), 2);
    input->SetDelimiter(TInputDataFile::ColonSlot, 0);
    TDataLogger* logger = MakeLogger("", {Column(input, 0)});
    logger->GetFileNameChannel()->ConnectFrom(Column(input, 1));
    ASSERT_TRUE(logger->ErrorCodes.Empty());
    Run();
    EXPECT_EQ(Steps(), 3);
    EXPECT_EQ(ReadFile(first), "1\r\n2\r\n");
    EXPECT_EQ(ReadFile(second), "3\r\n");
    EXPECT_TRUE(Prompts.Messages().empty()) << "a name from the channel asks nothing";
}

// ---- Information and the record -------------------------------------------------------------------

TEST_F(TDataLoggerTest, TheInformationPanelShowsThePresentOutput)
{
    TInputDataFile* input = Counter(3);
    TDataLogger* logger = MakeLogger(PathOf("out.dat"), {Column(input, 0)});
    logger->SetColumnDelimiter('\t');
    EXPECT_EQ(logger->GetListName(), "Output File 1: out.dat");
    std::vector<std::string> lines;
    Project->RunOrStep(true);
    TStringList list;
    logger->WriteSummary(list);
    for (const TTextLine& line : list)
        lines.push_back(line.Text);
    EXPECT_EQ(lines,
              (std::vector<std::string>{" Output File 1 ", " File name: " + PathOf("out.dat"),
                                        " Present output:", " \"1  \""}));
    // During a run the panel shows the logger; after it, the logger is picked out in the object list
    // and its file opens in the viewer instead.
    std::vector<std::string> viewed;
    const TFileViewer previous = SetFileViewer(
        [&viewed](const std::string& path, char delimiter, int) { viewed.push_back(path + delimiter); });
    logger->ShowInInfoPanel(TPoint{0, 0});
    EXPECT_TRUE(View.InfoVisible);
    EXPECT_TRUE(viewed.empty());
    EXPECT_EQ(View.InfoObject, logger);
    Run();
    ASSERT_TRUE(Session().Project.SimulationDone);
    logger->ShowInInfoPanel(TPoint{0, 0});
    EXPECT_FALSE(View.InfoVisible);
    EXPECT_EQ(View.ListSelection, logger);
    SetFileViewer(previous);
    EXPECT_EQ(viewed, std::vector<std::string>{PathOf("out.dat") + "\t"});
}

TEST_F(TDataLoggerTest, TheRecordKeepsEverySetting)
{
    auto* source = new TProbe(Project.get(), "Source", {TChannelSpec{ChannelMode::Output, "A", false}});
    TDataLogger* logger = MakeLogger(PathOf("out.dat"), {Column(source, 0)});
    logger->SetNumberFormat(1);
    logger->SetFixedSignificantFigures(true);
    logger->SetSignificantFigures(6);
    logger->SetInlineMessages(false);
    bool ok = false;
    auto* copy = RoundTrip<TDataLogger>(Project.get(), *logger, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->FullPath, logger->FullPath);
    EXPECT_EQ(copy->NumberFormat, 1);
    EXPECT_TRUE(copy->FixedSignificantFigures);
    EXPECT_EQ(copy->SignificantFigures, 6);
    EXPECT_EQ(copy->NumberPattern, "0.00000e+");
    EXPECT_FALSE(copy->InlineMessages);
    EXPECT_EQ(copy->ChannelCount, 1);
    EXPECT_EQ(copy->GetFileNameChannel(), copy->GetDataBus().GetChannel(1));
    EXPECT_EQ(copy->InputDevice, 0);
}

} // namespace
} // namespace vortisan::test
