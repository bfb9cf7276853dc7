// The chart recorder's chart: which stored values a replot and the scroll bar draw, the logarithmic
// scale and the values it cannot show, the fixed limits it leaves behind, the scale set for every
// input, the colours (an index outside the table shows the default), and a recorder with nothing to show.
#include "dialogs/DialogFixtures.h"

#include "devices/TChartRecorder.h"
#include "mapobjects/DataBusFixtures.h"
#include "project/TSimulationLog.h"
#include "results/TChartRecorderResultsForm.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QImage>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QRadioButton>
#include <QScrollBar>
#include <QValueAxis>


#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

class TChartRecorderResultsFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Windows.Register(TChartRecorder::ResultsWindowClass, ResultFormFactory<TChartRecorderResultsForm>());
        Source = new TProbe(Project.get(), "Mast", {TChannelSpec{ChannelMode::Output, "Speed", true}});
        Recorder = new TChartRecorder(Project.get(), TPoint{200, 100});
    }
    void TearDown() override
    {
        Project.reset(); // the recorder takes its window with it
        DialogFixture::TearDown();
    }
    void Connect() { Source->GetDataBus().GetChannel(0)->ConnectTo(Recorder->Input(0)); }
    // The recorder stores one value per step from its connected input.
    void Record(const std::vector<double>& values)
    {
        Recorder->OnRunEvent(RunEvent::Initialised, 0);
        for (double value : values) {
            Source->Value = std::to_string(value);
            Recorder->OnClockEvent(0.0f, 35);
        }
    }
    TChartRecorderResultsForm* Open()
    {
        Recorder->ShowResultsWindow();
        auto* form = static_cast<TChartRecorderResultsForm*>(
            static_cast<TResultFormHandle*>(Recorder->GetResultsWindow())->Form());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }
    static std::vector<int> DrawnSteps(const TChartRecorderResultsForm* form)
    {
        std::vector<int> steps;
        for (const QPointF& point : form->Series1->points())
            steps.push_back(static_cast<int>(point.x()));
        return steps;
    }
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> steps;
        for (int i = first; i <= last; ++i)
            steps.push_back(i);
        return steps;
    }
    static void Click(QCheckBox* box)
    {
        ASSERT_TRUE(box->isEnabled());
        box->click();
    }

    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
    TProbe* Source = nullptr;
    TChartRecorder* Recorder = nullptr;
};

// In scroll mode a replot draws the last steps + 1 values; the scroll bar then walks the store. Steps are
// counted from 1, as the log and the output file count them: the value stored at step n (n itself here)
// is drawn at n.
TEST_F(TChartRecorderResultsFormTest, ScrollModeDrawsTheLastStepsAndTheScrollBarWalksTheStore)
{
    struct Case
    {
        int Stored;
        bool BarShown;
        std::vector<int> Replotted;
    };
    const std::vector<Case> cases{
        {30, true, Range(5, 30)}, // 30 - 25 = 5: 26 points
        {10, false, Range(1, 10)}, // fewer values than steps: all, and no bar
    };
    Connect();
    for (const Case& c : cases) {
        std::vector<double> values;
        for (int i = 0; i < c.Stored; ++i)
            values.push_back(i + 1.0);
        Record(values);
        auto* form = Open();
        form->ShowAllRB->click();
        form->ScrollRB->click(); // the mode set after the values came
        form->Replot();
        EXPECT_EQ(DrawnSteps(form), c.Replotted) << c.Stored;
        for (const QPointF& point : form->Series1->points())
            EXPECT_DOUBLE_EQ(point.y(), point.x()) << "the value of step " << point.x();
        EXPECT_DOUBLE_EQ(form->BottomAxis->min(), c.Replotted.front());
        EXPECT_DOUBLE_EQ(form->BottomAxis->max(), c.Replotted.back());
        ASSERT_EQ(form->ScrollBar->isVisible(), c.BarShown) << c.Stored;
        if (!c.BarShown)
            continue;
        EXPECT_EQ(form->ScrollBar->maximum(), 5);
        EXPECT_EQ(form->ScrollBar->value(), 5);
        form->ScrollBar->setValue(0);
        EXPECT_EQ(DrawnSteps(form), Range(1, 26));
        form->ScrollBar->setValue(5);
        EXPECT_EQ(DrawnSteps(form), Range(6, 30));
    }
}

// A logarithmic axis shows positive values only: zero is left out of the points and keeps the scale;
// a negative value turns the scale off for the input and the box off until the input is chosen again.
TEST_F(TChartRecorderResultsFormTest, UnderALogarithmicScaleZeroIsLeftOutAndANegativeValueTurnsItOff)
{
    struct Case
    {
        double Middle;
        bool StaysLogarithmic;
        std::vector<int> Drawn;
    };
    const std::vector<Case> cases{{0.0, true, {1, 3}}, {-0.5, false, {1, 2, 3}}};
    Connect();
    for (const Case& c : cases) {
        Record({1.0, c.Middle, 100.0});
        Recorder->SetLogScaleAllowed(0, true);
        Recorder->SetLogScale(0, false);
        auto* form = Open();
        Choose(form, "ChannelCB", 0);
        form->ShowAllRB->click();
        Click(form->LogScaleCB);
        EXPECT_TRUE(form->LogScaleCB->isChecked());
        EXPECT_FALSE(form->AutoScaleCB->isEnabled()) << "a logarithmic axis finds its own range";
        form->Replot();
        EXPECT_EQ(form->LogScaleCB->isChecked(), c.StaysLogarithmic) << c.Middle;
        EXPECT_EQ(form->LogScaleCB->isEnabled(), c.StaysLogarithmic) << c.Middle;
        EXPECT_EQ(Recorder->GetLogScale(0), c.StaysLogarithmic) << c.Middle;
        EXPECT_EQ(Recorder->GetLogScaleAllowed(0), c.StaysLogarithmic) << c.Middle;
        EXPECT_EQ(qobject_cast<QLogValueAxis*>(form->LeftAxis) != nullptr, c.StaysLogarithmic) << c.Middle;
        EXPECT_EQ(form->Series1->attachedAxes().count(form->LeftAxis), 1);
        EXPECT_EQ(form->Series1->attachedAxes().size(), 2) << "one left axis";
        EXPECT_EQ(DrawnSteps(form), c.Drawn) << c.Middle;
        if (c.StaysLogarithmic) {
            // The automatic range holds the drawn values, all above zero.
            EXPECT_GT(static_cast<QLogValueAxis*>(form->LeftAxis)->min(), 0.0);
            EXPECT_LT(static_cast<QLogValueAxis*>(form->LeftAxis)->min(), 1.0);
            EXPECT_GT(static_cast<QLogValueAxis*>(form->LeftAxis)->max(), 100.0);
            // Back to linear, the zero is drawn again.
            Click(form->LogScaleCB);
            EXPECT_EQ(DrawnSteps(form), (std::vector<int>{1, 2, 3}));
        }
        Project->StopSimulation();
    }
}

// A fixed scale whose limits cannot carry a logarithmic axis gets 1e-5 and 100 when the scale is
// turned off, and the recorder keeps them.
TEST_F(TChartRecorderResultsFormTest, LogarithmicOffWithFixedLimitsOfZeroGivesTenToTheMinusFiveToAHundred)
{
    Connect();
    Record({1.0, 2.0});
    Recorder->SetAutoScale(0, false);
    Recorder->SetLogScale(0, true);
    Recorder->SetAxisMinimum(0, 0.0);
    Recorder->SetAxisMaximum(0, 0.0);
    auto* form = Open();
    // The stored logarithmic scale came up with its own range: automatic.
    ASSERT_TRUE(form->LogScaleCB->isChecked());
    EXPECT_TRUE(form->AutoScaleCB->isChecked());
    // Fixed again, as the project had it, then linear.
    Recorder->SetAutoScale(0, false);
    form->AutoScaleCB->setChecked(false);
    Click(form->LogScaleCB);
    EXPECT_FALSE(Recorder->GetLogScale(0));
    auto* axis = qobject_cast<QValueAxis*>(form->LeftAxis);
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), 1e-5);
    EXPECT_DOUBLE_EQ(axis->max(), 100.0);
    EXPECT_DOUBLE_EQ(Recorder->GetAxisMinimum(0), 1e-5);
    EXPECT_DOUBLE_EQ(Recorder->GetAxisMaximum(0), 100.0);
}

TEST_F(TChartRecorderResultsFormTest, SetAllGivesEveryInputTheScaleModeShown)
{
    Connect();
    auto* form = Open();
    Click(form->AutoScaleCB); // off for the input shown
    EXPECT_FALSE(Recorder->GetAutoScale(0));
    EXPECT_TRUE(Recorder->GetAutoScale(14));
    Press(form, "AllZeroButton");
    for (int i = 0; i < TChartRecorder::InputCount; ++i)
        EXPECT_FALSE(Recorder->GetAutoScale(i)) << i;
}

// Red chosen for the line while the window shows it: the line and its markers turn red at once. A
// colour index outside the table (a damaged project) shows the role's default colour.
TEST_F(TChartRecorderResultsFormTest, TheLineColourChangesAtOnceAndAnUnknownIndexShowsTheDefault)
{
    Connect();
    Record({1.0, 5.0, 2.0, 8.0});
    Recorder->ColorChoices = {42, -1, 12, 99};
    auto* form = Open();
    form->ShowAllRB->click();
    const QColor blue(0, 0, 255);
    EXPECT_EQ(form->Series1->color(), blue);
    EXPECT_EQ(form->Chart->backgroundBrush().color(), QColor(Qt::white));
    EXPECT_EQ(form->Chart->titleBrush().color(), QColor(Qt::black));

    const auto count = [&](const QColor& colour) {
        const QImage image = form->ChartView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(blue), 0);
    Choose(form, "LineColorCB", 3);
    QTest::qWait(1);
    EXPECT_EQ(Recorder->ColorChoices[0], 3);
    EXPECT_EQ(form->Series1->pen().color(), QColor(255, 0, 0));
    EXPECT_GT(count(QColor(255, 0, 0)), 0);
    EXPECT_EQ(count(blue), 0);
}

// Only inputs fed with numbers can be charted.
TEST_F(TChartRecorderResultsFormTest, WithoutANumericSourceNothingIsOfferedOrDrawn)
{
    auto* text = new TProbe(Project.get(), "Notes", {TChannelSpec{ChannelMode::Output, "Remark", false}});
    for (bool connected : {false, true}) {
        if (connected)
            text->GetDataBus().GetChannel(0)->ConnectTo(Recorder->Input(2));
        auto* form = Open();
        EXPECT_EQ(form->ChannelCB->count(), 0);
        EXPECT_EQ(form->ChannelCB->currentIndex(), -1);
        EXPECT_TRUE(form->Series1->points().isEmpty());
        if (!connected) {
            EXPECT_EQ(form->Chart->title(), QStringLiteral("[No data connected]"));
        }
    }
}

class TChartRecorderResultsFormScreenTest : public TChartRecorderResultsFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp(); // on the display the session has, not offscreen
        TChartRecorderResultsFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the chart scrolling over 40 steps of
// a decaying signal on a logarithmic axis (VORTISAN_SCREEN_HOLD seconds).
TEST_F(TChartRecorderResultsFormScreenTest, DISABLED_TheChartScrollingOnALogarithmicAxisOnScreen)
{
    Connect();
    std::vector<double> values;
    for (int i = 0; i < 40; ++i)
        values.push_back(1000.0 * std::exp(-0.2 * i) + (i % 7 == 0 ? 0.0 : 0.01));
    Record(values);
    auto* form = Open();
    form->ScrollRB->click();
    form->LogScaleCB->setEnabled(true);
    form->LogScaleCB->click();
    form->UpdateSensorList();
    form->ScrollBar->setValue(8);
    HoldOnScreen();
}

} // namespace

namespace {

// Whether a value is a whole multiple of the step, to a part in a million of the step.
bool OnStep(double value, double step)
{
    const double k = value / step;
    return std::fabs(k - std::round(k)) < 1e-6;
}


// An automatic range ends on round numbers: the ticks of values from 3.17 to 47.9 read as whole steps of
// 1, 2 or 5 times a power of ten, not as the widened ends of the data.
TEST_F(TChartRecorderResultsFormTest, AnAutomaticRangeEndsOnRoundTicks)
{
    Connect();
    Record({3.17, 20.0, 47.9});
    Recorder->SetLogScale(0, false);
    auto* form = Open();
    Choose(form, "ChannelCB", 0);
    form->ShowAllRB->click();
    ASSERT_TRUE(form->AutoScaleCB->isChecked());
    form->Replot();
    QTest::qWait(10);
    auto* axis = qobject_cast<QValueAxis*>(form->LeftAxis);
    ASSERT_NE(axis, nullptr);
    ASSERT_GT(axis->tickCount(), 1);
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    const double decade = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / decade;
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 2.5) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << step;
    EXPECT_TRUE(OnStep(axis->min(), step)) << axis->min();
    EXPECT_TRUE(OnStep(axis->max(), step)) << axis->max();
    EXPECT_LE(axis->min(), 3.17);
    EXPECT_GE(axis->max(), 47.9);
}

} // namespace
