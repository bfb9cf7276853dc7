// The per-step data file of sensor platforms (here the profile layout): a whole file byte for byte, the
// one overwrite question per run start for all platforms, and the runs a file that cannot be made stops;
// a file that would hold no data is warned of, and a sensor that leaves takes its channels with it.
#include "devices/DeviceFixtures.h"

#include "mapobjects/RecordObjects.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "platform/TMessageQueue.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TLSConcentrationSensor.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace vortisan::test {
namespace {

// Stands in for the profile plot that carries a profile platform.
class TPlotProbe : public TMoveableMapObject
{
public:
    TPlotProbe(TProject* project, const std::string& name) : TMoveableMapObject(project, TPoint{200, 200})
    {
        Kind = TTestObject::TestKind;
        BaseName = Name = name;
        AddToProject(true);
    }
};

class TPlatformOutputTest : public DeviceFixture
{
protected:
    // A profile platform of 10 locations (1 to 10 m) writing to the path, with one sensor computing its
    // gases; its first two active channels (the first gas's concentration and confidence interval) are
    // chosen for the file.
    TProfilePlatform* MakeProfile(const std::string& path, const std::string& name = "Profile Plot 1")
    {
        auto* platform = new TProfilePlatform(Project.get(), new TPlotProbe(Project.get(), name));
        auto* sensor =
            dynamic_cast<TConcentrationSensor*>(CreateSensorOfKind(SensorKindIndex::Concentration, platform, 0));
        EXPECT_NE(sensor, nullptr);
        for (int species = 0; species < TracerCount; ++species)
            sensor->RemoveSpecies(species);
        sensor->AddSpecies(0, 3, 2.5, 4); // g/m^3
        sensor->AddSpecies(1, 3, 0.0, 4);
        for (int i = 1; i < sensor->GetDataBus().Count() && Selected(platform) < 2; ++i)
            if (sensor->IsChannelActive(i))
                platform->SelectData(sensor->GetDataBus().GetChannel(i), true);
        platform->SetSaveDataEachStep(1);
        platform->SetDataFileName(path);
        return platform;
    }
    static int Selected(const TSensorPlatform* platform)
    {
        return static_cast<int>(platform->GetSelectedData().size());
    }
    // The output file of a one-step run, from its list of warnings on.
    std::string WarningsOfAStepsOutputFile()
    {
        TInputDataFile* input = MakeInput(WriteFile("count.txt", "1\n"), 1);
        const std::string path = PathOf("out.dat");
        MakeLogger(path, {input->GetDataBus().GetChannel(0)});
        Run();
        EXPECT_EQ(Steps(), 1);
        const std::string text = ReadFile(path);
        const std::size_t list = text.find("The following warnings exist:");
        EXPECT_NE(list, std::string::npos) << text;
        return list == std::string::npos ? std::string() : text.substr(list);
    }
    void FeedSteps(int count)
    {
        MakeInput(WriteFile("count.txt", std::string("1\n2\n3\n4\n5\n").substr(0, 2 * count)), 1);
    }
};

// Ten rows of three values per step: the height (1 to 10 m, always written), then the two chosen
// channels, zero without any source; no delimiter ends a row, and every line ends in CR LF.
TEST_F(TPlatformOutputTest, AProfileFileOfTwoStepsByteForByte)
{
    FeedSteps(2);
    const std::string path = PathOf("profile.dat");
    TProfilePlatform* platform = MakeProfile(path);
    Run();
    ASSERT_EQ(Steps(), 2);
    const TSensor* sensor = platform->GetSensor(0);
    const auto label = [sensor](int i) { return sensor->GetDataBus().GetChannel(i)->Label; };
    std::vector<int> columns;
    for (const TDataChannel* channel : platform->GetSelectedData())
        columns.push_back(sensor->GetDataBus().IndexOf(channel));
    ASSERT_EQ(columns.size(), 2u);
    std::string expected = "Profile Plot 1 sensor data\r\n"
                           "\r\n"
                           "Date: 12/14/2025 4:39:00 PM\r\n"
                           "\r\n"
                           "Column Legend:\r\n"
                           "     1: " +
        label(0) +
        "\r\n"
        "     2: " +
        sensor->GetDisplayName() + ": " + label(columns[0]) +
        "  (calculated)\r\n"
        "     3: " +
        sensor->GetDisplayName() + ": " + label(columns[1]) + "  (calculated)\r\n";
    for (int step = 1; step <= 2; ++step) {
        expected += "\r\nStep " + std::to_string(step) + ": \r\n\r\n";
        for (int metres = 1; metres <= 10; ++metres)
            expected += std::to_string(metres) + ".0,0.0,0.0\r\n";
    }
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_FALSE(platform->IsDataFileOpen()) << "closed when the run completes";
}

TEST_F(TPlatformOutputTest, WithoutSavingNoFileIsMade)
{
    FeedSteps(1);
    const std::string path = PathOf("none.dat");
    MakeProfile(path)->SetSaveDataEachStep(0);
    Run();
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(Exists(path));
}

TEST_F(TPlatformOutputTest, OneQuestionPerRunStartCoversEveryPlatform)
{
    FeedSteps(1);
    const std::string first = WriteFile("a.dat", "old a");
    const std::string second = WriteFile("b.dat", "old b");
    MakeProfile(first, "Profile A");
    MakeProfile(second, "Profile B");
    Prompts.ScriptAnswer(IDYES);
    Run();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, OverwriteQuestion(first)) << "it names the first file it found";
    EXPECT_EQ(Prompts.Messages()[0].Caption, QueryCaption);
    EXPECT_EQ(ReadFile(first).rfind("Profile A sensor data", 0), 0u);
    EXPECT_EQ(ReadFile(second).rfind("Profile B sensor data", 0), 0u);
    // No at the next start stops the run before its first step; neither file is touched.
    WriteFile("a.dat", "old a");
    WriteFile("b.dat", "old b");
    Prompts.ScriptAnswer(IDNO);
    Run();
    EXPECT_EQ(Prompts.Messages().size(), 2u);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(ReadFile(first), "old a");
    EXPECT_EQ(ReadFile(second), "old b");
}

TEST_F(TPlatformOutputTest, ABatchRunOrTheQueryOffReplacesTheFileSilently)
{
    for (bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "batch" : "query off");
        View.BatchModeOn = batch;
        Session().Program.Defaults.SensorPlatform.QueryOverwrite = batch;
        FeedSteps(1);
        const std::string path = WriteFile(batch ? "batch.dat" : "quiet.dat", "old");
        MakeProfile(path);
        Prompts.Clear();
        Run();
        EXPECT_TRUE(Prompts.Messages().empty());
        EXPECT_NE(ReadFile(path), "old");
        Project->RewindSimulation();
    }
    Session().Program.Defaults.SensorPlatform.QueryOverwrite = true;
}

TEST_F(TPlatformOutputTest, AMissingFolderStopsTheRunBeforeItsFirstStep)
{
    FeedSteps(2);
    const std::string path = PathOf("absent/profile.dat");
    TProfilePlatform* platform = MakeProfile(path, "Profile C");
    Run();
    EXPECT_EQ(Steps(), 0);
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text,
              "Could not create output file:\n'" + path + "'\n specified for " + platform->GetDisplayName() +
                  ".\n(its folder does not exist)");
    EXPECT_EQ(Prompts.Messages().back().Caption, FileErrorCaption);
    EXPECT_FALSE(Exists(path));
}

// ---- A file with no data ----------------------------------------------------------------------------

// The warnings of the status list (the output files' header lists the same).
bool Warns(TProject& project, const std::string& text)
{
    TStringList warnings;
    project.ProjectStatus->ListWarningMessages(warnings);
    for (const TTextLine& line : warnings)
        if (line.Text == text)
            return true;
    return false;
}

// Saving each step with no data column chosen would write the locations alone: each plot whose data are
// chosen says so while it is so, also when the chosen channels are no longer shown (the sensor's gas
// changed). The transect writes every output of its sensors and has nothing to choose.
TEST_F(TPlatformOutputTest, SavingEachStepWithNoDataChosenIsWarnedByThePlotsThatChooseTheirData)
{
    struct Case
    {
        const char* Plot;
        std::function<TSensorPlatform*()> Make;
        bool Chooses;
    };
    TProject* project = Project.get();
    const std::vector<Case> cases{
        {"profile", [project]() -> TSensorPlatform* { return (new TProfilePlot(project, TPoint{300, 300}))->GetProfilePlatform(); }, true},
        {"cross-section",
         [project]() -> TSensorPlatform* { return (new TCrossSectionPlot(project, TPoint{100, 100}, TPoint{300, 100}))->GetPlatform(); },
         true},
        {"contour", [project]() -> TSensorPlatform* { return (new TContourPlot(project, 300, 250, 100, 100))->GetPlatform(); }, true},
        {"transect",
         [project]() -> TSensorPlatform* { return (new TTransectPlot(project, false, TPoint{100, 100}, TPoint{300, 100}))->GetPlatform(); },
         false},
    };
    for (const Case& c : cases) {
        TSensorPlatform* platform = c.Make();
        auto* sensor =
            dynamic_cast<TConcentrationSensor*>(CreateSensorOfKind(SensorKindIndex::Concentration, platform, 1));
        ASSERT_NE(sensor, nullptr) << c.Plot;
        ASSERT_TRUE(sensor->MeasuresSpecies(0)) << c.Plot << ": a new sensor measures \"Tracer\"";
        const std::string warning = platform->GetCarrier()->GetDisplayName() +
            ": data is saved to file after each step, but no data is selected for storage.";
        EXPECT_FALSE(Warns(*Project, warning)) << c.Plot << ": nothing is saved";

        platform->SetSaveDataEachStep(1);
        EXPECT_EQ(Warns(*Project, warning), c.Chooses) << c.Plot << ": saving, nothing chosen";
        const int warnings = GetProjectWarningCount();
        // The tracer's concentration, the channel after the height.
        TDataChannel* tracer = sensor->GetDataBus().GetChannel(1);
        ASSERT_TRUE(sensor->IsChannelActive(1)) << c.Plot;
        platform->SelectData(tracer, true);
        EXPECT_FALSE(Warns(*Project, warning)) << c.Plot << ": the tracer's concentration chosen";
        EXPECT_EQ(GetProjectWarningCount(), warnings - (c.Chooses ? 1 : 0)) << c.Plot << ": the count follows";

        sensor->AddSpecies(1, 1, 0.0, 4); // CH4 takes the place of "Tracer"
        ASSERT_FALSE(sensor->IsChannelActive(1)) << c.Plot;
        EXPECT_EQ(Warns(*Project, warning), c.Chooses) << c.Plot << ": only a channel no longer shown chosen";
        sensor->RemoveSpecies(1);
        sensor->AddSpecies(0, 1, 0.0, 4);
        EXPECT_FALSE(Warns(*Project, warning)) << c.Plot << ": the tracer back";

        platform->SelectData(tracer, false);
        platform->SetSaveDataEachStep(0);
        EXPECT_FALSE(Warns(*Project, warning)) << c.Plot << ": saving off";
    }
}

// The header of the run's output file names the warning, among the others.
TEST_F(TPlatformOutputTest, TheOutputHeaderWarnsOfAPlotFileWithNoData)
{
    auto* plot = new TProfilePlot(Project.get(), TPoint{300, 300});
    CreateSensorOfKind(SensorKindIndex::Concentration, plot->GetProfilePlatform(), 1);
    plot->GetProfilePlatform()->SetSaveDataEachStep(1);
    const std::string warnings = WarningsOfAStepsOutputFile();
    EXPECT_NE(warnings.find(plot->GetDisplayName() +
                            ": data is saved to file after each step, but no data is selected for storage."),
              std::string::npos)
        << warnings;
}

// Every kind that carries sensors, taken from the records, says under its own name when its platform
// saves each step; and whatever the objects of every kind warn of, each warning the window counts is a
// line of the list that the window and the output file's header show.
TEST_F(TPlatformOutputTest, EveryCarrierThatSavesEachStepListsItsWarningAndEveryCountedWarningIsListed)
{
    PlaceObjectsOfEveryTool(*Project);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<const TMapObject*> carriers;
    for (TMapObject* object : MapObjectList().Items()) {
        auto* platform = dynamic_cast<TSensorPlatform*>(object);
        if (platform == nullptr || platform->Carrier == nullptr ||
            !KindHasTrait(platform->Carrier->Kind, TKindTrait::TakesPlacedSensors))
            continue;
        platform->SetSaveDataEachStep(1);
        carriers.push_back(platform->Carrier);
    }
    // Every record of a carrier placed its object.
    std::set<uint8_t> kinds;
    for (const TMapObject* carrier : carriers)
        kinds.insert(carrier->Kind);
    for (const TKindRecord* record : TKindRegistry::Instance().Records()) {
        if (record->Has(TKindTrait::TakesPlacedSensors) && !record->Tools.empty()) {
            EXPECT_EQ(kinds.count(KindCode(record->Kind)), 1u) << record->ClassName;
        }
    }

    TStringList warnings;
    Project->ProjectStatus->ListWarningMessages(warnings);
    for (const TMapObject* carrier : carriers) {
        const std::string line = carrier->GetDisplayName() + ": saving data and/or images to file after each simulation step.";
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&](const TTextLine& listed) { return listed.Text == line && listed.Object == carrier; }),
                  1)
            << line;
    }
    EXPECT_EQ(static_cast<int>(warnings.Count()), GetProjectWarningCount());
    for (const TMapObject* object : MapObjectList().Items())
        if (object->Enabled && object->WarningCount > 0) {
            TStringList own;
            object->AppendWarningMessages(own);
            EXPECT_EQ(static_cast<int>(own.Count()), object->WarningCount) << object->GetQualifiedName();
        }
}

// The header of the run's output file lists the warning of every plot that saves each step: the
// contour and cross-section plots as the profile plot.
TEST_F(TPlatformOutputTest, TheOutputHeaderListsEveryPlotThatSavesEachStep)
{
    const std::vector<TSensorPlatform*> platforms{
        (new TContourPlot(Project.get(), 300, 250, 100, 100))->GetPlatform(),
        (new TCrossSectionPlot(Project.get(), TPoint{100, 100}, TPoint{300, 100}))->GetPlatform(),
        (new TProfilePlot(Project.get(), TPoint{300, 300}))->GetProfilePlatform(),
    };
    for (TSensorPlatform* platform : platforms) {
        platform->SetSaveDataEachStep(1);
        platform->SetOutputFolder(PathOf(""));
    }
    const std::string warnings = WarningsOfAStepsOutputFile();
    for (const TSensorPlatform* platform : platforms)
        EXPECT_NE(warnings.find(IndentText + platform->GetCarrier()->GetDisplayName() +
                                ": saving data and/or images to file after each simulation step."),
                  std::string::npos)
            << warnings;
}

// A sensor that leaves the plot, deleted or moved to another platform, takes its channels out of the
// plot's file: none stays in the list that saving the project writes by id, after the channel is freed.
TEST_F(TPlatformOutputTest, ASensorThatLeavesThePlotTakesItsChannelsOutOfTheFile)
{
    for (const bool deleted : {true, false}) {
        auto* plot = new TProfilePlot(Project.get(), TPoint{300, 300});
        TProfilePlatform* platform = plot->GetProfilePlatform();
        TSensor* leaving = CreateSensorOfKind(SensorKindIndex::Concentration, platform, 1);
        TSensor* staying = CreateSensorOfKind(SensorKindIndex::Thermometer, platform, 1);
        ASSERT_NE(leaving, nullptr);
        ASSERT_NE(staying, nullptr);
        std::vector<TDataChannel*> kept;
        for (TSensor* sensor : {leaving, staying})
            for (int i = 1; i < sensor->GetDataBus().Count(); ++i)
                if (sensor->IsChannelActive(i)) {
                    platform->SelectData(sensor->GetDataBus().GetChannel(i), true);
                    if (sensor == staying)
                        kept.push_back(sensor->GetDataBus().GetChannel(i));
                }
        ASSERT_FALSE(kept.empty());
        ASSERT_GT(platform->GetSelectedData().size(), kept.size());
        platform->SetSaveDataEachStep(1);

        if (deleted)
            Project->SendMessage(WM_USER_DELETE_OBJECT, 0, 0, leaving);
        else
            leaving->SetPlatform((new TInstrumentTower(Project.get(), TPoint{100, 300}))->GetPlatform());
        EXPECT_EQ(platform->GetSelectedData(), kept)
            << (deleted ? "deleted" : "moved");
        // Saving writes the ids of the chosen channels.
        EXPECT_FALSE(WriteRecord(Project.get(), *platform).empty());

        for (TDataChannel* channel : kept)
            platform->SelectData(channel, false);
        const std::string warning =
            plot->GetDisplayName() + ": data is saved to file after each step, but no data is selected for storage.";
        EXPECT_TRUE(Warns(*Project, warning)) << (deleted ? "deleted" : "moved") << ": nothing left to save";
    }
}

} // namespace
} // namespace vortisan::test
