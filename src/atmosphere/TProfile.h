#pragma once
// The surface-layer profile that an instrument tower owns (it fits a Monin-Obukhov profile to the
// tower's sensors). A stand-in until the profile fit arrives: it knows its platform and writes and reads
// the root and bus record, so that projects with towers save and open; the real class replaces it under
// the same name and kind code.
#include "mapobjects/TMapObject.h"

class TProfile : public TMapObject
{
public:
    static constexpr uint8_t KindCode = 68;

    TProfile(TProject* project, TMapObject* platform);
    TProfile(TProject* project, TProjectStream& stream);

    // The tower's sensor platform; not stored by the stand-in.
    TMapObject* Platform = nullptr;
};
