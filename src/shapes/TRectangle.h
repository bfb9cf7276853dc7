#pragma once
// A drawn rectangle: four reference points at the corners of its box.
#include "shapes/TMapShape.h"

class TRectangle : public TMapShape
{
public:
    TRectangle(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1);
    ~TRectangle() override;
};
