// The result and tool windows belong to the main window: each is a tool window of it (transient for it,
// so kept above it), never kept above every window, so that a modal dialog opened meanwhile comes above
// it; and each lies wholly in the work area, frame included. Every result window the UI records register
// is opened (asked for a place low on the screen), with the main window's own tool windows and a file
// viewer, and every window then up is checked.
#include "ToolWindowFixtures.h"

#include "app/TProjectStatusForm.h"
#include "app/TUiRegistry.h"
#include "controls/TFileViewForm.h"
#include "devices/TCamera.h"
#include "devices/TChartRecorder.h"
#include "platforms/GridPlotParts.h"
#include "platforms/TContourPlot.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "results/TResultForm.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fstream>
#include <functional>
#include <map>

using namespace vortisan::test;

namespace {

// The result-window records as the UI registers them, each class with its factory.
class TRecordedResultWindows : public ResultWindowService
{
public:
    void Register(const std::string& windowClass, Factory factory) override
    {
        Factories[windowClass] = std::move(factory);
    }
    std::unique_ptr<ResultWindow> Create(const std::string& windowClass, TMapObject& owner) override
    {
        const auto found = Factories.find(windowClass);
        return found != Factories.end() ? found->second(owner) : nullptr;
    }
    std::map<std::string, Factory> Factories;
};

class ToolWindowsTest : public ToolWindowFixture
{
protected:
    void SetUp() override
    {
        ToolWindowFixture::SetUp();
        TUiRegistry::Instance().InstallResultWindows(Records);
    }
    void TearDown() override
    {
        Handles.clear();
        for (TFileViewForm* viewer : std::vector<TFileViewForm*>(TFileViewForm::OpenViewers()))
            delete viewer;
        ToolWindowFixture::TearDown();
    }
    // What a window of the main window is: a tool window, transient for the main window, never on top
    // of everything.
    void ExpectToolWindowOfTheMainWindow(QWidget* window, const std::string& what) const
    {
        ASSERT_NE(window, nullptr) << what;
        EXPECT_EQ(window->windowType(), Qt::Tool) << what;
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << what << " stays on top";
        ASSERT_NE(window->windowHandle(), nullptr) << what;
        EXPECT_EQ(window->windowHandle()->transientParent(), Form->windowHandle()) << what << " is not the main window's";
    }
    // The window of the class for the owner, shown; with bounds, at them first.
    TResultForm* ShowResultWindow(const std::string& windowClass, TMapObject& owner, const TWindowBounds* bounds = nullptr)
    {
        std::unique_ptr<ResultWindow> handle = Records.Create(windowClass, owner);
        if (handle == nullptr)
            return nullptr;
        if (bounds != nullptr)
            handle->SetBounds(*bounds);
        handle->Show();
        TResultForm* form = static_cast<TResultFormHandle&>(*handle).Form();
        Handles.push_back(std::move(handle));
        if (form != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form)) << windowClass;
        }
        return form;
    }
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    TProfilePlot* NewProfilePlot() const
    {
        auto* plot = new TProfilePlot(&Project(), TPoint{300, 300});
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetProfilePlatform(), 1);
        return plot;
    }

    TRecordedResultWindows Records;
    std::vector<std::unique_ptr<ResultWindow>> Handles;
};

TEST_F(ToolWindowsTest, EveryResultAndToolWindowIsAToolWindowOfTheMainWindowNeverOnTop)
{
    // The owner each class of result window is opened for; a class registered without one here fails.
    const std::map<std::string, std::function<TMapObject*()>> owners{
        {TProfilePlot::WindowClass, [this] { return NewProfilePlot(); }},
        {TTransectPlot::WindowClass,
         [this] {
             auto* plot = new TTransectPlot(&Project(), false, TPoint{100, 200}, TPoint{400, 200});
             CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetPlatform(), 1);
             return plot;
         }},
        {ContourResultsForm, [this] { return new TContourPlot(&Project(), 300, 200, 100, 100); }},
        {TChartRecorder::ResultsWindowClass, [this] { return new TChartRecorder(&Project(), TPoint{200, 100}); }},
        {TCamera::ImagesWindowClass, [this] { return new TCamera(&Project(), TPoint{300, 250}); }},
    };
    ASSERT_FALSE(Records.Factories.empty());
    for (const auto& [windowClass, factory] : Records.Factories) {
        const auto owner = owners.find(windowClass);
        if (owner == owners.end()) {
            ADD_FAILURE() << windowClass << " has no owner in this test";
            continue;
        }
        // Bounds the handle takes (corner and centre on the screen) whose frame would reach below it.
        const TWindowBounds low{Area().left() + 40, Area().bottom() - 120, 300, 200};
        ExpectToolWindowOfTheMainWindow(ShowResultWindow(windowClass, *owner->second(), &low), windowClass);
    }

    // The main window's own tool windows, and a file viewer as the plots' results open it.
    for (const char* item : {"VOLMI", "VMMI", "VPOFMI"})
        Trigger(item);
    Form->StatusForm()->ShowStatus(true);
    const std::string file = PathOf("viewed.txt");
    std::ofstream(file) << "1 2 3\n";
    ASSERT_NE(OpenFileViewer(file, 3, ' ', nullptr, true), nullptr);
    Settle();

    // Every window now up but the main window, whoever opened it.
    int checked = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == Form.get() || !window->isVisible())
            continue;
        ExpectToolWindowOfTheMainWindow(window, window->objectName().toStdString());
        EXPECT_TRUE(Area().contains(window->frameGeometry()))
            << window->objectName().toStdString() << " reaches out of the work area";
        ++checked;
    }
    EXPECT_GE(checked, static_cast<int>(Records.Factories.size()) + 5);
}

// File > Properties, a modal dialog, comes above an open Profile Plot Results window: both belong to the
// main window, the results window is not kept on top, and the dialog, shown last, becomes active.
TEST_F(ToolWindowsTest, FilePropertiesComesAboveAnOpenProfilePlotResultsWindow)
{
    TResultForm* results = ShowResultWindow(TProfilePlot::WindowClass, *NewProfilePlot());
    ASSERT_NE(results, nullptr);
    results->activateWindow();
    QTest::qWait(1);

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        seen = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ASSERT_NE(dialog->windowHandle(), nullptr);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), Form->windowHandle());
        ExpectToolWindowOfTheMainWindow(results, "the Profile Plot Results window");
        EXPECT_TRUE(results->isVisible());
        dialog->reject();
    });
    Trigger("FilePropertiesMI");
    EXPECT_TRUE(seen) << "File > Properties opened no modal dialog";
}

} // namespace
