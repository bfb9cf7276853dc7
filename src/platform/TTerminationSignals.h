#pragma once
// SIGTERM and SIGINT (a scheduler's time limit, `timeout`, Ctrl-C, a desktop logging out) as events of
// the event loop. The handler only writes the signal's number into a pipe, which is all a handler may
// safely do; the loop reads it and calls the program's own stop, which stops the run as Stop does and
// lets the program end through its usual clean-up (its locks and temporary files removed). While an
// object of this class exists the two signals no longer end the process at once; the signals' former
// handling comes back when it goes. One may exist at a time.
#include <QObject>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

class TTerminationSignals : public QObject
{
public:
    // `onSignal` gets the signal's name ("SIGTERM", "SIGINT") on the thread of the event loop.
    explicit TTerminationSignals(std::function<void(const std::string&)> onSignal);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Whether the handlers are in place (a second object, or a failed pipe, installs none).
    bool Installed() const { return Notifier != nullptr; }
    // The signal received first, or empty.
    const std::string& Received() const { return First; }

private:
    void ReadSignals();
    std::function<void(const std::string&)> OnSignal;
    std::unique_ptr<QSocketNotifier> Notifier;
    struct sigaction FormerTerm = {};
    struct sigaction FormerInt = {};
    std::string First;
};
