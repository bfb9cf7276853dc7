/*
 * Checks how a filter string becomes Qt name filters, and which cursor is set while a question
 * waits for its answer. The cursor test sets a wait cursor and asks; InModalDialog's timer then
 * fires inside the question's own event loop, where the callback reads the override cursor and
 * closes the window. The service's two entries share one plain dialog, so none of the program's
 * own is needed.
 */
#include "app/QtPrompter.h"

#include "MainFormFixture.h"
#include "platform/DialogService.h"
#include "project/TClock.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vortisan::test;

TEST(QtPrompterTest, FiltersBecomeNameFilters)
{
    // The text before the bar is kept whole, its own brackets included; the patterns after it
    // follow in new brackets with spaces for semicolons, so *.vsx;*.vsp ends as (*.vsx *.vsp).
    EXPECT_EQ(QtPrompter::NameFilters("Vortisan Project Files (*.vsx, *.vsp)|*.vsx;*.vsp"),
              QStringList{QStringLiteral("Vortisan Project Files (*.vsx, *.vsp) (*.vsx *.vsp)")});
    EXPECT_EQ(
        QtPrompter::NameFilters("JPeg image (*.jpg)|*.jpg|Bitmap image (*.bmp)|*.bmp"),
        (QStringList{QStringLiteral("JPeg image (*.jpg) (*.jpg)"), QStringLiteral("Bitmap image (*.bmp) (*.bmp)")}));
    EXPECT_TRUE(QtPrompter::NameFilters("").isEmpty());
}

// While the program shows its busy cursor (a project being read), every question comes under the normal
// cursor: the prompter's message boxes and file dialogs, and the service's dialogs and question windows.
// The busy cursor is back once the question is answered.
class QtPrompterQuestionTest : public MainFormFixture
{};

TEST_F(QtPrompterQuestionTest, EveryQuestionAskedWhileTheProgramIsBusyComesUnderTheNormalCursor)
{
    Form->FormActivate();
    // The handler registered below ignores its object, so the clock serves only as one the project
    // already has.
    TMapObject& object = *Form->GetProject()->Clock;
    QtPrompter prompter;
    RegistryDialogService dialogs;
    const auto modal = [] {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("ServiceWindow"));
        return dialog.exec();
    };
    dialogs.Register("TServiceForm", [&modal](TMapObject&, bool) { return modal() == QDialog::Accepted; });
    dialogs.RegisterQuestion("TServiceQuestion", [&modal] { return modal(); });
    struct TCase
    {
        const char* Name;
        std::function<void()> Ask;
    };
    const TCase cases[] = {
        {"a message box",
         [&] { prompter.MessageBox("Search?", "Warning", Prompter::Buttons::YesNo, Prompter::Icon::Warning); }},
        {"an open dialog",
         [&] {
             TFileQuestion question;
             prompter.OpenFileName(question);
         }},
        {"a save dialog",
         [&] {
             TFileQuestion question;
             prompter.SaveFileName(question);
         }},
        {"an object's dialog", [&] { dialogs.Execute("TServiceForm", object, false); }},
        {"a question window", [&] { dialogs.Ask("TServiceQuestion", 0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Stays empty when no window comes, which keeps that failure apart from a wrong cursor.
        std::optional<Qt::CursorShape> whileAsked;
        InModalDialog(c.Ask, [&](QWidget* window) {
            // No override cursor counts as the normal one, so a question may either lift the busy
            // cursor or cover it with an arrow.
            const QCursor* cursor = QApplication::overrideCursor();
            whileAsked = cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
            static_cast<QDialog*>(window)->reject();
        });
        EXPECT_TRUE(whileAsked.has_value()) << "no window came";
        EXPECT_EQ(whileAsked, Qt::ArrowCursor);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Takes off the one cursor set above; if another were left, the question would have put on
        // more than it took off.
        QApplication::restoreOverrideCursor();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
