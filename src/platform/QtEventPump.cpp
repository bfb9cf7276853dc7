#include "platform/QtEventPump.h"

#include "platform/TMessageQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

QtEventPump::QtEventPump()
{
    SinceEvents.start();
}

QtEventPump::~QtEventPump()
{
    SetQueue(nullptr);
}

void QtEventPump::SetQueue(TMessageQueue* queue)
{
    if (Queue != nullptr)
        Queue->SetPostListener(nullptr);
    EventPump::SetQueue(queue);
    if (Queue == nullptr)
        return;
    Queue->SetPostListener([this] { ScheduleDrain(); });
    if (!Queue->Empty())
        ScheduleDrain();
}

void QtEventPump::ScheduleDrain()
{
    if (DrainScheduled || QCoreApplication::instance() == nullptr)
        return;
    DrainScheduled = true;
    QMetaObject::invokeMethod(
        &Receiver,
        [this] {
            // Cleared first: a message handled now may post again and needs another drain.
            DrainScheduled = false;
            DrainQueue();
        },
        Qt::QueuedConnection);
}

void QtEventPump::DrainQueue()
{
    if (Queue != nullptr)
        Queue->Drain();
}

void QtEventPump::ProcessMessages()
{
    DrainQueue();
    if (QCoreApplication::instance() == nullptr || SinceEvents.elapsed() < IntervalMs)
        return;
    SinceEvents.restart();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A handler may have posted to the project meanwhile.
    DrainQueue();
}

bool QtEventPump::WaitAndProcess()
{
    DrainQueue();
    if (QCoreApplication::instance() == nullptr)
        return false;
    // The wake-up guarantees that the wait ends even when no event comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    SinceEvents.restart();
    DrainQueue();
    return true;
}
