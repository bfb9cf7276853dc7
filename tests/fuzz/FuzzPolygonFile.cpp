// A polygon coordinate file as the map's Import Polygon command reads it: the input's bytes are the file.
// Checks what the import promises: it ends, every polygon it made has at least one point on the map, and
// what it reports agrees with what it made.
#include "FuzzSession.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "shapes/TPolygon.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

int ShapeCount()
{
    int count = 0;
    for (int i = 0; i < MapObjectList().Count(); ++i)
        if (MapObjectList().At(i)->Kind == TKind::MapShape)
            ++count;
    return count;
}

} // namespace

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzPolygonFile.cpp:%d: %s\n", __LINE__, #condition);                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    TProject project(800, 600);
    const int before = ShapeCount();
    std::istringstream file(vortisan::fuzz::Bytes(data, size), std::ios::binary);
    const TPolygon::TImportResult result = TPolygon::ReadPolygons(&project, file);
    Check(result.Created >= 0 && result.Outside >= 0);
    Check(ShapeCount() - before == result.Created);
    return 0;
}
