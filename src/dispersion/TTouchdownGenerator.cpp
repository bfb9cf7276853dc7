/*
 * Computes the touchdowns of one catalog and writes them to a file. Worker tasks take blocks of
 * particles, while the calling thread handles events and appends the finished blocks in particle
 * order through a buffer. The records go to a temporary file held under an owner lock, which gets
 * its final name only after the count is patched in and the data synced. A user's stop, a failed
 * write and a worker's exception all end the run through CancelRequest; separate flags tell them
 * apart afterwards.
 */
#include "dispersion/TTouchdownGenerator.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/StreamSeeds.h"
#include "dispersion/TLSClassState.h"
#include "dispersion/TLSModel.h"
#include "mapobjects/TMapObject.h"
#include "platform/EventPump.h"
#include "platform/OwnerLock.h"
#include "platform/ShellView.h"
#include "platform/WorkerCount.h"
#include "project/TProject.h"

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr int GenerationErrorCode = 4;
constexpr uint8_t RunErrorSeverity = 2;
constexpr int NameAttempts = 1000;

// The cut to 32 bits makes the value wrap after about 49.7 days; here it only serves to vary file
// names.
uint32_t TickMilliseconds()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// One block of particles as the workers leave it for the writer.
struct TTouchdownBlockResult
{
    // One worker fills the plain fields until it sets Done; from then on they belong to the
    // calling thread, which reads the records and frees them.
    std::vector<TTouchdown> Records;
    int64_t Steps = 0;
    bool Completed = false;
    std::atomic<bool> Done{false};
};

// Renames without ever replacing an existing file.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors mean that the call or its flag is not supported. Any other goes back to the
    // caller, and EEXIST makes PublishFile try another name.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

bool ProjectWantsPrecalculatedRandom()
{
    // A missing link leaves every later pointer null, so without a project, an atmosphere, a field
    // or a TLSModel as backward model the answer is false.
    const TProject* project = CurrentProject();
    const TAtmosphere* atmosphere = project != nullptr ? project->Atmosphere : nullptr;
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    const auto* model = field != nullptr ? dynamic_cast<const TLSModel*>(field->BackwardModel) : nullptr;
    return model != nullptr && model->UsePrecalculatedRandom;
}

TTouchdownGenerator::TTouchdownGenerator(TMapObject* errorReport, const bool* pauseFlag)
    : PrecalculatedWanted(ProjectWantsPrecalculatedRandom), ErrorReport(errorReport), PauseFlag(pauseFlag),
      NameRandom(std::random_device{}())
{
    Buffer.reserve(static_cast<std::size_t>(BufferCapacity));
}

TTouchdownGenerator::~TTouchdownGenerator()
{
    // After a completed run File is -1 and TemporaryPath is empty, so the published catalog stays
    // where it is.
    CloseAndDeleteFile();
}

uint32_t TTouchdownGenerator::Tick() const
{
    return TickSource ? TickSource() : TickMilliseconds();
}

void TTouchdownGenerator::ProcessMessages()
{
    CurrentEventPump().ProcessMessages();
}

void TTouchdownGenerator::WaitWhilePaused()
{
    ShellView& view = CurrentShellView();
    // The clock stands still for the whole pause. This thread goes on handling events meanwhile,
    // so that a handler can clear the pause flag or request a cancel.
    view.StopSimulationClock();
    while (PauseFlag != nullptr && *PauseFlag && !CancelRequest.load())
        if (!CurrentEventPump().WaitAndProcess())
            break; // nothing can ever end the pause: go on rather than hang
    view.StartSimulationClock();
}

std::string TTouchdownGenerator::SystemReason() const
{
    return LastError != 0 ? ": " + std::string(std::strerror(LastError)) : std::string();
}

std::string TTouchdownGenerator::CannotBeWritten(const std::string& folder) const
{
    return "error while generating touchdowns: the catalog file cannot be written in " + folder + SystemReason();
}

void TTouchdownGenerator::ReportFailure(const std::string& text)
{
    LastMessage = text;
    // The error is tied to the reporting object when there is one and a project is open; otherwise
    // the shell aborts the simulation with the same text.
    if (TProject* project = CurrentProject(); ErrorReport != nullptr && project != nullptr)
        project->ReportError(ErrorReport, GenerationErrorCode, text, RunErrorSeverity);
    else
        CurrentShellView().AbortSimulation("An error occured while generating touchdowns." +
                                           (text.empty() ? std::string() : "\n" + text));
}

bool TTouchdownGenerator::FolderFull() const
{
    return LastError == ENOSPC || LastError == EDQUOT;
}

bool TTouchdownGenerator::CreateTemporaryFile(TCatalogSpecifier& copy, bool precalculated)
{
    std::uniform_int_distribution<int> letter(0, 25);
    // A folder that cannot be written fails every name alike: the system says why once.
    if (::access(copy.Folder.c_str(), W_OK | X_OK) != 0) {
        LastError = errno;
        return false;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const char first = static_cast<char>('a' + letter(NameRandom));
        const char second = static_cast<char>('a' + letter(NameRandom));
        // Adding the attempt to the tick changes the name's input even when many attempts fall
        // within one millisecond.
        copy.FileName = CatalogFileName(MOLength, Zc, Zo, first, second, Tick() + uint32_t(attempt), precalculated);
        FilePath = copy.Folder + copy.FileName;
        TemporaryPath = FilePath + TemporarySuffix;
        // An early look that saves work, not a guarantee: another catalog can still take the name
        // during the run, which PublishFile handles. The error code overload keeps a failed look
        // from throwing.
        std::error_code ignored;
        if (std::filesystem::exists(FilePath, ignored))
            continue;
        // The owner's lock comes first, so that the temporary file is never seen without its owner.
        auto owner = std::make_unique<OwnerLock>(TemporaryPath + OwnerSuffix);
        if (!owner->Lock()) {
            // A lock that could not be made (a full folder) fails every name alike.
            if (owner->MakeError() != 0) {
                LastError = owner->MakeError();
                break;
            }
            // No make error means the lock exists but could not be taken, so only this name is
            // ruled out.
            continue;
        }
        // O_EXCL refuses a file that is already there, so the run never writes into another's
        // temporary file.
        File = ::open(TemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (File >= 0) {
            TemporaryOwner = std::move(owner);
            LastError = 0; // a name taken meanwhile is no failure
            return true;
        }
        LastError = errno;
        if (errno != EEXIST)
            break;
    }
    // CloseAndDeleteFile unlinks whatever this path names; a file this run did not create must not
    // be left in it.
    TemporaryPath.clear();
    return false;
}

bool TTouchdownGenerator::PublishFile(TCatalogSpecifier& copy, bool precalculated)
{
    std::uniform_int_distribution<int> letter(0, 25);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        // The temporary path stays the same through all attempts; only the target name changes.
        const int error = RenameNoReplace(TemporaryPath, FilePath);
        if (error == 0) {
            // With the path empty, the clean-up that follows later finds nothing to delete.
            TemporaryPath.clear();
            TemporaryOwner.reset();
            return true;
        }
        if (error != EEXIST) {
            LastError = error;
            return false;
        }
        // Another catalog took the name meanwhile: another name.
        const char first = static_cast<char>('a' + letter(NameRandom));
        const char second = static_cast<char>('a' + letter(NameRandom));
        copy.FileName = CatalogFileName(MOLength, Zc, Zo, first, second, Tick() + uint32_t(attempt), precalculated);
        FilePath = copy.Folder + copy.FileName;
    }
    return false;
}

void TTouchdownGenerator::CloseAndDeleteFile()
{
    // The order mirrors the creation: the file is closed and unlinked first and the owner's lock
    // goes last, so the file is not left without its owner in between. Each step resets its own
    // state, so a second call does nothing.
    if (File >= 0) {
        ::close(File);
        File = -1;
    }
    if (!TemporaryPath.empty()) {
        ::unlink(TemporaryPath.c_str());
        TemporaryPath.clear();
    }
    TemporaryOwner.reset();
}

bool TTouchdownGenerator::WriteAll(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A negative limit means no limit. With 10 bytes left, a request for 16 fails as a full
        // disk would, before anything is written.
        if (SpaceLeftForTests >= 0 && static_cast<uint64_t>(SpaceLeftForTests) < size) {
            LastError = ENOSPC;
            return false;
        }
        // The system may take fewer bytes than asked, so the loop goes on with the rest; a call
        // interrupted by a signal is simply repeated.
        const ssize_t written = ::write(File, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            LastError = errno;
            return false;
        }
        if (SpaceLeftForTests >= 0)
            SpaceLeftForTests -= written;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool TTouchdownGenerator::FlushBuffer()
{
    if (Buffer.empty())
        return true;
    // Subtracting on this side keeps the test itself from overflowing: with 1000 records buffered,
    // a count above 2,147,482,647 is refused.
    if (TouchdownCount > INT32_MAX - static_cast<int32_t>(Buffer.size()))
        return false; // the count field cannot hold more
    // The count and the checksum run ahead of the file when the write fails; the callers then give
    // up the whole catalog. The checksum continues from its last value, so it covers the records
    // across all flushes.
    TouchdownCount += static_cast<int32_t>(Buffer.size());
    RecordsChecksum = CatalogRecordsChecksum(Buffer, RecordsChecksum);
    const bool ok = WriteAll(Buffer.data(), Buffer.size() * sizeof(TTouchdown));
    Buffer.clear();
    return ok;
}

bool TTouchdownGenerator::AppendRecords(const std::vector<TTouchdown>& records)
{
    for (const TTouchdown& record : records) {
        Buffer.push_back(record);
        const auto size = static_cast<int32_t>(Buffer.size());
        // The buffer's fill level marks the blocks: with a block of 100, records 0 to 99 are
        // reported at size 100 and records 100 to 199 at size 200.
        if (ProgressEnabled && OnProgress && size % ProgressBlock == 0)
            OnProgress(*this,
                       std::span<const TTouchdown>(Buffer.data() + size - ProgressBlock,
                                                   static_cast<std::size_t>(ProgressBlock)),
                       record.ParticleIndex);
        // The flush empties the buffer, so it must come after the progress call, whose span points
        // into it.
        if (size == BufferCapacity && !FlushBuffer())
            return false;
    }
    return true;
}

// Runs a whole catalog on the calling thread and returns once the workers have ended. Every
// outcome but Completed passes through finish, which removes the temporary file and calls
// OnCancelled, for refusals and failures too. OnFinished gets the completed copy of the specifier,
// with its final file name, count and checksum; the caller's own specifier is not changed.
TTouchdownGenerator::Outcome TTouchdownGenerator::GenerateTouchdowns(const TCatalogSpecifier& specifier,
                                                                     int32_t progressBlock)
{
    Generating = true;
    TouchdownCount = 0;
    StepCount = 0;
    InputStatus = TTrajectoryInputStatus::Valid;
    LastMessage.clear();
    LastError = 0;
    Buffer.clear();
    // The checksum of no records is the starting value that FlushBuffer continues from.
    RecordsChecksum = CatalogRecordsChecksum({});
    TCatalogSpecifier copy(specifier);
    copy.TouchdownCount = 0;

    ProgressEnabled = progressBlock > 0;
    ProgressBlock = std::max(MinimumProgressBlock, progressBlock);
    // A block that does not divide the capacity would leave records unreported at each flush: with
    // a capacity of 1000 and a block of 300, the last report comes at 900 and the next 100 are
    // skipped.
    if (BufferCapacity % ProgressBlock != 0)
        ProgressBlock = MinimumProgressBlock;
    // A stale request of an earlier catalog is cleared before the pump runs, so that a Stop pressed
    // while this one starts is not lost.
    CancelRequest.store(false);
    ProcessMessages();

    ParticleCount = copy.ParticleCount;
    MOLength = copy.MOLength;
    Zc = copy.Zc;
    Zo = copy.Zo;
    TimeScaleRatio = copy.TimeScaleRatio;
    ExtentValue = copy.ExtentValue;
    TrackingDistance = copy.TrackingDistance;

    // The common end of every run that does not complete. The request is cleared here, so the
    // callers below must look at it before they call this.
    const auto finish = [&](Outcome outcome) {
        CloseAndDeleteFile();
        CancelRequest.store(false);
        ProcessMessages();
        Generating = false;
        if (OnCancelled)
            OnCancelled(*this);
        return outcome;
    };

    // Input that would make the trajectories run away or turn into NaN is refused before anything runs.
    const TTrajectorySetup setup = BuildTrajectoryConstants(TTrajectoryInput{.Zc = Zc,
                                                                             .Zo = Zo,
                                                                             .MOLength = MOLength,
                                                                             .TimeScaleRatio = TimeScaleRatio,
                                                                             .TrackingDistance = TrackingDistance,
                                                                             .SigmaU = copy.SigmaU,
                                                                             .SigmaV = copy.SigmaV,
                                                                             .SigmaWn = copy.SigmaWn,
                                                                             .SecondRatio = copy.SecondRatio});
    // The particle count is judged first and wins over a fault in the other input. Zero is
    // accepted: it gives no blocks and a catalog of the header alone.
    InputStatus = ParticleCount < 0 || ParticleCount > MaximumParticleCount ? TTrajectoryInputStatus::BadParticleCount
                                                                            : setup.Status;
    if (InputStatus != TTrajectoryInputStatus::Valid) {
        ReportFailure(std::string("error while generating touchdowns: ") + TrajectoryInputStatusText(InputStatus));
        return finish(Outcome::Refused);
    }

    TLSClassState& shared = LSClassState();
    // The setting alone is not enough: without a built table the run falls back to the Gaussian
    // kernel. The choice also enters the file name and the block seeds.
    const bool precalculated = PrecalculatedWanted && PrecalculatedWanted() && shared.Table.Exists();
    StabilityCoefficient16 = UnstableProfileFactor / MOLength;
    StabilityCoefficient48 = -StableProfileSlope / MOLength;

    if (!CreateTemporaryFile(copy, precalculated)) {
        ReportFailure("error while generating touchdowns: the catalog file cannot be created in " + copy.Folder +
                      SystemReason());
        return finish(Outcome::Failed);
    }
    // The count is patched in when the catalog is complete; until then the file is only the temporary one.
    const auto header = copy.HeaderBytes();
    if (!WriteAll(header.data(), header.size())) {
        ReportFailure(CannotBeWritten(copy.Folder));
        return finish(Outcome::Failed);
    }

    const TTrajectoryConstants& constants = setup.Constants;
    TBlockTables tables;
    if (precalculated) {
        // These tables are shared by all blocks, so they must be complete before the first worker
        // starts.
        FillProfileTables(constants, shared.Table.WindProfile, shared.Table.ShearProfile);
        tables = {shared.Table.Values(), shared.Table.WindProfile.data(), shared.Table.ShearProfile.data()};
    }
    const CatalogStream stream = precalculated ? CatalogStream::TableIndex : CatalogStream::Gaussian;
    // The seed of a block comes from these header bytes, the block's number and the stream, not
    // from the thread that runs it, so the number of threads has no part in it.
    const auto identity = std::span<const uint8_t>(header.data(), TCatalogSpecifier::IdentitySize);

    // Rounds up: with blocks of 1000, 2500 particles give (2500 + 999) / 1000 = 3 blocks, the last
    // one with 500.
    const int32_t blockCount = (ParticleCount + CatalogBlockSize - 1) / CatalogBlockSize;
    // Held by pointer because the atomic flag makes a block result impossible to move or copy.
    std::vector<std::unique_ptr<TTouchdownBlockResult>> blocks;
    blocks.reserve(static_cast<std::size_t>(blockCount));
    for (int32_t b = 0; b < blockCount; ++b)
        blocks.push_back(std::make_unique<TTouchdownBlockResult>());

    // The pause flag is a plain bool, so the workers do not read it; the calling thread passes its
    // state on through this atomic.
    std::atomic<bool> paused{false};
    std::atomic<bool> workerFailed{false};
    std::atomic<int32_t> nextBlock{0};
    std::mutex mutex;
    std::condition_variable blockDone;
    // Handed to the kernels as their stop test. It holds a worker for as long as the pause lasts
    // and lets it go at once on a cancel.
    const auto stop = [&] {
        while (paused.load() && !CancelRequest.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return CancelRequest.load();
    };
    const auto work = [&] {
        // The atomic increment gives each block to exactly one worker. The loop does not end early
        // on a cancel: every block must still reach Done, because the writing loop below waits for
        // all of them.
        for (int32_t b = nextBlock++; b < blockCount; b = nextBlock++) {
            TTouchdownBlockResult& block = *blocks[static_cast<std::size_t>(b)];
            try {
                const int32_t first = b * CatalogBlockSize;
                const int32_t count = std::min(CatalogBlockSize, ParticleCount - first);
                const int32_t seed = CatalogBlockSeed(identity, static_cast<uint32_t>(b), stream);
                block.Steps = precalculated
                    ? TouchdownKernelB(constants, first, count, seed, tables, block.Records, stop, &block.Completed)
                    : TouchdownKernelA(constants, first, count, seed, block.Records, stop, &block.Completed);
            } catch (...) {
                // An exception must not leave the task, or this block would never be marked done.
                // The flag is set before the request, so the run ends as a failure and not as a
                // user's stop.
                workerFailed.store(true);
                CancelRequest.store(true);
            }
            {
                // Setting the flag under the mutex keeps the notification from falling between the
                // waiting thread's test and its sleep.
                std::lock_guard lock(mutex);
                block.Done.store(true);
            }
            blockDone.notify_one();
        }
    };

    const int threads = WorkerCount(ThreadCount);
    // Every core works on trajectories while this thread pumps events and writes: one thread more than
    // the default limit, which counts this one among the workers.
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads) + 1);
    // No slot is kept for the calling thread, so all of them can go to workers while it writes.
    tbb::task_arena arena(threads, 0);
    tbb::task_group group;
    arena.execute([&] {
        for (int t = 0; t < threads; ++t)
            group.run(work);
    });

    // The calling thread writes the finished blocks in particle order while the workers go on.
    bool writeFailed = false;
    // Counts the blocks taken over, and so names the next one due.
    int32_t written = 0;
    while (written < blockCount) {
        {
            std::unique_lock lock(mutex);
            // The time limit brings the loop round to the event pump at least about every 30 ms,
            // however long a block takes.
            blockDone.wait_for(lock, std::chrono::milliseconds(30),
                               [&] { return blocks[static_cast<std::size_t>(written)]->Done.load(); });
        }
        // Blocks may finish in any order: if 1 and 2 are done before 0, they wait, and all three
        // are taken in one go once 0 is done.
        while (written < blockCount && blocks[static_cast<std::size_t>(written)]->Done.load()) {
            TTouchdownBlockResult& block = *blocks[static_cast<std::size_t>(written)];
            StepCount += block.Steps;
            // After a cancel or a failed write the remaining blocks are still counted and freed,
            // but no longer written.
            if (!CancelRequest.load() && !writeFailed && !AppendRecords(block.Records)) {
                writeFailed = true;
                CancelRequest.store(true);
            }
            // Frees the memory at once, so written blocks do not pile up during a long run.
            std::vector<TTouchdown>().swap(block.Records);
            ++written;
        }
        ProcessMessages();
        if (PauseFlag != nullptr && *PauseFlag && !CancelRequest.load()) {
            paused.store(true);
            WaitWhilePaused();
            paused.store(false);
        }
    }
    // The last Done flag does not mean that its task has returned. The tasks use this method's
    // locals by reference, so all of them must end before any return below.
    arena.execute([&] { group.wait(); });

    // Both failures also set CancelRequest, so they have to be tested before it; otherwise they
    // would pass for a user's stop.
    if (writeFailed) {
        ReportFailure(CannotBeWritten(copy.Folder));
        return finish(Outcome::Failed);
    }
    if (workerFailed.load()) {
        ReportFailure("error while generating touchdowns: not enough memory for the touchdowns.");
        return finish(Outcome::Failed);
    }
    if (CancelRequest.load())
        return finish(Outcome::Cancelled);

    // Complete: the last records, the count, and only then the catalog's own name.
    const int32_t tail = static_cast<int32_t>(Buffer.size());
    std::vector<TTouchdown> lastBlock(Buffer.begin(), Buffer.begin() + std::min(tail, ProgressBlock));
    // Keeps the first error recorded. It must wrap the system call directly, before anything else
    // can change errno.
    const auto failedWith = [this](bool ok) {
        if (!ok && LastError == 0)
            LastError = errno;
        return ok;
    };
    // The steps run in this order and stop at the first failure: the remaining records, then the
    // count in the header, then the sync that covers both.
    if (!FlushBuffer() ||
        !failedWith(::pwrite(File, &TouchdownCount, sizeof TouchdownCount,
                             static_cast<off_t>(TCatalogSpecifier::CountOffset)) ==
                    static_cast<ssize_t>(sizeof TouchdownCount)) ||
        !failedWith(::fsync(File) == 0)) {
        ::close(File);
        // Marks the descriptor as closed, so that finish does not close it a second time.
        File = -1;
        ReportFailure(CannotBeWritten(copy.Folder));
        return finish(Outcome::Failed);
    }
    // A delayed write error may show up only here, so the result counts as part of the writing.
    // The descriptor is given up whatever the result.
    const int closed = ::close(File);
    File = -1;
    if (!failedWith(closed == 0)) {
        ReportFailure(CannotBeWritten(copy.Folder));
        return finish(Outcome::Failed);
    }
    if (!PublishFile(copy, precalculated)) {
        ReportFailure("error while generating touchdowns: the catalog file cannot be named " + copy.FileName +
                      SystemReason());
        return finish(Outcome::Failed);
    }
    ProcessMessages();
    copy.TouchdownCount = TouchdownCount;
    // The size in whole units of 1024 bytes, plus one: 1000 touchdowns take 16,000 bytes, which
    // gives 15 + 1 = 16. The product is taken in 64 bits because a large count times 16 would
    // overflow 32.
    copy.Size = static_cast<int32_t>((static_cast<int64_t>(TouchdownCount) * 16) / 1024 + 1);
    copy.NewFormat = true;
    copy.RecordsChecksum = RecordsChecksum;
    copy.DerivePGClass();
    if (ProgressEnabled && OnProgress)
        OnProgress(*this, lastBlock, ParticleCount);
    ProcessMessages();
    // Cleared before the callback, so OnFinished already sees the generator idle.
    Generating = false;
    if (OnFinished)
        OnFinished(*this, copy);
    return Outcome::Completed;
}
