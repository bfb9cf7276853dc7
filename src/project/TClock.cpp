#include "project/TClock.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/EventPump.h"
#include "platform/ShellView.h"
#include "project/TDataSources.h"
#include "project/TModel.h"
#include "project/TProject.h"
#include "project/TProjectImage.h"
#include "project/TProjectParts.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <array>

namespace {

TProjectState& RunFlags()
{
    return Session().Project;
}

// Counts a run loop or real-time step on the stack; unwinding (an exception) takes it off again.
class TFrame
{
public:
    explicit TFrame(int& depth) : Depth(depth) { ++Depth; }
    ~TFrame() { --Depth; }
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;

private:
    int& Depth;
};

// The pass in which the output devices write the step's line.
constexpr int OutputPass = 35;

const std::string PauseOrStopHint = "  Press Pause or Stop to halt.";
const std::string WaitingText = "Waiting for real-time data input.";
const std::string StoppedSentence = "Simulation stopped";

} // namespace

// What a run changes marks nothing, yet moves the change stamp; an open dialog takes it as no change of
// the user's.
TRunAtWork::TRunAtWork() : Before(RunFlags().RunAtWork)
{
    if (!Before)
        TComparableSnapshot::RunWorkBegins();
    TChangeJournal::Suspend();
    RunFlags().RunAtWork = true;
}

TRunAtWork::~TRunAtWork()
{
    RunFlags().RunAtWork = Before;
    TChangeJournal::Resume();
    if (!Before)
        TComparableSnapshot::RunWorkEnded();
}

// ---- Construction -----------------------------------------------------------------------------------

void TClock::SetIdentity()
{
    Kind = KindCode(TKind::Clock);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    Layer = 12;
    BaseName = Name = "Project Clock";
    Shown = false;
    Selectable = false;
    // The map symbol's size is the object's size.
    Width = MapIcon("CLOCKSYMBOL").width();
    Height = MapIcon("CLOCKSYMBOL").height();
}

void TClock::ResetRunState()
{
    Idle = true;
    RunInitialised = StopRequested = CancelStep = CancelForError = false;
    RealTimeMode = false;
    NoMoreSteps = StepFinished = true;
    PassEventsOn = false;
    auto& flags = RunFlags();
    flags.SimulationAtRest = true;
    flags.SimulationRunning = flags.SingleStepMode = flags.StepCompleted = false;
    flags.SimulationPaused = flags.SimulationDone = false;
}

TClock::TClock(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    ResetRunState();
    if (project != nullptr)
        project->Clock = this;
    AddToProject(true);
}

TClock::TClock(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // The run state at the time of saving is read to keep the record aligned, then dropped: a project
    // always opens at rest.
    bool runInitialised = false;
    bool stopRequested = false;
    std::array<uint8_t, LegacyRunFlagCount> runFlags{};
    legacy.ReadBool(runInitialised);
    legacy.ReadBool(stopRequested);
    legacy.ReadBytes(runFlags.data(), runFlags.size());
    legacy.ReadDouble(EndTime);
    legacy.ReadDouble(Time);
    legacy.ReadDouble(TimeStep);
    ResetRunState();
    if (project != nullptr)
        project->Clock = this;
    AddLoadedToProject();
}

TClock::TClock(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(TClock::ClassID);
    stream.ReadDoubleDefault(0, EndTime, 0.0);
    stream.ReadDoubleDefault(1, Time, 0.0);
    stream.ReadDoubleDefault(2, TimeStep, 0.0);
    stream.ReadBoolDefault(3, RealTimeMode, false);
    // Only the times are kept; real-time mode follows the server found when the links are resolved.
    ResetRunState();
    if (project != nullptr)
        project->Clock = this;
    AddLoadedToProject();
}

TClock::~TClock()
{
    if (Project != nullptr && Project->Clock == this)
        Project->Clock = nullptr;
}

// ---- Overrides --------------------------------------------------------------------------------------

void TClock::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    stream.SetClassID(TClock::ClassID);
    stream.WriteDouble(0, EndTime);
    stream.WriteDouble(1, Time);
    stream.WriteDouble(2, TimeStep);
    stream.WriteBool(3, RealTimeMode);
}

void TClock::SetShown(bool shown)
{
    TMoveableMapObject::SetShown(shown);
    ShowsNotEnabledNotice = Shown;
    CurrentShellView().AddOrRemoveListedObject(this, false);
}

void TClock::ResolveLinks()
{
    RealTimeMode = false;
    for (const TMapObject* object : MapObjectList().Items())
        if (KindHasTrait(object->Kind, TKindTrait::RealTimeSource) && object->Enabled)
            RealTimeMode = true;
}

template <> TChangeInterest HeardChangesOf<TClock>()
{
    TChangeInterest heard;
    heard.Hear({ChangeCode::EnabledSwitched, ChangeCode::Added, ChangeCode::Removed});
    return heard;
}

void TClock::ObjectChanged(TMapObject* sender, uint8_t code)
{
    if (sender == nullptr || !KindHasTrait(sender->Kind, TKindTrait::RealTimeSource))
        return;
    if (code == ChangeCode::EnabledSwitched)
        RealTimeMode = sender->Enabled;
    else if (code == ChangeCode::Added)
        RealTimeMode = true;
    else if (code == ChangeCode::Removed)
        RealTimeMode = false;
}

void TClock::AppendStatusReport(TStringList&, bool) const
{}

// ---- Small helpers ----------------------------------------------------------------------------------

void TClock::RecomputePassEvents()
{
    PassEventsOn = RunFlags().SimulationRunning && !CancelStep;
}

bool TClock::LoopActive() const
{
    return RunFlags().SimulationRunning && FrameDepth > 0;
}

bool TClock::HasMoreSteps() const
{
    return CurrentDataSources().HasMoreSteps();
}

void TClock::SetTime(double time)
{
    if (time != Time)
        Time = time;
}

bool TClock::ClockOrSourceUsable() const
{
    return Shown || CurrentDataSources().AnySourceUsable();
}

bool TClock::ShowsHints(bool inclusive) const
{
    const int width = CurrentShellView().ScreenWidth();
    return inclusive ? width >= 800 : width > 800;
}

void TClock::AddLogLine(const std::string& text)
{
    if (Project != nullptr && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->AddLogLine(text);
}

std::string TClock::StepFailure(bool allPasses) const
{
    if (CancelStep && CancelForError) {
        std::string text = Session().Program.LastErrorText;
        while (!text.empty() && (text.back() == '.' || text.back() == ';'))
            text.pop_back();
        if (!ErrorSenderName.empty() && text.rfind(ErrorSenderName, 0) != 0)
            text = text.empty() ? ErrorSenderName : ErrorSenderName + ": " + text;
        return text.empty() ? std::string("it was cut short by an error.")
                            : "it was cut short by an error (" + text + ").";
    }
    if (!StepProblems.empty())
        return StepProblems.front();
    if (CancelStep && DataSkipped)
        return "its data source found no usable line.";
    // The data ended before any usable line: the run has nothing to show for its data.
    if (CancelStep && StepLackedData && !DataDelivered)
        return "its data source gave no usable line.";
    // A step stopped or paused before its last pass is no failure; one that ran every pass must leave
    // every enabled model with valid results.
    if (!allPasses)
        return {};
    for (const TMapObject* model : ModelList())
        if (model->Enabled && !model->BeingDestroyed && !model->IsValid()) {
            const auto* asModel = dynamic_cast<const TModel*>(model);
            const std::string reason = asModel != nullptr ? asModel->NoResultsReason() : std::string();
            return model->GetQualifiedName() + " has no valid results." + (reason.empty() ? "" : " " + reason);
        }
    return {};
}

void TClock::NoteFailedStep(int32_t step, const std::string& cause)
{
    ++FailedSteps;
    TFailedStep failed{step, cause};
    AddLogLine(failed.Line());
    if (ListedFailures.size() < ListedFailureLimit)
        ListedFailures.push_back(std::move(failed));
    // The status window counts it at once, as the log has named it.
    if (Project != nullptr && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->RefreshStatusWindow();
}

std::string TClock::TFailedStep::Line() const
{
    return "Step " + std::to_string(Step) + " produced no results: " + Cause;
}

std::string TClock::FailedStepsText(bool firstCause) const
{
    if (FailedSteps <= 0)
        return {};
    std::string text = std::to_string(FailedSteps) + " of " + std::to_string(std::max(StepCount, FailedSteps)) +
        " steps produced no results";
    if (firstCause && !ListedFailures.empty()) {
        std::string cause = ListedFailures.front().Cause;
        while (!cause.empty() && cause.back() == '.')
            cause.pop_back();
        text += "; the first, step " + std::to_string(ListedFailures.front().Step) + ": " + cause;
    }
    return text + ".";
}

void TClock::PumpMessages()
{
    CurrentEventPump().ProcessMessages();
}

void TClock::ShowClockLabel()
{
    CurrentShellView().SetRunText(TRunText::StepCount, std::to_string(StepCount));
}

// ---- Broadcasts -------------------------------------------------------------------------------------

void TClock::BroadcastRunEvent(int code, int argument)
{
    if ((CancelStep || CancelForError) && code < RunEvent::Stopped)
        return;
    const TRunAtWork atWork;
    // The walk goes over a snapshot: an object deleted meanwhile is skipped, one created is not visited.
    // Only the objects whose class answers run events are walked: the root's answer does nothing.
    MapObjectList().ForEachHearingRunEvents([&](TMapObject* object) {
        if (object->Enabled) {
            const TMapObject::TBusy busy(*object);
            object->OnRunEvent(code, argument);
        }
    });
}

void TClock::BroadcastClockPass(double time, uint8_t pass)
{
    const auto shortTime = static_cast<float>(time);
    const TRunAtWork atWork;
    // The objects that act in the pass, in list order, and the one the information panel shows in the
    // panel's passes; at the step's end also those that changed. No other object would do anything.
    TMapObject* shown = IsInfoPanelPass(pass) ? CurrentShellView().InfoPanelObject() : nullptr;
    MapObjectList().ForEachInPass(pass, shown, [&](TMapObject* object) {
        if (CancelStep || CancelForError)
            return;
        if (object->Enabled)
            object->DispatchClockEvent(shortTime, pass);
    });
    // A pause asked for after the pass's last object holds the step here, before the next pass, where
    // the objects after that one would have waited.
    if (Session().Project.SimulationPaused && Project != nullptr && !CancelStep && !CancelForError)
        Project->WaitWhilePaused();
}

// ---- Run controls -----------------------------------------------------------------------------------

bool TClock::CanRun() const
{
    const auto& flags = RunFlags();
    const bool ready =
        Project != nullptr && Project->ProjectStatus != nullptr && Project->ProjectStatus->SimulationReady;
    return ready && !flags.SimulationDone &&
        (flags.SimulationPaused || flags.SimulationAtRest || ClockOrSourceUsable());
}

void TClock::UpdateRunControls()
{
    if (Project == nullptr || !Project->NotifyChanges)
        return;
    const auto& flags = RunFlags();
    ShellView& view = CurrentShellView();
    const bool run = CanRun();
    const bool step = run && ClockOrSourceUsable();
    const bool pause = flags.SimulationRunning && !flags.SimulationPaused && !view.BatchMode();
    view.SetRunCommandEnabled(TRunCommand::Run, run);
    view.SetRunCommandEnabled(TRunCommand::Step, step);
    view.SetRunCommandEnabled(TRunCommand::Pause, pause);
    view.SetRunCommandEnabled(TRunCommand::Stop, flags.SimulationRunning);
    view.SetRunCommandEnabled(TRunCommand::Rewind, flags.SimulationDone);
    view.SetRunPanelVisible(TRunPanel::ModelStatus, flags.SimulationRunning);
    view.SetUseFilesEnabled(CurrentDataSources().AnyFileDataDevice() && flags.SimulationAtRest);
}

// ---- Statuses ---------------------------------------------------------------------------------------

void TClock::ShowRunningStatus()
{
    ShellView& view = CurrentShellView();
    AddLogLine(BlankText);
    std::string text = "The simulation is running";
    text += view.BatchMode() ? " in batch mode." : ".";
    if (ShowsHints(false))
        text += PauseOrStopHint;
    view.ShowRunStateNotice(true, text, false, RunStateColor::Aqua);
    if (Project != nullptr)
        Project->SetProgress(0);
    // The elapsed-time clock counts from here, whatever it counted before.
    view.ResetSimulationClock();
    view.StartSimulationClock();
    view.SetRunText(TRunText::ElapsedTime, "0:00");
    view.SetRunText(TRunText::EstimatedTime, "T.B.D.");
    PumpMessages();
}

void TClock::ShowWaitingStatus()
{
    ShellView& view = CurrentShellView();
    AddLogLine(BlankText);
    view.ShowRunStateNotice(true, WaitingText + (ShowsHints(false) ? PauseOrStopHint : EmptyText), false,
                            RunStateColor::Yellow);
    if (Project != nullptr)
        Project->SetProgress(0);
    view.SetRunText(TRunText::ElapsedTime, "0:00");
    view.SetRunText(TRunText::EstimatedTime, "T.B.D.");
    PumpMessages();
}

void TClock::ShowRealTimeStepStatus()
{
    CurrentShellView().ShowRunStateNotice(
        true, "Performing step in real-time mode." + (ShowsHints(false) ? PauseOrStopHint : EmptyText), true,
        RunStateColor::Aqua);
    PumpMessages();
}

void TClock::ShowPausedStatus()
{
    ShellView& view = CurrentShellView();
    view.SetRunText(TRunText::RunState,
                    "The simulation is paused." +
                        (ShowsHints(false) ? "  Press Start or Step to continue." : EmptyText));
    view.SetRunStateColor(RunStateColor::Yellow);
    view.SetRunPanelVisible(TRunPanel::RunActivity, false);
    // What a model was doing ("placing touchdowns ...") does not go on while the run waits.
    view.SetStatusMessage(std::string());
    PumpMessages();
}

void TClock::ShowStepCompleteStatus()
{
    ShellView& view = CurrentShellView();
    view.SetRunPanelVisible(TRunPanel::RunStateNotice, true);
    view.SetRunPanelVisible(TRunPanel::Status, true);
    view.SetRunPanelVisible(TRunPanel::ModelStatus, false);
    // A step that failed is no complete step: the notice says so, as the log has.
    std::string text = LastStepFailed ? "Step " + std::to_string(StepCount) + " produced no results."
                                      : std::string("The simulation step is complete.");
    if (!RealTimeMode && ShowsHints(false))
        text += "  Press Start/Step/Stop to continue.";
    view.ShowRunStateNotice(true, text, false, RunStateColor::Green);
    view.SetStatusMessage(std::string());
    if (RealTimeMode) {
        view.ShowRunStateNotice(true, WaitingText + (ShowsHints(false) ? PauseOrStopHint : EmptyText), false,
                                RunStateColor::Yellow);
    } else {
        view.FlashRunStateColor(RunStateColor::Green, RunStateColor::Lime, 3, RunStateColor::Yellow);
    }
    PumpMessages();
}

std::string TClock::RunEndText(const std::string& sentence, const std::string& joint, bool firstCause) const
{
    const std::string failed = FailedStepsText(firstCause);
    return failed.empty() ? sentence + "." : sentence + joint + failed;
}

void TClock::ShowDoneStatus()
{
    ShellView& view = CurrentShellView();
    view.SetRunText(TRunText::RunState, RunEndText("The simulation is done", ", but ", false) +
                                            (ShowsHints(true) ? "  Press Rewind to resume editing." : EmptyText));
    view.SetRunPanelVisible(TRunPanel::RunActivity, false);
    if (!RealTimeMode)
        view.FlashRunStateColor(RunStateColor::Blue, RunStateColor::Aqua, 3, RunStateColor::Aqua);
    PumpMessages();
}

void TClock::ShowStoppedStatus()
{
    CurrentShellView().SetRunText(TRunText::RunState, RunEndText(StoppedSentence, "; ", false));
    PumpMessages();
}

// ---- The run ----------------------------------------------------------------------------------------

void TClock::StartRun()
{
    if (Project != nullptr)
        KeepRestImage(*Project);
    auto& flags = RunFlags();
    Idle = false;
    flags.SimulationPaused = flags.SimulationAtRest = flags.StepCompleted = flags.SimulationDone = false;
    StopRequested = NoMoreSteps = CancelStep = CancelForError = false;
    RecomputePassEvents();
    StepCount = 0;
    StepsEndedInRun = 0;
    FailedSteps = 0;
    ListedFailures.clear();
    SkippedDataLines = 0;
    DataDelivered = false;
    StopCause = TStopCause::None;
    StopReason.clear();
    SetTime(-1.0);
    ClearEndTime();
    ShellView& view = CurrentShellView();
    // Stop works from the start: a device that cannot open its file at run event 0 stops the run as
    // the Stop button does.
    view.SetRunCommandEnabled(TRunCommand::Stop, true);
    // Every run start asks afresh before an output file is replaced, however the last run ended (one cut
    // short at its start never heard the start event that clears the question).
    flags.DeviceOverwriteAsked = false;
    flags.DeviceOverwriteAnswer = 1; // OK
    flags.PlatformOverwriteAsked = false;
    flags.PlatformOverwriteAnswer = 6; // Yes
    // Before the output files write their headers, which list the warnings.
    ForgetRunVerdicts();
    // From here on the list keeps the objects each step's end must look at.
    MapObjectList().BeginStepMarks();
    BroadcastRunEvent(RunEvent::Initialised, 0);
    BroadcastRunEvent(RunEvent::Started, 0);
    view.SetRunCommandEnabled(TRunCommand::Pause, !view.BatchMode(), TCommandControls::Button);
    view.SetRunCommandEnabled(TRunCommand::Stop, true);
    view.SetUseFilesEnabled(false);
    view.SetRunPanelVisible(TRunPanel::ModelStatus, true);
    ShowClockLabel();
    RunInitialised = true;
}

void TClock::ForgetRunVerdicts()
{
    for (TMapObject* model : ModelList())
        if (auto* each = dynamic_cast<TModel*>(model))
            each->ForgetRunVerdicts();
}

void TClock::StepSimulation()
{
    auto& flags = RunFlags();
    if (RealTimeMode) {
        Idle = false;
        CancelStep = CancelForError = ErrorBeforeStep;
        ErrorBeforeStep = false;
        flags.SimulationRunning = true;
    }
    flags.StepCompleted = false;
    StepFinished = false;
    DataSkipped = false;
    StepLackedData = false;
    StepProblems.clear();
    RecomputePassEvents();
    if (Project != nullptr && Project->ProjectStatus != nullptr && HasMoreSteps()) {
        AddLogLine(std::string(80, '-'));
        AddLogLine("Step " + std::to_string(StepCount + 1) + ":");
        // The counter names the step under way, as the log does; after it, the step done.
        CurrentShellView().SetRunText(TRunText::StepCount, std::to_string(StepCount + 1));
    }
    int passesRun = 0;
    for (int pass = 0; pass < PassCount; ++pass) {
        if (!flags.SimulationRunning || CancelStep || CancelForError)
            break;
        BroadcastClockPass(Time, static_cast<uint8_t>(pass));
        ++passesRun;
    }
    if (RealTimeMode)
        flags.SimulationRunning = false;
    const bool cancelledForError = CancelStep && CancelForError;
    const bool allPasses = passesRun == PassCount && !CancelStep && !CancelForError;
    // A step cut off by Stop (a signal, a client's Done) before the output devices wrote has no line in
    // their files; one that wrote, or failed (its files and the log say so), has ended.
    if (passesRun > OutputPass || cancelledForError || !StepProblems.empty())
        StepsEndedInRun = StepCount + 1;
    flags.StepCompleted = !CancelStep && !CancelForError;
    RecomputePassEvents();
    if (cancelledForError) {
        BroadcastRunEvent(RunEvent::StepCancelled, 0);
        if (CurrentDataSources().AnyFileOpen())
            AddLogLine(StepCancelledText);
    }
    const std::string failure = StepFailure(allPasses);
    LastStepFailed = !failure.empty();
    if (LastStepFailed)
        NoteFailedStep(StepCount + 1, failure);
    // The first step of a run and a step cut short by an error log every object's full summary.
    const bool force = StepCount == 0 || cancelledForError;
    ++StepCount;
    if (Project != nullptr && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->LogStepReports(force);
    CancelStep = CancelForError = false;
    ErrorSenderName.clear();
    StepProblems.clear();
    SetTime(Time + TimeStep);
    ShowClockLabel();
    ++StepsEnded;
    StepFinished = true;
    PumpMessages();
}

void TClock::RunSimulation()
{
    {
        TFrame frame(FrameDepth);
        auto& flags = RunFlags();
        ShellView& view = CurrentShellView();
        flags.SimulationRunning = true;
        Idle = false;
        if (!RunInitialised)
            StartRun();
        RecomputePassEvents();
        const bool batch = view.BatchMode();
        view.SetRunCommandEnabled(TRunCommand::Run, false);
        view.SetRunCommandEnabled(TRunCommand::Step, false);
        view.SetRunCommandEnabled(TRunCommand::Pause, !batch);
        BroadcastRunEvent(RunEvent::Started, 0);
        for (;;) {
            // A device that could not open its file at the run's start has stopped the run: no step
            // runs on data that are not there.
            if (StopRequested)
                break;
            StepSimulation();
            NoMoreSteps = !HasMoreSteps();
            RecomputePassEvents();
            if (!flags.SimulationRunning || flags.SingleStepMode || StopRequested || NoMoreSteps)
                break;
        }
        flags.SimulationRunning = false;
        PassEventsOn = false;
        if (StopRequested) {
            EndStoppedRun();
        } else {
            if (flags.SingleStepMode) {
                view.StopSimulationClock();
                BroadcastRunEvent(RunEvent::StepPaused, 0);
                ShowStepCompleteStatus();
                if (Session().Program.Sound.OnStep)
                    view.Beep(SystemSound::Information);
                view.SetRunCommandEnabled(TRunCommand::Run, true);
                view.SetRunCommandEnabled(TRunCommand::Step, true);
                view.SetRunCommandEnabled(TRunCommand::Stop, true);
                view.SetRunCommandEnabled(TRunCommand::Pause, false);
            }
            NoMoreSteps = !HasMoreSteps();
            // A run rewound or completed while this loop was on the stack stays so: completing it now
            // would turn a rewound project back into a finished run.
            if (NoMoreSteps && !flags.SimulationAtRest && !flags.SimulationDone)
                CompleteSimulation();
        }
    }
    if (FrameDepth == 0)
        RunHeldCommands();
}

void TClock::EndStoppedRun()
{
    Rewind();
    ShowStoppedStatus();
    LogRunTotals();
    BroadcastRunEvent(RunEvent::Stopped, 0);
}

void TClock::LogRunTotals()
{
    if (SkippedDataLines > 0)
        AddLogLine("The data sources skipped " + std::to_string(SkippedDataLines) + " data line" +
                   (SkippedDataLines == 1 ? "" : "s") + " in this run.");
    if (const std::string failed = FailedStepsText(true); !failed.empty())
        AddLogLine(failed);
    if (const std::string note = StoppedRunNote(); !note.empty())
        AddLogLine(note + " The output files keep what was written until then.");
}

void TClock::CompleteSimulation()
{
    auto& flags = RunFlags();
    flags.SimulationRunning = flags.SingleStepMode = flags.SimulationPaused = flags.SimulationAtRest = false;
    flags.SimulationDone = true;
    StopRequested = false;
    NoMoreSteps = true;
    RecomputePassEvents();
    ++RunGeneration;
    CurrentShellView().StopSimulationClock();
    LogRunTotals();
    BroadcastRunEvent(RunEvent::Completed, 0);
    if (Project != nullptr) {
        Project->SetStatusMessage(RunEndText("Simulation is complete", ", but ", true));
        Project->SetProgress(100);
    }
    ShellView& view = CurrentShellView();
    UpdateRunControls();
    if (view.InfoPanelVisible())
        view.UpdateInfo();
    if (Session().Program.Sound.OnDone)
        view.Beep(SystemSound::Exclamation);
    ShowDoneStatus();
    // A batch goes on with its next project once this one is rewound; the window's Rewind button does
    // both. Without a window the rewind happens here.
    if (view.BatchMode() && !view.InvokeRunCommand(TRunCommand::Rewind))
        Rewind();
}

void TClock::StartOrHoldRunLoop()
{
    if (FrameDepth > 0) {
        RunLoopHeld = true;
        HeldRunGeneration = RunGeneration;
        return;
    }
    RunSimulation();
}

void TClock::CompleteAndRewind()
{
    if (RunFlags().SimulationAtRest)
        return;
    if (FrameDepth > 0) {
        // A step performing its passes abandons the rest; the step then unwinds, the steps asked for
        // before run, and the completion follows.
        CompletionHeld = true;
        if (LoopActive())
            RequestStop(false);
        return;
    }
    CompleteAndRewindNow();
}

void TClock::CompleteAndRewindNow()
{
    RunLoopHeld = false;
    if (RunFlags().SimulationAtRest)
        return;
    if (!RunFlags().SimulationDone)
        CompleteSimulation();
    if (!RunFlags().SimulationAtRest && !CurrentShellView().InvokeRunCommand(TRunCommand::Rewind))
        Rewind();
}

void TClock::RunHeldCommands()
{
    for (;;) {
        if (HeldRealTimeSteps > 0) {
            --HeldRealTimeSteps;
            StepRealTime();
        } else if (CompletionHeld) {
            CompletionHeld = false;
            CompleteAndRewindNow();
        } else if (RunLoopHeld) {
            RunLoopHeld = false;
            // Rewound or completed since it was asked for: the request belonged to that run.
            if (HeldRunGeneration == RunGeneration && !RunFlags().SimulationDone && !LoopActive())
                RunSimulation();
        } else {
            return;
        }
    }
}

// ---- Commands ---------------------------------------------------------------------------------------

void TClock::Run()
{
    if (RealTimeMode)
        RunRealTime();
    else
        RunOrStep(false);
}

void TClock::Step()
{
    if (RealTimeMode)
        StepRealTime();
    else
        RunOrStep(true);
}

void TClock::RunOrStep(bool singleStep)
{
    RunFlags().SingleStepMode = singleStep;
    Idle = false;
    ShowRunningStatus();
    if (RunFlags().SimulationPaused)
        SetWaiting(false);
    else if (!LoopActive())
        StartOrHoldRunLoop();
}

void TClock::Pause()
{
    SetWaiting(true);
}

void TClock::SetWaiting(bool paused)
{
    RunFlags().SimulationPaused = paused;
    StopRequested = false;
    if (paused) {
        BroadcastRunEvent(RunEvent::Paused, 0);
        ShowPausedStatus();
    } else {
        BroadcastRunEvent(RunEvent::Started, 0);
    }
    ShellView& view = CurrentShellView();
    view.SetRunCommandEnabled(TRunCommand::Run, paused);
    view.SetRunCommandEnabled(TRunCommand::Step, paused && ClockOrSourceUsable());
    view.SetRunCommandEnabled(TRunCommand::Pause, !paused);
    view.SetRunCommandEnabled(TRunCommand::Stop, true);
}

void TClock::Stop()
{
    NoteStopCause(TStopCause::Person, std::string());
    // A touchdown catalog being generated stops first.
    CancelCatalogGeneration();
    // In real-time mode too: the step on the stack ends, or the run rewinds.
    StopLoopOrRewind();
}

void TClock::StopLoopOrRewind()
{
    if (RunFlags().SimulationPaused)
        SetWaiting(false);
    if (LoopActive()) {
        // The loop ends after the current step and rewinds.
        RunFlags().SimulationRunning = false;
        StopRequested = true;
        Idle = true;
        PassEventsOn = false;
    } else {
        Rewind();
        LogRunTotals();
        BroadcastRunEvent(RunEvent::Stopped, 0);
    }
}

void TClock::Rewind()
{
    const TRunAtWork atWork;
    auto& flags = RunFlags();
    Idle = true;
    flags.SimulationRunning = flags.SimulationPaused = flags.SimulationDone = false;
    flags.SingleStepMode = flags.StepCompleted = false;
    flags.SimulationAtRest = true;
    RunInitialised = StopRequested = CancelStep = CancelForError = false;
    // What was sent for the run that ended is not the next run's.
    ErrorBeforeStep = false;
    NoMoreSteps = true;
    RecomputePassEvents();
    ++RunGeneration;
    CurrentShellView().StopSimulationClock();
    UpdateRunControls();
    ForgetRunVerdicts();
    BroadcastRunEvent(RunEvent::Rewound, 0);
    MapObjectList().EndStepMarks();
    // The touchdowns of the run's last step go with it.
    if (Project != nullptr && Project->ClearTouchdownMarks())
        Project->PostMessage(WM_USER_REPAINT);
    ShellView& view = CurrentShellView();
    view.SetUseFilesEnabled(CurrentDataSources().AnyFileDataDevice());
    view.SetRunStateNoticeVisible(false);
    // Back to editing: what the run's models last said is over.
    view.SetStatusMessage(std::string());
}

void TClock::HaltSimulation()
{
    // An error halts the run: what its files hold stays.
    NoteStopCause(TStopCause::Failure, Session().Program.LastErrorText);
    CancelStep = CancelForError = true;
    PassEventsOn = false;
    CurrentShellView().SetRunText(TRunText::RunState, RunEndText(StoppedSentence, "; ", false));
    BroadcastRunEvent(RunEvent::Stopped, 0);
}

void TClock::NoteStopCause(TStopCause cause, const std::string& reason)
{
    if (StopCause != TStopCause::None || RunFlags().SimulationAtRest)
        return;
    StopCause = cause;
    StopReason = reason;
}

void TClock::ReportFileFailure(const std::string& problem, bool endsRun)
{
    if (!StepFinished) {
        StepProblems.push_back(problem);
    } else if (StepCount > 0) {
        // The run's last step wrote its files when they failed (they are closed at the run's end).
        NoteFailedStep(StepCount, problem);
    } else {
        AddLogLine(problem);
    }
    if (endsRun)
        NoteStopCause(TStopCause::Failure, problem);
}

void TClock::StopForSignal(const std::string& signalName)
{
    NoteStopCause(TStopCause::Signal, "the program was asked to end (" + signalName + ")");
    // As the Stop button stops it: the window's controls follow.
    if (Project != nullptr)
        Project->PressStopButton();
    else
        Stop();
}

std::string TClock::StoppedRunNote() const
{
    if (!KeepsIncompleteOutput())
        return {};
    std::string reason = StopReason;
    while (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    return "Run stopped after step " + std::to_string(StepsEndedInRun) + " before its end" +
        (reason.empty() ? std::string() : ": " + reason) + ".";
}

void TClock::EndStepWithoutData()
{
    StepLackedData = true;
    RequestStop(false);
}

void TClock::RequestStop(bool error)
{
    CancelStep = true;
    CancelForError = error;
    RecomputePassEvents();
}

void TClock::ReportRunError(TMapObject* sender, uint8_t, const std::string&, uint8_t severity)
{
    if (severity != 2)
        return;
    if (sender != nullptr && ErrorSenderName.empty())
        ErrorSenderName = sender->GetQualifiedName();
    if (Project != nullptr && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->LogObjectData(sender);
    if (RealTimeMode && StepFinished)
        ErrorBeforeStep = true;
    RequestStop(true);
}

// ---- Real-time mode ---------------------------------------------------------------------------------

void TClock::RunRealTime()
{
    RunFlags().SingleStepMode = true;
    Idle = false;
    if (LoopActive())
        ShowRealTimeStepStatus();
    else
        ShowWaitingStatus();
    if (RunFlags().SimulationPaused) {
        SetWaiting(false);
        return;
    }
    if (!LoopActive())
        PrepareRealTimeRun();
}

void TClock::PrepareRealTimeRun()
{
    ShellView& view = CurrentShellView();
    view.SetRunCommandEnabled(TRunCommand::Run, false);
    view.SetRunCommandEnabled(TRunCommand::Step, false);
    view.SetRunCommandEnabled(TRunCommand::Pause, true);
    view.SetRunCommandEnabled(TRunCommand::Stop, true, TCommandControls::Button);
    if (!RunInitialised)
        StartRun();
}

void TClock::StepRealTime()
{
    // One step at a time: a step asked for while another is on the stack follows when it is done.
    if (FrameDepth > 0) {
        ++HeldRealTimeSteps;
        return;
    }
    {
        TFrame frame(FrameDepth);
        if (!RunInitialised)
            PrepareRealTimeRun();
        ShowRealTimeStepStatus();
        BroadcastRunEvent(RunEvent::Started, 0);
        StepSimulation();
        if (StopRequested) {
            EndStoppedRun();
        } else {
            ShowStepCompleteStatus();
        }
    }
    if (FrameDepth == 0)
        RunHeldCommands();
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TClock::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const TRect rect = GetRect();
    const QImage& symbol = MapIcon("CLOCKSYMBOL");
    if (!symbol.isNull())
        canvas.Painter().drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()), symbol);
    const std::string text = FormatDuration(RoundHalfAway(std::max(Time, 0.0)));
    TFont font;
    font.Name = CurrentShellView().MapFontName();
    font.Size = 8;
    font.Color = Qt::black;
    canvas.SetFont(font);
    // Black on white, right-aligned 9 pixels inside the right edge, 10 pixels below the top.
    const int width = canvas.TextWidth(text);
    const int x = rect.right - 9 - width;
    const int y = rect.top + 10;
    canvas.SetBrush(Qt::white);
    canvas.FillRect(TRect{x, y, x + width, y + canvas.TextHeight(text)});
    canvas.TextOut(x, y, text);
}

void TClock::DrawIcon(QPainter* painter, const TRect& rect)
{
    const QImage& icon = MapIcon("SHOWCLOCK");
    if (painter == nullptr || icon.isNull())
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left, rect.top, icon);
}
