#pragma once
// Laying a catalog's touchdowns out on the source mask, the hot loop of the backward LS model.
//
// A touchdown (x, y) in metres of the catalog's frame lands, for a measuring point at (X, Y) map pixels,
// a rotation theta = wind direction + compass angle + 1.5 pi and a scale s in metres per pixel, on
//   px = RoundHalfAway(x cos(theta)/s + X + y sin(theta)/s - 0.5)
//   py = RoundHalfAway(x sin(theta)/s + Y - y cos(theta)/s - 0.5).
// The pixel's mask colour names the area source. With N particles in G groups, the particle with index
// i belongs to group g = min(G - 1, max(i - 1, 0) G / N) (integer arithmetic), and each group's ratio of
// concentration to emission rate (s/m) is
//   C/Q[g][k] = (2 / (N/G)) sum over the group's touchdowns in source k of 1/w0     (w0 in m/s over u*).
// The first touchdown inside the mask (and not skipped as upwind) whose particle index exceeds N ends the
// catalog: it and everything after it count for nothing.
//
// The work is split into fixed blocks of touchdowns, each summed in its own order, and the blocks are
// added in block order: the sums do not depend on the number of threads.
#include "dispersion/TTouchdown.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Where and how the touchdowns are laid out.
struct TPlacementFrame
{
    double CosOverScale = 1.0; // cos(theta) / s, 1/(m/px)
    double SinOverScale = 0.0; // sin(theta) / s
    double X = 0.0; // measuring point, map pixels
    double Y = 0.0;
    // "As required": a touchdown whose pixel has px cos(phi) + py sin(phi) > UpwindLimit is skipped.
    bool LimitUpwind = false;
    double CosPhi = 1.0;
    double SinPhi = 0.0;
    double UpwindLimit = 0.0;
};

// The frame of a measuring point: theta = windDirection + compassAngle + 1.5 pi (radians), s in m/px.
TPlacementFrame MakePlacementFrame(double windDirection, double compassAngle, double metresPerPixel, double x,
                                   double y);

// The source mask: one 32-bit value per pixel (row after row, `Stride` values apart), and per enabled area
// source (its position in the list of enabled sources) the mask value that names it.
struct TSourceMaskView
{
    const uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    uint32_t BaseColor = 0;
    std::span<const uint32_t> SourceColors;
};

enum class TPlacementStatus : uint8_t
{
    Done,
    BadCounts, // N < 1, G < 1 or G > 10
    BadMask, // no pixels for a non-empty size, or a stride shorter than the width
    Cancelled // the cancel flag was raised
};

// A touchdown on the mask, for the map display: its pixel and whether a source received it.
struct TTouchdownMark
{
    int32_t X = 0;
    int32_t Y = 0;
    bool Received = false;
};

struct TPlacementResult
{
    TPlacementStatus Status = TPlacementStatus::Done;
    // sums[g * sources + k]: the scaled group values of every source (G x sources).
    std::vector<double> Sums;
    // Pixel offsets (y Stride + x) of touchdowns that a source received, and which source (pairs in the
    // order of the touchdowns), for the touched-pixel counters.
    std::vector<uint32_t> HitPixels;
    std::vector<uint32_t> HitSources;
    int64_t Counted = 0; // touchdowns that reached a source
    // With marks asked for: every touchdown that landed on the mask (and was not skipped as upwind), in
    // the order of the touchdowns, and whether a source received it.
    std::vector<TTouchdownMark> Marks;
};

// The pixel of one touchdown (half-away rounding of the formula above).
struct TPixel
{
    int32_t X = 0;
    int32_t Y = 0;
};
TPixel TouchdownPixel(const TPlacementFrame& frame, double x, double y);

// The group of a particle index: min(G - 1, max(index - 1, 0) G / N); 0 when N or G is below 1.
int GroupOfParticle(int64_t particleIndex, int64_t particles, int groups);

// The upwind limit of "As required": phi = windDirection + compassAngle - 0.5 pi; the largest
// x cos(phi) + y sin(phi) over the given corner points (pixels); -1e20 without any.
double UpwindLimit(std::span<const TPixel> corners, double cosPhi, double sinPhi);

// Places every touchdown and returns the scaled sums. `threads` 0 uses every core the process may use;
// `cancel` (may be null) is read once per block; with `marks` the result also lists the touchdowns on the
// mask. With `between`, the blocks go in rounds of one block per thread, and between two rounds the calling
// thread hears the fraction done (there it may let events through and wait while paused); false from it
// cancels the rest. A block holds fewer than 10,000 touchdowns, so that a single thread hears of a pause
// that often.
TPlacementResult PlaceTouchdownsOnMask(std::span<const TTouchdown> touchdowns, const TPlacementFrame& frame,
                                       const TSourceMaskView& mask, int32_t particles, int32_t groups, int threads = 0,
                                       const volatile bool* cancel = nullptr, bool marks = false,
                                       const std::function<bool(double)>& between = {});

// The average over the n measuring points of a linear platform, into sums[0]: each point's sums are
// scaled by U0/Uj (Uj its wind speed, weight 1 when Uj <= 0) so that they stand for the wind at point 0,
//   sums0 = (sums0 + sum over j >= 1 of sumsj U0/Uj) / n.
// `speeds` holds Uj for every point; the sizes must agree (else nothing changes and false is returned).
bool AverageOverPlatform(std::vector<std::vector<double>>& sums, std::span<const double> speeds);

// Touchdowns per block: fixed, so that the split (and the sums) never depend on the thread count.
inline constexpr std::size_t PlacementBlockSize = 8192;
