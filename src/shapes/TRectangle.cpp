/*
 * Builds a rectangle from its box, setting four corner points, the first at (0, 0), before
 * FinishNewShape runs.
 */
#include "shapes/TRectangle.h"

TRectangle::TRectangle(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1)
    : TMapShape(project, owner, x2, y2, x1, y1, Unregistered{})
{
    const double w = AreaWidth;
    const double h = AreaHeight;
    ReferencePoints = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
    FinishNewShape();
}

TRectangle::~TRectangle() = default;
