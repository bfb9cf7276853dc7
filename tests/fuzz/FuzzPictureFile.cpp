// The picture file a user imports (LoadPictureFile): the header pre-check, the length limit, and JPEG
// and bitmap files through the real decoders. The first byte chooses the file's name (even: a ".jpg"
// name, read as a JPEG; odd: a ".bmp" name, read as a bitmap); the rest is the file. Pictures are held
// to 4 million pixels, the program's rule at a smaller size so that every input is quick. Checks what
// the reader promises: it ends; a refusal says why; a picture read is RGB32 within the pixel and side
// limits; damage is reported only with a picture.
#include "FuzzSession.h"

#include "mapobjects/TProjectSizeLimits.h"
#include "shapes/ImagePicture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzPictureFile.cpp:%d: %s\n", __LINE__, #condition);                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    vortisan::fuzz::TFuzzSession session;
    constexpr std::int64_t PixelLimit = 4000000;
    Session().Program.SizeLimits.PicturePixels = PixelLimit;
    const std::string path = vortisan::fuzz::FuzzFolder() + (data[0] % 2 == 0 ? "picture.jpg" : "picture.bmp");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        Check(static_cast<bool>(out));
    }
    std::string error;
    std::string damage;
    const QImage picture = LoadPictureFile(path, &error, &damage);
    if (picture.isNull()) {
        Check(!error.empty());
        Check(damage.empty());
        return 0;
    }
    Check(picture.format() == QImage::Format_RGB32);
    Check(static_cast<std::int64_t>(picture.width()) * picture.height() <= PixelLimit);
    Check(picture.width() <= MaxPictureSide && picture.height() <= MaxPictureSide);
    return 0;
}
