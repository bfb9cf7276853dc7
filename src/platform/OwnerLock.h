#pragma once
// Locks that tell a copy of the program that is still running from one that ended without cleaning up.
// Each is a lock file (QLockFile) holding its owner's process id, program and host. A lock is a promise
// its holder renews: while a lock is held, this process touches its file every RenewIntervalSeconds. A
// lock whose owner has ended on this host is stale at once; one of another host, whose owner cannot be
// asked, is stale once it has not been renewed for StaleAfterSeconds (its file's modification time), so a
// copy that died on another machine blocks nobody for long, while one that runs is never taken for
// debris.
//
// OwnerLock marks one thing (a catalog being generated, a list being written) as this process's;
// RunningCopies marks the process itself as one of the copies running with a program home.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLockFile;

// Who holds a lock file, as the file tells it.
struct TLockHolder
{
    int64_t ProcessId = 0;
    std::string Host;
    // Seconds since its holder last renewed it (made or touched the file).
    double Age = 0.0;
    bool ThisHost = false;
};

class OwnerLock
{
public:
    // How often a holder renews its locks, and how long a lock of another host may go without renewal
    // before any copy may take it over.
    static constexpr int RenewIntervalSeconds = 5;
    static constexpr int StaleAfterSeconds = 30;

    // Names the lock file; nothing is locked yet.
    explicit OwnerLock(std::string path);
    // Releases the lock (the lock file goes) when it is held.
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // Takes the lock when nobody alive holds it, taking a stale one over; waits up to `waitMs` for a live
    // owner to let go. Once SIGTERM or SIGINT has come, the wait goes on for at most `afterSignalMs` more
    // (never beyond `waitMs`): a program asked to end still gets a lock that another copy holds only for
    // a moment. True when this process holds it now.
    bool Lock(int waitMs = 0, int afterSignalMs = 0);
    void Unlock();
    bool Held() const;
    const std::string& Path() const { return FilePath; }
    // After a Lock that succeeded: the holder whose stale lock it took over, if there was one. After one
    // that failed: the holder that kept it, if the file tells one.
    const std::optional<TLockHolder>& TakenOverFrom() const { return TakenOver; }
    const std::optional<TLockHolder>& KeptBy() const { return Kept; }
    // After a Lock that failed because the lock file could not be made (a full disc, a folder that cannot
    // be written): the system's error number; 0 otherwise.
    int MakeError() const { return MakeErrno; }

private:
    std::string FilePath;
    std::unique_ptr<QLockFile> File;
    std::optional<TLockHolder> TakenOver;
    std::optional<TLockHolder> Kept;
    int MakeErrno = 0;
};

// The holder a lock file names, with its age; nothing when there is no such file or it names nobody.
std::optional<TLockHolder> LockHolder(const std::string& path);
// Whether a lock of that holder may be taken over: its owner has ended on this host, or it is of another
// host and has not been renewed for OwnerLock::StaleAfterSeconds.
bool IsStaleLock(const TLockHolder& holder);
// Removes the lock file at `path` when it is stale, without taking it (for a lock that another part of
// the program makes for itself, as the settings file's); the holder it named when it was removed.
std::optional<TLockHolder> ClearStaleLock(const std::string& path);
// The log's line for a lock taken over: the lock, its host (or process on this host) and its age.
std::string LockTakenOverText(const std::string& path, const TLockHolder& holder);
// The log's line for a wait on a lock given up: the lock, its holder and how long it was waited for.
std::string LockWaitGivenUpText(const std::string& path, const std::optional<TLockHolder>& holder, int waitedMs);
// Touches every lock this process holds now; a thread does so every RenewIntervalSeconds.
void RenewHeldLocks();

// The lock at `path` taken over when no live owner holds it (there is none, it has ended, or it is a
// stale lock of another host); null while its owner runs.
std::unique_ptr<OwnerLock> TakeOverUnlessOwned(const std::string& path);

class RunningCopies
{
public:
    // The folder of the home in which each running copy keeps its lock.
    static constexpr const char* FolderName = "Running";

    // Enters this copy in the home folder's "Running" folder and clears the locks of copies that ended
    // without removing theirs, counting them.
    explicit RunningCopies(const std::string& homeFolder);
    // Removes this copy's lock: a clean end.
    ~RunningCopies();
    RunningCopies(const RunningCopies&) = delete;
    RunningCopies& operator=(const RunningCopies&) = delete;

    // Whether this copy's lock could be made (the home folder can be written).
    bool Entered() const { return Own != nullptr && Own->Held(); }
    // Copies that ended without removing their lock, found at the start.
    int EndedUncleanly() const { return Ended; }
    // Other copies running (or on another host and renewing their lock) at the start.
    int OthersRunning() const { return Others; }
    // The log's lines for the locks of other hosts that were taken over at the start.
    const std::vector<std::string>& Notes() const { return TakeOverNotes; }

private:
    std::unique_ptr<OwnerLock> Own;
    std::string OwnName;
    int Ended = 0;
    int Others = 0;
    std::vector<std::string> TakeOverNotes;
};
