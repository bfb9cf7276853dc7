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

} // namespace
