// A saved project opened in the main window, with a tower that carries two sensors: the tower's dialog
// opened by a double click, both sensors removed in it (Ctrl+A, Ctrl+X), and the dialog left by its
// close box, Escape or Cancel. The removal outlasts the cancelled close, so the project says it changed:
// the title carries " [Modified]", File > Save is enabled and closing the project asks to save it.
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
    // The project with its tower, saved under a name: the window shows it unmodified.
    auto* tower = new TInstrumentTower(&Project(), TPoint{300, 300});
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0), nullptr);
    const std::string path = PathOf("tower.vsx");
    Prompts.ScriptFileName(path);
    Trigger("FileSaveAsMI");
    ASSERT_TRUE(Form->WasProjectSaved());

    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> closings{
        {"the close box", [](QWidget* form) { form->close(); }},
        {"Escape", [](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); }},
        // The tower's dialog has no Cancel button of its own: Cancel is the close box's reject.
        {"Cancel", [](QWidget* form) { static_cast<QDialog*>(form)->reject(); }},
    };
    for (const auto& [closingName, close] : closings) {
        SCOPED_TRACE(closingName);
        Form->OpenProjectFile(path);
        QTest::qWait(1);
        ASSERT_EQ(Title(), "Vortisan - " + path);
        ASSERT_FALSE(Action("FileSaveMI")->isEnabled());
        tower = TheTower();
        ASSERT_NE(tower, nullptr);
        ASSERT_EQ(tower->GetPlatform()->GetSensorCount(), 2);
        const TPoint at = tower->GetPosition();
        const std::string shown = InModalDialog([&] { DoubleClickMap(QPoint(at.x, at.y)); },
                                                [&close](QWidget* form) {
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

} // namespace
