// The imported image's readers of outside input. The first byte chooses: even, the rest is a bitmap
// file image as a project or a picture file holds it; odd, the rest is the image's own part of an old
// record (after a well-formed base part of a 2 x 1 frame) with the second byte as the format version.
// Checks what the readers promise: they end, a picture read is RGB32 and within the pixel limit, and an
// image read whole holds a picture and at most the fill points a file may give.
#include "FuzzSession.h"
#include "project/LegacyProjectBytes.h"

#include "mapobjects/TKind.h"
#include "mapobjects/TProjectStream.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzImportedImage.cpp:%d: %s\n", __LINE__, #condition);                              \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace {

// The parts every old image record starts with: map object, moveable, rotatable, multi-point and the
// frame of a 2 x 1 area object at (50, 60).
std::string BasePart()
{
    vortisan::test::TLegacyBytes w;
    w.MapObjectPart(KindCode(TKind::ImportedImage), 41, "Imported Image", TPoint{50, 60}, {});
    w.MoveablePart(TPoint{50, 60});
    w.Value(TDoublePoint{50.0, 60.0});
    w.Value(TDoublePoint{50.0, 60.0});
    for (double v : {0.0, 1.0, 0.0, 1.0})
        w.Value(v);
    for (double v : {2.0, 1.0, 2.0, 1.0, 1.0, 1.0, 0.0})
        w.Value(v);
    w.Value(TDoublePoint{0.0, 0.0});
    return w.Bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] % 2 == 0) {
        const QImage picture = DecodeBitmapFile(data + 1, size - 1);
        Check(picture.isNull() ||
              (picture.format() == QImage::Format_RGB32 &&
               static_cast<long long>(picture.width()) * picture.height() <= PicturePixelLimit()));
        return 0;
    }
    vortisan::fuzz::TFuzzSession session;
    TProject project(800, 600);
    const int version = data[1] % 33;
    std::istringstream in(BasePart() + vortisan::fuzz::Bytes(data + 2, size - 2), std::ios::binary);
    TLegacyStream legacy(&project, in);
    project.LoadOK = true;
    auto* image = new TImportedImage(&project, legacy);
    if (legacy.Ok)
        image->FinishLegacyRead(legacy, version);
    if (legacy.Ok && project.LoadOK) {
        Check(image->IsLoaded());
        Check(image->GetFillPoints().size() <= static_cast<std::size_t>(TImportedImage::MaxFillPoints));
    }
    return 0;
}
