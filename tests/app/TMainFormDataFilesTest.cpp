// The main window with data files: "Use Files" switches the file devices, a data file that cannot
// be opened stops the run before its first step and gives the editing controls back, and the step
// counter shows while a device drives the steps.
#include "MainFormFixture.h"

#include "devices/CerexFiles.h"
#include "devices/TCerexDataFile.h"
#include "devices/TInputDataFile.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/TMapObject.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TClock.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QFrame>

#include <fstream>
#include <functional>

using namespace vortisan::test;

class TMainFormDataFilesTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
    }
    TInputDataFile* PlaceInput(const std::string& path)
    {
        auto* input = new TInputDataFile(Form->GetProject(), TPoint{100, 100});
        input->SetFileName(path);
        input->SetChannelCount(1);
        return input;
    }
    // An instrument data file of three records of one line sensor.
    static void WriteInstrumentFile(const std::string& path)
    {
        std::ofstream(path, std::ios::binary) << CerexStandardHeader() << ",L1:Path:CH4\r\n"
                                              << CerexRecord("t1", "0", {"1900"}) << "\r\n"
                                              << CerexRecord("t2", "0", {"1910"}) << "\r\n"
                                              << CerexRecord("t3", "0", {"1920"}) << "\r\n";
    }
    // The device on the file, with the sonic anemometer that the file's wind columns feed.
    TCerexDataFile* PlaceInstrumentFile(const std::string& path)
    {
        auto* tower = new TInstrumentTower(Form->GetProject(), TPoint{40, 400});
        CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0);
        auto* device = new TCerexDataFile(Form->GetProject(), TPoint{400, 300});
        EXPECT_EQ(device->ApplyFile(path, false, nullptr), 1);
        return device;
    }
};

TEST_F(TMainFormDataFilesTest, UseFilesSwitchesTheFileDevices)
{
    std::ofstream(PathOf("data.txt"), std::ios::binary) << "1\n";
    TInputDataFile* input = PlaceInput(PathOf("data.txt"));
    ASSERT_TRUE(Button("UseFilesSB")->isEnabled());
    ASSERT_TRUE(Action("SUFMI")->isEnabled());
    Click("UseFilesSB");
    EXPECT_FALSE(input->Active);
    EXPECT_FALSE(Action("SUFMI")->isChecked());
    EXPECT_EQ(Button("UseFilesSB")->toolTip(), QStringLiteral("Use files"));
    Click("UseFilesSB");
    EXPECT_TRUE(input->Active);
}

TEST_F(TMainFormDataFilesTest, ADataFileThatCannotBeOpenedStopsTheRunAndEditingGoesOn)
{
    PlaceInput(HomePath); // a folder
    ASSERT_TRUE(Button("RunSpeedButton")->isEnabled());
    Click("RunSpeedButton");
    EXPECT_EQ(Form->GetProject()->Clock->StepCount, 0);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Could not open the data file specified for Input Data File 1."}));
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_TRUE(Button("FileNewSB")->isEnabled()) << "the Stop button gave the editing controls back";
    EXPECT_TRUE(Button("PointerSB")->isChecked());
}

// An input data file, a signal generator and an instrument data file each drive the steps: while they
// do, the step counter shows in the model status panel and counts the steps; when the run has ended it
// is hidden again.
TEST_F(TMainFormDataFilesTest, TheStepCounterShowsWhileAFileOrAGeneratorDrivesTheSteps)
{
    std::ofstream(PathOf("three.txt"), std::ios::binary) << "1\n2\n3\n";
    WriteInstrumentFile(PathOf("three.dat"));
    const std::vector<std::pair<const char*, std::function<TMapObject*()>>> devices{
        {"input data file", [&] { return PlaceInput(PathOf("three.txt")); }},
        {"signal generator",
         [&] {
             auto* generator = new TSignalGenerator(Form->GetProject(), TPoint{100, 100});
             generator->SetPointCount(3);
             return generator;
         }},
        {"instrument data file", [&] { return PlaceInstrumentFile(PathOf("three.dat")); }},
    };
    auto* panel = Form->findChild<QFrame*>(QStringLiteral("ClockPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden()) << "hidden until a device drives the steps";
    for (const auto& [what, make] : devices) {
        TMapObject* device = make();
        std::vector<std::string> seen;
        auto* probe = new TStepEndProbe(Form->GetProject(), [&] {
            seen.push_back(panel->isHidden() ? "hidden" : "shown");
        });
        ASSERT_TRUE(Button("RunSpeedButton")->isEnabled()) << what;
        Click("RunSpeedButton");
        const int steps = Form->GetProject()->Clock->StepCount;
        EXPECT_GE(steps, 2) << what;
        EXPECT_EQ(seen, std::vector<std::string>(static_cast<std::size_t>(steps), "shown")) << what;
        EXPECT_EQ(Label("ClockLabel")->text().toStdString(), std::to_string(steps)) << what;
        EXPECT_TRUE(panel->isHidden()) << what << ": the run has ended";
        if (Button("RewindSpeedButton")->isEnabled())
            Click("RewindSpeedButton");
        Form->GetProject()->DeleteObject(probe, true);
        Form->GetProject()->DeleteObject(device, true);
    }
}

// Stopped after a step, the instrument file is closed and the step counter goes with it.
TEST_F(TMainFormDataFilesTest, AnInstrumentFileStoppedAfterAStepTakesTheStepCounterAway)
{
    WriteInstrumentFile(PathOf("three.dat"));
    PlaceInstrumentFile(PathOf("three.dat"));
    auto* panel = Form->findChild<QFrame*>(QStringLiteral("ClockPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Button("StepRunSpeedButton")->isEnabled());
    Click("StepRunSpeedButton");
    ASSERT_EQ(Form->GetProject()->Clock->StepCount, 1);
    EXPECT_FALSE(panel->isHidden()) << "between steps the file still drives them";
    Click("StopSpeedButton");
    EXPECT_TRUE(Session().Project.SimulationAtRest);
    EXPECT_TRUE(panel->isHidden());
}
