#pragma once
// The map surface: the map's background object covering the whole map, with the roughness length, the
// surface temperature and the elevation (kept by its base, TGroundSurface) that the wind model and other
// objects read. This is a stand-in until the surfaces arrive: it keeps those values and writes and reads
// the root, bus and moveable record; the real class replaces it under the same name and kind code.
#include "mapobjects/TGroundSurface.h"

class TMapSurface : public TGroundSurface
{
public:
    TMapSurface(TProject* project, int mapWidth, int mapHeight);
    TMapSurface(TProject* project, TLegacyStream& legacy);
    TMapSurface(TProject* project, TProjectStream& stream);

    // The map surface is never selected; a press on it clears the selection (in the query tool it shows
    // itself in the information panel).
    void SetSelected(bool selected) override;
    void OnButtonDown(TMessage& message) override;
    // The whole map in the surface's colour: the background every other object is drawn on.
    void Draw(QPainter* canvas) override;

private:
    void SetIdentity();
};
