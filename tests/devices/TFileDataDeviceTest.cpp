// What every file data device shares: the "Use files" switch with its one warning line, the error list
// that keeps Run disabled, the channels' texts, the menu items that follow the devices, the clock's
// questions about the data, and a project saved with the files switched off.
#include "DeviceFixtures.h"

#include "devices/TDeviceLists.h"
#include "mapobjects/Strings.h"
#include "project/LegacyProjectBytes.h"
#include "project/TDataSources.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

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

// The page symbols of the file devices have clear corners: drawn on the map (a premultiplied bitmap
// of the map colour) they leave the map's colour there and no hole.
TEST_F(TFileDataDeviceTest, ASymbolsClearPartsShowTheMapAndLeaveNoHoles)
{
    const QColor mapColour(255, 255, 208);
    const std::vector<TFileDataDevice*> devices{new TDataLogger(Project.get(), TPoint{100, 100}),
                                                new TInputDataFile(Project.get(), TPoint{200, 100})};
    for (TFileDataDevice* device : devices) {
        QImage map(300, 300, QImage::Format_ARGB32_Premultiplied);
        map.fill(mapColour);
        QPainter painter(&map);
        device->Draw(&painter);
        painter.end();
        const TRect rect = device->GetRect();
        int holes = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                holes += qAlpha(map.pixel(x, y)) != 255 ? 1 : 0;
        EXPECT_EQ(holes, 0) << device->Name;
        // The top left corner lies left of the page and above its arrow.
        EXPECT_EQ(map.pixelColor(rect.left + 1, rect.top + 1), mapColour) << device->Name;
        // The list icon (the status bar's legend) over the map colour, likewise.
        QImage icon(32, 24, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter iconPainter(&icon);
        device->DrawIcon(&iconPainter, TRect{0, 0, 32, 24});
        iconPainter.end();
        int clear = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                clear += qAlpha(icon.pixel(x, y)) != 255 ? 1 : 0;
        EXPECT_EQ(clear, 0) << device->Name;
    }
}

// A loaded project whose data file or output folder is gone: the user may look for the file or name
// another output file; without a person the project does not load.
TEST_F(TFileDataDeviceTest, AMissingDataFileOrOutputFolderIsLookedForWhenTheUserWishes)
{
    struct Case
    {
        const char* Name;
        bool Input; // the input data file is missing, else the logger's folder
        bool Batch;
        std::vector<int> Answers;
        bool FileFound; // the data file stands in the remembered data input folder
        std::vector<std::string> Boxes;
        bool Loads;
        std::string FullPath; // after loading; "=" keeps the saved path
        bool NoFileName; // error 58
    };
    const std::string folder = Folder.path().toStdString() + "/";
    const std::string moved = folder + "moved/";
    const std::string chosen = folder + "chosen.dat";
    const std::string search = "The data file associated with Input Data File 1 is missing.  Search for new location?";
    const std::string specify = "The directory associated with Output File 1 is missing. Specify new location?";
    const std::vector<Case> cases = {
        {"a file found again",
         true,
         false,
         {IDYES},
         true,
         {search, "File has been located."},
         true,
         moved + "field.txt",
         false},
        {"a file found nowhere", true, false, {IDYES}, false, {search, "Could not locate file."}, true, "", true},
        {"a file not looked for", true, false, {IDNO}, true, {search}, true, "=", false},
        {"a file missing in a batch", true, true, {}, true, {}, false, "", false},
        {"a new output file",
         false,
         false,
         {IDYES},
         false,
         {specify, "File name has been updated."},
         true,
         chosen,
         false},
        {"an output folder left as it is", false, false, {IDNO}, false, {specify}, true, "=", false},
        {"an output folder missing in a batch", false, true, {}, false, {}, false, "", false},
    };
    QDir(Folder.path()).mkdir("moved");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        QDir(Folder.path()).mkdir("gone");
        const std::string data = WriteFile("gone/field.txt", "1\n");
        TFileDataDevice* device =
            c.Input ? static_cast<TFileDataDevice*>(MakeInput(data, 1)) : MakeLogger(folder + "gone/out.dat", {});
        const std::string saved = device->FullPath;
        std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(WriteProjectToStream(*Project, file));
        Project.reset();
        Session().Reset();
        QFile::remove(QString::fromStdString(data));
        QDir(Folder.path()).rmdir("gone");
        QFile::remove(QString::fromStdString(moved + "field.txt"));
        if (c.FileFound)
            WriteFile("moved/field.txt", "1\n");
        Session().Program.Folders.DataInputFolder = moved;
        View.BatchModeOn = c.Batch;
        const std::size_t before = Prompts.Messages().size();
        for (int answer : c.Answers)
            Prompts.ScriptAnswer(answer);
        if (!c.Input && c.Answers == std::vector<int>{IDYES})
            Prompts.ScriptFileName(chosen);
        file.seekg(0);
        Project = ReadProjectFromStream(file);
        View.BatchModeOn = false;
        std::vector<std::string> boxes;
        for (std::size_t i = before; i < Prompts.Messages().size(); ++i)
            boxes.push_back(Prompts.Messages()[i].Text);
        EXPECT_EQ(boxes, c.Boxes);
        ASSERT_TRUE(Project != nullptr);
        EXPECT_EQ(Project->LoadOK, c.Loads);
        // A batch names what is missing rather than calling the intact file damaged.
        if (c.Batch) {
            EXPECT_EQ(ProjectLoadProblem(Project.get()),
                      c.Input ? "the data file \"" + data + "\" of Input Data File 1 does not exist"
                              : "the output folder \"" + folder + "gone/\" of Output File 1 does not exist");
        }
        if (!c.Loads) {
            Project.reset(); // before the next project takes over the session
            Project = std::make_unique<TProject>(640, 480);
            continue;
        }
        const std::vector<TFileDataDevice*>& devices = TFileDataDevice::FileDevices();
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0]->FullPath, c.FullPath == "=" ? saved : c.FullPath);
        EXPECT_EQ(devices[0]->ErrorCodes.Has(TFileDataDevice::NoFileNameError), c.NoFileName);
    }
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
    EXPECT_EQ(Session().Project.KindStates.Of<TKindNumber<TInputDataFile>>().Value, 5);
    EXPECT_EQ(Session().Project.KindStates.Of<TKindNumber<TDataLogger>>().Value, 9);
}

} // namespace
} // namespace vortisan::test
