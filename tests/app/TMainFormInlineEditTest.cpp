// The value editor the main window lays over the map for a multimeter: placed over the rectangle by
// the zoom, starting with the text all selected; Enter answers with what was typed, Escape with
// nothing.
#include "MainFormFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace vortisan::test;

namespace {

class TMainFormInlineEditTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
        Request.Left = 10;
        Request.Top = 20;
        Request.Right = 90;
        Request.Bottom = 40;
        Request.Text = "7.5";
        Request.Hint = "Multimeter 1";
    }
    // Runs the edit while the keys reach the editor from the event loop.
    std::optional<std::string> EditWith(std::function<void(QLineEdit*)> keys)
    {
        QTimer::singleShot(0, Form.get(), [this, keys] {
            Editor = Form->findChild<QLineEdit*>(QStringLiteral("ValueEditor"));
            if (Editor == nullptr)
                return;
            Geometry = Editor->geometry();
            Selected = Editor->selectedText();
            keys(Editor);
        });
        return Form->EditInline(Request);
    }
    TInlineEditRequest Request;
    QLineEdit* Editor = nullptr;
    QRect Geometry;
    QString Selected;
};

TEST_F(TMainFormInlineEditTest, EnterAnswersWithTheTypedTextOverTheMapRectangle)
{
    const auto typed = EditWith([](QLineEdit* editor) {
        QTest::keyClicks(editor, "42");
        QTest::keyClick(editor, Qt::Key_Return);
    });
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(typed, std::optional<std::string>("42"));
    EXPECT_EQ(Selected, QStringLiteral("7.5"));
    EXPECT_EQ(Geometry, QRect(10, 20, 80, 20));
}

TEST_F(TMainFormInlineEditTest, EscapeAbandonsTheEdit)
{
    const auto typed = EditWith([](QLineEdit* editor) {
        QTest::keyClicks(editor, "42");
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    ASSERT_NE(Editor, nullptr);
    EXPECT_FALSE(typed.has_value());
}

} // namespace
