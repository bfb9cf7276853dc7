/*
 * Implements the root behaviour that map objects share: identity, status codes, change notices,
 * registration in the project, message and clock handling, the popup menu, and reading and
 * writing. An object is constructed new, as a copy or from a file, and counts in the project's
 * totals and object list only after AddToProject or AddLoadedToProject; the destructor undoes
 * this. Changes run through MarkChanged, which records the code, marks object and project as
 * modified and tells the other objects. Messages enter by HandleMessage and clock passes by
 * DispatchClockEvent, and both hold a TBusy guard so that a deferred deletion waits until the work
 * is done. Session().Project holds the shared state: the totals, the id counter and the object
 * list.
 */
#include "mapobjects/TMapObject.h"
#include "mapobjects/EraseFromBack.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/TMessageQueue.h"
#include "platform/TPopupMenu.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TProjectStatus.h"
#include "mapobjects/ComparisonWriting.h"

#include <algorithm>

// ---- TCodeSet ---------------------------------------------------------------------------------------

bool TCodeSet::Has(int code) const
{
    // A code outside 0 to MaxCode reads as absent, so callers need no range check of their own and
    // the byte index below stays within the array.
    if (code < 0 || code > MaxCode)
        return false;
    // Eight codes share a byte, lowest bit first: code 38 is byte 38 / 8 = 4, bit 38 % 8 = 6.
    return (Bytes[static_cast<std::size_t>(code / 8)] >> (code % 8)) & 1u;
}

// Returns true only when the set really changed. The status code setters rely on this to step
// their counts by exactly one, so setting a code twice must not report a change the second time.
bool TCodeSet::Set(int code, bool on)
{
    if (code < 0 || code > MaxCode || Has(code) == on)
        return false;
    auto& byte = Bytes[static_cast<std::size_t>(code / 8)];
    const auto bit = static_cast<uint8_t>(1u << (code % 8));
    // The bit operators widen to int, so the result is cast back to a byte; for bit 6 the mask is
    // 0x40, and clearing keeps the other seven bits.
    byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    return true;
}

bool TCodeSet::Empty() const
{
    // This looks at whole bytes, including bits above MaxCode that Has and Count never see. A
    // stray high bit would make a set with a count of zero look filled, which is why the stream
    // constructor masks the last byte.
    return std::all_of(Bytes.begin(), Bytes.end(), [](uint8_t b) { return b == 0; });
}

int TCodeSet::Count() const
{
    int count = 0;
    // Counts through Has, so only codes up to and including MaxCode contribute.
    for (int code = 0; code <= MaxCode; ++code)
        count += Has(code) ? 1 : 0;
    return count;
}

namespace {

// The legacy format keeps codes 0 to 70 in 9 bytes.
void ReadLegacyCodeSet(TLegacyStream& legacy, TCodeSet& set)
{
    // Nine bytes hold 72 bits, but the loop ends at code 70, so the top bit of the last byte is
    // dropped. If the read fails, the target set stays as it was.
    std::array<uint8_t, 9> bytes{};
    if (!legacy.ReadBytes(bytes.data(), bytes.size()))
        return;
    for (int code = 0; code <= 70; ++code)
        if ((bytes[static_cast<std::size_t>(code / 8)] >> (code % 8)) & 1u)
            set.Set(code, true);
}

// Checks the one-byte mark 'V' in the legacy stream. A missing or different mark shows that the
// reading position is off, so the project's load is flagged as failed; with no project the caller
// has only the return value.
bool ReadObjectEndMarkOf(TProject* project, TLegacyStream& legacy)
{
    uint8_t mark = 0;
    if (legacy.ReadByte(mark) && mark == 'V')
        return true;
    if (project != nullptr)
        project->LoadOK = false;
    return false;
}

} // namespace

// ---- Constructors -----------------------------------------------------------------------------------

TMapObject::TMapObject(TProject* project) : Project(project)
{
    // The counter is raised before it is used, so with a counter of 7 the new object gets id 8 and
    // the counter holds the last id given out.
    ObjectId = ++Session().Project.ObjectIdCounter;
    // The object owns its data bus: each constructor makes one and the destructor deletes it.
    DataBus = new TDataBus(this);
    TakeJoinSerial();
}

// A copy is of its original's family as it is of its kind: the classes' copy constructors set none (the
// instrument platforms' and the sensors' would leave a copy of no family).
TMapObject::TMapObject(const TMapObject& source)
    : ErrorCount(source.ErrorCount), WarningCount(source.WarningCount), NoticeCount(source.NoticeCount),
      ErrorCodes(source.ErrorCodes), WarningCodes(source.WarningCodes), NoticeCodes(source.NoticeCodes),
      Deletable(source.Deletable), Selectable(source.Selectable), Copyable(source.Copyable),
      ShowsNotEnabledNotice(source.ShowsNotEnabledNotice), GivenModeAllowed(source.GivenModeAllowed),
      Enabled(source.Enabled), Modified(source.Modified), Valid(source.Valid), InClipRegion(source.InClipRegion),
      SetUpDone(source.SetUpDone), DialogPage(source.DialogPage), DialogSubPage(source.DialogSubPage),
      LastChange(source.LastChange), ChangeCodes(source.ChangeCodes), Kind(source.Kind), Family(source.Family),
      Layer(source.Layer), GivenMode(source.GivenMode), InputDevice(source.InputDevice),
      ScreenPosition(source.ScreenPosition), BaseName(source.BaseName), Name(source.Name), Project(source.Project)
{
    // The copy needs an id of its own, because popup menu commands look their object up by id.
    // Registered and Selected are absent from the list above, so the copy does not take them over
    // from its source and has to be added to the project itself.
    ObjectId = ++Session().Project.ObjectIdCounter;
    DataBus = new TDataBus(this, *source.DataBus);
    TakeJoinSerial();
}

// Reads the legacy layout, which has no keys: the order of the reads is the format, and adding,
// dropping or swapping one shifts everything after it. Without the mark at the start nothing more
// is read, and the object keeps its initial values.
TMapObject::TMapObject(TProject* project, TLegacyStream& legacy) : Project(project)
{
    SetUpDone = false;
    LastChange = 0;
    DataBus = new TDataBus(this);
    TakeJoinSerial();
    if (!ReadObjectEndMarkOf(project, legacy))
        return;
    // Takes two stored flags that have no field here; they must still be read to keep the later
    // reads in step.
    bool ignoredFlag = false;
    legacy.ReadBool(Deletable);
    legacy.ReadBool(Selectable);
    legacy.ReadBool(ShowsNotEnabledNotice);
    legacy.ReadBool(ignoredFlag);
    legacy.ReadBool(GivenModeAllowed);
    legacy.ReadBool(Enabled);
    legacy.ReadBool(DialogOpen);
    legacy.ReadBool(ignoredFlag);
    legacy.ReadBool(Modified);
    legacy.ReadBool(Valid);
    int32_t counter = 0;
    int32_t ignored = 0;
    legacy.ReadInt32(ErrorCount);
    legacy.ReadInt32(WarningCount);
    legacy.ReadInt32(NoticeCount);
    legacy.ReadInt32(DialogPage);
    // The session's counter is taken over only if the read succeeds. This constructor draws no new
    // id from it, since the object's own id comes from the file just below.
    if (legacy.ReadInt32(counter))
        Session().Project.ObjectIdCounter = counter;
    legacy.ReadInt32(ObjectId);
    legacy.ReadInt32(ignored);
    legacy.ReadByte(Kind);
    legacy.ReadByte(Family);
    legacy.ReadInt8(Layer);
    legacy.ReadByte(GivenMode);
    ReadLegacyCodeSet(legacy, ErrorCodes);
    ReadLegacyCodeSet(legacy, WarningCodes);
    ReadLegacyCodeSet(legacy, NoticeCodes);
    ReadLegacyCodeSet(legacy, ChangeCodes);
    legacy.ReadPoint(ScreenPosition);
    legacy.ReadString(BaseName);
    legacy.ReadString(Name);
    // The counts follow the sets, whatever the file said: the totals must stay equal to the sums.
    ErrorCount = ErrorCodes.Count();
    WarningCount = WarningCodes.Count();
    NoticeCount = NoticeCodes.Count();
    // The channels follow the object's own fields in the legacy stream, so the bus can read only
    // after all of them.
    DataBus->ReadLegacy(legacy);
    // In given mode 0 the validity is worked out again from the error codes just read; in the
    // other modes the flag from the file stands.
    if (GivenMode == 0)
        SetValid(ErrorCodes.Empty());
}

// Reads the keyed layout. Each number is the key that Write uses for the same field, so the two
// methods must change together; keys 6 and 26 are used by neither.
TMapObject::TMapObject(TProject* project, TProjectStream& stream) : Project(project)
{
    DataBus = new TDataBus(this);
    TakeJoinSerial();
    // Selects this class's block of keys, so it has to come before the first keyed read.
    stream.SetClassID(ClassIDs::TMapObject);
    int32_t counter = 0;
    stream.ReadBool(0, Deletable);
    stream.ReadBool(1, Selectable);
    stream.ReadBool(2, ShowsNotEnabledNotice);
    stream.ReadBool(3, GivenModeAllowed);
    stream.ReadBool(4, Enabled);
    stream.ReadBool(5, DialogOpen);
    stream.ReadBool(7, Modified);
    stream.ReadBool(8, Valid);
    stream.ReadInt32(9, ErrorCount);
    stream.ReadInt32(10, WarningCount);
    stream.ReadInt32(11, NoticeCount);
    stream.ReadInt32(12, DialogPage);
    if (stream.ReadInt32(13, counter))
        Session().Project.ObjectIdCounter = counter;
    stream.ReadInt32(14, ObjectId);
    stream.ReadStoredKind(15, Kind);
    stream.ReadByte(16, Family);
    // The signed layer travels as an unsigned byte: -1 is written as 255 and the cast below turns
    // it back into -1. If the key is not read, Layer keeps its value.
    uint8_t layer = static_cast<uint8_t>(Layer);
    if (stream.ReadByte(17, layer))
        Layer = static_cast<int8_t>(layer);
    stream.ReadByte(18, GivenMode);
    stream.ReadStruct(19, ErrorCodes.Bytes);
    stream.ReadStruct(20, WarningCodes.Bytes);
    stream.ReadStruct(21, NoticeCodes.Bytes);
    stream.ReadStruct(22, ChangeCodes.Bytes);
    stream.ReadPoint(23, ScreenPosition);
    stream.ReadString(24, BaseName);
    stream.ReadString(25, Name);
    stream.ReadInt32Default(27, DialogSubPage, 0);
    // Byte 30 of a set uses only its low 7 bits; the counts follow the sets, so that a damaged file
    // cannot make the project totals disagree with the codes.
    for (TCodeSet* set : {&ErrorCodes, &WarningCodes, &NoticeCodes, &ChangeCodes})
        set->Bytes[30] &= 0x7F;
    // The counts read under keys 9 to 11 are replaced here, after the masking, so that no bit
    // outside the valid codes is left in the sets being counted.
    ErrorCount = ErrorCodes.Count();
    WarningCount = WarningCodes.Count();
    NoticeCount = NoticeCodes.Count();
    DataBus->Read(stream);
}

TMapObject::~TMapObject()
{
    // Set before anything else: from here SendChannelValue invalidates channels instead of
    // fetching values, and a TBusy guard that ends during destruction does not ask for another
    // deletion.
    BeingDestroyed = true;
    CurrentShellView().ForgetObject(this);
    auto& state = Session().Project;
    EraseFromBack(state.CopyList, this);
    // Messages still waiting for this object are dropped, since they would otherwise reach it
    // after it is gone.
    if (Project != nullptr)
        Project->GetQueue().Forget(this);
    // The bus goes before the object leaves the list and before the others hear of the removal, so
    // nothing below this point may use DataBus.
    delete DataBus;
    DataBus = nullptr;
    // An object that was never added has no share in the totals, the list or the notices, so the
    // rest is skipped.
    if (!Registered)
        return;
    // The reverse of the step in AddToProject: only an enabled object has its counts in the
    // totals, so only then are they taken out.
    if (Enabled)
        AddCountsToTotals(-1);
    state.Objects.Remove(this);
    Registered = false;
    // An object that goes with one left outside the map is named to the person.
    if (Project != nullptr && Project->DeletionNames != nullptr && ShowsNotEnabledNotice)
        Project->DeletionNames->push_back(Name);
    if (Project != nullptr && Project->HoverObject == this)
        Project->HoverObject = nullptr;
    // Sent after the object has left the list. The derived parts are already destroyed here, so
    // virtual calls made on this object reach the TMapObject versions.
    MarkChanged(ChangeCode::Removed, true);
    CurrentShellView().AddOrRemoveListedObject(this, false);
    if (Project != nullptr && !Project->Destroying)
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
}

// ---- Registration -----------------------------------------------------------------------------------

void TMapObject::AddCountsToTotals(int sign)
{
    // The sign is +1 to enter the totals and -1 to leave them. Callers check Enabled and
    // Registered themselves; a second call with the same sign would count the object twice.
    auto& state = Session().Project;
    state.ProjectErrorCount += sign * ErrorCount;
    state.ProjectWarningCount += sign * WarningCount;
    state.ProjectNoticeCount += sign * NoticeCount;
}

// Adds a newly made object: visibility, copy permission, channels and screen position are settled
// first, so that the objects told of the addition find it complete. Calling it again on a
// registered object does nothing, which keeps the counts and the list from doubling.
void TMapObject::AddToProject(bool defineChannels)
{
    if (Registered)
        return;
    Visible = IsVisibleInCurrentMode();
    TakeCopyableFromKind();
    if (defineChannels)
        DefineChannels();
    UpdateScreenPosition();
    // The change goes out before the object is in the list: it reaches every other object.
    MarkChanged(ChangeCode::Added, true);
    if (Enabled)
        AddCountsToTotals(+1);
    Session().Project.Objects.InsertByLayer(this);
    Registered = true;
    // Only an object under the pointer can change what the pointer is over: the whole list is searched
    // again only then, not for every object added.
    if (Project != nullptr && Project->NotifyChanges && HitTestPoint(Project->PointerPos))
        Project->RefreshHoverObject();
    CurrentShellView().AddOrRemoveListedObject(this, true);
    // The second parameter tells the two cases apart: 1 for an object added, 0 for one removed, as
    // the destructor sends.
    if (Project != nullptr)
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 1, this);
}

void TMapObject::TakeCopyableFromKind()
{
    // A kind with no record leaves Copyable as it was.
    if (const TKindRecord* record = TKindRegistry::Instance().Find(Kind))
        Copyable = record->Has(TKindTrait::Copyable);
}

// Adds an object read from a file. Unlike AddToProject it sends no Added change, so loading does
// not mark the project as modified through this path, and it neither defines channels, updates the
// screen position nor searches for the object under the pointer.
void TMapObject::AddLoadedToProject()
{
    if (Registered)
        return;
    Visible = IsVisibleInCurrentMode();
    TakeCopyableFromKind();
    if (Enabled)
        AddCountsToTotals(+1);
    Session().Project.Objects.InsertByLayer(this);
    Registered = true;
    CurrentShellView().AddOrRemoveListedObject(this, true);
    if (Project != nullptr)
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 1, this);
}

TMapObject::TBusy::TBusy(TMapObject& object) : Object(object)
{
    // Guards nest, for example when a message handler leads to MarkChanged; the depth tells the
    // destructor which guard is the outermost.
    ++Object.BusyDepth;
    // What a run's work goes through may change what the object saves: a dialog open meanwhile takes it
    // for the run's.
    if (TChangeJournal::FollowsRun() && Object.RunTouch != TChangeJournal::RunTouchGeneration()) {
        // Remembering the generation makes the object be noted once per generation, however many
        // guards are opened on it.
        Object.RunTouch = TChangeJournal::RunTouchGeneration();
        TChangeJournal::NoteRunTouched(&Object);
    }
}

// Only the outermost guard carries out a deferred deletion. With two guards open the first to end
// brings the depth from 2 to 1 and returns; the second brings it to 0 and passes the request on.
TMapObject::TBusy::~TBusy()
{
    if (--Object.BusyDepth > 0 || !Object.DeletionPending || Object.BeingDestroyed)
        return;
    // Cleared before the request, so that a guard opened and closed on the way does not request
    // the deletion a second time.
    Object.DeletionPending = false;
    Object.RequestDeletion(Object.DeletionForced);
    Object.DeletionForced = false;
}

void TMapObject::DeferDeletion(bool force)
{
    DeletionPending = true;
    // Force is kept once asked for: a forced request followed by an unforced one still ends as a
    // forced deletion.
    DeletionForced = DeletionForced || force;
}

// Deletes nothing itself: it posts a message with the force flag as 1 or 0, so the code that
// called it can finish with the object still there. Without a project the request is dropped.
void TMapObject::RequestDeletion(bool force)
{
    if (Project != nullptr)
        Project->PostMessage(WM_USER_DELETE_OBJECT, 0, force ? 1 : 0, this);
}

// ---- Status codes -----------------------------------------------------------------------------------

void TMapObject::RefreshStatusLists(bool errors)
{
    if (Project == nullptr || !Project->NotifyChanges || Project->ProjectStatus == nullptr)
        return;
    if (errors)
        Project->ProjectStatus->RefreshErrorList();
    else
        Project->ProjectStatus->RefreshStatusWindow();
}

void TMapObject::SetErrorCode(int code, bool on)
{
    // Taken before the change, because the status notice at the end is only for going from no
    // errors to some or back. Going from one code to two changes the counts but sends no such
    // notice.
    const bool wasEmpty = ErrorCodes.Empty();
    if (!ErrorCodes.Set(code, on))
        return;
    ErrorCount += on ? 1 : -1;
    // The project total holds only enabled, registered objects. For others just the object's own
    // count moves, and AddCountsToTotals brings it in when the object is enabled or added.
    if (Enabled && Registered)
        Session().Project.ProjectErrorCount += on ? 1 : -1;
    // This path does not go through MarkChanged, so the object is noted for the current step here;
    // clearing a code does not note it.
    if (on)
        MapObjectList().NoteStepChange(this);
    RefreshStatusLists(true);
    if (wasEmpty != ErrorCodes.Empty() && Project != nullptr && Project->ProjectStatus != nullptr &&
        !Project->Destroying)
        Project->ProjectStatus->ObjectChanged(this, ChangeCode::ErrorSetChanged);
}

void TMapObject::SetWarningCode(int code, bool on)
{
    if (!WarningCodes.Set(code, on))
        return;
    WarningCount += on ? 1 : -1;
    if (Enabled && Registered)
        Session().Project.ProjectWarningCount += on ? 1 : -1;
    RefreshStatusLists(false);
}

void TMapObject::SetNoticeCode(int code, bool on)
{
    // A code that was already in the wanted state ends here, so neither the object's count nor the
    // project total can drift.
    if (!NoticeCodes.Set(code, on))
        return;
    NoticeCount += on ? 1 : -1;
    if (Enabled && Registered)
        Session().Project.ProjectNoticeCount += on ? 1 : -1;
    RefreshStatusLists(false);
}

// Tells the other objects without MarkChanged: a switch of validity alone does not mark the object
// or the project as modified.
void TMapObject::SetValid(bool valid)
{
    if (Valid == valid)
        return;
    Valid = valid;
    BroadcastObjectChanged(this, ChangeCode::ValidSwitched);
}

// ---- Change notification ----------------------------------------------------------------------------

void TMapObject::MarkChanged(uint8_t code, bool post)
{
    if (Project != nullptr && Project->Destroying)
        return;
    // Objects told of the change may ask for this one to be deleted; a deferred deletion then
    // waits until this method has finished with its fields.
    TBusy busy(*this);
    // Selecting is not a change to what is saved, so it enters neither the journal nor the
    // project's modified flag, though the object's own flag and code set below do record it.
    if (code != ChangeCode::Selection)
        TChangeJournal::NoteObject(this);
    Modified = true;
    ChangeCodes.Set(code, true);
    MapObjectList().NoteStepChange(this);
    if (Project != nullptr && code != ChangeCode::Selection)
        Project->SetModified(true);
    LastChange = code;
    if (Project != nullptr && Project->NotifyChanges)
        Project->CountChange(code);
    // Sent after the flags, the code set and LastChange are up to date, so that the objects that
    // react to it read the new state.
    BroadcastObjectChanged(this, code);
    if (post && Project != nullptr && Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
}

// ---- The virtual interface: root behaviour ----------------------------------------------------------

void TMapObject::SetEnabled(bool enabled)
{
    if (enabled == Enabled)
        return;
    Enabled = enabled;
    if (Enabled)
        TakeJoinSerial();
    // The counts move in or out of the totals before the notice below changes. Enabling an object
    // with 2 errors and the not-enabled notice adds 2 errors and 1 notice; clearing the notice
    // then takes that 1 out again, since the object is enabled by now.
    if (Registered) {
        AddCountsToTotals(Enabled ? +1 : -1);
        MapObjectList().EnabledChanged(this);
    }
    if (ShowsNotEnabledNotice)
        SetNoticeCode(NotEnabledNotice, !Enabled);
    // Being enabled is not enough to be valid: an object with error codes left stays invalid.
    SetValid(Enabled && ErrorCodes.Empty());
    MarkChanged(ChangeCode::EnabledSwitched, true);
}

void TMapObject::TakeJoinSerial()
{
    // A higher serial means a later joining. Objects take one when made, when enabled again and
    // when their given mode changes, so the serial is not a fixed identity as ObjectId is.
    JoinSerial = ++Session().Project.JoinSerial;
}

void TMapObject::SetSelected(bool)
{
    // Plain map objects cannot be selected.
    Selected = false;
}

void TMapObject::SetGivenMode(uint8_t mode)
{
    if (!GivenModeAllowed || mode == GivenMode)
        return;
    GivenMode = mode;
    TakeJoinSerial();
    // The new mode is already stored at this point, so the data bus is applied under the mode that
    // now holds.
    ApplyGivenModeTelling(nullptr);
    MarkChanged(ChangeCode::GivenModeSwitched, true);
    if (GivenMode == 0)
        SetValid(ErrorCodes.Empty());
}

void TMapObject::ApplyGivenModeTelling(const uint8_t* flag, const std::string& change)
{
    const bool told = Project != nullptr && Project->NotifyChanges && !Project->Destroying && !BeingDestroyed;
    // The receivers must be collected before ApplyGivenMode, which cuts the connections;
    // afterwards there would be no names left to report. While notices are off or something is
    // being destroyed, the list stays empty and the cut is silent.
    const auto cut = told ? DataBus->ReceiversCutByGivenMode(flag) : std::vector<TDataBus::TCutReceiver>{};
    DataBus->ApplyGivenMode(flag);
    if (cut.empty())
        return;
    const bool sensor = Family == FamilyCode::Sensor;
    std::string text = GetDisplayName() + NameSeparatorText +
        (change.empty() ? std::string(sensor ? "is now measured" : "is now given") + ", so it is no longer solved for"
                        : change) +
        "; ";
    // Each receiver is named under what its cable carried: a column that recorded the readings while the
    // object was measured held no solved values.
    const std::string given = sensor ? "measured readings" : "given values";
    // One pass for each group: solved only, measured only, and both. A receiver with neither mark
    // counts as solved, since !Measured makes the first test true, so every receiver lands in
    // exactly one group.
    const std::pair<bool, bool> held[] = {{true, false}, {false, true}, {true, true}};
    bool first = true;
    for (const auto& [solved, measured] : held) {
        std::string lines;
        for (const TDataBus::TCutReceiver& receiver : cut)
            if ((receiver.Solved || !receiver.Measured) == solved && receiver.Measured == measured)
                lines += "\n" + IndentText + receiver.Receiver;
        if (lines.empty())
            continue;
        const std::string what = solved && measured ? given + " and solved values" : solved ? "solved values" : given;
        // The first group continues the sentence after the semicolon and so starts in lower case;
        // later groups start a new line with a capital.
        text += (first ? "its " : "\nIts ") + what + " were disconnected from:" + lines;
        first = false;
    }
    CurrentPrompter().MessageBox(text, NoticeCaption, Prompter::Buttons::OK, Prompter::Icon::Information);
}

void TMapObject::SetDialogPage(int page)
{
    if (page == DialogPage)
        return;
    DialogPage = page;
    MarkChanged(ChangeCode::DialogPage, false);
}

void TMapObject::SetDialogSubPage(int page)
{
    if (page == DialogSubPage)
        return;
    DialogSubPage = page;
    // A subpage shares the page's change code, so a listener cannot tell the two apart by the
    // code.
    MarkChanged(ChangeCode::DialogPage, false);
}

void TMapObject::HandleProjectMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_SIZE:
        // Width and height are packed into one value, low word first: 0x01E00280 gives a width of
        // 0x0280 = 640 and a height of 0x01E0 = 480.
        CanvasResized(static_cast<int>(message.LParam & 0xFFFF), static_cast<int>((message.LParam >> 16) & 0xFFFF));
        break;
    case WM_USER_TOOL_CHANGED: UpdateVisibility(); break;
    case WM_USER_MAP_RESIZED: MapResized(static_cast<int>(message.WParam), static_cast<int>(message.LParam)); break;
    case WM_USER_CHANGE_FINISHED: ChangeFinished(static_cast<uint8_t>(message.WParam & 0xFF)); break;
    case WM_USER_ZOOM_CHANGED: ZoomChanged(static_cast<int>(message.WParam)); break;
    case WM_USER_RESET_REQUEST: OnResetRequest(); break;
    default: break;
    }
}

void TMapObject::HandleMouseMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN: OnButtonDown(message); break;
    case WM_LBUTTONUP: OnButtonUp(message); break;
    case WM_LBUTTONDBLCLK: ShowPropertiesDialog(false); break;
    case WM_RBUTTONDOWN:
        // The right button first acts as a plain press, so a class that overrides OnButtonDown has
        // done its work before the menu is built; the Delete item, for one, depends on Selected.
        OnButtonDown(message);
        MarkChanged(ChangeCode::Selection, false);
        BuildPopupMenu();
        break;
    default: break;
    }
}

void TMapObject::HandleSelectedMessage(TMessage& message)
{
    if (message.Msg == WM_USER_CANVAS_MOUSE_DOWN)
        CanvasMouseDown(message);
    else if (message.Msg == WM_USER_CANVAS_MOUSE_UP)
        CanvasMouseUp(message);
}

void TMapObject::CanvasResized(int, int)
{}
void TMapObject::CanvasMouseDown(TMessage&)
{}

void TMapObject::OnButtonDown(TMessage& message)
{
    if (Project == nullptr || Project->MapTool != TMapTool::ObjectInfo)
        return;
    const TPoint pointer{LParamX(message.LParam), LParamY(message.LParam)};
    ShowInInfoPanel(ScalePoint(Project->Zoom, pointer));
}

void TMapObject::BuildPopupMenu()
{
    if (Project == nullptr)
        return;
    // The project has one popup menu for its objects, so the items of the last one must go before
    // new ones are added.
    Project->ClearPopupMenu();
    AddPopupMenuItem(BaseName + PropertiesItemSuffix, true);
    AddPopupMenuItem(SeparatorItem, true);
    AddArrangeAndZoomItems();
}

// Needs a project, as it asks it for the zoom limits without a check; BuildPopupMenu tests for one
// before calling. It is separate so that a menu with other items at the top can end with the same
// ones.
void TMapObject::AddArrangeAndZoomItems()
{
    AddPopupMenuItem(BringToFrontItem, true);
    AddPopupMenuItem(SendToBackItem, true);
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(ZoomInItem, Project->CanZoomIn());
    AddPopupMenuItem(ZoomOutItem, Project->CanZoomOut());
    if (Deletable && Selected) {
        AddPopupMenuItem(SeparatorItem, true);
        AddPopupMenuItem(DeleteItem, true);
    }
}

void TMapObject::AddPopupMenuItem(const std::string& caption, bool enabled)
{
    // The current number of items is the position just past the last one, so the new item goes to
    // the end.
    if (Project != nullptr)
        InsertPopupMenuItem(Project->GetPopupMenu().GetItems().size(), caption, enabled);
}

void TMapObject::InsertPopupMenuItem(std::size_t position, const std::string& caption, bool enabled)
{
    if (Project == nullptr)
        return;
    // The handler finds the object again by its id: a menu must never call an object that is gone.
    const int32_t id = ObjectId;
    Project->GetPopupMenu().Insert(position, caption, enabled, [id](const TPopupMenuItem& item) {
        if (TMapObject* object = FindMapObjectById(id)) {
            // The command may open a dialog or lead to a deletion; the guard holds a deferred
            // deletion back until the command returns.
            TBusy busy(*object);
            object->OnPopupCommand(item);
        }
    });
}

// Commands are told apart by the text of the caption, so rewording a menu item means changing the
// test here too. The first match wins.
void TMapObject::OnPopupCommand(const TPopupMenuItem& item)
{
    if (Project == nullptr)
        return;
    const std::string& caption = item.Caption;
    // The leading letter is left out so that the item matches with a capital or a small p,
    // whatever name stands before it.
    if (caption.find("roperties...") != std::string::npos)
        ShowPropertiesDialog(true);
    else if (caption.find(ZoomInItem) != std::string::npos)
        Project->ZoomIn();
    else if (caption.find(ZoomOutItem) != std::string::npos)
        Project->ZoomOut();
    else if (caption.find(BringToFrontItem) != std::string::npos)
        Project->BringSelectedToFront();
    else if (caption.find(SendToBackItem) != std::string::npos)
        Project->SendSelectedToBack();
    else if (caption.find(DeleteItem) != std::string::npos)
        Project->PostMessage(WM_USER_DELETE_SELECTED);
}

void TMapObject::CanvasMouseUp(TMessage&)
{}
// Opens the form its kind's record names, when `flag` forces it or the pointer tool is on; a kind without
// a form opens nothing. Classes whose dialog needs more around it override this.
void TMapObject::ShowPropertiesDialog(bool flag)
{
    const char* form = KindFormName(Kind);
    if (*form != '\0' && (flag || PointerToolOn()))
        CurrentDialogService().Execute(form, *this, flag);
}
void TMapObject::MapResized(int, int)
{}

// Each object may be asked, but only the one under the pointer sets the cursor. OnButtonUp later
// reads that cursor to decide whether the connect panel opens.
void TMapObject::UpdateCursor(TMapObject*, TMapObject* underPointer)
{
    if (Project != nullptr && Project->MapTool == TMapTool::DataConnector && underPointer == this)
        CurrentShellView().SetMapCursor(ConnectPanel().CursorFor(this));
}

void TMapObject::UpdateVisibility()
{
    Visible = IsVisibleInCurrentMode();
}

void TMapObject::Draw(QPainter*)
{}
void TMapObject::DrawOutline(bool&)
{}
void TMapObject::DefineChannels()
{}
void TMapObject::UpdateScreenPosition()
{}

namespace {
// Set while a name is given back: the name was the object's own.
bool NameGivenBack = false;
} // namespace

// Gives a name back through SetName with the duplicate check off. The flag is shared by all
// objects rather than kept in this one, so it must be cleared as soon as the call returns.
void TMapObject::RestoreName(const std::string& name)
{
    NameGivenBack = true;
    SetName(name);
    NameGivenBack = false;
}

void TMapObject::SetName(const std::string& name)
{
    if (name == Name)
        return;
    // The check runs after the test for an unchanged name, so an object never collides with
    // itself. On refusal the old name stays and no change is sent.
    if (!NameGivenBack && MapObjectNameExists(name)) {
        CurrentPrompter().MessageBox("The specified name already exists.", ErrorCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
        return;
    }
    Name = name;
    // The list is told after Name holds the new text, so that it can take the name from the
    // object.
    Session().Project.Objects.Renamed(this);
    if (Project != nullptr && Project->NotifyChanges)
        CurrentShellView().RenameListedObject(this);
    MarkChanged(ChangeCode::Renamed, false);
}

// An object whose last change is still its addition when the adding is finished asks to be
// deleted. Any later change with another code replaces LastChange and so keeps the object.
void TMapObject::ChangeFinished(uint8_t code)
{
    if (code == ChangeCode::Added && LastChange == ChangeCode::Added)
        RequestDeletion(false);
}

void TMapObject::ZoomChanged(int)
{}
void TMapObject::OnResetRequest()
{}

void TMapObject::OnClockEvent(float, uint8_t pass)
{
    if (!IsInfoPanelPass(pass))
        return;
    ShellView& view = CurrentShellView();
    if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
        view.UpdateInfo();
}

// Forgets the changes but leaves the error, warning and notice codes alone, as those describe the
// present state rather than what happened.
void TMapObject::ClearChangeSet()
{
    Modified = false;
    ChangeCodes.Clear();
    LastChange = 0;
}

// Plain objects show only with the four tools listed; an object without a project counts as
// visible. UpdateVisibility stores the result in Visible, which HandleMessage reads.
bool TMapObject::IsVisibleInCurrentMode() const
{
    if (Project == nullptr)
        return true;
    const uint8_t tool = Project->MapTool;
    return tool == TMapTool::Pointer || tool == TMapTool::ObjectInfo || tool == TMapTool::TapeMeasure ||
        tool == TMapTool::DataConnector;
}

bool TMapObject::HitTest(int, int) const
{
    return false;
}
bool TMapObject::IsValid() const
{
    return Valid;
}
bool TMapObject::IsChannelActive(int) const
{
    return true;
}
int TMapObject::GetChannelCount() const
{
    return DataBus->Count();
}
TPoint TMapObject::GetPosition() const
{
    return ScreenPosition;
}
std::string TMapObject::GetDisplayName() const
{
    return Name;
}
std::string TMapObject::GetQualifiedName() const
{
    return Name;
}
std::string TMapObject::GetListName() const
{
    return Name;
}
void TMapObject::Redraw(QPainter* canvas)
{
    Draw(canvas);
}
void TMapObject::DrawIcon(QPainter*, const TRect&)
{}

void TMapObject::RedrawOutline()
{
    // DrawOutline requires a variable to answer into; the answer is not needed here.
    bool alsoWindow = false;
    DrawOutline(alsoWindow);
}

void TMapObject::HandleMessage(TMessage& message)
{
    TBusy busy(*this);
    // Project messages come first and reach hidden objects too: a change of tool is handled here
    // and may switch Visible, which the next line then reads. Selection and mouse messages go to
    // visible objects only.
    HandleProjectMessage(message);
    if (!Visible)
        return;
    if (Selected)
        HandleSelectedMessage(message);
    HandleMouseMessage(message);
}

void TMapObject::HandleMessageWrapper(unsigned msg, intptr_t wParam, intptr_t lParam)
{
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    HandleMessage(message);
}

// Writes under the same keys the stream constructor reads. For a comparison, values that are no
// settings are replaced by fixed ones, so two states that differ only in those write the same
// bytes here.
void TMapObject::Write(TProjectStream& stream) const
{
    stream.SetClassID(ClassIDs::TMapObject);
    stream.WriteBool(0, Deletable);
    stream.WriteBool(1, Selectable);
    stream.WriteBool(2, ShowsNotEnabledNotice);
    stream.WriteBool(3, GivenModeAllowed);
    stream.WriteBool(4, Enabled);
    // What a dialog, a check or a change put back leaves behind is no setting: written for comparison,
    // these flags, pages and counters read the same whatever they hold.
    const bool comparing = TComparisonWriting::Active();
    stream.WriteBool(5, DialogOpen && !comparing);
    stream.WriteBool(7, Modified && !comparing);
    // Written as true for every object during a comparison, where the two flags above are written
    // as false.
    stream.WriteBool(8, Valid || comparing);
    stream.WriteInt32(9, ErrorCount);
    stream.WriteInt32(10, WarningCount);
    stream.WriteInt32(11, NoticeCount);
    stream.WriteInt32(12, TComparisonWriting::NoSetting(DialogPage));
    stream.WriteInt32(13, TComparisonWriting::NoSetting(Session().Project.ObjectIdCounter));
    stream.WriteInt32(14, ObjectId);
    stream.WriteByte(15, Kind);
    stream.WriteByte(16, Family);
    stream.WriteByte(17, static_cast<uint8_t>(Layer));
    stream.WriteByte(18, GivenMode);
    stream.WriteStruct(19, ErrorCodes.Bytes);
    stream.WriteStruct(20, WarningCodes.Bytes);
    stream.WriteStruct(21, NoticeCodes.Bytes);
    // A comparison gets an empty set in place of the recorded changes; the error, warning and
    // notice sets are written as they are.
    stream.WriteStruct(22, comparing ? TCodeSet{}.Bytes : ChangeCodes.Bytes);
    stream.WritePoint(23, ScreenPosition);
    stream.WriteString(24, BaseName);
    stream.WriteString(25, Name);
    stream.WriteInt32(27, TComparisonWriting::NoSetting(DialogSubPage));
    DataBus->Write(stream);
}

// Legacy versions above 7 carry one more end mark: version 8 reads it, version 7 does not. The
// result needs no test here, as a wrong mark has already set the project's LoadOK to false.
void TMapObject::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    if (version > 7)
        ReadObjectEndMarkOf(Project, legacy);
}

void TMapObject::ResolveLinks()
{}
void TMapObject::AfterLinksResolved()
{}
void TMapObject::FinishLoading()
{
    SetUpDone = true;
}

void TMapObject::OnChannelUpdated(TDataChannel* channel)
{
    if (Project == nullptr)
        return;
    // A text that is no number says why.
    const std::string why = channel != nullptr && !channel->Refusal.empty()
        ? ErrorCodeTexts[6] + " (" + channel->Refusal + ")"
        : std::string();
    // The root class knows no use for an updated channel and reports it as error 6, so a class
    // that handles updates must override this. Without a refusal text the reason is passed empty.
    Project->ReportError(this, 6, why, 2);
}

void TMapObject::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCount > 0)
        list.AddObject(GetQualifiedName() + ": unspecified error.", this);
}

void TMapObject::AppendWarningMessages(TStringList&) const
{}

std::string TMapObject::SavingLeavesOut() const
{
    return {};
}

void TMapObject::AppendNoticeMessages(TStringList& list) const
{
    if (NoticeCodes.Has(NotEnabledNotice))
        list.AddObject(GetQualifiedName() + ": not enabled", this);
}

void TMapObject::ReservedOperation(intptr_t, intptr_t)
{}

void TMapObject::OnButtonUp(TMessage&)
{
    // The connect panel takes this object when the data connector tool shows its cursor here.
    if (Project != nullptr && Project->MapTool == TMapTool::DataConnector &&
        CurrentShellView().MapCursor() == ConnectCursor)
        ConnectPanel().ShowFor(this);
}

void TMapObject::EditProperties(void*, bool flag)
{
    // The object must outlast the dialog: a deletion deferred while it is open takes effect only
    // after it has closed.
    TBusy busy(*this);
    ShowPropertiesDialog(flag);
}

void TMapObject::ObjectChanged(TMapObject*, uint8_t)
{}
void TMapObject::OnRunEvent(int, int)
{}

void TMapObject::ShowInInfoPanel(TPoint point)
{
    ShellView& view = CurrentShellView();
    view.ShowObjectInfo(this, point.x, point.y);
    if (view.ObjectListExists())
        view.SelectListedObject(this);
}

void TMapObject::UpdateInfoPanel(TPoint point)
{
    ShowInInfoPanel(point);
}

void TMapObject::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + NameSeparatorText + "          ", HeadingLineTag);
    // Having no channels is tested first, so such an object reads as without data even when it is
    // not enabled.
    if (DataBus->Count() == 0)
        list.Add(BlankText + "No data available", PlainLineTag);
    else if (Enabled)
        DataBus->AddInfoLines(list, 0);
    else
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
}

void TMapObject::AppendStatusReport(TStringList& list, bool force) const
{
    // ChangedInStep is needed beside the change codes because DispatchClockEvent may have cleared
    // the codes at the step's end, before the report is written.
    if (DataBus->Count() > 0 && (force || !ChangeCodes.Empty() || ChangedInStep)) {
        list.Add(BlankText);
        WriteSummary(list);
    }
    // Errors are listed even when the object did not change and is not forced, but not for a
    // disabled object.
    if (Enabled && ErrorCount > 0) {
        list.Add(BlankText);
        AppendErrorMessages(list);
    }
}

void TMapObject::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // A data device with an input device set delivers values, so the list turns to channels that
    // can receive: inputs, and given-or-calculated ones that are not calculated at the moment.
    const bool otherDelivers = other != nullptr && other->Family == FamilyCode::DataDevice && other->InputDevice != 0;
    for (TDataChannel* channel : DataBus->GetChannels()) {
        if (!includeConnected && channel->IsConnectedToObject(other))
            continue;
        if (otherDelivers) {
            const bool offered = channel->Mode == ChannelMode::Input ||
                (channel->Mode == ChannelMode::GivenOrCalculated && !channel->IsCalculated());
            if (!offered)
                continue;
        } else if (channel->Mode == ChannelMode::CalculatedOutput && !channel->IsCalculated()) {
            // Towards any other object only one case is left out: an output that is not being
            // calculated and so has no value to offer.
            continue;
        }
        owner.Add(channel->Label, channel, tag);
    }
}

void TMapObject::ListChannels(TChannelMenu& list)
{
    for (TDataChannel* channel : DataBus->GetChannels())
        if (!(channel->Mode == ChannelMode::CalculatedOutput && !channel->IsCalculated()))
            list.Add(channel->Label, channel);
}

void TMapObject::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    if (other == nullptr)
        return;
    for (TDataChannel* channel : DataBus->GetChannels())
        for (TDataChannel* target : other->GetDataBus().GetChannels())
            if (channel->CanConnectTo(target)) {
                list.Add(channel->Label, channel);
                // One matching target is enough; without the break a channel that fits three
                // targets would be listed three times.
                break;
            }
}

void TMapObject::SetChannelNotice(TDataChannel* channel, uint8_t code)
{
    // Stored before the change is sent, because the notice carries only a code: a listener learns
    // from CurrentChannelIndex which channel is meant.
    CurrentChannelIndex = DataBus->IndexOf(channel);
    MarkChanged(code, false);
}

void TMapObject::OnChannelConnected(TDataChannel* channel)
{
    SetChannelNotice(channel, ChangeCode::ChannelConnected);
}

void TMapObject::OnChannelDisconnected(TDataChannel* channel)
{
    SetChannelNotice(channel, ChangeCode::ChannelDisconnected);
}

void TMapObject::OnChannelLabelChanged(TDataChannel* channel)
{
    // The label, like the index, is set before the notice goes out; a null channel leaves the
    // label of the last one in place.
    if (channel != nullptr)
        CurrentChannelLabel = channel->Label;
    SetChannelNotice(channel, ChangeCode::ChannelLabel);
}

void TMapObject::OnChannelModeChanged(TDataChannel* channel)
{
    if (channel != nullptr)
        CurrentChannelMode = channel->IsCalculated() ? 1 : 0;
    SetChannelNotice(channel, ChangeCode::ChannelMode);
}

void TMapObject::SelectObject(bool select, bool exclusive)
{
    // The request goes out before this object's own state is set, so whatever it does to the
    // selection, SetSelected has the last word for this object.
    if (select && exclusive && Project != nullptr)
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    SetSelected(select);
}

void TMapObject::NotifyChanged(uint8_t code, bool post)
{
    MarkChanged(code, post);
}

void TMapObject::SetDeletable(bool deletable)
{
    Deletable = deletable;
}

bool TMapObject::HitTestPoint(TPoint point) const
{
    return HitTest(point.x, point.y);
}

bool TMapObject::HasChannels(TMapObject*) const
{
    return DataBus->Count() > 0;
}

bool TMapObject::IsValidChannel(TDataChannel*) const
{
    return true;
}

bool TMapObject::SendChannelValue(TDataChannel* channel, TMapObject* requester)
{
    if (channel == nullptr)
        return false;
    // The text is fetched only for a living object and a valid channel. In the other cases the
    // channel is invalidated, so that it does not go on offering its last value.
    if (!BeingDestroyed && IsValidChannel(channel))
        return channel->Transmit(GetChannelText(channel, requester));
    channel->Invalidate();
    return false;
}

bool TMapObject::WriteChannel(TDataChannel*, const std::string&)
{
    return true;
}

std::string TMapObject::GetChannelText(TDataChannel*, TMapObject*)
{
    return {};
}

std::string TMapObject::GetChannelTextDefault(TDataChannel* channel)
{
    return GetChannelText(channel, nullptr);
}

std::string TMapObject::GetMissingValueText(TDataChannel*) const
{
    return MissingValueText;
}

QRegion TMapObject::CreateRegion() const
{
    return {};
}

TDataChannel* TMapObject::GetChannel(int index) const
{
    return DataBus->GetChannel(index);
}

TMapObject* TMapObject::Clone() const
{
    // The root class makes no copy, so callers must expect null from a class that does not
    // override this.
    return nullptr;
}

// ---- Clock events -----------------------------------------------------------------------------------

void TMapObject::DispatchClockEvent(float time, uint8_t pass)
{
    TBusy busy(*this);
    // The wait comes before Enabled is read, so an object switched off during the pause does not
    // hear this pass.
    if (Session().Project.SimulationPaused && Project != nullptr)
        Project->WaitWhilePaused();
    if (!Enabled) {
        // A disabled object skips the code below, so its mark from an earlier step is cleared
        // here; otherwise it would keep appearing in the step reports.
        if (pass == StepEndPass)
            ChangedInStep = false;
        return;
    }
    // An object visited at the step's end only because it changed does not hear the pass: its kind acts
    // in other passes. Every object answers the information panel's passes.
    const bool hears = IsInfoPanelPass(pass) || InClockPassSet(MapObjectList().PassesOf(this), pass);
    // The pass events can be switched off at the clock. Without a project or a clock there is no
    // such switch and the event is delivered.
    if (hears && (Project == nullptr || Project->Clock == nullptr || Project->Clock->PassEventsOn))
        OnClockEvent(time, pass);
    if (pass == StepEndPass) {
        // The step's lines in the simulation log are written after this pass: they show what changed.
        ChangedInStep = !ChangeCodes.Empty();
        // Enabled is tested again because OnClockEvent may have switched the object off; its
        // changes are then kept. The clearing has to follow the line above, which still needs the
        // codes.
        if ((Modified || ErrorCount > 0) && Enabled)
            ClearChangeSet();
    }
}

bool TMapObject::PointerToolOn() const
{
    return Project != nullptr && Project->MapTool == TMapTool::Pointer;
}

bool TMapObject::DataConnectorToolOn() const
{
    return Project != nullptr && Project->MapTool == TMapTool::DataConnector;
}
