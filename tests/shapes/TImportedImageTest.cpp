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
#include "project/TBatchPrompter.h"
#include "project/TMapTools.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"
#include "shapes/TRectangle.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // The refusal names the file and why it is no picture.
    const std::string notValid = TImportedImage::ImageNotValidText + "\n'";
    for (const Case& c : {Case{png, notValid + png + "': not a bitmap file."},
                          Case{cut, notValid + cut + "': bitmap pixels missing."},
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
    TRect Bounds{50, 60, 52, 61};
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
        w.Value(Bounds);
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
    // The display is made at the bounding rectangle's size: one wider than any object a file may hold
    // (24,000 pixels) is refused, and so is one whose corner lies beyond the int limits' margin.
    TLegacyImage wideBounds;
    wideBounds.Bounds = TRect{0, 0, 24001, 10};
    TLegacyImage farBounds;
    farBounds.Bounds = TRect{-2147483000, 0, 10, 10};
    for (const Case& c : {Case{"50,001 fill points", manyFills}, Case{"20,000 owned shapes", manyShapes},
                          Case{"a picture longer than the bytes", longPicture},
                          Case{"a bounding rectangle 24,001 pixels wide", wideBounds},
                          Case{"a bounding rectangle from near the int limit", farBounds}}) {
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

// A picture whose every row and column differ from their neighbours, so that a pixel out of place shows.
QImage Striped(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (y >> 8) & 0xFF);
    }
    return picture;
}

TEST_F(TImportedImageTest, APictureAtTheImportLimitSavesAndOpensAgainAndAnyMoreIsRefused)
{
    // Pictures of at most 10,500,000 pixels; the other parts of a project keep their 30,000,000 bytes.
    // The picture that takes most when stored is as tall as a side may be (the largest map, 12,000
    // pixels), its width one short of a multiple of 4 so that every row pads 3 bytes: 875 x 12,000 =
    // 10,500,000 pixels, stored as 54 + 2,628 x 12,000 = 31,536,054 bytes, all that a project holds for
    // pictures (54 + 3 x 10,500,000 + 3 x 12,000). Its project file is beyond the 30,000,000 bytes that
    // were once every file's limit.
    Session().Program.SizeLimits.PicturePixels = 10500000;
    constexpr int Width = 875;
    constexpr int Height = 12000;
    ASSERT_EQ(StoredPictureBytes(Width, Height), 31536054);
    ASSERT_EQ(MaxStoredPictureBytes(10500000), 31536054);

    struct Refused
    {
        QImage Picture;
        std::string Reason;
    };
    const std::vector<Refused> beyond{
        {Plain(Width + 1, Height, White), "the picture has 876 x 12000 pixels, more than the 10500000 pixels a "
                                          "picture may have"},
        {Plain(12001, 1, White), "the picture has 12001 x 1 pixels, a side longer than the 12000 pixels a side "
                                 "may have"},
    };
    for (const Refused& r : beyond) {
        Prompts.Clear();
        const std::string path = WriteBitmap("beyond.bmp", r.Picture);
        EXPECT_FALSE(Import(path, {10, 10})->IsLoaded()) << r.Reason;
        EXPECT_EQ(Messages(), std::vector<std::string>{TImportedImage::ImageNotValidText + "\n'" + path + "': " +
                                                       r.Reason + "."});
        std::remove(path.c_str());
    }

    const QImage edge = Striped(Width, Height);
    Prompts.Clear();
    Prompts.ScriptAnswer(IDNO); // the map keeps its size
    TImportedImage* image = Import(WriteBitmap("edge.bmp", edge), {10, 10});
    ASSERT_TRUE(image->IsLoaded());
    // The project holds no more picture: even a single pixel (58 bytes) is refused.
    Prompts.Clear();
    EXPECT_FALSE(Import(WriteBitmap("one.bmp", Plain(1, 1, White)), {10, 10})->IsLoaded());
    EXPECT_EQ(Messages(), std::vector<std::string>{TImportedImage::TooLargeForProjectText +
                                                   "\nWith it, the project's pictures would take 31536112 bytes of "
                                                   "its file; a project file holds at most 31536054 bytes of "
                                                   "pictures."});
    Project->ProcessMessages();

    const std::string path = Path("edge.vsx");
    std::string why;
    ASSERT_TRUE(SaveProjectFile(*Project, path, &why)) << why;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    EXPECT_GT(size, 31536054);
    EXPECT_LT(size, MaxProjectFileSize());
    Project.reset();
    Project = OpenProjectFile(path, &why);
    ASSERT_NE(Project, nullptr) << why;
    ASSERT_TRUE(Project->LoadOK) << ProjectLoadProblem(Project.get());
    const auto images = All<TImportedImage>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0]->GetPicture() == edge) << "the picture comes back pixel for pixel";
}

TEST_F(TImportedImageTest, ASaveThatOpeningWouldRefuseWritesNothing)
{
    // Small limits: pictures of at most 10,000 pixels (60,054 bytes of them), and 2,000 bytes for the other
    // parts beyond what this project takes now. Copies of an image are made without the import's
    // check: three 100 x 100 pictures take 3 x 30,054 bytes, beyond the file's limit.
    const std::int64_t bare = static_cast<std::int64_t>(Save().size());
    Session().Program.SizeLimits = TProjectSizeLimits{10000, bare + 2000};
    TImportedImage* image = Import(WriteBitmap("hundred.bmp", Plain(100, 100, White)), {10, 10});
    ASSERT_TRUE(image->IsLoaded());
    const std::string path = Path("copies.vsx");
    std::string why;
    ASSERT_TRUE(SaveProjectFile(*Project, path, &why)) << why;
    std::ifstream saved(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    saved.close();

    image->Clone();
    image->Clone();
    Project->SetModified(true);
    EXPECT_FALSE(SaveProjectFile(*Project, path, &why));
    EXPECT_NE(why.find("cannot be opened"), std::string::npos) << why;
    EXPECT_TRUE(Project->IsModified());
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), before)
        << "the old file stays as it was";
    // Opening makes the session anew: the project in hand goes first.
    Project.reset();
    Session().Reset();
    EXPECT_NE(OpenProjectFile(path), nullptr);
}

TEST_F(TImportedImageTest, AJpegCutShortAsksWhetherToKeepWhatWasReadAndABatchRefusesIt)
{
    // A picture cut at 55 % of its bytes: the decoder makes the missing rows grey and says so.
    std::string bytes;
    ASSERT_TRUE(EncodeJpeg(Striped(200, 150), 90, false, bytes).Ok);
    const std::string cut = Path("cut.jpg");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() * 55 / 100));
    const std::string question =
        "The picture is incomplete: Premature end of JPEG file.\nKeep the part that could be read?";
    for (const int answer : {IDYES, IDNO}) {
        Prompts.Clear();
        Prompts.ScriptAnswer(answer);
        TImportedImage* image = Import(cut, {10, 10});
        ASSERT_EQ(Prompts.Messages().size(), 1u) << answer;
        EXPECT_EQ(Prompts.Messages()[0].Text, question);
        EXPECT_EQ(Prompts.Messages()[0].ButtonSet, Prompter::Buttons::YesNo);
        EXPECT_EQ(image->IsLoaded(), answer == IDYES);
        if (answer == IDYES) {
            EXPECT_EQ(image->GetPicture().size(), QSize(200, 150));
        }
        Project->ProcessMessages();
    }
    EXPECT_EQ(CountOfKind(KindCode(TKind::ImportedImage)), 1) << "the refused picture is gone";

    // Nobody answers in a batch run: the question and its answer go to the log, and the picture is refused.
    std::vector<std::string> log;
    TBatchPrompter batch;
    batch.Sink = [&log](const std::string& line) { log.push_back(line); };
    {
        PrompterScope scope(batch);
        EXPECT_FALSE(Import(cut, {10, 10})->IsLoaded());
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("The picture is incomplete: Premature end of JPEG file."), std::string::npos) << log[0];
    EXPECT_EQ(log[1], "  Answered: No");

    // A header that declares 640 x 12000 pixels in a file of a few hundred bytes is refused unread: coding
    // its 180,000 blocks takes at least 2 bits each, 45,000 bytes.
    std::string small;
    ASSERT_TRUE(EncodeJpeg(Plain(640, 8, White), 75, false, small).Ok);
    const std::size_t frame = small.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    small[frame + 5] = static_cast<char>(12000 >> 8);
    small[frame + 6] = static_cast<char>(12000 & 0xFF);
    const std::string bomb = Path("bomb.jpg");
    std::ofstream(bomb, std::ios::binary).write(small.data(), static_cast<std::streamsize>(small.size()));
    Prompts.Clear();
    EXPECT_FALSE(Import(bomb, {10, 10})->IsLoaded());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("cannot hold a picture of 640 x 12000 pixels (it needs at least 45000 bytes)"), std::string::npos) << Messages()[0];
}

} // namespace
