// The contour results window and its control: the table, zoom and read-out, the cross-section's layout,
// results arriving behind the data page, log10, the saved files, a grid that changes size under an open
// window, condition-number windows that go with their plot, and values that are missing.
#include "app/UiTestApp.h"
#include "mapobjects/MapObjectFixtures.h"
#include "controls/TInfoPanel.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "dispersion/TPointSource.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TSectionPlatform.h"
#include "project/TSession.h"
#include "results/TContourControl.h"
#include "results/TContourPlotResultsForm.h"
#include "sensors/TPressureSensor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QPushButton>
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <algorithm>
#include <functional>

namespace vortisan::test {
namespace {

// A sensor whose one channel reads a value set per grid location.
class TGridValueSensor : public TPressureSensor
{
public:
    // The sensor must stand in the platform's list exactly once. The list is searched after the
    // base constructor has run, and the sensor adds itself only when it is not there yet.
    TGridValueSensor(TProject* project, TSensorPlatform* platform) : TPressureSensor(project, platform, 0)
    {
        const auto& sensors = platform->GetSensors();
        if (std::find(sensors.begin(), sensors.end(), this) == sensors.end())
            platform->AddSensor(this);
    }
    // Only channel 1 reads from the function, and only once one is set: an empty std::function
    // tests as false, so until NewSensor has filled Values the base class answers. Calling an
    // empty one would throw.
    double GetValueAt(int channel, int j, int k) override
    {
        return channel == 1 && Values ? Values(j, k) : TPressureSensor::GetValueAt(channel, j, k);
    }
    // Called anew at each reading and given the column first, then the row. A test that captures a
    // local by reference can therefore change the sensor's readings by changing that local, and
    // the window shows them after its next update.
    std::function<double(int, int)> Values;
};

// Finds a child at any depth by both its type and its object name, so renaming a control in the
// form fails here. The check is an EXPECT because a function that returns a value cannot use
// ASSERT; a missing control is recorded with its name and comes back as null.
template <class Widget> Widget* Control(QWidget* form, const char* name)
{
    auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Windows are reached in two ways. Open() calls the factory directly and keeps the window in
// Handle; tests that let a plot open its own windows go through the registered service, leave
// Handle empty and find the forms with OpenForms().
class TContourPlotResultsFormTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The application must exist before any widget is made, so this comes before everything
        // else.
        EnsureApp();
        ProjectFixture::SetUp();
        Windows.Register("TContourPlotResultsForm", ResultFormFactory<TContourPlotResultsForm>());
    }
    void TearDown() override
    {
        // The window refers to a plot of the project, so it is let go before the base fixture
        // takes its turn. SimulationDone belongs to the session and not to this fixture, so a test
        // that sets it would otherwise pass it on to the next one.
        Handle.reset();
        ProjectFixture::TearDown();
        Session().Project.SimulationDone = false;
    }
    TContourPlot* NewContour(int nx, int ny)
    {
        // The far corner comes first, then the near one: 300 - 100 = 200 wide and 200 - 100 = 100
        // high. The image sizes and pixel positions in the tests below are worked from this
        // rectangle.
        auto* plot = new TContourPlot(Project.get(), 300, 200, 100, 100); // 200 x 100 map pixels
        plot->GetPlatform()->SetGridSize(nx, ny);
        return plot;
    }
    TGridValueSensor* NewSensor(TSensorPlatform* platform, std::function<double(int, int)> values)
    {
        auto* sensor = new TGridValueSensor(Project.get(), platform);
        sensor->Values = std::move(values);
        return sensor;
    }
    // The returned reference is good only while Handle keeps this window; a second call replaces
    // it. The short wait runs the event loop so that the show and layout events are handled before
    // a test looks at sizes. The cast relies on the factory making a TResultFormHandle.
    TContourPlotResultsForm& Open(TMapObject& plot)
    {
        Handle = ResultFormFactory<TContourPlotResultsForm>()(plot);
        Handle->Show();
        QTest::qWait(10);
        auto* form = static_cast<TContourPlotResultsForm*>(static_cast<TResultFormHandle&>(*Handle).Form());
        EXPECT_NE(form, nullptr);
        return *form;
    }
    static void Click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::qWait(1);
    }
    // Builds the event by hand so that a position may lie outside the widget. A move carries no
    // button of its own but reports the left one as held, so each move counts as a drag; a release
    // reports none held. The event is sent and not posted, so it has been handled on return.
    static void MouseTo(QWidget* widget, QEvent::Type type, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Hidden windows are listed too, as is a closed one that is not yet deleted, so a caller lets
    // the event loop run before it counts. The order of the list is not fixed.
    static std::vector<TContourPlotResultsForm*> OpenForms()
    {
        std::vector<TContourPlotResultsForm*> forms;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TContourPlotResultsForm*>(widget))
                forms.push_back(form);
        return forms;
    }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a save that
    // wrote nothing shows up as a failed comparison.
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    RegistryResultWindowService Windows;
    // Declared after Windows, which it refers to: members are destroyed in reverse order, so the
    // scope ends while the service still exists.
    ResultWindowServiceScope WindowScope{Windows};
    std::unique_ptr<ResultWindow> Handle;
};

TEST_F(TContourPlotResultsFormTest, ATenByEightGridFillsATableHeadedByColumnAndRow)
{
    TContourPlot* plot = NewContour(10, 8);
    // Each location gets a value that spells its own column and row, since j stays below 10. A
    // table filled with the two indices swapped could not pass.
    NewSensor(plot->GetPlatform(), [](int i, int j) { return 10.0 * i + j; });
    TContourPlotResultsForm& form = Open(*plot);
    auto* table = Control<QTableWidget>(&form, "StringGrid");
    // One more than the grid each way, for the heading row and column. These are ASSERTs because
    // item() returns null outside the table and the lines below dereference it.
    ASSERT_EQ(table->columnCount(), 11);
    ASSERT_EQ(table->rowCount(), 9);
    EXPECT_EQ(table->item(0, 1)->text(), "X 1");
    EXPECT_EQ(table->item(0, 10)->text(), "X 10");
    EXPECT_EQ(table->item(1, 0)->text(), "Y 1");
    EXPECT_EQ(table->item(8, 0)->text(), "Y 8");
    // Cell (column ix + 1, row iy + 1) holds location (ix, iy): (9, 7) reads 97.
    EXPECT_EQ(table->item(8, 10)->text().toStdString(), FormatValue(97.0));
    EXPECT_EQ(form.windowTitle().toStdString(), plot->GetDisplayName() + " - Results");
    EXPECT_EQ(form.Control()->BaseSize(), QSize(200, 100)) << "the plot's rectangle on the map";
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Maximum, 97.0);
}

TEST_F(TContourPlotResultsFormTest, ZoomRunsFromAnEighthToEightAndTheReadOutFollowsTheMapPoint)
{
    TContourPlot* plot = NewContour(5, 5);
    NewSensor(plot->GetPlatform(), [](int i, int j) { return 1.0 + i + j; });
    TContourPlotResultsForm& form = Open(*plot);
    auto* zoomIn = Control<QToolButton>(&form, "ZISB");
    auto* zoomOut = Control<QToolButton>(&form, "ZOSB");
    TContourControl* control = form.Control();
    auto* xPanel = Control<QLabel>(&form, "XPanel");
    auto* yPanel = Control<QLabel>(&form, "YPanel");
    auto* vPanel = Control<QLabel>(&form, "VPanel");

    // At zoom 1 the control is 200 x 100, so (50, 30) lies a quarter across and three tenths down.
    // At zoom 2 it is 400 x 200 and (100, 60) is the same fraction, so all three labels must
    // repeat.
    MouseTo(control, QEvent::MouseMove, {50, 30});
    const QString x1 = xPanel->text(), y1 = yPanel->text(), v1 = vPanel->text();
    Click(zoomIn);
    EXPECT_EQ(control->size(), QSize(400, 200));
    MouseTo(control, QEvent::MouseMove, {100, 60});
    EXPECT_EQ(xPanel->text(), x1);
    EXPECT_EQ(yPanel->text(), y1);
    EXPECT_EQ(vPanel->text(), v1) << "the same point of the grid";
    // Without this the comparisons above would also hold for labels that never received a reading.
    EXPECT_NE(x1, "X: ");

    // Each click doubles the zoom: 2, 4, 8. At 8 the image is 200 * 8 by 100 * 8, and the button
    // that would go further is disabled.
    Click(zoomIn);
    Click(zoomIn);
    EXPECT_DOUBLE_EQ(control->Zoom(), 8.0);
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_EQ(control->size(), QSize(1600, 800));
    // Six halvings lead from 8 to 8 / 64 = 0.125.
    for (int n = 0; n < 6; ++n)
        Click(zoomOut);
    EXPECT_DOUBLE_EQ(control->Zoom(), 0.125);
    EXPECT_FALSE(zoomOut->isEnabled());
    EXPECT_TRUE(zoomIn->isEnabled());
    // 200 / 8 = 25, while 100 / 8 = 12.5 is cut to 12.
    EXPECT_EQ(control->size(), QSize(25, 12));
}

TEST_F(TContourPlotResultsFormTest, ACrossSectionWindowHasNoMapOverlaysAndASixHundredByFourHundredImage)
{
    auto* plot = new TCrossSectionPlot(Project.get(), {0, 0}, {100, 0});
    NewSensor(plot->GetPlatform(), [](int i, int j) { return double(i * j); });
    TContourPlotResultsForm& form = Open(*plot);
    // isHidden asks whether the box itself was hidden, whatever the state of its parents, so the
    // answer does not depend on which page or panel is showing.
    EXPECT_TRUE(Control<QCheckBox>(&form, "SCB")->isHidden());
    EXPECT_TRUE(Control<QCheckBox>(&form, "GridCB")->isHidden());
    EXPECT_FALSE(Control<QCheckBox>(&form, "GPCB")->isHidden());
    EXPECT_EQ(form.Control()->size(), QSize(600, 400));
    EXPECT_FALSE(form.Control()->IsMapGrid());
    // The vertical axis is height: the top row at the end height, the bottom at the start height.
    TSectionPlatform* section = plot->GetPlatform();
    // Rows run downwards and heights upwards. With 400 rows, y = 0 reads the end height. A y of
    // 400 is held at row 399, which is 399/400 of the way down and so still one four-hundredth of
    // the span above the start height.
    EXPECT_NEAR(form.Control()->ReadingAt({10, 0}).Z, section->GetEndHeightInUnits(), 1e-9);
    EXPECT_NEAR(form.Control()->ReadingAt({10, 400}).Z,
                section->GetStartHeightInUnits() + (section->GetEndHeightInUnits() - section->GetStartHeightInUnits()) / 400.0,
                1e-9)
        << "below the control: held on its last row";
}

TEST_F(TContourPlotResultsFormTest, ResultsArrivingBehindTheDataPageAreDrawnWhenThePlotPageShows)
{
    TContourPlot* plot = NewContour(4, 3);
    double level = 1.0;
    NewSensor(plot->GetPlatform(), [&level](int i, int j) { return level + i + j; });
    TContourPlotResultsForm& form = Open(*plot);
    auto* pages = Control<QTabWidget>(&form, "PageControl");
    // The largest value is at location (3, 2): 1 + 3 + 2 = 6. Once level is 11 the same location
    // gives 16, in table cell (3, 4).
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Maximum, 6.0);
    pages->setCurrentWidget(Control<QWidget>(&form, "DataTS"));
    level = 11.0;
    // The table is refilled at once even while the image waits, so for a time the two disagree.
    // PlotOutdated marks that state until the plot page is shown again.
    Handle->UpdateResults();
    EXPECT_EQ(Control<QTableWidget>(&form, "StringGrid")->item(3, 4)->text().toStdString(), FormatValue(16.0));
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Maximum, 6.0) << "not drawn behind the data page";
    EXPECT_TRUE(form.PlotOutdated());
    pages->setCurrentWidget(Control<QWidget>(&form, "PlotTS"));
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Maximum, 16.0);
    EXPECT_FALSE(form.PlotOutdated());
    // The page shown is remembered by the plot when the window closes.
    pages->setCurrentWidget(Control<QWidget>(&form, "DataTS"));
    form.close();
    QTest::qWait(1);
    // Page 1 is the data page. The form is not touched after close(); what it remembered is read
    // from the plot.
    EXPECT_EQ(plot->DialogPage, 1);
}

TEST_F(TContourPlotResultsFormTest, InLog10ARawZeroShowsAsMinusFifteenAndReadsNotValid)
{
    TContourPlot* plot = NewContour(3, 3);
    NewSensor(plot->GetPlatform(), [](int i, int) { return i == 0 ? 0.0 : 100.0; });
    TContourPlotResultsForm& form = Open(*plot);
    Click(Control<QRadioButton>(&form, "Log10RB"));
    TContourControl* control = form.Control();
    // The first index is the column. Taken the other way round, this would be a location holding
    // 100 and would show 2.
    EXPECT_DOUBLE_EQ(control->ShownValues()[0][1], -15.0);
    EXPECT_DOUBLE_EQ(control->Extremes().Maximum, 2.0);
    // The left edge is column 0 (all zero): the panel under a pressed button and the status read.
    MouseTo(control, QEvent::MouseButtonPress, {0, 50});
    ASSERT_EQ(control->InfoPanel()->LineCount(), 1);
    EXPECT_EQ(control->InfoPanel()->LineText(0), "not valid");
    EXPECT_TRUE(control->InfoPanel()->isVisibleTo(control));
    // No release has been sent, so the drag goes on. The position left of the control is clamped
    // to x = 0, where the column of zeros lies.
    MouseTo(control, QEvent::MouseMove, {-30, 50});
    EXPECT_EQ(Control<QLabel>(&form, "VPanel")->text(), "not valid") << "dragged outside: clamped to the edge";
    // The release both hides the panel and empties it, so a later press starts without old lines.
    MouseTo(control, QEvent::MouseButtonRelease, {0, 50});
    EXPECT_FALSE(control->InfoPanel()->isVisibleTo(control));
    EXPECT_EQ(control->InfoPanel()->LineCount(), 0);
    // Between columns 1 and 2, both 100: log10 100 = 2.
    EXPECT_EQ(control->ReadingAt({150, 50}).Text.toStdString(), FormatValue(2.0));
}

TEST_F(TContourPlotResultsFormTest, SelectedDataIsSavedAsTheTableShowsItWithADelimiterAfterEveryValue)
{
    TContourPlot* plot = NewContour(3, 2);
    plot->GetPlatform()->Delimiter = ';';
    TGridValueSensor* first = NewSensor(plot->GetPlatform(), [](int i, int j) { return 1.5 + i + 10 * j; });
    TGridValueSensor* second = NewSensor(plot->GetPlatform(), [](int i, int j) { return -2.0 * (i + j); });
    TContourPlotResultsForm& form = Open(*plot);
    QTemporaryDir folder;
    const QString selected = folder.filePath("selected.dat");
    const QString sensor = folder.filePath("sensor.dat");
    const QString all = folder.filePath("all.dat");
    // The name has to be scripted before the action is triggered, because the action asks for it
    // while it runs. Each save below uses up one scripted answer.
    Prompts.ScriptFileName(selected.toStdString());
    Control<QAction>(&form, "SelectedDMI")->trigger();
    Prompts.ScriptFileName(sensor.toStdString());
    Control<QAction>(&form, "SensorDMI")->trigger();
    Prompts.ScriptFileName(all.toStdString());
    Control<QAction>(&form, "ADMI")->trigger();
    ASSERT_EQ(Prompts.FileQuestions().size(), 3u);
    EXPECT_EQ(Prompts.FileQuestions()[0].Title, "Save Contour Plot Results");

    // After the date line: an empty line, the label, and per grid row its values each followed by ';'.
    const std::string label = first->GetChannel(1)->Label;
    // The date changes from run to run, so the first line is cut off, with 2 added to skip both
    // characters of its line end. Bytes without any line end give an empty array, which then fails
    // the comparison.
    const auto afterDate = [](const QByteArray& bytes) {
        const int end = bytes.indexOf("\r\n");
        return end < 0 ? QByteArray() : bytes.mid(end + 2);
    };
    // No sensor has been picked in the window, so the selection is the first one. Row 0 is 1.5 + i
    // and row 1 adds 10.
    const QByteArray expectedSelected = QByteArray("\r\n") + label.c_str() + "\r\n" + "1.5;2.5;3.5;\r\n" +
        "11.5;12.5;13.5;\r\n";
    EXPECT_EQ(afterDate(FileBytes(selected)), expectedSelected);

    const auto block = [&label](TSensor& s, const char* row0, const char* row1) {
        return QByteArray(s.GetDisplayName().c_str()) + "\r\n\r\n" + label.c_str() + "\r\n\r\n" + row0 + "\r\n" + row1 +
            "\r\n\r\n";
    };
    const QByteArray firstBlock = block(*first, "1.5;2.5;3.5;", "11.5;12.5;13.5;");
    const QByteArray secondBlock = block(*second, "0.0;-2.0;-4.0;", "-2.0;-4.0;-6.0;");
    EXPECT_EQ(afterDate(FileBytes(sensor)), "\r\n" + firstBlock);
    // The date line stands once at the head of the file, and the sensors' blocks follow in the
    // order in which they joined the platform.
    EXPECT_EQ(afterDate(FileBytes(all)), "\r\n" + firstBlock + secondBlock);
    // Three good saves leave no message, so the single one counted below must come from the
    // failing save.
    EXPECT_TRUE(Prompts.Messages().empty());

    // A folder that is not there: the message, and nothing written.
    Prompts.ScriptFileName(folder.filePath("missing/contour.dat").toStdString());
    Control<QAction>(&form, "SelectedDMI")->trigger();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Could not open the specified output data file.");
    EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan File Error");
}

TEST_F(TContourPlotResultsFormTest, AnImageAskedOfAWindowNeverShownHoldsTheResults)
{
    TContourPlot* plot = NewContour(3, 3);
    NewSensor(plot->GetPlatform(), [](int i, int j) { return double(i + j); });
    // The factory is called without Show(), so no paint event or page change has drawn anything.
    // SaveImage has to fetch the results and draw them itself.
    Handle = ResultFormFactory<TContourPlotResultsForm>()(*plot);
    QTemporaryDir folder;
    ASSERT_TRUE(Handle->SaveImage(folder.filePath("step.bmp").toStdString()));
    auto* form = static_cast<TContourPlotResultsForm*>(static_cast<TResultFormHandle&>(*Handle).Form());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_DOUBLE_EQ(form->Control()->Extremes().Maximum, 4.0);
    const QImage saved(folder.filePath("step.bmp"));
    EXPECT_TRUE(form->Control()->HasImage());
    // A bitmap loses nothing, so the pixels can be compared one by one. QImage also compares
    // formats, hence the conversion of the loaded image first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form->Control()->OutputImage());
}

TEST_F(TContourPlotResultsFormTest, TheImageIsSavedAsJpegOrAFailureIsTold)
{
    TContourPlot* plot = NewContour(3, 3);
    NewSensor(plot->GetPlatform(), [](int i, int j) { return double(i + j); });
    TContourPlotResultsForm& form = Open(*plot);
    QTemporaryDir folder;
    const QString image = folder.filePath("ContourImage1.jpg");
    Prompts.ScriptFileName(image.toStdString());
    Control<QAction>(&form, "SaveImage1")->trigger();
    // JPEG is lossy, so the pixels are not compared; the two bytes that open every JPEG stream are
    // enough to tell the format.
    EXPECT_TRUE(FileBytes(image).startsWith("\xFF\xD8")) << "a JPEG";
    EXPECT_EQ(Session().Program.Folders.ImageOutputFolder, ExtractDirectory(image.toStdString()));
    Prompts.ScriptFileName(folder.filePath("missing/ContourImage1.jpg").toStdString());
    Control<QAction>(&form, "SaveImage1")->trigger();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Could not create the specified image file.");
    EXPECT_EQ(Prompts.Messages()[0].Caption, ErrorCaption);
}

TEST_F(TContourPlotResultsFormTest, AGridThatGrowsUnderAnOpenWindowIsFollowedBeforeAnyValueIsRead)
{
    TContourPlot* plot = NewContour(10, 8);
    NewSensor(plot->GetPlatform(), [](int i, int j) { return double(i * j); });
    // The plot opens this window through the registered service, so Handle stays empty and the
    // form is looked up among the top-level widgets.
    plot->ShowPlotWindow();
    ASSERT_TRUE(plot->HasPlotWindow());
    ASSERT_EQ(OpenForms().size(), 1u);
    TContourPlotResultsForm* form = OpenForms()[0];
    ASSERT_NE(form, nullptr);
    // The table and the control take the new size within this call. The values arrive only with
    // the clock event below, by which time cell (20, 20) exists to take 19 * 19 = 361.
    plot->GetPlatform()->SetGridSize(20, 20);
    auto* table = Control<QTableWidget>(form, "StringGrid");
    EXPECT_EQ(table->columnCount(), 21);
    EXPECT_EQ(table->rowCount(), 21);
    EXPECT_EQ(form->Control()->GridWidth(), 20);
    EXPECT_EQ(form->Control()->GridHeight(), 20);
    plot->OnClockEvent(0.0F, 33);
    EXPECT_EQ(table->item(20, 20)->text().toStdString(), FormatValue(361.0));
    EXPECT_DOUBLE_EQ(form->Control()->Extremes().Maximum, 361.0);
    // Shrinking is followed as well, in the same table widget. The largest product left is 2 * 1 =
    // 2, so nothing of the old 361 may remain in the extremes.
    plot->GetPlatform()->SetGridSize(3, 2);
    plot->OnClockEvent(0.0F, 33);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_DOUBLE_EQ(form->Control()->Extremes().Maximum, 2.0);
}

TEST_F(TContourPlotResultsFormTest, ConditionNumberWindowsOpenAnewEachTimeAndGoWithTheirPlot)
{
    auto* plot = new TConditionNumberPlot(Project.get(), 300, 200, 100, 100);
    Session().Project.SimulationDone = true;
    plot->Enabled = true;
    plot->ShowInInfoPanel({150, 150});
    plot->ShowInInfoPanel({150, 150});
    ASSERT_EQ(plot->PlotWindowCount(), 2u);
    // QPointer turns null when its form is deleted, so the test can tell a window that is gone
    // from one that is merely hidden. Plain pointers would dangle here.
    std::vector<QPointer<TContourPlotResultsForm>> forms;
    for (TContourPlotResultsForm* form : OpenForms())
        forms.emplace_back(form);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0]->Control()->size(), QSize(600, 400));
    // The 600 x 400 image spans the plot's 200 x 100 map pixels from (100, 100): its middle reads the
    // map point of pixel (100 + 300 / 3, 100 + 200 / 4) = (200, 150).
    const TContourControl::TPointReading middle = forms[0]->Control()->ReadingAt({300, 200});
    const TDoublePoint expected = Project->MapGrid->PixelXYToMap(200.0, 150.0);
    EXPECT_DOUBLE_EQ(middle.X, expected.x);
    EXPECT_DOUBLE_EQ(middle.Y, expected.y);
    // One closed by the person is let go at the next opening.
    forms[0]->close();
    QTest::qWait(1);
    plot->ShowInInfoPanel({150, 150});
    EXPECT_EQ(plot->PlotWindowCount(), 2u);
    Project->DeleteObject(plot, true);
    QTest::qWait(1);
    EXPECT_TRUE(OpenForms().empty()) << "no window outlives its plot";
    EXPECT_TRUE(forms[1].isNull());
}

TEST_F(TContourPlotResultsFormTest, AMissingValueLeavesTheScaleOfTheOthers)
{
    TContourPlot* plot = NewContour(3, 3);
    bool withGap = false;
    // The gap falls on the location with the largest value, 0.6 + 2 + 6 = 8.6. Without it the
    // maximum is 7.6, at (1, 2), so both the maximum and the scale have to change.
    NewSensor(plot->GetPlatform(), [&withGap](int i, int j) { return withGap && i == 2 && j == 2 ? -9999.9 : 0.6 + i + 3 * j; });
    TContourPlotResultsForm& form = Open(*plot);
    // Kept as a copy, since the update below replaces the control's scale and the two are compared
    // afterwards.
    const TColorScale full = form.Control()->Scale();
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Maximum, 8.6);
    withGap = true;
    Handle->UpdateResults();
    EXPECT_EQ(Control<QTableWidget>(&form, "StringGrid")->item(3, 3)->text(), "-9999");
    const TColorScale gap = form.Control()->Scale();
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Maximum, 7.6);
    EXPECT_DOUBLE_EQ(form.Control()->Extremes().Minimum, 0.6) << "not -9999";
    // Worked by hand. All nine, 0.6 .. 8.6 (range 8): n = 10, raw step 0.8, up to the next tenth 0.9, start 0,
    // end 9 (0.4 above the maximum, under a level): ten levels of 0.9. The other eight, 0.6 .. 7.6 (range 7):
    // raw step 0.7, and 0.7 / 0.1 falls just short of 7 in binary, so the step stays 0.7; start 0, end 7.
    EXPECT_EQ(full.Levels, 10);
    EXPECT_NEAR(full.Step, 0.9, 1e-12);
    EXPECT_NEAR(full.End, 9.0, 1e-12);
    EXPECT_EQ(gap.Levels, 10);
    EXPECT_DOUBLE_EQ(gap.Start, 0.0) << "not pulled down to -9999";
    EXPECT_NEAR(gap.Step, 0.7, 1e-12);
    EXPECT_NEAR(gap.End, 7.0, 1e-12);
    // The cell next to it is grey (the map grid, drawn over the image, switched off).
    Click(Control<QCheckBox>(&form, "GridCB"));
    // (199, 99) is the last pixel of the 200 x 100 image, in the corner where the missing location
    // (2, 2) lies.
    EXPECT_EQ(form.Control()->OutputImage().pixel(199, 99), MissingCellColor);
    EXPECT_EQ(form.Control()->ReadingAt({199, 99}).Text, "not valid");
    // A cell that is not a number counts as missing, too.
    auto* table = Control<QTableWidget>(&form, "StringGrid");
    auto* pages = Control<QTabWidget>(&form, "PageControl");
    withGap = false;
    pages->setCurrentIndex(1);
    // The order matters. This update refills the table while the data page is in front, and the
    // edit comes after it or it would be overwritten. Going back to the plot page then draws from
    // the table, so the edited cell (1, 1), location (0, 0), is what pixel (0, 0) reads.
    Handle->UpdateResults();
    table->item(1, 1)->setText("n/a");
    pages->setCurrentIndex(0);
    EXPECT_EQ(form.Control()->ReadingAt({0, 0}).Text, "not valid");
}

// ---- On screen, for a look ---------------------------------------------------------------------------

class TContourPlotResultsFormScreenTest : public TContourPlotResultsFormTest
{
protected:
    void SetUp() override
    {
        // Asked for before the base SetUp, which calls EnsureApp, so that the on-screen
        // application is the one set up first.
        EnsureScreenApp();
        TContourPlotResultsFormTest::SetUp();
    }
};

// VORTISAN_SCREEN_FORM=contour: smooth with its legend; contourstep: stepped with every overlay and the
// Show panel open. Held VORTISAN_SCREEN_HOLD seconds.
TEST_F(TContourPlotResultsFormScreenTest, DISABLED_AContourWindowOnScreen)
{
    const char* which = std::getenv("VORTISAN_SCREEN_FORM");
    // An unset variable gives null, which must not reach std::string. Unset or holding any other
    // text, it leads to the smooth picture.
    const bool stepped = which != nullptr && std::string(which) == "contourstep";
    auto* plot = new TContourPlot(Project.get(), 500, 380, 100, 80);
    plot->GetPlatform()->SetGridSize(12, 9);
    // A bell of height 80 centred on location (4, 5) over a slope of 3 per column: the centre
    // reads 80 + 12 = 92, its right-hand neighbour about 72.4 + 15 = 87.4.
    NewSensor(plot->GetPlatform(), [](int i, int j) {
        const double dx = i - 4.0, dy = j - 5.0;
        return 80.0 * std::exp(-(dx * dx + dy * dy) / 10.0) + 3.0 * i;
    });
    TContourPlotResultsForm& form = Open(*plot);
    if (stepped) {
        // The source is placed inside the plot's rectangle while the window is already open, so an
        // update follows before the overlays are looked at.
        new TPointSource(Project.get(), TPoint{420, 300}, 0);
        Handle->UpdateResults();
        Click(Control<QRadioButton>(&form, "StepRB"));
        Click(Control<QPushButton>(&form, "DrawBB"));
    }
    HoldOnScreen();
}

} // namespace
} // namespace vortisan::test
