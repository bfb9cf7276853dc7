#pragma once
// The results of a transect plot: every attached sensor's values at each location along the transect,
// as a table and as a line chart against the distance from the start (a curved transect: against the
// position index) that follow each step. The chart is drawn into the plot's per-step images with no
// window on screen. The transect platform keeps the chart's four display switches.
#include "results/TSensorResultsForm.h"

#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QLineSeries;
class QValueAxis;
class TTransectPlatform;

// The chart's series colours, cycling through thirty.
QColor TransectSeriesColour(int series);

class TTransectResultsForm : public TSensorResultsForm
{
    Q_OBJECT
public:
    static constexpr int ChartWidth = 412;
    static constexpr int ChartHeight = 290;

    explicit TTransectResultsForm(TMapObject& owner);

    bool SaveImage(const std::string& path) override;

    // Fills the series from the table and sets the axes.
    void RefreshChart();
    // The chart as a picture at the view's size (its designed size while never laid out).
    QImage ChartImage();
    // The value pair under a point of the chart view.
    QPointF ValueAt(const QPoint& viewPoint) const;

    QChartView* ChartView = nullptr;
    QChart* Chart = nullptr;
    QValueAxis* XAxis = nullptr;
    QValueAxis* YAxis = nullptr;
    std::vector<QLineSeries*> Series;
    QCheckBox* MarkerCB = nullptr;
    QCheckBox* LineCB = nullptr;
    QCheckBox* LabelCB = nullptr;
    QCheckBox* YZeroCB = nullptr;

protected:
    void LeadingHeadings() override;
    void LeadingValues() override;
    void PlotReload() override;
    void SeriesChecked(int item, bool checked) override;
    QColor SeriesColour(int item) const override;
    bool SavePlotFile(const std::string& path) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTransectPlatform* TransectPlatform() const;
    QLineSeries* SeriesAt(int index);
    void ApplyDisplaySwitches();
    void SetAxisRanges(double xMin, double xMax, double yMin, double yMax);
};
