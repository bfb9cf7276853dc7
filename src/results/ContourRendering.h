#pragma once
// The arithmetic of a contour image: the values shown for a grid (raw or log10), their extremes, the
// colour scale and its level table, and the colour of every pixel, smooth or stepped. Pure functions
// over arrays; the contour control draws what they give.
//
// A grid is indexed [column ix][row iy], row 0 at the top of the image. Values within 1 of -9999.9
// (what sensors give where they have none) are missing: they take no part in the extremes or the
// scale, and a pixel whose cell has a missing corner is grey, a colour the level table never makes.
#include <QImage>
#include <QPoint>
#include <QRgb>

#include <optional>
#include <vector>

using TValueGrid = std::vector<std::vector<double>>;

inline constexpr double MissingGridValue = -9999.9;
// Log10 of values at or below this shows as -15.
inline constexpr double SmallestLogArgument = 1e-15;
inline constexpr QRgb MissingCellColor = 0xff808080; // (128, 128, 128)

// An nx x ny grid of zeros.
TValueGrid MakeValueGrid(int nx, int ny);

// The value shown for a raw one: log10 of the larger of it and 1e-15 in log10 mode, else itself;
// a missing value stays missing.
double ShownValue(double raw, bool log10);

struct TGridExtremes
{
    double Minimum = 0.0;
    double Maximum = 0.0;
    QPoint MinimumAt; // (ix, iy)
    QPoint MaximumAt;
    bool HasValues = false; // false: every value missing (the scale then takes 0 to 0)
};
// Over columns, then rows within a column: the first grid point reached keeps a tie.
TGridExtremes FindExtremes(const TValueGrid& shown, int nx, int ny);

struct TColorScale
{
    int Levels = 10;
    double Step = 0.1;
    double Start = 0.0;
    double End = 0.0;
    std::vector<QRgb> Colors; // one per level, the lowest first
};
// Round levels over the range: from 10 levels down to 6, the first whose whole-multiple step puts the
// end at most one level above the maximum and the start at most one level below the minimum. When
// none fits, the six-level pass stays and an even step is halved into ten levels (the end is then
// not recomputed and lies further up). An empty range gives ten levels of 0.1 from 0 with end 0.
TColorScale ComputeColorScale(double minimum, double maximum);
// Black at the lowest level, rising blue to pure blue in the middle, then to white at the highest.
std::vector<QRgb> ColorTable(int levels);

// The smooth colour: blue rises from the scale start to its middle, red and green from the middle to
// the end. The stepped colour: the table entry of the value's level, held within the table.
QRgb SmoothColor(double value, const TColorScale& scale);
QRgb SteppedColor(double value, const TColorScale& scale);

// Where pixel (px, py) of a width x height view falls in the grid: the cell's corner (ix, iy) and the
// fractions across it. Pixels outside the view are clamped into it.
struct TGridCell
{
    int IX = 0;
    int IY = 0;
    double FX = 0.0;
    double FY = 0.0;
};
TGridCell CellAt(int px, int py, int width, int height, int nx, int ny);
// The value interpolated at a pixel, or none when a corner of its cell is missing.
std::optional<double> GridValueAt(const TValueGrid& shown, int nx, int ny, int px, int py, int width, int height);

// Both images (their present size) drawn from the shown values: black while the scale is empty,
// grey where a cell has a missing corner.
void RenderContourImages(const TValueGrid& shown, int nx, int ny, const TColorScale& scale, QImage& smooth,
                         QImage& stepped);

// Where an extreme's label goes relative to its cross at (x, y) in a width x height image: right of
// and below it, or left of / above it where the text would reach the far edge.
QPoint ExtremeLabelOffset(int x, int y, int textWidth, int textHeight, int width, int height);
