/*
 * Keeps one flag for whether the project can run, worked out from its error count, and passes it
 * to the clock's run controls and the status window. Change notices from the map objects arrive in
 * ObjectChanged, which recounts the errors and, while the simulation is at rest, hands the result
 * to SetSimulationReady. Error, warning and notice texts are not stored: they are gathered from
 * the enabled objects on request, and failed steps are read from the clock during a run. The
 * project's version text and random seed travel in this object's record, so reading it also sets
 * them on the project.
 */
#include "project/TProjectStatus.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TPopupMenu.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

// Called for a new object only. The two reading constructors take these fields from the base
// class's record and set just Shown and Selectable again.
void TProjectStatus::SetIdentity()
{
    Kind = KindCode(TKind::ProjectStatus);
    Deletable = false;
    Layer = 16;
    BaseName = Name = "Project Status";
    Shown = false;
    Selectable = false;
    // The symbol's size is the object's size.
    Width = MapIcon("STATUS").width();
    Height = MapIcon("STATUS").height();
}

void TProjectStatus::Enter()
{
    if (Project != nullptr)
        Project->ProjectStatus = this;
}

TProjectStatus::TProjectStatus(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    Enter();
    AddToProject(true);
}

TProjectStatus::TProjectStatus(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // Set after the base class has read its part, so whatever the file holds, the object stays
    // hidden and unselectable.
    Shown = false;
    Selectable = false;
    legacy.ReadBool(SimulationReady);
    legacy.ReadInt32(ModelCount);
    Enter();
    AddLoadedToProject();
}

TProjectStatus::TProjectStatus(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    Shown = false;
    Selectable = false;
    // The numbers 0 to 3 that follow belong to this class ID and have to match those in Write, so
    // the ID is set before the first read.
    stream.SetClassID(TProjectStatus::ClassID);
    stream.ReadBool(0, SimulationReady);
    stream.ReadInt32(1, ModelCount);
    std::string versionText;
    // Read even without a project, into a local that is then dropped.
    stream.ReadStringDefault(2, versionText, "");
    if (project != nullptr) {
        project->VersionText = versionText;
        // A file saved before the seed was kept has none: the project keeps the seed it took when it was
        // opened, and saves it from then on.
        const uint32_t opened = project->GetRandomSeed();
        uint32_t seed = opened;
        stream.ReadStructDefault(3, seed, opened);
        project->SetRandomSeed(seed);
    }
    Enter();
    AddLoadedToProject();
}

TProjectStatus::~TProjectStatus()
{
    // The link is cleared only if it still points here: when another status object has entered
    // itself since, deleting this one must not unhook it.
    if (Project != nullptr && Project->ProjectStatus == this)
        Project->ProjectStatus = nullptr;
}

void TProjectStatus::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    stream.SetClassID(TProjectStatus::ClassID);
    // Whether the project can run is worked out afresh from its objects: no setting to compare.
    stream.WriteBool(0, SimulationReady || TComparisonWriting::Active());
    stream.WriteInt32(1, ModelCount);
    stream.WriteString(2, Project != nullptr ? Project->VersionText : std::string());
    // Without a project the seed is written as 0 and the version text as empty, so the record has
    // all four fields either way.
    const uint32_t seed = Project != nullptr ? Project->GetRandomSeed() : 0;
    stream.WriteData(3, &seed, sizeof seed);
}

void TProjectStatus::SetSimulationReady(bool ready)
{
    // An unchanged answer ends here. Going from two errors to one leaves ready false, so neither
    // the window nor the run controls are touched; going from one to none passes on and updates
    // both.
    if (ready == SimulationReady)
        return;
    SimulationReady = ready;
    ShellView& view = CurrentShellView();
    if (view.StatusWindowVisible())
        view.UpdateStatus();
    if (Project != nullptr && Project->NotifyChanges && Project->Clock != nullptr)
        Project->Clock->UpdateRunControls();
    // Run has just greyed: the window that says why opens by itself.
    if (!ready && Project != nullptr && Project->NotifyChanges && Session().Project.SimulationAtRest &&
        !view.BatchMode() && !view.StatusWindowVisible())
        view.OfferStatusWindow();
}

void TProjectStatus::SetModelCount(int32_t count)
{
    ModelCount = count;
}

void TProjectStatus::ShowStatusWindow(bool show)
{
    CurrentShellView().ShowStatusWindow(show);
}

void TProjectStatus::RefreshErrorList()
{
    ShellView& view = CurrentShellView();
    if (view.StatusWindowVisible())
        view.UpdateStatus();
}

void TProjectStatus::RefreshStatusWindow()
{
    // The window itself decides whether it is visible or a run is active.
    CurrentShellView().UpdateStatus();
}

void TProjectStatus::AddLogLine(const std::string& text)
{
    CurrentShellView().AddLogLine(text);
}

void TProjectStatus::LogStepReports(bool force)
{
    CurrentShellView().LogMapObjects(force);
}

void TProjectStatus::LogObjectData(TMapObject* object)
{
    CurrentShellView().LogObjectData(object);
}

// Disabled objects are skipped in all three lists, so their messages don't appear although the
// objects are still in the project.
void TProjectStatus::ListErrorMessages(TStringList& list) const
{
    for (const TMapObject* object : MapObjectList().Items())
        if (object->Enabled)
            object->AppendErrorMessages(list);
}

void TProjectStatus::ListWarningMessages(TStringList& list) const
{
    for (const TMapObject* object : MapObjectList().Items())
        if (object->Enabled)
            object->AppendWarningMessages(list);
}

void TProjectStatus::ListNoticeMessages(TStringList& list) const
{
    for (const TMapObject* object : MapObjectList().Items())
        if (object->Enabled)
            object->AppendNoticeMessages(list);
}

namespace {
// The clock whose failures count as those of the current run, or null without a project, without a
// clock or at rest. The three failure methods below then answer 0, no lines or an empty text.
const TClock* RunClockOf(const TProject* project)
{
    if (project == nullptr || project->Clock == nullptr || Session().Project.SimulationAtRest)
        return nullptr;
    return project->Clock;
}
} // namespace

int32_t TProjectStatus::RunFailureCount() const
{
    const TClock* clock = RunClockOf(Project);
    return clock != nullptr ? clock->FailedSteps : 0;
}

void TProjectStatus::ListRunFailures(TStringList& list) const
{
    const TClock* clock = RunClockOf(Project);
    if (clock == nullptr)
        return;
    for (const TClock::TFailedStep& failed : clock->ListedFailures)
        list.Add(clock->Name + NameSeparatorText + failed.Line());
    // The clock may list fewer failures than it counts. With 12 failed steps and 10 listed, one
    // closing line reports "2 more steps"; with 11 it reads "1 more step", and with 10 there is no
    // such line.
    const auto rest = clock->FailedSteps - static_cast<int32_t>(clock->ListedFailures.size());
    if (rest > 0)
        list.Add(clock->Name + NameSeparatorText + std::to_string(rest) + " more step" + (rest == 1 ? "" : "s") +
                 " produced no results (the simulation log names each).");
}

std::string TProjectStatus::RunFailureText() const
{
    const TClock* clock = RunClockOf(Project);
    return clock != nullptr ? clock->FailedStepsText(false) : std::string();
}

void TProjectStatus::BuildPopupMenu()
{
    if (Project == nullptr)
        return;
    Project->ClearPopupMenu();
    AddPopupMenuItem(CurrentShellView().StatusWindowVisible() ? HideStatusItem : ShowStatusItem, true);
}

// The menu item passed in is ignored, because the menu's own entry is a single show or hide
// switch: the window's present visibility decides.
void TProjectStatus::OnPopupCommand(const TPopupMenuItem&)
{
    ShowStatusWindow(!CurrentShellView().StatusWindowVisible());
}

void TProjectStatus::ShowPropertiesDialog(bool)
{
    ShowStatusWindow(true);
}

void TProjectStatus::Draw(QPainter* painter)
{
    // The object is never shown on the map, so this runs only when asked for directly.
    const QImage& symbol = MapIcon("STATUS");
    if (painter == nullptr || symbol.isNull())
        return;
    TCanvas canvas(*painter);
    const TRect rect = GetRect();
    canvas.Painter().drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()), symbol);
}

void TProjectStatus::ClearChangeSet()
{
    // The base class clears first; the object is then marked valid.
    TMoveableMapObject::ClearChangeSet();
    SetValid(true);
}

void TProjectStatus::DrawIcon(QPainter* painter, const TRect& rect)
{
    const QImage& icon = MapIcon("STATUSICON");
    if (painter == nullptr || icon.isNull())
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left, rect.top, icon);
}

void TProjectStatus::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(NoModelsActiveError))
        list.AddObject("No simulation is required (no models are active.)", this);
}

// These are the codes that ObjectChanged acts on. A code handled there has to be listed here as
// well.
template <> TChangeInterest HeardChangesOf<TProjectStatus>()
{
    TChangeInterest heard;
    heard.Hear({ChangeCode::ErrorSetChanged, ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched,
                ChangeCode::Activation});
    return heard;
}

void TProjectStatus::ObjectChanged(TMapObject* sender, uint8_t code)
{
    const bool ready = GetProjectErrorCount() == 0;
    // During a run the flag is stored directly, and only for a changed error set: going through
    // SetSimulationReady would also update the run controls. Other codes are dropped, the model
    // count included.
    if (!Session().Project.SimulationAtRest) {
        if (code == ChangeCode::ErrorSetChanged)
            SimulationReady = ready;
        return;
    }
    const bool addedOrRemoved = code == ChangeCode::Added || code == ChangeCode::Removed;
    // The count is taken from the session's model list rather than stepped up or down, so a
    // repeated notice can't make it drift.
    if (sender != nullptr && sender->Family == FamilyCode::Model && addedOrRemoved)
        SetModelCount(static_cast<int32_t>(Session().Project.ModelList.size()));
    // This object's own adding or removal is left out: it falls through to the last test, which
    // doesn't match those codes, and nothing happens.
    if (sender != this && addedOrRemoved) {
        SetSimulationReady(ready);
        return;
    }
    if (code == ChangeCode::ErrorSetChanged || code == ChangeCode::EnabledSwitched || code == ChangeCode::Activation)
        SetSimulationReady(ready);
}

void TProjectStatus::OnRunEvent(int event, int argument)
{
    CurrentShellView().LogRunEvent(event, argument);
}

// At rest the status window takes the place of the info panel, which is hidden first; during a run
// the ordinary panel of the base class appears.
void TProjectStatus::ShowInInfoPanel(TPoint point)
{
    if (!Session().Project.SimulationAtRest) {
        TMoveableMapObject::ShowInInfoPanel(point);
        return;
    }
    ShellView& view = CurrentShellView();
    view.HideInfoPanel();
    ShowStatusWindow(true);
    if (view.ObjectListExists())
        view.SelectListedObject(this);
}

void TProjectStatus::UpdateInfoPanel(TPoint point)
{
    TMoveableMapObject::ShowInInfoPanel(point);
}

void TProjectStatus::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + GetQualifiedName() + NameSeparatorText, HeadingLineTag);
    const auto& state = Session().Project;
    // The first flag that is set wins, so the order matters: with both paused and running set, the
    // text is "paused." With none set, only the heading is written.
    const char* stateText = state.SimulationDone ? "completed."
        : state.SimulationPaused                 ? "paused."
        : state.SimulationRunning                ? "running."
        : state.SingleStepMode                   ? "stepping."
                                                 : nullptr;
    if (stateText != nullptr)
        list.Add(IndentText + "Simulation is " + stateText, StateLineTag);
}

// The wanted value is ignored, so no caller can make this object visible or selectable on the map.
void TProjectStatus::SetShown(bool)
{
    Shown = false;
    Selectable = false;
}
