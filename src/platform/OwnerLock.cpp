#include "platform/OwnerLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <set>

OwnerLock::OwnerLock(std::string path) : FilePath(std::move(path)) {}

OwnerLock::~OwnerLock()
{
    Unlock();
}

bool OwnerLock::Lock(int waitMs)
{
    if (Held())
        return true;
    File = std::make_unique<QLockFile>(QString::fromStdString(FilePath));
    // Only an owner that has ended makes a lock stale, never its age: a long generation keeps its lock.
    File->setStaleLockTime(0);
    if (File->tryLock(waitMs))
        return true;
    File.reset();
    return false;
}

void OwnerLock::Unlock()
{
    if (File != nullptr && File->isLocked())
        File->unlock();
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
        if (TakeOverUnlessOwned(path) != nullptr)
            ++Ended; // taken over and let go: the lock file is gone
        else
            ++Others;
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
