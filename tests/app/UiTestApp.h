#pragma once
// The one offscreen QApplication that the UI tests of this executable share.
#include <QApplication>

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

// The screen tests' application: on the display the session has, not offscreen, made before a fixture
// asks for one. Without a display it does nothing (the offscreen one follows).
inline void EnsureDisplayApp()
{
    if (!QCoreApplication::instance() && std::getenv("DISPLAY") != nullptr) {
        static int argc = 1;
        static char name[] = "vortisan_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
}

} // namespace vortisan::test

using vortisan::test::EnsureApp;
using vortisan::test::EnsureDisplayApp;
