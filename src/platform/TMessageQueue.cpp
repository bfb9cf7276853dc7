#include "platform/TMessageQueue.h"

#include <algorithm>

void TMessageQueue::Post(const TMessage& message)
{
    Pending.push_back(message);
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

std::size_t TMessageQueue::Count(unsigned msg) const
{
    return static_cast<std::size_t>(
        std::count_if(Pending.begin(), Pending.end(), [msg](const TMessage& m) { return m.Msg == msg; }));
}

void TMessageQueue::Remove(unsigned msg)
{
    std::erase_if(Pending, [msg](const TMessage& m) { return m.Msg == msg; });
}

void TMessageQueue::Forget(const TMapObject* object)
{
    if (object == nullptr)
        return;
    std::erase_if(Pending, [object](const TMessage& m) { return m.Object == object; });
}

int TMessageQueue::Drain()
{
    int handled = 0;
    while (!Pending.empty()) {
        TMessage message = Pending.front();
        Pending.pop_front();
        ++handled;
        if (Dispatch)
            Dispatch(message);
    }
    return handled;
}
