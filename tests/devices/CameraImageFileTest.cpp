// Reading back what the camera writes: JPEG and bitmap files by their first bytes, up to the largest map's
// side and no further, and nothing else (a PNG file, an empty or a missing file), each refusal with its
// reason.
#include "TestApp.h"

#include "devices/CameraImageFile.h"
#include "platform/JpegImage.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace vortisan::test {
namespace {

// A picture of the width, two rows high, as the camera writes it in the format ("JPEG", or "BMP" and
// "PNG" through Qt's writers of 24-bit pixels, as the camera saves bitmaps).
std::string CameraImageBytes(int width, const char* format)
{
    QImage picture(width, 2, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    if (std::string(format) == "JPEG") {
        std::string bytes;
        EXPECT_TRUE(EncodeJpeg(picture, 50, false, bytes).Ok);
        return bytes;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(&buffer, format));
    return bytes.toStdString();
}

TEST(CameraImageFileTest, OnlyJpegAndBitmapImagesUpToTheLargestMapsSideAreRead)
{
    EnsureGuiApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file name says JPEG whatever it holds: the camera's list names what it wrote, the content counts.
    const std::string path = folder.path().toStdString() + "/ProjectImage_0.jpg";
    const std::string side = "a side longer than the " + std::to_string(MaxCameraImageSide) + " pixels a side may have";
    struct Case
    {
        std::string What;
        std::function<std::string()> Bytes; // null: no file
        int Width; // 0: refused
        std::string Reason; // the end of the refusal's reason
    };
    const std::vector<Case> cases{
        {"JPEG as wide as the largest map", [] { return CameraImageBytes(12000, "JPEG"); }, 12000, ""},
        {"JPEG one pixel wider", [] { return CameraImageBytes(12001, "JPEG"); }, 0, side},
        {"bitmap as wide as the largest map", [] { return CameraImageBytes(12000, "BMP"); }, 12000, ""},
        {"bitmap one pixel wider", [] { return CameraImageBytes(12001, "BMP"); }, 0, side},
        {"PNG", [] { return CameraImageBytes(10, "PNG"); }, 0, "neither a JPEG nor a bitmap image"},
        {"empty file", [] { return std::string(); }, 0, "neither a JPEG nor a bitmap image"},
        {"missing file", nullptr, 0, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::remove(path.c_str());
        if (c.Bytes)
            std::ofstream(path, std::ios::binary) << c.Bytes();
        std::string reason;
        const QImage image = ReadCameraImageFile(path, &reason);
        if (c.Width > 0) {
            EXPECT_EQ(image.width(), c.Width) << reason;
            EXPECT_EQ(image.height(), 2);
        } else {
            EXPECT_TRUE(image.isNull());
            EXPECT_TRUE(reason.ends_with(c.Reason)) << reason;
        }
    }
}

} // namespace
} // namespace vortisan::test
