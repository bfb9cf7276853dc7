#pragma once
// The one offscreen QApplication that the UI tests of this executable share.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace vortisan::test {

// Creates the application on first use; later calls return the same one.
inline QApplication& EnsureApp()
{
    if (!QCoreApplication::instance()) {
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

// For the screen views of the disabled tests: the application on the display the session has, made
// before a fixture asks for the offscreen one (nothing without a display).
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

// Keeps the event loop running for VORTISAN_SCREEN_HOLD seconds (1 when unset), for a look at a window.
inline void HoldOnScreen()
{
    const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
    const int milliseconds = 1000 * (hold != nullptr ? std::atoi(hold) : 1);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

} // namespace vortisan::test

using vortisan::test::EnsureApp;
