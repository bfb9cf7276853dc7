// Imported images: pictures read from a JPEG or bitmap file, placed on the map, asking to enlarge it
// when they overhang, painted in key colours with Ctrl and the paint can, saved inside the project, and
// read from old files.
#include "ShapeFixtures.h"
#include "ScratchFiles.h"
#include "../project/LegacyProjectBytes.h"
#include "mapobjects/RecordRoundTrip.h"

#include "mapobjects/PixelColours.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "platform/DialogService.h"
#include "platform/JpegImage.h"
#include "project/TMapTools.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"
#include "shapes/TRectangle.h"

#include <cstdio>
#include <fstream>
#include <numbers>

namespace {

using namespace vortisan::test;

class TImportedImageTest : public ShapeFixture
{
protected:
    void TearDown() override
    {
        for (const std::string& file : Files)
            std::remove(file.c_str());
        ShapeFixture::TearDown();
    }
    std::string Path(const std::string& name)
    {
        Files.push_back(ScratchPath(name));
        return Files.back();
    }
    std::string WriteBitmap(const std::string& name, const QImage& picture)
    {
        const std::string path = Path(name);
        const std::vector<uint8_t> bytes = EncodeBitmapFile(picture);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static QImage Plain(int width, int height, QRgb color)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(color);
        return picture;
    }
    // Placed as the Imported Bitmap tool places it: the chosen file, a press at the top-left corner.
    TImportedImage* Import(const std::string& path, TPoint at)
    {
        TPlacement placement;
        placement.Project = Project.get();
        placement.Tool = ToolCode(TMapTool::ImportedBitmap);
        placement.First = placement.Second = at;
        placement.ImageFileName = path;
        return dynamic_cast<TImportedImage*>(TKindRegistry::Instance().Place(placement));
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& record : Prompts.Messages())
            texts.push_back(record.Text);
        return texts;
    }
    void NewProject(int width, int height)
    {
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(width, height);
    }
    std::vector<std::string> Files;
};

TEST_F(TImportedImageTest, AJpegNameLoadsAsJpegAndAnUnreadableFileUndoesTheImport)
{
    const std::string jpeg = Path("photo.JPEG");
    ASSERT_TRUE(WriteJpegFile(jpeg, Plain(30, 20, qRgb(0, 128, 0)), 95, false).Ok);
    TImportedImage* image = Import(jpeg, {40, 50});
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(image->IsLoaded());
    EXPECT_EQ(image->GetPicture().size(), QSize(30, 20));
    EXPECT_EQ(image->GetPicture().format(), QImage::Format_RGB32);
    // One picture pixel covers one map pixel: the frame is the picture's size at the press.
    EXPECT_DOUBLE_EQ(image->GetWidth(), 30.0);
    EXPECT_DOUBLE_EQ(image->GetHeight(), 20.0);
    EXPECT_EQ(image->GetBoundingRect(), (TRect{40, 50, 70, 70}));

    // A PNG is no bitmap; a header promising rows that are not there is no picture either.
    const std::string png = Path("photo.png");
    ASSERT_TRUE(Plain(30, 20, White).save(QString::fromStdString(png), "PNG"));
    std::vector<uint8_t> shortRows = EncodeBitmapFile(Plain(30, 20, White));
    shortRows[22] = 200; // 200 rows promised, 20 present
    const std::string cut = Path("cut.bmp");
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(shortRows.data()), static_cast<std::streamsize>(shortRows.size()));
    struct Case
    {
        std::string File;
        std::string Message;
    };
    for (const Case& c : {Case{png, TImportedImage::ImageNotValidText}, Case{cut, TImportedImage::ImageNotValidText},
                          Case{"x", TImportedImage::FileNotValidText}}) {
        Prompts.Clear();
        TImportedImage* failed = Import(c.File, {40, 50});
        ASSERT_NE(failed, nullptr) << c.File;
        EXPECT_FALSE(failed->IsLoaded()) << c.File;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.Message}) << c.File;
        EXPECT_EQ(CountOfKind(KindCode(TKind::ImportedImage)), 2) << "deleted at the next safe point";
        Project->ProcessMessages();
        EXPECT_EQ(CountOfKind(KindCode(TKind::ImportedImage)), 1) << c.File;
    }
}

TEST_F(TImportedImageTest, APictureOverhangingTheMapAsksWhetherTheMapGrows)
{
    struct Case
    {
        int Answer;
        int Width;
        int Images;
    };
    // 900 + 200 = 1100 > 1000; 0 + 100 fits in 640.
    for (const Case& c : {Case{IDYES, 1100, 1}, Case{IDNO, 1000, 1}, Case{IDCANCEL, 1000, 0}}) {
        NewProject(1000, 640);
        const std::string file = WriteBitmap("plan.bmp", Plain(200, 100, White));
        Prompts.Clear();
        Prompts.ScriptAnswer(c.Answer);
        Import(file, {900, 0});
        ASSERT_EQ(Prompts.Messages().size(), 1u) << c.Answer;
        EXPECT_EQ(Prompts.Messages()[0].Text,
                  "In its present location, the imported image is too large (200, 100) to fit.  Resize map?");
        EXPECT_EQ(Prompts.Messages()[0].ButtonSet, Prompter::Buttons::YesNoCancel);
        Project->ProcessMessages();
        EXPECT_EQ(Project->MapWidth, c.Width) << c.Answer;
        EXPECT_EQ(Project->MapHeight, 640) << c.Answer;
        EXPECT_EQ(CountOfKind(KindCode(TKind::ImportedImage)), c.Images) << c.Answer;
    }
    Prompts.Clear();
    Import(WriteBitmap("small.bmp", Plain(100, 100, White)), {0, 0});
    EXPECT_TRUE(Prompts.Messages().empty()) << "a picture that fits asks nothing";
}

// An 8 x 8 blue picture with two white 3 x 3 squares that touch only at a corner: (0..2, 0..2) and
// (3..5, 3..5).
QImage TwoSquares()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            picture.setPixel(i, j, White);
            picture.setPixel(3 + i, 3 + j, White);
        }
    return picture;
}

TEST_F(TImportedImageTest, ACtrlClickOfThePaintCanPaintsTheRegionThatCountsForItsKey)
{
    // Two olive boxes make the olive key's box (0, 0)..(310, 310); the image lies inside it, away from both.
    Box(Olive, 0, 0, 10, 10);
    Box(Olive, 300, 300, 310, 310);
    TSourceColor* olive = SourceOf(Olive);
    ASSERT_NE(olive, nullptr);
    olive->MeasureAreas();
    const int32_t before = olive->PixelCount;
    TImportedImage* image = Import(WriteBitmap("squares.bmp", TwoSquares()), {100, 100});
    ASSERT_TRUE(image != nullptr && image->IsLoaded());

    Paint(Olive);
    Project->SetMapTool(ToolCode(TMapTool::PaintCan));
    Project->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(101, 101));
    Project->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MakeLParam(101, 101));
    Project->SendMessage(WM_LBUTTONUP, MK_CONTROL, MakeLParam(101, 101));
    Project->ProcessMessages();

    const QRgb olivePixel = TProjectStream::ColorFromFile(Olive).rgb();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(image->GetPicture().pixel(i, j), olivePixel) << i << "," << j;
            EXPECT_EQ(image->GetPicture().pixel(3 + i, 3 + j), White) << "touches only diagonally";
            EXPECT_EQ(image->GetDisplay().pixel(i, j), olivePixel);
        }
    EXPECT_EQ(image->GetPicture().pixel(3, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image->GetFillPoints(), (std::vector<TPoint>{{1, 1}}));
    // Drawn into the mask, the painted pixels are the key's colour exactly: 9 more for the olive key.
    const QImage mask = PaintAreaMask(Project.get());
    EXPECT_EQ(mask.pixel(101, 101), olivePixel);
    EXPECT_EQ(mask.pixel(104, 104), White);
    olive->MeasureAreas();
    EXPECT_EQ(olive->PixelCount, before + 9);

    // Saved and opened: the painting is in the picture, which the file holds as a bitmap file.
    const std::string bytes = Save();
    const std::vector<uint8_t> file = EncodeBitmapFile(image->GetPicture());
    EXPECT_NE(bytes.find(std::string(file.begin(), file.end())), std::string::npos);
    Open(bytes);
    ASSERT_TRUE(Project->LoadOK);
    const auto images = All<TImportedImage>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->GetPicture().pixel(2, 2), olivePixel);
    EXPECT_EQ(images[0]->GetPicture().pixel(4, 4), White);
    EXPECT_EQ(images[0]->GetFillPoints(), (std::vector<TPoint>{{1, 1}}));
    EXPECT_EQ(images[0]->GetDisplay().pixel(0, 0), olivePixel) << "the display is made again";
}

TEST_F(TImportedImageTest, ATurnedImageReadBackShowsTheSameDisplayAndKeepsItsLock)
{
    TImportedImage* image = Import(WriteBitmap("squares.bmp", TwoSquares()), {100, 100});
    ASSERT_TRUE(image != nullptr && image->IsLoaded());
    image->MovePivotToCentre();
    double angle = std::numbers::pi / 2.0;
    image->RotateTo(angle);
    image->SetPositionLocked(true);
    // A quarter turn: the 8 x 8 picture's pixel (0, 0) is shown at display (7, 0).
    EXPECT_EQ(image->GetDisplay().pixel(7, 0), White);
    EXPECT_EQ(image->GetDisplay().pixel(0, 0), qRgb(0, 0, 255));
    bool loadOK = false;
    std::unique_ptr<TImportedImage> copy(ReadRecord<TImportedImage>(Project.get(), WriteRecord(Project.get(), *image),
                                                                     loadOK));
    ASSERT_TRUE(loadOK);
    EXPECT_EQ(copy->GetDisplay(), image->GetDisplay());
    EXPECT_EQ(copy->GetBoundingRect(), image->GetBoundingRect());
    EXPECT_TRUE(copy->IsPositionLocked());
    EXPECT_DOUBLE_EQ(copy->GetAngle(), image->GetAngle());
}

TEST_F(TImportedImageTest, FillPointsAreRecordedUpToWhatAReaderTakes)
{
    TImportedImage* image = Import(WriteBitmap("plain.bmp", Plain(4, 4, White)), {10, 10});
    ASSERT_TRUE(image != nullptr && image->IsLoaded());
    Paint(Olive);
    for (int i = 0; i < TImportedImage::MaxFillPoints + 5; ++i)
        image->FloodFill(TPoint{10 + i % 4, 10});
    EXPECT_EQ(image->GetFillPoints().size(), static_cast<std::size_t>(TImportedImage::MaxFillPoints));
    // A point beyond the picture paints nothing there.
    image->FloodFill(TPoint{200, 200});
    bool loadOK = false;
    std::unique_ptr<TImportedImage> copy(ReadRecord<TImportedImage>(Project.get(), WriteRecord(Project.get(), *image),
                                                                     loadOK));
    EXPECT_TRUE(loadOK) << "a much-painted image opens again";
}

// An old record: the base parts of a 20 x 10 frame at (50, 60), the image's own part, the picture as a
// bitmap file, the name, the fill points and the trailing parts of a version-19 file.
struct TLegacyImage
{
    int32_t FillCount = 2;
    int32_t OwnedCount = 0;
    std::vector<uint8_t> Picture = EncodeBitmapFile(QImage(2, 1, QImage::Format_RGB32));

    std::string Bytes() const
    {
        TLegacyBytes w;
        w.MapObjectPart(KindCode(TKind::ImportedImage), 41, "Imported Image", TPoint{50, 60}, {});
        w.MoveablePart(TPoint{50, 60});
        w.Value(TDoublePoint{50.0, 60.0}); // reference position
        w.Value(TDoublePoint{50.0, 60.0}); // previous position
        for (double v : {0.0, 1.0, 0.0, 1.0}) // angle, scale, reference angle, reference scale
            w.Value(v);
        for (double v : {2.0, 1.0, 2.0, 1.0, 1.0, 1.0, 0.0}) // sides, reference sides, minimum, cos, sin
            w.Value(v);
        w.Value(TDoublePoint{0.0, 0.0}); // anchor
        w.Value(int32_t{7}); // image counter
        for (uint8_t flag : {0, 0, 0, 0})
            w.Value(flag);
        w.Value(TPoint{0, 0}); // spare
        for (double v : {2.0, 1.0, 1.0, 0.0, 1.0, 0.0})
            w.Value(v);
        w.Value(TPoint{50, 60});
        w.Value(TRect{50, 60, 52, 61});
        w.Value(0.0); // angle at press
        w.Bytes.append(reinterpret_cast<const char*>(Picture.data()), Picture.size());
        w.Text("C:\\Site\\plan.bmp");
        w.Value(FillCount);
        for (int32_t i = 0; i < std::min(FillCount, 3); ++i)
            w.Value(TPoint{i, 0});
        w.Value('V');
        w.Value(int32_t{0}); // unused
        w.Value('V');
        w.Value(OwnedCount);
        w.Value('V');
        return w.Bytes;
    }
};

TEST_F(TImportedImageTest, AnOldRecordReadsAndItsCountsAndPictureAreChecked)
{
    {
        const std::string bytes = TLegacyImage{}.Bytes();
        std::istringstream in(bytes, std::ios::binary);
        TLegacyStream legacy(Project.get(), in);
        auto* image = new TImportedImage(Project.get(), legacy);
        image->FinishLegacyRead(legacy, 19);
        ASSERT_TRUE(Project->LoadOK);
        EXPECT_EQ(legacy.BytesRemaining(), 0);
        EXPECT_EQ(image->GetPicture().size(), QSize(2, 1));
        EXPECT_EQ(image->FileName, "C:\\Site\\plan.bmp");
        EXPECT_EQ(image->GetFillPoints(), (std::vector<TPoint>{{0, 0}, {1, 0}}));
        EXPECT_EQ(image->GetDisplay().size(), QSize(2, 1));
    }
    struct Case
    {
        const char* What;
        TLegacyImage Record;
    };
    TLegacyImage manyFills;
    manyFills.FillCount = TImportedImage::MaxFillPoints + 1;
    TLegacyImage manyShapes;
    manyShapes.OwnedCount = TImportedImage::MaxOwnedShapes;
    TLegacyImage longPicture;
    longPicture.Picture[2] = 0xFF; // the header claims 64 KB, far more than the record holds
    longPicture.Picture[4] = 0x01;
    for (const Case& c : {Case{"50,001 fill points", manyFills}, Case{"20,000 owned shapes", manyShapes},
                          Case{"a picture longer than the bytes", longPicture}}) {
        Project->LoadOK = true;
        const std::string bytes = c.Record.Bytes();
        std::istringstream in(bytes, std::ios::binary);
        TLegacyStream legacy(Project.get(), in);
        auto* image = new TImportedImage(Project.get(), legacy);
        if (legacy.Ok)
            image->FinishLegacyRead(legacy, 19);
        EXPECT_FALSE(Project->LoadOK) << c.What;
    }
}

TEST_F(TImportedImageTest, ALockedImageStaysAndItsDoubleClickOpensTheMapSurfaceUnlessShiftOrCtrlIsHeld)
{
    TImportedImage* image = Import(WriteBitmap("plain.bmp", Plain(40, 40, White)), {100, 100});
    ASSERT_TRUE(image != nullptr && image->IsLoaded());
    RegistryDialogService service;
    std::vector<std::string> opened;
    for (const char* form : {"TImportedImageDataForm", "TMapSurfaceDataForm"})
        service.Register(form, [&opened, form](TMapObject&, bool) {
            opened.push_back(form);
            return false;
        });
    SetCurrentDialogService(&service);
    auto mouse = [this](unsigned msg, int x, int y, intptr_t keys) {
        Project->SendMessage(msg, keys, MakeLParam(x, y));
    };
    auto drag = [&] {
        mouse(WM_MOUSEMOVE, 120, 120, 0);
        mouse(WM_LBUTTONDOWN, 120, 120, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, 140, 130, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, 160, 140, MK_LBUTTON);
        mouse(WM_LBUTTONUP, 160, 140, 0);
        Project->ProcessMessages();
    };
    image->SetPositionLocked(true);
    drag();
    EXPECT_EQ(image->GetMapPosition(), (TDoublePoint{100.0, 100.0})) << "locked";

    struct Case
    {
        intptr_t Keys;
        const char* Form;
    };
    for (const Case& c : {Case{0, "TMapSurfaceDataForm"}, Case{MK_SHIFT, "TImportedImageDataForm"},
                          Case{MK_CONTROL, "TImportedImageDataForm"}}) {
        opened.clear();
        image->HandleMessageWrapper(WM_LBUTTONDBLCLK, MK_LBUTTON | c.Keys, MakeLParam(120, 120));
        EXPECT_EQ(opened, std::vector<std::string>{c.Form}) << c.Keys;
    }

    image->SetPositionLocked(false);
    drag();
    EXPECT_EQ(image->GetMapPosition(), (TDoublePoint{140.0, 120.0})) << "unlocked, it follows the pointer";
    SetCurrentDialogService(nullptr);
}

TEST_F(TImportedImageTest, TheGivenModeReachesTheShapesDrawnInTheImage)
{
    TImportedImage* image = Import(WriteBitmap("plain.bmp", Plain(40, 40, White)), {10, 10});
    ASSERT_TRUE(image != nullptr && image->IsLoaded());
    Paint(Olive);
    auto* shape = new TRectangle(Project.get(), image, 30, 30, 15, 15);
    image->OwnedShapes.push_back(shape);
    image->SetGivenMode(1);
    EXPECT_EQ(image->GivenMode, 1);
    EXPECT_EQ(shape->GivenMode, 1);
}

} // namespace
