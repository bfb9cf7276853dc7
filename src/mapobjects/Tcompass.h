#pragma once
// The north indicator. A stand-in until the compass arrives: it has the compass's identity and writes and reads the root, bus and moveable record; the real class replaces it under the same name and kind code.
#include "mapobjects/Tmoveablemapobject.h"

class TCompass : public TMoveableMapObject
{
public:
    TCompass(TProject* project, TPoint position);
    TCompass(TProject* project, TLegacyStream& legacy);
    TCompass(TProject* project, TProjectStream& stream);
    ~TCompass() override;

private:
    void SetIdentity();
};
