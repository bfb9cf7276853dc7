// The transect results window: the chart's x values and title, its axis from zero, the series that
// follow the table's value columns and the check list, and the picture of a window never shown.
#include "app/TUiRegistry.h"
#include "app/UiTestApp.h"
#include "mapobjects/MapObjectFixtures.h"
#include "platform/JpegImage.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TSession.h"
#include "results/TProfileControl.h"
#include "results/TProfileResultsForm.h"
#include "results/TTransectResultsForm.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QCheckBox>
#include <QClipboard>
#include <QTabWidget>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// Checks how the transect window turns sensor readings into a table, a check list and a chart.
// NewPlot must come first, since the other helpers work through Plot, which starts null; Form then
// makes the window's form without showing it. From there UpdateResults or UpdateSensorList fills
// the table, and RefreshChart builds the series from the table's cells, which is why some tests
// write cells directly. The saved picture is checked by its size and by counting pixels in the
// first series' colour.
class TTransectResultsFormTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ProjectFixture::SetUp();
        TUiRegistry::Instance().InstallResultWindows(Windows);
    }
    // May be called again within a test: Plot and the helpers then turn to the newest plot. The
    // ends lie 300 pixels apart, and three locations split that into two intervals.
    TTransectPlot* NewPlot(bool arc)
    {
        Plot = new TTransectPlot(Project.get(), arc, TPoint{100, 200}, TPoint{400, 200});
        Plot->GetPlatform()->SetLocationCount(3);
        return Plot;
    }
    TSensor* AddSensor(uint8_t kind) { return CreateSensorOfKind(kind, Plot->GetPlatform(), 1); }
    TTransectResultsForm& Form()
    {
        ResultWindow* window = Plot->Window.Ensure(*Plot);
        return *static_cast<TTransectResultsForm*>(static_cast<TResultFormHandle&>(*window).EnsureForm());
    }
    template <class T> T* Control(const char* name) { return Form().findChild<T*>(QString::fromLatin1(name)); }
    std::string Cell(int row, int column)
    {
        // A cell without an item and one with empty text both come back as an empty string, so a
        // comparison with "" accepts either.
        const QTableWidgetItem* item = Control<QTableWidget>("StringGrid")->item(row, column);
        return item != nullptr ? item->text().toStdString() : std::string();
    }

    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
    TTransectPlot* Plot = nullptr;
};

TEST_F(TTransectResultsFormTest, ACurvedTransectIsDrawnAgainstThePositionIndex)
{
    NewPlot(true);
    AddSensor(SensorKindIndex::Thermometer);
    Form().UpdateResults();
    Form().RefreshChart();
    ASSERT_FALSE(Form().Series.empty());
    const QList<QPointF> points = Form().Series[0]->points();
    ASSERT_EQ(points.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(points[i].x(), i);
    EXPECT_EQ(Form().XAxis->titleText(), "Position index (start = 0)");

    // A straight one: the distance from the start, 300 pixels at 0.1 m a pixel over two intervals.
    NewPlot(false);
    AddSensor(SensorKindIndex::Thermometer);
    Form().UpdateResults();
    Form().RefreshChart();
    EXPECT_EQ(Form().XAxis->titleText(), "Distance from start (m)");
    EXPECT_NEAR(Form().Series[0]->points().at(2).x(), 30.0, 1e-9);
}

TEST_F(TTransectResultsFormTest, YEqualsZeroStartsTheValueAxisAtZero)
{
    NewPlot(false);
    AddSensor(SensorKindIndex::Thermometer);
    Form().UpdateResults();
    Form().RefreshChart();
    // The thermometer's 20 degrees everywhere; its "Enabled" has no value and takes no part.
    EXPECT_DOUBLE_EQ(Form().YAxis->min(), 20.0);
    Control<QCheckBox>("YZeroCB")->setChecked(true);
    Form().RefreshChart();
    EXPECT_DOUBLE_EQ(Form().YAxis->min(), 0.0);
    EXPECT_EQ(Plot->GetPlatform()->YFromZero, 1) << "the platform keeps the switch";
    Control<QCheckBox>("YZeroCB")->setChecked(false);
    Form().RefreshChart();
    EXPECT_DOUBLE_EQ(Form().YAxis->min(), 20.0);
}

TEST_F(TTransectResultsFormTest, TwoSensorsFillColumnsFourToSevenAndAnUncheckedItemHidesOnlyItsSeries)
{
    NewPlot(false);
    TSensor* first = AddSensor(SensorKindIndex::Thermometer);
    TSensor* second = AddSensor(SensorKindIndex::Pressure);
    Form().UpdateSensorList();
    // Entries 0 and 1 are the sensors, so with two of them index 2 is the choice of both together.
    Control<QComboBox>("SensorCB")->setCurrentIndex(2);
    const std::vector<std::string> headings = {"Point", "X", "Y", "Height"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Cell(0, c), headings[static_cast<std::size_t>(c)]);
    for (int c = 4; c <= 7; ++c) {
        TSensor* sensor = c < 6 ? first : second;
        // Channel 0 is skipped, because the height has a column of its own. Column 4 takes channel
        // 4 - 3 = 1 of the first sensor and column 6 takes channel 6 - 5 = 1 of the second;
        // columns 5 and 7 take channel 2.
        EXPECT_EQ(Cell(0, c), " " + sensor->GetDataBus().GetChannel(c < 6 ? c - 3 : c - 5)->ShortLabel + " ") << c;
    }
    EXPECT_EQ(Cell(0, 8), "");
    auto* list = Control<QListWidget>("CheckListBox");
    ASSERT_EQ(list->count(), 4);
    Form().RefreshChart();
    ASSERT_EQ(Form().Series.size(), 4u);
    // No refresh follows: unchecking alone must hide the series at the item's index, and the other
    // three stay visible.
    list->item(1)->setCheckState(Qt::Unchecked);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Form().Series[static_cast<std::size_t>(s)]->isVisible(), s != 1) << s;
    // The table has eight columns, but the Point column is not part of a data row, so 8 - 1 = 7
    // remain; the hidden series still counts.
    EXPECT_EQ(Form().DataRows()[0].size(), 7u) << "X, Y, height and four values";
}

TEST_F(TTransectResultsFormTest, EveryValueColumnHasASeriesBeyondThirty)
{
    NewPlot(false);
    AddSensor(SensorKindIndex::Thermometer);
    // Thirty-five value columns, as many sensors would give.
    auto* grid = Control<QTableWidget>("StringGrid");
    auto* list = Control<QListWidget>("CheckListBox");
    grid->setColumnCount(4 + 35);
    // The list is rebuilt to match the columns, one checked item for each value column, as items
    // and series pair up by index.
    list->clear();
    for (int c = 0; c < 35; ++c) {
        auto* item = new QListWidgetItem(QString::number(c), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        for (int r = 1; r <= 3; ++r)
            grid->setItem(r, 4 + c, new QTableWidgetItem(QString::number(c + r)));
    }
    Form().RefreshChart();
    ASSERT_EQ(Form().Series.size(), 35u);
    EXPECT_EQ(Form().Series[34]->points().size(), 3);
    // 34 modulo 30 is 4, so the last series repeats the colour of the fifth.
    EXPECT_EQ(Form().Series[34]->color(), Form().Series[4]->color()) << "colours cycle through thirty";
}

TEST_F(TTransectResultsFormTest, AWindowNeverShownSavesAJpegAtTheChartsSizeWithoutTheClipboard)
{
    NewPlot(false);
    AddSensor(SensorKindIndex::Thermometer);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTemporaryDir dir;
    const std::string path = dir.filePath("TransectPlot_out_0.jpg").toStdString();
    // Through the plot's handle, as a step asks for it.
    ASSERT_TRUE(Plot->Window.Ensure(*Plot)->SaveImage(path));
    EXPECT_FALSE(Form().isVisible());
    const QImage image = ReadJpegFile(path);
    EXPECT_EQ(image.size(), QSize(TTransectResultsForm::ChartWidth, TTransectResultsForm::ChartHeight));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    // The picture is the chart: the first series' lime line runs across it.
    int lime = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // JPEG loses colour precision, so pixels near lime count too. The thermometer reads 20
            // degrees at all three locations, which makes the line flat, so it should colour more
            // pixels than half the chart's width.
            lime += c.green() > 200 && c.red() < 80 && c.blue() < 80 ? 1 : 0;
        }
    EXPECT_GT(lime, TTransectResultsForm::ChartWidth / 2);
}

// ---- On screen, for a look at the layout (VORTISAN_SCREEN_FORM=profile or transect) -------------------

class TResultWindowScreenTest : public TTransectResultsFormTest
{
protected:
    void SetUp() override
    {
        // On the display the session has, not offscreen: made before the fixture asks for an application.
        EnsureScreenApp();
        TTransectResultsFormTest::SetUp();
    }
    static void Hold()
    {
        // The hold is given in seconds: an unset variable means 1, and text that atoi cannot read
        // means 0, which ends the loop at once.
        const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
        const int milliseconds = 1000 * (hold != nullptr ? std::atoi(hold) : 1);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }
};

// Three series of a profile of six heights, or a transect chart of two sensors, as during a run.
TEST_F(TResultWindowScreenTest, DISABLED_TheProfileAndTransectWindowsOnScreen)
{
    // The DISABLED_ prefix keeps GoogleTest from running this test unless disabled tests are asked
    // for. The exact word transect picks the transect chart; an unset variable or other text gives
    // the profile.
    const char* which = std::getenv("VORTISAN_SCREEN_FORM");
    Session().Project.SimulationAtRest = false;
    Session().Project.StepCompleted = true;
    if (which != nullptr && std::string(which) == "transect") {
        NewPlot(false);
        // Set before the window is shown, since the loop below writes into cells of rows 1 to 12
        // that must already exist.
        Plot->GetPlatform()->SetLocationCount(12);
        AddSensor(SensorKindIndex::Thermometer);
        AddSensor(SensorKindIndex::Pressure);
        Plot->Window.Show(*Plot);
        Control<QComboBox>("SensorCB")->setCurrentIndex(2);
        auto* grid = Control<QTableWidget>("StringGrid");
        for (int r = 1; r <= 12; ++r) {
            // Columns 4 and 6 hold the first value of each sensor. This one climbs from 18.4 at r
            // = 1 to 22.8 at r = 12, while the next waves between 8 and 16.
            grid->item(r, 4)->setText(QString::number(18 + 0.4 * r));
            grid->item(r, 6)->setText(QString::number(12 + 4 * std::sin(r / 2.0)));
        }
        Control<QTabWidget>("PageControl")->setCurrentIndex(1);
        Form().RefreshChart();
    } else {
        // The fixture's Plot points to a transect plot, so this branch keeps its own pointer and
        // cannot use the helpers built on Plot.
        auto* plot = new TProfilePlot(Project.get(), TPoint{300, 300});
        plot->GetProfilePlatform()->SetLocationCount(6);
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetProfilePlatform(), 1);
        CreateSensorOfKind(SensorKindIndex::Pressure, plot->GetProfilePlatform(), 1);
        plot->GetProfilePlatform()->SetShowLabels(1);
        plot->Window.Show(*plot);
        // Form() is null until a form has been made, so Show must come first.
        auto& form = *static_cast<TProfileResultsForm*>(static_cast<TResultFormHandle&>(*plot->GetWindow()).Form());
        form.findChild<QComboBox*>("SensorCB")->setCurrentIndex(2);
        auto* grid = form.findChild<QTableWidget*>("StringGrid");
        for (int r = 1; r <= 6; ++r) {
            // Values start at column 2 here, not at 4 as in the transect table. Over the six rows
            // the three series run from 15 to 20, from 3 to 18 and from 23 down to 13.
            grid->item(r, 2)->setText(QString::number(14 + r));
            grid->item(r, 3)->setText(QString::number(3 * r));
            grid->item(r, 4)->setText(QString::number(25 - 2 * r));
        }
        form.findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
        form.Plot->Reload(true);
    }
    Hold();
}

} // namespace
} // namespace vortisan::test
