#pragma once
// A drawn polyline: a line of its width through its points, filling nothing. Its width is saved with
// the shape, so that it reads back as a polyline.
#include "shapes/TMapShape.h"

class TPolyLine : public TMapShape
{
public:
    TPolyLine(TProject* project, const std::vector<TPoint>& points, TBasicShape* owner, int32_t lineWidth);
    TPolyLine(const TPolyLine& source);
    TPolyLine(TProject* project, TProjectStream& stream);
    ~TPolyLine() override;

    void Draw(QPainter* canvas) override;
    bool HitTest(int x, int y) const override;
    // The line through its points, of a polyline drawn by itself (not one merged into another shape).
    std::vector<TPoint> DrawnLine() const override;
    TMapObject* Clone() const override;
};
