// The map and the object list worked with the keyboard alone, on a display where keys come through the
// window system as a person's do (Ctrl let go before the arrow, a dialog taking the keyboard): an object
// chosen by Tab and nudged by Ctrl and an arrow shows each step and marks the project, which then asks
// before New; Enter and Ctrl+D open one dialog, the object's own, and nothing after it closes; Enter on the
// object list opens the listed object's own dialog.
#include "display/RealDisplay.h"

#include "app/MainFormFixture.h"
#include "app/TObjectListForm.h"
#include "core/SmallFieldExample.h"
#include "mapobjects/FormRecorder.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/QtEventPump.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/TSensor.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vortisan::test;

namespace {

class MapKeyboardTest : public MapViewWithDialogsFixture
{
protected:
    void SetUp() override
    {
        if (!TRealDisplay::Instance().Ready())
            GTEST_SKIP() << "No real display: " << TRealDisplay::Instance().WhyNot()
                         << ". Offscreen, keys come as the test makes them, not as the window system reports them.";
        MapViewWithDialogsFixture::SetUp();
        SetCurrentDialogService(&Noted);
        Form->resize(1100, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    EventPump& FixturePump() override { return QtPump; }

    static const TRealDisplay& Display() { return TRealDisplay::Instance(); }
    // Lets the event loop run until the condition holds, at most `milliseconds`.
    static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds && !condition(); waited += 10)
            QTest::qWait(10);
        return condition();
    }
    // The main window active with the keyboard on the map, as after a click on it.
    void FocusMap()
    {
        Form->activateWindow();
        ASSERT_TRUE(WaitFor([this] { return Form->isActiveWindow(); })) << "the main window did not become active";
        View().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([this] { return View().hasFocus(); }));
    }
    // Saves the project under a name of its own: a project with nothing left to save.
    void SaveAs(const std::string& name)
    {
        Prompts.ScriptFileName(PathOf(name));
        Trigger("FileSaveAsMI");
        ASSERT_TRUE(Form->WasProjectSaved()) << name;
        ASSERT_FALSE(Project().IsModified());
    }
    // Presses Tab until the object alone is selected; false when a whole round of the map's objects passed.
    bool TabTo(const TMapObject* object)
    {
        const std::size_t round = MapObjectList().Items().size() + 1;
        for (std::size_t i = 0; i < round; ++i) {
            const std::vector<TMapObject*> before = SelectedObjects();
            if (!Display().Keys({QStringLiteral("Tab")}))
                return false;
            WaitFor([&] { return SelectedObjects() != before; }, 500);
            if (object->Selected && Project().GetSelectionCount() == 1)
                return true;
        }
        return false;
    }
    // The part of the screen round the object: its box and 30 pixels about it, within the map's view.
    QRect Around(const TMapObject* object) const
    {
        const TRect box = dynamic_cast<const TMoveableMapObject*>(object)->GetRect();
        return QRect(View().mapToGlobal(QPoint(box.left, box.top)), QSize(box.Width(), box.Height()))
            .adjusted(-30, -30, 30, 30)
            .intersected(Form->MapAreaOnScreen());
    }
    // What the display shows there.
    QImage Screen(const QRect& area) const
    {
        return Form->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }

    // The windows that came modal while `press` ran and the event loop went on (their objectNames, in
    // order), each closed at once: the first by `closeFirst`, any other by Escape. Waits a while after the
    // first has gone for one that would follow it. A window that never takes the keyboard, or does not
    // close, is rejected.
    std::vector<std::string> DialogsOpenedBy(const std::function<void()>& press,
                                             const std::function<void(QWidget*)>& closeFirst)
    {
        std::vector<std::string> came;
        QPointer<QWidget> current;
        int ticks = 0; // since the current window came, or since it was told to close
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            if (modal == current) {
                if (++ticks == 300) {
                    ADD_FAILURE() << came.back() << " did not close";
                    static_cast<QDialog*>(modal)->reject();
                }
                return;
            }
            if (!modal->isActiveWindow() && ++ticks < 300)
                return;
            current = modal;
            came.push_back(modal->objectName().toStdString());
            if (!modal->isActiveWindow()) {
                ADD_FAILURE() << came.back() << " never took the keyboard";
                static_cast<QDialog*>(modal)->reject();
            } else if (came.size() == 1) {
                closeFirst(modal);
            } else {
                CloseByEscape(modal);
            }
            ticks = 0;
        });
        poll.start();
        press();
        WaitFor([&] { return !came.empty() && QApplication::activeModalWidget() == nullptr; }, 10000);
        QTest::qWait(300);
        WaitFor([] { return QApplication::activeModalWidget() == nullptr; });
        poll.stop();
        return came;
    }
    static void CloseByEscape(QWidget*) { EXPECT_TRUE(Display().Keys({QStringLiteral("Escape")})); }
    // A click on the dialog's OK (or Close) button, once the window manager has put the window for good.
    static void CloseByOK(QWidget* dialog)
    {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
        if (ok == nullptr)
            ok = dialog->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        if (ok == nullptr) {
            ADD_FAILURE() << dialog->objectName().toStdString() << " has no OK button";
            CloseByEscape(dialog);
            return;
        }
        QPoint at;
        for (int i = 0; i < 20 && at != ok->mapToGlobal(ok->rect().center()); ++i) {
            at = ok->mapToGlobal(ok->rect().center());
            QTest::qWait(50);
        }
        EXPECT_TRUE(Display().Click(at));
    }

    // The object a person selects for the placed one: itself, or the carrier a sensor stands on.
    static TMapObject* SelectedFor(TMapObject* placed)
    {
        if (dynamic_cast<TMoveableMapObject*>(placed) != nullptr)
            return placed;
        auto* sensor = dynamic_cast<TSensor*>(placed);
        return sensor != nullptr ? sensor->GetCarrier() : nullptr;
    }
    // Whether a dialog asked for that object is the placed object's own: for it, or for its own sensor
    // platform.
    static bool ItsOwn(const TMapObject* asked, const TMapObject* placed)
    {
        const auto* platform = dynamic_cast<const TSensorPlatform*>(asked);
        return asked == placed || (platform != nullptr && platform->GetCarrier() == placed);
    }

    // Ctrl+Right on the selected object, Ctrl let go first: the screen follows while the keys are down; the
    // object stands one map pixel to the right, and the project is marked with Save enabled.
    void MoveByCtrlRight(TMapObject* target)
    {
        const TPoint from = target->GetPosition();
        QTest::qWait(100);
        const QRect area = Around(target);
        const QImage before = Screen(area);
        ASSERT_TRUE(Display().KeysDown({QStringLiteral("ctrl"), QStringLiteral("Right")}));
        QTest::qWait(150);
        const QImage held = Screen(area);
        ASSERT_TRUE(Display().KeysUp({QStringLiteral("ctrl"), QStringLiteral("Right")}));
        WaitFor([this] { return Project().IsModified(); }, 1000);
        QTest::qWait(100);
        EXPECT_EQ(target->GetPosition(), (TPoint{from.x + 1, from.y}));
        EXPECT_TRUE(held != before) << "the screen did not change while the keys were down";
        EXPECT_TRUE(Screen(area) != before) << "the screen did not change when they were let go";
        EXPECT_TRUE(Project().IsModified());
        EXPECT_TRUE(Title().ends_with(" [Modified]")) << Title();
        EXPECT_TRUE(Action("FileSaveMI")->isEnabled());
    }
    // The keys on the map open exactly one dialog, the placed object's own, and none is left after `close`.
    void OpenFromTheMap(TMapObject* target, const TMapObject* placed, const QString& keys,
                        void (*close)(QWidget*))
    {
        ASSERT_NO_FATAL_FAILURE(FocusMap());
        ASSERT_TRUE(target->Selected);
        Noted.Clear();
        const std::vector<std::string> shown = DialogsOpenedBy([&] { EXPECT_TRUE(Display().Keys({keys})); }, close);
        ExpectItsOwnDialog(shown, placed);
    }
    // A click on the object's line of the object list, then Enter: exactly one dialog, its own.
    void OpenFromTheList(const TMapObject* placed)
    {
        if (TObjectListForm::Instance() == nullptr || !TObjectListForm::Instance()->isVisible())
            Form->ShowObjectListForm(true);
        TObjectListForm* list = TObjectListForm::Instance();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        auto* names = list->findChild<QListWidget*>(QStringLiteral("OLB"));
        ASSERT_NE(names, nullptr);
        QListWidgetItem* line = nullptr;
        for (int row = 0; row < names->count(); ++row)
            if (TObjectListForm::ItemObject(names->item(row)) == placed)
                line = names->item(row);
        ASSERT_NE(line, nullptr) << "not in the object list";
        names->scrollToItem(line);
        QTest::qWait(50);
        ASSERT_TRUE(Display().Click(names->viewport()->mapToGlobal(names->visualItemRect(line).center())));
        ASSERT_TRUE(WaitFor([&] { return list->isActiveWindow() && names->currentItem() == line; }))
            << "the click did not reach the object list";
        Noted.Clear();
        const std::vector<std::string> shown =
            DialogsOpenedBy([&] { EXPECT_TRUE(Display().Keys({QStringLiteral("Return")})); }, CloseByEscape);
        ExpectItsOwnDialog(shown, placed);
    }
    void ExpectItsOwnDialog(const std::vector<std::string>& shown, const TMapObject* placed) const
    {
        EXPECT_EQ(shown.size(), 1u) << "dialogs shown: " << ::testing::PrintToString(shown);
        ASSERT_EQ(Noted.Forms, shown) << "the windows shown are the forms asked for";
        if (shown.empty())
            return;
        EXPECT_TRUE(ItsOwn(Noted.Objects.front(), placed)) << shown.front() << " for " << Noted.Objects.front()->Name;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Ctrl+P on the map asks whether to save the changes, and Cancel keeps the project.
    void NewAsks(const TMapObject* placed)
    {
        ASSERT_NO_FATAL_FAILURE(FocusMap());
        Prompts.Clear();
        Prompts.ScriptAnswer(IDCANCEL);
        const TProject* project = Form->GetProject();
        ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+p")}));
        WaitFor([this] { return !Prompts.Messages().empty(); }, 1000);
        ASSERT_EQ(Prompts.Messages().size(), 1u) << "New did not ask";
        EXPECT_TRUE(Prompts.Messages().front().Text.starts_with("Save changes to project"))
            << Prompts.Messages().front().Text;
        EXPECT_EQ(Form->GetProject(), project) << "New went on after Cancel";
        EXPECT_TRUE(MapObjectList().Contains(placed));
    }

    TFormRecorder Noted{Dialogs};
    QtEventPump QtPump;
};

// Every kind a tool places, chosen and worked with the keys alone: Tab selects it; Ctrl+Right moves it one
// map pixel to the right, the screen following while the keys are down, and marks the project when they are
// let go (Save enabled); Enter and Ctrl+D each open its own dialog once, whether it is closed by OK or by
// Escape; Enter on its line of the object list opens its own dialog too; and New asks before the move is
// lost.
TEST_F(MapKeyboardTest, EveryPlacedKindIsSelectedMovedAndOpenedByTheKeys)
{
    int file = 0;
    for (const uint8_t code : DragPlacingTools()) {
        const TMapToolInfo* info = FindMapTool(code);
        SCOPED_TRACE(info->PaletteName);
        Project().SetModified(false);
        Trigger("FileNewMI");
        TMapObject* placed = PlaceByDrag(Project(), *info, code, TPoint{300, 300});
        ASSERT_NE(placed, nullptr);
        TMapObject* target = SelectedFor(placed);
        ASSERT_NE(target, nullptr) << "nothing on the map stands for it";
        ASSERT_NO_FATAL_FAILURE(SaveAs("keys" + std::to_string(++file) + ".vsx"));
        ASSERT_FALSE(Action("FileSaveMI")->isEnabled());
        QTest::qWait(100);
        ASSERT_NO_FATAL_FAILURE(FocusMap());
        ASSERT_TRUE(TabTo(target)) << "Tab never selected it";
        MoveByCtrlRight(target);
        for (const auto& [keys, close] : {std::pair{QStringLiteral("Return"), &CloseByOK},
                                          std::pair{QStringLiteral("ctrl+d"), &CloseByEscape}}) {
            SCOPED_TRACE(keys.toStdString());
            OpenFromTheMap(target, placed, keys, close);
        }
        if (placed->ShowsNotEnabledNotice) // else its colour or carrier stands for it in the list
            OpenFromTheList(placed);
        NewAsks(placed);
    }
}

// The field example, opened and worked by keys alone.
class FieldExampleByKeysTest : public MapKeyboardTest
{
protected:
    void SetUp() override
    {
        if (!TRealDisplay::Instance().Ready())
            GTEST_SKIP() << "No real display: " << TRealDisplay::Instance().WhyNot();
        ASSERT_TRUE(Home.isValid());
        Path = Home.path().toStdString() + "/field/" + FieldExampleProjectName;
        ASSERT_NO_FATAL_FAILURE(WriteSmallFieldExample(Home.path().toStdString() + "/field"));
        MapKeyboardTest::SetUp();
    }
    // The instrument tower at the map point.
    static TInstrumentTower* TowerAt(TPoint at)
    {
        for (TMapObject* object : MapObjectList().Items())
            if (auto* tower = dynamic_cast<TInstrumentTower*>(object); tower != nullptr && tower->Position == at)
                return tower;
        return nullptr;
    }
    std::string Path;
};

// Select, move, open, edit, save and New, all by keys: each change marks the project, Save keeps it, and
// New, Open and Exit ask before a change would be lost.
TEST_F(FieldExampleByKeysTest, AKeyboardOnlyPassAsksBeforeAnyChangeIsLost)
{
    Form->OpenProjectFile(Path);
    ASSERT_EQ(Form->GetFileName(), Path);
    const auto [x, y] = FieldExampleSensorPlaces[1];
    TInstrumentTower* tower = TowerAt(TPoint{x, y});
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(tower->GetPlatform()->GetSensorCount(), 1);
    TMapObject* sensor = tower->GetPlatform()->GetSensor(0);
    QTest::qWait(200);
    ASSERT_NO_FATAL_FAILURE(FocusMap());

    // Selected by Tab, twenty pixels to the right by Ctrl+Right.
    ASSERT_TRUE(TabTo(tower));
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("ctrl+Right");
    ASSERT_TRUE(Display().Keys(twenty));
    EXPECT_TRUE(WaitFor([&] { return tower->Position == TPoint{x + 20, y}; })) << tower->Position.x;
    EXPECT_TRUE(WaitFor([this] { return Title().ends_with(" [Modified]"); })) << Title();
    EXPECT_TRUE(Action("FileSaveMI")->isEnabled());

    // Opened by Enter: the sensor's own dialog, renamed there (Tab to its name) and closed by Alt+O, its OK.
    Noted.Clear();
    const auto rename = [](QWidget* dialog) {
        auto* name = dialog->findChild<QWidget*>(QStringLiteral("NameEdit"));
        for (int i = 0; i < 10 && name != nullptr && !name->hasFocus(); ++i) {
            EXPECT_TRUE(Display().Keys({QStringLiteral("Tab")}));
            QTest::qWait(50);
        }
        EXPECT_TRUE(name != nullptr && name->hasFocus()) << "Tab never reached the name";
        EXPECT_TRUE(Display().Keys({QStringLiteral("ctrl+a")}));
        EXPECT_TRUE(Display().Type(QStringLiteral("Downwind Mast")));
        EXPECT_TRUE(Display().Keys({QStringLiteral("alt+o")}));
    };
    const std::vector<std::string> shown =
        DialogsOpenedBy([] { EXPECT_TRUE(Display().Keys({QStringLiteral("Return")})); }, rename);
    EXPECT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    ASSERT_EQ(Noted.Objects, std::vector<TMapObject*>{sensor}) << "dialogs asked for";
    EXPECT_EQ(sensor->Name, "Downwind Mast");

    // Saved by Ctrl+S without a question; New by Ctrl+P asks nothing then; Ctrl+O opens the move and the
    // name again.
    Prompts.Clear();
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(WaitFor([this] { return !Project().IsModified(); }));
    EXPECT_EQ(Title(), "Vortisan - " + Path);
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+p")}));
    EXPECT_TRUE(WaitFor([this] { return Form->GetFileName().empty(); }));
    EXPECT_TRUE(MessageTexts().empty()) << ::testing::PrintToString(MessageTexts());
    Prompts.ScriptFileName(Path);
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+o")}));
    ASSERT_TRUE(WaitFor([this] { return Form->GetFileName() == Path; }));
    QTest::qWait(200);
    tower = TowerAt(TPoint{x + 20, y});
    ASSERT_NE(tower, nullptr) << "the move was not saved";
    EXPECT_EQ(tower->GetPlatform()->GetSensor(0)->Name, "Downwind Mast");

    // Moved again: New, Open and Exit ask, and Cancel keeps the move; No lets New go on.
    ASSERT_NO_FATAL_FAILURE(FocusMap());
    ASSERT_TRUE(TabTo(tower));
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+Left")}));
    ASSERT_TRUE(WaitFor([this] { return Project().IsModified(); }));
    TProject* project = Form->GetProject();
    Prompts.Clear();
    Prompts.ScriptAnswer(IDCANCEL);
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+p")}));
    WaitFor([this] { return !Prompts.Messages().empty(); });
    Prompts.ScriptFileName(Path);
    Prompts.ScriptAnswer(IDCANCEL);
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+o")}));
    WaitFor([this] { return Prompts.Messages().size() == 2; });
    Prompts.ScriptAnswer(IDCANCEL);
    Trigger("FileExitMI");
    QTest::qWait(100);
    EXPECT_TRUE(Form->isVisible()) << "Exit went on after Cancel";
    EXPECT_EQ(Form->GetProject(), project);
    EXPECT_EQ(tower->Position, (TPoint{x + 19, y}));
    Prompts.ScriptAnswer(IDNO);
    ASSERT_TRUE(Display().Keys({QStringLiteral("ctrl+p")}));
    EXPECT_TRUE(WaitFor([this] { return Form->GetFileName().empty(); }));
    const std::string question = "Save changes to project\n\"" + Path + "\"?";
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{question, question, question, question}));
}

} // namespace
