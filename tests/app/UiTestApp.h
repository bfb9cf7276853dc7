#pragma once
// The one offscreen QApplication that the UI tests of this executable share.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vortisan::test {

// Creates the application on first use; later calls return the same one.
inline QApplication& EnsureApp()
{
    if (!QCoreApplication::instance()) {
        // The screen tests (run with VORTISAN_SCREEN_HOLD) show their window on the display given.
        if (std::getenv("VORTISAN_SCREEN_HOLD") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "vortisan_ui_tests";
        static char* argv[] = {name, nullptr};
        // Never destroyed: at exit Qt's own globals may be gone before a static application would go.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        // Numbers always use the point, whatever the host locale.
        std::setlocale(LC_NUMERIC, "C");
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::fprintf(stderr, "A UI test needs a QApplication, but another kind of application exists.\n");
        std::abort();
    }
    return *app;
}

// The screen tests show a window on the display the session has, not offscreen: the application is made
// there before a fixture asks for one. Without a display nothing is made and the tests run offscreen.
inline void EnsureScreenApp()
{
    if (!QCoreApplication::instance() && std::getenv("DISPLAY") != nullptr) {
        static int argc = 1;
        static char name[] = "vortisan_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
}

// The time a screen test holds its window up: VORTISAN_SCREEN_HOLD seconds, 1 by default.
inline int ScreenHoldMilliseconds()
{
    const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
    return 1000 * (hold != nullptr ? std::atoi(hold) : 1);
}

// Shows the window (if any) and keeps the screen up and live for that time.
inline void HoldOnScreen(QWidget* window = nullptr)
{
    if (window != nullptr)
        window->show();
    const int milliseconds = ScreenHoldMilliseconds();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

// Which window a screen test shows: VORTISAN_SCREEN_FORM, or empty.
inline std::string ScreenForm()
{
    const char* which = std::getenv("VORTISAN_SCREEN_FORM");
    return which != nullptr ? which : "";
}

} // namespace vortisan::test

using vortisan::test::EnsureApp;
using vortisan::test::EnsureScreenApp;
