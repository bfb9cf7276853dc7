#pragma once
// What the paint can tells every shape when Ctrl or Shift is held: recolour (kind 0) or reclassify
// (kind 1) every shape of the clicked colour (Ctrl) or every shape under the click point (Shift).
#include <cstdint>

struct TShapeMessage
{
    // 0: the clicked shape had another colour than the paint colour; 1: it had the paint colour.
    int32_t Kind = 0;
    int32_t KeyState = 0; // MK_ bits
    int32_t X = 0; // map pixels
    int32_t Y = 0;
    uint32_t Color = 0; // the clicked shape's colour, 0x00BBGGRR
    uint8_t ColorClass = 0; // the clicked shape's colour class
};
