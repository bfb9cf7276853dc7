#pragma once
// The atmosphere: the project's one view of the air, shown as an icon near the top left of the map. A
// stand-in until the atmosphere arrives: it makes its point platform, keeps the platform's object id in
// its own record and finds the platform again after loading; the physical fields and the wind model come
// with the real class, which replaces this one under the same name and kind code.
#include "mapobjects/Tmoveablemapobject.h"

class TPointPlatform;

class TAtmosphere : public TMoveableMapObject
{
public:
    TAtmosphere(TProject* project, TPoint position);
    TAtmosphere(TProject* project, TProjectStream& stream);
    ~TAtmosphere() override;

    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;

    bool SensorChecks = false;
    bool AutoArrangeIcons = true;
    int32_t InnerDialogPage = 0;
    int32_t PointPlatformId = 0;
    TPointPlatform* PointPlatform = nullptr;

private:
    void SetIdentity();
};
