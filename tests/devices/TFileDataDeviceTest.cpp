// What every file data device shares: the "Use files" switch with its one warning line, the error list
// that keeps Run disabled, the channels' texts, the menu items that follow the devices, the clock's
// questions about the data, and a project saved with the files switched off.
#include "DeviceFixtures.h"

#include "mapobjects/Strings.h"
#include "project/LegacyProjectBytes.h"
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

// An old (version 10) file: the devices' fields follow the clocked part in the order of their classes,
// and every record ends where the next begins (each object's check byte is found after the last one).
TEST_F(TFileDataDeviceTest, AnOldProjectFileReadsItsDevices)
{
    const std::string folder = Folder.path().toStdString() + "/";
    WriteFile("old.dat", "1\n");
    Project.reset();
    Session().Reset();
    TLegacyOwnedStandIns::Register();
    TLegacyBytes w;
    w.VersionTenHeader();
    TLegacyBytes body;
    TLegacyOwnedStandIns::Write(body);
    const auto clockedAndFilePart = [&body](const std::string& folderText, const std::string& name) {
        body.Value(uint8_t{1}); // active
        body.Value(uint8_t{1}); // enabled at save
        body.Value(uint8_t{1}); // clocked kind
        body.Value(-1.0f); // reserved
        body.Value(uint8_t{1}); // source flag (the class's own counts)
        body.Value(uint8_t{0}); // "Use files": off when saved
        body.Value(';'); // column delimiter
        body.Text(folderText);
        body.Text(name);
        body.Text(folderText + name);
    };
    body.Object(KindCode(TKind::InputDataFile), 60, "Old Input", TPoint{100, 100},
                {{201, ChannelMode::Output, "Column 1"}});
    clockedAndFilePart(folder, "old.dat");
    body.Value(int32_t{5}); // the class value
    body.Value(uint8_t{0}); // header-skip-off flag
    body.Value(int32_t{3}); // header lines
    body.Object(KindCode(TKind::DataLogger), 61, "Old Logger", TPoint{200, 100},
                {{202, ChannelMode::Input, "Column 1"}, {203, ChannelMode::Input, "File name"}});
    clockedAndFilePart(folder, "out.dat");
    body.Value(int32_t{9}); // the class value
    const int count = static_cast<int>(TLegacyOwnedStandIns::Kinds.size()) + 2;
    w.Value(int32_t{count});
    w.Bytes += body.Bytes;
    w.Bytes.append(static_cast<std::size_t>(count), 'V');
    std::istringstream in(w.Bytes, std::ios::binary);
    Project = ReadProjectFromStream(in);
    TLegacyOwnedStandIns::Remove();
    ASSERT_TRUE(Project != nullptr && Project->LoadOK);
    ASSERT_EQ(TInputDataFile::InputFiles().size(), 1u);
    ASSERT_EQ(TDataLogger::Loggers().size(), 1u);
    const TInputDataFile& input = *TInputDataFile::InputFiles()[0];
    const TDataLogger& logger = *TDataLogger::Loggers()[0];
    EXPECT_EQ(input.FullPath, folder + "old.dat");
    EXPECT_EQ(input.ColumnDelimiter, ';');
    EXPECT_EQ(input.HeaderLineCount, 3);
    EXPECT_EQ(input.ChannelCount, 1);
    EXPECT_EQ(input.KeyColumn, -1);
    EXPECT_EQ(input.MissingDataSymbol, "-9999") << "older files take the program's defaults";
    EXPECT_TRUE(input.Selectable);
    EXPECT_EQ(logger.FullPath, folder + "out.dat");
    EXPECT_EQ(logger.ChannelCount, 1);
    EXPECT_EQ(logger.GetFileNameChannel()->Label, "File name");
    EXPECT_EQ(logger.NumberPattern, "########0.0############");
    EXPECT_EQ(logger.InputDevice, 0);
    EXPECT_TRUE(TFileDataDevice::UseFiles());
    EXPECT_EQ(Session().Project.Devices.InputFileClassValue, 5);
    EXPECT_EQ(Session().Project.Devices.LoggerClassValue, 9);
}

} // namespace
} // namespace vortisan::test
