// The menu a right click on the map shows, read from the screen as a person meets it: the right button
// pressed and released with the real pointer over an object of every kind a tool places, the atmosphere
// and each model icon, in the main window on a display of its own. The menu shown holds every item the
// object's menu holds, its own class's items among them, with their captions; and choosing one of an
// object's own items does what it says.
#include "display/RealDisplay.h"

#include "app/MainFormFixture.h"
#include "app/MapObjectsOnScreen.h"
#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "devices/TMultiMeter.h"
#include "platform/QtEventPump.h"
#include "platform/ResultWindowService.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "results/TResultForm.h"
#include "sensors/TThermometer.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

std::vector<std::string> Captions(const TPopupMenu& menu)
{
    std::vector<std::string> captions;
    for (const TPopupMenuItem& item : menu.GetItems())
        captions.push_back(item.Caption);
    return captions;
}

class ShownPopupMenusTest : public MapViewWithDialogsFixture
{
protected:
    void SetUp() override
    {
        if (!TRealDisplay::Instance().Ready())
            GTEST_SKIP() << "No real display: " << TRealDisplay::Instance().WhyNot()
                         << ". Offscreen, no menu is shown where the pointer is.";
        MapViewWithDialogsFixture::SetUp();
        Form->resize(1200, 950);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QTest::qWait(200);
        TUiRegistry::Instance().InstallResultWindows(Windows);
    }
    // The program's own pump: what a menu command posts is handled as the event loop runs.
    EventPump& FixturePump() override { return QtPump; }

    QPoint OnScreen(TPoint at) const { return View().mapToGlobal(QPoint(at.x, at.y)); }

    // Right-clicks with the real pointer at the map point and reads every menu that comes, each as its
    // captions, "-" for a separator. In the first, `choose` is then chosen with the real pointer; any other
    // menu is closed. Nothing is selected before, unless the selection is to be kept.
    std::vector<std::vector<std::string>> RightClick(TPoint at, const std::string& choose = {},
                                                     bool keepSelection = false)
    {
        if (!keepSelection)
            Trigger("SelNoneMI");
        QTest::qWait(20);
        EXPECT_TRUE(Form->MapAreaOnScreen().contains(OnScreen(at))) << "the point is off the screen";
        std::vector<std::vector<std::string>> menus;
        QPointer<QMenu> choosing;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A menu being chosen in takes the click that comes through the window system.
            if (menu == nullptr || !menu->isVisible() || (choosing != nullptr && choosing->isVisible()))
                return;
            menus.emplace_back();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                menus.back().push_back(action->isSeparator() ? "-" : action->text().toStdString());
                if (menus.size() == 1 && !choose.empty() && action->text().toStdString() == choose)
                    chosen = action;
            }
            if (chosen != nullptr) {
                choosing = menu;
                EXPECT_TRUE(TRealDisplay::Instance().Click(menu->mapToGlobal(menu->actionGeometry(chosen).center())));
            } else
                menu->close();
        });
        poll.start();
        EXPECT_TRUE(TRealDisplay::Instance().Click(OnScreen(at), 3));
        for (int waited = 0; menus.empty() && waited < 3000; waited += 20)
            QTest::qWait(20);
        // Whatever the click set off is done, a second menu included.
        QTest::qWait(300);
        poll.stop();
        EXPECT_FALSE(menus.empty()) << "no menu came";
        return menus;
    }
    // The one menu a right click shows: its captions.
    std::vector<std::string> MenuOfRightClick(TPoint at, const std::string& choose = {}, bool keepSelection = false)
    {
        const std::vector<std::vector<std::string>> menus = RightClick(at, choose, keepSelection);
        EXPECT_EQ(menus.size(), 1u) << "menus shown";
        return menus.empty() ? std::vector<std::string>{} : menus.front();
    }

    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
    QtEventPump QtPump;
};

// Over an object of every kind a tool places (a sensor at its glyph on a tower of its own), the atmosphere
// and each model icon: the menu shown is the whole menu the object built, its class's own items last.
TEST_F(ShownPopupMenusTest, TheMenuShownOverEachKindHoldsEveryItemOfItsMenu)
{
    TProject& project = Project();
    std::vector<TMapObject*> objects = PlaceSpreadWithEveryTool(project);
    for (TMapObject* object : AtmosphereAndModels(project))
        objects.push_back(object);
    QTest::qWait(50);
    for (TMapObject* object : objects) {
        const std::string name = object->Name;
        SCOPED_TRACE(name);
        const TPoint at = PointingAt(project, *object);
        TMapObject* carrier = CarrierOf(*object);
        const TMapObject* found = project.ObjectUnderPoint(at);
        if (found != (carrier != nullptr ? carrier : object)) {
            ADD_FAILURE() << "the point (" << at.x << ", " << at.y << ") finds "
                          << (found != nullptr ? found->Name : std::string("nothing"));
            continue;
        }
        const std::vector<std::string> shown = MenuOfRightClick(at);
        const std::vector<std::string> built = Captions(project.GetPopupMenu());
        EXPECT_FALSE(built.empty());
        EXPECT_EQ(shown, built);
    }
}

// Choosing an object's own item of the menu shown does what it says: the tower's profile calculations open
// the "Profile Data" dialog, the atmosphere arranges the model icons from (80, 5) on, the plot's "View
// Plot" shows its results window, the meter becomes a label, and a chain's node is inserted and deleted.
TEST_F(ShownPopupMenusTest, ChoosingAnObjectsOwnItemDoesWhatItSays)
{
    TProject& project = Project();
    auto* tower = new TInstrumentTower(&project, TPoint{200, 250});
    EXPECT_EQ(InModalDialog([&] { MenuOfRightClick(tower->Position, TInstrumentTower::ProfileItem); },
                            [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }),
              "TSensorProfileForm");

    TAtmosphere* atmosphere = project.Atmosphere;
    ASSERT_NE(atmosphere, nullptr);
    atmosphere->SetPosition(400, 400);
    QTest::qWait(20);
    const std::vector<std::string> atmosphereMenu =
        MenuOfRightClick(MiddleOfDrawing(project, *atmosphere), TAtmosphere::ArrangeModelIconsItem);
    EXPECT_NE(std::find(atmosphereMenu.begin(), atmosphereMenu.end(), TAtmosphere::ArrangeModelIconsItem),
              atmosphereMenu.end());
    EXPECT_EQ(atmosphere->Position, (TPoint{80, 5}));

    auto* plot = new TProfilePlot(&project, TPoint{350, 250});
    new TThermometer(&project, plot->GetProfilePlatform(), 0);
    QTest::qWait(20);
    MenuOfRightClick(MiddleOfDrawing(project, *plot), "&View Plot");
    TResultForm* results = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TResultForm*>(widget); form != nullptr && form->isVisible())
            results = form;
    ASSERT_NE(results, nullptr) << "no results window came";
    results->close();
    QTest::qWait(20);

    TMapObject* meter = nullptr;
    for (const TKindRecord* record : RecordsPlacedAtPress(FamilyCode::DataDevice))
        if (record->Kind == TKind::MultiMeter)
            meter = PlaceAtPress(*record, &project, TPoint{500, 250});
    ASSERT_NE(meter, nullptr);
    QTest::qWait(20);
    MenuOfRightClick(MiddleOfDrawing(project, *meter), "As &Label");
    EXPECT_EQ(dynamic_cast<TMultiMeter*>(meter)->Style, TMultiMeter::LabelStyle);

    // A chain's node items come for the chain selected alone, at the node pressed. Inserted after node 1,
    // the new node lies halfway to node 2, (300, 415); node 1 deleted, it follows node 0.
    auto* chain = new TMultiPathSensor(&project, {{150, 400}, {250, 430}, {350, 400}}, true);
    chain->SelectObject(true, true);
    const std::vector<std::string> chainMenu =
        MenuOfRightClick(TPoint{250, 430}, TNPointMapObject::InsertNodeAfterItem, true);
    ASSERT_GE(chainMenu.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(chainMenu.end() - 4, chainMenu.end()),
              (std::vector<std::string>{"-", TNPointMapObject::DeleteNodeItem, TNPointMapObject::InsertNodeBeforeItem,
                                        TNPointMapObject::InsertNodeAfterItem}));
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{150, 400}, {250, 430}, {300, 415}, {350, 400}}));
    chain->SelectObject(true, true);
    MenuOfRightClick(TPoint{250, 430}, TNPointMapObject::DeleteNodeItem, true);
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{150, 400}, {300, 415}, {350, 400}}));
}

} // namespace
