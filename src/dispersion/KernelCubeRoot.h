#pragma once
// The cube root of the LS kernels' step, (1 - 3 z/L)^(1/3) of sigma_w in unstable air, with an estimate
// carried from one step of a trajectory to the next.
#include <bit>
#include <cmath>
#include <cstdint>

// a^(1/3) without an estimate, and r = a^(-1/3) to carry: the library's answer outside the normal positive
// range, else from the exponent bits two third-order steps r += r e (1/3 + 2e/9) with e = 1 - a r^3
// (error 0.11 -> 1e-4 -> 1e-11) and one Newton step on f^3 = a.
inline double KernelCubeRootAfresh(double a, double& r)
{
    if (!(a >= 1e-300 && a <= 1e300))
        return std::cbrt(a);
    r = std::bit_cast<double>(UINT64_C(0x553EF0FF289DD796) - std::bit_cast<uint64_t>(a) / 3);
    for (int i = 0; i < 2; ++i) {
        const double s = 1.0 - a * (r * r * r);
        r += r * s * (1.0 / 3.0 + s * (2.0 / 9.0));
    }
    const double f = a * r * r;
    return f + (a - f * f * f) * (r * r) * (1.0 / 3.0);
}

// a^(1/3) within a few units in the last place, without the library's cube root (most of the unstable
// step's time). `r` carries an estimate of a^(-1/3) from one call to the next: along a trajectory a changes
// little per step, so with e = 1 - a r^3 below 1e-2 the binomial series to e^7 gives
//   a^(1/3) = a r^2 (1 - e)^(-2/3),  a^(-1/3) = r (1 - e)^(-1/3)
// to the rounding (the next term is below 0.37 e^8 < 4e-17), in products that the processor overlaps.
// A worse estimate starts afresh (KernelCubeRootAfresh). Outside the normal positive range the library
// answers.
inline double KernelCubeRoot(double a, double& r)
{
    if (!(a >= 1e-300 && a <= 1e300))
        return std::cbrt(a);
    const double r2 = r * r;
    const double e = 1.0 - a * (r2 * r);
    if (std::fabs(e) < 1e-2) {
        const double e2 = e * e;
        const double e4 = e2 * e2;
        const double f = (a * r2) *
            (((1.0 + e * (2.0 / 3.0)) + e2 * (5.0 / 9.0 + e * (40.0 / 81.0))) +
             e4 * ((110.0 / 243.0 + e * (308.0 / 729.0)) + e2 * (2618.0 / 6561.0 + e * (7480.0 / 19683.0))));
        r *= ((1.0 + e * (1.0 / 3.0)) + e2 * (2.0 / 9.0 + e * (14.0 / 81.0))) +
            e4 * ((35.0 / 243.0 + e * (91.0 / 729.0)) + e2 * (728.0 / 6561.0 + e * (1976.0 / 19683.0)));
        return f;
    }
    return KernelCubeRootAfresh(a, r);
}
