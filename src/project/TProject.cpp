#include "project/TProject.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "platform/EventPump.h"
#include "platform/ProgramHome.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "mapobjects/Strings.h"
#include "project/TBatchPrompter.h"
#include "project/TClock.h"
#include "project/TDataSources.h"
#include "project/TMapTools.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"
#include "project/TProjectParts.h"
#include "project/TProjectStatus.h"
#include "mapobjects/TGroundSurface.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <exception>

#ifndef VORTISAN_VERSION
#define VORTISAN_VERSION "1.0.0"
#endif

namespace {

uint32_t SeedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The project's run-time error report knows the shared texts of codes 0 to 14 only.
std::string ErrorStandardText(uint8_t code)
{
    if (code <= 14)
        return ErrorCodeTexts[code];
    return "unspecified run-time error occurred;";
}

} // namespace

TProject* CurrentProject()
{
    return Session().Project.CurrentProject;
}

std::string GetLastProjectErrorText()
{
    return Session().Program.LastErrorText;
}

void TProject::SetSeedSource(SeedSource source)
{
    Session().Program.RandomSeedSource = std::move(source);
}

// ---- Building and destroying ------------------------------------------------------------------------

TProject::TProject(int width, int height)
{
    Initialise(width, height);
    CreateOwnedObjects();
    FinishNewProject();
}

TProject::TProject(int width, int height, NoOwnedObjects)
{
    Initialise(width, height);
}

void TProject::Initialise(int width, int height)
{
    ShellView& view = CurrentShellView();
    Version = SavedVersion = ProjectFormatVersion;
    VersionText = VORTISAN_VERSION;
    const SeedSource& seedSource = Session().Program.RandomSeedSource;
    RandomSeed = seedSource ? seedSource() : SeedFromClock();
    view.ClearObjectLists();
    LoadOK = true;
    ShowLockInMenu(false);
    MapWidth = std::max(width, 800);
    MapHeight = std::max(height, 600);
    MapRect = TRect{0, 0, MapWidth, MapHeight};
    Zoom = InverseZoom = 1.0f;
    LineWidth = 1;
    SelectionCount = 0;
    MapTool = PreviousMapTool = ToolCode(TMapTool::Pointer);
    OutputMode = 0;
    DrawingColor = GetDrawingColor(view.DrawingColorIndex());
    // The bitmap itself is made by the first redraw: a file that fails to load never needs one.
    ControlRect = MapRect;
    Queue.SetDispatcher([this](TMessage& message) { WndProc(message); });
    ResetMapObjectStatics();
    MapObjectList().Clear();
    Session().Project.CurrentProject = this;
    CurrentEventPump().SetQueue(&Queue);
}

void TProject::CreateOwnedObjects()
{
    CreateNewProjectObjects(*this);
    RealTimeServer = nullptr;
}

void TProject::FinishNewProject()
{
    ShellView& view = CurrentShellView();
    Modified = false;
    if (Clock != nullptr)
        Clock->UpdateRunControls();
    if (MapSurface != nullptr)
        view.SetMapColor(MapSurface->GetMapColor());
    PopupMenu.Clear();
    if (Session().Program.Defaults.Project.AddStandardAnemometer)
        AddStandardAnemometerTower(*this);
    NotifyChanges = true;
    auto& folders = Session().Program.Folders;
    if (folders.ImageInputFolder.empty())
        folders.ImageInputFolder = ProgramHomeFolder();
    SendMessage(WM_USER_RESET_REQUEST);
    Modified = false;
    ModifiedWhileLoading = false;
    RedrawMap();
    PaintToScreen();
    SaveDate = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

TProject::~TProject()
{
    Destroying = true;
    NotifyChanges = false;
    // The object list window lets go of every item at once, before any object goes, and the list's and
    // the channels' indexes are dropped at once.
    TObjectList& list = MapObjectList();
    if (Session().Project.CurrentProject == this) {
        CurrentShellView().ClearObjectLists();
        list.DropIndexes();
        DropChannelIdIndex();
    }
    // Last first; a destructor may take other objects with it, so always look again from the end. Only
    // this project's objects: should a newer project have taken over the list, its objects stay. The
    // status object goes after all the others, which may still write to its log.
    for (int i = list.Count() - 1; i >= 0; i = std::min(i - 1, list.Count() - 1)) {
        TMapObject* object = list.At(i);
        if (object->GetProject() == this && object != ProjectStatus) {
            delete object;
            i = list.Count();
        }
    }
    if (ProjectStatus != nullptr && list.Contains(ProjectStatus))
        delete ProjectStatus;
    ProjectStatus = nullptr;
    Clock = nullptr;
    RotationPoint = nullptr;
    Atmosphere = nullptr;
    MapSurface = nullptr;
    MapGrid = nullptr;
    Compass = nullptr;
    HoverObject = nullptr;
    PopupMenu.Clear();
    Queue.Clear();
    if (CurrentEventPump().GetQueue() == &Queue)
        CurrentEventPump().SetQueue(nullptr);
    if (Session().Project.CurrentProject == this) {
        ResetMapObjectStatics();
        Session().Project.CurrentProject = nullptr;
    }
}

// ---- Modified state, changes, selection -------------------------------------------------------------

void TProject::SetModified(bool modified)
{
    // A change that marks (or would mark, but for a run) or a mark cleared by a save or a load.
    if (modified || Modified)
        TChangeJournal::NoteMark();
    const TProjectState& run = Session().Project;
    if (modified == Modified || !NotifyChanges || run.SimulationRunning)
        return;
    // Only a change the user keeps marks the project: what the objects compute or reset while the clock
    // drives them (also after Stop, while the step on hand ends) is the run's.
    if (modified && run.RunAtWork)
        return;
    Modified = modified;
    RestObjectsImage.reset();
    CurrentShellView().UpdateTitle(Modified);
}

void TProject::CountChange(uint8_t code)
{
    if (NotifyChanges && code != ChangeCode::Selection && code != ChangeCode::ErrorSetChanged &&
        code != ChangeCode::ValidSwitched)
        ++ChangeCount;
}

bool TProject::AnyObjectWithin(const TRect& rect) const
{
    const TMapObject* background = MapSurface != nullptr ? &MapSurface->AsMapObject() : nullptr;
    for (const TMapObject* object : MapObjectList().Items()) {
        if (object == background || object == MapGrid)
            continue;
        const auto* moveable = dynamic_cast<const TMoveableMapObject*>(object);
        if (moveable != nullptr && moveable->Shown && moveable->IntersectsRect(rect))
            return true;
    }
    return false;
}

void TProject::SetSelectionCount(int32_t count, const TMapObject* changed)
{
    if (count == SelectionCount)
        return;
    const bool grew = count > SelectionCount;
    SelectionCount = count;
    if (!grew && changed != nullptr && changed == CopyWitness)
        CopyWitness = nullptr;
    if (BatchDeletions > 0) {
        CopyItemStale = true;
        return;
    }
    if (changed == nullptr || !CopyItemKnown) {
        UpdateCopyMenuItem();
        return;
    }
    if (changed->Copyable) {
        if (changed->Selected) {
            // Selected now, or still selected while it is destroyed (the list holds it yet, as a scan
            // would find; the next change looks at the list again).
            CopyItemEnabled = true;
            if (grew)
                CopyWitness = changed;
            else
                CopyItemKnown = false;
        } else if (CopyWitnessHolds()) {
            CopyItemEnabled = true;
        } else {
            UpdateCopyMenuItem();
            return;
        }
    }
    CurrentShellView().SetMenuItemEnabled("CopyMI", CopyItemEnabled);
}

bool TProject::CopyWitnessHolds() const
{
    // The list is asked first: it tells by address, without touching an object that may be gone.
    return CopyWitness != nullptr && MapObjectList().Contains(CopyWitness) && CopyWitness->Selected &&
        CopyWitness->Copyable;
}

void TProject::UpdateCopyMenuItem()
{
    CopyItemStale = false;
    const auto& objects = MapObjectList().Items();
    const auto found =
        std::find_if(objects.begin(), objects.end(), [](const TMapObject* o) { return o->Selected && o->Copyable; });
    CopyWitness = found != objects.end() ? *found : nullptr;
    CopyItemEnabled = CopyWitness != nullptr;
    CopyItemKnown = true;
    CurrentShellView().SetMenuItemEnabled("CopyMI", CopyItemEnabled);
}

// ---- Deletion ---------------------------------------------------------------------------------------

void TProject::DeleteObject(TMapObject* object, bool force)
{
    if (object == nullptr || object->BeingDestroyed || (!object->Deletable && !force))
        return;
    if (object->IsBusy()) {
        object->DeferDeletion(force); // freed once its own code has returned
        return;
    }
    delete object;
    AfterDeletion();
}

void TProject::DeleteObjectLeftOffMap(TMapObject* object)
{
    if (object == nullptr || object->BeingDestroyed || !object->Deletable)
        return;
    const std::string name = object->Name;
    std::vector<std::string> gone;
    DeletionNames = &gone;
    DeleteObject(object, false);
    DeletionNames = nullptr;
    // The object itself first (also one the object list does not show, a shape), then what went with it.
    std::erase(gone, name);
    std::string line = name + " lay entirely outside the map and has been deleted";
    for (std::size_t i = 0; i < gone.size(); ++i)
        line += (i == 0 ? ", with " : i + 1 == gone.size() ? " and " : ", ") + gone[i];
    if (OffMapDeletions.empty())
        PostMessage(WM_USER_OFF_MAP_NOTICE);
    OffMapDeletions.push_back(line + ".");
}

void TProject::TellOffMapDeletions()
{
    if (OffMapDeletions.empty())
        return;
    std::string text;
    for (const std::string& line : OffMapDeletions) {
        CurrentShellView().AddLogLine(line);
        text += (text.empty() ? "" : "\n") + line;
    }
    OffMapDeletions.clear();
    CurrentPrompter().MessageBox(text, WarningCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
}

void TProject::AfterDeletion()
{
    // Within a batch the object under the pointer is found again when the batch ends; a project being
    // closed neither looks for it nor asks for a repaint (its queue is cleared, its objects all go).
    if (BatchDeletions > 0 || Destroying) {
        HoverObject = nullptr;
        return;
    }
    ShellView& view = CurrentShellView();
    if (MapTool == TMapTool::Rotate)
        view.ShowRotationAngle(0.0, false);
    else if (MapTool == TMapTool::Rescale)
        view.ShowRescaleFactor(0.0, false);
    HoverObject = ObjectUnderPoint(PointerPos);
    PostMessage(WM_USER_REPAINT);
}

void TProject::DeleteSelectedObjects()
{
    if (SelectionCount <= 0)
        return;
    TObjectList& list = MapObjectList();
    ++BatchDeletions;
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (i > list.Count() - 1)
            i = list.Count() - 1;
        if (i < 0)
            break;
        TMapObject* object = list.At(i);
        if (!object->Selected || !object->Deletable)
            continue;
        if (object->IsBusy())
            object->DeferDeletion(false);
        else
            delete object;
    }
    --BatchDeletions;
    if (CopyItemStale)
        UpdateCopyMenuItem();
    AfterDeletion();
}

// ---- Order, merge, copy and paste -------------------------------------------------------------------

void TProject::BringSelectedToFront()
{
    if (SelectionCount == 0)
        return;
    RestackSelected(true);
    MoveSelectedShapesFirst();
    SendMessage(WM_USER_REPAINT);
}

void TProject::SendSelectedToBack()
{
    if (SelectionCount == 0)
        return;
    RestackSelected(false);
    MoveSelectedShapesFirst();
    SendMessage(WM_USER_REPAINT);
}

void TProject::RestackSelected(bool toFront)
{
    // Within each stretch of neighbours on one layer the selected objects go after the others (drawn
    // over them) or before them, each group keeping its order; nothing crosses into another layer.
    TObjectList& list = MapObjectList();
    std::vector<TMapObject*> order = list.Items();
    for (auto stretch = order.begin(); stretch != order.end();) {
        const int8_t layer = (*stretch)->Layer;
        const auto end =
            std::find_if(stretch, order.end(), [layer](const TMapObject* object) { return object->Layer != layer; });
        std::stable_partition(stretch, end,
                              [toFront](const TMapObject* object) { return object->Selected != toFront; });
        stretch = end;
    }
    list.Reorder(order);
}

void TProject::MergeSelection(bool merge)
{
    if (SelectionCount <= 0)
        return;
    if (merge) {
        if (SelectionCount > 1)
            MergeSelectedShapes(*this);
        return;
    }
    SendMessage(WM_USER_UNMERGE);
}

void TProject::CopySelection()
{
    if (SelectionCount <= 0)
        return;
    auto& copyList = Session().Project.CopyList;
    copyList.clear();
    for (TMapObject* object : MapObjectList().Items())
        if (object->Selected && object->Copyable)
            copyList.push_back(object);
    CurrentShellView().SetMenuItemEnabled("PasteMI", !copyList.empty());
}

void TProject::PasteSelection()
{
    SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    // The list is pasted once: it is taken here, so that a second paste needs a new copy.
    std::vector<TMapObject*> listed;
    listed.swap(Session().Project.CopyList);
    TPoint corner{100000, 100000};
    for (const TMapObject* object : listed) {
        corner.x = std::min(corner.x, object->ScreenPosition.x);
        corner.y = std::min(corner.y, object->ScreenPosition.y);
    }
    for (const TMapObject* object : listed) {
        if (TMapObject* copy = object->Clone()) {
            TMessage message;
            message.Msg = WM_USER_ATTACH_PASTED;
            message.WParam = reinterpret_cast<intptr_t>(this);
            message.Data = &corner;
            copy->HandleMessage(message);
        }
    }
    SendMessage(WM_USER_REPAINT);
    CurrentShellView().SetMenuItemEnabled("PasteMI", false);
}

// ---- Status, locks, views ---------------------------------------------------------------------------

void TProject::SetStatusMessage(const std::string& text)
{
    CurrentShellView().SetStatusMessage(" " + text);
}

void TProject::SetTemporaryPositionLock(bool lock)
{
    if (lock) {
        SavedLockPositions = LockPositions;
        LockPositions = true;
    } else {
        LockPositions = SavedLockPositions;
    }
}

void TProject::ShowLockInMenu(bool locked)
{
    ShellView& view = CurrentShellView();
    if (view.IsMenuItemChecked("EditLockMI") == locked)
        return;
    if (!view.ClickMenuItem("EditLockMI"))
        view.SetMenuItemChecked("EditLockMI", locked);
}

void TProject::SetLockPositions(bool lock)
{
    if (lock == LockPositions)
        return;
    LockPositions = lock;
    SetModified(true);
    CurrentShellView().ShowRotationAngle(0.0, !lock);
    CurrentShellView().ShowRescaleFactor(0.0, !lock);
}

void TProject::ShowProjectStatus(bool show)
{
    if (ProjectStatus != nullptr)
        ProjectStatus->ShowStatusWindow(show);
}

void TProject::ShowPopupMenu()
{
    // A press where no object filled the menu shows none.
    if (!PopupMenu.Empty())
        CurrentShellView().ShowPopupMenu(PopupMenu);
}

// ---- Messages ---------------------------------------------------------------------------------------

void TProject::PostMessage(unsigned msg, intptr_t wParam, intptr_t lParam, TMapObject* object)
{
    Queue.Post(msg, wParam, lParam, object);
}

intptr_t TProject::SendMessage(TMessage& message)
{
    WndProc(message);
    return message.Result;
}

intptr_t TProject::SendMessage(unsigned msg, intptr_t wParam, intptr_t lParam, TMapObject* object)
{
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    message.Object = object;
    return SendMessage(message);
}

void TProject::BroadcastMessage(TMessage& message)
{
    MapObjectList().ForEach([&message](TMapObject* object) { object->HandleMessage(message); }, true);
}

void TProject::ScaleMouseMessage(TMessage& message) const
{
    const int x = static_cast<int>(LParamX(message.LParam) * InverseZoom);
    const int y = static_cast<int>(LParamY(message.LParam) * InverseZoom);
    message.LParam = MakeLParam(x, y);
}

namespace {

// While an automation client drives the run (its Start, Step and Done are carried out), nobody is there
// to answer: every question takes the answer a batch run gives it, and it goes to the simulation log
// with its answer, instead of waiting for a person.
class TClientDrivenQuestions
{
public:
    explicit TClientDrivenQuestions(TProject& project) : Scope(Answers)
    {
        Answers.Occasion = "while an automation client drives the run";
        Answers.Sink = [&project](const std::string& line) {
            if (project.ProjectStatus != nullptr)
                project.ProjectStatus->AddLogLine(line);
        };
    }

private:
    TBatchPrompter Answers;
    PrompterScope Scope;
};

} // namespace

void TProject::WndProc(TMessage& message)
{
    const unsigned msg = message.Msg;
    if (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK)
        ScaleMouseMessage(message);
    if (msg == WM_LBUTTONDOWN)
        MapInput.SelectionAtPress = SelectionCount;
    // The control's own handlers run first, except for a left press or release: the objects see those
    // before the project's mouse-down and mouse-up handlers run.
    if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONUP)
        MapInput.ControlMessage(message);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_USER_17:
    case WM_USER_ROTATE_SELECTED:
    case WM_USER_SAVE_GEOMETRY:
    case WM_USER_RESCALE_SELECTED:
        if (!LockPositions) {
            BroadcastMessage(message);
            // The objects have taken the turn: it becomes the pivot's base angle.
            if (msg == WM_USER_RESCALE_SELECTED && RotationPoint != nullptr)
                RotationPoint->CommitRotation();
        }
        return;
    case WM_MOUSEMOVE: {
        TMapObject* before = HoverObject;
        if (PointsDiffer(PointerPos, AnchorPos))
            HoverObject = ObjectUnderPoint(PointerPos);
        // The status bar was written for the pointer before the hover object was known.
        if (HoverObject != before)
            UpdatePointerStatus(true);
        // In the pointer tool an object under the pointer shows the hand; the bare map the default
        // cursor. It is set first, so that a handle of the selected shape (set by the shape while the
        // message goes round) wins over it.
        if (MapTool == TMapTool::Pointer && (message.WParam & MK_LBUTTON) == 0) {
            const bool onObject =
                HoverObject != nullptr && (MapSurface == nullptr || HoverObject != &MapSurface->AsMapObject());
            CurrentShellView().SetMapCursor(onObject ? MapCursor::HandPoint : MapCursor::Default);
        }
        // Held on the point of its press, the button drags nothing: a click that carries moves of no
        // pixel leaves every object where it stands.
        if ((message.WParam & MK_LBUTTON) != 0 && !MapInput.PointerLeftPress)
            return;
        if (!LockPositions)
            BroadcastMessage(message);
        else if (RotationPoint != nullptr)
            RotationPoint->HandleMessage(message);
        return;
    }
    case WM_RBUTTONDOWN: AnchorPos = PointerPos; [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        // A press goes to the object under it, even one that appeared under a pointer that has not
        // moved since (an object placed there a moment ago).
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
            HoverObject = ObjectUnderPoint(TPoint{LParamX(message.LParam), LParamY(message.LParam)});
        if (HoverObject != nullptr)
            HoverObject->HandleMessage(message);
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
            SendMessage(WM_USER_CANVAS_MOUSE_DOWN, message.WParam, message.LParam);
        else if (msg == WM_LBUTTONUP)
            SendMessage(WM_USER_CANVAS_MOUSE_UP, message.WParam, message.LParam);
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
            MapInput.ControlMessage(message);
        return;
    case WM_USER_REPAINT:
        RedrawMap();
        PaintToScreen();
        return;
    case WM_USER_DELETE_OBJECT:
        if (message.WParam == DELETE_LEFT_OFF_MAP)
            DeleteObjectLeftOffMap(message.Object);
        else
            DeleteObject(message.Object, message.LParam != 0);
        return;
    case WM_USER_OFF_MAP_NOTICE: TellOffMapDeletions(); return;
    case WM_USER_ROTATION_ANGLE:
    case WM_USER_RESCALE_FACTOR: {
        const double value = message.Data != nullptr ? *static_cast<const double*>(message.Data) : 0.0;
        // The main window's edit takes values while the pivot is active and positions are free.
        const bool editable = !LockPositions && RotationPoint != nullptr && RotationPoint->Active;
        if (msg == WM_USER_ROTATION_ANGLE)
            CurrentShellView().ShowRotationAngle(value, editable);
        else
            CurrentShellView().ShowRescaleFactor(value, editable);
        return;
    }
    case WM_USER_SET_MAP_COLOR:
        MapColor = TProjectStream::ColorFromFile(static_cast<uint32_t>(message.LParam));
        CurrentShellView().SetMapColor(static_cast<uint32_t>(message.LParam));
        return;
    case WM_USER_UPDATE_MENUS: UpdateMenusForKind(message.Object, message.LParam != 0); return;
    case WM_USER_REAL_TIME_STEP: {
        if (Clock == nullptr)
            return;
        const TClientDrivenQuestions questions(*this);
        if (message.WParam != 0 && message.LParam != 0)
            RunOrStep(true);
        else if (message.WParam != 0)
            Clock->UpdateRunControls();
        else if (message.LParam == 0)
            Clock->RequestStop(false);
        return;
    }
    case WM_USER_REAL_TIME_RUN: {
        // As the Run button: pressed in the window, or carried out here when there is none.
        const TClientDrivenQuestions questions(*this);
        if (Clock != nullptr && !CurrentShellView().InvokeRunCommand(TRunCommand::Run) && Clock->CanRun())
            RunOrStep(false);
        return;
    }
    case WM_USER_REAL_TIME_DONE: {
        const TClientDrivenQuestions questions(*this);
        if (Clock != nullptr)
            Clock->CompleteAndRewind();
        return;
    }
    case WM_USER_DELETE_SELECTED: DeleteSelectedObjects(); return;
    default: break;
    }
    if ((msg >= WM_USER_TOOL_CHANGED && msg <= WM_USER_MAP_RESIZED) || msg == WM_USER_SHOW_LAYER ||
        msg == WM_USER_UNMERGE || (msg >= WM_USER_26 && msg <= WM_USER_ZOOM_CHANGED) || msg == WM_USER_RESET_REQUEST)
        BroadcastMessage(message);
}

void TProject::UpdateMenusForKind(TMapObject* object, bool present)
{
    if (object == nullptr)
        return;
    ShellView& view = CurrentShellView();
    if (const TKindRecord* record = TKindRegistry::Instance().Find(object->Kind))
        for (const char* name : record->MenuItems)
            view.SetMenuItemVisible(name, present);
    if (KindHasTrait(object->Kind, TKindTrait::ProjectDataFile)) {
        // The items stay while another file data device remains.
        const bool files = present || CurrentDataSources().AnyFileDataDevice();
        view.SetMenuItemEnabled("SUFMI", files);
        view.SetMenuItemVisible("VDFMI", files);
        view.SetMenuItemVisible("SDFMI", files);
    }
    // The separators show while an item of their section does.
    view.SetMenuItemVisible("VPDMI", view.IsMenuItemVisible("VTDMI") || view.IsMenuItemVisible("VTMI"));
    view.SetMenuItemVisible("PSDMI",
                            view.IsMenuItemVisible("PWMMI") || view.IsMenuItemVisible("PBGCSMI") ||
                                view.IsMenuItemVisible("PBLSMMI") || view.IsMenuItemVisible("PFLSMMI"));
}

void TProject::WaitWhilePaused()
{
    ShellView& view = CurrentShellView();
    view.StopSimulationClock();
    EventPump& pump = CurrentEventPump();
    while (Session().Project.SimulationPaused)
        if (!pump.WaitAndProcess())
            break; // nothing can end the pause any more: do not hang
    view.StartSimulationClock();
}

void TProject::ReportError(TMapObject* sender, uint8_t code, const std::string& text, uint8_t severity)
{
    auto& program = Session().Program;
    program.LastErrorCode = code;
    program.LastErrorText = text.empty() ? ErrorStandardText(code) : text;
    if (NotifyChanges && severity == 2 && Clock != nullptr)
        Clock->ReportRunError(sender, code, program.LastErrorText, severity);
}

void TProject::ReportSimulationException(TMapObject* sender, const std::string& text)
{
    ExceptionReported = true;
    const std::string name = sender != nullptr ? sender->GetDisplayName() : std::string();
    CurrentShellView().AbortSimulation("An internal exception (" + name + ": " + text +
                                       ") occurred during the simulation.  Please contact Quillmere for assistance.");
}

// ---- Simulation commands ----------------------------------------------------------------------------

void TProject::RunOrStep(bool step)
{
    SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    if (Clock == nullptr)
        return;
    std::string failure;
    try {
        if (step)
            Clock->Step();
        else
            Clock->Run();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    if (!failure.empty() && !ExceptionReported)
        CurrentShellView().AbortSimulation(
            "An internal exception (" + failure +
            ") occurred during the simulation.  Please contact Quillmere for assistance.");
    ExceptionReported = false;
}

void TProject::PauseSimulation()
{
    if (Clock != nullptr)
        Clock->Pause();
}

void TProject::StopSimulation()
{
    if (Clock != nullptr)
        Clock->Stop();
}

void TProject::HaltSimulation()
{
    if (Clock != nullptr)
        Clock->HaltSimulation();
}

void TProject::RewindSimulation()
{
    if (Clock != nullptr)
        Clock->Rewind();
}

void TProject::PressStopButton()
{
    if (!CurrentShellView().InvokeRunCommand(TRunCommand::Stop))
        StopSimulation();
}

void TProject::SetProgress(int32_t position)
{
    CurrentShellView().SetProgress(position);
}

// ---- Pointer and hover ------------------------------------------------------------------------------

TMapObject* TProject::ObjectUnderPoint(TPoint point)
{
    if (!NotifyChanges)
        return nullptr;
    TMapObject* rotationPoint = RotationPoint;
    if (rotationPoint != nullptr && rotationPoint->HitTestPoint(point))
        return rotationPoint;
    TMapObject* found = nullptr;
    // The map surface is hit anywhere: it is what lies under the point when nothing else does, never an
    // object that hides the objects of a lower layer (towers, data files, the atmosphere).
    const TMapObject* surface = MapSurface != nullptr ? &MapSurface->AsMapObject() : nullptr;
    // A cable only crosses what lies under it: an object under the pointer wins over it, a point object
    // or a shape (an area source, a surface, a drawn shape) alike, unless that object is the map's
    // backdrop (the grid, an imported picture), which the cable would otherwise never be picked from.
    TMapObject* cable = nullptr;
    const auto& objects = MapObjectList().Items();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (*it == surface || !(*it)->HitTestPoint(point))
            continue;
        if ((*it)->Kind == KindCode(TKind::Connector)) {
            if (cable == nullptr)
                cable = *it;
            continue;
        }
        if (cable != nullptr && KindHasTrait((*it)->Kind, TKindTrait::Backdrop))
            break;
        found = *it;
        break;
    }
    if (found == nullptr)
        found = cable;
    if (found == nullptr)
        found = MapSurface != nullptr ? &MapSurface->AsMapObject() : nullptr;
    if (found == HoverObject)
        return found;
    const TConfiguration* configuration = Session().Program.Configuration;
    if ((MapTool == TMapTool::Pointer || MapTool == TMapTool::ObjectInfo) && found != nullptr &&
        (configuration == nullptr || configuration->ShowHints))
        CurrentShellView().ShowMapHint(found->GetListName());
    TMessage message;
    message.Msg = WM_USER_UPDATE_CURSOR;
    message.WParam = reinterpret_cast<intptr_t>(HoverObject);
    message.LParam = reinterpret_cast<intptr_t>(found);
    SendMessage(message);
    return found;
}

void TProject::RefreshHoverObject()
{
    HoverObject = ObjectUnderPoint(PointerPos);
}
