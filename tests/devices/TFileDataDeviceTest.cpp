// What every file data device shares: the "Use files" switch with its one warning line, the error list
// that keeps Run disabled, the channels' texts, the menu items that follow the devices, the clock's
// questions about the data, and a project saved with the files switched off.
#include "DeviceFixtures.h"

#include "mapobjects/Strings.h"
#include "project/TDataSources.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vortisan::test {
namespace {

class TFileDataDeviceTest : public DeviceFixture
{
protected:
    // The warning lines of the file devices (the new project's wind model has warnings of its own).
    std::vector<std::string> FileWarnings()
    {
        TStringList list;
        Project->ProjectStatus->ListWarningMessages(list);
        std::vector<std::string> texts;
        for (const TTextLine& line : list)
            if (line.Object != nullptr && line.Object->Family == FamilyCode::DataDevice)
                texts.push_back(line.Text);
        return texts;
    }
};

TEST_F(TFileDataDeviceTest, UseFilesOffMakesEveryFileDeviceInactiveWithOneWarningLine)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n"), 1);
    auto* logger = new TDataLogger(Project.get(), TPoint{200, 200});
    TFileDataDevice::SetUseFiles(false);
    EXPECT_FALSE(input->Active);
    EXPECT_FALSE(logger->Active);
    EXPECT_EQ(FileWarnings(), (std::vector<std::string>{"data files have been inactivated."}));
    EXPECT_FALSE(CurrentDataSources().InputFilesActive());
    TFileDataDevice::SetUseFiles(true);
    EXPECT_TRUE(input->Active && logger->Active);
    EXPECT_TRUE(FileWarnings().empty());
}

TEST_F(TFileDataDeviceTest, AProjectSavedWithFilesOffOpensWithThemOn)
{
    MakeInput(WriteFile("data.txt", "1\n"), 1);
    TFileDataDevice::SetUseFiles(false);
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*Project, file));
    Project.reset();
    Session().Reset();
    file.seekg(0);
    Project = ReadProjectFromStream(file);
    ASSERT_TRUE(Project != nullptr && Project->LoadOK);
    EXPECT_TRUE(TFileDataDevice::UseFiles());
    ASSERT_EQ(TInputDataFile::InputFiles().size(), 1u);
    EXPECT_TRUE(TInputDataFile::InputFiles()[0]->Active);
    EXPECT_TRUE(TInputDataFile::InputFiles()[0]->WarningCodes.Empty());
    EXPECT_TRUE(CurrentDataSources().InputFilesActive());
}

TEST_F(TFileDataDeviceTest, TheClockAsksTheDevicesWhetherDataRemain)
{
    EXPECT_FALSE(CurrentDataSources().AnyFileDataDevice());
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n2\n"), 1);
    EXPECT_TRUE(CurrentDataSources().AnyFileDataDevice());
    EXPECT_TRUE(CurrentDataSources().AnySourceUsable());
    EXPECT_FALSE(CurrentDataSources().HasMoreSteps());
    Project->RunOrStep(true);
    EXPECT_TRUE(input->IsFileOpen());
    EXPECT_TRUE(CurrentDataSources().HasMoreSteps());
    TFileDataDevice::SetUseFiles(false);
    EXPECT_FALSE(CurrentDataSources().HasMoreSteps()) << "files switched off deliver nothing";
    TFileDataDevice::SetUseFiles(true);
    Project->RunOrStep(true);
    EXPECT_FALSE(CurrentDataSources().HasMoreSteps());
}

TEST_F(TFileDataDeviceTest, TheMenuItemsOfTheDataFilesStayWhileAFileDeviceRemains)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n"), 1);
    auto* logger = new TDataLogger(Project.get(), TPoint{200, 200});
    EXPECT_TRUE(View.IsMenuItemEnabled("SUFMI"));
    Project->DeleteObject(input, true);
    EXPECT_TRUE(View.IsMenuItemEnabled("SUFMI"));
    EXPECT_TRUE(View.IsMenuItemVisible("VDFMI"));
    Project->DeleteObject(logger, true);
    EXPECT_FALSE(View.IsMenuItemEnabled("SUFMI"));
    EXPECT_FALSE(View.IsMenuItemVisible("VDFMI"));
}

TEST_F(TFileDataDeviceTest, ColumnTextsAndAChannelOfAnotherObject)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "a b\n"), 3);
    Project->RunOrStep(true);
    TDataBus& bus = input->GetDataBus();
    EXPECT_EQ(input->GetChannelText(bus.GetChannel(0), nullptr), "a");
    EXPECT_EQ(input->GetChannelText(bus.GetChannel(2), nullptr), "????") << "beyond the fields of the line";
    auto* other = new TProbe(Project.get(), "Other", {TChannelSpec{ChannelMode::Output, "X", false}});
    EXPECT_EQ(input->GetChannelText(other->GetDataBus().GetChannel(0), nullptr), "");
    EXPECT_EQ(Session().Program.LastErrorCode, 1);
    Project->StopSimulation();
}

TEST_F(TFileDataDeviceTest, DevicesAreDrawnWithAFrameWhileOffOrInactive)
{
    auto* logger = new TDataLogger(Project.get(), TPoint{100, 100});
    const TRect rect = logger->GetRect();
    EXPECT_EQ(rect.Width(), 28);
    EXPECT_EQ(logger->ScreenPosition, (TPoint{rect.left + 14, rect.top + 27}));
    const auto redAt = [&](int x, int y) {
        QImage image(300, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        logger->Draw(&painter);
        painter.end();
        return image.pixelColor(x, y) == QColor(255, 0, 0);
    };
    EXPECT_FALSE(redAt(rect.left - 2, rect.top + 1));
    logger->SetEnabled(false);
    EXPECT_TRUE(redAt(rect.left - 2, rect.top + 1));
    EXPECT_FALSE(CurrentDataSources().InputFilesActive());
}

} // namespace
} // namespace vortisan::test
