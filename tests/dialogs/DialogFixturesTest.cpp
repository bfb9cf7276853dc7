// The dialog test helpers themselves: a control a test names wrongly fails that test and ends it where
// it stands, in the test's body and inside a modal dialog's event loop alike, and the suite goes on.
#include "DialogFixtures.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest-spi.h>

using namespace vortisan::test;

namespace {

// What the statements under test did; EXPECT_FATAL_FAILURE's statement sees only names of this scope.
bool HelperReturned = false;
bool TestStopped = false;
int DialogResult = -1;

// A small window: an edit "HNE", a list "UnitsCB" with two items, an enabled "OKButton" and a disabled
// "ApplyButton".
struct TSmallForm
{
    TSmallForm()
    {
        auto* edit = new QLineEdit(&Form);
        edit->setObjectName(QStringLiteral("HNE"));
        auto* units = new QComboBox(&Form);
        units->setObjectName(QStringLiteral("UnitsCB"));
        units->addItems({QStringLiteral("m"), QStringLiteral("ft.")});
        auto* ok = new QPushButton(QStringLiteral("OK"), &Form);
        ok->setObjectName(QStringLiteral("OKButton"));
        auto* apply = new QPushButton(QStringLiteral("Apply"), &Form);
        apply->setObjectName(QStringLiteral("ApplyButton"));
        apply->setEnabled(false);
        Form.show();
    }
    QDialog Form;
};

// Runs one use of a helper on the small window, outside any event loop, as a test's body does.
void UseInTheBody(const std::function<void(QWidget*)>& use)
{
    HelperReturned = false;
    TestStopped = false;
    TSmallForm form;
    try {
        use(&form.Form);
        HelperReturned = true;
    } catch (const TStopTest&) {
        TestStopped = true;
    }
}

TEST(DialogFixturesTest, AWrongNameFailsTheTestAndEndsItBeforeTheControlIsUsed)
{
    EnsureApp();
    const struct
    {
        const char* What;
        std::function<void(QWidget*)> Use;
    } cases[] = {
        {"NoSuchEdit", [](QWidget* f) { TypeInto(f, "NoSuchEdit", QStringLiteral("3")); }},
        {"NoSuchEdit", [](QWidget* f) { EnterInto(f, "NoSuchEdit", QStringLiteral("3")); }},
        {"NoSuchList", [](QWidget* f) { ChooseItem(f, "NoSuchList", 1); }},
        {"NoSuchButton", [](QWidget* f) { PressButton(f, "NoSuchButton"); }},
        {"ApplyButton", [](QWidget* f) { PressButton(f, "ApplyButton"); }}, // there, but disabled
        {"HNE", [](QWidget* f) { FindControl<QComboBox>(f, "HNE")->setCurrentIndex(1); }}, // not a list
        {"UnitsCB", [](QWidget*) { FindControl<QComboBox>(nullptr, "UnitsCB"); }}, // no window at all
    };
    static std::function<void(QWidget*)> current;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        current = c.Use;
        EXPECT_FATAL_FAILURE(UseInTheBody(current), "");
        EXPECT_TRUE(TestStopped);
        EXPECT_FALSE(HelperReturned) << "the statement after the helper never runs";
    }
    // The failure names the control.
    current = [](QWidget* f) { TypeInto(f, "NoSuchEdit", QStringLiteral("3")); };
    EXPECT_FATAL_FAILURE(UseInTheBody(current), "NoSuchEdit");

    // Right names work as before, without a failure.
    UseInTheBody([](QWidget* f) {
        EnterInto(f, "HNE", QStringLiteral("3"));
        ChooseItem(f, "UnitsCB", 1);
        PressButton(f, "OKButton");
        EXPECT_EQ(FindControl<QLineEdit>(f, "HNE")->text(), QStringLiteral("3"));
        EXPECT_EQ(FindControl<QComboBox>(f, "UnitsCB")->currentIndex(), 1);
    });
    EXPECT_TRUE(HelperReturned);
    EXPECT_FALSE(TestStopped);
}

// A dialog run modally, filled by a timer as the dialog tests do, with one wrong name in the filling.
void FillAModalDialogWithAWrongName()
{
    HelperReturned = false;
    DialogResult = -1;
    TSmallForm form;
    form.Form.hide(); // exec shows it again, modal
    QTimer::singleShot(0, &form.Form, [&form] {
        EnterInto(&form.Form, "HNE", QStringLiteral("2"));
        PressButton(&form.Form, "NoSuchButton");
        HelperReturned = true;
        form.Form.accept();
    });
    DialogResult = form.Form.exec();
}

TEST(DialogFixturesTest, AWrongNameInsideAModalDialogFailsTheTestClosesTheDialogAndTheSuiteGoesOn)
{
    EnsureApp();
    ASSERT_NE(dynamic_cast<TTestApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_FATAL_FAILURE(FillAModalDialogWithAWrongName(), "NoSuchButton");
    EXPECT_FALSE(HelperReturned) << "the filling stopped at the wrong name";
    EXPECT_EQ(DialogResult, QDialog::Rejected) << "the dialog was closed, not accepted";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The event loop still runs for what comes next.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    QTest::qWait(5);
    EXPECT_TRUE(ran);
}

} // namespace
