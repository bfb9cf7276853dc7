#pragma once
// The map grid. A stand-in until the map grid arrives: it has the grid's identity and writes and reads the root, bus and moveable record; the real class replaces it under the same name and kind code.
#include "mapobjects/Tmoveablemapobject.h"

class TMapGrid : public TMoveableMapObject
{
public:
    TMapGrid(TProject* project, int mapWidth, int mapHeight);
    TMapGrid(TProject* project, TLegacyStream& legacy);
    TMapGrid(TProject* project, TProjectStream& stream);
    ~TMapGrid() override;

private:
    void SetIdentity();
};
