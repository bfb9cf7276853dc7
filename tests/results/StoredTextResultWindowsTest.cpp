// The names the user gave show in the result windows as they were typed: every window that shows an
// object's name (the algebra summary, the chart recorder's chart, the contour, profile and transect
// results) shows "Luv 270°" and "Süd-Mast" with their own letters, never read as Latin-1 ("Luv 270Â°").
#include "app/TUiRegistry.h"
#include "app/UiTestApp.h"
#include "devices/TChartRecorder.h"
#include "dispersion/LSAlgebraTestDoubles.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/DataBusFixtures.h"
#include "mapobjects/MapObjectFixtures.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSensorPlatform.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TracerIndices.h"
#include "results/TChartRecorderResultsForm.h"
#include "results/TContourPlotResultsForm.h"
#include "results/TLSAEDataForm.h"
#include "results/TResultForm.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QChart>
#include <QComboBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace vortisan::test {
namespace {

// The test sends two names with non-ASCII letters through five result windows and checks the text
// that comes out. Each window has a helper that builds the objects in the shared project, opens
// the window and returns its visible texts as a list. The single test walks a table of these
// helpers, joins each list and searches it for the names. The fixture installs the window registry
// before any helper runs, and it keeps alive the inputs and the handle that an open window depends
// on.
const std::string Luv = "Luv 270\u00B0";
// In UTF-8 the degree sign is the bytes C2 B0 and "ü" is C3 BC. Read byte by byte as Latin-1 they
// become "Â°" and "Ã¼", which is what the last check of the test looks for.
const std::string Sued = "S\u00FCd-Mast";

class StoredTextResultWindowsTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so it must exist before any window is made.
        EnsureApp();
        ProjectFixture::SetUp();
        TUiRegistry::Instance().InstallResultWindows(Windows);
    }
    void TearDown() override
    {
        // The handle's window was made for a plot of the project, so it is released before the
        // base class tears its fixture down.
        Handle.reset();
        ProjectFixture::TearDown();
    }
    static QStringList Items(QWidget* form, const char* combo)
    {
        QStringList items;
        auto* box = form->findChild<QComboBox*>(QString::fromLatin1(combo));
        // A combo box that is not found gives an empty list, so the test fails on the missing name
        // instead of on a null pointer.
        for (int i = 0; box != nullptr && i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // The form of a plot's results window, shown.
    TResultForm* Shown(ResultWindow* window)
    {
        // The cast is unchecked: the window passed in must really be a TResultFormHandle.
        auto* form = static_cast<TResultFormHandle&>(*window).EnsureForm();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }

    // Members are built in the order of declaration and destroyed in reverse, so the registry must
    // stay above the scope that refers to it.
    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
    std::unique_ptr<ResultWindow> Handle;
    // The algebra summary reads its inputs through these.
    TLSTestBackground Background{{CH4}};
    // A deque keeps its elements in place when more are added at the end. The algebra inputs hold
    // pointers to them, which a growing vector would leave dangling.
    std::deque<TLSTestSensor> Sensors;
    std::deque<TLSTestSource> Sources;

public:
    // Each makes what a window shows, opens the window, and gives the texts it shows.
    QStringList AlgebraSummary(TProject* project, const std::string& luv, const std::string& sued)
    {
        auto* engine = new TLSAlgebraEngine(project);
        auto inputs = std::make_unique<TLSTestInputs>();
        inputs->Background = &Background;
        Background.Unknown[CH4] = true;
        TLSTestSource& area = Sources.emplace_back(sued, true, std::vector<int>{CH4});
        // The source carries one name and the first sensor the other; "Lee" is a plain second
        // sensor that the test does not look for.
        inputs->AreaSources = {&area};
        for (const std::string& name : {luv, std::string("Lee")}) {
            TLSTestSensor& sensor = Sensors.emplace_back(std::vector<int>{CH4}, false);
            sensor.Name = name;
            inputs->Sensors.push_back(&sensor);
        }
        // The inputs are moved into the engine, so they must be filled completely before this
        // call, and Classify needs them in place.
        engine->SetInputs(std::move(inputs));
        engine->Classify();
        TLSAEDataForm form(nullptr, engine);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The form lives on the stack, so its texts are copied out before it is destroyed on
        // return. Plain text is taken so that formatting cannot split a name.
        return {form.windowTitle(), form.RichEdit->toPlainText()};
    }
    // The chart's title is the only text read, and it names the source of the connected input. The
    // first name is therefore unused, and the table marks this window as not showing both.
    QStringList ChartRecorder(TProject* project, const std::string&, const std::string& sued)
    {
        auto* source = new TProbe(project, sued, {TChannelSpec{ChannelMode::Output, "Speed", true}});
        auto* recorder = new TChartRecorder(project, TPoint{200, 100});
        // The connection is made before the window opens, so that the chart has a source to name.
        source->GetDataBus().GetChannel(0)->ConnectTo(recorder->Input(0));
        recorder->ShowResultsWindow();
        auto* form = static_cast<TChartRecorderResultsForm*>(
            static_cast<TResultFormHandle*>(recorder->GetResultsWindow())->Form());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return {form->Chart->title()};
    }
    // The two names reach the window by different ways: the plot's own name is looked for in the
    // title, the sensor's name in the combo box.
    QStringList ContourResults(TProject* project, const std::string& luv, const std::string& sued)
    {
        auto* plot = new TContourPlot(project, 300, 200, 100, 100);
        plot->SetName(sued);
        CreateSensorOfKind(SensorKindIndex::Pressure, plot->GetPlatform(), 1)->SetName(luv);
        // The factory is called directly and the result kept in the fixture, because a local
        // handle would free the window at the end of this function.
        Handle = ResultFormFactory<TContourPlotResultsForm>()(*plot);
        Handle->Show();
        QTest::qWait(10);
        QWidget* form = static_cast<TResultFormHandle&>(*Handle).Form();
        return QStringList{form->windowTitle()} + Items(form, "SensorCB");
    }
    // Both names belong to sensors on the profile's platform, so one combo box must list them
    // both.
    QStringList ProfileResults(TProject* project, const std::string& luv, const std::string& sued)
    {
        auto* plot = new TProfilePlot(project, TPoint{300, 300});
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetProfilePlatform(), 1)->SetName(luv);
        CreateSensorOfKind(SensorKindIndex::Pressure, plot->GetProfilePlatform(), 1)->SetName(sued);
        return Items(Shown(plot->Window.Ensure(*plot)), "SensorCB");
    }
    QStringList TransectResults(TProject* project, const std::string& luv, const std::string& sued)
    {
        auto* plot = new TTransectPlot(project, false, TPoint{100, 200}, TPoint{400, 200});
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1)->SetName(luv);
        CreateSensorOfKind(SensorKindIndex::Pressure, plot->GetPlatform(), 1)->SetName(sued);
        return Items(Shown(plot->Window.Ensure(*plot)), "SensorCB");
    }
};

TEST_F(StoredTextResultWindowsTest, EveryResultWindowShowsTheNamesAsTyped)
{
    using Self = StoredTextResultWindowsTest;
    const struct
    {
        const char* Window;
        // A pointer to a member function lets one loop run all the helpers, which is why they
        // share a signature even where a parameter goes unused.
        QStringList (Self::*Shows)(TProject*, const std::string&, const std::string&);
        bool ShowsBoth;
    } windows[] = {
        {"Algebra Summary", &Self::AlgebraSummary, true},
        {"Chart Recorder", &Self::ChartRecorder, false},
        {"Contour Plot Results", &Self::ContourResults, true},
        {"Profile Plot Results", &Self::ProfileResults, true},
        {"Transect Plot Results", &Self::TransectResults, true},
    };
    int row = 0;
    for (const auto& w : windows) {
        SCOPED_TRACE(w.Window);
        // Names are the project's own: each window's objects get theirs.
        const std::string number = " " + std::to_string(++row);
        const std::string luv = Luv + number;
        const std::string sued = Sued + number;
        // The texts are joined with line breaks so that the end of one and the start of the next
        // cannot form a name together.
        const QString texts = (this->*w.Shows)(Project.get(), luv, sued).join(QLatin1Char('\n'));
        EXPECT_TRUE(texts.contains(QString::fromStdString(sued))) << sued << " in " << texts.toStdString();
        if (w.ShowsBoth) {
            EXPECT_TRUE(texts.contains(QString::fromStdString(luv))) << luv << " in " << texts.toStdString();
        }
        // A UTF-8 name read as Latin-1 shows "Â" before the degree sign and "Ã" for the "ü".
        EXPECT_FALSE(texts.contains(QChar(0x00C2)) || texts.contains(QChar(0x00C3))) << texts.toStdString();
    }
}

} // namespace
} // namespace vortisan::test
