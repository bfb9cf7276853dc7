/*
 * Feeds a project's run with text values set by an outside client, one output channel per column.
 * The client sets values between steps and asks for a start, a step or the end; these requests are
 * posted as project messages, so the calls return before the work is done. A channel's index is
 * its place on the data bus and in the lists of names, recent texts and set-in-this-run flags, so
 * a change of count has to resize them together. In the clock's second pass each cabled channel is
 * checked for a value set in this run. The run belongs to the first client that claims it, until
 * the run completes, is rewound or is dropped before it began.
 */
#include "devices/TRealTimeAutomationServer.h"

#include "devices/DeviceSymbols.h"
#include "devices/TDataLogger.h"
#include "devices/TDeviceLists.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

const std::string ServerTypeName = "Real-time Data CAS";
constexpr int8_t ServerLayer = 14;
// The information panel's green line.
constexpr int ServerGreenLineTag = 4;
const std::string ChannelIndent = "     ";

const QImage& Icon()
{
    static const QImage icon = DrawServerIcon();
    return icon;
}

// The input data file's page with the server's icon in its lower right corner.
const QImage& ServerSymbol()
{
    // The lambda runs on the first call only; later calls return the same finished image.
    static const QImage symbol = [] {
        QImage image = DrawDataPage(28, 32, true, QColor(0, 128, 0));
        const QImage& icon = Icon();
        QPainter painter(&image);
        painter.drawImage(image.width() - icon.width() - 3, image.height() - icon.height() - 3, icon);
        return image;
    }();
    return symbol;
}

// Strips spaces, tabs and line ends from both ends and keeps those inside; a text of nothing else
// gives an empty string.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The run's state is read from the session's project, not through the device's own Project
// pointer, so EditMode and RunCompleted need no null check.
TProjectState& ServerProjectState()
{
    return Session().Project;
}

// The name of channel i is field 6 + i. With many channels the keys run on past the class's 200 field
// numbers, into the range of the next class ID: the same key is the next ID's field, 200 lower.
constexpr int FirstNameField = 6;
void SelectNameField(TProjectStream& stream, int32_t channel, int& field)
{
    // Channel 193 gives number 199, the last field under the class's own ID; channel 194 gives
    // 200, which is field 0 under the next ID.
    const int number = FirstNameField + channel;
    // The stream is left on the ID chosen here, so whoever reads or writes one of the fixed fields
    // 0 to 5 afterwards has to select the class's own ID again.
    stream.SetClassID(static_cast<int16_t>(TRealTimeAutomationServer::ClassID + number / 200));
    field = number % 200;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TRealTimeAutomationServer::SetIdentity()
{
    Kind = KindCode(TKind::RealTimeAutomationServer);
    InputDevice = 1;
    Layer = ServerLayer;
    BaseName = ServerTypeName;
    const QImage& symbol = ServerSymbol();
    Width = symbol.width();
    Height = symbol.height();
    HotSpot = TPoint{Width / 2, Height / 2};
}

// The sizes come from the icon as it is drawn now. FinishLoad calls this after the file's values
// were read, so saved sizes never decide where Draw puts the icon.
void TRealTimeAutomationServer::TakeIconSize()
{
    IconWidth = Icon().width();
    IconHeight = Icon().height();
}

// A device newly placed on the map registers itself as the project's real-time server and locks
// the input tools here; the two loading constructors end in FinishLoad instead.
TRealTimeAutomationServer::TRealTimeAutomationServer(TProject* project, TPoint position)
    : TDataDevice(project, position)
{
    SetIdentity();
    Name = ServerTypeName;
    TakeIconSize();
    AddToProject(true);
    if (Project != nullptr)
        Project->RealTimeServer = this;
    LockInputTools(true);
}

TRealTimeAutomationServer::TRealTimeAutomationServer(TProject* project, TProjectStream& stream)
    : TDataDevice(project, stream)
{
    SetIdentity();
    // Field numbers count within one class's block, so this class's ID has to be selected before
    // its first field is read.
    stream.SetClassID(TRealTimeAutomationServer::ClassID);
    int32_t count = 0;
    stream.ReadBool(0, NamedInFile);
    stream.ReadInt32(1, count);
    stream.ReadInt32(2, Reserved);
    stream.ReadInt32(3, IconWidth);
    stream.ReadInt32(4, IconHeight);
    stream.ReadString(5, NameFile);
    // The count is checked before the name list is sized by it, so a damaged file cannot ask for a
    // huge or negative number of entries.
    const bool countOK = stream.Ok && count >= 0 && count <= MaxChannels;
    if (countOK) {
        ChannelNames.assign(static_cast<std::size_t>(count), BlankText);
        for (int32_t i = 0; i < count; ++i) {
            int field = 0;
            SelectNameField(stream, i, field);
            stream.ReadString(field, ChannelNames[static_cast<std::size_t>(i)]);
        }
    }
    // The stream's state is looked at again here because a name may have failed to read after the
    // count was accepted.
    FinishLoad(count, countOK && stream.Ok);
}

TRealTimeAutomationServer::TRealTimeAutomationServer(TProject* project, TLegacyStream& legacy)
    : TDataDevice(project, legacy)
{
    SetIdentity();
    int32_t count = 0;
    bool countOK = false;
    if (ReadObjectEndMark(legacy)) {
        legacy.ReadBool(NamedInFile);
        // Every name is a legacy string of at least its four length bytes.
        countOK = legacy.ReadCount(count, 4, 0, MaxChannels);
        // These reads carry no field numbers: their order is the format and must stay as it is.
        // They go on after a bad count, but the names are then left out, as their number is
        // unknown.
        legacy.ReadInt32(Reserved);
        legacy.ReadInt32(IconWidth);
        legacy.ReadInt32(IconHeight);
        legacy.ReadString(NameFile);
        if (countOK) {
            ChannelNames.assign(static_cast<std::size_t>(count), BlankText);
            for (std::string& name : ChannelNames)
                legacy.ReadString(name);
        }
        countOK = countOK && legacy.Ok;
    }
    FinishLoad(count, countOK);
}

// Common end of both loading constructors. A failed load still leaves a consistent device with no
// channels, and LoadOK is only ever set to false here, so a failure noted by another object is not
// wiped out.
void TRealTimeAutomationServer::FinishLoad(int32_t count, bool countOK)
{
    if (!countOK) {
        // A count the device cannot hold (or a record cut short): the project does not load.
        if (Project != nullptr)
            Project->LoadOK = false;
        count = 0;
        ChannelNames.clear();
    }
    ChannelCount = count;
    // Names, recent texts and the count leave here with equal lengths, which the index checks
    // elsewhere build on.
    ChannelNames.resize(static_cast<std::size_t>(count), BlankText);
    RecentInputs.assign(static_cast<std::size_t>(count), BlankText);
    TakeIconSize();
    AddLoadedToProject();
}

TRealTimeAutomationServer::~TRealTimeAutomationServer()
{
    if (Project != nullptr) {
        // The registration is withdrawn only if it is this device's own; another server registered
        // since then keeps its place.
        if (Project->RealTimeServer == this)
            Project->RealTimeServer = nullptr;
        // The menus are told of the removal only while the project lives on and reports changes,
        // not while it is being destroyed.
        if (Project->NotifyChanges && !Project->Destroying)
            Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
    }
    LockInputTools(false);
}

void TRealTimeAutomationServer::Write(TProjectStream& stream) const
{
    TDataDevice::Write(stream);
    stream.SetClassID(TRealTimeAutomationServer::ClassID);
    stream.WriteBool(0, NamedInFile);
    stream.WriteInt32(1, ChannelCount);
    // Field 2 is read into Reserved on loading but saved as 0, whatever was read.
    stream.WriteInt32(2, 0);
    stream.WriteInt32(3, IconWidth);
    stream.WriteInt32(4, IconHeight);
    stream.WriteString(5, NameFile);
    for (int32_t i = 0; i < ChannelCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        int field = 0;
        SelectNameField(stream, i, field);
        // One field is written for each counted channel, blank where the name list is shorter, so
        // the file always holds as many names as its count says.
        stream.WriteString(field, index < ChannelNames.size() ? ChannelNames[index] : BlankText);
    }
}

// ---- Overrides --------------------------------------------------------------------------------------

void TRealTimeAutomationServer::SetEnabled(bool enabled)
{
    TDataDevice::SetEnabled(enabled);
    // Enabled is read after the base class has handled the call, so the registration follows the
    // state the device ended up in, not the one asked for.
    if (Project != nullptr)
        Project->RealTimeServer = Enabled ? this : nullptr;
}

void TRealTimeAutomationServer::DefineChannels()
{
    // Channels are added in index order, which makes a channel's place on the bus equal to its
    // column number. The clock check, the summary and the client's calls all look channels up by
    // that number.
    for (int i = 0; i < ChannelCount; ++i)
        AddServerChannel(i);
}

TDataChannel* TRealTimeAutomationServer::AddServerChannel(int index)
{
    // Labels count from zero, so the first channel is "Column 0". Both DefineChannels and a raised
    // channel count come through here and so give the same labels.
    return DataBus->AddChannel(ChannelMode::Output, "Column " + std::to_string(index), false, nullptr, 1);
}

void TRealTimeAutomationServer::UpdateScreenPosition()
{
    const TRect rect = GetRect();
    // The point lies halfway across the symbol and five pixels above its lower edge: with a top of
    // 100 and a height of 32 it is at 127.
    ScreenPosition = TPoint{rect.left + rect.Width() / 2, rect.top + rect.Height() - 5};
}

void TRealTimeAutomationServer::OnResetRequest()
{
    TDataDevice::OnResetRequest();
    // A reset sets up again what the constructor did for a new device: the registration, here only
    // if enabled, the icon's sizes and the lock on the input tools.
    if (Project != nullptr)
        Project->RealTimeServer = Enabled ? this : nullptr;
    TakeIconSize();
    LockInputTools(true);
}

void TRealTimeAutomationServer::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const TRect rect = GetRect();
    canvas.Draw(rect.left, rect.top, ServerSymbol());
    canvas.Draw(rect.left + rect.Width() - IconWidth - 3, rect.top + rect.Height() - IconHeight - 2, Icon());
    if (!Enabled) {
        // The brush is cleared so that the red frame, two pixels outside the symbol, does not fill
        // over what was just drawn.
        canvas.SetBrushClear();
        canvas.SetPen(QColor(255, 0, 0), 1, TPenStyle::Solid);
        canvas.Rectangle(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2);
    }
}

void TRealTimeAutomationServer::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.SetBrush(Project != nullptr ? Project->MapColor : QColor(Qt::white));
    canvas.FillRect(rect);
    canvas.Draw(rect.left + 1, rect.top + 1, Icon());
}

// The end of a run is handled before the test of Enabled, so that a server disabled in mid-run
// still lets go of its client and its queued steps. Only the clock panel and the recent-input
// display depend on the device being enabled.
void TRealTimeAutomationServer::OnRunEvent(int event, int argument)
{
    TDataDevice::OnRunEvent(event, argument);
    if (event == RunEvent::Completed || event == RunEvent::Rewound) {
        // Steps asked for and not begun belong to the run that ended: none starts a new one.
        if (Project != nullptr)
            Project->GetQueue().Remove(WM_USER_REAL_TIME_STEP);
        Pending = false;
        // The run ended: the next client's run may begin.
        Owner.reset();
        OwnerGone = false;
        EndAsked = false;
    }
    // Completion leaves the flags as they are; only the rewind makes every channel count as not
    // set.
    if (event == RunEvent::Rewound)
        SetInRun.assign(static_cast<std::size_t>(ChannelCount), false);
    if (!Enabled)
        return;
    ShellView& view = CurrentShellView();
    switch (event) {
    case RunEvent::Initialised:
    case RunEvent::Started: view.ShowClockPanel(true); break;
    case RunEvent::Stopped:
    case RunEvent::Rewound:
        // With this off, the summary goes back to listing what each column is cabled to. A pause
        // or a completion leaves it on, so the last texts stay readable.
        RecentInput = false;
        view.ShowClockPanel(false);
        break;
    case RunEvent::Paused:
    case RunEvent::Completed: view.ShowClockPanel(false); break;
    default: break;
    }
}

void TRealTimeAutomationServer::OnClockEvent(float time, uint8_t pass)
{
    TDataDevice::OnClockEvent(time, pass);
    // The check runs once per step, in pass 2, and only reports: it changes no channel value.
    if (pass != 2 || Project == nullptr)
        return;
    // The receivers still hold the last run's values (or the project's): they are no data of this run.
    std::string unset;
    std::string cut;
    // The call also prunes the list of cut receivers, so those cabled again since the last step
    // drop out here.
    for (const std::string& name : ReadCutReceivers())
        cut += (cut.empty() ? "" : ", ") + name;
    bool cabled = false;
    for (int i = 0; i < ChannelCount; ++i) {
        const TDataChannel* channel = DataBus->GetChannel(i);
        const auto index = static_cast<std::size_t>(i);
        // A channel without a cable feeds nothing, so a value missing there is no error. With
        // columns 0 and 2 cabled and only 0 set, the report names Column 2 and says nothing of
        // Column 1.
        if (channel == nullptr || channel->GetOutputCount() == 0)
            continue;
        cabled = true;
        // The flag lasts for the run and not for one step: a channel set once may feed later steps
        // with the same value without a report.
        if (index < SetInRun.size() && SetInRun[index])
            continue;
        unset += (unset.empty() ? "" : ", ") + std::string("Column ") + std::to_string(i);
    }
    // A step fed by no channel would compute every period from whatever the receivers kept (a count
    // change drops the cables): it has no data of its own.
    // The object's name leads the text, so that a data file's error line names it as the log does.
    if (!cabled)
        Project->ReportError(this, 6,
                             GetQualifiedName() + ": no channel is connected, so the step has no data", 2);
    else if (!unset.empty() || !cut.empty())
        Project->ReportError(this, 6,
                             GetQualifiedName() + ": " +
                                 (unset.empty() ? std::string() : "no value was set in this run for " + unset) +
                                 (unset.empty() || cut.empty() ? "" : "; ") +
                                 (cut.empty() ? std::string()
                                              : "a change of the channel count removed the cables to " + cut +
                                                    ", which have no value of this run"),
                             2);
}

// Gives the names of the objects whose inputs lost their cable to a lowered channel count, and
// rebuilds CutReceivers on the way. Receivers are held by ID and looked up each time, so one
// deleted in the meantime is simply not found.
std::vector<std::string> TRealTimeAutomationServer::ReadCutReceivers()
{
    std::vector<std::string> names;
    std::vector<int32_t> kept;
    for (const int32_t id : CutReceivers) {
        const TDataChannel* receiver = TDataChannel::FindById(id);
        const TMapObject* owner = receiver != nullptr ? receiver->GetOwner() : nullptr;
        // Gone, or fed by a cable again: what it holds from now on came over that cable.
        if (owner == nullptr || receiver->GetInputSource() != nullptr)
            continue;
        // The receiver stays on the list even if it is not named below: its owner may be disabled
        // now and enabled before a later step.
        kept.push_back(id);
        // Only a channel that takes its value from outside counts: a plain input, or a
        // given-or-calculated one that is not calculated at present. A calculated one gets its
        // value without the cable.
        const bool input = receiver->Mode == ChannelMode::Input ||
            (receiver->Mode == ChannelMode::GivenOrCalculated && !receiver->IsCalculated());
        const std::string name = owner->GetQualifiedName();
        // Data devices are passed over, and an object with two cut inputs is named once.
        if (owner->Enabled && input && dynamic_cast<const TDataDevice*>(owner) == nullptr &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    CutReceivers = std::move(kept);
    return names;
}

void TRealTimeAutomationServer::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + "     ", HeadingLineTag);
    if (!Enabled) {
        list.Add(BlankText + NotEnabledText, NotEnabledLineTag);
        return;
    }
    if (!Active) {
        list.Add(BlankText + "Not activated", NotEnabledLineTag);
        return;
    }
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    const bool stepping = RunLoopActive();
    // True between two steps of a run: the project is neither at rest nor at its end.
    const bool between = !EditMode() && !RunCompleted();
    if (stepping)
        list.Add(BlankText + "Processing COM data", StateLineTag);
    else if (between)
        list.Add(BlankText + "Awaiting COM data", StateLineTag);
    // The index shown is one below the clock's step number, so step number 1 reads as index 0.
    if ((stepping || between) && clock != nullptr)
        list.Add(BlankText + "Step index: " + std::to_string(clock->GetStepNumber() - 1), PlainLineTag);
    if (RecentInput)
        list.Add(BlankText + "Recent input:", ServerGreenLineTag);
    for (int i = 0; i < ChannelCount; ++i) {
        std::string text;
        // Once a value has come in, each column shows its latest text; before that it shows the
        // object and label it is cabled to. Only the first cable is named, even if the channel has
        // several.
        if (RecentInput) {
            const auto index = static_cast<std::size_t>(i);
            text = index < RecentInputs.size() ? RecentInputs[index] : std::string();
        } else {
            const TDataChannel* channel = DataBus->GetChannel(i);
            const TDataChannel* target = channel != nullptr ? channel->GetOutputTarget(0) : nullptr;
            text = target != nullptr && target->GetOwner() != nullptr
                ? target->GetOwner()->GetDisplayName() + ": " + target->Label
                : std::string("[not connected]");
        }
        list.Add(ChannelIndent + "Column " + std::to_string(i) + ": " + text, PlainLineTag);
    }
}

bool TRealTimeAutomationServer::HasChannels(TMapObject* other) const
{
    if (ChannelCount < 1)
        return false;
    // Without another object the question is just whether there is a channel at all. With one, the
    // kinds that feed any input and the other real-time sources are turned down.
    if (other == nullptr)
        return true;
    return !KindHasTrait(other->Kind, TKindTrait::FeedsAnyInput) &&
        !KindHasTrait(other->Kind, TKindTrait::RealTimeSource);
}

bool TRealTimeAutomationServer::WriteChannel(TDataChannel* channel, const std::string& value)
{
    RecentInput = true;
    const int index = DataBus->IndexOf(channel);
    // The index also proves that the channel is on this device's bus; a foreign channel is refused
    // before anything is written to it.
    if (index < 0)
        return false;
    // The channel is written before the text is noted, so if the write throws, RecentInputs keeps
    // the earlier text.
    channel->WriteValue(value);
    if (static_cast<std::size_t>(index) < RecentInputs.size())
        RecentInputs[static_cast<std::size_t>(index)] = value;
    return true;
}

std::string TRealTimeAutomationServer::GetChannelText(TDataChannel* channel, TMapObject*)
{
    const int index = DataBus->IndexOf(channel);
    // A channel of another device, or one beyond the list, gives an empty text.
    if (index < 0 || static_cast<std::size_t>(index) >= RecentInputs.size())
        return {};
    return RecentInputs[static_cast<std::size_t>(index)];
}

// ---- For the property dialog ------------------------------------------------------------------------

void TRealTimeAutomationServer::SetNamedInFile(bool named)
{
    // An unchanged setting returns early, so that it does not mark the project as changed.
    if (named == NamedInFile)
        return;
    NamedInFile = named;
    MarkChanged(SettingsChanged, true);
}

void TRealTimeAutomationServer::SetNameFile(const std::string& path)
{
    if (path == NameFile)
        return;
    NameFile = path;
    MarkChanged(SettingsChanged, true);
}

// The order matters: cut cables refer to the old channel numbers, new cables and names to the new
// ones, so the count changes in between. Returned are the cables that could not be made because
// their channel does not exist.
std::vector<std::pair<int32_t, TDataChannel*>> TRealTimeAutomationServer::ApplyChannelEdit(const TChannelEdit& edit)
{
    std::vector<std::pair<int32_t, TDataChannel*>> notMade;
    if (edit.Empty())
        return notMade;
    auto& lists = SessionDeviceLists();
    // Held while cables are cut and channels deleted, and lifted before new cables are made; the
    // loggers are then compacted once, after the whole edit.
    lists.SuspendColumnRemoval = true;
    for (const auto& [k, receiver] : edit.Cut)
        if (TDataChannel* channel = DataBus->GetChannel(k); channel != nullptr && receiver != nullptr)
            channel->DisconnectOutput(receiver);
    if (edit.Count && *edit.Count != ChannelCount) {
        // A new count names every channel afresh: those kept keep the names they had.
        const std::vector<std::string> names = ChannelNames;
        // The count change blanks every name, hence the copy above. From 5 channels to 3 the first
        // three names come back; from 3 to 5 all three do and the two new ones stay blank. If the
        // change is refused, the names were never touched.
        if (RealTimeSetChannelCount(*edit.Count))
            for (std::size_t i = 0; i < names.size() && i < ChannelNames.size(); ++i)
                ChannelNames[i] = names[i];
    }
    lists.SuspendColumnRemoval = false;
    for (const auto& [k, receiver] : edit.Made) {
        // Tested against the count now in force: with the count lowered to 2, a cable asked for
        // channel 2 goes into the returned list.
        TDataChannel* channel = k < ChannelCount ? DataBus->GetChannel(k) : nullptr;
        if (channel == nullptr)
            notMade.emplace_back(k, receiver);
        else if (receiver != nullptr)
            channel->ConnectTo(receiver);
    }
    for (const auto& [k, entry] : edit.Names) {
        if (k < 0 || k >= ChannelCount)
            continue;
        const auto slot = static_cast<std::size_t>(k);
        if (slot >= ChannelNames.size())
            ChannelNames.resize(slot + 1, BlankText);
        const auto colon = entry.find(':');
        // Everything up to the first colon is taken as the column's label and dropped: "Column 3:
        // Flow" gives "Flow". An entry without a colon is the name as a whole.
        ChannelNames[slot] = Trimmed(colon == std::string::npos ? entry : entry.substr(colon + 1));
    }
    TDataLogger::CompactAllLoggers();
    MarkChanged(SettingsChanged, true);
    return notMade;
}

void TRealTimeAutomationServer::LockInputTools(bool lock)
{
    CurrentShellView().LockInputTools(lock);
}

// ---- Server functions -------------------------------------------------------------------------------

bool TRealTimeAutomationServer::EditMode() const
{
    return ServerProjectState().SimulationAtRest;
}

bool TRealTimeAutomationServer::RunLoopActive() const
{
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    // A project without a clock counts as having no loop running.
    return clock != nullptr && clock->IsLoopActive();
}

bool TRealTimeAutomationServer::RunCompleted() const
{
    return ServerProjectState().SimulationDone;
}

std::string TRealTimeAutomationServer::RealTimeGetChannelName(int32_t index) const
{
    // Index and list length are tested separately, so a name list shorter than the count gives an
    // empty text instead of a read past its end.
    if (index < 0 || index >= ChannelCount || static_cast<std::size_t>(index) >= ChannelNames.size())
        return {};
    return ChannelNames[static_cast<std::size_t>(index)];
}

std::string TRealTimeAutomationServer::RealTimeGetChannelValue(int32_t index) const
{
    if (index < 0 || index >= ChannelCount || static_cast<std::size_t>(index) >= RecentInputs.size())
        return {};
    return RecentInputs[static_cast<std::size_t>(index)];
}

bool TRealTimeAutomationServer::RealTimeSetChannelCount(int32_t count)
{
    // False also means that the count is already the one asked for; nothing is marked as changed
    // then.
    if (!EditMode() || count == ChannelCount || count < 0 || count > MaxChannels)
        return false;
    ChannelCount = count;
    RecentInputs.assign(static_cast<std::size_t>(count), BlankText);
    SetInRun.assign(static_cast<std::size_t>(count), false);
    // The receivers are noted before any channel is deleted, because the cables that lead to them
    // go with the channels. From 5 to 3, the receivers of channels 3 and 4 are noted once each,
    // for OnClockEvent to report if they are still without a cable when a step runs.
    if (DataBus->Count() > count) {
        for (int i = count; i < DataBus->Count(); ++i)
            if (const TDataChannel* channel = DataBus->GetChannel(i))
                for (int k = 0; k < channel->GetOutputCount(); ++k)
                    if (const TDataChannel* receiver = channel->GetOutputTarget(k);
                        receiver != nullptr &&
                        std::find(CutReceivers.begin(), CutReceivers.end(), receiver->Id) == CutReceivers.end())
                        CutReceivers.push_back(receiver->Id);
        // Deleting from the end keeps the indexes of the channels still to be deleted valid.
        for (int i = DataBus->Count() - 1; i >= count; --i)
            DataBus->DeleteChannelAt(i);
    } else {
        for (int k = DataBus->Count(); k < count; ++k)
            AddServerChannel(k);
    }
    // Every name is blanked, those of the channels that stay as well; ApplyChannelEdit puts them
    // back for its own edits.
    ChannelNames.assign(static_cast<std::size_t>(count), BlankText);
    MarkChanged(SettingsChanged, true);
    return true;
}

TRealTimeAutomationServer::TTextFault TRealTimeAutomationServer::TextFault(const std::string& text, std::size_t limit)
{
    // No Latin-1 character takes more than two bytes of UTF-8: a longer text is refused before it is read.
    if (text.size() > 2 * limit)
        return TTextFault::TooLong;
    const std::optional<std::string> latin1 = Utf8ToLatin1Exactly(text);
    if (!latin1)
        return TTextFault::NotLatin1;
    // The limit counts Latin-1 characters, not bytes. With a limit of 10, a text of 21 bytes is
    // refused unread, ten two-byte letters pass with their 20 bytes, and 15 plain letters get past
    // the first test but are refused here.
    if (latin1->size() > limit)
        return TTextFault::TooLong;
    if (FirstControlCharacter(text))
        return TTextFault::ControlCharacter;
    return TTextFault::None;
}

bool TRealTimeAutomationServer::RealTimeSetChannelName(int32_t index, const std::string& name)
{
    // The name heads output files' columns, which are Latin-1 text in lines: a character it lacks is
    // refused, never turned into '?', and so is one that would break the line.
    if (!EditMode() || index < 0 || index >= ChannelCount || TextFault(name, MaxNameLength) != TTextFault::None)
        return false;
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= ChannelNames.size())
        ChannelNames.resize(slot + 1, BlankText);
    // Setting the same name again succeeds without marking the project as changed.
    if (ChannelNames[slot] != name) {
        ChannelNames[slot] = name;
        MarkChanged(SettingsChanged, true);
    }
    return true;
}

// Unlike names and the channel count, values need no edit mode: they may be set between the steps
// of a run, but not while the run loop is active.
bool TRealTimeAutomationServer::RealTimeSetChannelValue(int32_t index, const std::string& value)
{
    // Values are written into Latin-1 output files in lines: a character Latin-1 lacks, or one that would
    // break the line, is refused, and so is a text longer than any value.
    if (RunLoopActive() || index < 0 || index >= ChannelCount || TextFault(value, MaxValueLength) != TTextFault::None)
        return false;
    TDataChannel* channel = DataBus->GetChannel(index);
    if (channel == nullptr)
        return false;
    try {
        const auto slot = static_cast<std::size_t>(index);
        if (slot >= SetInRun.size())
            SetInRun.resize(slot + 1, false);
        // OnClockEvent looks at this flag to tell a value of this run from one left over in the
        // receiver.
        SetInRun[slot] = true;
        return WriteChannel(channel, value);
    } catch (...) {
        // An exception ends here as a reported error and a false result and does not reach the
        // caller.
        if (Project != nullptr)
            Project->ReportError(this, 5, "", 2);
        return false;
    }
}

bool TRealTimeAutomationServer::StepPending() const
{
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    // The request counts as pending until the clock's count of ended steps moves on. Asked for at
    // 7, the step is pending while the count is 7 and no longer at 8, without Pending having to be
    // cleared.
    return Pending && clock != nullptr && clock->StepsEnded == PendingSince;
}

int32_t TRealTimeAutomationServer::RealTimeIsReady() const
{
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    // A requested step makes the server not ready at once. Otherwise StepFinished, still set from
    // the step before, could answer 1 while the new step waits in the queue.
    if (clock == nullptr || StepPending())
        return 0;
    // The condition as a whole chooses between 1 and 0: ready means at rest with no loop running,
    // or the last step finished.
    return (!RunLoopActive() && EditMode()) || clock->StepFinished ? 1 : 0;
}

bool TRealTimeAutomationServer::RealTimeStart()
{
    if (Project == nullptr || RunLoopActive())
        return false;
    // True tells the client that the start was posted, not that the run has begun.
    Project->PostMessage(WM_USER_REAL_TIME_RUN);
    return true;
}

bool TRealTimeAutomationServer::RealTimeStep()
{
    if (Project == nullptr || Project->Clock == nullptr || RunLoopActive())
        return false;
    Pending = true;
    // The count is noted before the message is posted, so StepPending compares with the state
    // before the step could run.
    PendingSince = Project->Clock->StepsEnded;
    // The arguments 1, 1 ask for a step; RealTimeCancel posts the same message with 0, 0.
    Project->PostMessage(WM_USER_REAL_TIME_STEP, 1, 1);
    return true;
}

void TRealTimeAutomationServer::RealTimeDone()
{
    // Posted behind the steps the client asked for before, so that their values are used; the pump then
    // completes and rewinds, and a step on the stack is abandoned and unwinds first.
    if (Project == nullptr || Project->Clock == nullptr)
        return;
    if (EditMode()) {
        // A run that never began ends here: the values set for it are no data of the next one.
        if (!RunLoopActive() && Project->GetQueue().Count(WM_USER_REAL_TIME_RUN) == 0 &&
            Project->GetQueue().Count(WM_USER_REAL_TIME_STEP) == 0)
            DropRunBeforeItBegan();
        return;
    }
    // Marks the end as asked for, so that a client leaving afterwards does not have its run ended
    // a second time. The Completed or Rewound event clears it.
    EndAsked = true;
    Project->PostMessage(WM_USER_REAL_TIME_DONE);
}

void TRealTimeAutomationServer::RealTimeCancel()
{
    // Between two steps there is nothing to cancel, and no message is posted.
    if (Project != nullptr && (RunLoopActive() || RunCompleted()))
        Project->PostMessage(WM_USER_REAL_TIME_STEP, 0, 0);
}

// ---- The client whose run it is ---------------------------------------------------------------------

TRealTimeAutomationServer::TClientStanding TRealTimeAutomationServer::StandingOf(const std::string& client) const
{
    if (!Owner)
        return TClientStanding::Free;
    if (*Owner == client)
        return TClientStanding::Own;
    // A client that left still owns the run until its end has been carried out; the caller can
    // tell this case from an owner still present.
    return OwnerGone ? TClientStanding::AnotherGone : TClientStanding::Another;
}

void TRealTimeAutomationServer::ClaimRun(const std::string& client)
{
    // The first claim holds; a later one changes nothing and gives no sign of it, so the standing
    // has to be asked for separately.
    if (!Owner)
        Owner = client;
}

// Has to come before ClaimRun: once there is an owner it returns without doing anything.
void TRealTimeAutomationServer::BeginClientRun()
{
    // The last run's values are no data of this one: a channel not set since it ended reads blank.
    if (Owner)
        return;
    // Resizing keeps the flags already set, so values given since the last rewind survive. With
    // only channel 1 set, the text of channel 0 is blanked and that of channel 1 stays.
    SetInRun.resize(static_cast<std::size_t>(ChannelCount), false);
    RecentInputs.resize(static_cast<std::size_t>(ChannelCount), BlankText);
    for (std::size_t i = 0; i < SetInRun.size(); ++i)
        if (!SetInRun[i])
            RecentInputs[i] = BlankText;
}

// Does by hand what OnRunEvent does at a run's end, since a run that never began brings no such
// event, and also blanks the recent texts.
void TRealTimeAutomationServer::DropRunBeforeItBegan()
{
    Pending = false;
    Owner.reset();
    OwnerGone = false;
    EndAsked = false;
    SetInRun.assign(static_cast<std::size_t>(ChannelCount), false);
    RecentInputs.assign(static_cast<std::size_t>(ChannelCount), BlankText);
    RecentInput = false;
}

void TRealTimeAutomationServer::ClientLeft(const std::string& client)
{
    // A client that called Done and left at once has ended its run already.
    if (!Owner || *Owner != client || OwnerGone || EndAsked)
        return;
    CurrentShellView().AddLogLine(GetQualifiedName() + ": the automation client " + client +
                                  " left the bus without Done; its run is ended as Done ends it.");
    if (EditMode() && !RunLoopActive()) {
        // Its run never began: what it asked for and the values it set go with it.
        if (Project != nullptr) {
            // The queued requests are removed before the owner is dropped; a start left in the
            // queue would begin a run that belongs to no client.
            Project->GetQueue().Remove(WM_USER_REAL_TIME_RUN);
            Project->GetQueue().Remove(WM_USER_REAL_TIME_STEP);
        }
        DropRunBeforeItBegan();
        return;
    }
    // Owner is kept on purpose: another client cannot claim the run until the posted end has been
    // processed and OnRunEvent has reset it.
    OwnerGone = true;
    RealTimeDone();
}
