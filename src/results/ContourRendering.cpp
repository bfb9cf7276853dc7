/*
 * Turns a grid of sensor values into two pictures, one with a continuous colour ramp and one in
 * discrete levels. Raw values pass through ShownValue, FindExtremes gives their range,
 * ComputeColorScale rounds that range into levels, and RenderContourImages colours each pixel from
 * the interpolated grid. GridValueAt reads one pixel by the same cell lookup, so a read-out agrees
 * with the picture. Nothing is kept between calls; grid, sizes and scale are passed in and must
 * belong together.
 */
#include "results/ContourRendering.h"

#include "results/ResultFiles.h"
#include "mapobjects/Units.h"

#include <algorithm>
#include <cmath>

namespace {

// A colour channel from a value that may lie far outside 0..255 (converted only once held).
int Channel(double value)
{
    // Written as a negated test so that NaN also gives 0; converting NaN or a value too large for
    // int would be undefined.
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : static_cast<int>(value);
}

// Reads one column and one row past the cell's corner, so IX may be at most nx - 2 and IY at most
// ny - 2, which CellAt guarantees.
bool CornerMissing(const TValueGrid& grid, const TGridCell& cell)
{
    const auto i = static_cast<std::size_t>(cell.IX);
    const auto j = static_cast<std::size_t>(cell.IY);
    return IsMissingResult(grid[i][j]) || IsMissingResult(grid[i + 1][j]) || IsMissingResult(grid[i][j + 1]) ||
        IsMissingResult(grid[i + 1][j + 1]);
}

} // namespace

TValueGrid MakeValueGrid(int nx, int ny)
{
    // Negative sizes are held at 0 before the cast, which would otherwise turn them into huge
    // unsigned counts.
    return TValueGrid(static_cast<std::size_t>(std::max(nx, 0)),
                      std::vector<double>(static_cast<std::size_t>(std::max(ny, 0)), 0.0));
}

double ShownValue(double raw, bool log10)
{
    // NaN and infinities become the missing marker too, so the later steps have a single case to
    // test for.
    if (IsMissingResult(raw) || !std::isfinite(raw))
        return MissingGridValue;
    return log10 ? std::log10(std::max(raw, SmallestLogArgument)) : raw;
}

TGridExtremes FindExtremes(const TValueGrid& shown, int nx, int ny)
{
    TGridExtremes extremes;
    // The comparisons are strict, so a grid of equal values puts both extremes at its first point
    // that is not missing. These starting bounds stay local: with no values the result keeps its
    // zeros.
    double minimum = 1e18;
    double maximum = -1e18;
    for (int ix = 0; ix < nx; ++ix)
        for (int iy = 0; iy < ny; ++iy) {
            const double v = shown[static_cast<std::size_t>(ix)][static_cast<std::size_t>(iy)];
            if (IsMissingResult(v))
                continue;
            extremes.HasValues = true;
            if (v > maximum) {
                maximum = v;
                extremes.MaximumAt = QPoint(ix, iy);
            }
            if (v < minimum) {
                minimum = v;
                extremes.MinimumAt = QPoint(ix, iy);
            }
        }
    if (extremes.HasValues) {
        extremes.Minimum = minimum;
        extremes.Maximum = maximum;
    }
    return extremes;
}

// For 0 to 95 the raw step 9.5 becomes 10 and the end 100, half a level too far, so ten levels
// stand. For 0 to 100 the raw step 10 is already a multiple and still moves up to 20; no count
// from 10 to 6 fits, and the step is halved to 10 with the end left at 120.
TColorScale ComputeColorScale(double minimum, double maximum)
{
    TColorScale scale;
    const double range = std::fabs(maximum - minimum);
    if (range > 0.0) {
        int n = 10;
        while (n > 5) {
            // The raw step rounded up to the next whole multiple of its own power of ten.
            double step = range / n;
            const double l = std::log10(step);
            // The cast truncates toward zero, so a negative logarithm needs one less: a step of
            // 0.034 has logarithm -1.47, giving e = -2, p = 0.01 and a rounded step of 0.04.
            const int e = static_cast<int>(l) - (l < 0.0 ? 1 : 0);
            const double p = std::pow(10.0, e);
            step = (std::trunc(step / p) + 1.0) * p;
            scale.Step = step;
            scale.Start = std::trunc(minimum / step) * step;
            scale.End = n * step + scale.Start;
            if ((scale.End - maximum) * n / range > 1.0) {
                --n;
                continue;
            }
            // A zero start is accepted at once, which also keeps the second test from dividing by
            // zero.
            if (scale.Start == 0.0 || (minimum - scale.Start) * n / scale.Start < 1.0)
                break;
            --n;
        }
        // n is 5 here only when no count fitted; step, start and end are still those of the pass
        // with n = 6. The test holds for whole even steps: 20 passes, 0.2 does not.
        if (n == 5 && std::trunc(scale.Step / 2.0) * 2.0 == scale.Step) {
            n = 10;
            scale.Step /= 2.0;
        }
        scale.Levels = n;
    }
    scale.Colors = ColorTable(scale.Levels);
    return scale;
}

std::vector<QRgb> ColorTable(int levels)
{
    std::vector<QRgb> table;
    if (levels < 3)
        return std::vector<QRgb>(static_cast<std::size_t>(std::max(levels, 0)), qRgb(0, 0, 0));
    // h is the index where blue is full and red and green start to rise. Ten levels give h = 4, a
    // = 51 and b = -204: entry 2 is blue 127, entry 4 pure blue, entry 9 white.
    const int h = levels / 2 - 1;
    const float a = 255.0F / static_cast<float>(levels - 1 - h);
    const float b = -a * static_cast<float>(h);
    for (int i = 0; i < levels; ++i) {
        const int blue = std::min(255, 255 * i / h);
        const int redGreen = std::max(0, static_cast<int>(a * static_cast<float>(i) + b));
        table.push_back(qRgb(redGreen, redGreen, blue));
    }
    return table;
}

QRgb SmoothColor(double value, const TColorScale& scale)
{
    const double width = std::fabs(scale.End - scale.Start);
    if (!(width > 0.0))
        return qRgb(0, 0, 0);
    // On a scale from 0 to 100, the value 25 gives blue 127 with no red or green, and 75 gives
    // full blue with red and green at 127. Values beyond either end are held by Channel.
    const double mid = scale.Start + width / 2.0;
    const int blue = Channel((value - scale.Start) * 255.0 / (mid - scale.Start));
    const int redGreen = Channel((value - mid) * 255.0 / (scale.End - mid));
    return qRgb(redGreen, redGreen, blue);
}

QRgb SteppedColor(double value, const TColorScale& scale)
{
    if (scale.Colors.empty())
        return qRgb(0, 0, 0);
    const double level = (value - scale.Start) / scale.Step;
    const int top = static_cast<int>(scale.Colors.size()) - 1;
    // Compared as doubles before the cast, so NaN takes the lowest entry and huge values the
    // highest. With start 0, step 10 and ten colours, 37 takes entry 3 and 100 takes entry 9.
    const int index = !(level > 0.0) ? 0 : level >= top ? top : static_cast<int>(level);
    return scale.Colors[static_cast<std::size_t>(index)];
}

// Needs nx and ny of at least 2, or the divisions and clamps below have no valid range; its
// callers here check first. A view 101 wide over 11 columns has cells 10.1 wide, so pixel 100
// falls in cell 9 at a fraction of about 0.9.
TGridCell CellAt(int px, int py, int width, int height, int nx, int ny)
{
    // The arithmetic of BilinearInterpolate, so that a cell found here is the one it reads.
    px = std::clamp(px, 0, std::max(width - 1, 0));
    py = std::clamp(py, 0, std::max(height - 1, 0));
    const double cw = static_cast<double>(width) / (nx - 1);
    const double ch = static_cast<double>(height) / (ny - 1);
    TGridCell cell;
    cell.IX = std::clamp(static_cast<int>(std::trunc(px * (1.0 / cw))), 0, nx - 2);
    cell.IY = std::clamp(static_cast<int>(std::trunc(py * (1.0 / ch))), 0, ny - 2);
    cell.FX = std::fmod(static_cast<double>(px), cw) * (1.0 / cw);
    cell.FY = std::fmod(static_cast<double>(py), ch) * (1.0 / ch);
    return cell;
}

std::optional<double> GridValueAt(const TValueGrid& shown, int nx, int ny, int px, int py, int width, int height)
{
    if (nx < 2 || ny < 2 || width < 1 || height < 1)
        return std::nullopt;
    px = std::clamp(px, 0, width - 1);
    py = std::clamp(py, 0, height - 1);
    if (CornerMissing(shown, CellAt(px, py, width, height, nx, ny)))
        return std::nullopt;
    // The row arguments come before the column ones here, the reverse of CellAt.
    return BilinearInterpolate(shown, nx, ny, py, px, height, width);
}

void RenderContourImages(const TValueGrid& shown, int nx, int ny, const TColorScale& scale, QImage& smooth,
                         QImage& stepped)
{
    smooth.fill(qRgb(0, 0, 0));
    // The deep copy gives the stepped image the size and format of the smooth one, whatever it
    // held before.
    stepped = smooth.copy();
    if (!(std::fabs(scale.End - scale.Start) > 0.0) || nx < 2 || ny < 2)
        return;
    const int width = smooth.width();
    const int height = smooth.height();
    for (int py = 0; py < height; ++py) {
        // The lines are written as QRgb, so the smooth image must come in with a 32-bit format.
        auto* smoothLine = reinterpret_cast<QRgb*>(smooth.scanLine(py));
        auto* steppedLine = reinterpret_cast<QRgb*>(stepped.scanLine(py));
        for (int px = 0; px < width; ++px) {
            const TGridCell cell = CellAt(px, py, width, height, nx, ny);
            // Tested before interpolating, since the marker -9999.9 would otherwise be blended
            // into the neighbouring values.
            if (CornerMissing(shown, cell)) {
                smoothLine[px] = steppedLine[px] = MissingCellColor;
                continue;
            }
            const double v = BilinearInterpolate(shown, nx, ny, py, px, height, width);
            smoothLine[px] = SmoothColor(v, scale);
            steppedLine[px] = SteppedColor(v, scale);
        }
    }
}

QPoint ExtremeLabelOffset(int x, int y, int textWidth, int textHeight, int width, int height)
{
    // With an image 200 wide and a text 40 wide, a cross beyond x = 149 moves the label to -50, so
    // the text ends 10 pixels left of the cross.
    const int dx = width - textWidth - 5 < x + 6 ? -10 - textWidth : 6;
    const int dy = height - textHeight - 5 < y + 6 ? -10 - textHeight : 6;
    return {dx, dy};
}
