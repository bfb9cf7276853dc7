#pragma once
// The roots of the forward LS kernel's unstable step, each from an estimate that a trajectory carries from
// one step to the next: F = (1 - 3 z/L)^(1/3) of sigma_w by KernelCubeRoot, (1 - 6 z/L)^(1/4) of the
// dissipation rate and X = (1 - 16 z/L)^(1/4) of the wind shear by ForwardFourthRoot.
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
