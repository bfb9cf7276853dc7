// The shell's small windows on the display the session has, for a look at their layout (run with
// --gtest_also_run_disabled_tests and VORTISAN_SCREEN_HOLD seconds):
//   VORTISAN_SCREEN_FORM=options  the environment options, on the page VORTISAN_SCREEN_PAGE names as tab
//                                 indexes from the outer tabs inwards ("1/1/1": Default values, Map, Surface)
//   VORTISAN_SCREEN_FORM=about    the about box
//   VORTISAN_SCREEN_FORM=demo     the demonstration's window on its first step
//   VORTISAN_SCREEN_FORM=demorun  the demonstration run through every step over the main window, then held
#include "MainFormFixture.h"

#include "app/TAboutBox.h"
#include "app/TDemoForm.h"
#include "app/TEnvironmentOptionsForm.h"
#include "app/TUiRegistry.h"
#include "platform/DialogService.h"

#include <QPushButton>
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
    }
}

} // namespace
