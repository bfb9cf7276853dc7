/*
 * Draws a profile plot into an image and copies that image to the screen on paint. Reload sizes
 * the point arrays from the check list and the platform, ReadData fills them from the table,
 * ComputeScales turns their maxima into axis ticks, and Draw paints frame, series and axes with
 * those ticks. ShownCount must be set before the scales are computed, and the scales before
 * drawing, because the pixel mapping and the pointer read-out both use the current ticks. The free
 * functions for ranges, ticks and pixels depend on their arguments alone.
 */
#include "results/TProfileControl.h"

#include "mapobjects/Strings.h"
#include "mapobjects/Units.h"
#include "platforms/TSensorPlatform.h"
#include "project/TSession.h"
#include "results/ResultFiles.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

#include <array>
#include <cmath>

namespace
{

// Data are there to read once a run is under way, as in the window's table: each step puts its values
// there at the plot pass, before the step is counted as completed. At rest the table holds no results.
bool DataAvailable()
{
    const TProjectState& state = Session().Project;
    return state.StepCompleted || state.SimulationDone || !state.SimulationAtRest;
}

// The decade of a positive maximum: e with 10^e <= max < 10^(e + 1) (the whole part of log10, one less
// for a negative logarithm), and r = max / 10^(e + 1).
void Decade(double maximum, int& e, double& r)
{
    const double lg = std::log10(std::fabs(maximum));
    e = static_cast<int>(lg);
    // The cast cuts towards zero, so a negative logarithm needs one less: for 0.05 the logarithm
    // is about -1.3, the cast gives -1 and e becomes -2, hence r = 0.05 / 0.1 = 0.5.
    if (lg < 0)
        --e;
    r = maximum / std::pow(10.0, e + 1);
}

// A maximum that spans nothing (or lies below the axes' zero) is drawn on an axis of 1.
double AxisMaximum(double maximum)
{
    return maximum > 1e-20 ? maximum : 1.0;
}

} // namespace

// Only points with both coordinates count, so the X and Y bounds are set together and testing X
// alone tells that nothing was found. A single shown point at X = 5 gives XMin = XMax = 5, then
// XMax = 6.
TProfileRanges ComputeRanges(const std::vector<TProfileSeries>& series, const std::vector<bool>& shown)
{
    TProfileRanges ranges;
    for (std::size_t s = 0; s < series.size(); ++s) {
        // A series without an entry in the shown list counts as hidden, which also keeps the index
        // in range when the two lengths differ.
        if (s >= shown.size() || !shown[s])
            continue;
        for (const TProfilePoint& point : series[s]) {
            if (!point.Present())
                continue;
            ranges.XMin = std::min(ranges.XMin, *point.X);
            ranges.XMax = std::max(ranges.XMax, *point.X);
            ranges.YMin = std::min(ranges.YMin, *point.Y);
            ranges.YMax = std::max(ranges.YMax, *point.Y);
        }
    }
    // Nothing present: the axes are those of no data at all.
    if (ranges.XMax < ranges.XMin) {
        // The zeros run on into the two tests below, so without data both ranges end as 0 to 1
        // instead of keeping the 1e34 start values.
        ranges.XMin = ranges.YMin = 0.0;
        ranges.XMax = ranges.YMax = 0.0;
    }
    if (std::fabs(ranges.XMax - ranges.XMin) < 1e-20)
        ranges.XMax = ranges.XMin + 1;
    if (std::fabs(ranges.YMax - ranges.YMin) < 1e-20)
        ranges.YMax = ranges.YMin + 1;
    return ranges;
}

TAxisTicks ComputeXTicks(double maximum)
{
    maximum = AxisMaximum(maximum);
    int e = 0;
    double r = 0;
    Decade(maximum, e, r);
    const double unit = std::pow(10.0, e);
    // The 1e-9 keeps a product that rounding left just under a whole number from losing one. For
    // 25, e = 1, r = 0.25 and k = 2, which gives End 30, Step 5 and Count 7.
    const double k = std::floor(10 * r + 1e-9);
    TAxisTicks axis;
    // Smaller leading digits take finer steps, so that the axis keeps enough ticks: 7 ends at 8 in
    // steps of 1 (nine ticks), 16 ends at 20 in steps of 2 (eleven ticks).
    if (r >= 0.4) {
        axis.End = (k + 1) * unit;
        axis.Step = unit;
    } else if (r >= 0.2) {
        axis.End = (k + 1) * unit;
        axis.Step = 0.5 * unit;
    } else {
        axis.Step = 0.2 * unit;
        if (r >= 0.15)
            axis.End = (k + 1) * unit;
        else if (r >= 0.14)
            axis.End = (k + 0.5) * unit;
        else if (r >= 0.12)
            axis.End = (k + 0.4) * unit;
        else
            axis.End = (k + 0.2) * unit;
    }
    // End need not be a multiple of Step. For 14, End is 15 and Step 2; 7.5 rounds to 8, so Count
    // is 9 and the last tick lies at 16, past the end. DrawAxes leaves such a tick out by its
    // column.
    axis.Count = RoundHalfAway(axis.End / axis.Step) + 1;
    return axis;
}

TAxisTicks ComputeYTicks(double maximum)
{
    maximum = AxisMaximum(maximum);
    int e = 0;
    double r = 0;
    Decade(maximum, e, r);
    TAxisTicks axis;
    // For 14, e = 1 and r = 0.14, so ceil(1.4) = 2 gives End 20 and Step 2. Taking off 1e-9 stops
    // a maximum of 8 from ending at 9 when 10 * r comes out slightly above 8.
    axis.End = std::ceil(10 * r - 1e-9) * std::pow(10.0, e);
    axis.Step = axis.End / 10;
    axis.Count = 11;
    return axis;
}

int MapAcross(double value, const TAxisTicks& axis, int origin, int length)
{
    return origin + (axis.End == 0 ? 0 : RoundHalfAway(length * value / axis.End));
}

// Pixel rows grow downwards, so the distance below End is scaled. With End 20, origin 20 and
// length 206, a height of 5 gives 206 * 15 / 20 = 154.5, rounded to 155, hence row 175.
int MapUp(double value, const TAxisTicks& axis, int origin, int length)
{
    return origin + (axis.End == 0 ? 0 : RoundHalfAway(length * (axis.End - value) / axis.End));
}

// With End 20, origin 50 and length 230, column 165 gives 115 * 20 / 230 = 10. MapAcross rounds to
// whole pixels, so a value sent there and back returns only to within about half a pixel.
double ValueAcross(int pixel, const TAxisTicks& axis, int origin, int length)
{
    return length == 0 ? 0.0 : static_cast<double>(pixel - origin) * axis.End / length;
}

double ValueUp(int pixel, const TAxisTicks& axis, int origin, int length)
{
    return length == 0 ? 0.0 : axis.End - static_cast<double>(pixel - origin) * axis.End / length;
}

QColor ProfileSeriesColour(int series)
{
    static const std::array<QColor, 20> palette = {
        QColor(0, 255, 0),     QColor(0, 0, 255),   QColor(255, 0, 0),     QColor(0, 128, 0),
        QColor(255, 255, 0),   QColor(0, 255, 255), QColor(255, 0, 255),   QColor(0, 128, 128),
        QColor(0, 0, 0),       QColor(255, 255, 255), QColor(128, 128, 128), QColor(128, 0, 128),
        QColor(128, 128, 0),   QColor(128, 128, 128), QColor(192, 192, 192), QColor(0, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 0),   QColor(0, 128, 0),     QColor(255, 255, 0)};
    // A negative index counts as 0 and the remainder wraps the rest, so 20 gives the colour of 0.
    // Colours also recur inside the palette (15 equals 0), so a colour does not identify a series.
    return palette[static_cast<std::size_t>(std::max(series, 0)) % palette.size()];
}

// ---- The control --------------------------------------------------------------------------------------

TProfileControl::TProfileControl(QWidget* parent, QTableWidget* grid, TSensorPlatform* platform,
                                 QListWidget* checkList, QLabel* xPanel, QLabel* yPanel)
    : QWidget(parent), Grid(grid), Platform(platform), CheckList(checkList), XPanel(xPanel), YPanel(yPanel)
{
    setObjectName(QStringLiteral("ProfileControl"));
    // Every pixel comes from the back buffer: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the read-out would not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    resize(300, 256);
    setMinimumSize(150, 120);
    // Paints a first picture with the default ticks, so Picture and paintEvent have an image
    // before the first Reload.
    Draw();
}

// Redraws from the points already read, and only on a real change; the table is not consulted.
void TProfileControl::SetShowMarkers(bool on)
{
    if (ShowMarkers != on) {
        ShowMarkers = on;
        Draw();
    }
}

void TProfileControl::SetShowLine(bool on)
{
    if (ShowLine != on) {
        ShowLine = on;
        Draw();
    }
}

void TProfileControl::SetShowLabels(bool on)
{
    if (ShowLabels != on) {
        ShowLabels = on;
        Draw();
    }
}

void TProfileControl::SetYLabel(const std::string& text)
{
    if (YLabel != text) {
        YLabel = text;
        Draw();
    }
}

// The position in the result is the list row, which is also the series index in Data.
std::vector<bool> TProfileControl::ShownSeries() const
{
    std::vector<bool> shown;
    for (int i = 0; i < CheckList->count(); ++i)
        shown.push_back(CheckList->item(i)->checkState() == Qt::Checked);
    return shown;
}

void TProfileControl::Reload(bool readData)
{
    const int points = Platform != nullptr ? Platform->GetLocationCount() : 0;
    // Fresh points replace the old ones, so when ReadData finds nothing available, Draw shows no
    // values of an earlier run. There is one series per list item and one point per platform
    // location; a null platform gives no points.
    Data.assign(static_cast<std::size_t>(CheckList->count()), TProfileSeries(static_cast<std::size_t>(points)));
    const std::vector<bool> shown = ShownSeries();
    ShownCount = static_cast<int>(std::count(shown.begin(), shown.end(), true));
    if (readData)
        ReadData();
    else
        Draw();
}

// Keeps the dimensions of Data, so a changed list or location count needs Reload instead. Without
// available data it returns before ShownCount is touched and the picture stays as it was.
void TProfileControl::RefreshData()
{
    if (!DataAvailable())
        return;
    const std::vector<bool> shown = ShownSeries();
    ShownCount = static_cast<int>(std::count(shown.begin(), shown.end(), true));
    ReadData();
}

void TProfileControl::ReadData()
{
    if (DataAvailable()) {
        for (std::size_t s = 0; s < Data.size(); ++s)
            for (std::size_t i = 0; i < Data[s].size(); ++i) {
                const int row = static_cast<int>(i) + 1;
                // Point 0 of series 0 comes from row 1, column 2. Hidden series are read too; the
                // height in column 1 serves the whole row.
                Data[s][i].X = ResultCellNumber(Grid, row, static_cast<int>(s) + 2);
                Data[s][i].Y = ResultCellNumber(Grid, row, 1);
            }
        ComputeScales();
    }
    Draw();
}

void TProfileControl::ComputeScales()
{
    // With no series shown the last ticks stay, so the height axis keeps its scale.
    if (ShownCount == 0)
        return;
    const TProfileRanges ranges = ComputeRanges(Data, ShownSeries());
    // Only the maxima matter here: the axes start at zero, so negative values fall outside the
    // frame.
    XTicks = ComputeXTicks(ranges.XMax);
    YTicks = ComputeYTicks(ranges.YMax);
}

QPoint TProfileControl::PixelOf(double x, double y) const
{
    return {MapAcross(x, XTicks, Margin.Left, PlotWidth()), MapUp(y, YTicks, Margin.Top, PlotHeight())};
}

void TProfileControl::Draw()
{
    // The image is at least 1 by 1, because a painter cannot begin on a null image.
    if (BackBuffer.size() != size())
        BackBuffer = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    BackBuffer.fill(Qt::white);
    QPainter painter(&BackBuffer);
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(Margin.Left, Margin.Top, PlotWidth(), PlotHeight());

    // The vertical label reads upwards, centred on the frame.
    painter.save();
    const QFontMetrics metrics(font);
    const int labelWidth = metrics.horizontalAdvance(QString::fromStdString(YLabel));
    // Moves the origin to the text's lower end, half its length below the middle of the frame; the
    // turn by -90 degrees then makes it run upwards from there.
    painter.translate(4 + metrics.ascent(), Margin.Top + PlotHeight() / 2 + labelWidth / 2);
    painter.rotate(-90);
    painter.drawText(0, 0, QString::fromStdString(YLabel));
    painter.restore();

    if (ShownCount > 0)
        DrawSeries(painter);
    DrawAxes(painter);
    painter.end();
    update();
}

void TProfileControl::DrawSeries(QPainter& painter)
{
    const std::vector<bool> shown = ShownSeries();
    // An outline one pixel wide covers one pixel more than the width and height given to drawRect.
    // The added 1 lets points on the right and bottom edges count as inside.
    const QRect frame(Margin.Left, Margin.Top, PlotWidth() + 1, PlotHeight() + 1);
    const QFontMetrics metrics(painter.font());
    for (std::size_t s = 0; s < Data.size(); ++s) {
        if (s >= shown.size() || !shown[s])
            continue;
        const QColor colour = ProfileSeriesColour(static_cast<int>(s));
        painter.setClipRect(frame);
        if (ShowLine) {
            painter.setPen(colour);
            std::optional<QPoint> last;
            for (const TProfilePoint& point : Data[s]) {
                // Forgetting the last point keeps a line from bridging the gap. A present point
                // between two missing ones gets no line, only its marker or label.
                if (!point.Present()) {
                    last.reset();
                    continue;
                }
                const QPoint at = PixelOf(*point.X, *point.Y);
                if (last)
                    painter.drawLine(*last, at);
                last = at;
            }
        }
        painter.setPen(Qt::black);
        if (ShowMarkers) {
            painter.setBrush(colour);
            for (const TProfilePoint& point : Data[s])
                if (point.Present()) {
                    const QPoint at = PixelOf(*point.X, *point.Y);
                    painter.drawRect(at.x() - 2, at.y() - 2, 4, 4);
                }
            painter.setBrush(Qt::NoBrush);
        }
        // Labels are drawn unclipped so that one near the edge stays whole; the frame test below
        // drops those of points outside.
        painter.setClipping(false);
        if (ShowLabels) {
            for (const TProfilePoint& point : Data[s]) {
                if (!point.Present())
                    continue;
                const QPoint at = PixelOf(*point.X, *point.Y);
                if (!frame.contains(at))
                    continue;
                const QString text =
                    QString::fromStdString("(" + FormatValue(*point.X) + ", " + FormatValue(*point.Y) + ")");
                // Near the right edge the label moves left to end 4 pixels before it: in a width
                // of 300, a text of 80 starts at 216 at most.
                const int left = std::min(at.x() + 2, width() - metrics.horizontalAdvance(text) - 4);
                const int top = at.y() - metrics.height() - 2;
                painter.fillRect(QRect(left, top, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
                painter.drawText(QRect(left, top, metrics.horizontalAdvance(text), metrics.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
    }
}

void TProfileControl::DrawAxes(QPainter& painter)
{
    const QFontMetrics metrics(painter.font());
    painter.setPen(Qt::black);
    const int base = Margin.Top + PlotHeight();
    // The heights, whatever is shown; the values only while a series is.
    for (int i = 0; i < YTicks.Count; ++i) {
        const double value = i * YTicks.Step;
        const int row = MapUp(value, YTicks, Margin.Top, PlotHeight());
        painter.drawLine(Margin.Left, row, Margin.Left - 5, row);
        const QString text = QString::fromStdString(FormatAxisValue(YTicks.End, value));
        const int textWidth = metrics.horizontalAdvance(text);
        painter.drawText(QRect(Margin.Left - 7 - textWidth, row - metrics.height() / 2, textWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    if (ShownCount == 0)
        return;
    for (int i = 0; i < XTicks.Count; ++i) {
        const double value = i * XTicks.Step;
        const int column = MapAcross(value, XTicks, Margin.Left, PlotWidth());
        // Drops ticks past the end: at a width of 300, the tick 16 on an axis ending at 15 falls
        // on column 50 + 245 = 295, beyond the frame's 280.
        if (column > width() - Margin.Right)
            continue;
        painter.drawLine(column, base, column, base + 6);
        const QString text = QString::fromStdString(FormatAxisValue(XTicks.End, value));
        const int textWidth = metrics.horizontalAdvance(text);
        painter.drawText(QRect(column - textWidth / 2, base + 7, textWidth, metrics.height()), Qt::AlignCenter, text);
    }
}

void TProfileControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, BackBuffer);
}

// The ticks do not depend on the size, so drawing again is enough and no values are read.
void TProfileControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Draw();
}

void TProfileControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Both edges are included, so the read-out can reach 0 and the axis end.
    if (at.x() >= Margin.Left && at.x() <= Margin.Left + PlotWidth() && at.y() >= Margin.Top &&
        at.y() <= Margin.Top + PlotHeight()) {
        XPanel->setText(QString::fromStdString("X: " + FormatValue(ValueAcross(at.x(), XTicks, Margin.Left, PlotWidth()))));
        YPanel->setText(QString::fromStdString("Ht: " + FormatValue(ValueUp(at.y(), YTicks, Margin.Top, PlotHeight()))));
    } else {
        XPanel->setText(QStringLiteral("X: "));
        YPanel->setText(QStringLiteral("Ht: "));
    }
}

// Writes the picture as last drawn, without reading the table first.
bool TProfileControl::SaveImage(const std::string& path)
{
    return SaveResultImage(BackBuffer, path);
}
