/*
 * Shows a transect's results as a table and as a chart with one line per value column. The chart
 * takes its numbers from the table's cells, not from the sensors, so the table must be filled
 * before RefreshChart runs. The four display check boxes mirror settings stored on the platform:
 * they are loaded from it first, and ApplyDisplaySwitches then writes them back and styles the
 * series. Saving a picture refreshes the chart and renders it even when the window is hidden.
 */
#include "results/TTransectResultsForm.h"

#include "mapobjects/Strings.h"
#include "platform/Prompter.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TSession.h"
#include "results/ResultFiles.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace
{

// A free function because the base class needs the platform before this object's own members
// exist. An owner of another type gives null, and the methods below then leave out the platform's
// part.
TSensorPlatform* TransectPlatformOf(TMapObject& owner)
{
    auto* plot = dynamic_cast<TTransectPlot*>(&owner);
    if (plot == nullptr)
        return nullptr;
    return plot->GetPlatform();
}

} // namespace

// The check list swatches and the chart lines both take their colour here, so they match for the
// same index. Indexes 0 to 18 have distinct colours and 19 to 29 repeat the red of index 6. Index
// 30 wraps round to the first entry, and a negative index is treated as 0.
QColor TransectSeriesColour(int series)
{
    static const std::array<QColor, 30> palette = {
        QColor(0, 255, 0),     QColor(0, 128, 0),     QColor(128, 64, 0),   QColor(0, 0, 255),
        QColor(255, 0, 128),   QColor(255, 128, 64),  QColor(255, 0, 0),    QColor(255, 255, 0),
        QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 0, 255),  QColor(0, 128, 128),
        QColor(0, 0, 128),     QColor(128, 0, 0),     QColor(128, 128, 0),  QColor(128, 0, 128),
        QColor(192, 192, 192), QColor(0, 255, 255),   QColor(0, 0, 0),      QColor(255, 0, 0),
        QColor(255, 0, 0),     QColor(255, 0, 0),     QColor(255, 0, 0),    QColor(255, 0, 0),
        QColor(255, 0, 0),     QColor(255, 0, 0),     QColor(255, 0, 0),    QColor(255, 0, 0),
        QColor(255, 0, 0),     QColor(255, 0, 0)};
    return palette[static_cast<std::size_t>(std::max(series, 0)) % palette.size()];
}

// The layout puts the first value in column 4, after point, X, Y and height, with columns at least
// 50 wide. The base class skips the sensors' height channels, since LeadingValues fills in heights
// from the platform, and values use the shorter FormatValue.
TTransectResultsForm::TTransectResultsForm(TMapObject& owner)
    : TSensorResultsForm(owner, TransectPlatformOf(owner), TResultTableLayout{4, 50, false, false})
{
    setWindowTitle(QStringLiteral("Transect Plot Results"));
    resize(428, 454);
    DataPage->setObjectName(QStringLiteral("DataTabSheet"));
    PlotPage->setObjectName(QStringLiteral("PlotTabSheet"));
    PageControl->addTab(DataPage, QStringLiteral(" Data"));
    PageControl->addTab(PlotPage, QStringLiteral("  Plot"));

    Chart = new QChart;
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setTitle(QStringLiteral("Transect Plot"));
    Chart->legend()->hide();
    Chart->setBackgroundBrush(Qt::white);
    // Room for the last label of the distance axis.
    Chart->setMargins(QMargins(6, 6, 18, 6));
    XAxis = new QValueAxis;
    XAxis->setObjectName(QStringLiteral("XAxis"));
    XAxis->setTitleText(QStringLiteral("Distance from start (m)"));
    YAxis = new QValueAxis;
    YAxis->setObjectName(QStringLiteral("YAxis"));
    Chart->addAxis(XAxis, Qt::AlignBottom);
    Chart->addAxis(YAxis, Qt::AlignLeft);
    // The view takes ownership of the chart, and the chart owns the axes added to it.
    ChartView = new QChartView(Chart, PlotPanel);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumSize(200, 150);
    ChartView->resize(ChartWidth, ChartHeight);
    ChartView->setMouseTracking(true);
    // Mouse events of a chart view arrive at its viewport. Without tracking there, moves would be
    // reported only while a button is held down, and the read-outs would not follow the pointer.
    ChartView->viewport()->setMouseTracking(true);
    ChartView->viewport()->installEventFilter(this);
    PlotLayout->addWidget(ChartView);
    // Moves that reach the list or the panel let eventFilter blank the read-outs once the pointer
    // has left the chart.
    CheckListBox->installEventFilter(this);
    Panel2->installEventFilter(this);

    MarkerCB = new QCheckBox(QStringLiteral("Marker"), Panel2);
    MarkerCB->setObjectName(QStringLiteral("MarkerCB"));
    LineCB = new QCheckBox(QStringLiteral("Line"), Panel2);
    LineCB->setObjectName(QStringLiteral("LineCB"));
    LabelCB = new QCheckBox(QStringLiteral("Label"), Panel2);
    LabelCB->setObjectName(QStringLiteral("LabelCB"));
    YZeroCB = new QCheckBox(QStringLiteral("Y = 0"), Panel2);
    YZeroCB->setObjectName(QStringLiteral("YZeroCB"));
    for (QCheckBox* box : {MarkerCB, LineCB, LabelCB, YZeroCB}) {
        Panel2Layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { ApplyDisplaySwitches(); });
    }
    connect(SaveFileMI, &QAction::triggered, this,
            [this] { AskAndSaveData("transect.dat", "Save Transect Plot Results"); });
    connect(SavePlot1, &QAction::triggered, this,
            [this] { AskAndSavePlot("transect.jpg", "Save Transect Plot Image"); });

    if (const TTransectPlatform* platform = TransectPlatform()) {
        if (platform->Arc != 0)
            XAxis->setTitleText(QStringLiteral("Position index (start = 0)"));
        // Blocked because ApplyDisplaySwitches stores all four boxes at once. If the platform had
        // markers and lines on, checking MarkerCB would store lines as off before LineCB had been
        // loaded.
        const QSignalBlocker m(MarkerCB), l(LineCB), b(LabelCB), y(YZeroCB);
        MarkerCB->setChecked(platform->ShowMarkers != 0);
        LineCB->setChecked(platform->ShowLines != 0);
        LabelCB->setChecked(platform->ShowLabels != 0);
        YZeroCB->setChecked(platform->YFromZero != 0);
    }
    // Runs here and not in the base constructor because it reaches LeadingHeadings and
    // SeriesColour, which resolve to this class only from now on.
    UpdateSensorList();
    UpdateViewFileButton();
    // Gives EndRun a valid index even if no BeginRun came before it.
    RememberedChoice = SensorCB->currentIndex();
    PageControl->setCurrentWidget(DataPage);
}

TTransectPlatform* TTransectResultsForm::TransectPlatform() const
{
    return dynamic_cast<TTransectPlatform*>(Platform());
}

// Column 0 gets its heading here; its row numbers come from UpdateGridColumns.
void TTransectResultsForm::LeadingHeadings()
{
    const char* headings[] = {"Point", "X", "Y", "Height"};
    for (int c = 0; c < 4; ++c)
        SetCell(0, c, headings[c]);
}

// Point i goes to row i + 1, below the headings. Position and height come from the platform, so
// they appear whichever sensor is chosen.
void TTransectResultsForm::LeadingValues()
{
    const TTransectPlatform* platform = TransectPlatform();
    if (platform == nullptr)
        return;
    for (int i = 0; i < platform->GetLocationCount(); ++i) {
        const TDoublePoint at = platform->GetLocationMapPoint(i);
        SetCell(i + 1, 1, FormatValue(at.x));
        SetCell(i + 1, 2, FormatValue(at.y));
        SetCell(i + 1, 3, FormatValue(platform->GetLocationHeightInUnits(i)));
    }
}

void TTransectResultsForm::PlotReload()
{
    // The chart follows the run while the window is seen; a picture asks for it itself.
    if (!Session().Project.SimulationAtRest && isVisible())
        RefreshChart();
}

// Returns the line for a check list item and creates any that are missing up to that index. Lines
// are kept for reuse, so position in Series, item index and colour stay in step.
QLineSeries* TTransectResultsForm::SeriesAt(int index)
{
    while (static_cast<int>(Series.size()) <= index) {
        const int n = static_cast<int>(Series.size());
        auto* series = new QLineSeries;
        series->setObjectName(QStringLiteral("Series%1").arg(n + 1));
        series->setColor(TransectSeriesColour(n));
        series->setMarkerSize(n < 15 ? 5 : 4);
        // The series must belong to the chart before an axis can be attached. The chart owns it
        // from here on; Series holds plain pointers.
        Chart->addSeries(series);
        series->attachAxis(XAxis);
        series->attachAxis(YAxis);
        Series.push_back(series);
    }
    return Series[static_cast<std::size_t>(index)];
}

// Rebuilds every line from the table and fits the axes. Unchecked columns are loaded too, so that
// checking one later only has to make it visible.
void TTransectResultsForm::RefreshChart()
{
    const TTransectPlatform* platform = TransectPlatform();
    const int points = platform != nullptr ? platform->GetLocationCount() : 0;
    const int columns = CheckListBox->count();
    // The limits start the wrong way round, so a maximum still below its minimum later means that
    // no number was found.
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    for (int s = 0; s < columns; ++s) {
        QList<QPointF> values;
        for (int i = 0; i < points; ++i) {
            // With Arc set, the points are spaced evenly by index; otherwise they lie at their
            // distance.
            const double x = platform->Arc != 0 ? i : platform->GetLocationDistance(i);
            // The x range covers all points, even those whose cell holds no number, while the y
            // range below takes checked columns only.
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            // Item s is column s + 4: the first item reads column 4, and point 0 is in row 1.
            const std::optional<double> y = ResultCellNumber(StringGrid, i + 1, s + 4);
            if (!y)
                continue;
            values.append(QPointF(x, *y));
            if (CheckListBox->item(s)->checkState() == Qt::Checked) {
                yMin = std::min(yMin, *y);
                yMax = std::max(yMax, *y);
            }
        }
        QLineSeries* series = SeriesAt(s);
        series->replace(values);
        series->setVisible(CheckListBox->item(s)->checkState() == Qt::Checked);
    }
    // Series beyond the present columns stay, empty.
    for (std::size_t s = static_cast<std::size_t>(columns); s < Series.size(); ++s) {
        Series[s]->clear();
        Series[s]->setVisible(false);
    }
    // Has to follow the loop above, since series just created there have no pen or marker settings
    // yet.
    ApplyDisplaySwitches();
    if (xMax < xMin)
        xMin = 0, xMax = 1;
    // Reached when no column is checked or no cell holds a number; the axis then shows 0 to 1.
    if (yMax < yMin)
        yMin = 0, yMax = 1;
    SetAxisRanges(xMin, xMax, yMin, yMax);
    UpdateViewFileButton();
}

// Sets both axes after widening ranges without extent, which could not be drawn: if all values are
// 7.5, the y axis gets 7.5 to 8.5 before rounding. Zero is put in first so that the width test
// sees the final minimum.
void TTransectResultsForm::SetAxisRanges(double xMin, double xMax, double yMin, double yMax)
{
    if (YZeroCB->isChecked())
        yMin = 0;
    if (xMax - xMin < 1e-20)
        xMax = xMin + 1;
    if (yMax - yMin < 1e-20)
        yMax = yMin + 1;
    XAxis->setRange(xMin, xMax);
    YAxis->setRange(yMin, yMax);
    // Ticks on round numbers.
    XAxis->applyNiceNumbers();
    YAxis->applyNiceNumbers();
}

// Copies the boxes to the platform and to the existing lines. The boxes must already hold the
// platform's settings when this is called, or those settings are overwritten.
void TTransectResultsForm::ApplyDisplaySwitches()
{
    if (TTransectPlatform* platform = TransectPlatform()) {
        platform->SetShowMarkers(MarkerCB->isChecked() ? 1 : 0);
        platform->SetShowLines(LineCB->isChecked() ? 1 : 0);
        platform->SetShowLabels(LabelCB->isChecked() ? 1 : 0);
        platform->SetYFromZero(YZeroCB->isChecked() ? 1 : 0);
    }
    for (std::size_t s = 0; s < Series.size(); ++s) {
        QLineSeries* series = Series[s];
        series->setPointsVisible(MarkerCB->isChecked());
        // Without lines the pen is switched off but the series stays visible, so markers and
        // labels can still be shown.
        QPen pen = LineCB->isChecked() ? QPen(TransectSeriesColour(static_cast<int>(s)), 2) : QPen(Qt::NoPen);
        series->setPen(pen);
        series->setBrush(TransectSeriesColour(static_cast<int>(s)));
        series->setPointLabelsVisible(LabelCB->isChecked());
    }
    if (YZeroCB->isChecked())
        YAxis->setMin(0);
}

void TTransectResultsForm::SeriesChecked(int item, bool checked)
{
    // The list is filled before RefreshChart creates the lines, so an item may not have one yet.
    // Its check mark is then read at the next refresh.
    if (item >= 0 && item < static_cast<int>(Series.size()))
        Series[static_cast<std::size_t>(item)]->setVisible(checked);
}

QColor TTransectResultsForm::SeriesColour(int item) const
{
    return TransectSeriesColour(item);
}

QImage TTransectResultsForm::ChartImage()
{
    QSize size = ChartView->size();
    // A hidden window may never have been laid out, and a very small one gives a poor picture.
    // Below half the standard width or height, the standard size is used instead.
    if (!isVisible() || size.width() < ChartWidth / 2 || size.height() < ChartHeight / 2)
        size = QSize(ChartWidth, ChartHeight);
    // Laid out at its size, the chart draws straight into the picture: no clipboard, no window.
    Chart->resize(size);
    // Applies the new size at once; otherwise the layout would wait for the event loop and the
    // picture would show the old arrangement.
    if (QGraphicsLayout* chartLayout = Chart->layout())
        chartLayout->activate();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The source is the chart's own rectangle, which has just been given the picture's size, so
    // nothing is scaled.
    ChartView->scene()->render(&painter, QRectF(QPointF(0, 0), size), QRectF(Chart->geometry()));
    painter.end();
    return image;
}

bool TTransectResultsForm::SaveImage(const std::string& path)
{
    // Needed because PlotReload skips a hidden window, whose chart may be behind the table.
    RefreshChart();
    return WriteResultImage(ChartImage(), path, &SaveProblem);
}

// Returning false also keeps AskAndSavePlot from remembering the folder.
bool TTransectResultsForm::SavePlotFile(const std::string& path)
{
    if (SaveImage(path))
        return true;
    CurrentPrompter().MessageBox(Owner().GetDisplayName() + ": unable to save plot image to file.",
                                 PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    return false;
}

// Converts a viewport position step by step: view, scene, chart, then axis values. The first line
// serves as reference, which works for all of them since they share both axes.
QPointF TTransectResultsForm::ValueAt(const QPoint& viewPoint) const
{
    const QPointF scenePoint = ChartView->mapToScene(viewPoint);
    const QPointF chartPoint = Chart->mapFromScene(scenePoint);
    return Series.empty() ? Chart->mapToValue(chartPoint) : Chart->mapToValue(chartPoint, Series.front());
}

// Only watches the moves; the event is passed on to the base class in every case. Over a chart
// without lines the read-outs keep their text.
bool TTransectResultsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == ChartView->viewport() && !Series.empty()) {
            const QPointF value = ValueAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            XPanel->setText(QString::fromStdString("X: " + FormatValue(value.x())));
            YPanel->setText(QString::fromStdString("Y: " + FormatValue(value.y())));
        } else if (watched != ChartView->viewport()) {
            XPanel->setText(QStringLiteral("X: "));
            YPanel->setText(QStringLiteral("Y: "));
        }
    }
    return TSensorResultsForm::eventFilter(watched, event);
}

// The order matters here. The boxes are loaded before ApplyDisplaySwitches writes them back, and
// the table is filled before the chart reads it. RefreshChart is called directly because
// PlotReload does nothing while the simulation is at rest.
void TTransectResultsForm::showEvent(QShowEvent* event)
{
    if (const TTransectPlatform* platform = TransectPlatform()) {
        const QSignalBlocker m(MarkerCB), l(LineCB), b(LabelCB), y(YZeroCB);
        MarkerCB->setChecked(platform->ShowMarkers != 0);
        LineCB->setChecked(platform->ShowLines != 0);
        LabelCB->setChecked(platform->ShowLabels != 0);
        YZeroCB->setChecked(platform->YFromZero != 0);
    }
    ApplyDisplaySwitches();
    TSensorResultsForm::showEvent(event);
    UpdateSensorList();
    UpdateResults();
    RefreshChart();
}

void TTransectResultsForm::hideEvent(QHideEvent* event)
{
    // EndRun returns to this index unless BeginRun has stored a newer one in the meantime.
    RememberedChoice = SensorCB->currentIndex();
    TSensorResultsForm::hideEvent(event);
}
