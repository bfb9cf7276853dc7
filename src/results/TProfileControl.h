#pragma once
// The profile plot of the profile results window: the values of each series across, height up, with
// ticked axes from zero, a label turned to read upwards, and per series an optional line, square markers
// and "(value, height)" labels. It reads the numbers as text from its window's table (column 1 the
// heights, column s + 2 series s), which series are shown from the window's check list, and writes the
// value under the pointer into the window's two read-out labels. It paints from an opaque back buffer
// drawn whole at every change, and saves that picture on request.
//
// Missing values (the -9999 marker, or a cell that is not a number) take no part in the ranges and are
// not drawn; a line breaks at them. Series are clipped to the frame.
#include <QImage>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTableWidget;
class TSensorPlatform;

struct TPlotMargin
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// One axis from zero: its end, the step between ticks and the number of ticks (end / step + 1).
struct TAxisTicks
{
    double End = 1.0;
    double Step = 0.1;
    int Count = 11;
};

// A series point: the value across and the height up; absent when missing.
struct TProfilePoint
{
    std::optional<double> X;
    std::optional<double> Y;
    bool Present() const { return X.has_value() && Y.has_value(); }
};
using TProfileSeries = std::vector<TProfilePoint>;

// The data maxima of the shown series (a missing point counts for nothing); a maximum that stays at its
// start or spans nothing becomes min + 1, as does a range below 1e-20.
struct TProfileRanges
{
    double XMin = 1e34;
    double XMax = -1e34;
    double YMin = 1e34;
    double YMax = -1e34;
};
TProfileRanges ComputeRanges(const std::vector<TProfileSeries>& series, const std::vector<bool>& shown);

// The horizontal axis: the maximum's decade 10^e and r = max / 10^(e + 1) in [0.1, 1) choose the end and
// the step (k = the whole part of 10 r): r >= 0.4 (k + 1) 10^e by 10^e; r >= 0.2 (k + 1) 10^e by 0.5 10^e;
// r >= 0.15 (k + 1) 10^e by 0.2 10^e; r >= 0.14 (k + 0.5) 10^e, r >= 0.12 (k + 0.4) 10^e, else (k + 0.2) 10^e,
// each by 0.2 10^e. A maximum of magnitude below 1e-20 counts as 1.
TAxisTicks ComputeXTicks(double maximum);
// The vertical axis: the maximum rounded up to a whole multiple of its decade 10^e (within 1e-9, so 8
// stays 8 and 14 and 16 give 20), in ten steps.
TAxisTicks ComputeYTicks(double maximum);

// Pixel mapping of a value on an axis from zero to `end` onto `length` pixels from `origin` (halves away
// from zero); the vertical axis runs upwards from origin + length.
int MapAcross(double value, const TAxisTicks& axis, int origin, int length);
int MapUp(double value, const TAxisTicks& axis, int origin, int length);
// The value at a pixel, the inverse of the mappings above.
double ValueAcross(int pixel, const TAxisTicks& axis, int origin, int length);
double ValueUp(int pixel, const TAxisTicks& axis, int origin, int length);

// The fixed palette of the series (and of the check list's swatches); series 21 and on repeat it.
QColor ProfileSeriesColour(int series);

class TProfileControl : public QWidget
{
    Q_OBJECT
public:
    TProfileControl(QWidget* parent, QTableWidget* grid, TSensorPlatform* platform, QListWidget* checkList,
                    QLabel* xPanel, QLabel* yPanel);

    void SetShowMarkers(bool on);
    void SetShowLine(bool on);
    void SetShowLabels(bool on);
    void SetYLabel(const std::string& text);
    // Takes the series anew from the check list and, when asked, the values from the table.
    void Reload(bool readData);
    // The values again, when data are available (a step or the run completed).
    void RefreshData();
    // The back buffer into a bitmap or JPEG file; tells the person when it cannot be written.
    bool SaveImage(const std::string& path);

    const QImage& Picture() const { return BackBuffer; }
    const TAxisTicks& XAxis() const { return XTicks; }
    const TAxisTicks& YAxis() const { return YTicks; }
    const std::vector<TProfileSeries>& Series() const { return Data; }
    // Where a value pair is drawn.
    QPoint PixelOf(double x, double y) const;
    int PlotWidth() const { return width() - Margin.Left - Margin.Right; }
    int PlotHeight() const { return height() - Margin.Top - Margin.Bottom; }
    const TPlotMargin Margin{50, 20, 20, 30};

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ReadData();
    void ComputeScales();
    void Draw();
    void DrawSeries(QPainter& painter);
    void DrawAxes(QPainter& painter);
    std::vector<bool> ShownSeries() const;

    QTableWidget* Grid;
    TSensorPlatform* Platform;
    QListWidget* CheckList;
    QLabel* XPanel;
    QLabel* YPanel;
    bool ShowMarkers = true;
    bool ShowLine = true;
    bool ShowLabels = false;
    std::string YLabel = "Y Label";
    std::vector<TProfileSeries> Data;
    int ShownCount = 0;
    TAxisTicks XTicks;
    TAxisTicks YTicks;
    QImage BackBuffer;
};
