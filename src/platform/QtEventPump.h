#pragma once
// The event pump of the user interface. Long work and the pause loop call it often; it drains the
// project's queue every time and lets Qt handle window events at most about thirty times a second,
// so that the buttons stay live without the work spending its time in the event loop.
#include "platform/EventPump.h"

#include <QElapsedTimer>

class QtEventPump : public EventPump
{
public:
    QtEventPump();
    void ProcessMessages() override;
    // Waits for the next event (at most a twentieth of a second) and handles it; false only when
    // there is no application to deliver events.
    bool WaitAndProcess() override;

    // Least time between two runs of Qt's event processing.
    static constexpr int IntervalMs = 33;

private:
    void DrainQueue();
    QElapsedTimer SinceEvents;
};
