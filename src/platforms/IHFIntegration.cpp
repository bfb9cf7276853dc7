/*
 * Adds up the flux through a vertical plane in two parts: the grid cells and, when the lowest
 * height lies above Zo, a band beneath them. The inputs are checked before an array is indexed,
 * and a failed check returns its status with a flux of 0. Both parts weight concentration times
 * speed by the cosine of the angle to the plane's normal, so wind from behind counts as negative.
 */
#include "platforms/IHFIntegration.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr int Elements = 10;

TIHFStatus Check(const TIHFInputs& in)
{
    if (in.Columns < 2 || in.Rows < 2)
        return TIHFStatus::BadGridSize;
    const auto points = static_cast<std::size_t>(in.Columns) * static_cast<std::size_t>(in.Rows);
    if (in.C.size() != points || in.U.size() != points || in.D.size() != points)
        return TIHFStatus::BadGridSize;
    // Written as a negation so that NaN is refused too; a plain test for <= 0 would let it pass.
    if (!(in.ColumnSpacing > 0.0) || !(in.RowSpacing > 0.0))
        return TIHFStatus::BadSpacing;
    // Without a band, BandU, BandD and LowestRow are not looked at and may stay unset.
    if (in.LowestHeight > in.Zo) {
        const auto band = static_cast<std::size_t>(in.Columns) * IHFBandLevels;
        if (in.BandU.size() != band || in.BandD.size() != band)
            return TIHFStatus::BadGridSize;
        if (in.LowestRow < 0 || in.LowestRow >= in.Rows)
            return TIHFStatus::BadLowestRow;
    }
    return TIHFStatus::Ok;
}

} // namespace

double IHFBandHeight(double zo, double lowestHeight, int k)
{
    // With zo = 0.1 and lowestHeight = 1.1 the layers are 0.2 thick and the heights are 0.2, 0.4,
    // 0.6, 0.8 and 1.0.
    return zo + (k + 0.5) * (lowestHeight - zo) / IHFBandLevels;
}

TIHFResult IntegrateIHF(const TIHFInputs& in)
{
    TIHFResult result;
    result.Status = Check(in);
    if (result.Status != TIHFStatus::Ok)
        return result;
    const int ny = in.Rows;
    const auto at = [ny](std::span<const double> x, int p, int q) {
        return x[static_cast<std::size_t>(p) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(q)];
    };
    const double dA = (in.ColumnSpacing / Elements) * (in.RowSpacing / Elements);
    double flux = 0.0;
    for (int p = 0; p + 1 < in.Columns; ++p)
        for (int q = 0; q + 1 < ny; ++q) {
            // The four weights sum to 1, so a quantity equal at all four corners is returned
            // unchanged.
            const auto bilinear = [&](std::span<const double> x, double a, double b) {
                return (1 - a) * (1 - b) * at(x, p, q) + a * (1 - b) * at(x, p + 1, q) + a * b * at(x, p + 1, q + 1) +
                       (1 - a) * b * at(x, p, q + 1);
            };
            double cell = 0.0;
            for (int j = 0; j < Elements; ++j)
                for (int k = 0; k < Elements; ++k) {
                    const double a = static_cast<double>(j) / Elements;
                    const double b = static_cast<double>(k) / Elements;
                    cell += std::cos(bilinear(in.D, a, b) - in.NormalDirection) * bilinear(in.C, a, b) *
                            bilinear(in.U, a, b);
                }
            flux += cell * dA;
        }
    if (in.LowestHeight > in.Zo) {
        const double layer = (in.LowestHeight - in.Zo) / IHFBandLevels;
        const auto f = [&](int p, int k) {
            const auto i = static_cast<std::size_t>(p) * IHFBandLevels + static_cast<std::size_t>(k);
            return std::cos(in.BandD[i] - in.NormalDirection) * at(in.C, p, in.LowestRow) * in.BandU[i];
        };
        double band = 0.0;
        // Averaging neighbours makes the first and last columns count half and the columns between
        // them count fully.
        for (int p = 0; p + 1 < in.Columns; ++p)
            for (int k = 0; k < IHFBandLevels; ++k)
                band += 0.5 * (f(p, k) + f(p + 1, k));
        flux += band * in.ColumnSpacing * layer;
    }
    result.Flux = flux;
    return result;
}
