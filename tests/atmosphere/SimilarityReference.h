#pragma once
// The similarity stability functions of momentum and heat written out afresh (Businger-Dyer forms with
// 16 and 4.8), as the reference the profile fits are checked against.
#include <cmath>

namespace vortisan::test {

inline double PsiMomentumOf(double zOverL)
{
    if (zOverL >= 0.0)
        return -4.8 * zOverL;
    const double x = std::pow(1.0 - 16.0 * zOverL, 0.25);
    return 2.0 * std::log((1.0 + x) / 2.0) + std::log((1.0 + x * x) / 2.0) - 2.0 * std::atan(x) + 1.5707963267948966;
}

inline double PsiHeatOf(double zOverL)
{
    if (zOverL >= 0.0)
        return -4.8 * zOverL;
    return 2.0 * std::log((1.0 + std::sqrt(1.0 - 16.0 * zOverL)) / 2.0);
}

} // namespace vortisan::test
