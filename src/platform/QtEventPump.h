#pragma once
// The event pump of the user interface. Long work and the pause loop call it often; it drains the
// project's queue every time and lets Qt handle window events at most about thirty times a second,
// so that the buttons stay live without the work spending its time in the event loop. Between those
// calls the program idles in Qt's own event loop: whatever is posted to the project then is drained by
// a queued call on the GUI thread, so that a repaint request redraws the map at once.
#include "platform/EventPump.h"

#include <QElapsedTimer>
#include <QObject>

class QtEventPump : public EventPump
{
public:
    QtEventPump();
    ~QtEventPump() override;
    QtEventPump(const QtEventPump&) = delete;
    QtEventPump& operator=(const QtEventPump&) = delete;

    void SetQueue(TMessageQueue* queue) override;
    void ProcessMessages() override;
    // Waits for the next event (at most a twentieth of a second) and handles it; false only when
    // there is no application to deliver events.
    bool WaitAndProcess() override;

    // Least time between two runs of Qt's event processing.
    static constexpr int IntervalMs = 33;

private:
    void DrainQueue();
    // Asks the event loop to drain the queue once it is back in control; one request at a time.
    void ScheduleDrain();

    QElapsedTimer SinceEvents;
    // Receives the queued drains, so that none reaches a pump that is gone.
    QObject Receiver;
    bool DrainScheduled = false;
};
