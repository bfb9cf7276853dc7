#pragma once
// An offscreen QGuiApplication for core tests that measure text or ask for the screen.
#include <QGuiApplication>

#include <clocale>
#include <cstdlib>

namespace vortisan::test {

inline QGuiApplication& EnsureGuiApp()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return *app;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vortisan_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

} // namespace vortisan::test
