#pragma once
// The main window shown on the real display at a size a small screen holds, with the program's own event
// pump, for the tests that type and click on it as a person does; skipped, saying why, without the display.
#include "display/RealDisplay.h"

#include "app/MainFormFixture.h"
#include "app/TCatalogManagerForm.h"
#include "platform/QtEventPump.h"

#include <QTest>

namespace vortisan::test {

class ShownMainWindowFixture : public MainFormFixture
{
protected:
    void SetUp() override
    {
        if (!TRealDisplay::Instance().Ready())
            GTEST_SKIP() << "No real display: " << TRealDisplay::Instance().WhyNot()
                         << ". Offscreen, no key or click comes through the window system, nor is a window framed.";
        MainFormFixture::SetUp();
        Form->resize(1000, 700);
        Form->FormActivate();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QTest::qWait(200);
    }
    void TearDown() override
    {
        // The catalog manager is a window of the program's run: the next test starts without it.
        TCatalogManagerForm::CloseManagerForm();
        MainFormFixture::TearDown();
    }
    EventPump& FixturePump() override { return QtPump; }

    QtEventPump QtPump;
};

} // namespace vortisan::test
