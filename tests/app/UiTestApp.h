#pragma once
// The one offscreen QApplication that the UI tests of this executable share.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vortisan::test {

// Thrown by a test helper that cannot go on (a control the test names is missing), after it has recorded
// the failure: it ends the test, not the suite.
class TStopTest : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Records a fatal failure with the reason and ends the test (TStopTest): called in the test's body,
// googletest catches it and goes on with the next test; called from an event that a dialog's loop
// delivered, the test application catches it and closes the dialog.
[[noreturn]] inline void StopTest(const std::string& why)
{
    [&why] { FAIL() << why; }();
    throw TStopTest(why);
}

// The named control of a window; a missing one (a wrong name, a control of another type) stops the test,
// so that the caller never works on a control that is not there.
template <class T> T* FindControl(QWidget* form, const char* name)
{
    T* control = form != nullptr ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (control == nullptr)
        StopTest(std::string("The window has no control named ") + name + " of the type asked for");
    return control;
}

// Replaces what the edit (a line or a memo) holds by the text, as an input method commits typed text:
// any character, not only those of the keyboard map that QTest's key clicks know.
inline void CommitText(QWidget* edit, const QString& text)
{
    edit->setFocus();
    if (!QMetaObject::invokeMethod(edit, "selectAll"))
        StopTest("The edit cannot select what it holds");
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// The tests' application. A helper may stop its test from a slot or an event handler that a modal
// dialog's event loop runs (a timer that fills the dialog): an exception must never cross Qt's event
// loop, so it is caught here, where the event was delivered, and the open dialogs are closed, so that
// their loops return to the test.
class TTestApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const TStopTest&) {
            // Every dialog that may run a loop of its own, modal or not, is closed: nothing waits on one.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                    dialog->reject();
            while (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
                if (QApplication::activeModalWidget() == modal)
                    break; // one that will not close stays; its test has failed already
            }
            return true;
        }
    }
};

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
        static QApplication* app = new TTestApplication(argc, argv);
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
        new TTestApplication(argc, argv);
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
