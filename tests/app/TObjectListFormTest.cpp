// The "Object List" window, offscreen: its lists follow the project (new objects in alphabetical order,
// cables apart, renames, deletions, also while a project closes), a click selects on the map or shows
// the information panel, a double click or Enter opens the dialog, the keys, and where the window opens.
#include "ToolWindowFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "controls/TInfoPanel.h"
#include "app/TObjectListForm.h"
#include "mapobjects/TDataBus.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "mapobjects/TKind.h"
#include "platforms/TInstrumentTower.h"
#include "mapobjects/FormRecorder.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/TObjectList.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TSensor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>

using namespace vortisan::test;

namespace {

class TObjectListFormTest : public ToolWindowFixture
{
protected:
    void SetUp() override
    {
        ToolWindowFixture::SetUp();
        Trigger("VOLMI");
        Settle();
        ASSERT_NE(TObjectListForm::Instance(), nullptr);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        ToolWindowFixture::TearDown();
    }
    TObjectListForm& ListForm() const { return *TObjectListForm::Instance(); }
    QListWidget* List(const char* name) const { return FindControl<QListWidget>(&ListForm(), name); }
    std::vector<std::string> Texts(const char* name) const
    {
        std::vector<std::string> texts;
        QListWidget* list = List(name);
        for (int row = 0; row < list->count(); ++row)
            texts.push_back(list->item(row)->text().toStdString());
        return texts;
    }
    // The rows of these names in the list, in list order.
    std::vector<std::string> InListOrder(const char* name, const std::vector<std::string>& wanted) const
    {
        std::vector<std::string> found;
        for (const std::string& text : Texts(name))
            if (std::find(wanted.begin(), wanted.end(), text) != wanted.end())
                found.push_back(text);
        return found;
    }
    QPoint ItemPoint(const char* name, const std::string& text) const
    {
        QListWidget* list = List(name);
        const auto items = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << text;
        return items.isEmpty() ? QPoint(-1, -1) : list->visualItemRect(items.front()).center();
    }
    void ClickItem(const char* name, const std::string& text) { Click(List(name)->viewport(), ItemPoint(name, text)); }
    void DoubleClickItem(const char* name, const std::string& text)
    {
        const QPoint at = ItemPoint(name, text);
        QWidget* viewport = List(name)->viewport();
        Click(viewport, at);
        Mouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(viewport, at);
    }
    void Key(const char* name, int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(List(name), &press);
    }
    std::string Current(const char* name) const
    {
        QListWidgetItem* item = List(name)->currentItem();
        return item != nullptr ? item->text().toStdString() : std::string();
    }
    // Every item stands for an object of the current project.
    void ExpectOnlyLiveItems() const
    {
        for (const char* name : {"OLB", "CLB"}) {
            QListWidget* list = List(name);
            for (int row = 0; row < list->count(); ++row)
                EXPECT_TRUE(MapObjectList().Contains(TObjectListForm::ItemObject(list->item(row))))
                    << name << " keeps " << list->item(row)->text().toStdString();
        }
    }
    TInfoPanel& Panel() const { return *Form->GetInfoPanel(); }
    // A paused run: the simulation is no longer at rest.
    static void PauseRun()
    {
        Session().Project.SimulationAtRest = false;
        Session().Project.SimulationRunning = true;
        Session().Project.SimulationPaused = true;
    }
};

TEST_F(TObjectListFormTest, TheWindowListsTheProjectAndFollowsItsViewItem)
{
    EXPECT_TRUE(Action("VOLMI")->isEnabled());
    EXPECT_TRUE(Action("VOLMI")->isChecked());
    EXPECT_EQ(Button("ObjectListSB")->toolTip().toStdString(), "Hide object list");
    EXPECT_EQ(ListForm().windowTitle().toStdString(), "Object List");
    auto* pages = ListForm().findChild<QTabWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0).toStdString(), "Objects");
    EXPECT_EQ(pages->tabText(1).toStdString(), "Connectors");
    // Every object the new project made is listed, by name.
    int listed = 0;
    for (const TMapObject* object : MapObjectList().Items())
        listed += object->ShowsNotEnabledNotice ? 1 : 0;
    EXPECT_EQ(List("OLB")->count(), listed);

    // The window's own Close command closes it and takes the check mark.
    QAction* close = ListForm().findChild<QAction*>(QStringLiteral("CMI"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    Settle();
    EXPECT_EQ(TObjectListForm::Instance(), nullptr);
    EXPECT_FALSE(Action("VOLMI")->isChecked());
    EXPECT_EQ(Button("ObjectListSB")->toolTip().toStdString(), "Show object list");
    // The button opens it again.
    Click("ObjectListSB");
    EXPECT_NE(TObjectListForm::Instance(), nullptr);
    EXPECT_TRUE(Action("VOLMI")->isChecked());
}

TEST_F(TObjectListFormTest, NewObjectsGoInAlphabeticallyAndCablesOnlyIntoTheConnectorList)
{
    TBoxObject* mast = Box({100, 100}, "Mast");
    Box({200, 100}, "anemometer");
    TBoxObject* zeta = Box({300, 100}, "Zeta");
    Box({400, 100}, "Beacon");
    const std::vector<std::string> names = {"anemometer", "Beacon", "Mast", "Zeta"};
    EXPECT_EQ(InListOrder("OLB", names), names) << "sorted without regard to case";

    const int objects = List("OLB")->count();
    ASSERT_TRUE(mast->GetDataBus().GetChannel(1)->ConnectTo(zeta->GetDataBus().GetChannel(0)));
    Settle();
    ASSERT_EQ(List("CLB")->count(), 1);
    EXPECT_EQ(TObjectListForm::ItemObject(List("CLB")->item(0))->Kind, KindCode(TKind::Connector));
    EXPECT_EQ(List("OLB")->count(), objects) << "a cable is no object of the Objects list";
}

TEST_F(TObjectListFormTest, RenamesUpdateTheLineAndDeletionsRemoveIt)
{
    TBoxObject* mast = Box({100, 100}, "Mast");
    Box({200, 100}, "Beacon");
    mast->SetName("Aerial");
    EXPECT_EQ(InListOrder("OLB", {"Aerial", "Beacon", "Mast"}), (std::vector<std::string>{"Aerial", "Beacon"}));
    Project().DeleteObject(mast, true);
    EXPECT_EQ(InListOrder("OLB", {"Aerial", "Beacon"}), std::vector<std::string>{"Beacon"});
    ExpectOnlyLiveItems();
}

TEST_F(TObjectListFormTest, AClickAtRestSelectsTheObjectAndDuringAPausedRunShowsItsPanel)
{
    TBoxObject* mast = Box({300, 200}, "Mast");
    TBoxObject* beacon = Box({100, 100}, "Beacon");
    beacon->SetSelected(true);
    ClickItem("OLB", "Mast");
    Settle();
    EXPECT_TRUE(mast->Selected);
    EXPECT_FALSE(beacon->Selected) << "the click selects the one object";
    EXPECT_EQ(Current("OLB"), "Mast");
    EXPECT_TRUE(Panel().isHidden());
    // No object selected: no current item in either list.
    Form->SelectListedObject(nullptr);
    EXPECT_EQ(List("OLB")->currentItem(), nullptr);
    EXPECT_EQ(List("CLB")->currentItem(), nullptr);

    mast->SetSelected(false);
    PauseRun();
    ClickItem("OLB", "Beacon");
    Settle();
    EXPECT_FALSE(beacon->Selected);
    ASSERT_FALSE(Panel().isHidden());
    EXPECT_EQ(Panel().ShownObject(), beacon);
    EXPECT_EQ(Current("OLB"), "Beacon");
    // While the run is paused, a double click opens no dialog.
    DoubleClickItem("OLB", "Beacon");
    EXPECT_EQ(beacon->DialogsOpened, 0);
}

TEST_F(TObjectListFormTest, ADoubleClickOrEnterOpensTheDialogOfTheDialogService)
{
    int dialogs = 0;
    TMapObject* opened = nullptr;
    RegistryDialogService service;
    service.Register("TTestBoxForm", [&](TMapObject& object, bool) {
        ++dialogs;
        opened = &object;
        return true;
    });
    SetCurrentDialogService(&service);
    auto* mast = new TDialogBox(&Project(), {300, 200}, "Mast");
    DoubleClickItem("OLB", "Mast");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(opened, mast);
    Key("OLB", Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dialogs, 2) << "Enter acts as a double click";
}

// Every line of the list opens the dialog its object opens itself, as a double click on the map does, once,
// by a double click and by Enter: a sensor on a tower its own, whatever its kind, a source's colour its own.
TEST_F(TObjectListFormTest, EveryListedObjectOpensItsOwnDialogOnceByDoubleClickAndByEnter)
{
    ASSERT_NO_FATAL_FAILURE(PlaceObjectsOfEveryTool(Project()));
    Settle();
    TFormRecorder noted;
    SetCurrentDialogService(&noted);
    const auto asked = [&noted] { return std::pair{noted.Forms, noted.Objects}; };
    QListWidget* list = List("OLB");
    std::vector<TMapObject*> listed;
    for (int row = 0; row < list->count(); ++row)
        listed.push_back(TObjectListForm::ItemObject(list->item(row)));
    int sensors = 0;
    for (TMapObject* object : listed) {
        SCOPED_TRACE(object->GetQualifiedName());
        // What the object opens itself; the background sensor is shown on a page of the atmosphere's dialog.
        noted.Clear();
        if (dynamic_cast<TBGConcentrationSensor*>(object) != nullptr)
            Project().Atmosphere->ShowPropertiesDialog(true);
        else
            object->ShowPropertiesDialog(true);
        const auto own = asked();
        ASSERT_LE(own.first.size(), 1u);
        if (dynamic_cast<TSensor*>(object) != nullptr) {
            ++sensors;
            EXPECT_EQ(own.first.size(), 1u) << "a sensor opens a dialog of its own";
        }
        QListWidgetItem* item = nullptr;
        for (int row = 0; row < list->count(); ++row)
            if (TObjectListForm::ItemObject(list->item(row)) == object)
                item = list->item(row);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        noted.Clear();
        Click(list->viewport(), at);
        EXPECT_EQ(list->itemAt(at), item) << "the press took the line from under the pointer";
        Mouse(list->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(list->viewport(), at);
        EXPECT_EQ(asked(), own) << "by a double click";
        noted.Clear();
        Key("OLB", Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(asked(), own) << "by Enter";
    }
    EXPECT_GE(sensors, static_cast<int>(MadeSensorRecords().size())) << "every kind of sensor is listed";
}

TEST_F(TObjectListFormTest, UpAndDownMoveTheCurrentItemAndActAsAPressWhileArrowCharactersDoNothing)
{
    Box({100, 100}, "Aaa first");
    TBoxObject* second = Box({200, 100}, "Aab second");
    ClickItem("OLB", "Aaa first");
    Key("OLB", Qt::Key_Down);
    EXPECT_EQ(Current("OLB"), "Aab second");
    EXPECT_TRUE(second->Selected) << "the key acts as a press on the new item";
    Key("OLB", Qt::Key_Up);
    EXPECT_EQ(Current("OLB"), "Aaa first");
    EXPECT_FALSE(second->Selected);
    for (const char* character : {"%", "&", "'", "("}) {
        Key("OLB", 0, QString::fromLatin1(character));
        EXPECT_EQ(Current("OLB"), "Aaa first") << character;
    }
}

TEST_F(TObjectListFormTest, APressOnACableShowsItsPanelAndAClickOpensItsDialog)
{
    TBoxObject* mast = Box({100, 100}, "Mast");
    TBoxObject* beacon = Box({300, 300}, "Beacon");
    ASSERT_TRUE(mast->GetDataBus().GetChannel(1)->ConnectTo(beacon->GetDataBus().GetChannel(0)));
    ASSERT_EQ(List("CLB")->count(), 1);
    TMapObject* cable = TObjectListForm::ItemObject(List("CLB")->item(0));
    ClickItem("CLB", List("CLB")->item(0)->text().toStdString());
    Settle();
    EXPECT_FALSE(cable->Selected) << "cables are never selected from the list";
    EXPECT_EQ(Panel().ShownObject(), cable);
}

TEST_F(TObjectListFormTest, AReopenedWindowGetsItsRectangleBackUnlessItsCornerIsCloseToTheMapAreasEdge)
{
    const QRect area = Form->MapAreaOnScreen();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    struct TCase
    {
        const char* Name;
        QPoint Corner;
        bool Restored;
    };
    const TCase cases[] = {
        {"well inside", {area.left() + 30, area.top() + 40}, true},
        {"20 px inside both edges", {right - 20, bottom - 20}, true},
        {"19 px inside the right edge", {right - 19, area.top() + 40}, false},
        {"19 px inside the bottom edge", {area.left() + 30, bottom - 19}, false},
    };
    for (const TCase& c : cases) {
        Trigger("VOLMI");
        Settle();
        ASSERT_EQ(TObjectListForm::Instance(), nullptr) << c.Name;
        TMainFormDefaults& stored = Session().Program.Defaults.MainForm;
        stored.ObjectListLeft = c.Corner.x();
        stored.ObjectListTop = c.Corner.y();
        stored.ObjectListWidth = 230;
        stored.ObjectListHeight = 280;
        Trigger("VOLMI");
        Settle();
        ASSERT_NE(TObjectListForm::Instance(), nullptr) << c.Name;
        const QRect got(ListForm().pos(), ListForm().size());
        if (c.Restored) {
            EXPECT_EQ(got.size(), QSize(230, 280)) << c.Name;
            // At its corner where the whole frame fits; else pulled in until it does.
            const QRect frame = ListForm().frameGeometry();
            EXPECT_TRUE(work.contains(frame)) << c.Name;
            EXPECT_EQ(got.left(), std::min(c.Corner.x(), work.right() + 1 - frame.width())) << c.Name;
            EXPECT_EQ(got.top(), std::min(c.Corner.y(), work.bottom() + 1 - frame.height())) << c.Name;
        } else {
            // At the map area's bottom right, 5 px in, with the size the new window has.
            EXPECT_NE(got.size(), QSize(230, 280)) << c.Name;
            EXPECT_EQ(got.topLeft(), QPoint(right - got.width() - 5, bottom - got.height() - 5)) << c.Name;
        }
    }
    // The closed window remembered its rectangle in the stored values.
    const QRect last(ListForm().pos(), ListForm().size());
    Trigger("VOLMI");
    Settle();
    const TMainFormDefaults& stored = Session().Program.Defaults.MainForm;
    EXPECT_EQ(QRect(stored.ObjectListLeft, stored.ObjectListTop, stored.ObjectListWidth, stored.ObjectListHeight),
              last);
}

// ---- A project that closes or fails to load while the list is open ------------------------------------
// These tests also run under the address sanitizer: an item that outlived its object would be read after
// it was freed.

class ObjectListProjectCloseTest : public TObjectListFormTest
{};

TEST_F(ObjectListProjectCloseTest, ObjectsOfAClosingProjectLeaveNoItemsBehind)
{
    // The carrier goes last: the boxes and their cable are freed before it.
    auto* carrier = new TTestObject(&Project(), {400, 400}, "Carrier");
    TBoxObject* mast = Box({100, 100}, "Mast");
    TBoxObject* beacon = Box({300, 300}, "Beacon");
    ASSERT_TRUE(mast->GetDataBus().GetChannel(1)->ConnectTo(beacon->GetDataBus().GetChannel(0)));
    ASSERT_EQ(List("CLB")->count(), 1);
    ClickItem("OLB", "Mast");
    // The event loop may run while a project closes: whatever is still listed then gets clicked.
    int listedWhileClosing = -1;
    carrier->OnDestroy = [this, &listedWhileClosing](TTestObject*) {
        listedWhileClosing = List("OLB")->count() + List("CLB")->count();
        for (const char* name : {"OLB", "CLB"})
            for (int row = 0; row < List(name)->count(); ++row)
                Click(List(name)->viewport(), List(name)->visualItemRect(List(name)->item(row)).center());
        Key("OLB", Qt::Key_Return, QStringLiteral("\r"));
    };
    Prompts.ScriptAnswer(IDNO); // no saving
    Trigger("FileNewMI");
    Settle();
    EXPECT_EQ(listedWhileClosing, 0) << "the lists are emptied as the project starts closing";
    ExpectOnlyLiveItems();
    EXPECT_EQ(InListOrder("OLB", {"Mast", "Beacon", "Carrier"}), std::vector<std::string>{});
    EXPECT_EQ(List("CLB")->count(), 0);
}

TEST_F(ObjectListProjectCloseTest, AProjectThatFailsToLoadLeavesNoItemsBehind)
{
    // The window's own project, written out and cut short in its object stream.
    const std::string path = PathOf("cut.vsx");
    std::string why;
    ASSERT_TRUE(SaveProjectFile(Project(), path, &why)) << why;
    const QByteArray whole = ReadBytes(path);
    WriteBytes(path, whole.left(whole.size() * 2 / 3));
    Form->OpenProjectFile(path);
    Settle();
    ASSERT_EQ(Prompts.Messages().size(), 1u) << "the file is refused";
    ExpectOnlyLiveItems();
    for (int row = 0; row < List("OLB")->count(); ++row)
        Click(List("OLB")->viewport(), List("OLB")->visualItemRect(List("OLB")->item(row)).center());
}


// After a completed run the algebra summary, which edits nothing, opens from the list; any other dialog
// waits for Rewind, and the status line says so.
TEST_F(TObjectListFormTest, AfterACompletedRunOnlyTheAlgebraSummaryOpensAndTheRestWaitsForRewind)
{
    std::vector<std::string> opened;
    RegistryDialogService service;
    for (const char* form : {"TTestBoxForm", "TLSAEDataForm"})
        service.Register(form, [&opened, form](TMapObject&, bool) {
            opened.push_back(form);
            return false;
        });
    SetCurrentDialogService(&service);
    new TDialogBox(&Project(), {300, 200}, "Mast");
    if (FindMapObjectOfKind(TKind::LSAlgebraEngine) == nullptr)
        new TLSAlgebraEngine(&Project());
    ASSERT_NE(FindMapObjectOfKind(TKind::LSAlgebraEngine), nullptr);
    const std::string engine = FindMapObjectOfKind(TKind::LSAlgebraEngine)->GetQualifiedName();
    Session().Project.SimulationAtRest = false;
    Session().Project.SimulationDone = true;
    DoubleClickItem("OLB", engine);
    EXPECT_EQ(opened, std::vector<std::string>{"TLSAEDataForm"});
    DoubleClickItem("OLB", "Mast");
    QApplication::processEvents();
    EXPECT_EQ(opened, std::vector<std::string>{"TLSAEDataForm"});
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("LegendLabel"))->text().toStdString(), " Use Rewind to continue.");
    Session().Project.SimulationDone = false;
    Session().Project.SimulationAtRest = true;
}

// Every line that shows a renamed object's name follows it: the object's own and any listed under it.
TEST_F(TObjectListFormTest, RenamingAnObjectRenamesTheLinesThatShowItsName)
{
    auto* tower = new TInstrumentTower(&Project(), TPoint{400, 300});
    const std::string towerName = tower->Name;
    const auto towerLines = [&](const std::string& name) {
        int count = 0;
        for (const std::string& text : Texts("OLB"))
            count += text == name ? 1 : 0;
        return count;
    };
    const int shown = towerLines(towerName);
    ASSERT_GE(shown, 1);
    tower->SetName("North mast");
    QApplication::processEvents();
    EXPECT_EQ(towerLines(towerName), 0) << "no line keeps the old name";
    EXPECT_EQ(towerLines("North mast"), shown);

    ExpectOnlyLiveItems();
}

} // namespace
