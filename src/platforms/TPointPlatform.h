#pragma once
// A point platform: the platform of one point that belongs to another object (the atmosphere keeps one
// for its background concentration sensor). A stand-in until the sensor platforms arrive: it knows its
// owner and writes and reads the root and bus record; the real class replaces it under the same name
// and kind code.
#include "mapobjects/TMapObject.h"

class TPointPlatform : public TMapObject
{
public:
    TPointPlatform(TProject* project, TMapObject* owner);
    TPointPlatform(TProject* project, TLegacyStream& legacy);
    TPointPlatform(TProject* project, TProjectStream& stream);

    // The object the platform belongs to, or null.
    TMapObject* OwnerObject = nullptr;

private:
    void SetIdentity();
};
