// Where the help window goes: beside the window it was opened from, wholly on the screen, and over the
// main window's map (never its menus and tool bars) when the main window fills the screen.
#include "app/HelpWindowPlacement.h"

#include <gtest/gtest.h>

namespace {

struct TPlacementCase
{
    const char* What;
    QRect Origin;
    QRect MayCover;
    QRect Screen;
    QSize Frame;
    QRect Expected;
};

TEST(HelpWindowPlacementTest, TheHelpStandsBesideItsWindowOnTheScreen)
{
    const QRect wide(0, 0, 1400, 900);
    const QRect small(0, 0, 800, 600);
    const QSize help(640, 560);
    // Worked by hand: the gap between the windows is 4 pixels; a rectangle (x, y, w, h) ends at x + w - 1.
    const TPlacementCase cases[] = {
        // Room on the right: x = 399 + 1 + 4, level with the dialog's top.
        {"room on the right", {100, 100, 300, 200}, {}, wide, help, {404, 100, 640, 560}},
        // At the right edge: left of it, x = 1000 - 4 - 640.
        {"room on the left only", {1000, 100, 300, 200}, {}, wide, help, {356, 100, 640, 560}},
        // Low on the screen: the top is raised to 900 - 560 so that the whole frame shows.
        {"low on the screen", {100, 700, 300, 150}, {}, wide, help, {404, 340, 640, 560}},
        // Neither side takes 640: narrower on the right, 799 - 289 - 4 = 506 wide; top 600 - 560 = 40.
        {"narrower beside it", {40, 60, 250, 150}, {}, small, help, {294, 40, 506, 560}},
        // The main window fills the screen: over the right of its map, from the map's top (120) down.
        {"over the main window's map", wide, {2, 120, 1396, 740}, wide, help, {758, 120, 640, 560}},
        // A map that starts low: the help is made shorter, 900 - 500 = 400, rather than cover the bars.
        {"shorter below tall tool bars", wide, {2, 500, 1396, 380}, wide, help, {758, 500, 640, 400}},
        // A help window larger than the screen takes the screen's height and the room on the right.
        {"larger than the screen", {600, 400, 100, 100}, {}, wide, {2000, 1200}, {704, 0, 696, 900}},
    };
    for (const TPlacementCase& c : cases) {
        const QRect placed = PlaceHelpWindow(c.Origin, c.MayCover, c.Screen, c.Frame);
        EXPECT_EQ(placed, c.Expected) << c.What;
        EXPECT_TRUE(c.Screen.contains(placed)) << c.What << ": the title bar and the frame stay on the screen";
        if (c.MayCover.isEmpty()) {
            EXPECT_FALSE(placed.intersects(c.Origin)) << c.What << ": beside, not over, its window";
        } else {
            EXPECT_GE(placed.top(), c.MayCover.top()) << c.What << ": below the menus and tool bars";
        }
    }
}

} // namespace
