// A file in the camera's folder as its images window reads it back (ReadCameraImageFile): JPEG and
// bitmap files through the real decoders, anything else refused by its first bytes. The input is the
// file. Pictures are held to 4 million pixels, the reader's rule at a smaller size so that every input is
// quick; the side limit is the reader's own. Checks what the reader promises: it ends; a refusal says
// why; a picture read is within the pixel and side limits.
#include "FuzzSession.h"

#include "devices/CameraImageFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzCameraImage.cpp:%d: %s\n", __LINE__, #condition);                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    constexpr long long PixelLimit = 4000000;
    const std::string path = vortisan::fuzz::FuzzFolder() + "ProjectImage_0.jpg";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out));
    }
    std::string error;
    const QImage picture = ReadCameraImageFile(path, &error, PixelLimit);
    if (picture.isNull()) {
        Check(!error.empty());
        return 0;
    }
    Check(static_cast<long long>(picture.width()) * picture.height() <= PixelLimit);
    Check(picture.width() <= MaxCameraImageSide && picture.height() <= MaxCameraImageSide);
    return 0;
}
