#pragma once
// Numbers the numeric tests share: the not-a-number and infinity they feed in, one degree in radians,
// and a comparison of the very bits of two values (NaN included).
#include "mapobjects/Units.h"

#include <cstring>
#include <limits>

namespace vortisan::test {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Inf = std::numeric_limits<double>::infinity();
inline constexpr double Degree = Pi / 180.0;

template <class T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace vortisan::test
