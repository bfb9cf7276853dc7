#pragma once
// The event pump: keeps the application's messages flowing while a long task runs or a run
// waits in pause. The Qt pump processes window events and drains the project's queue; the
// headless pump drains the queue and runs the actions that a test or batch script gave it.
#include <deque>
#include <functional>

class TMessageQueue;

class EventPump
{
public:
    virtual ~EventPump() = default;
    // The queue of the current project; null while there is none.
    virtual void SetQueue(TMessageQueue* queue) { Queue = queue; }
    TMessageQueue* GetQueue() const { return Queue; }
    // Handles everything that is waiting, then returns.
    virtual void ProcessMessages() = 0;
    // Waits until something happens and handles it (the pause loop). Returns false when nothing can ever
    // happen any more, so that a wait loop cannot hang on a pump that has no source of events.
    virtual bool WaitAndProcess() = 0;

protected:
    TMessageQueue* Queue = nullptr;
};

class HeadlessEventPump : public EventPump
{
public:
    // An action runs the next time the pump waits (a scripted click on Run, Pause or Stop).
    void Script(std::function<void()> action) { Actions.push_back(std::move(action)); }
    std::size_t PendingActions() const { return Actions.size(); }
    void ProcessMessages() override;
    bool WaitAndProcess() override;

private:
    std::deque<std::function<void()>> Actions;
};

// The pump in use: the one set last, else a headless pump of the program's own.
EventPump& CurrentEventPump();
// Installs a pump (not owned; it must outlive its use); nullptr goes back to the program's own.
void SetCurrentEventPump(EventPump* pump);
