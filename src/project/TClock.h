#pragma once
// The project clock: the one map object of every project that runs the simulation. It turns Run, Step,
// Pause, Stop and Rewind into steps; a step is 38 passes, and in each pass the enabled objects that act
// in it (their kinds' records say which), in list order, get the clock event. Around the steps it broadcasts run events, keeps the session's run flags
// (no one else sets them), shows the run state in the main window and decides when the data have run out.
//
// Everything runs on the GUI thread. The run loop does not return to the window between steps: it runs
// the event pump after each step and in its status updates, and objects pump while a run is paused, so
// Pause, Stop, Rewind and automation calls arrive while a step is on the stack. They act on the flags at
// once; the pass loop and the run loop re-read the flags before every object, pass and step. A command
// that would start a run loop or a real-time step while one is still on the stack is held and carried
// out when that one has returned, so loops never nest.
#include "mapobjects/ClockPasses.h"
#include "mapobjects/TMoveableMapObject.h"
#include "project/TSimulationLog.h"

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The colours of the run-state notice.
namespace RunStateColor {
inline const QColor Aqua{0, 255, 255};
inline const QColor Yellow{255, 255, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Lime{0, 255, 0};
inline const QColor Blue{0, 0, 255};
} // namespace RunStateColor

class TClock : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 67;
    static constexpr int PassCount = ClockPassCount;
    // The old record keeps seven bytes of the run flags after its own two.
    static constexpr std::size_t LegacyRunFlagCount = 7;

    TClock(TProject* project, TPoint position);
    TClock(TProject* project, TLegacyStream& legacy);
    TClock(TProject* project, TProjectStream& stream);
    ~TClock() override;

    // ---- Commands (from the project) ----
    void Run();
    void Step();
    void Pause();
    void Stop();
    void Rewind();
    // A stop from the project or a data device: the step ends at the next pass boundary, as for an error.
    void HaltSimulation();
    // The current step ends at the next pass boundary; `error` marks it cut short by an error.
    void RequestStop(bool error);
    // A severity-2 error: the sender's data go to the simulation log; the step is to end with an error.
    void ReportRunError(TMapObject* sender, uint8_t code, const std::string& text, uint8_t severity);
    // Ends the run as completed (also the real-time automation server's Done).
    void CompleteSimulation();
    // A file of the run could not be written; `problem` names the object, the file and the system's
    // reason. The step on the stack (between steps: the last step) produced no results, which the
    // simulation log tells at its end. With `endsRun` the run counts as stopped by the failure: the
    // caller then stops it as it stops it for any problem, and its output files are kept.
    void ReportFileFailure(const std::string& problem, bool endsRun);
    // A signal asks the program to end (`signalName`, "SIGTERM"): the run stops as by Stop, and its
    // output files are kept.
    void StopForSignal(const std::string& signalName);
    // The real-time automation server's Done: completes the run and rewinds it (the Rewind button, or
    // directly without a window). While a step is on the stack, the step abandons its remaining passes,
    // and the run is completed and rewound once it and the steps held behind it have unwound, never
    // under them.
    void CompleteAndRewind();

    // ---- Queries and helpers ----
    // The number of the step about to run or running.
    int32_t GetStepNumber() const { return StepCount + 1; }
    // True while a data source still delivers.
    bool HasMoreSteps() const;
    void SetTime(double time);
    void ClearEndTime() { EndTime = -1.0; }
    void BroadcastRunEvent(int code, int argument);
    void BroadcastClockPass(double time, uint8_t pass);
    void UpdateRunControls();
    // Whether Run can start or go on now (the Run command is enabled exactly then).
    bool CanRun() const;
    // True while a run loop or a real-time step is on the stack.
    bool IsBusyRunning() const { return FrameDepth > 0; }
    // True while a run loop or a real-time step is on the stack and running.
    bool IsLoopActive() const { return LoopActive(); }

    // ---- Overrides ----
    void SetShown(bool shown) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TClock>();
    void AppendStatusReport(TStringList& list, bool force) const override;
    // The clock symbol with the run time written into its field; the list icon.
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;

    // ---- Fields ----
    bool Idle = true;
    bool RunInitialised = false;
    bool StopRequested = false;
    bool CancelStep = false;
    bool CancelForError = false;
    bool RealTimeMode = false;
    bool NoMoreSteps = true;
    bool StepFinished = true;
    // Objects receive clock events only while this is set: the run loop is active and the step not cancelled.
    bool PassEventsOn = false;
    int32_t StepCount = 0;
    // The last step of the run that ended (ran its passes or failed); a step Stop cut off does not count.
    int32_t StepsEndedInRun = 0;
    // Steps that have ended since the clock was made, cut short ones included; never reset, so that a
    // caller can tell whether a step has ended since it looked.
    uint64_t StepsEnded = 0;
    // Steps of the current run that produced no results: cut short by an object's error, left without
    // data after a data source skipped bad lines, or ended with a model whose results are not valid. Each
    // is told in the simulation log.
    int32_t FailedSteps = 0;
    // The first of them (at most ListedFailureLimit), each with why it produced no results: the window
    // lists these, the simulation log every failed step.
    struct TFailedStep
    {
        int32_t Step = 0;
        std::string Cause;
        // "Step 3 produced no results: " and the cause, as the simulation log has it.
        std::string Line() const;
    };
    static constexpr std::size_t ListedFailureLimit = 100;
    std::vector<TFailedStep> ListedFailures;
    // What the window and the log say of the run's steps that produced no results, empty when every
    // step produced its results: "24 of 24 steps produced no results", and with `firstCause` "; the
    // first, step 1: " and its cause.
    std::string FailedStepsText(bool firstCause) const;
    // A data source skipped a line in the current step (NoteSkippedDataLine).
    bool DataSkipped = false;
    // Why the run was stopped: by the person (Stop, a client's Cancel), by a failure of one of its files
    // (or an error that halted it), or by a signal that ends the program. Set by the first stop, kept
    // until the next run starts.
    enum class TStopCause
    {
        None,
        Person,
        Failure,
        Signal
    };
    TStopCause StopCause = TStopCause::None;
    // What stopped the run when it was not the person; empty otherwise.
    std::string StopReason;
    // Whether the output files of a stopped run stay incomplete on disc (a stop not by the person).
    bool KeepsIncompleteOutput() const { return StopCause == TStopCause::Failure || StopCause == TStopCause::Signal; }
    // The line that marks an output file of a run that stopped before its end, not by the person (empty
    // otherwise): a reader of the file learns that its steps end early, and why.
    std::string StoppedRunNote() const;
    // Data lines the run's data sources skipped (bad, invalid, missing data, wrong column count).
    int32_t SkippedDataLines = 0;
    void NoteSkippedDataLine()
    {
        DataSkipped = true;
        ++SkippedDataLines;
    }
    // A data source gave a usable line in this run; a run whose sources gave none produced nothing.
    bool DataDelivered = false;
    void NoteDataDelivered() { DataDelivered = true; }
    // A data source has no line for the step: the step ends at the next pass boundary, no error.
    void EndStepWithoutData();
    // The name of the object whose error cut the current step short, so that its failure line names it
    // even when the error carries only a standard text.
    std::string ErrorSenderName;
    double EndTime = -1.0;
    double Time = -1.0;
    double TimeStep = 0.0;

private:
    void SetIdentity();
    // The run state of a clock that was just read: at rest, whatever the file held.
    void ResetRunState();
    void RecomputePassEvents();
    void StartRun();
    // Every model forgets what the last run concluded from its data, so that the next run's files and
    // the status window say only what that run finds.
    static void ForgetRunVerdicts();
    void StepSimulation();
    void RunSimulation();
    void SetWaiting(bool paused);
    // Run and Step outside real-time mode.
    void RunOrStep(bool singleStep);
    // Stop, in and out of real-time mode: a running loop ends after its step, else the run rewinds.
    void StopLoopOrRewind();
    // A loop or real-time step that ends on Stop: rewind, the stopped status, run event 4.
    void EndStoppedRun();
    // At the run's end, in the simulation log: the data lines skipped, and why a run stopped early.
    void LogRunTotals();
    void RunRealTime();
    void PrepareRealTimeRun();
    void StepRealTime();
    // True while the run loop (or a real-time step) really is on the stack and running. The run flag
    // alone is not enough: after an exception unwound the loop the flag is still set.
    bool LoopActive() const;
    // Starts the run loop now, or holds the request while a loop or step is still on the stack.
    void StartOrHoldRunLoop();
    // At the end of the outermost loop or real-time step: the requests held meanwhile.
    void RunHeldCommands();

    // Statuses of the main window.
    void ShowRunningStatus();
    void ShowWaitingStatus();
    void ShowRealTimeStepStatus();
    void ShowPausedStatus();
    void ShowStepCompleteStatus();
    void ShowDoneStatus();
    void ShowStoppedStatus();
    void ShowClockLabel();
    // The sentence (without its full stop) that ends a run, with the joint and what the run's failed
    // steps were when there were any.
    std::string RunEndText(const std::string& sentence, const std::string& joint, bool firstCause) const;
    void AddLogLine(const std::string& text);
    // The reason the step that has just ended produced no results, or empty when it did.
    std::string StepFailure(bool allPasses) const;
    void PumpMessages();
    bool ShowsHints(bool inclusive) const;
    bool ClockOrSourceUsable() const;

    // Counts a step of the run that produced no results and names it in the simulation log.
    void NoteFailedStep(int32_t step, const std::string& cause);
    // The failures of the step on the stack that leave it without results.
    std::vector<std::string> StepProblems;
    // A data source had no line for the step on the stack.
    bool StepLackedData = false;
    // The step that ended last produced no results.
    bool LastStepFailed = false;
    // Records the cause of a stop unless one is recorded already.
    void NoteStopCause(TStopCause cause, const std::string& reason);
    // Depth of run loops and real-time steps on the stack, and of steps on the stack.
    int FrameDepth = 0;
    int StepDepth = 0;
    // A run loop asked for while a loop or step was on the stack; dropped when the run is rewound or
    // completed before it could start.
    bool RunLoopHeld = false;
    uint64_t RunGeneration = 0;
    uint64_t HeldRunGeneration = 0;
    // Real-time steps asked for while a step was on the stack.
    int HeldRealTimeSteps = 0;
    // A completion asked for while a step was on the stack.
    bool CompletionHeld = false;
    // In real-time mode, an error reported between steps (a client's value that is no number): the next
    // step of the run fails with it, rather than running on the value the receiver kept.
    bool ErrorBeforeStep = false;
    void CompleteAndRewindNow();
};

template <> TChangeInterest HeardChangesOf<TClock>();

// While it exists, what the objects change is the run's, not the user's: the project is not marked
// modified, and a dialog open meanwhile takes none of it for a change of the user's. The clock holds one
// while it drives the objects (a pass, a run event, putting a run back to rest); an automation client's
// calls hold one too, for a client's run is no edit of the project.
class TRunAtWork
{
public:
    TRunAtWork();
    ~TRunAtWork();
    TRunAtWork(const TRunAtWork&) = delete;
    TRunAtWork& operator=(const TRunAtWork&) = delete;

private:
    bool Before;
};
