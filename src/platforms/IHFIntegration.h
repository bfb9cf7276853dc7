#pragma once
// The integrated horizontal flux of one gas through a vertical plane: the mass the wind carries through
// the plane per unit time. A pure function over arrays, without objects, so that it is tested against
// worked values and timed on its own.
#include <cstdint>
#include <span>

enum class TIHFStatus : uint8_t
{
    Ok,
    BadGridSize, // fewer than 2 columns or rows, or arrays not of nx × ny (band: nx × 5) entries
    BadSpacing, // a spacing not above 0
    BadLowestRow // the lowest row is not a row of the grid
};

// Heights at which the band below the grid samples the wind, per column.
inline constexpr int IHFBandLevels = 5;

struct TIHFInputs
{
    int Columns = 0; // nx, along the line
    int Rows = 0; // ny, up the plane
    double ColumnSpacing = 0.0; // dx (m)
    double RowSpacing = 0.0; // dz (m)
    // Per grid point (p, q), index p × ny + q: concentration C (mass per m³), wind speed U (m/s) and
    // wind direction D (radians, the bearing the wind comes from, as the wind field gives it).
    std::span<const double> C;
    std::span<const double> U;
    std::span<const double> D;
    // The wind direction normal to the plane (radians): wind from it crosses the plane head on.
    double NormalDirection = 0.0;
    // The band between the roughness length Zo and the lowest grid height zb (m); no band unless
    // zb > Zo. Per column p, index p × 5 + k: the wind at z_k = Zo + (k + 0.5)(zb − Zo)/5 at the column's
    // lowest location. The band takes C from the lowest row (index LowestRow of each column).
    double Zo = 0.0;
    double LowestHeight = 0.0;
    int LowestRow = 0;
    std::span<const double> BandU;
    std::span<const double> BandD;
};

struct TIHFResult
{
    TIHFStatus Status = TIHFStatus::Ok;
    double Flux = 0.0; // mass per second, in the mass unit of C
};

// The band's sampling heights, z_k = Zo + (k + 0.5)(zb − Zo)/5, k = 0..4: the midpoints of five equal
// layers.
double IHFBandHeight(double zo, double lowestHeight, int k);

// Flux = Σ_cells Σ_elements cos(D − θn)·C·U·dA + band.
//
// Grid part: each cell (p, q), p < nx − 1, q < ny − 1, is cut into 10 × 10 elements of area
// dA = (dx/10)(dz/10); element (j, k) takes C, U and D each interpolated bilinearly at a = j/10,
// b = k/10: X = (1−a)(1−b) X[p][q] + a(1−b) X[p+1][q] + ab X[p+1][q+1] + (1−a)b X[p][q+1].
// With C, U and D the same everywhere and D = θn it is C·U·(nx − 1)dx·(ny − 1)dz.
//
// Band (when zb > Zo): for each pair of neighbouring columns p, p + 1, the midpoint rule over the five
// layers: dx·(zb − Zo)/5 · Σ_k ½[f(p, k) + f(p + 1, k)], f(p, k) = cos(D_pk − θn)·C_p·U_pk with C_p from
// the lowest row. With the same C, U and D = θn it is C·U·(nx − 1)dx·(zb − Zo).
TIHFResult IntegrateIHF(const TIHFInputs& in);
