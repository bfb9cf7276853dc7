#pragma once
// Roots of the backward LS kernel's unstable step worked two at a time: a pair of doubles in one SSE2
// register, so that two square roots or two quotients cost the processor's divider what one does, and
// the cube root carried from step to step (KernelCubeRoot) with its two series side by side. Every lane
// is computed with the same operations in the same order as the scalar form, so the results are those of
// std::sqrt, of the division and of KernelCubeRoot to the last bit.
#include "dispersion/KernelCubeRoot.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Two doubles that the arithmetic operators take lane by lane (lane 0, lane 1).
typedef double TKernelPair __attribute__((vector_size(16)));

// The correctly rounded square roots of both lanes.
inline TKernelPair KernelSqrtPair(TKernelPair a)
{
#if defined(__SSE2__)
    return reinterpret_cast<TKernelPair>(_mm_sqrt_pd(reinterpret_cast<__m128d>(a)));
#else
    return TKernelPair{std::sqrt(a[0]), std::sqrt(a[1])};
#endif
}

// KernelCubeRoot(a, r) for a in [1e-300, 1e300], with the same result and the same estimate r left behind,
// bit for bit: the two series of the carried path, (1 - e)^(-2/3) for a^(1/3) and (1 - e)^(-1/3) for
// a^(-1/3), are evaluated as one series of pairs. The check of a's range is left to the fresh start: an
// estimate that passes |e| < 1e-2 makes a r^3 lie within 1 % of 1, so a is positive and finite and the
// series hold to the rounding for it (outside the range, where KernelCubeRoot asks the library, this
// answers from the series then).
inline double KernelCubeRootPaired(double a, double& r)
{
    const double r2 = r * r;
    const double e = 1.0 - a * (r2 * r);
    if (std::fabs(e) < 1e-2) {
        const TKernelPair e1 = TKernelPair{e, e};
        const TKernelPair e2 = e1 * e1;
        const TKernelPair e4 = e2 * e2;
        const TKernelPair series =
            ((1.0 + e1 * TKernelPair{2.0 / 3.0, 1.0 / 3.0}) +
             e2 * (TKernelPair{5.0 / 9.0, 2.0 / 9.0} + e1 * TKernelPair{40.0 / 81.0, 14.0 / 81.0})) +
            e4 *
                ((TKernelPair{110.0 / 243.0, 35.0 / 243.0} + e1 * TKernelPair{308.0 / 729.0, 91.0 / 729.0}) +
                 e2 *
                     (TKernelPair{2618.0 / 6561.0, 728.0 / 6561.0} +
                      e1 * TKernelPair{7480.0 / 19683.0, 1976.0 / 19683.0}));
        const TKernelPair rootAndEstimate = TKernelPair{a * r2, r} * series;
        r = rootAndEstimate[1];
        return rootAndEstimate[0];
    }
    return KernelCubeRootAfresh(a, r);
}
