#include "dispersion/TUnstablePsiTable.h"

#include "atmosphere/SurfaceLayerSimilarity.h"

#include <cmath>

namespace {

using TPsiSeries = long double[TUnstablePsiTable::Terms];

// The truncated product of two series in h.
void MultiplyPsiSeries(const TPsiSeries& p, const TPsiSeries& q, TPsiSeries& out)
{
    for (int k = 0; k < TUnstablePsiTable::Terms; ++k) {
        long double sum = 0.0L;
        for (int j = 0; j <= k; ++j)
            sum += p[j] * q[k - j];
        out[k] = sum;
    }
}

} // namespace

const TUnstablePsiTable& TUnstablePsiTable::Instance()
{
    static const TUnstablePsiTable table;
    return table;
}

TUnstablePsiTable::TUnstablePsiTable()
{
    constexpr int n = Terms;
    Coefficients.resize(static_cast<std::size_t>(Octaves * CellsPerOctave * n));
    for (int cell = 0; cell < Octaves * CellsPerOctave; ++cell) {
        const int octave = cell / CellsPerOctave, m = cell % CellsPerOctave;
        const long double c = std::ldexp(1.0L + (m + 0.5L) / CellsPerOctave, octave);
        // x - 1 without cancellation: (1 + d)^(1/4) - 1 with d = c - 1 exact.
        const long double y = std::expm1(std::log1p(c - 1.0L) / 4.0L);
        const long double xc = 1.0L + y;
        // x = (c + h)^(1/4) = xc sum binom(1/4, k) (h/c)^k.
        TPsiSeries x{}, x2{}, x3{}, s{}, r{};
        long double binomial = 1.0L, power = 1.0L;
        for (int k = 0; k < n; ++k) {
            x[k] = xc * binomial * power;
            binomial *= (0.25L - k) / (k + 1);
            power /= c;
        }
        MultiplyPsiSeries(x, x, x2);
        MultiplyPsiSeries(x2, x, x3);
        // S = x + x^2 + x^3 + x^4 with x^4 = c + h, and dpsi/da = 1/S.
        for (int k = 0; k < n; ++k)
            s[k] = x[k] + x2[k] + x3[k] + (k == 0 ? c : k == 1 ? 1.0L : 0.0L);
        r[0] = 1.0L / s[0];
        for (int k = 1; k < n; ++k) {
            long double sum = 0.0L;
            for (int j = 1; j <= k; ++j)
                sum += s[j] * r[k - j];
            r[k] = -sum / s[0];
        }
        double* out = Coefficients.data() + static_cast<std::size_t>(cell) * n;
        // psi(c) in terms that are all small where psi is: ln((1+x)/2) = ln(1 + y/2),
        // ln((1+x^2)/2) = ln(1 + y (2+y)/2), pi/2 - 2 atan(x) = -2 atan((x-1)/(x+1)) = -2 atan(y/(2+y)); then the
        // difference of the stored pi/2 from pi/2.
        const long double halfPi = std::atan(1.0L) * 2.0L;
        out[0] = static_cast<double>(2.0L * std::log1p(y / 2.0L) + std::log1p(y * (2.0L + y) / 2.0L) -
                                     2.0L * std::atan(y / (2.0L + y)) +
                                     (static_cast<long double>(StoredHalfPi) - halfPi));
        for (int k = 1; k < n; ++k)
            out[k] = static_cast<double>(r[k - 1] / k);
    }
}
