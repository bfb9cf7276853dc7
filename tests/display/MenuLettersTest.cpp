// The letters of a window's menus, typed as a person types them on a display where keys come through the
// window system: every window with a menu bar opens its own menu at the first Alt and letter while it is
// active (not the main window's, not a tab of the tool palette), again at the second use, and F10 opens
// its first menu where no command takes that key.
#include "display/ShownMainWindow.h"

#include "app/TCatalogManagerForm.h"
#include "app/TProjectStatusForm.h"
#include "controls/TFileViewForm.h"
#include "platform/ResultWindowService.h"
#include "platforms/TContourPlot.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TTransectPlot.h"
#include "results/TResultForm.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

class MenuLettersTest : public ShownMainWindowFixture
{
protected:
    void SetUp() override
    {
        ShownMainWindowFixture::SetUp();
        TUiRegistry::Instance().InstallResultWindows(Windows);
    }

    // Brings the window up in front with the keyboard (a tool window counts as active with its owner for
    // Qt's own wait: the application's active window is asked).
    static bool Activate(QWidget* window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
    }
    // Types the keys and waits for the menu they open, if any: the menu shown, or null.
    static QMenu* MenuAfter(const std::string& keys)
    {
        EXPECT_TRUE(TRealDisplay::Instance().Keys(keys));
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1500);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static void CloseMenu()
    {
        for (int tries = 0; tries < 4 && QApplication::activePopupWidget() != nullptr; ++tries) {
            TRealDisplay::Instance().Keys("Escape");
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 1500);
        }
    }
    static QAction* FirstItem(QMenu* menu)
    {
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && item->isVisible() && item->isEnabled())
                return item;
        return nullptr;
    }
    // The window's own menu bar.
    static QMenuBar* BarOf(QWidget* window)
    {
        for (QMenuBar* bar : window->findChildren<QMenuBar*>())
            if (bar->window() == window)
                return bar;
        return nullptr;
    }
    // The key of the menu's underlined letter, in xdotool's words ("alt+f").
    static std::string LetterKey(const QAction* menu)
    {
        const QString text = menu->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        return amp < 0 || amp + 1 >= text.size() ? std::string() : "alt+" + text.mid(amp + 1, 1).toLower().toStdString();
    }
    std::string TextFile()
    {
        const std::string path = PathOf("values.txt");
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1 2 3\n4 5 6\n");
        return path;
    }
    // The results window of the plot, shown.
    static QWidget* ResultsOf(const std::function<void()>& show)
    {
        show();
        QTest::qWait(50);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TResultForm*>(widget); form != nullptr && form->isVisible())
                return form;
        return nullptr;
    }

    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

TEST_F(MenuLettersTest, EveryWindowWithAMenuBarOpensItsOwnMenusByTheirLettersAtTheFirstPress)
{
    struct TCase
    {
        const char* Name;
        std::function<QWidget*()> Show;
    };
    const TCase cases[] = {
        {"main window", [this] { return Form.get(); }},
        {"Project Status",
         [this] {
             Form->StatusForm()->ShowStatus(true);
             return static_cast<QWidget*>(Form->StatusForm());
         }},
        {"catalog manager",
         [this] {
             Trigger("CatalogsMenuItem");
             return static_cast<QWidget*>(TCatalogManagerForm::Instance());
         }},
        {"file viewer", [this] { return static_cast<QWidget*>(new TFileViewForm(Form.get(), TextFile(), 0, ' ')); }},
        {"profile results",
         [this] { return ResultsOf([p = new TProfilePlot(Form->GetProject(), TPoint{300, 300})] { p->ShowPlotWindow(); }); }},
        {"transect results",
         [this] {
             return ResultsOf([p = new TTransectPlot(Form->GetProject(), false, TPoint{100, 100}, TPoint{300, 100})] {
                 p->ShowPlotWindow();
             });
         }},
        {"contour results",
         [this] {
             return ResultsOf([p = new TContourPlot(Form->GetProject(), 300, 250, 100, 100)] { p->ShowPlotWindow(); });
         }},
    };
    auto* tabs = Control<QTabWidget>("PageControl");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<QWidget> window = c.Show();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Activate(window));
        QMenuBar* bar = BarOf(window);
        ASSERT_NE(bar, nullptr);
        const int tab = tabs->currentIndex();
        QMenu* first = nullptr;
        for (QAction* item : bar->actions()) {
            if (item->menu() == nullptr || !item->isVisible() || !item->isEnabled())
                continue;
            first = first != nullptr ? first : item->menu();
            const std::string key = LetterKey(item);
            ASSERT_FALSE(key.empty()) << item->text().toStdString();
            for (const char* use : {"first", "second"}) {
                SCOPED_TRACE(key + ", " + use + " use");
                QMenu* shown = MenuAfter(key);
                EXPECT_EQ(shown, item->menu()) << "shown: " << (shown != nullptr ? shown->title().toStdString() : "none");
                EXPECT_TRUE(shown == nullptr || shown->isVisible());
                // Its first item lit, as Enter then takes it.
                EXPECT_TRUE(shown == nullptr || shown->activeAction() == FirstItem(shown));
                EXPECT_EQ(tabs->currentIndex(), tab) << "the tool palette's tab changed";
                CloseMenu();
                ASSERT_TRUE(Activate(window));
            }
        }
        // No command of a window at rest takes F10 (Rewind waits for a finished run): it opens the first menu.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(MenuAfter("F10"), first);
        CloseMenu();
        if (window != Form.get())
            window->close();
    }
}

// F10 is Rewind's key while a finished run waits for it; at rest, with nothing to rewind, it opens the File
// menu. Twice over: a second run and a second F10 go the same way.
TEST_F(MenuLettersTest, FTenRewindsAFinishedRunAndOtherwiseOpensTheFirstMenu)
{
    TTestSources sources;
    sources.Steps = 1;
    DataSourcesScope scope(sources);
    Form->GetProject()->Clock->UpdateRunControls();
    auto* file = Control<QMenu>("FileMI");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Click("RunSpeedButton");
        ASSERT_TRUE(Session().Project.SimulationDone);
        ASSERT_TRUE(Activate(Form.get()));
        EXPECT_EQ(MenuAfter("F10"), nullptr);
        EXPECT_TRUE(Session().Project.SimulationAtRest) << "F10 rewound the run";
        CloseMenu();
        EXPECT_EQ(MenuAfter("F10"), file);
        CloseMenu();
    }
}

} // namespace
