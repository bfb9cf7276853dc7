// A project names its files and folders relative to its own file: opened, saved and run by code that
// has no window (a tool, a test, a run started in another folder), it keeps every such name and reads
// and writes beside its file, never in the working folder.
#include "devices/CerexFiles.h"
#include "devices/DeviceFixtures.h"

#include "devices/TCamera.h"
#include "devices/TCerexDataFile.h"
#include "devices/TChartRecorder.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"
#include "project/TSimulationLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {
namespace {

class RelativeFileNamesTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_TRUE(Elsewhere.isValid());
        StartFolder = QDir::currentPath();
        FixSaveDate();
        for (const char* folder : {"data", "out", "images"})
            ASSERT_TRUE(QDir(Folder.path()).mkpath(QString::fromLatin1(folder)));
    }
    void TearDown() override
    {
        QDir::setCurrent(StartFolder);
        DeviceFixture::TearDown();
    }

    // Two saves of one project are the same bytes even when the clock's second turns between them.
    static void FixSaveDate()
    {
        Session().Program.SaveDateSource = [] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mday = 5;
            return t;
        };
    }

    // Every kind of object that keeps a file or folder name, each given a name relative to the project
    // file, and the files and folders they name beside it; saved as field.vsx in the project folder.
    void BuildAndSave()
    {
        // The project lives in its file from the start, as one saved before does.
        Project->SetFileName(ProjectPath());
        Build();
        std::string error;
        EXPECT_TRUE(SaveProjectFile(*Project, ProjectPath(), &error)) << error;
        Project.reset();
        Session().Reset();
        FixSaveDate();
    }
    void Build()
    {
        TInputDataFile* input = MakeInput(WriteFile("data/in.txt", "1\n2\n"), 1);
        input->SetFileName("data/in.txt");
        MakeLogger("out/log.dat", {input->GetDataBus().GetChannel(0)});
        auto* recorder = new TChartRecorder(Project.get(), TPoint{300, 100});
        input->GetDataBus().GetChannel(0)->ConnectTo(recorder->Input(0));
        recorder->SetSaveToFile(true);
        recorder->SetFileName("out/chart.dat");
        auto* camera = new TCamera(Project.get(), TPoint{400, 100});
        camera->SetFolder("images/");
        camera->SetFileType(false);
        // The instrument's file has as many records as the input file has lines.
        WriteFile("data/cerex.csv",
                  CerexStandardHeader() + ",L1:Path:CH4\r\n" + CerexRecord("t1", "0", {"1"}) + "\r\n" +
                      CerexRecord("t2", "0", {"2"}) + "\r\n");
        auto* cerex = new TCerexDataFile(Project.get(), TPoint{450, 100});
        EXPECT_EQ(cerex->CheckFile(PathOf("data/cerex.csv"), cerex, nullptr), 1);
        cerex->DefineColumnChannels();
        cerex->SetFileName("data/cerex.csv");
        auto* profile = new TProfilePlot(Project.get(), TPoint{200, 300});
        profile->GetProfilePlatform()->SetSaveDataEachStep(1);
        profile->GetProfilePlatform()->SetDataFileName("out/profile.dat");
        auto* transect = new TTransectPlot(Project.get(), false, TPoint{100, 400}, TPoint{300, 400});
        transect->GetPlatform()->SetOutputFolder("out/");
        transect->GetPlatform()->SetSaveDataEachStep(1);
    }
    std::string ProjectPath() const { return PathOf("field.vsx"); }

    // Opens the project with the working folder elsewhere, or in the project's own folder.
    void OpenFromElsewhere(bool elsewhere = true)
    {
        ASSERT_TRUE(QDir::setCurrent(elsewhere ? Elsewhere.path() : Folder.path()));
        std::string error;
        Project = OpenProjectFile(ProjectPath(), &error);
        ASSERT_NE(Project, nullptr) << error;
        ASSERT_TRUE(Project->LoadOK) << ProjectLoadProblem(Project.get());
    }
    template <class T> static T* Only(TKind kind) { return dynamic_cast<T*>(FindMapObjectOfKind(kind)); }

    QTemporaryDir Elsewhere;
    QString StartFolder;
};

TEST_F(RelativeFileNamesTest, OpenedAndSavedFromAnotherFolderAProjectKeepsEveryRelativeName)
{
    BuildAndSave();
    // Opened and saved in its own folder, the project is the reference: opening settles what it
    // recomputes from its files (the instrument file's check, the warnings).
    OpenFromElsewhere(false);
    std::string error;
    ASSERT_TRUE(SaveProjectFile(*Project, ProjectPath(), &error)) << error;
    const std::string saved = ReadFile(ProjectPath());
    Project.reset();
    Session().Reset();
    FixSaveDate();

    OpenFromElsewhere();
    EXPECT_TRUE(Prompts.Messages().empty()) << "asked: " << Prompts.Messages().front().Text;
    EXPECT_FALSE(Project->IsModified());
    EXPECT_EQ(Only<TInputDataFile>(TKind::InputDataFile)->FullPath, "data/in.txt");
    EXPECT_EQ(Only<TDataLogger>(TKind::DataLogger)->FullPath, "out/log.dat");
    EXPECT_EQ(Only<TChartRecorder>(TKind::ChartRecorder)->FullPath, "out/chart.dat");
    EXPECT_EQ(Only<TCamera>(TKind::Camera)->Folder, "images/");
    EXPECT_EQ(Only<TCerexDataFile>(TKind::CerexDataFile)->FullPath, "data/cerex.csv");
    EXPECT_EQ(Only<TProfilePlot>(TKind::ProfilePlot)->GetProfilePlatform()->DataFileName, "out/profile.dat");
    EXPECT_EQ(Only<TTransectPlot>(TKind::TransectPlot)->GetPlatform()->DataFolder, "out/");

    ASSERT_TRUE(SaveProjectFile(*Project, ProjectPath(), &error)) << error;
    EXPECT_TRUE(ReadFile(ProjectPath()) == saved) << "the file saved again is the same bytes";
}

TEST_F(RelativeFileNamesTest, RunFromAnotherFolderAProjectReadsAndWritesBesideItsFile)
{
    BuildAndSave();
    View.BatchModeOn = true;
    OpenFromElsewhere();
    Project->ProjectStatus->SimulationReady = true;
    Run();
    EXPECT_EQ(Steps(), 2) << "the two lines of data/in.txt";
    Project.reset(); // the files close
    const std::string logged = ReadFile(PathOf("out/log.dat"));
    EXPECT_TRUE(logged.find("\r\n1\r\n") != std::string::npos && logged.find("\r\n2\r\n") != std::string::npos)
        << "both steps logged:\n"
        << logged;
    for (const char* written :
         {"out/log.dat", "out/chart.dat", "out/profile.dat", "out/TransectPlot_out_0.dat", "images/field_0.jpg"})
        EXPECT_TRUE(Exists(PathOf(written))) << written;
    QDirIterator left(Elsewhere.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << "written in the working folder: " << left.next().toStdString();
}

// An untitled project has no folder of its own: what it reads is taken from the working folder, and
// what it writes goes to the program's Output folder, where the settings put results, with the folders
// its names give; nothing is written in the working folder. The simulation log names the output file
// with its whole path, and the file's header says the project was not saved.
TEST_F(RelativeFileNamesTest, RunUntitledAProjectWritesIntoTheProgramsOutputFolder)
{
    const std::string home = PathOf("home") + "/";
    TConfiguration configuration(std::make_unique<SettingsStore>(PathOf("settings.ini")), {}, home);
    ASSERT_EQ(configuration.OutputFolder, home + "Output/");
    for (const char* folder : {"out", "images"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + "Output/" + folder)));
    ASSERT_TRUE(QDir::setCurrent(Folder.path()));
    Build();
    ASSERT_TRUE(Project->PathResolver().ProjectFile().empty());
    View.BatchModeOn = true;
    Project->ProjectStatus->SimulationReady = true;
    Run();
    EXPECT_EQ(Steps(), 2) << "the two lines of data/in.txt, read from the working folder";
    const std::string whole = home + "Output/out/log.dat";
    const std::vector<std::string> report = MapObjectsLogLines(true);
    EXPECT_NE(std::find_if(report.begin(), report.end(),
                           [&whole](const std::string& line) {
                               return line.ends_with("File name: " + whole) || line.ends_with("FileName: " + whole);
                           }),
              report.end())
        << "the logger's line names " << whole;
    Project.reset(); // the files close
    EXPECT_NE(ReadFile(whole).find("\r\nOriginating project file: Untitled project (not saved)\r\n"), std::string::npos)
        << ReadFile(whole);
    for (const char* written : {"out/log.dat", "out/chart.dat", "out/profile.dat", "out/TransectPlot_out_0.dat"})
        EXPECT_TRUE(Exists(home + "Output/" + written)) << written;
    EXPECT_FALSE(QDir(QString::fromStdString(home + "Output/images")).isEmpty()) << "the camera's image";
    for (const char* folder : {"out", "images"})
        EXPECT_TRUE(QDir(QString::fromStdString(PathOf(folder))).isEmpty()) << "written in the working folder";
}

} // namespace
} // namespace vortisan::test
