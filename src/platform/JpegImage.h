#pragma once
// JPEG images through libjpeg: writing a picture with a compression quality and the progressive flag,
// and reading one back. Files are written to a temporary name and renamed over the old one, so a
// failed write leaves an existing file as it was.
#include <QImage>

#include <string>

struct TJpegResult
{
    bool Ok = false;
    std::string Error; // the library's or the file system's text when Ok is false
};

// Compresses the image (quality 1 to 100, clamped) into memory.
TJpegResult EncodeJpeg(const QImage& image, int quality, bool progressive, std::string& bytes);
// Writes the image as a JPEG file.
TJpegResult WriteJpegFile(const std::string& fileName, const QImage& image, int quality, bool progressive);
// Reads a JPEG file; a null image when the file is missing or not a readable JPEG. Refused before
// anything is allocated: pictures larger than `maxPixels` or with a side longer than `maxSide`, and
// pictures that a file of this length cannot hold (a complete file codes every block in a bit or two).
// A picture whose coded data are damaged or end early is still read (what is missing comes out grey);
// then `damage`, when given, gets the decoder's first complaint, else it is emptied.
QImage ReadJpegFile(const std::string& fileName, std::string* error = nullptr, long long maxPixels = 100000000LL,
                    long long maxSide = 65535, std::string* damage = nullptr);
// Whether the file holds a progressive JPEG (false for anything else).
bool IsProgressiveJpeg(const std::string& fileName);
