// A results window shown by a plot dialog's "View Plot" while the dialog stays up takes the person's
// clicks, on a display where the modal dialog really blocks the other windows: its tabs and its close box
// answer at once, and when the dialog closes the window goes back to the main window, still shown and
// still answering.
#include "display/RealDisplay.h"

#include "app/MainFormFixture.h"
#include "app/TUiRegistry.h"
#include "platform/ResultWindowService.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "results/TResultForm.h"
#include "sensors/TThermometer.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <utility>

using namespace vortisan::test;

namespace {

class ModalResultWindowsTest : public MapViewWithDialogsFixture
{
protected:
    void SetUp() override
    {
        if (!TRealDisplay::Instance().Ready())
            GTEST_SKIP() << "No real display: " << TRealDisplay::Instance().WhyNot()
                         << ". Offscreen, a modal dialog blocks no click, so the test would show nothing.";
        MapViewWithDialogsFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        TUiRegistry::Instance().InstallResultWindows(Windows);
    }

    // Presses the dialog's "View Plot" and answers the results window it shows, once it is on the screen.
    static TResultForm* ViewPlot(QWidget* dialog)
    {
        auto* button = FindControl<QPushButton>(dialog, "ViewPlotButton");
        if (!button->isEnabled())
            return nullptr;
        button->click();
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* form = qobject_cast<TResultForm*>(widget); form != nullptr && form->isVisible()) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
                QTest::qWait(300);
                return form;
            }
        return nullptr;
    }
    // Clicks the tab with the real pointer and lets the window answer.
    static void ClickTab(QTabWidget* tabs, int index)
    {
        QTabBar* bar = tabs->tabBar();
        ASSERT_TRUE(TRealDisplay::Instance().Click(bar->mapToGlobal(bar->tabRect(index).center())));
        QTest::qWait(300);
    }
    // Clicks the window's close box, the rightmost button of the title bar the window manager draws.
    static void ClickCloseBox(QWidget* window)
    {
        const QRect frame = window->frameGeometry();
        const int title = window->geometry().top() - frame.top();
        ASSERT_GT(title, 4) << "the window manager drew no title bar";
        ASSERT_TRUE(TRealDisplay::Instance().Click(QPoint(frame.right() - title / 2, frame.top() + title / 2)));
        QTest::qWait(300);
    }

    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

// For each plot dialog: the window its "View Plot" shows takes the real pointer's clicks on a tab and on
// its close box while the dialog is up.
TEST_F(ModalResultWindowsTest, EachPlotsResultsWindowShownFromItsDialogTakesClicksWhileTheDialogIsUp)
{
    struct TCase
    {
        const char* Name;
        std::function<std::pair<TMapObject*, TSensorPlatformInterface*>(TProject&)> Make;
    };
    const TCase cases[] = {
        {"profile", [](TProject& p) {
             auto* plot = new TProfilePlot(&p, TPoint{300, 300});
             return std::pair<TMapObject*, TSensorPlatformInterface*>{plot, plot->GetProfilePlatform()};
         }},
        {"transect", [](TProject& p) {
             auto* plot = new TTransectPlot(&p, false, TPoint{100, 100}, TPoint{300, 100});
             return std::pair<TMapObject*, TSensorPlatformInterface*>{plot, plot->GetPlatform()};
         }},
        {"vertical", [](TProject& p) {
             auto* plot = new TCrossSectionPlot(&p, TPoint{100, 200}, TPoint{300, 200});
             return std::pair<TMapObject*, TSensorPlatformInterface*>{plot, plot->GetPlatform()};
         }},
        {"contour", [](TProject& p) {
             auto* plot = new TContourPlot(&p, 300, 250, 100, 100);
             return std::pair<TMapObject*, TSensorPlatformInterface*>{plot, plot->GetPlatform()};
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto [plot, platform] = c.Make(Project());
        new TThermometer(&Project(), platform, 0);
        QPointer<TResultForm> results;
        bool came = false;
        int tabBefore = -1;
        int tabAfter = -1;
        bool closeAnswered = false;
        bool dialogUp = false;
        InModalDialog([&] { plot->ShowPropertiesDialog(true); },
                      [&](QWidget* dialog) {
                          results = ViewPlot(dialog);
                          came = !results.isNull();
                          if (!came) {
                              static_cast<QDialog*>(dialog)->reject();
                              return;
                          }
                          if (auto* tabs = results->findChild<QTabWidget*>(QStringLiteral("PageControl"))) {
                              tabBefore = tabs->currentIndex();
                              ClickTab(tabs, 1 - tabBefore);
                              tabAfter = tabs->currentIndex();
                          }
                          ClickCloseBox(results.data());
                          closeAnswered = results.isNull() || !results->isVisible();
                          dialogUp = dialog->isVisible();
                          static_cast<QDialog*>(dialog)->reject();
                      });
        ASSERT_TRUE(came) << "no results window came";
        EXPECT_TRUE(dialogUp);
        if (tabBefore >= 0) {
            EXPECT_NE(tabBefore, tabAfter) << "the tab took no click while the dialog was up";
        }
        EXPECT_TRUE(closeAnswered) << "the close box took no click while the dialog was up";
        if (!results.isNull())
            results->close();
        QTest::qWait(20);
    }
}

// Shown from the dialog and left open when the dialog closes, the window is the main window's again:
// shown and answering.
TEST_F(ModalResultWindowsTest, AResultsWindowLeftOpenGoesBackToTheMainWindowWhenTheDialogCloses)
{
    auto* plot = new TProfilePlot(&Project(), TPoint{300, 300});
    new TThermometer(&Project(), plot->GetProfilePlatform(), 0);
    QPointer<TResultForm> results;
    InModalDialog([&] { plot->ShowPropertiesDialog(true); },
                  [&](QWidget* dialog) {
                      results = ViewPlot(dialog);
                      static_cast<QDialog*>(dialog)->reject();
                  });
    QTest::qWait(300);
    ASSERT_FALSE(results.isNull());
    ASSERT_TRUE(results->isVisible());
    EXPECT_EQ(results->parentWidget(), Form.get());
    auto* tabs = FindControl<QTabWidget>(results.data(), "PageControl");
    const int other = 1 - tabs->currentIndex();
    ClickTab(tabs, other);
    EXPECT_EQ(tabs->currentIndex(), other);
    results->close();
    QTest::qWait(20);
}

} // namespace
