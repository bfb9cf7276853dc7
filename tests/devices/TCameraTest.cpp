// Cameras: numbered images per step, a new run and a new start index, the stamp lines and their input
// file, inactive and disabled cameras, a missing folder and an image that cannot be written, the
// camera tool, and the record in both file formats.
#include "DeviceFixtures.h"

#include "devices/TCamera.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/RecordRoundTrip.h"
#include "platform/JpegImage.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sstream>

namespace vortisan::test {
namespace {

class TCameraTest : public DeviceFixture
{
protected:
    // A camera writing into the temporary folder, and a generator that runs three steps.
    TCamera* MakeCamera()
    {
        auto* generator = new TSignalGenerator(Project.get(), TPoint{50, 50});
        generator->SetPointCount(3);
        auto* camera = new TCamera(Project.get(), TPoint{300, 200});
        camera->SetFolder(Folder.path().toStdString());
        camera->SetFileType(false);
        return camera;
    }
    std::string Image(int index) const { return PathOf("ProjectImage_" + std::to_string(index) + ".jpg"); }
    static bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& start)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
};

TEST_F(TCameraTest, ThreeStepsWriteThreeNumberedImagesAndANewRunStartsAgain)
{
    TCamera* camera = MakeCamera();
    EXPECT_EQ(camera->ImageBaseName, "ProjectImage_");
    Run();
    ASSERT_EQ(Steps(), 3);
    for (int i = 0; i < 3; ++i) {
        std::string error;
        EXPECT_FALSE(ReadJpegFile(Image(i), &error).isNull()) << i << " " << error;
    }
    EXPECT_FALSE(Exists(Image(3)));
    EXPECT_EQ(camera->CurrentIndex, 2);
    EXPECT_EQ(camera->GetImageFileName(1), Image(1));

    QFile::remove(QString::fromStdString(Image(0)));
    Run();
    EXPECT_TRUE(Exists(Image(0))) << "the new run starts at the start index again";
    EXPECT_FALSE(Exists(Image(3)));

    camera->SetIndexStart(5);
    EXPECT_EQ(camera->NextIndex, 5);
    Run();
    EXPECT_TRUE(Exists(Image(5)));
    EXPECT_TRUE(Exists(Image(7)));
    EXPECT_EQ(camera->GetImageFileName(6), Image(6));
}

TEST_F(TCameraTest, TheInputDataLineIsStampedOnlyFromAStampFileWhichMayGo)
{
    TCamera* camera = MakeCamera();
    ASSERT_TRUE(camera->AddInputFileData);
    EXPECT_FALSE(HasLineStartingWith(camera->StampLines(), "Recent input data: "));
    EXPECT_TRUE(HasLineStartingWith(camera->StampLines(), "Project: "));
    TInputDataFile* input = MakeInput(WriteFile("in.txt", "1\t2\n3\t4\n"), 2);
    camera->SetStampDataFile(input);
    EXPECT_EQ(camera->StampFileId, input->ObjectId);
    Project->DeleteObject(input, true);
    EXPECT_EQ(camera->GetStampDataFile(), nullptr);
    EXPECT_EQ(camera->StampFileId, -1);
}

TEST_F(TCameraTest, AnInactiveCameraWritesAndADisabledOneDoesNot)
{
    TCamera* camera = MakeCamera();
    camera->SetActive(false);
    Run();
    EXPECT_TRUE(Exists(Image(2)));
    QDir(Folder.path()).removeRecursively();
    QDir().mkpath(Folder.path());
    camera->SetActive(true);
    camera->SetEnabled(false);
    Run();
    EXPECT_FALSE(Exists(Image(0)));
}

TEST_F(TCameraTest, AMissingFolderHaltsTheRunOrIsLoggedInABatch)
{
    TCamera* camera = MakeCamera();
    camera->SetFolder(PathOf("gone"));
    Run();
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_NE(Prompts.Messages().front().Text.find("associated with Camera 1 is invalid.  Halting simulation."),
              std::string::npos);
    EXPECT_EQ(Steps(), 1);

    Prompts.Clear();
    View.BatchModeOn = true;
    Run();
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_TRUE(LogHas("associated with Camera 1 is invalid."));
}

TEST_F(TCameraTest, AnImageThatCannotBeWrittenIsReportedAndHaltsTheRun)
{
    MakeCamera();
    // A folder where the first image should go: the file cannot be made.
    QDir().mkpath(QString::fromStdString(Image(0)));
    Run();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    // The file and the system's reason are named.
    EXPECT_EQ(Prompts.Messages().front().Text, "Camera: unable to save image ('" + Image(0) + "': Is a directory).");
    EXPECT_EQ(Steps(), 1);
}

TEST_F(TCameraTest, TheCameraToolIsOffWhileACameraExists)
{
    TCamera* camera = MakeCamera();
    EXPECT_FALSE(View.IsMenuItemEnabled("CameraSB"));
    EXPECT_FALSE(View.IsMenuItemEnabled("DrawCameraMI"));
    Project->DeleteObject(camera, true);
    EXPECT_TRUE(View.IsMenuItemEnabled("CameraSB"));
}

TEST_F(TCameraTest, ARecordSurvivesInBothFileFormats)
{
    TCamera* camera = MakeCamera();
    camera->SetIndexStart(4);
    camera->SetQuality(80);
    camera->SetStampX(25);
    camera->SetEntireMap(true);
    camera->SetBaseName("Field_");
    bool ok = false;
    auto* copy = RoundTrip<TCamera>(Project.get(), *camera, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->StartIndex, 4);
    EXPECT_EQ(copy->Quality, 80);
    EXPECT_EQ(copy->StampX, 25);
    EXPECT_TRUE(copy->EntireMap);
    EXPECT_EQ(copy->ImageBaseName, "Field_");
    EXPECT_EQ(copy->Folder, camera->Folder);
    // A base name from a file names images inside the camera's folder only.
    camera->ImageBaseName = "../../elsewhere/Field_";
    auto* confined = RoundTrip<TCamera>(Project.get(), *camera, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(confined->ImageBaseName, "Field_");

    TLegacyBytes b = LegacyDevicePrefix(50, "Old Camera", 81);
    // The file data device: use files, delimiter, folder, file name, full path.
    b.Value(uint8_t{1});
    b.Value(' ');
    b.Text("/images");
    b.Text("");
    b.Text("");
    // Class value; progressive, two reserved flags, hide during run, loop, bitmap; next, start and
    // current index, reserved number; quality; extension and base name; end mark.
    b.Value(int32_t{0});
    for (uint8_t flag : {0, 0, 0, 1, 1, 1})
        b.Value(flag);
    for (int32_t number : {3, 2, 2, 11})
        b.Value(number);
    b.Value(int16_t{70});
    b.Text(".bmp");
    b.Text("Old_");
    b.Value('V');
    // The finishing step: the root's end mark, then the stamp options of format 20 on (project name off,
    // time on, input data off, at the bottom), no stamp file, the end mark.
    b.Value('V');
    for (uint8_t flag : {0, 1, 0, 1})
        b.Value(flag);
    b.Value(int32_t{-1});
    b.Value('V');
    std::stringstream file(b.Bytes);
    TLegacyStream legacy(Project.get(), file);
    auto* old = new TCamera(Project.get(), legacy);
    old->FinishLegacyRead(legacy, 20);
    EXPECT_TRUE(legacy.Ok);
    EXPECT_EQ(legacy.BytesRemaining(), 0);
    EXPECT_TRUE(old->Bitmap);
    EXPECT_EQ(old->Extension, ".bmp");
    EXPECT_EQ(old->StartIndex, 2);
    EXPECT_EQ(old->Quality, 70);
    EXPECT_FALSE(old->AddProjectName);
    EXPECT_TRUE(old->StampAtBottom);
    EXPECT_EQ(old->Folder, "/images");
}

} // namespace
} // namespace vortisan::test
