/*
 * Drains the project's queue and, when a wait finds it empty, runs one scripted action.
 */
#include "platform/EventPump.h"

#include "platform/TMessageQueue.h"

void HeadlessEventPump::ProcessMessages()
{
    if (Queue != nullptr)
        Queue->Drain();
}

bool HeadlessEventPump::WaitAndProcess()
{
    if (Queue != nullptr && !Queue->Empty()) {
        Queue->Drain();
        return true;
    }
    if (Actions.empty())
        return false;
    // Taken off the deque before it runs, so an action that waits again cannot start itself twice.
    auto action = std::move(Actions.front());
    Actions.pop_front();
    if (action)
        action();
    ProcessMessages();
    return true;
}

namespace {
EventPump* InstalledPump = nullptr;
}

EventPump& CurrentEventPump()
{
    static HeadlessEventPump ownPump;
    return InstalledPump != nullptr ? *InstalledPump : ownPump;
}

void SetCurrentEventPump(EventPump* pump)
{
    InstalledPump = pump;
}
