#pragma once
// psi_m of unstable air as a function of a = 1 - 16 z/L, by a Taylor polynomial about the midpoint of a
// short cell of a: the forward kernel's wind below its wind table without the fourth root, the three
// logarithms and the arctangent of the formula.
//
// Formula (that of PsiMomentumForMOLength, pi/2 written StoredHalfPi): with x = a^(1/4),
//   psi(a) = 2 ln((1+x)/2) - 2 atan(x) + ln((1+x^2)/2) + StoredHalfPi,
//   dpsi/da = 1/(x (1 + x)(1 + x^2)) = 1/(x + x^2 + x^3 + x^4).
// The cells: 64 to an octave of a (a in [2^e (1 + m/64), 2^e (1 + (m+1)/64)) for e = 0 .. Octaves - 1),
// found from the bits of a. psi is analytic for a > 0 (its only singularity is the branch point a = 0),
// so about a cell's midpoint c the series converges within |a - c| < c; a cell reaches c/129 of it and
// the terms to (a - c)^7 leave less than 2e-18. The coefficients are worked in long double when the
// table is first asked for: psi(c) from the formula, the others from the series of dpsi/da.
// Invariant: built once, read only afterwards, shared by every thread.
#include <bit>
#include <cstdint>
#include <vector>

class TUnstablePsiTable
{
public:
    static constexpr int Octaves = 32;
    static constexpr int CellsPerOctave = 64;
    static constexpr int Terms = 8;

    // The one table of the program, built at the first call (thread-safe).
    static const TUnstablePsiTable& Instance();

    // psi_m [1] at a = 1 - 16 z/L [1] in [1, 2^Octaves), within two units in the last place of psi (within
    // 2e-18 where |psi| < 0.01; the formula in double is off by up to 7e-16 there); false outside that range
    // (a not a number included), where the caller takes the formula.
    bool Psi(double a, double& psi) const
    {
        const uint64_t bits = std::bit_cast<uint64_t>(a);
        // The exponent and the first 6 bits of the mantissa, counted from a = 1.
        const uint64_t cell = (bits >> CellShift) - FirstCell;
        if (cell >= static_cast<uint64_t>(Octaves * CellsPerOctave))
            return false;
        // The midpoint has the cell's leading bits and then a single 1: a - midpoint is exact.
        const double h = a - std::bit_cast<double>((bits & ~CellMask) | (UINT64_C(1) << (CellShift - 1)));
        const double* c = Coefficients.data() + cell * Terms;
        const double h2 = h * h;
        const double h4 = h2 * h2;
        const double tail = (c[1] + h * c[2]) + h2 * (c[3] + h * c[4]) + h4 * ((c[5] + h * c[6]) + h2 * c[7]);
        psi = c[0] + h * tail;
        return true;
    }

private:
    TUnstablePsiTable();

    static constexpr int CellShift = 52 - 6; // 64 = 2^6 cells to an octave
    static constexpr uint64_t CellMask = (UINT64_C(1) << CellShift) - 1;
    static constexpr uint64_t FirstCell = UINT64_C(0x3FF0000000000000) >> CellShift; // a = 1

    // Per cell: psi(c), then the Taylor coefficients of (a - c)^1 .. (a - c)^7.
    std::vector<double> Coefficients;
};
