#pragma once
// Locks that tell a copy of the program that is still running from one that ended without cleaning up.
// Each is a lock file (QLockFile) holding its owner's process id, program and host. A lock whose owner
// has ended on this host is stale and may be taken over; an owner on another host cannot be checked and
// counts as alive, so nothing a copy on another machine is working on is ever taken for debris.
//
// OwnerLock marks one thing (a catalog being generated, a list being written) as this process's;
// RunningCopies marks the process itself as one of the copies running with a program home.
#include <memory>
#include <string>

class QLockFile;

class OwnerLock
{
public:
    // Names the lock file; nothing is locked yet.
    explicit OwnerLock(std::string path);
    // Releases the lock (the lock file goes) when it is held.
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // Takes the lock when nobody alive holds it, taking a stale one over; waits up to `waitMs` for a live
    // owner to let go. True when this process holds it now.
    bool Lock(int waitMs = 0);
    void Unlock();
    bool Held() const;
    const std::string& Path() const { return FilePath; }

private:
    std::string FilePath;
    std::unique_ptr<QLockFile> File;
};

// The lock at `path` taken over when no live owner holds it (there is none, or its owner has ended);
// null while its owner runs.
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
    // Other copies running (or on another host and not checkable) at the start.
    int OthersRunning() const { return Others; }

private:
    std::unique_ptr<OwnerLock> Own;
    std::string OwnName;
    int Ended = 0;
    int Others = 0;
};
