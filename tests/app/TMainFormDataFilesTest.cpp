// The main window with data files: "Use Files" switches the file devices, a data file that cannot
// be opened stops the run before its first step and gives the editing controls back, and the step
// counter shows while a device drives the steps.
#include "MainFormFixture.h"

#include "devices/TInputDataFile.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/TMapObject.h"
#include "project/TClock.h"

#include <QFrame>

#include <fstream>
#include <functional>

using namespace vortisan::test;

namespace {

// Looks at the main window in the last pass of every step.
class TStepClockProbe : public TMapObject
{
public:
    TStepClockProbe(TProject* project, std::function<void()> look) : TMapObject(project), Look(std::move(look))
    {
        Kind = 201;
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t pass) override
    {
        if (pass == 36)
            Look();
    }
    std::function<void()> Look;
};

} // namespace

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

// An input data file and a signal generator each drive the steps: while they do, the step counter
// shows in the model status panel and counts the steps; when the run has ended it is hidden again.
TEST_F(TMainFormDataFilesTest, TheStepCounterShowsWhileAFileOrAGeneratorDrivesTheSteps)
{
    std::ofstream(PathOf("three.txt"), std::ios::binary) << "1\n2\n3\n";
    const std::vector<std::pair<const char*, std::function<TMapObject*()>>> devices{
        {"input data file", [&] { return PlaceInput(PathOf("three.txt")); }},
        {"signal generator",
         [&] {
             auto* generator = new TSignalGenerator(Form->GetProject(), TPoint{100, 100});
             generator->SetPointCount(3);
             return generator;
         }},
    };
    auto* panel = Form->findChild<QFrame*>(QStringLiteral("ClockPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden()) << "hidden until a device drives the steps";
    for (const auto& [what, make] : devices) {
        TMapObject* device = make();
        std::vector<std::string> seen;
        auto* probe = new TStepClockProbe(Form->GetProject(), [&] {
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
