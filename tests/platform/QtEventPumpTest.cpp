// The window's event pump drains what is posted to the project as soon as the event loop runs again,
// with nobody calling the pump: the program idles in Qt's loop between two things the user does.
#include "TestApp.h"
#include "platform/QtEventPump.h"
#include "platform/TMessageQueue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vortisan::test::EnsureGuiApp;

TEST(QtEventPumpTest, WhatIsPostedIsDrainedByTheEventLoopOnceAndInOrder)
{
    EnsureGuiApp();
    TMessageQueue queue;
    std::vector<unsigned> handled;
    queue.SetDispatcher([&](TMessage& m) {
        handled.push_back(m.Msg);
        if (m.Msg == WM_USER_DELETE_SELECTED)
            queue.Post(WM_USER_REPAINT); // posted while draining: the loop's next round takes it
    });
    QtEventPump pump;
    pump.SetQueue(&queue);
    queue.Post(WM_USER_DELETE_SELECTED);
    queue.Post(WM_USER_UPDATE_MENUS);
    EXPECT_TRUE(handled.empty()) << "a posted message waits for the loop";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, (std::vector<unsigned>{WM_USER_DELETE_SELECTED, WM_USER_UPDATE_MENUS, WM_USER_REPAINT}));
    EXPECT_TRUE(queue.Empty());
}

TEST(QtEventPumpTest, AQueueTakenAwayOrAPumpGoneLeavesNoDrainBehind)
{
    EnsureGuiApp();
    TMessageQueue queue;
    int handled = 0;
    queue.SetDispatcher([&](TMessage&) { ++handled; });
    {
        auto pump = std::make_unique<QtEventPump>();
        pump->SetQueue(&queue);
        queue.Post(WM_USER_REPAINT);
        pump.reset(); // its pending drain goes with it
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    queue.Post(WM_USER_REPAINT); // no listener left to reach a pump that is gone
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);

    // A pump given a queue that already holds messages drains them too.
    QtEventPump pump;
    pump.SetQueue(&queue);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 2);
    pump.SetQueue(nullptr);
    queue.Post(WM_USER_REPAINT);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 2);
}

} // namespace
