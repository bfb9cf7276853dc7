/*
 * Keeps posted messages in order and hands them to a dispatcher when drained. Each post gets a
 * rising sequence number, and the live counts, in total and per object, change with every post,
 * release and forget. Forgotten messages stay in the deque but leave the counts at once, so code
 * that walks the deque has to test for dead entries.
 */
#include "platform/TMessageQueue.h"

#include <algorithm>

void TMessageQueue::Post(const TMessage& message)
{
    Pending.push_back(TQueued{message, NextSequence++});
    ++Live;
    if (message.Object != nullptr)
        ++LiveByObject[message.Object];
    // The listener runs last, when the message is already queued and counted, so it finds the
    // queue consistent.
    if (Posted)
        Posted();
}

void TMessageQueue::Post(unsigned msg, intptr_t wParam, intptr_t lParam, TMapObject* object)
{
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    message.Object = object;
    Post(message);
}

bool TMessageQueue::IsDead(const TQueued& queued) const
{
    if (queued.Message.Object == nullptr || ForgottenAt.empty())
        return false;
    const auto forgotten = ForgottenAt.find(queued.Message.Object);
    // If an object's message has sequence 5 and Forget then stores 6, 5 < 6 makes it dead; a later
    // post for the same address gets 6 and stays live.
    return forgotten != ForgottenAt.end() && queued.Sequence < forgotten->second;
}

void TMessageQueue::Release(const TQueued& queued)
{
    --Live;
    if (queued.Message.Object != nullptr) {
        const auto entry = LiveByObject.find(queued.Message.Object);
        if (entry != LiveByObject.end() && --entry->second == 0)
            LiveByObject.erase(entry);
    }
    if (Live == 0) {
        // Only dead messages can remain: drop them and what marked them.
        Pending.clear();
        ForgottenAt.clear();
    }
}

std::size_t TMessageQueue::Count(unsigned msg) const
{
    return static_cast<std::size_t>(std::count_if(Pending.begin(), Pending.end(), [&](const TQueued& q) {
        return q.Message.Msg == msg && !IsDead(q);
    }));
}

void TMessageQueue::Remove(unsigned msg)
{
    std::deque<TQueued> kept;
    std::deque<TQueued> removed;
    for (TQueued& queued : Pending) {
        if (IsDead(queued))
            continue;
        (queued.Message.Msg == msg ? removed : kept).push_back(queued);
    }
    Pending.swap(kept);
    ForgottenAt.clear(); // no dead message is left
    for (const TQueued& queued : removed)
        Release(queued);
}

void TMessageQueue::Forget(const TMapObject* object)
{
    if (object == nullptr)
        return;
    const auto entry = LiveByObject.find(object);
    if (entry == LiveByObject.end())
        return;
    Live -= entry->second;
    LiveByObject.erase(entry);
    // A repeated forget overwrites the mark with a higher number, which still covers the older
    // dead messages.
    ForgottenAt[object] = NextSequence;
    if (Live == 0) {
        Pending.clear();
        ForgottenAt.clear();
    }
}

int TMessageQueue::Drain()
{
    int handled = 0;
    while (Live > 0) {
        TQueued queued = std::move(Pending.front());
        Pending.pop_front();
        if (IsDead(queued))
            continue;
        // Released before dispatch, so a handler that drains, posts or forgets the object sees
        // counts without this message.
        Release(queued);
        ++handled;
        if (Dispatch)
            Dispatch(queued.Message);
    }
    return handled;
}

void TMessageQueue::Clear()
{
    Pending.clear();
    LiveByObject.clear();
    ForgottenAt.clear();
    Live = 0;
}
