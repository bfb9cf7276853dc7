// Each suite leaves the application as it found it: a top-level window that a suite made and did not
// free (shown or hidden) fails that suite by the window's class and name. Run whole in one process,
// a window left behind reaches later suites, which count the windows on screen or walk the program's
// windows; run one suite per process, it would go unseen.
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TLeftWindowsListener : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override
    {
        Before.clear();
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            Before.emplace_back(window);
    }

    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return;
        // A window that closed with deleteLater goes now, as the next turn of the loop would take it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList after = QApplication::topLevelWidgets();
        for (QWidget* window : after) {
            bool known = false;
            for (const QPointer<QWidget>& before : Before)
                known = known || before.data() == window;
            if (!known)
                ADD_FAILURE() << suite.name() << " left a top-level window behind: "
                              << window->metaObject()->className() << " \"" << window->objectName().toStdString()
                              << "\"" << (window->isVisible() ? " (shown)" : " (hidden)");
        }
        Before.clear();
    }

private:
    std::vector<QPointer<QWidget>> Before;
};

// Appended once, before the tests run: the program's tests link this file, nothing calls it.
[[maybe_unused]] const bool LeftWindowsListenerAppended = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TLeftWindowsListener);
    return true;
}();

} // namespace
