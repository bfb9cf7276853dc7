#pragma once
// Opaque pixel colours the drawing tests compare against.
#include <QtGui/qrgb.h>

namespace vortisan::test {

inline constexpr QRgb White = 0xFFFFFFFFu;
inline constexpr QRgb Red = 0xFFFF0000u;

} // namespace vortisan::test
