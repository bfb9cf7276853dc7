#pragma once
// One mark of a rubber band, in control pixels (map pixels times the zoom), drawn inverting on the
// view's overlay: a rectangle or ellipse in Box (normalised), a line from (Box.left, Box.top) to
// (Box.right, Box.bottom), or an arc of the ellipse in Box from StartAngle over SpanAngle degrees
// (counter-clockwise on the screen).
#include "mapobjects/Units.h"

#include <cstdint>

struct TRubberMark
{
    enum class TShape : uint8_t
    {
        Rectangle,
        Ellipse,
        Line,
        Arc
    };
    TShape Shape = TShape::Rectangle;
    TRect Box;
    int Width = 1;
    bool Dashed = false;
    double StartAngle = 0.0;
    double SpanAngle = 0.0;
    friend bool operator==(const TRubberMark&, const TRubberMark&) = default;
};
