#pragma once
// SIGTERM and SIGINT (a scheduler's time limit, `timeout`, Ctrl-C, a desktop logging out) as events of
// the event loop. The handler only writes the signal's number into a pipe and raises a flag, which is
// all a handler may safely do; the loop reads the pipe and calls the program's own stop, which stops the
// run as Stop does and lets the program end through its usual clean-up (its locks and temporary files
// removed). A wait outside the event loop (for a lock another copy holds) reads the flag and ends.
//
// While an object of this class exists the two signals no longer end the process; the signals' former
// handling comes back when the last one goes. Objects nest: the program holds one from its start to its
// last clean-up, and a part that stops something of its own at a signal (a batch, the window) holds one
// inside it; a signal goes to the innermost, and every object remembers the first signal it saw. A part
// that begins after a signal came (it may have been read while only the program's object existed) finds
// it in Received() at once and does not begin.
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class TTerminationSignals : public QObject
{
public:
    // `onSignal` (may be empty) gets the signal's name ("SIGTERM", "SIGINT") on the thread of the event
    // loop while this is the innermost object.
    explicit TTerminationSignals(std::function<void(const std::string&)> onSignal);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Whether the handlers are in place (a failed pipe installs none).
    bool Installed() const;
    // The first signal received while this object existed, or empty.
    const std::string& Received() const { return First; }

private:
    friend class TTerminationSignalHub;
    std::function<void(const std::string&)> OnSignal;
    std::string First;
};

// An object made before the application exists takes the signals at once (the program makes its own
// first of all, so that a signal during the application's construction ends it through its clean-up);
// the event loop hears of them once this is called after the application is made. A signal that came
// before is heard then.
void TerminationSignalsReachTheEventLoop();

// The program's work and clean-up are done: when the last object goes, the two signals are ignored
// instead of getting their former handling back, so that a late signal (a scheduler's second) cannot turn
// a clean end into a kill and lose its exit code.
void IgnoreTerminationSignalsAfterwards();

// Whether SIGTERM or SIGINT has arrived while the handlers are in place: a wait that the event loop does
// not run through (for another copy's lock) gives up at it. Safe from any thread.
bool TerminationRequested();
// The name of that signal ("SIGTERM"), or empty: for a part that ends a wait at it and must say why before
// the event loop has run.
std::string TerminationSignalReceived();
