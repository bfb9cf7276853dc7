#include "platform/TTerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe between the handler and the event loop: [0] read by the loop, [1] written by the handler.
int TerminationPipe[2] = {-1, -1};

void WriteSignalToPipe(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(TerminationPipe[1], &byte, 1);
    errno = saved;
}

std::string TerminationSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal);
    }
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void(const std::string&)> onSignal)
    : OnSignal(std::move(onSignal))
{
    if (TerminationPipe[0] >= 0 || ::pipe2(TerminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = std::make_unique<QSocketNotifier>(TerminationPipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, this, [this] { ReadSignals(); });
    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &FormerTerm);
    ::sigaction(SIGINT, &action, &FormerInt);
}

TTerminationSignals::~TTerminationSignals()
{
    if (Notifier == nullptr)
        return;
    ::sigaction(SIGTERM, &FormerTerm, nullptr);
    ::sigaction(SIGINT, &FormerInt, nullptr);
    Notifier.reset();
    ::close(TerminationPipe[0]);
    ::close(TerminationPipe[1]);
    TerminationPipe[0] = TerminationPipe[1] = -1;
}

void TTerminationSignals::ReadSignals()
{
    unsigned char byte = 0;
    while (::read(TerminationPipe[0], &byte, 1) == 1) {
        const std::string name = TerminationSignalName(byte);
        if (First.empty())
            First = name;
        if (OnSignal)
            OnSignal(name);
    }
}
