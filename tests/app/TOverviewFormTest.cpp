// The map overview, offscreen: its size from the map, the frame of the visible area, Ctrl-drags of the
// frame that scroll the map, plain drags that move the window, and when it opens.
#include "ToolWindowFixtures.h"

#include "app/TOverviewForm.h"

#include <QAction>
#include <QImage>

using namespace vortisan::test;

namespace {

class TOverviewFormTest : public ToolWindowFixture
{
protected:
    // The map takes this size (a map is at least as large as the visible area: the window is made small
    // first).
    void ResizeMap(int width, int height)
    {
        const QSize before = Form->size();
        Form->resize(700, 450);
        Settle();
        Project().ResizeMap(width, height);
        Form->resize(before);
        Settle();
        EXPECT_EQ(Project().MapWidth, width);
        EXPECT_EQ(Project().MapHeight, height);
    }
    // The map takes this size, then the overview opens.
    TOverviewForm& OpenWithMap(int width, int height)
    {
        ResizeMap(width, height);
        Trigger("VPOFMI");
        Settle();
        EXPECT_NE(Form->GetOverviewForm(), nullptr);
        return *Form->GetOverviewForm();
    }
    QPoint Scroll() const
    {
        int x = 0;
        int y = 0;
        Form->GetMapScrollPosition(x, y);
        return {x, y};
    }
};

TEST_F(TOverviewFormTest, AThousandBySixHundredFortyMapGivesAHundredBySixtyFourWindow)
{
    TOverviewForm& overview = OpenWithMap(1000, 640);
    EXPECT_EQ(overview.frameGeometry().size(), QSize(100, 64));
    EXPECT_TRUE(Action("VPOFMI")->isChecked());
    EXPECT_EQ(Button("ShowOverviewSB")->toolTip().toStdString(), "Hide map overview");
}

TEST_F(TOverviewFormTest, WithTheWholeMapVisibleTheFrameCoversTheClientArea)
{
    ResizeMap(1000, 640);
    Form->resize(1400, 1000);
    Settle();
    Trigger("VPOFMI");
    Settle();
    ASSERT_NE(Form->GetOverviewForm(), nullptr);
    TOverviewForm& overview = *Form->GetOverviewForm();
    ASSERT_GE(Form->VisibleMapWidth(), 1000);
    ASSERT_GE(Form->VisibleMapHeight(), 640);
    EXPECT_TRUE(overview.FrameRect().contains(overview.rect()))
        << "frame " << overview.FrameRect().width() << " x " << overview.FrameRect().height();
    // All four sides show, on the window's edges, inverting the map under them; inside, the map.
    const QImage shown = overview.grab().toImage();
    const QImage map = Project().MapBitmap.scaled(overview.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    auto inverted = [&](int x, int y) {
        return QColor(shown.pixel(x, y)).rgb() == ((~map.pixel(x, y) & 0xFFFFFFu) | 0xFF000000u);
    };
    for (const QPoint& edge : {QPoint(50, 0), QPoint(50, 63), QPoint(0, 30), QPoint(99, 30)})
        EXPECT_TRUE(inverted(edge.x(), edge.y())) << edge.x() << "," << edge.y();
    EXPECT_EQ(shown.pixel(50, 30), map.pixel(50, 30) | 0xFF000000u);
}

TEST_F(TOverviewFormTest, ACtrlDragInsideTheFrameScrollsTheMapAndOneOutsideDoesNothing)
{
    // 3000 x 2400 pixels: the overview is 300 x 240, one overview pixel per 10 map pixels.
    TOverviewForm& overview = OpenWithMap(3000, 2400);
    ASSERT_EQ(overview.size(), QSize(300, 240));
    ASSERT_EQ(Scroll(), QPoint(0, 0));
    const QRect frame = overview.FrameRect();
    ASSERT_EQ(frame.topLeft(), QPoint(0, 0));
    ASSERT_TRUE(frame.contains(QPoint(5, 5)));

    // Grabbed at (5, 5) and moved by (10, 5): the map scrolls by trunc(10 x 3000 / 300) and
    // trunc(5 x 2400 / 240), and the frame follows it.
    Drag(&overview, QPoint(5, 5), QPoint(15, 10), Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Scroll(), QPoint(100, 50));
    EXPECT_EQ(overview.FrameRect().topLeft(), QPoint(10, 5));
    EXPECT_EQ(overview.FrameRect().size(), frame.size());

    const QPoint outside = overview.FrameRect().bottomRight() + QPoint(20, 20);
    const QPoint corner = overview.pos();
    Drag(&overview, outside, outside + QPoint(30, 30), Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Scroll(), QPoint(100, 50)) << "a Ctrl-drag from outside the frame scrolls nothing";
    EXPECT_EQ(overview.pos(), corner) << "nor does it move the window";
}

TEST_F(TOverviewFormTest, APlainDragMovesTheWindow)
{
    TOverviewForm& overview = OpenWithMap(3000, 2400);
    const QPoint corner = overview.pos();
    Drag(&overview, QPoint(5, 5), QPoint(5 + 30, 5 + 20));
    Settle();
    EXPECT_EQ(overview.pos(), corner + QPoint(30, 20));
    EXPECT_EQ(Scroll(), QPoint(0, 0)) << "even a press inside the frame moves the window without Ctrl";
}

TEST_F(TOverviewFormTest, TheOverviewOpensWithEveryProjectWhileItsViewItemIsChecked)
{
    Trigger("VPOFMI");
    Settle();
    TOverviewForm* first = Form->GetOverviewForm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetProject(), &Project());
    Trigger("FileNewMI");
    Settle();
    ASSERT_NE(Form->GetOverviewForm(), nullptr) << "it opens again with the new project";
    EXPECT_EQ(Form->GetOverviewForm()->GetProject(), &Project());

    // Its own Close command closes it for good: the next project opens without it.
    auto* close = Form->GetOverviewForm()->findChild<QAction*>(QStringLiteral("CloseMI"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    Settle();
    EXPECT_EQ(Form->GetOverviewForm(), nullptr);
    EXPECT_FALSE(Action("VPOFMI")->isChecked());
    Trigger("FileNewMI");
    Settle();
    EXPECT_EQ(Form->GetOverviewForm(), nullptr);
}

TEST_F(TOverviewFormTest, TheStoredSettingsOpenTheOverviewAndTheObjectListAtStart)
{
    FormScope.reset();
    Form.reset();
    Session().Program.Defaults.MainForm.ShowMapOverview = true;
    Session().Program.Defaults.MainForm.ShowObjectList = true;
    Form = std::make_unique<TMainForm>(*Configuration);
    FormScope = std::make_unique<ShellViewScope>(*Form);
    EXPECT_TRUE(Action("VPOFMI")->isChecked());
    EXPECT_TRUE(Action("VOLMI")->isChecked());
    Form->FormActivate();
    Settle();
    EXPECT_NE(Form->GetOverviewForm(), nullptr);
    EXPECT_TRUE(Form->ObjectListExists());
}

} // namespace
