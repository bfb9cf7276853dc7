// A tower whose sensor's dialog took a position far off the map (-1e5 for -15) goes when a click on the
// bare map deselects it: on a display where the click comes through the window system, the person sees a
// message naming the tower and its sensor, Enter closes it, the status window's log keeps the line, and
// the map goes on answering the mouse as before (no press left hanging by the message).
#include "display/ShownMainWindow.h"

#include "app/QtPrompter.h"
#include "app/TProjectStatusForm.h"
#include "mapobjects/TGroundSurface.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <optional>

using namespace vortisan::test;

namespace {

class OffMapNoticeTest : public ShownMainWindowFixture
{
protected:
    TProject& Project() const { return *Form->GetProject(); }
    // A point of the map shown on the screen where no object lies (the map's own surface aside).
    std::optional<TPoint> BareMapPoint() const
    {
        const QRect shown = Form->MapAreaOnScreen();
        for (int y = 60; y < 400; y += 37)
            for (int x = 60; x < 600; x += 41) {
                const QPoint screen = Form->ProjectView()->mapToGlobal(QPoint(x, y));
                TMapObject* under = Project().ObjectUnderPoint(TPoint{x, y});
                const bool surface = Project().MapSurface != nullptr && under == &Project().MapSurface->AsMapObject();
                if (shown.contains(screen) && (under == nullptr || surface))
                    return TPoint{x, y};
            }
        return std::nullopt;
    }
    QPoint OnScreen(TPoint point) const { return Form->ProjectView()->mapToGlobal(QPoint(point.x, point.y)); }
};

TEST_F(OffMapNoticeTest, AClickThatLeavesATowerOutsideTheMapShowsWhatWentAndTheMapGoesOnAnswering)
{
    QtPrompter boxes;
    PrompterScope shown(boxes);
    for (int slip = 1; slip <= 2; ++slip) {
        SCOPED_TRACE("slip " + std::to_string(slip));
        auto* tower = new TInstrumentTower(&Project(), TPoint{300, 250});
        TSensor* sensor = CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 0);
        ASSERT_NE(sensor, nullptr);
        const QString towerName = QString::fromStdString(tower->Name);
        const QString sensorName = QString::fromStdString(sensor->Name);
        sensor->SetSelected(true);
        tower->SetPosition(-1e5, 250);
        Project().PostMessage(WM_USER_REPAINT);
        QTest::qWait(100);
        const std::optional<TPoint> bare = BareMapPoint();
        ASSERT_TRUE(bare.has_value());

        // The message waits for the person inside the click's handling: it is read and answered from there.
        QString told;
        QString title;
        bool answered = false;
        InModalDialog(
            [&] {
                ASSERT_TRUE(TRealDisplay::Instance().Click(OnScreen(*bare)));
                (void)QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 8000);
            },
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    told = box->text();
                    title = box->windowTitle();
                }
                (void)QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }, 3000);
                EXPECT_TRUE(TRealDisplay::Instance().Keys("Return"));
                answered = true;
            });
        ASSERT_TRUE(answered) << "no message came";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter closes it";
        EXPECT_EQ(title, QStringLiteral("Vortisan - Warning"));
        EXPECT_TRUE(told.contains(towerName + QStringLiteral(" lay entirely outside the map"))) << told.toStdString();
        EXPECT_TRUE(told.contains(sensorName)) << told.toStdString();
        for (const QString& line : told.split(QLatin1Char('\n')))
            EXPECT_TRUE(Form->StatusForm()->LogLines().contains(line)) << line.toStdString();
        EXPECT_EQ(Project().GetSelectionCount(), 0);

        // The press that deselected is over: moving the pointer draws no band, and the next click on the
        // bare map is a plain click again.
        const QPoint from = OnScreen(*bare);
        ASSERT_TRUE(TRealDisplay::Instance().MoveTo(from + QPoint(60, 40)));
        QTest::qWait(200);
        EXPECT_TRUE(Project().MapInput.RubberBand().empty()) << "a band is drawn as if the button were held";
        ASSERT_TRUE(TRealDisplay::Instance().Click(from));
        QTest::qWait(300);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Project().MapInput.RubberBand().empty());
    }
}

} // namespace
