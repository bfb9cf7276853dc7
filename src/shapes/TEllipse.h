#pragma once
// A drawn ellipse: 400 reference points round the ellipse inscribed in its box, the first and the last
// at the middle of the box's right-hand side.
#include "shapes/TMapShape.h"

class TEllipse : public TMapShape
{
public:
    static constexpr int PointTotal = 400;

    TEllipse(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1);
    ~TEllipse() override;

    void BuildShapeRegion() override;
};
