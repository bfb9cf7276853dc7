// The picture of an imported image: the bitmap file image a project keeps it in, checked against its
// bytes before anything is allocated, and the display turned and scaled to the frame.
#include "shapes/ImagePicture.h"

#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> PictureBytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// A 2 x 1 picture: red, then (0, 128, 255).
QImage TwoPixels()
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 128, 255));
    return picture;
}

// Its file worked out by hand: 14 bytes of file header, 40 of info header, one row of 2 x 3 bytes in
// blue, green, red order padded to 8; 54 + 8 = 62 bytes; 2835 pixels per metre is 72 per inch.
const std::vector<uint8_t> TwoPixelFile = PictureBytes({
    'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                 // file header
    40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,               // size, width, height, planes, bits
    0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,     // no compression, pixel bytes, dpi
    0, 0, 0, 0, 0, 0, 0, 0,                                         // palette counts
    0, 0, 255, 255, 128, 0, 0, 0});                                 // the row

TEST(ImagePictureTest, APictureIsSavedAsATwentyFourBitBottomUpBitmapFile)
{
    EXPECT_EQ(EncodeBitmapFile(TwoPixels()), TwoPixelFile);
    const QImage back = DecodeBitmapFile(TwoPixelFile.data(), TwoPixelFile.size());
    ASSERT_EQ(back.size(), QSize(2, 1));
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(1, 0), qRgb(0, 128, 255));
    EXPECT_EQ(BitmapFileLength(TwoPixelFile.data(), TwoPixelFile.size()), 62u);
}

TEST(ImagePictureTest, AnyBitmapLayoutIsRead)
{
    // 2 x 2, 8 bits with a two-colour palette, top-down (negative height): rows of 2 bytes padded to 4.
    const std::vector<uint8_t> file = PictureBytes({
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
        40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0,
        0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        2, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0,     // palette: red, blue (blue, green, red, 0)
        0, 1, 0, 0,                     // top row: red, blue
        1, 1, 0, 0});                   // bottom row: blue, blue
    const QImage picture = DecodeBitmapFile(file.data(), file.size());
    ASSERT_EQ(picture.size(), QSize(2, 2));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(0, 1), qRgb(0, 0, 255));
}

TEST(ImagePictureTest, AHeaderPromisingMoreThanItsBytesIsRefusedBeforeAllocating)
{
    struct Case
    {
        const char* What;
        int Offset;
        std::vector<uint8_t> Value;
    };
    const std::vector<Case> cases{
        {"a height of 1000 rows with one row of bytes", 22, PictureBytes({0xE8, 0x03, 0, 0})},
        // 20000 x 20000 = 4e8 pixels, four times the limit; the bytes would be 1.2 GB.
        {"a picture above 100 million pixels", 18, PictureBytes({0x20, 0x4E, 0, 0, 0x20, 0x4E, 0, 0})},
        {"no pixels after the headers", 10, PictureBytes({62, 0, 0, 0})},
        {"a compression that is no bitmap", 30, PictureBytes({4, 0, 0, 0})},
        {"no bitmap signature", 0, PictureBytes({'P', 'K'})},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = TwoPixelFile;
        std::copy(c.Value.begin(), c.Value.end(), file.begin() + c.Offset);
        std::string error;
        EXPECT_TRUE(DecodeBitmapFile(file.data(), file.size(), &error).isNull()) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
    }
    std::vector<uint8_t> cut(TwoPixelFile.begin(), TwoPixelFile.end() - 3);
    EXPECT_TRUE(DecodeBitmapFile(cut.data(), cut.size()).isNull()) << "a row cut short";
}

// A picture whose every pixel is told apart by its coordinates.
QImage Numbered(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(10 + x, 20 + y, 200));
    return picture;
}

TEST(ImagePictureTest, AQuarterTurnPutsTheOriginCornerAtTheTopRight)
{
    // Turning by 90 degrees (x towards y, y down on the map) lays the first row down the right edge:
    // picture pixel (u, v) lands at display (H - 1 - v, u), so display (x, y) shows (y, H - 1 - x).
    const int w = 5, h = 3;
    const QImage picture = Numbered(w, h);
    const QImage display = RotatePicture(picture, h, w, w, h, std::numbers::pi / 2.0);
    ASSERT_EQ(display.size(), QSize(h, w));
    EXPECT_EQ(display.pixel(h - 1, 0), picture.pixel(0, 0));
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            EXPECT_EQ(display.pixel(x, y), picture.pixel(y, h - 1 - x)) << x << "," << y;
}

TEST(ImagePictureTest, AtTwiceTheScaleTheTurnedPictureFillsItsFrame)
{
    // The 5 x 3 picture in a 10 x 6 frame turned by 90 degrees: the frame runs 9 pixels down and 5 to
    // the left of its origin corner, so the display is 6 x 10 and the corner is at (5, 0). The far corner
    // (0, 9) reads u = 9 x 5 / 10 = 4.5 and v = 5 x 3 / 6 = 2.5: the picture's last pixel (4, 2).
    const QImage picture = Numbered(5, 3);
    const QImage display = RotatePicture(picture, 6, 10, 10.0, 6.0, std::numbers::pi / 2.0);
    EXPECT_EQ(display.pixel(5, 0), picture.pixel(0, 0));
    EXPECT_EQ(display.pixel(0, 9), picture.pixel(4, 2));
    EXPECT_EQ(display.pixel(3, 4), picture.pixel(2, 1)) << "u = 4 x 0.5 = 2, v = 2 x 0.5 = 1";
}

TEST(ImagePictureTest, AtFortyFiveDegreesTheCornersOfTheDisplayStayBlack)
{
    // A 40 x 40 frame at 45 degrees spans 39 sqrt 2 = 55.2 pixels: its bounding box is 56 x 56, and each
    // corner of the box lies 27.6 pixels (along both axes) outside the turned square.
    const QImage picture(40, 40, QImage::Format_RGB32);
    QImage white = picture;
    white.fill(Qt::white);
    const QImage display = RotatePicture(white, 56, 56, 40, 40, std::numbers::pi / 4.0);
    for (QPoint corner : {QPoint(0, 0), QPoint(55, 0), QPoint(0, 55), QPoint(55, 55)})
        EXPECT_EQ(display.pixel(corner), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(display.pixel(28, 28), qRgb(255, 255, 255)) << "the centre shows the picture";
}

TEST(ImagePictureTest, AScaleThatReachesJustShortOfTheWidthReadsTheLastPixel)
{
    // A one-row picture 10 wide in a frame 9 x 10 / 9.7 wide: display pixel 9 reads u = 9 x 9.7 / 9 =
    // 9.7, which would round to 10, one past the row: it shows pixel 9.
    const QImage picture = Numbered(10, 1);
    const double w = 9.0 * 10.0 / 9.7;
    const QImage display = RotatePicture(picture, 10, 1, w, 1.0, 0.0);
    EXPECT_EQ(display.pixel(9, 0), picture.pixel(9, 0));
    EXPECT_EQ(display.pixel(0, 0), picture.pixel(0, 0));
}

TEST(ImagePictureTest, TheStoredSizeOfAPictureIsWhatItsBitmapFileTakes)
{
    // Rows of 3 bytes a pixel padded to 4: widths 1 to 4 take rows of 4, 8, 12 and 12 bytes.
    for (const auto& [width, height] : {std::pair{1, 3}, std::pair{2, 1}, std::pair{3, 2}, std::pair{4, 5}}) {
        const QImage picture(width, height, QImage::Format_RGB32);
        EXPECT_EQ(static_cast<std::int64_t>(EncodeBitmapFile(picture).size()), StoredPictureBytes(width, height))
            << width << " x " << height;
    }
}

TEST(ImagePictureTest, ABitmapBeyondQtsOwnAllocationLimitButWithinOursIsRead)
{
    // Qt's reader refuses an image of 129 MB or more (at 4 bytes a pixel): 5816 x 5816 x 4 =
    // 135,306,496 bytes is 129.04 MB, and 33.8 million pixels are well within ours. The file is written
    // row by row: 54 bytes of headers, then bottom-up rows of 5816 x 3 = 17,448 bytes (no padding).
    constexpr int Side = 5816;
    const std::string path = ScratchPath("large.bmp");
    {
        const std::vector<uint8_t> header = EncodeBitmapFile(QImage(1, 1, QImage::Format_RGB32));
        std::vector<uint8_t> head(header.begin(), header.begin() + 54);
        const auto put = [&head](std::size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                head[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        const uint32_t pixels = 17448u * Side;
        put(2, 54 + pixels);
        put(18, Side);
        put(22, Side);
        put(34, pixels);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), 54);
        std::vector<uint8_t> row(17448);
        for (int y = Side; y-- > 0;) {
            for (int x = 0; x < Side; ++x) {
                row[3 * x] = static_cast<uint8_t>(y);     // blue
                row[3 * x + 1] = static_cast<uint8_t>(x); // green
                row[3 * x + 2] = 7;                       // red
            }
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
    }
    std::string error;
    const QImage picture = LoadPictureFile(path, &error);
    std::remove(path.c_str());
    ASSERT_EQ(picture.size(), QSize(Side, Side)) << error;
    EXPECT_EQ(picture.pixel(0, 0), qRgb(7, 0, 0));
    EXPECT_EQ(picture.pixel(Side - 1, Side - 1), qRgb(7, (Side - 1) & 0xFF, (Side - 1) & 0xFF));
    EXPECT_EQ(picture.pixel(300, 2), qRgb(7, 300 & 0xFF, 2));
}

TEST(ImagePictureTest, AProjectsPictureWiderThanImportNowTakesIsStillRead)
{
    // Import holds a side to the largest map's 12,000 pixels; earlier imports took sides up to 65,535,
    // and the projects that hold them open as before.
    QImage wide(20000, 1, QImage::Format_RGB32);
    wide.fill(qRgb(1, 2, 3));
    const std::vector<uint8_t> file = EncodeBitmapFile(wide);
    EXPECT_EQ(DecodeBitmapFile(file.data(), file.size()).size(), QSize(20000, 1));
    const std::string path = ScratchPath("wide.bmp");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string error;
    EXPECT_TRUE(LoadPictureFile(path, &error).isNull());
    std::remove(path.c_str());
    EXPECT_EQ(error, "the picture has 20000 x 1 pixels, a side longer than the 12000 pixels a side may have");
}

} // namespace
