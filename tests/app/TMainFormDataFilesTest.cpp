// The main window with data files: "Use Files" switches the file devices, and a data file that cannot
// be opened stops the run before its first step and gives the editing controls back.
#include "MainFormFixture.h"

#include "devices/TInputDataFile.h"
#include "project/TClock.h"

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
