// The shell's small windows on the display the session has, for a look at their layout (run with
// --gtest_also_run_disabled_tests and VORTISAN_SCREEN_HOLD seconds):
//   VORTISAN_SCREEN_FORM=options  the environment options, on the page VORTISAN_SCREEN_PAGE names as tab
//                                 indexes from the outer tabs inwards ("1/1/1": Default values, Map, Surface)
//   VORTISAN_SCREEN_FORM=about    the about box
//   VORTISAN_SCREEN_FORM=demo     the demonstration's window on its first step
//   VORTISAN_SCREEN_FORM=demorun  the demonstration run through every step over the main window, then held
//   VORTISAN_SCREEN_FORM=properties  a Profile Plot Results window open over the main window, then
//                                 File > Properties held over both
//   VORTISAN_SCREEN_FORM=lowdialog  the sonic's dialog of a tower, opened with the pointer at the foot of
//                                 the screen, and the help window its Help button opens, held
#include "MainFormFixture.h"

#include "app/TAboutBox.h"
#include "app/TDemoForm.h"
#include "app/TEnvironmentOptionsForm.h"
#include "app/TUiRegistry.h"
#include "platform/DialogService.h"
#include "platform/ResultWindowService.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <cstdlib>

using namespace vortisan::test;

namespace {

class TShellWindowsScreenTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        MainFormFixture::SetUp();
        Form->FormActivate();
    }
};

// Turns the nested tabs of the window to the page given as indexes, outer tabs first.
void TurnToPage(QWidget& window, const std::string& path)
{
    QWidget* level = &window;
    std::size_t from = 0;
    while (from < path.size() && level != nullptr) {
        const std::size_t slash = path.find('/', from);
        const int index = std::atoi(path.substr(from, slash - from).c_str());
        from = slash == std::string::npos ? path.size() : slash + 1;
        auto* tabs = qobject_cast<QTabWidget*>(level);
        if (tabs == nullptr)
            tabs = level->findChild<QTabWidget*>();
        if (tabs == nullptr)
            return;
        tabs->setCurrentIndex(index);
        level = tabs->currentWidget();
    }
}

TEST_F(TShellWindowsScreenTest, DISABLED_TheWindowNamedOnScreen)
{
    const std::string which = ScreenForm();
    if (which == "options") {
        TEnvironmentOptionsForm options(Form.get());
        const char* page = std::getenv("VORTISAN_SCREEN_PAGE");
        TurnToPage(options, page != nullptr ? page : "0");
        HoldOnScreen(&options);
    } else if (which == "about") {
        TAboutBox about(Form.get());
        HoldOnScreen(&about);
    } else if (which == "demo") {
        auto* demo = new TDemoForm(*Form);
        HoldOnScreen();
        demo->close();
    } else if (which == "demorun") {
        RegistryDialogService dialogs;
        TUiRegistry::Instance().InstallDialogs(dialogs);
        SetCurrentDialogService(&dialogs);
        Form->resize(1100, 800);
        Form->show();
        auto* demo = new TDemoForm(*Form);
        demo->TimeScale = 0.2;
        do
            demo->ShowButton->click();
        while (demo->Step() != 12);
        HoldOnScreen();
        demo->close();
        SetCurrentDialogService(nullptr);
    } else if (which == "properties") {
        RegistryResultWindowService windows;
        TUiRegistry::Instance().InstallResultWindows(windows);
        ResultWindowServiceScope windowScope(windows);
        Form->show();
        auto* plot = new TProfilePlot(Form->GetProject(), TPoint{300, 300});
        CreateSensorOfKind(SensorKindIndex::Thermometer, plot->GetProfilePlatform(), 1);
        plot->ShowPlotWindow();
        HoldOnScreen();
        QTimer::singleShot(0, [] {
            HoldOnScreen();
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        FindControl<QAction>(Form.get(), "FilePropertiesMI")->trigger();
    } else if (which == "lowdialog") {
        RegistryDialogService dialogs;
        TUiRegistry::Instance().InstallDialogs(dialogs);
        SetCurrentDialogService(&dialogs);
        Form->show();
        HoldOnScreen();
        auto* tower = new TInstrumentTower(Form->GetProject(), TPoint{300, 500});
        TMapObject* sonic = CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCursor::setPos(area.left() + area.width() / 2, area.bottom() - 5);
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr)
                return;
            if (auto* help = dialog->findChild<QPushButton*>(QStringLiteral("HB")))
                help->click();
            HoldOnScreen();
            dialog->close();
        });
        sonic->ShowPropertiesDialog(true);
        SetCurrentDialogService(nullptr);
    }
}

} // namespace
