#include "platform/OwnerLock.h"

#include "platform/TTerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ThisHostName()
{
    return QSysInfo::machineHostName().toStdString();
}

// The first lines of a lock file as QLockFile writes it: process id, program, host.
struct TLockFileText
{
    int64_t ProcessId = 0;
    std::string Host;
};

std::optional<TLockFileText> ParseLockFile(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (lines.size() < 3 && start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines[0].empty() || lines[0].size() > 18 ||
        !std::all_of(lines[0].begin(), lines[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    TLockFileText parsed;
    parsed.ProcessId = std::stoll(lines[0]);
    if (lines.size() >= 3)
        parsed.Host = lines[2];
    return parsed;
}

// Reads at most the first kilobyte of an open lock file.
std::string ReadLockText(int fd)
{
    std::string text(1024, '\0');
    ssize_t got = 0;
    do
        got = ::pread(fd, text.data(), text.size(), 0);
    while (got < 0 && errno == EINTR);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

bool ProcessRuns(int64_t pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The locks this process holds, which the renewal thread touches.
class TLockRenewal
{
public:
    static TLockRenewal& Instance()
    {
        static TLockRenewal renewal;
        return renewal;
    }
    void Add(const std::string& path)
    {
        std::lock_guard lock(Mutex);
        Paths.insert(path);
        if (!Worker.joinable())
            Worker = std::thread([this] { Run(); });
    }
    void Remove(const std::string& path)
    {
        std::lock_guard lock(Mutex);
        Paths.erase(path);
    }
    void RenewNow()
    {
        std::lock_guard lock(Mutex);
        for (const std::string& path : Paths)
            Touch(path);
    }

private:
    TLockRenewal() = default;
    ~TLockRenewal()
    {
        {
            std::lock_guard lock(Mutex);
            Stopping = true;
        }
        Wake.notify_all();
        if (Worker.joinable())
            Worker.join();
    }
    void Run()
    {
        std::unique_lock lock(Mutex);
        while (!Stopping) {
            Wake.wait_for(lock, std::chrono::seconds(OwnerLock::RenewIntervalSeconds));
            if (!Stopping)
                for (const std::string& path : Paths)
                    Touch(path);
        }
    }
    // Renews the file only while it is still this process's: a lock another copy has taken over is
    // never renewed in its new holder's name.
    static void Touch(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        const auto text = ParseLockFile(ReadLockText(fd));
        if (text && text->ProcessId == QCoreApplication::applicationPid() && text->Host == ThisHostName())
            ::futimens(fd, nullptr);
        ::close(fd);
    }

    std::mutex Mutex;
    std::condition_variable Wake;
    std::set<std::string> Paths;
    std::thread Worker;
    bool Stopping = false;
};

// Removes a stale lock of another host, once more checked as it was seen: not renewed meanwhile, and
// still the same holder's.
void RemoveStaleLock(const std::string& path, const TLockHolder& seen)
{
    const auto now = LockHolder(path);
    if (now && now->ProcessId == seen.ProcessId && now->Host == seen.Host && IsStaleLock(*now))
        ::unlink(path.c_str());
}

} // namespace

std::optional<TLockHolder> LockHolder(const std::string& path)
{
    // Opening the file first makes a network file system fetch its attributes afresh.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    const bool statted = ::fstat(fd, &status) == 0;
    const auto text = ParseLockFile(ReadLockText(fd));
    ::close(fd);
    if (!statted || !text)
        return std::nullopt;
    TLockHolder holder;
    holder.ProcessId = text->ProcessId;
    holder.Host = text->Host;
    holder.ThisHost = text->Host.empty() || text->Host == ThisHostName();
    const auto modified =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    holder.Age = std::chrono::duration<double>(std::chrono::system_clock::now() - modified).count();
    return holder;
}

bool IsStaleLock(const TLockHolder& holder)
{
    if (holder.ThisHost)
        return !ProcessRuns(holder.ProcessId);
    // A file modified in the future (clocks that differ) counts as just renewed.
    return holder.Age > OwnerLock::StaleAfterSeconds;
}

std::optional<TLockHolder> ClearStaleLock(const std::string& path)
{
    const auto holder = LockHolder(path);
    if (!holder || !IsStaleLock(*holder))
        return std::nullopt;
    if (holder->ThisHost) {
        // Native locks tell whether a process on this host still holds it.
        QLockFile file(QString::fromStdString(path));
        if (!file.removeStaleLockFile())
            return std::nullopt;
    } else {
        RemoveStaleLock(path, *holder);
    }
    if (QFile::exists(QString::fromStdString(path)))
        return std::nullopt;
    return holder;
}

std::string LockTakenOverText(const std::string& path, const TLockHolder& holder)
{
    const std::string seconds = std::to_string(static_cast<long long>(std::floor(std::max(0.0, holder.Age))));
    if (holder.ThisHost)
        return "The lock \"" + path + "\" of process " + std::to_string(holder.ProcessId) +
            " on this host, which has ended, was taken over (its age " + seconds + " s).";
    return "The lock \"" + path + "\" of host " + holder.Host + " (process " + std::to_string(holder.ProcessId) +
        "), not renewed for " + seconds + " s, was taken over.";
}

std::string LockWaitGivenUpText(const std::string& path, const std::optional<TLockHolder>& holder, int waitedMs)
{
    std::string text = "The wait for the lock \"" + path + "\"";
    if (holder) {
        text += holder->ThisHost ? " of process " + std::to_string(holder->ProcessId) + " on this host"
                                 : " of host " + holder->Host + " (process " + std::to_string(holder->ProcessId) + ")";
        text +=
            ", renewed " + std::to_string(static_cast<long long>(std::floor(std::max(0.0, holder->Age)))) + " s ago,";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", waitedMs / 1000.0);
    return text + " was given up after " + seconds + " s.";
}

void RenewHeldLocks()
{
    TLockRenewal::Instance().RenewNow();
}

OwnerLock::OwnerLock(std::string path) : FilePath(std::move(path)) {}

OwnerLock::~OwnerLock()
{
    Unlock();
}

bool OwnerLock::Lock(int waitMs, int afterSignalMs)
{
    if (Held())
        return true;
    TakenOver.reset();
    Kept.reset();
    MakeErrno = 0;
    File = std::make_unique<QLockFile>(QString::fromStdString(FilePath));
    // Staleness is decided here (IsStaleLock), never by the lock's age alone: a long generation on this
    // host keeps its lock, and one of another host keeps it while it renews it.
    File->setStaleLockTime(0);
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    bool signalled = false;
    // The pauses between tries grow, so that a long wait costs the shared folder little; after a signal
    // they stay short, so that the moments another copy lets go are not missed.
    for (int pause = 20;; pause = signalled ? 20 : std::min(pause * 2, 500)) {
        const std::optional<TLockHolder> before = LockHolder(FilePath);
        const bool stale = before && IsStaleLock(*before);
        if (stale && !before->ThisHost)
            RemoveStaleLock(FilePath, *before);
        // QLockFile takes over the lock of an ended owner on this host by itself.
        errno = 0;
        if (File->tryLock(0)) {
            if (stale)
                TakenOver = before;
            TLockRenewal::Instance().Add(FilePath);
            return true;
        }
        if (File->error() != QLockFile::LockFailedError) {
            MakeErrno = errno != 0 ? errno : EIO;
            break;
        }
        // A program asked to end waits for another copy only a moment longer.
        if (!signalled && TerminationRequested()) {
            signalled = true;
            deadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(std::max(0, afterSignalMs)));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        // The pause ends early at a signal, which shortens the wait.
        const auto wake = Clock::now() + std::min(left, std::chrono::milliseconds(pause));
        for (auto now = Clock::now(); now < wake && (signalled || !TerminationRequested()); now = Clock::now())
            std::this_thread::sleep_for(std::min<Clock::duration>(wake - now, std::chrono::milliseconds(10)));
    }
    Kept = LockHolder(FilePath);
    File.reset();
    return false;
}

void OwnerLock::Unlock()
{
    if (File != nullptr && File->isLocked()) {
        TLockRenewal::Instance().Remove(FilePath);
        File->unlock();
    }
    File.reset();
}

bool OwnerLock::Held() const
{
    return File != nullptr && File->isLocked();
}

std::unique_ptr<OwnerLock> TakeOverUnlessOwned(const std::string& path)
{
    auto lock = std::make_unique<OwnerLock>(path);
    if (!lock->Lock())
        return nullptr;
    return lock;
}

namespace {

// The lock names of the RunningCopies of this process (tests make several in one process).
std::set<QString>& LocksOfThisProcess()
{
    static std::set<QString> names;
    return names;
}

} // namespace

RunningCopies::RunningCopies(const std::string& homeFolder)
{
    const QString folder = QDir(QString::fromStdString(homeFolder)).filePath(QString::fromLatin1(FolderName));
    if (!QDir().mkpath(folder))
        return;
    const QString prefix =
        QSysInfo::machineHostName() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    const QDir running(folder);
    for (const QString& name : running.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        const std::string path = running.filePath(name).toStdString();
        if (LocksOfThisProcess().count(running.filePath(name)) != 0) {
            ++Others;
            continue;
        }
        if (name.startsWith(prefix + QLatin1Char('.')) || name.startsWith(prefix + QLatin1Char('-'))) {
            // This process id on this host, not made by this process: a copy that had the same id left it.
            QFile::remove(running.filePath(name));
            ++Ended;
            continue;
        }
        if (const auto lock = TakeOverUnlessOwned(path)) {
            ++Ended; // taken over and let go: the lock file is gone
            if (lock->TakenOverFrom())
                TakeOverNotes.push_back(LockTakenOverText(path, *lock->TakenOverFrom()));
        } else {
            ++Others;
        }
    }
    QString own = running.filePath(prefix + QStringLiteral(".lock"));
    for (int n = 2; LocksOfThisProcess().count(own) != 0; ++n)
        own = running.filePath(prefix + QLatin1Char('-') + QString::number(n) + QStringLiteral(".lock"));
    Own = std::make_unique<OwnerLock>(own.toStdString());
    if (!Own->Lock()) {
        Own.reset();
        return;
    }
    OwnName = own.toStdString();
    LocksOfThisProcess().insert(own);
}

RunningCopies::~RunningCopies()
{
    if (!OwnName.empty())
        LocksOfThisProcess().erase(QString::fromStdString(OwnName));
}
