#include "platform/TTerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe between the handler and the event loop: [0] read by the loop, [1] written by the handler.
int TerminationPipe[2] = {-1, -1};
// The first signal, set by the handler; cleared when the handlers go (the program holds them until its
// end).
std::atomic<int> TerminationSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free value");

void WriteSignalToPipe(int signal)
{
    const int saved = errno;
    int none = 0;
    TerminationSignal.compare_exchange_strong(none, signal);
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

// The handlers and the pipe, in place while any TTerminationSignals exists, and the objects that exist,
// the innermost last.
class TTerminationSignalHub
{
public:
    static TTerminationSignalHub& Instance()
    {
        static TTerminationSignalHub hub;
        return hub;
    }
    void Join(TTerminationSignals* object)
    {
        if (Objects.empty())
            Install();
        ReachEventLoop();
        Objects.push_back(object);
    }
    void Leave(TTerminationSignals* object)
    {
        std::erase(Objects, object);
        if (Objects.empty())
            Uninstall();
    }
    bool Installed() const { return TerminationPipe[0] >= 0; }
    // The event loop reads the pipe once there is an application to run it; a signal that came before
    // waits in the pipe.
    void ReachEventLoop()
    {
        if (Notifier != nullptr || TerminationPipe[0] < 0 || QCoreApplication::instance() == nullptr)
            return;
        Notifier = std::make_unique<QSocketNotifier>(TerminationPipe[0], QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, [this] { ReadSignals(); });
    }
    void IgnoreAfterwards()
    {
        for (struct sigaction* former : {&FormerTerm, &FormerInt}) {
            *former = {};
            former->sa_handler = SIG_IGN;
            sigemptyset(&former->sa_mask);
        }
    }

private:
    void Install()
    {
        if (TerminationPipe[0] >= 0 || ::pipe2(TerminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = WriteSignalToPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &FormerTerm);
        ::sigaction(SIGINT, &action, &FormerInt);
    }
    void Uninstall()
    {
        if (TerminationPipe[0] < 0)
            return;
        ::sigaction(SIGTERM, &FormerTerm, nullptr);
        ::sigaction(SIGINT, &FormerInt, nullptr);
        Notifier.reset();
        TerminationSignal.store(0);
        ::close(TerminationPipe[0]);
        ::close(TerminationPipe[1]);
        TerminationPipe[0] = TerminationPipe[1] = -1;
    }
    void ReadSignals()
    {
        unsigned char byte = 0;
        while (TerminationPipe[0] >= 0 && ::read(TerminationPipe[0], &byte, 1) == 1) {
            const std::string name = TerminationSignalName(byte);
            for (TTerminationSignals* object : Objects)
                if (object->First.empty())
                    object->First = name;
            // The handler may make or drop objects: the innermost is taken afresh for each signal.
            if (!Objects.empty())
                if (const auto onSignal = Objects.back()->OnSignal)
                    onSignal(name);
        }
    }

    std::vector<TTerminationSignals*> Objects;
    std::unique_ptr<QSocketNotifier> Notifier;
    struct sigaction FormerTerm = {};
    struct sigaction FormerInt = {};
};

TTerminationSignals::TTerminationSignals(std::function<void(const std::string&)> onSignal)
    : OnSignal(std::move(onSignal))
{
    TTerminationSignalHub::Instance().Join(this);
    // A signal that came before (the event loop may already have read it for an outer object) is this
    // object's too: the part that holds it asks Received() before it begins.
    if (const int signal = TerminationSignal.load(); signal != 0)
        First = TerminationSignalName(signal);
}

TTerminationSignals::~TTerminationSignals()
{
    TTerminationSignalHub::Instance().Leave(this);
}

bool TTerminationSignals::Installed() const
{
    return TTerminationSignalHub::Instance().Installed();
}

void TerminationSignalsReachTheEventLoop()
{
    TTerminationSignalHub::Instance().ReachEventLoop();
}

void IgnoreTerminationSignalsAfterwards()
{
    TTerminationSignalHub::Instance().IgnoreAfterwards();
}

bool TerminationRequested()
{
    return TerminationSignal.load() != 0;
}

std::string TerminationSignalReceived()
{
    const int signal = TerminationSignal.load();
    return signal != 0 ? TerminationSignalName(signal) : std::string();
}
