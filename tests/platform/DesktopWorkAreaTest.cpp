/*
 * Checks the reported work area against Qt's available geometry for the primary screen.
 */
#include "TestApp.h"

#include "platform/DesktopWorkArea.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(DesktopWorkAreaTest, IsTheScreensAvailableArea)
{
    // Qt has no screens before the GUI application exists, so this comes first.
    vortisan::test::EnsureGuiApp();
    const QRect area = GetDesktopWorkArea();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(area, QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_GT(area.width(), 0);
    EXPECT_GT(area.height(), 0);
}

} // namespace
