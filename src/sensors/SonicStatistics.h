#pragma once
// The numerics of a sonic anemometer: the surface-layer parameters from the moments of one averaging
// period, and the moments a sonic would measure in a modelled surface layer. Pure functions over plain
// values; the engine that owns the values (TSonicCalculator) keeps them between steps and in files.
//
// Units: u east, v north, w up, all m/s; T degrees Celsius; directions in degrees, the compass direction
// the wind comes from. "Raw products" are means of products (<uw>), covariances are the centred values
// (u'w' = <uw> - <u><w>).
#include <cstdint>
#include "mapobjects/Units.h"

// Everything one averaging period holds, with the values of a new engine: a neutral wind of 1 m/s from the
// north at 20 C, u* = 0.4 / ln(1.5 / 0.01), Zo = 0.01 m, stored as raw products.
struct TSonicStatistics
{
    uint8_t Reserved = 0;
    bool Valid = false;
    bool InputRawProducts = true;
    bool OutputRawProducts = false;
    double WindSpeed = 0.0; // m/s, after the rotations
    double WindDirection = 0.0; // degrees, [0, 360)
    double ReservedValue = 0.0;
    double UStar = 0.079829057026;
    double TStar = 0.0;
    double Zo = 0.01;
    double L = 100000.0;
    double SigmaU = 0.199572642565;
    double SigmaV = 0.159658114052;
    double SigmaW = 0.0997863212825;
    double SigmaURatio = 2.5;
    double SigmaVRatio = 2.0;
    double SigmaWRatio = 1.25;
    double MeanU = 0.0;
    double MeanV = -1.0;
    double MeanW = 0.0;
    double MeanT = 20.0;
    double UU = 0.025490713382;
    double UV = 0.0;
    double UW = -0.0063726783456;
    double VV = 1.0398292397;
    double VW = 0.0;
    double WW = 0.0099573099149;
    double UT = 0.0;
    double VT = -20.0;
    double WT = 0.0;
    double TT = 400.0;
    double Z = 0.0; // measurement height, m
    double DirectionOffset = 0.0; // degrees
    double ZenithAngle = 0.0; // degrees
    double HeatFlux = 0.0; // W/m^2, of the last complete computation
    // Working values, not stored.
    double MomentumFlux = 0.0;
    double HeatFluxEstimate = 0.0;
    double InverseL = 0.0;
};

// How a computation ended. Anything but Complete leaves Valid false.
enum class TSonicStatus : uint8_t
{
    Complete,
    NoMomentumFlux, // u* below 1e-5 m/s
    NegativeVariance, // the moments are not consistent
    ZeroMOLength, // L came out 0 (or within 1e-10 of it in an estimate)
    SpeedRatioTooLarge, // wind speed / u* beyond 10000
    ProfileOverflow, // exp(0.4 U/u* - phi) beyond the range of a double: Zo set to 1e-7
    ProfileUnderflow, // exp(0.4 U/u* - phi) at or below 1e-40
    RoughnessTooLarge, // Zo above 1 m: set to 0.99999
    RoughnessTooSmall, // Zo below 1e-7 m: set to 1e-7
};

// The modelled surface layer at the sonic's location, as the wind and temperature fields give it.
struct TSonicModelSample
{
    double WindSpeed = 0.0; // m/s
    double Direction = 0.0; // radians, the direction the wind comes from
    double UStar = 0.0; // m/s
    double TStar = 0.0; // K
    double Temperature = 0.0; // C
    double MeanW = 0.0; // m/s
    double VarianceU = 0.0; // (m/s)^2, along-wind
    double VarianceV = 0.0;
    double VarianceW = 0.0;
    double CovarianceUW = 0.0;
    double CovarianceVW = 0.0;
};

namespace SonicStatistics {

inline constexpr double Kelvin = KelvinOffset;

// Businger-Dyer stability function of the wind profile at height h (m) for 1/L (1/m):
//   1/L >= 0: -4.8 h/L;  1/L < 0: x = (1 - 16 h/L)^0.25, 2 ln((1+x)/2) + ln((1+x^2)/2) - 2 atan x + 1.570796.
double StabilityFunctionM(double h, double inverseL);

// sigma_w/u* corrected to neutral: for L < 0 the ratio times (1 - 3 z/L)^(-0.33333333), else the ratio.
double NeutralSigmaWRatio(double sigmaWRatio, double z, double L);

// Wind speed and direction, u*, sigmas, L, T*, Zo and the heat flux from the stored moments (Measured
// mode): rotation into the mean wind, optionally the pitch rotation that zeroes the mean vertical wind,
// then Monin-Obukhov similarity for Zo with a fine scan around the first estimate. Uses s.Z (m) and
// s.DirectionOffset (degrees). Stops at the first failure with the values reached so far kept.
TSonicStatus ComputeParameters(TSonicStatistics& s, bool pitchRotation);

// The moments a sonic tilted by the zenith angle would measure in the modelled layer, and the parameters
// derived from them (Unknown mode). With fromModel clear the stored moments are taken as wind-following
// raw products instead. The result is stored in geographic coordinates when storeGeographic is set or the
// owner is in Measured mode, else wind-following.
TSonicStatus EstimateStatistics(TSonicStatistics& s, const TSonicModelSample& model, bool fromModel,
                                bool storeGeographic, bool measuredMode);

} // namespace SonicStatistics
