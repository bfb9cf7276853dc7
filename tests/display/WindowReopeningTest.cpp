// The windows that remember their place open again where the person left them, on a display whose window
// manager frames them as a person's do: the frame of the reopened window stands where the frame of the
// closed one stood, at every reopening, not a title bar's height higher each time.
#include "display/ShownMainWindow.h"

#include "app/TObjectListForm.h"
#include "app/TProjectStatusForm.h"

#include <QPointer>
#include <QTest>

#include <functional>

using namespace vortisan::test;

namespace {

class WindowReopeningTest : public ShownMainWindowFixture
{
protected:
    void SetUp() override
    {
        ShownMainWindowFixture::SetUp();
        Configuration->DialogsAtLastPosition = true;
    }

    // Waits until the window manager has framed the shown window and the frame stays put.
    static QRect SettledFrame(QWidget* window)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        (void)QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 3000);
        QRect frame;
        for (int waited = 0; waited < 3000 && frame != window->frameGeometry(); waited += 200) {
            frame = window->frameGeometry();
            QTest::qWait(200);
        }
        return window->frameGeometry();
    }
};

TEST_F(WindowReopeningTest, EachRememberingWindowReopensWhereItWasLeft)
{
    struct TCase
    {
        const char* Name;
        std::function<QWidget*()> Open;
        std::function<void(QWidget*)> Close;
    };
    const TCase cases[] = {
        {"catalog manager",
         [this] {
             Trigger("CatalogsMenuItem");
             return static_cast<QWidget*>(TCatalogManagerForm::Instance());
         },
         [](QWidget* window) { window->close(); }},
        {"object list",
         [this] {
             Form->ShowObjectListForm(true);
             return static_cast<QWidget*>(TObjectListForm::Instance());
         },
         [](QWidget* window) { window->close(); }},
        {"Project Status",
         [this] {
             Form->StatusForm()->ShowStatus(true);
             return static_cast<QWidget*>(Form->StatusForm());
         },
         [](QWidget* window) { window->close(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<QWidget> window = c.Open();
        ASSERT_NE(window, nullptr);
        SettledFrame(window);
        window->move(QPoint(230, 170)); // the frame's corner, where a person drags the window
        const QRect left = SettledFrame(window);
        for (int reopening = 1; reopening <= 3; ++reopening) {
            SCOPED_TRACE("reopening " + std::to_string(reopening));
            c.Close(window);
            QTest::qWait(200);
            window = c.Open();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(SettledFrame(window), left);
        }
        c.Close(window);
        QTest::qWait(100);
    }
}

} // namespace
