// The Project Status window opening by itself over a maximised main window, on a display where a click goes
// where the person clicks: it comes up in a corner of the map where it hides no object and not the pointer,
// or, where every corner holds an object, not until it is asked for; and it waits while the person is
// placing on the map. Every object stays under the person's clicks.
#include "display/RealDisplay.h"

#include "app/MainFormFixture.h"
#include "app/TProjectStatusForm.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TMultiPointSensor.h"
#include "platform/QtEventPump.h"
#include "platforms/TProfilePlot.h"

#include <QCursor>
#include <QScreen>
#include <QTest>

#include <array>
#include <functional>
#include <vector>

using namespace vortisan::test;

namespace {

class StatusWindowPlacementTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        if (!TRealDisplay::Instance().Ready())
            GTEST_SKIP() << "No real display: " << TRealDisplay::Instance().WhyNot()
                         << ". Offscreen, no window is maximised and no click is taken by the window on top.";
        MainFormFixture::SetUp();
        Form->FormActivate();
        Form->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        const QRect area = Form->screen()->availableGeometry();
        for (int waited = 0; waited < 5000 && Form->frameGeometry().width() < area.width(); waited += 50)
            QTest::qWait(50);
        ASSERT_GE(Form->frameGeometry().width(), area.width()) << "the window manager did not maximise the window";
        QTest::qWait(200);
        Status = Form->StatusForm();
        Status->ShowStatus(false);
    }

    // The program's own pump: what the objects post (a new one's notice to the status object) is handled
    // as the event loop runs.
    EventPump& FixturePump() override { return QtPump; }

    // A new project whose map reaches past the window on both sides.
    void NewProject()
    {
        Status->ShowStatus(false);
        Form->GetProject()->SetModified(false);
        Trigger("FileNewMI");
        Form->GetProject()->ResizeMap(2400, 2000);
        QTest::qWait(100);
    }
    // The part of the map on the screen, and the point `inset` pixels inside its corner (0 top left, 1 top
    // right, 2 bottom left, 3 bottom right) in map pixels (zoom 1, not scrolled).
    QRect MapOnScreen() const { return Form->MapAreaOnScreen().intersected(Form->screen()->availableGeometry()); }
    TPoint Corner(int corner, int inset) const
    {
        const QRect map = MapOnScreen();
        const QPoint screen((corner % 2 == 0) ? map.left() + inset : map.right() - inset,
                            corner < 2 ? map.top() + inset : map.bottom() - inset);
        const QPoint onView = Form->ProjectView()->mapFromGlobal(screen);
        return TPoint{onView.x(), onView.y()};
    }
    QPoint OnScreen(TPoint point) const { return Form->ProjectView()->mapToGlobal(QPoint(point.x, point.y)); }

    // Clicks with the real pointer at each point and tells whether the click selected an object of the kind
    // there (it reached the map, not a window over it).
    std::vector<bool> ClicksReachTheMap(const std::vector<std::pair<TPoint, uint8_t>>& targets) const
    {
        std::vector<bool> reached;
        for (const auto& [point, kind] : targets) {
            EXPECT_TRUE(TRealDisplay::Instance().Click(OnScreen(point)));
            QTest::qWait(300);
            bool selected = false;
            for (const TMapObject* object : MapObjectList().Items())
                selected = selected || (object->Kind == kind && object->Selected);
            reached.push_back(selected);
            // Back to nothing selected, the pointer away from the objects.
            Form->GetProject()->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        }
        return reached;
    }

    QtEventPump QtPump;
    TProjectStatusForm* Status = nullptr;
};

// The window opens by itself when Run greys (an object reports an error) and after opening a project that
// cannot run. Where the corner farthest from the pointer holds a sensor's nodes and a plot, it
// goes to another corner; where every corner holds something, it stays closed until it is asked for.
TEST_F(StatusWindowPlacementTest, OpeningByItselfOverAMaximisedWindowItHidesNoObject)
{
    struct TCase
    {
        const char* Name;
        std::array<bool, 4> Occupied; // the corners that hold an object, besides the sensor's upper nodes
        bool ByOpening;
        bool Opens;
    };
    const TCase cases[] = {
        {"Run greys, the corners away from the pointer taken", {true, true, false, false}, false, true},
        {"a project opened, the corners away from the pointer taken", {true, true, false, false}, true, true},
        {"Run greys, every corner taken", {true, true, true, true}, false, false},
    };
    const std::string path = PathOf("corners.vsx");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewProject();
        TProject& project = *Form->GetProject();
        // The pointer rests near the bottom left corner, or in the middle when every corner is taken.
        const QRect map = MapOnScreen();
        const QPoint pointer = c.Occupied[2] ? map.center() : QPoint(map.left() + 40, map.bottom() - 40);
        QCursor::setPos(pointer);
        QTest::qWait(100);
        // A sensor with two nodes near each upper corner, a plot near the top right corner, and whatever
        // else the case puts in the lower corners.
        const std::vector<TPoint> nodes = {Corner(0, 60), Corner(0, 200), Corner(1, 200), Corner(1, 60)};
        new TMultiPointSensor(&project, nodes, true);
        std::vector<std::pair<TPoint, uint8_t>> targets;
        for (const TPoint& node : nodes)
            targets.emplace_back(node, KindCode(TKind::MultiPointSensor));
        targets.emplace_back(TPoint{Corner(1, 60).x, Corner(1, 200).y}, KindCode(TKind::ProfilePlot));
        TProfilePlot* plot = new TProfilePlot(&project, targets.back().first);
        for (int corner = 2; corner < 4; ++corner)
            if (c.Occupied[static_cast<std::size_t>(corner)]) {
                targets.emplace_back(Corner(corner, 100), KindCode(TKind::ProfilePlot));
                new TProfilePlot(&project, targets.back().first);
            }
        ASSERT_FALSE(Status->isVisible());
        // Run greys: the plot reports an error.
        plot->SetErrorCode(20, true);
        QTest::qWait(500);
        if (c.ByOpening) {
            Status->ShowStatus(false);
            Prompts.ScriptFileName(path);
            Trigger("FileSaveAsMI");
            ASSERT_TRUE(Form->WasProjectSaved());
            NewProject();
            QCursor::setPos(pointer);
            Form->OpenProjectFile(path);
            ASSERT_EQ(Form->GetFileName(), path);
            QTest::qWait(500);
        }
        EXPECT_EQ(Status->isVisible(), c.Opens);
        if (Status->isVisible()) {
            EXPECT_FALSE(Status->frameGeometry().contains(pointer));
            EXPECT_TRUE(MapOnScreen().intersects(Status->frameGeometry())) << "no room beside a maximised window";
        }
        EXPECT_EQ(ClicksReachTheMap(targets), std::vector<bool>(targets.size(), true));
        // Asked for, it comes, wherever that is.
        if (!c.Opens) {
            Trigger("VPSFMI");
            QTest::qWait(300);
            EXPECT_TRUE(Status->isVisible());
        }
    }
}

// While points of a multi-point sensor are being placed, Run greying opens no window where the next click
// may go; the window comes once the person is back with the pointer.
TEST_F(StatusWindowPlacementTest, TheWindowWaitsWhileThePersonPlacesOnTheMap)
{
    NewProject();
    const QRect map = MapOnScreen();
    QCursor::setPos(QPoint(map.left() + 40, map.bottom() - 40));
    Click("MultiPointSB");
    QTest::qWait(100);
    ASSERT_TRUE(TRealDisplay::Instance().Click(map.center()));
    ASSERT_TRUE(TRealDisplay::Instance().Click(map.center() + QPoint(120, -80)));
    QTest::qWait(300);
    ASSERT_TRUE(Form->GetProject()->PointsCollecting);
    // Run greys: an object away from the clicks reports an error.
    (new TProfilePlot(Form->GetProject(), Corner(2, 300)))->SetErrorCode(20, true);
    QTest::qWait(800);
    EXPECT_FALSE(Status->isVisible()) << "the window came while the sensor's points were being placed";
    Click("PointerSB");
    QTest::qWait(800);
    EXPECT_TRUE(Status->isVisible());
}

} // namespace
