#pragma once
// The fourth roots of the forward LS kernel's unstable step, (1 - 6 z/L)^(1/4) of the dissipation rate and
// x = (1 - 16 z/L)^(1/4) of the wind profile, with estimates that a trajectory carries from one step to
// the next as it carries the cube root of sigma_w (KernelCubeRoot).
#include <cmath>

// The estimates a trajectory carries: the reciprocal roots (1 - 3z/L)^(-1/3), (1 - 6z/L)^(-1/4) and
// (1 - 16z/L)^(-1/4) of the last height they were taken at; 0 means none yet.
struct TForwardCarriedRoots
{
    double Cube = 0.0;
    double Dissipation = 0.0;
    double Profile = 0.0;
};

// a^(1/4) within a few units in the last place. `r` carries an estimate of a^(-1/4) from one call to the
// next: with e = 1 - a r^4 below 1e-2 the binomial series to e^7 give
//   a^(1/4) = a r^3 (1 - e)^(-3/4),  a^(-1/4) = r (1 - e)^(-1/4)
// to the rounding (the next term is below 0.49 e^8 < 5e-17). Because e is worked afresh from a and r at
// every call, the rounding of r does not add up along a trajectory. A worse estimate (the first step, a
// jump) takes the root by two square roots and r as its reciprocal; so does a that is not a positive
// normal number, which gives what the square roots give.
inline double ForwardFourthRoot(double a, double& r)
{
    const double r2 = r * r;
    const double e = 1.0 - a * (r2 * r2);
    if (std::fabs(e) < 1e-2) {
        const double e2 = e * e;
        const double e4 = e2 * e2;
        const double f = (a * (r2 * r)) *
            (((1.0 + e * (3.0 / 4.0)) + e2 * (21.0 / 32.0 + e * (77.0 / 128.0))) +
             e4 * ((1155.0 / 2048.0 + e * (4389.0 / 8192.0)) + e2 * (33649.0 / 65536.0 + e * (129789.0 / 262144.0))));
        r *= ((1.0 + e * (1.0 / 4.0)) + e2 * (5.0 / 32.0 + e * (15.0 / 128.0))) +
            e4 * ((195.0 / 2048.0 + e * (663.0 / 8192.0)) + e2 * (4641.0 / 65536.0 + e * (16575.0 / 262144.0)));
        return f;
    }
    const double f = std::sqrt(std::sqrt(a));
    r = 1.0 / f;
    return f;
}

// a^(1/3) and a^(2/3) within a few units in the last place, as KernelCubeRoot takes the cube root: `r`
// carries an estimate of a^(-1/3), and with e = 1 - a r^3 below 1e-2
//   a^(1/3) = a r^2 (1 - e)^(-2/3),  a^(-1/3) = r (1 - e)^(-1/3),  a^(2/3) = a a^(-1/3),
// the square coming with the root instead of after it. A worse estimate, and an a outside the normal
// positive range, take the library's cube root.
inline double ForwardCubeRoot(double a, double& r, double& square)
{
    const double r2 = r * r;
    const double e = 1.0 - a * (r2 * r);
    if (std::fabs(e) < 1e-2 && a >= 1e-300 && a <= 1e300) {
        const double e2 = e * e;
        const double e4 = e2 * e2;
        const double f = (a * r2) *
            (((1.0 + e * (2.0 / 3.0)) + e2 * (5.0 / 9.0 + e * (40.0 / 81.0))) +
             e4 * ((110.0 / 243.0 + e * (308.0 / 729.0)) + e2 * (2618.0 / 6561.0 + e * (7480.0 / 19683.0))));
        r *= ((1.0 + e * (1.0 / 3.0)) + e2 * (2.0 / 9.0 + e * (14.0 / 81.0))) +
            e4 * ((35.0 / 243.0 + e * (91.0 / 729.0)) + e2 * (728.0 / 6561.0 + e * (1976.0 / 19683.0)));
        square = a * r;
        return f;
    }
    const double f = std::cbrt(a);
    r = 1.0 / f;
    square = f * f;
    return f;
}
