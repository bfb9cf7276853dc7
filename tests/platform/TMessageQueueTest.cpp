/*
 * Posts numbered messages to a queue and checks which of them reach its dispatcher, in what order,
 * and which are dropped beforehand. A message waits from Post until Drain, or a pump that was
 * given the queue, hands it to the dispatcher. The dispatchers here record what they get in locals
 * captured by reference, so the checks read those after draining.
 */
#include "platform/EventPump.h"
#include "platform/TMessageQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TMessageQueueTest, DrainHandlesMessagesInOrderIncludingThosePostedMeanwhile)
{
    TMessageQueue queue;
    std::vector<unsigned> handled;
    queue.SetDispatcher([&](TMessage& m) {
        handled.push_back(m.Msg);
        // This lands behind the step message already waiting, hence the order 1025, 1064, 1065 and
        // a drain count of 3. The condition keeps the dispatcher from posting without end.
        if (m.Msg == WM_USER_REPAINT)
            queue.Post(WM_USER_DELETE_SELECTED);
    });
    queue.Post(WM_USER_REPAINT);
    queue.Post(WM_USER_REAL_TIME_STEP, 1, 1);
    EXPECT_EQ(queue.Drain(), 3);
    EXPECT_EQ(handled, (std::vector<unsigned>{1025, 1064, 1065}));
    EXPECT_TRUE(queue.Empty());
}

TEST(TMessageQueueTest, ForgetDropsEveryMessageNamingTheObjectAndRemoveDropsANumber)
{
    TMessageQueue queue;
    // Made-up addresses serve as identities only, so the queue must compare them and not read
    // through them.
    auto* a = reinterpret_cast<TMapObject*>(0x10);
    auto* b = reinterpret_cast<TMapObject*>(0x20);
    queue.Post(WM_USER_DELETE_OBJECT, 0, 0, a);
    queue.Post(WM_USER_REPAINT);
    queue.Post(WM_USER_DELETE_OBJECT, 0, 1, b);
    queue.Post(WM_USER_DELETE_OBJECT, 0, 0, a);
    queue.Post(WM_USER_REPAINT);
    queue.Forget(a);
    // Of five messages, Forget takes the two naming a and leaves b's; Remove then takes both
    // repaints, leaving one.
    EXPECT_EQ(queue.Count(WM_USER_DELETE_OBJECT), 1u);
    queue.Remove(WM_USER_REPAINT);
    EXPECT_EQ(queue.Count(), 1u);
}

TEST(TMessageQueueTest, AForgottenObjectsMessagesAreSkippedButANewObjectAtItsAddressIsServed)
{
    // Objects are forgotten in their destructors, and the allocator may hand the same address to the
    // next object: only the messages posted before the forgetting are dropped.
    TMessageQueue queue;
    std::vector<intptr_t> handled;
    queue.SetDispatcher([&](TMessage& m) { handled.push_back(m.LParam); });
    auto* a = reinterpret_cast<TMapObject*>(0x10);
    auto* b = reinterpret_cast<TMapObject*>(0x20);
    // The last number tags each message, so the handled list shows which ones survived.
    queue.Post(WM_USER_DELETE_OBJECT, 0, 1, a);
    queue.Post(WM_USER_DELETE_OBJECT, 0, 2, b);
    queue.Forget(a);
    queue.Post(WM_USER_DELETE_OBJECT, 0, 3, a); // a new object at the old address
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.Count(WM_USER_DELETE_OBJECT), 2u);
    EXPECT_EQ(queue.Drain(), 2);
    EXPECT_EQ(handled, (std::vector<intptr_t>{2, 3}));
    EXPECT_TRUE(queue.Empty());

    // Forgetting the only object with messages empties the queue at once.
    queue.Post(WM_USER_DELETE_OBJECT, 0, 4, b);
    queue.Forget(b);
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Drain(), 0);
}

TEST(TMessageQueueTest, TheNumbersAreTheWindowMessagesOwnAndPointerCoordinatesAreSigned)
{
    EXPECT_EQ(WM_USER_DELETE_OBJECT, 1028u);
    EXPECT_EQ(WM_USER_SHOW_LAYER, 1047u);
    EXPECT_EQ(WM_USER_RESET_REQUEST, 1063u);
    EXPECT_EQ(WM_USER_DELETE_SELECTED, 1065u);
    // A negative x catches a lost sign: -5 read back as an unsigned 16-bit value would be 65531.
    const intptr_t lParam = MakeLParam(-5, 300);
    EXPECT_EQ(LParamX(lParam), -5);
    EXPECT_EQ(LParamY(lParam), 300);
}

TEST(HeadlessEventPumpTest, DrainsTheQueueRunsScriptsAndNeverWaitsForNothing)
{
    TMessageQueue queue;
    int handled = 0;
    queue.SetDispatcher([&](TMessage&) { ++handled; });
    HeadlessEventPump pump;
    pump.SetQueue(&queue);
    EXPECT_FALSE(pump.WaitAndProcess()) << "nothing can happen: the wait gives up";

    queue.Post(WM_USER_REPAINT);
    pump.ProcessMessages();
    EXPECT_EQ(handled, 1);

    bool ran = false;
    // The script's message takes handled from 1 to 2 within one wait; the next wait returns false
    // because the script is used up.
    pump.Script([&] {
        ran = true;
        queue.Post(WM_USER_REPAINT);
    });
    EXPECT_TRUE(pump.WaitAndProcess());
    EXPECT_TRUE(ran);
    EXPECT_EQ(handled, 2) << "what the script posted is handled in the same wait";
    EXPECT_FALSE(pump.WaitAndProcess());
}

} // namespace
