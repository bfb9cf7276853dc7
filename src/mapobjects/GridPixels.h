#pragma once
// Map coordinates to map pixels where the project may have no grid (a dialog typing a position).
#include "mapobjects/TMapGrid.h"

// The map pixel of map coordinates on `grid`, or the coordinates themselves where there is no grid.
inline TDoublePoint MapToPixelOn(const TMapGrid* grid, double x, double y)
{
    return grid != nullptr ? grid->MapToPixel(x, y) : TDoublePoint{x, y};
}
