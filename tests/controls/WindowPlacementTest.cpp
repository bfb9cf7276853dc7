// Where the program puts a window: its whole frame within the work area, also before the window manager
// has framed it, when another framed window's frame stands in for its own.
#include "controls/WindowPlacement.h"
#include "app/UiTestApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace vortisan::test;

namespace {

TEST(WindowPlacementTest, AFrameIsPulledAndWhereLargerShrunkIntoTheArea)
{
    // A work area of 1000 x 960 below a 40-pixel panel; a rectangle (x, y, w, h) ends at x + w - 1.
    const QRect area(0, 40, 1000, 960);
    const struct
    {
        const char* What;
        QRect Frame;
        QRect Expected;
    } cases[] = {
        {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
        // 20 pixels below the bottom: up to 1000 - 200 = 800.
        {"low on the screen", {100, 820, 300, 200}, {100, 800, 300, 200}},
        {"past the right edge", {900, 100, 300, 200}, {700, 100, 300, 200}},
        {"above the panel", {-30, 10, 300, 200}, {0, 40, 300, 200}},
        {"taller than the area", {100, 500, 300, 1200}, {100, 40, 300, 960}},
    };
    for (const auto& c : cases) {
        const QRect fitted = FitFrameInto(c.Frame, area);
        EXPECT_EQ(fitted, c.Expected) << c.What;
        EXPECT_TRUE(area.contains(fitted)) << c.What;
    }
}

TEST(WindowPlacementTest, AWindowPlacedAtTheBottomEdgeLiesWhollyInTheWorkAreaFrameIncluded)
{
    EnsureApp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A framed window already up lends its frame to the new one, which has none until it is shown.
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QMargins frame = ExpectedFrameMargins(shown);

    QWidget window;
    window.resize(300, 200);
    EXPECT_EQ(ExpectedFrameMargins(window), frame);
    PlaceWindow(window, QPoint(area.left() + 50, area.bottom() - 10));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().bottom() << " below " << area.bottom();
    EXPECT_EQ(window.frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(window.size(), QSize(300, 200));

    // Larger than the area: made smaller, frame and all.
    QWidget large;
    large.resize(area.width() + 100, area.height() + 100);
    PlaceWindow(large, QPoint(area.left(), area.top()));
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    EXPECT_TRUE(area.contains(large.frameGeometry()));
}

} // namespace
