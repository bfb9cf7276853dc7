#pragma once
// The background concentration sensor, which stands on the atmosphere's point platform. A stand-in
// until the sensors arrive: it has the sensor's identity and writes and reads the root and bus record;
// the real class replaces it under the same name and kind code.
#include "mapobjects/Tmapobject.h"

class TBGConcentrationSensor : public TMapObject
{
public:
    TBGConcentrationSensor(TProject* project, TMapObject* platform, bool loading = false);
    TBGConcentrationSensor(TProject* project, TLegacyStream& legacy);
    TBGConcentrationSensor(TProject* project, TProjectStream& stream);

    TMapObject* Platform = nullptr;

private:
    void SetIdentity();
};
