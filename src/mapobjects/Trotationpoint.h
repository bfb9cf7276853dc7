#pragma once
// The pivot of group rotation and rescaling. A stand-in until rotation arrives: it has the pivot's identity and writes and reads the root, bus and moveable record; the real class replaces it under the same name and kind code.
#include "mapobjects/Tmoveablemapobject.h"

class TRotationPoint : public TMoveableMapObject
{
public:
    TRotationPoint(TProject* project, TPoint position);
    TRotationPoint(TProject* project, TLegacyStream& legacy);
    TRotationPoint(TProject* project, TProjectStream& stream);
    ~TRotationPoint() override;

private:
    void SetIdentity();
};
