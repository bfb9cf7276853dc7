#pragma once
// Makes touchdown catalogs. Given a catalog specifier it releases the particles from Zc into a
// horizontally homogeneous surface layer, follows each backward in time (TouchdownKernel.h), records
// every ground contact within the tracking distance and writes the records to a ".tdc" file.
//
// The trajectories run on worker threads (oneTBB) in fixed blocks of consecutive particles, each block
// with its own random stream seeded from the catalog's parameters (StreamSeeds.h): the file depends
// only on the parameters. The calling (GUI) thread meanwhile pumps events, writes finished blocks in
// particle order, reports progress and serves Pause and Stop, which the workers obey before their next
// trajectory.
//
// A catalog is written under a temporary name ("<name>.tmp") and renamed to its own name only when it is
// complete, and neither name ever replaces an existing file: a file left by a crash cannot pass for a
// catalog, and a new catalog cannot silently replace a listed one. While it is written, the temporary
// file belongs to this process: a lock beside it ("<name>.tmp.lock", OwnerLock) names the process and
// host, so that another copy of the program sharing the folder never takes it for debris.
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TouchdownKernel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

class OwnerLock;
class TMapObject;

// Whether the current project's backward LS model has "Precalculated" random numbers selected.
bool ProjectWantsPrecalculatedRandom();

class TTouchdownGenerator
{
public:
    // Records between flushes to the file.
    static constexpr int32_t BufferCapacity = 50000;
    // The smallest progress block; every progress block divides the buffer capacity.
    static constexpr int32_t MinimumProgressBlock = 50;
    // Particle numbers above this are refused before anything is allocated.
    static constexpr int32_t MaximumParticleCount = 100000000;
    static constexpr const char* TemporarySuffix = ".tmp";
    // The ending of the lock beside a temporary file that tells its owner.
    static constexpr const char* OwnerSuffix = ".lock";

    enum class Outcome : uint8_t
    {
        Completed,
        Cancelled,
        Refused,
        Failed
    };

    using CancelledCallback = std::function<void(TTouchdownGenerator&)>;
    // The block of records just completed and the particle index of its last record.
    using ProgressCallback = std::function<void(TTouchdownGenerator&, std::span<const TTouchdown>, int32_t)>;
    using FinishedCallback = std::function<void(TTouchdownGenerator&, const TCatalogSpecifier&)>;

    // `errorReport`: the object in whose name a failure is reported (null: the main window aborts the
    // simulation with a message); `pauseFlag`: the simulation's paused flag (null: never paused).
    TTouchdownGenerator(TMapObject* errorReport, const bool* pauseFlag);
    // Deletes the temporary file of an unfinished catalog.
    ~TTouchdownGenerator();
    TTouchdownGenerator(const TTouchdownGenerator&) = delete;
    TTouchdownGenerator& operator=(const TTouchdownGenerator&) = delete;

    // Writes one catalog into the specifier's folder; progressBlock <= 0 turns progress reports off.
    Outcome GenerateTouchdowns(const TCatalogSpecifier& specifier, int32_t progressBlock);
    // Asks the running generation to stop: the workers stop before their next trajectory and the file is
    // deleted. May be called from any thread.
    void Cancel() { CancelRequest.store(true); }
    // Stops the elapsed-time clock, waits in the event pump while the pause flag is set, starts the clock.
    void WaitWhilePaused();
    // The object in whose name failures are reported from now on (null: the main window aborts).
    void SetErrorReport(TMapObject* object) { ErrorReport = object; }

    // The threads the trajectories run on; 0 for every core this process may use.
    int ThreadCount = 0;
    // Whether the precalculated table is asked for; it is used only when it exists. By default the
    // choice of the current project's backward model (ProjectWantsPrecalculatedRandom).
    std::function<bool()> PrecalculatedWanted;

    // The system tick count in milliseconds that file names take; empty: the steady clock.
    std::function<uint32_t()> TickSource;
    // Restarts the letters of the file names from a seed (by default they come from the system).
    void SeedFileNames(uint32_t seed) { NameRandom.seed(seed); }

    CancelledCallback OnCancelled;
    ProgressCallback OnProgress;
    FinishedCallback OnFinished;

    // State of the generation in progress or of the last one.
    int32_t ParticleCount = 0;
    int32_t TouchdownCount = 0;
    double MOLength = 0.0, Zc = 0.0, Zo = 0.0, TimeScaleRatio = 0.0, ExtentValue = 0.0, TrackingDistance = 0.0;
    double StabilityCoefficient16 = 0.0; // 16/L
    double StabilityCoefficient48 = 0.0; // -4.8/L
    bool ProgressEnabled = false;
    int32_t ProgressBlock = MinimumProgressBlock;
    bool Generating = false;
    std::string FilePath;
    // Time steps of all trajectories of the last generation.
    int64_t StepCount = 0;
    // Why the last request was refused (Valid when it was not).
    TTrajectoryInputStatus InputStatus = TTrajectoryInputStatus::Valid;
    // The text of the last failure or refusal.
    std::string LastMessage;
    // The system's error of the last catalog file that could not be made or written (0: none), and
    // whether it was a full folder (no space, or the user's quota spent).
    int LastError = 0;
    bool FolderFull() const;
    // The bytes a catalog file may still take before its writes fail as on a full disc (ENOSPC), for the
    // tests of a full catalog folder; negative: as many as the disc takes.
    int64_t SpaceLeftForTests = -1;

private:
    void ProcessMessages();
    uint32_t Tick() const;
    void ReportFailure(const std::string& text);
    // ": " and the system's text of LastError, or nothing.
    std::string SystemReason() const;
    // The failure of a write into the folder, with the system's reason.
    std::string CannotBeWritten(const std::string& folder) const;
    // Picks a free name and creates the temporary file exclusively; false when no file can be made.
    bool CreateTemporaryFile(TCatalogSpecifier& copy, bool precalculated);
    bool WriteAll(const void* data, std::size_t size);
    bool FlushBuffer();
    // Appends one block's records, with the progress reports and buffer flushes they complete.
    bool AppendRecords(const std::vector<TTouchdown>& records);
    // Moves the finished temporary file to a free catalog name; false when that fails.
    bool PublishFile(TCatalogSpecifier& copy, bool precalculated);
    void CloseAndDeleteFile();

    TMapObject* ErrorReport;
    const bool* PauseFlag;
    std::atomic<bool> CancelRequest{false};
    std::vector<TTouchdown> Buffer;
    // The check of the records written so far (CatalogRecordsChecksum).
    uint64_t RecordsChecksum = 0;
    int File = -1;
    std::string TemporaryPath;
    std::unique_ptr<OwnerLock> TemporaryOwner;
    std::mt19937 NameRandom;
};
