// A saved project opened in the main window, with a tower that carries two sensors: the tower's dialog
// opened by a double click, and the dialog left by its close box, Escape or Cancel. A move put back by
// the close leaves the project as saved: the title carries no " [Modified]". Both sensors removed in it
// (Ctrl+A, Ctrl+X) outlast the cancelled close, so the project says it changed: the title carries
// " [Modified]", File > Save is enabled and closing the project asks to save it.
#include "MainFormFixture.h"

#include "app/TUiRegistry.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QTest>

using namespace vortisan::test;

namespace {

class TMainFormCancelMarkTest : public MapViewWithDialogsFixture
{
protected:
    // The ways a dialog closes without OK. The tower's dialog has no Cancel button of its own: Cancel is
    // the close box's reject.
    static std::vector<std::pair<const char*, std::function<void(QWidget*)>>> Closings()
    {
        return {
            {"the close box", [](QWidget* form) { form->close(); }},
            {"Escape", [](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); }},
            {"Cancel", [](QWidget* form) { static_cast<QDialog*>(form)->reject(); }},
        };
    }
    // The project with its tower and two sensors, saved under a name: the window shows it unmodified.
    std::string SaveTowerProject()
    {
        auto* tower = new TInstrumentTower(&Project(), TPoint{300, 300});
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0), nullptr);
        const std::string path = PathOf("tower.vsx");
        Prompts.ScriptFileName(path);
        Trigger("FileSaveAsMI");
        EXPECT_TRUE(Form->WasProjectSaved());
        return path;
    }
    static TInstrumentTower* TheTower()
    {
        for (TMapObject* object : MapObjectList().Items())
            if (auto* tower = dynamic_cast<TInstrumentTower*>(object))
                return tower;
        return nullptr;
    }
};

TEST_F(TMainFormCancelMarkTest, SensorsRemovedInTheTowersDialogLeaveTheProjectModifiedWhicheverWayItCloses)
{
    const std::string path = SaveTowerProject();
    ASSERT_FALSE(HasFailure());
    for (const auto& [closingName, close] : Closings()) {
        SCOPED_TRACE(closingName);
        Form->OpenProjectFile(path);
        QTest::qWait(1);
        ASSERT_EQ(Title(), "Vortisan - " + path);
        ASSERT_FALSE(Action("FileSaveMI")->isEnabled());
        TInstrumentTower* tower = TheTower();
        ASSERT_NE(tower, nullptr);
        ASSERT_EQ(tower->GetPlatform()->GetSensorCount(), 2);
        const TPoint at = tower->GetPosition();
        const std::string shown = InModalDialog([&] { DoubleClickMap(QPoint(at.x, at.y)); },
                                                [&](QWidget* form) {
                                                    EXPECT_EQ(Title(), "Vortisan - " + path) << "opening marked it";
                                                    QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
                                                    QTest::keyClick(form, Qt::Key_X, Qt::ControlModifier);
                                                    close(form);
                                                });
        ASSERT_EQ(shown, "TInstrumentPlatformDataForm");
        QTest::qWait(1);
        EXPECT_EQ(TheTower()->GetPlatform()->GetSensorCount(), 0) << "the sensors stay removed";
        EXPECT_EQ(Title(), "Vortisan - " + path + " [Modified]");
        EXPECT_TRUE(Action("FileSaveMI")->isEnabled());
        // Closing the project asks whether to save it; No leaves the file with its two sensors.
        Prompts.Clear();
        Prompts.ScriptAnswer(IDNO);
        Trigger("FileCloseMI");
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Save changes to project\n\"" + path + "\"?"});
    }
}

// A person's double click often carries moves of no pixel with the button held: they move nothing and
// mark nothing. The tower moved in its dialog and the dialog left without OK: the title says what the
// file holds.
TEST_F(TMainFormCancelMarkTest, ADoubleClickWithMovesOfNoPixelAndAMovePutBackLeaveTheProjectAsSaved)
{
    const std::string path = SaveTowerProject();
    ASSERT_FALSE(HasFailure());
    for (const auto& [closingName, close] : Closings()) {
        SCOPED_TRACE(closingName);
        Form->OpenProjectFile(path);
        QTest::qWait(1);
        ASSERT_EQ(Title(), "Vortisan - " + path);
        const TPoint at = TheTower()->GetPosition();
        const QPoint point(at.x, at.y);
        const auto pressedStill = [&] {
            MoveTo(point, Qt::LeftButton);
            MoveTo(point, Qt::LeftButton);
        };
        const std::string shown = InModalDialog(
            [&] {
                MoveTo(point);
                Mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
                pressedStill();
                Mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
                Mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
                pressedStill();
                Mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
            },
            [&](QWidget* form) {
                EXPECT_EQ(Title(), "Vortisan - " + path) << "the double click marked the project";
                auto* x = form->findChild<TNumberEdit*>(QStringLiteral("XNumberEdit"));
                ASSERT_NE(x, nullptr);
                x->selectAll();
                QTest::keyClicks(x, QString::number(x->GetValue() + 5));
                QTest::keyClick(x, Qt::Key_Return);
                // The tower moves as X is left.
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(x, &out);
                EXPECT_NE(TheTower()->GetPosition(), at) << "the move shows at once";
                close(form);
            });
        ASSERT_EQ(shown, "TInstrumentPlatformDataForm");
        QTest::qWait(1);
        EXPECT_EQ(TheTower()->GetPosition(), at) << "the tower is back";
        EXPECT_EQ(Title(), "Vortisan - " + path);
        EXPECT_FALSE(Action("FileSaveMI")->isEnabled());
    }
}

} // namespace
