// The profile results window and its plot: the axes' ticks from the data maxima, the table and check
// list the sensor choice builds, the run's switch to all sensors, the data file and the picture.
#include "app/MainFormFixture.h"
#include "app/TUiRegistry.h"
#include "app/UiTestApp.h"
#include "controls/ShownUnits.h"
#include "mapobjects/MapObjectFixtures.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "project/TSession.h"
#include "results/ResultFiles.h"
#include "results/TProfileControl.h"
#include "results/TProfileResultsForm.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// ---- The axes -----------------------------------------------------------------------------------------

// Ends and steps worked by hand from the rules: the decade e and r = max / 10^(e + 1).
// Across: 0.5 -> e = -1, r = 0.5 >= 0.4: end (5 + 1) 0.1 = 0.6 by 0.1; 2500 -> e = 3, r = 0.25: end
// (2 + 1) 1000 = 3000 by 500; 1 (all zero) -> r = 0.1 < 0.12: end 1.2 by 0.2; 17 -> e = 1, r = 0.17:
// end (1 + 1) 10 = 20 by 2; 14.5 -> r = 0.145: end 15 by 2; 13 -> r = 0.13: end 14 by 2.
// Up: 8 -> r = 0.8: 8 in ten steps of 0.8; 16 and 14 -> r = 0.16, 0.14 rounded up: 20 by 2; 1 -> 1 by 0.1.
TEST(TProfileControlTest, AxisEndsAndStepsFollowTheDecadeOfTheMaximum)
{
    struct TCase
    {
        double Maximum;
        bool Across;
        double End;
        double Step;
        int Count;
        const char* LastLabel;
    };
    const TCase cases[] = {
        {0.5, true, 0.6, 0.1, 7, "0.60"},        {2500, true, 3000, 500, 7, "3.0e3"},
        {0.0, true, 1.2, 0.2, 7, "1.2"},         {17, true, 20, 2, 11, "20.0"},
        {14.5, true, 15, 2, 9, "15.0"},          {13, true, 14, 2, 8, "14.0"},
        {8, false, 8, 0.8, 11, "8.0"},           {16, false, 20, 2, 11, "20.0"},
        {14, false, 20, 2, 11, "20.0"},          {0.0, false, 1, 0.1, 11, "1.0"},
        {0.05, false, 0.05, 0.005, 11, "+5.00e-2"},
    };
    for (const TCase& c : cases) {
        const TAxisTicks axis = c.Across ? ComputeXTicks(c.Maximum) : ComputeYTicks(c.Maximum);
        EXPECT_NEAR(axis.End, c.End, 1e-9 * c.End) << c.Maximum;
        EXPECT_NEAR(axis.Step, c.Step, 1e-9 * c.Step) << c.Maximum;
        EXPECT_EQ(axis.Count, c.Count) << c.Maximum;
        // Labels take their format from the data maximum, the axis' reference.
        EXPECT_EQ(FormatAxisValue(c.Maximum == 0 ? 1 : c.Maximum, axis.End), c.LastLabel)
            << c.Maximum;
    }
}

TEST(TProfileControlTest, MissingValuesLeaveTheRangesAsIfTheyWereAbsent)
{
    const auto point = [](double x, double y) { return TProfilePoint{x, y}; };
    const TProfileSeries clean = {point(1, 2), point(3, 8)};
    TProfileSeries gappy = clean;
    gappy.push_back(point(-9999, 4));
    gappy.push_back(point(2, -9999.9));
    gappy.push_back(TProfilePoint{std::nullopt, 9.0});
    // ComputeRanges sees what the table reader made of missing cells: absent values.
    for (TProfilePoint& p : gappy) {
        if (p.X && std::fabs(*p.X + 9999.9) < 1)
            p.X.reset();
        if (p.Y && std::fabs(*p.Y + 9999.9) < 1)
            p.Y.reset();
    }
    const TProfileRanges a = ComputeRanges({clean}, {true});
    const TProfileRanges b = ComputeRanges({gappy}, {true});
    EXPECT_EQ(a.XMax, b.XMax);
    EXPECT_EQ(a.YMax, b.YMax);
    EXPECT_EQ(b.XMax, 3);
    EXPECT_EQ(b.YMax, 8);
    // A hidden series takes no part; nothing present gives the axes of no data.
    EXPECT_EQ(ComputeRanges({clean, {point(50, 50)}}, {true, false}).XMax, 3);
    EXPECT_EQ(ComputeRanges({{TProfilePoint{}}}, {true}).XMax, 1);
}

// ---- The window ---------------------------------------------------------------------------------------

class TProfileResultsFormTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ProjectFixture::SetUp();
        TUiRegistry::Instance().InstallResultWindows(Windows);
        Plot = new TProfilePlot(Project.get(), TPoint{300, 300});
        Platform = Plot->GetProfilePlatform();
        Platform->SetLocationCount(5);
    }
    void TearDown() override
    {
        Plot = nullptr;
        ProjectFixture::TearDown();
    }
    // A thermometer: its height, its temperature and its "Enabled" are active. A platform takes one
    // sensor of a kind; a barometer and a heat-flux sensor are the second and third.
    TSensor* AddThermometer() { return CreateSensorOfKind(SensorKindIndex::Thermometer, Platform, 1); }
    TSensor* AddSensor(uint8_t kind) { return CreateSensorOfKind(kind, Platform, 1); }
    TProfileResultsForm& Form()
    {
        ResultWindow* window = Plot->Window.Ensure(*Plot);
        return *static_cast<TProfileResultsForm*>(static_cast<TResultFormHandle&>(*window).EnsureForm());
    }
    template <class T> T* Control(const char* name) { return Form().findChild<T*>(QString::fromLatin1(name)); }
    std::string Cell(int row, int column)
    {
        const QTableWidgetItem* item = Control<QTableWidget>("StringGrid")->item(row, column);
        return item != nullptr ? item->text().toStdString() : std::string();
    }
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        auto* list = Control<QListWidget>("CheckListBox");
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->item(i)->text().toStdString() +
                            (list->item(i)->checkState() == Qt::Checked ? " [x]" : " [ ]"));
        return items;
    }

    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
    TProfilePlot* Plot = nullptr;
    TProfilePlatform* Platform = nullptr;
};

TEST_F(TProfileResultsFormTest, TheComboListsEachSensorAndAllOfThemWhenThereAreSeveral)
{
    AddThermometer();
    auto* combo = Control<QComboBox>("SensorCB");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0).toStdString(), Platform->GetSensor(0)->GetDisplayName());
    AddSensor(SensorKindIndex::Pressure);
    AddSensor(SensorKindIndex::HeatFlux);
    Form().UpdateSensorList();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(2).toStdString(), Platform->GetSensor(2)->GetDisplayName());
    EXPECT_EQ(combo->itemText(3), "All attached sensors");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(TProfileResultsFormTest, TheTableHasARowPerLocationAndNeverFewerThanTwenty)
{
    AddThermometer();
    const std::pair<int, int> cases[] = {{5, 20}, {19, 20}, {30, 31}};
    for (const auto& [locations, rows] : cases) {
        Platform->SetLocationCount(locations);
        Form().UpdateSensorList();
        EXPECT_EQ(Control<QTableWidget>("StringGrid")->rowCount(), rows) << locations;
    }
}

// Every heading and value shows whole: its column holds the text with the margin the table leaves on
// either side of a cell's text (the focus frame's margin and one pixel).
TEST_F(TProfileResultsFormTest, TheTableShowsEveryHeadingAndValueWhole)
{
    AddThermometer();
    AddSensor(SensorKindIndex::Pressure);
    const std::pair<int, int> cases[] = {{6, 20}, {30, 31}};
    for (const auto& [locations, rows] : cases) {
        Platform->SetLocationCount(locations);
        Form().UpdateSensorList();
        EXPECT_EQ(Control<QTableWidget>("StringGrid")->rowCount(), rows) << locations;
    }
    Control<QComboBox>("SensorCB")->setCurrentIndex(2); // all sensors: the long headings too
    Form().UpdateResults(); // the values, a pressure of six figures among them
    auto* table = Control<QTableWidget>("StringGrid");
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int c = 1; c < table->columnCount(); ++c)
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString text = QString::fromStdString(Cell(r, c));
            if (!text.isEmpty()) {
                EXPECT_LE(table->fontMetrics().horizontalAdvance(text) + 2 * margin, table->columnWidth(c))
                    << text.toStdString() << " in column " << c;
            }
        }
}

TEST_F(TProfileResultsFormTest, OneSensorHeadsColumnsOneToThreeAndAllSensorsRunOnInSensorOrder)
{
    TSensor* first = AddThermometer();
    Form();
    const auto& bus = first->GetDataBus();
    const std::string height = " " + first->GetHeightChannel()->ShortLabel + " ";
    EXPECT_EQ(Cell(0, 1), height);
    EXPECT_EQ(Cell(0, 2), " " + bus.GetChannel(1)->ShortLabel + " ");
    EXPECT_EQ(Cell(0, 3), " " + bus.GetChannel(2)->ShortLabel + " ");
    EXPECT_EQ(Cell(0, 4), "");
    // The list shows a temperature's unit with its degree sign.
    EXPECT_EQ(Items(), (std::vector<std::string>{ChannelNameShown(bus.GetChannel(1)->Label) + " [x]",
                                                 bus.GetChannel(2)->Label + " [x]"}));
    EXPECT_EQ(Items()[0], "Temperature (\u00B0C) [x]");

    TSensor* second = AddSensor(SensorKindIndex::Pressure);
    ASSERT_EQ(second->GetDataBus().Count(), 3) << "a height and two values";
    Form().UpdateSensorList();
    Control<QComboBox>("SensorCB")->setCurrentIndex(2);
    EXPECT_EQ(Cell(0, 1), height) << "the first sensor's height";
    for (int c = 2; c <= 5; ++c)
        EXPECT_EQ(Cell(0, c), " " + (c < 4 ? first : second)->GetDataBus().GetChannel(c < 4 ? c - 1 : c - 3)->ShortLabel + " ")
            << c;
    EXPECT_EQ(Cell(0, 6), "");
    EXPECT_EQ(Items().size(), 4u);
}

TEST_F(TProfileResultsFormTest, ARunShowsAllSensorsAndItsEndPutsTheChoiceBack)
{
    AddThermometer();
    AddSensor(SensorKindIndex::Pressure);
    Form().UpdateSensorList();
    auto* combo = Control<QComboBox>("SensorCB");
    EXPECT_EQ(combo->currentIndex(), 0);
    Form().BeginRun();
    EXPECT_EQ(combo->currentText(), "All attached sensors");
    Session().Project.SimulationDone = true;
    Form().EndRun();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(Items().size(), 2u);
}

TEST_F(TProfileResultsFormTest, ViewFileIsOfferedOnlyAtRestOrAfterTheRunWhenStepsAreSaved)
{
    AddThermometer();
    Platform->SetSaveDataEachStep(1);
    struct TCase
    {
        bool AtRest, Running, Paused, Done;
        bool Enabled;
    };
    const TCase cases[] = {
        {true, false, false, false, true},
        {false, true, false, false, false},
        {false, false, true, false, false},
        {false, false, false, true, true},
    };
    auto* button = Control<QPushButton>("ViewFileButton");
    for (const TCase& c : cases) {
        TProjectState& state = Session().Project;
        state.SimulationAtRest = c.AtRest;
        state.SimulationRunning = c.Running;
        state.SimulationPaused = c.Paused;
        state.SimulationDone = c.Done;
        Form().UpdateResults();
        EXPECT_EQ(button->isEnabled(), c.Enabled) << c.AtRest << c.Running << c.Paused << c.Done;
    }
    Platform->SetSaveDataEachStep(0);
    Session().Project.SimulationAtRest = true;
    Form().UpdateResults();
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(TProfileResultsFormTest, TheDataFileHoldsTheHeadingsAndARowPerLocationInCrLfLines)
{
    AddThermometer();
    Platform->SetDelimiter(';');
    Form().UpdateResults();
    QTemporaryDir dir;
    const std::string path = dir.filePath("profile.dat").toStdString();
    ASSERT_TRUE(Form().SaveData(path));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    const std::string body = text.substr(text.find("\r\n") + 2);
    // Five locations from 1 m to 10 m (1 + i 9/4); a thermometer reads 20 degrees before a run and has
    // no "Enabled" value at a location.
    EXPECT_EQ(body, "\r\n"
                    "Sensor Height;Temperature;Enabled\r\n"
                    "1.0;20.0;-9999\r\n3.25;20.0;-9999\r\n5.5;20.0;-9999\r\n7.75;20.0;-9999\r\n10.0;20.0;-9999\r\n");

    const std::string refused = dir.filePath("no-such-folder/profile.dat").toStdString();
    EXPECT_FALSE(Form().SaveData(refused));
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Could not open the specified output data file.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(refused)));
}

TEST_F(TProfileResultsFormTest, APngNameIsRefusedAndAJpgBmpNameIsABitmap)
{
    AddThermometer();
    QTemporaryDir dir;
    EXPECT_FALSE(Form().SaveImage(dir.filePath("plot.png").toStdString()));
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Could not create the specified image file.");
    const QString bitmap = dir.filePath("a.jpg.bmp");
    ASSERT_TRUE(Form().SaveImage(bitmap.toStdString()));
    QFile file(bitmap);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), "BM");
}

// Heights 1 to 8 m: the vertical axis ends at 8, so the top point lies on the frame's top, where the
// top tick is; a value of -9999 in the table is neither in the ranges nor drawn.
TEST_F(TProfileResultsFormTest, TheTopHeightLiesOnTheFrameAndMissingCellsAreLeftOut)
{
    AddThermometer();
    Platform->SetLocationCount(4);
    Session().Project.StepCompleted = true;
    Form().UpdateResults();
    auto* grid = Control<QTableWidget>("StringGrid");
    const char* heights[] = {"1.0", "2.0", "4.0", "8.0"};
    const char* values[] = {"0.25", "-9999", "not a number", "0.5"};
    for (int r = 1; r <= 4; ++r) {
        grid->item(r, 1)->setText(heights[r - 1]);
        grid->item(r, 2)->setText(values[r - 1]);
    }
    Control<QListWidget>("CheckListBox")->item(1)->setCheckState(Qt::Unchecked);
    TProfileControl* plot = Form().Plot;
    plot->resize(300, 256);
    plot->Reload(true);
    EXPECT_DOUBLE_EQ(plot->YAxis().End, 8.0);
    EXPECT_NEAR(plot->XAxis().End, 0.6, 1e-12) << "the -9999 takes no part";
    EXPECT_EQ(plot->PixelOf(0.5, 8.0).y(), plot->Margin.Top);
    EXPECT_FALSE(plot->Series()[0][1].Present());
    EXPECT_FALSE(plot->Series()[0][2].Present()) << "a cell that is not a number counts as missing";
}


// ---- The window through a run ---------------------------------------------------------------------------

class TProfileResultsRunTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
        TUiRegistry::Instance().InstallResultWindows(Windows);
    }
    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
    TTestSources Sources;
    DataSourcesScope SourcesScope{Sources};
};

// The window stays open through a run started with the Start button: at the end of each step its plot
// shows the values its table shows, drawn in the series' colour, not only once the run is done.
TEST_F(TProfileResultsRunTest, ThePlotDrawsEachFinishedStepAsTheTableShowsIt)
{
    auto* plot = new TProfilePlot(Form->GetProject(), TPoint{300, 300});
    TProfilePlatform* platform = plot->GetProfilePlatform();
    platform->SetLocationCount(4);
    ASSERT_NE(CreateSensorOfKind(SensorKindIndex::Thermometer, platform, 1), nullptr);
    plot->ShowPlotWindow();
    auto* form = static_cast<TProfileResultsForm*>(static_cast<TResultFormHandle&>(*plot->GetWindow()).EnsureForm());
    form->PageControl->setCurrentWidget(form->PlotPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const QRgb colour = ProfileSeriesColour(0).rgb() & 0xFFFFFF;
    struct TSeen
    {
        int Present = 0;
        int TableNumbers = 0;
        bool Drawn = false;
    };
    std::vector<TSeen> seen;
    Sources.Steps = 2;
    new TStepEndProbe(Form->GetProject(), [&] {
        QTest::qWait(20);
        TSeen step;
        for (const TProfilePoint& point : form->Plot->Series().at(0))
            step.Present += point.Present() ? 1 : 0;
        for (int row = 1; row <= 4; ++row)
            step.TableNumbers += ResultCellNumber(form->StringGrid, row, 2).has_value() ? 1 : 0;
        const QImage picture = form->Plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = form->Plot->Margin.Top + 1; y < picture.height() - form->Plot->Margin.Bottom && !step.Drawn; ++y)
            for (int x = form->Plot->Margin.Left + 1; x < picture.width() - form->Plot->Margin.Right; ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == colour) {
                    step.Drawn = true;
                    break;
                }
        seen.push_back(step);
    });
    ASSERT_TRUE(Button("RunSpeedButton")->isEnabled());
    Click("RunSpeedButton");
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].TableNumbers, 4) << "step " << k + 1;
        EXPECT_EQ(seen[k].Present, seen[k].TableNumbers) << "step " << k + 1;
        EXPECT_TRUE(seen[k].Drawn) << "step " << k + 1;
    }
}

} // namespace
} // namespace vortisan::test
