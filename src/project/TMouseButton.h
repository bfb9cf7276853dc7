#pragma once
// The mouse buttons of the map's press and release handlers.
#include <cstdint>

enum class TMouseButton : uint8_t
{
    Left,
    Right,
    Middle
};
