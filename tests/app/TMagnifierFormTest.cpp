// The magnifying glass, offscreen: where it opens, the map pixels it shows, the mouse over it, and its
// Close command.
#include "ToolWindowFixtures.h"

#include "app/TMagnifierForm.h"
#include "mapobjects/TGroundSurface.h"

#include <QAction>
#include <QImage>

using namespace vortisan::test;

namespace {

class TMagnifierFormTest : public ToolWindowFixture
{
protected:
    TMagnifierForm* Glass() const { return Form->GetMagnifierForm(); }
    TMagnifierForm& Open()
    {
        Trigger("VMMI");
        Settle();
        EXPECT_NE(Glass(), nullptr);
        return *Glass();
    }
    void CloseGlass()
    {
        Trigger("VMMI");
        Settle();
        ASSERT_EQ(Glass(), nullptr);
    }
};

TEST_F(TMagnifierFormTest, OpensAtEightyEightyFirstAndWhenTheStoredCornerIsFarOff)
{
    const QRect area = Form->MapAreaOnScreen();
    struct TCase
    {
        const char* Name;
        QPoint Stored;
        QPoint Expected;
    };
    const TCase cases[] = {
        {"never placed", {-1000, -1000}, {80, 80}},
        {"far beyond the map area", {5000, 4000}, {80, 80}},
        {"19 px inside the right edge", {area.left() + area.width() - 19, area.top() + 10}, {80, 80}},
        {"inside the map area", {area.left() + 200, area.top() + 150}, {area.left() + 200, area.top() + 150}},
    };
    for (const TCase& c : cases) {
        Session().Program.Defaults.MainForm.MagnifierLeft = c.Stored.x();
        Session().Program.Defaults.MainForm.MagnifierTop = c.Stored.y();
        TMagnifierForm& glass = Open();
        EXPECT_EQ(glass.pos(), c.Expected) << c.Name;
        EXPECT_EQ(glass.size(), QSize(81, 81)) << c.Name;
        CloseGlass();
        // The corner it had is kept for the next time.
        EXPECT_EQ(
            QPoint(Session().Program.Defaults.MainForm.MagnifierLeft, Session().Program.Defaults.MainForm.MagnifierTop),
            c.Expected)
            << c.Name;
    }
}

TEST_F(TMagnifierFormTest, KnownMapPixelsAppearAsNineByNineBlocksWithTheCentreFramed)
{
    TMagnifierForm& glass = Open();
    ASSERT_TRUE(Action("VMMI")->isChecked());
    EXPECT_EQ(Button("MagnifierSB")->toolTip().toStdString(), "Hide magnifying glass");
    // A pattern of known colours round map pixel (200, 150): red grows to the right, blue downwards.
    QImage& map = Project().MapBitmap;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            map.setPixel(200 + dx, 150 + dy, qRgb(100 + 10 * dx, 60, 100 + 10 * dy));
    Form->UpdateMagnifier(200, 150);
    Settle();
    const QImage shown = glass.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(81, 81));
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QColor expected(100 + 10 * dx, 60, 100 + 10 * dy);
            // The middle of each block, and its inner part, show the map pixel.
            const int left = (dx + 4) * 9;
            const int top = (dy + 4) * 9;
            EXPECT_EQ(QColor(shown.pixel(left + 4, top + 4)), expected) << dx << "," << dy;
            EXPECT_EQ(QColor(shown.pixel(left + 1, top + 7)), expected) << dx << "," << dy;
        }
    // The centre block's outer ring is inverted: pixels 36 to 44.
    const QColor centre(100, 60, 100);
    const QColor inverted(255 - 100, 255 - 60, 255 - 100);
    for (int i : {36, 40, 44}) {
        EXPECT_EQ(QColor(shown.pixel(i, 36)), inverted) << i;
        EXPECT_EQ(QColor(shown.pixel(36, i)), inverted) << i;
        EXPECT_EQ(QColor(shown.pixel(44, i)), inverted) << i;
    }
    EXPECT_EQ(QColor(shown.pixel(40, 40)), centre);
    EXPECT_EQ(QColor(shown.pixel(35, 40)), QColor(90, 60, 100)) << "the frame stays inside the centre block";

    // At the map's corner the pixels beyond its edges take the map colour.
    Form->UpdateMagnifier(0, 0);
    Settle();
    const QImage corner = glass.grab().toImage();
    const uint32_t mapColor = Project().MapSurface->GetMapColor();
    const QColor offMap(mapColor & 0xFF, (mapColor >> 8) & 0xFF, (mapColor >> 16) & 0xFF);
    EXPECT_EQ(QColor(corner.pixel(4, 4)), offMap);
    EXPECT_EQ(QColor(corner.pixel(40 + 9, 4)), offMap) << "the row above the map";
    EXPECT_EQ(QColor(corner.pixel(4 + 36, 4 + 45)), QColor(map.pixel(0, 1)));
}

TEST_F(TMagnifierFormTest, MovesOverTheGlassReachTheMapAndAPressDragsIt)
{
    const QRect area = Form->MapAreaOnScreen();
    Session().Program.Defaults.MainForm.MagnifierLeft = area.left() + 200;
    Session().Program.Defaults.MainForm.MagnifierTop = area.top() + 150;
    TMagnifierForm& glass = Open();
    // Move over the glass: the map's status bar follows the pointer as if the glass were not there.
    const QPoint onGlass(40, 40);
    const QPoint global = glass.mapToGlobal(onGlass);
    const QPoint onMap = View().mapFromGlobal(global);
    Mouse(&glass, QEvent::MouseMove, onGlass, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Project().PointerPos, (TPoint{onMap.x(), onMap.y()}));

    const QPoint corner = glass.pos();
    Drag(&glass, QPoint(10, 10), QPoint(10 + 35, 10 + 15));
    EXPECT_EQ(glass.pos(), corner + QPoint(35, 15));
}

TEST_F(TMagnifierFormTest, CloseMIClosesTheGlassAndUnchecksTheViewItem)
{
    TMagnifierForm& glass = Open();
    auto* close = glass.findChild<QAction*>(QStringLiteral("CloseMI"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    Settle();
    EXPECT_EQ(Glass(), nullptr);
    EXPECT_FALSE(Action("VMMI")->isChecked());
    EXPECT_EQ(Button("MagnifierSB")->toolTip().toStdString(), "Show magnifying glass");
    // The button opens it again.
    Click("MagnifierSB");
    EXPECT_NE(Glass(), nullptr);
    EXPECT_TRUE(Action("VMMI")->isChecked());
}

} // namespace
