// JPEG images through libjpeg: size and colours survive a round trip, quality changes the size of the
// file, the progressive flag reaches the file, and damaged or missing files read as no picture.
#include "platform/JpegImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QImage TestPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    // A flat block whose colour must come back within JPEG's rounding.
    for (int y = 8; y < std::min(h, 40); ++y)
        for (int x = 8; x < std::min(w, 40); ++x)
            image.setPixel(x, y, qRgb(200, 30, 60));
    return image;
}

class JpegImageTest : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return QDir(Dir.path()).filePath(name).toStdString(); }
    QTemporaryDir Dir;
};

TEST_F(JpegImageTest, AWrittenFileReadsBackWithItsSizeAndColours)
{
    const QImage picture = TestPicture(123, 77);
    const std::string path = Path("map.jpg");
    ASSERT_TRUE(WriteJpegFile(path, picture, 95, false).Ok);
    const QImage back = ReadJpegFile(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(123, 77));
    const QColor centre = back.pixelColor(24, 24);
    EXPECT_NEAR(centre.red(), 200, 6);
    EXPECT_NEAR(centre.green(), 30, 6);
    EXPECT_NEAR(centre.blue(), 60, 6);
    EXPECT_FALSE(IsProgressiveJpeg(path));
}

// The map is coded row by row from its own 32-bit pixels; the file must be the one that coding the same
// picture converted to 24-bit pixels beforehand gives, byte for byte, whatever the pixel format (a page
// symbol's see-through corner included) and whether the file is progressive.
TEST_F(JpegImageTest, APictureCodesToTheSameBytesWhateverItsPixelFormat)
{
    QImage picture = TestPicture(61, 45);
    for (int y = 0; y < 6; ++y)
        for (int x = 50; x < 61; ++x)
            picture.setPixel(x, y, 0x00000000u);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8}) {
        const QImage shown = picture.convertToFormat(format);
        for (const bool progressive : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << format << (progressive ? ", progressive" : ""));
            std::string direct;
            std::string converted;
            ASSERT_TRUE(EncodeJpeg(shown, 90, progressive, direct).Ok);
            ASSERT_TRUE(EncodeJpeg(shown.convertToFormat(QImage::Format_RGB888), 90, progressive, converted).Ok);
            EXPECT_FALSE(direct.empty());
            EXPECT_TRUE(direct == converted);
        }
    }
}

TEST_F(JpegImageTest, QualityAndTheProgressiveFlagReachTheFile)
{
    const QImage picture = TestPicture(200, 150);
    std::string low;
    std::string high;
    ASSERT_TRUE(EncodeJpeg(picture, 10, false, low).Ok);
    ASSERT_TRUE(EncodeJpeg(picture, 100, false, high).Ok);
    EXPECT_LT(low.size(), high.size());

    const std::string path = Path("progressive.jpg");
    ASSERT_TRUE(WriteJpegFile(path, picture, 75, true).Ok);
    EXPECT_TRUE(IsProgressiveJpeg(path));
    EXPECT_EQ(ReadJpegFile(path).size(), QSize(200, 150));
}

TEST_F(JpegImageTest, DamagedMissingOrOversizedFilesReadAsNoPicture)
{
    std::string error;
    EXPECT_TRUE(ReadJpegFile(Path("missing.jpg"), &error).isNull());
    EXPECT_FALSE(error.empty());

    const std::string path = Path("cut.jpg");
    std::string bytes;
    ASSERT_TRUE(EncodeJpeg(TestPicture(64, 64), 80, false, bytes).Ok);
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), 40); // the header is cut off
    }
    error.clear();
    EXPECT_TRUE(ReadJpegFile(path, &error).isNull());
    EXPECT_FALSE(error.empty());

    const std::string whole = Path("whole.jpg");
    ASSERT_TRUE(WriteJpegFile(whole, TestPicture(64, 64), 80, false).Ok);
    EXPECT_TRUE(ReadJpegFile(whole, nullptr, 64 * 63).isNull()) << "larger than the limit";
    EXPECT_FALSE(ReadJpegFile(whole, nullptr, 64 * 64).isNull());
}

TEST_F(JpegImageTest, AFailedWriteLeavesTheOldFile)
{
    const std::string path = Path("keep.jpg");
    ASSERT_TRUE(WriteJpegFile(path, TestPicture(30, 20), 80, false).Ok);
    EXPECT_FALSE(WriteJpegFile(path, QImage(), 80, false).Ok);
    EXPECT_EQ(ReadJpegFile(path).size(), QSize(30, 20));
    EXPECT_FALSE(WriteJpegFile(Path("no/such/folder/x.jpg"), TestPicture(4, 4), 80, false).Ok);
}

// The offset of the frame header's height (big-endian, after the marker, its length and the precision).
std::size_t FrameHeightOffset(const std::string& bytes)
{
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
            (static_cast<unsigned char>(bytes[i + 1]) == 0xC0 || static_cast<unsigned char>(bytes[i + 1]) == 0xC2))
            return i + 5;
    return std::string::npos;
}

TEST_F(JpegImageTest, AFileCutShortIsReadWithTheDecodersComplaint)
{
    for (const bool progressive : {false, true}) {
        std::string bytes;
        ASSERT_TRUE(EncodeJpeg(TestPicture(200, 150), 90, progressive, bytes).Ok);
        const std::string whole = Path("whole.jpg");
        const std::string cut = Path("cut.jpg");
        for (const auto& [path, length] : {std::pair{whole, bytes.size()}, std::pair{cut, bytes.size() * 55 / 100}}) {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes.data(), static_cast<qint64>(length));
        }
        std::string damage = "left over";
        EXPECT_EQ(ReadJpegFile(whole, nullptr, 100000000LL, 65535, &damage).size(), QSize(200, 150));
        EXPECT_EQ(damage, "") << progressive;
        const QImage image = ReadJpegFile(cut, nullptr, 100000000LL, 65535, &damage);
        EXPECT_EQ(image.size(), QSize(200, 150)) << progressive;
        EXPECT_EQ(damage, "Premature end of JPEG file") << progressive;
        if (!progressive) {
            // The rows the file no longer holds come out mid-grey: every coefficient 0.
            EXPECT_EQ(image.pixel(199, 149), qRgb(128, 128, 128));
        }
    }
}

TEST_F(JpegImageTest, AHeaderDeclaringMorePictureThanTheFileCanCodeIsRefusedBeforeDecoding)
{
    // A file of a few hundred bytes whose header declares 640 x 45,024 pixels. Its 80 x 5,628 luminance
    // and 2 x 40 x 2,814 colour blocks (colour at half the resolution both ways) take at least 2 bits each
    // in a complete file: 675,360 x 2 / 8 = 168,840 bytes.
    std::string bytes;
    ASSERT_TRUE(EncodeJpeg(TestPicture(640, 8), 75, false, bytes).Ok);
    const std::size_t height = FrameHeightOffset(bytes);
    ASSERT_NE(height, std::string::npos);
    bytes[height] = static_cast<char>(45024 >> 8);
    bytes[height + 1] = static_cast<char>(45024 & 0xFF);
    const std::string path = Path("tall.jpg");
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string error;
    EXPECT_TRUE(ReadJpegFile(path, &error).isNull());
    EXPECT_EQ(error, "a file of " + std::to_string(bytes.size()) +
                         " bytes cannot hold a picture of 640 x 45024 pixels (it needs at least 168840 bytes)");

    // The bound holds for the most compressible pictures there are, one flat colour: coded with the
    // standard tables (6 bits a luminance block) and progressively with tables made for the picture
    // (about 2 bits a block, the bound's 1 bit for the DC codes and 1 for their refinement).
    QImage flat(2000, 2000, QImage::Format_RGB32);
    flat.fill(qRgb(90, 90, 90));
    for (const bool progressive : {false, true}) {
        const std::string file = Path("flat.jpg");
        ASSERT_TRUE(WriteJpegFile(file, flat, 75, progressive).Ok);
        error.clear();
        EXPECT_EQ(ReadJpegFile(file, &error).size(), QSize(2000, 2000)) << progressive << " " << error;
    }
}

} // namespace
