/*
 * Picks a decoder by a file's first two bytes, then hands that reader the path, so it opens the
 * file afresh under the caller's limits.
 */
#include "devices/CameraImageFile.h"

#include "platform/JpegImage.h"
#include "shapes/ImagePicture.h"

#include <QFile>

QImage ReadCameraImageFile(const std::string& fileName, std::string* error, long long maxPixels, long long maxSide)
{
    QByteArray head;
    {
        QFile file(QString::fromStdString(fileName));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error != nullptr)
                *error = file.errorString().toStdString();
            return {};
        }
        head = file.read(2);
    }
    const auto byte = [&head](int i) { return static_cast<unsigned char>(head[i]); };
    QImage image;
    // The size test comes first: an empty or one-byte file falls through to the error without
    // byte() indexing past the end.
    if (head.size() == 2 && byte(0) == 0xFF && byte(1) == 0xD8) // a JPEG stream's start-of-image marker
        image = ReadJpegFile(fileName, error, maxPixels, maxSide);
    else if (head.size() == 2 && byte(0) == 'B' && byte(1) == 'M')
        image = ReadBitmapFile(fileName, error, maxPixels, maxSide);
    else if (error != nullptr)
        *error = "neither a JPEG nor a bitmap image";
    return image;
}
