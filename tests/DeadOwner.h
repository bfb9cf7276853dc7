#pragma once
// Lock files as a copy of the program leaves them when it dies: its process id, program and host, with
// nobody behind the process id any more; or, for a copy on another machine, the host's name and a time
// of its last renewal.

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// The id of a process that has ended (and been reaped): nothing answers to it until the system hands it out
// again, which takes a full round of process ids.
inline pid_t EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Writes at `path` the lock file a copy on this host leaves when it dies while holding it: made by a real
// lock of this process (so in the lock's own format), with the process id of one that has ended.
inline void PlantDeadOwnersLock(const std::string& path)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QByteArray contents;
    {
        QLockFile lock(scratch.filePath(QStringLiteral("model.lock")));
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(scratch.filePath(QStringLiteral("model.lock")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    const qsizetype lineEnd = contents.indexOf('\n');
    ASSERT_GT(lineEnd, 0);
    contents.replace(0, lineEnd, QByteArray::number(EndedProcessId()));
    QFile planted(QString::fromStdString(path));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(planted.write(contents), contents.size());
}

// The name of a machine that is not this one, as lock files name their host.
inline const std::string OtherHost = "node-17.cluster";

// Writes at `path` the lock file of a copy on the host `host` (its process 4711), last renewed `age`
// seconds ago; in the lock's own format: process id, program, host.
inline void PlantOtherHostsLock(const std::string& path, double age, const std::string& host = OtherHost)
{
    QFile planted(QString::fromStdString(path));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray contents = QByteArray("4711\nvortisan\n") + QByteArray::fromStdString(host) + "\n";
    ASSERT_EQ(planted.write(contents), contents.size());
    planted.close();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto whole = static_cast<time_t>(age);
    timespec then = now;
    then.tv_sec -= whole;
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
