#pragma once
// The root of every object on the map: identity and unique names, the flag bytes, the three sets of
// status codes with the project totals, change notification, registration in the object list, and the
// virtual interface that every class of object answers.
//
// Ownership: the project owns every object through the object list; an object owns its data bus. An
// object never deletes itself: it asks the project (RequestDeletion), which deletes it at a safe point.
//
// Constructors: every class has the same family (new object with its owning project; copy, where the
// class can be copied; legacy stream; tagged stream). Each runs its base's constructor of the same kind,
// and the MOST-DERIVED constructor registers the object at its end: AddToProject(true) for a new
// object, AddToProject(false) for a copy (its channels were copied), AddLoadedToProject() for one read
// from a file. A class that is both concrete and a base therefore needs a protected constructor that
// does not register, for its descendants to call.
//
// Drawing: the drawing slots take a QPainter* (the core links QtGui; the map bitmap is a QImage). The
// painter may be null in headless use; every Draw must accept that.
#include "mapobjects/TChangeInterest.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"

#include <QRegion>

#include <array>
#include <cstdint>
#include <string>

class QPainter;
class TProject;
class TProjectStream;
class TLegacyStream;
class TDataBus;
class TDataChannel;
struct TMessage;
struct TPopupMenuItem;
struct TChannelMenuItem;
class TChannelMenu;

// A set of the codes 0 to 246: bit c mod 8 of byte c div 8, 31 bytes, as stored in project files.
class TCodeSet
{
public:
    static constexpr int ByteCount = 31;
    static constexpr int MaxCode = 246;

    bool Has(int code) const;
    // Switches one code; returns true when the set changed. Codes outside 0..246 are ignored.
    bool Set(int code, bool on);
    bool Empty() const;
    int Count() const;
    void Clear() { Bytes.fill(0); }
    std::array<uint8_t, ByteCount> Bytes{};
    friend bool operator==(const TCodeSet&, const TCodeSet&) = default;
};

// Change codes sent by the root and the classes of the framework.
namespace ChangeCode {
constexpr uint8_t Added = 1;
constexpr uint8_t Removed = 2;
constexpr uint8_t EnabledSwitched = 4;
constexpr uint8_t Selection = 5;
constexpr uint8_t Renamed = 6;
constexpr uint8_t GivenModeSwitched = 7;
constexpr uint8_t ErrorSetChanged = 8;
constexpr uint8_t ValidSwitched = 9;
constexpr uint8_t Moved = 11;
constexpr uint8_t ModelCalculated = 42;
constexpr uint8_t DialogPage = 63;
constexpr uint8_t Activation = 66;
constexpr uint8_t ChannelLabel = 112;
constexpr uint8_t ChannelMode = 113;
constexpr uint8_t ChannelConnected = 114;
constexpr uint8_t ChannelDisconnected = 115;
} // namespace ChangeCode

// Family codes of the classes.
namespace FamilyCode {
constexpr uint8_t Other = 0;
constexpr uint8_t Sensor = 1;
constexpr uint8_t InstrumentPlatform = 2;
constexpr uint8_t Model = 4;
constexpr uint8_t DataDevice = 5;
constexpr uint8_t TextBox = 9;
constexpr uint8_t Atmosphere = 10;
constexpr uint8_t PhysicalField = 11;
} // namespace FamilyCode

// The notice code of a switched-off object.
constexpr int NotEnabledNotice = 4;
// The connect cursor of the data connector tool.
constexpr int ConnectCursor = 13;

class TMapObject
{
public:
    // Constructors of the family; see the head of this file for who registers.
    explicit TMapObject(TProject* project);
    TMapObject(const TMapObject& source);
    TMapObject(TProject* project, TLegacyStream& legacy);
    TMapObject(TProject* project, TProjectStream& stream);
    TMapObject& operator=(const TMapObject&) = delete;

    // ---- The virtual interface, in the order of the original class's virtual slots --------------------------------------------
    virtual void SetEnabled(bool enabled);
    virtual void SetSelected(bool selected);
    virtual void SetGivenMode(uint8_t mode);
    virtual void SetDialogPage(int page);
    virtual void SetDialogSubPage(int page);
    virtual void HandleProjectMessage(TMessage& message);
    virtual void HandleMouseMessage(TMessage& message);
    virtual void HandleSelectedMessage(TMessage& message);
    virtual void CanvasResized(int width, int height);
    virtual void CanvasMouseDown(TMessage& message);
    virtual void OnButtonDown(TMessage& message);
    // Fills the project's popup menu; it is shown once, when the right button is released, so that every
    // override of the chain adds its items (after the root's, or in its own list) before anyone sees it.
    virtual void BuildPopupMenu();
    virtual void OnPopupCommand(const TPopupMenuItem& item);
    virtual void CanvasMouseUp(TMessage& message);
    virtual void ShowPropertiesDialog(bool flag);
    virtual void MapResized(int width, int height);
    // `previous` is the object that was under the pointer, `underPointer` the one that is now.
    virtual void UpdateCursor(TMapObject* previous, TMapObject* underPointer);
    virtual void UpdateVisibility();
    virtual void Draw(QPainter* canvas);
    virtual void DrawOutline(bool& alsoWindow);
    virtual void DefineChannels();
    virtual void UpdateScreenPosition();
    virtual void SetName(const std::string& name);
    virtual void ChangeFinished(uint8_t code);
    virtual void ZoomChanged(int zoom);
    virtual void OnResetRequest();
    virtual void OnClockEvent(float time, uint8_t pass);
    virtual void ClearChangeSet();
    virtual bool IsVisibleInCurrentMode() const;
    virtual bool HitTest(int x, int y) const;
    virtual bool IsValid() const;
    virtual bool IsChannelActive(int index) const;
    virtual int GetChannelCount() const;
    virtual TPoint GetPosition() const;
    virtual std::string GetDisplayName() const;
    virtual std::string GetQualifiedName() const;
    virtual std::string GetListName() const;
    virtual void Redraw(QPainter* canvas);
    virtual void DrawIcon(QPainter* canvas, const TRect& rect);
    virtual void RedrawOutline();
    virtual void HandleMessage(TMessage& message);
    virtual void HandleMessageWrapper(unsigned msg, intptr_t wParam, intptr_t lParam);
    virtual void Write(TProjectStream& stream) const;
    virtual void FinishLegacyRead(TLegacyStream& legacy, int version);
    virtual void ResolveLinks();
    virtual void AfterLinksResolved();
    virtual void FinishLoading();
    virtual void OnChannelUpdated(TDataChannel* channel);
    virtual void AppendErrorMessages(TStringList& list) const;
    virtual void AppendWarningMessages(TStringList& list) const;
    virtual void AppendNoticeMessages(TStringList& list) const;
    // What a save of the project leaves out of the object (values beyond what its reader takes back), in
    // the words the window shows when the project is saved; empty when the file keeps all of it.
    virtual std::string SavingLeavesOut() const;
    virtual void ReservedOperation(intptr_t first, intptr_t second);
    virtual void OnButtonUp(TMessage& message);
    virtual void EditProperties(void* caller, bool flag);
    virtual void ObjectChanged(TMapObject* sender, uint8_t code);
    virtual void OnRunEvent(int event, int argument);
    virtual void ShowInInfoPanel(TPoint point);
    virtual void UpdateInfoPanel(TPoint point);
    virtual void WriteSummary(TStringList& list) const;
    virtual void AppendStatusReport(TStringList& list, bool force) const;
    virtual void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag);
    virtual void ListChannels(TChannelMenu& list);
    virtual void ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list);
    virtual void OnChannelConnected(TDataChannel* channel);
    virtual void OnChannelDisconnected(TDataChannel* channel);
    virtual void OnChannelLabelChanged(TDataChannel* channel);
    virtual void OnChannelModeChanged(TDataChannel* channel);
    virtual void SelectObject(bool select, bool exclusive);
    virtual void NotifyChanged(uint8_t code, bool post);
    virtual void SetDeletable(bool deletable);
    virtual bool HitTestPoint(TPoint point) const;
    virtual bool HasChannels(TMapObject* other) const;
    virtual bool IsValidChannel(TDataChannel* channel) const;
    virtual bool SendChannelValue(TDataChannel* channel, TMapObject* requester);
    virtual bool WriteChannel(TDataChannel* channel, const std::string& value);
    virtual std::string GetChannelText(TDataChannel* channel, TMapObject* requester);
    virtual std::string GetChannelTextDefault(TDataChannel* channel);
    virtual std::string GetMissingValueText(TDataChannel* channel) const;
    virtual QRegion CreateRegion() const;
    virtual TDataChannel* GetChannel(int index) const;
    // A copy made by the copy constructor and registered with the project; null for classes that
    // cannot be copied.
    virtual TMapObject* Clone() const;
    virtual ~TMapObject();

    // ---- Non-virtual machinery -------------------------------------------------------------------------
    // Switch one status code. Codes from 247 up are ignored; only a real change has an effect.
    void SetErrorCode(int code, bool on);
    void SetWarningCode(int code, bool on);
    void SetNoticeCode(int code, bool on);
    void SetValid(bool valid);
    // Gives the object back a name it had (a dialog's Cancel), taken even when another object has come
    // to bear it meanwhile: default names such as a label's are shared.
    void RestoreName(const std::string& name);
    // The change notification: records the code, marks the project modified (code 5 excepted), counts
    // it, lets every object know, and with `post` asks for a repaint.
    void MarkChanged(uint8_t code, bool post = true);
    // Registration: a new object (optionally defining its channels) or one read from a file.
    void AddToProject(bool defineChannels);
    void AddLoadedToProject();
    // Asks the project to delete this object at its next safe point (the deferred deletion).
    void RequestDeletion(bool force = false);
    // The clock's call per object and pass: waits while paused, then passes the event to an enabled
    // object and clears its change set at the end of a step.
    void DispatchClockEvent(float time, uint8_t pass);
    // Adds an item to the project's popup menu whose click calls OnPopupCommand of this object; with a
    // position, the item goes there (at the end when the menu is shorter).
    void AddPopupMenuItem(const std::string& caption, bool enabled);
    void InsertPopupMenuItem(std::size_t position, const std::string& caption, bool enabled);
    // The items every object's menu ends with: front and back, zoom, and Delete for a selected object.
    void AddArrangeAndZoomItems();
    // True while the object is in the project's object list.
    bool IsRegistered() const { return Registered; }
    // When the object last joined the lists of its class's enabled objects in its mode: it was made,
    // switched on, or switched between given and calculated mode. The sensors of a class are taken in
    // this order (the earliest first), so that a sensor switched off and on again goes to the end, and
    // moving an object in the object list does not change which sensor comes first.
    uint64_t JoinOrder() const { return JoinSerial; }

    // Marks the object as on the stack for the life of the guard. Code that may run the event pump while
    // a member function of the object runs (a modal dialog, a pause, a long computation that shows
    // progress) holds one: a deletion that reaches the object meanwhile waits until the last guard is
    // gone and is then posted again, so the object is never freed under its own feet. Message handling,
    // clock events, popup commands and EditProperties hold one already.
    class TBusy
    {
    public:
        explicit TBusy(TMapObject& object);
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TMapObject& Object;
    };
    bool IsBusy() const { return BusyDepth > 0; }
    // Whether the object was asked to go while busy: it goes as soon as the work on it ends.
    bool IsDeletionPending() const { return DeletionPending; }
    // Called by the project when it was asked to delete the object while it is busy.
    void DeferDeletion(bool force);

    TProject* GetProject() const { return Project; }
    // Which tool the project's map is in, for classes that only ask which mode they are in (a dialog
    // opens from a double-click in pointer mode only); false without a project. They keep the tool codes
    // out of every class that does not place or track with the mouse.
    bool PointerToolOn() const;
    bool DataConnectorToolOn() const;
    TDataBus& GetDataBus() const { return *DataBus; }
    bool HasErrors() const { return ErrorCount > 0; }

    // ---- Fields, in their file order. Read them freely; change them through the setters above where
    // there is one, since the setters keep the counts, the totals and the notifications right. ---------
    bool BeingDestroyed = false;
    int32_t ErrorCount = 0;
    int32_t WarningCount = 0;
    int32_t NoticeCount = 0;
    int32_t ObjectId = 0;
    TCodeSet ErrorCodes;
    TCodeSet WarningCodes;
    TCodeSet NoticeCodes;
    bool Deletable = true;
    bool Selectable = false;
    // Whether Copy takes the object: its kind's record says so (TKindTrait::Copyable) as the object joins
    // the project; an object of a kind without a record keeps what it was given.
    bool Copyable = false;
    bool ShowsNotEnabledNotice = true;
    bool GivenModeAllowed = false;
    bool Enabled = true;
    bool Selected = false;
    bool Visible = false;
    bool DialogOpen = false;
    bool Modified = false;
    bool Valid = true;
    bool InClipRegion = false;
    bool SetUpDone = true;
    int32_t DialogPage = 0;
    int32_t DialogSubPage = 0;
    uint8_t LastChange = 1;
    TCodeSet ChangeCodes;
    // Whether the object changed in the step that ended last: its change set is emptied at the step's last
    // pass, before the step's lines go to the simulation log.
    bool ChangedInStep = false;
    uint8_t Kind = 1;
    uint8_t Family = FamilyCode::Other;
    int8_t Layer = -1;
    uint8_t GivenMode = 0;
    uint8_t InputDevice = 0;
    TPoint ScreenPosition;
    std::string BaseName;
    std::string Name;
    int32_t CurrentChannelIndex = 0;
    int32_t CurrentChannelMode = 0;
    std::string CurrentChannelLabel;

protected:
    // Applies a changed given-mode byte to the bus (null: the object's own byte). When that cuts cables
    // that carried the object's values away (a data logger drops the column left without a source), the
    // user learns which receivers lost them, the change being said by `change` ("the CH4 background is
    // now measured, so it is no longer solved for"); an empty `change` says the object is now measured
    // or given.
    void ApplyGivenModeTelling(const uint8_t* flag, const std::string& change = {});

    TProject* Project = nullptr;
    TDataBus* DataBus = nullptr; // owned

private:
    // Moves the project totals by this object's counts (+1 adds, -1 takes off).
    void AddCountsToTotals(int sign);
    // Copyable as the kind's record says, for a kind that has one.
    void TakeCopyableFromKind();
    void RefreshStatusLists(bool errors);
    void SetChannelNotice(TDataChannel* channel, uint8_t code);
    bool Registered = false;
    // Set by the object list when the object enters it: tells a walk's snapshot entry apart from a
    // new object that happens to reuse a deleted one's address.
    uint64_t ListSerial = 0;
    friend class TObjectList;
    // Takes the next join serial of the project.
    void TakeJoinSerial();
    uint64_t JoinSerial = 0;
    int BusyDepth = 0;
    bool DeletionPending = false;
    bool DeletionForced = false;
    // The journal's generation in which the run's work last went through the object (ComparisonWriting.h).
    uint64_t RunTouch = 0;
};

// The popup captions of the root.
inline const std::string PropertiesItemSuffix = " &Properties...";
inline const std::string BringToFrontItem = "Bring to &Front";
inline const std::string SendToBackItem = "Send to &Back";
inline const std::string ZoomInItem = "Zoom &In";
inline const std::string ZoomOutItem = "Zoom &Out";
inline const std::string DeleteItem = "&Delete";
inline const std::string SeparatorItem = "-";
