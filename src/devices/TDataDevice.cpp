/*
 * Keeps the session's list of data devices and gives a device its means of reporting trouble
 * during a run. The constructors here end in Enter, which puts the device on the list, and the
 * destructor takes it off. BroadcastDataSourceEvent walks that list to pass a data source's event
 * on to the devices. ReportProblem shows or logs a text once per run, and StopRun does nothing
 * once a stop is already requested.
 */
#include "devices/TDataDevice.h"

#include "devices/TDeviceLists.h"
#include "mapobjects/TProjectStream.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <algorithm>

TDeviceLists& SessionDeviceLists()
{
    return Session().Project.KindStates.Of<TDeviceLists>();
}

namespace {

std::vector<TDataDevice*>& DeviceList()
{
    return SessionDeviceLists().Devices;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TDataDevice::Enter()
{
    // Called last in the constructors, so these values replace whatever the base constructor left
    // in the two fields.
    Family = FamilyCode::DataDevice;
    InClipRegion = true;
    DeviceList().push_back(this);
}

TDataDevice::TDataDevice(TProject* project, TPoint position) : TClockedMapObject(project, position)
{
    InputDevice = 255;
    Layer = LayerCode;
    Enter();
}

TDataDevice::TDataDevice(const TDataDevice& source) : TClockedMapObject(source)
{
    InputDevice = source.InputDevice;
    Enter();
}

TDataDevice::TDataDevice(TProject* project, TLegacyStream& legacy) : TClockedMapObject(project, legacy)
{
    // The source flag is the class's own, whatever the file says.
    uint8_t ignored = 0;
    // The byte still has to be read, or the reads after it would start one byte early.
    legacy.ReadByte(ignored);
    Enter();
}

TDataDevice::TDataDevice(TProject* project, TProjectStream& stream) : TClockedMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TDataDevice);
    uint8_t ignored = 255;
    stream.ReadByteDefault(0, ignored, 255);
    Enter();
}

TDataDevice::~TDataDevice()
{
    // Broadcasts look pointers up in this list before using them, so a destroyed device must not
    // stay on it.
    std::erase(DeviceList(), this);
}

void TDataDevice::Write(TProjectStream& stream) const
{
    TClockedMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TDataDevice);
    stream.WriteByte(0, InputDevice);
}

void TDataDevice::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TClockedMapObject::FinishLegacyRead(legacy, version);
    // A version 10 file ends up selectable whatever the base class read; from version 11 on, the
    // base class's result stands.
    if (version < 11)
        Selectable = true;
}

QRegion TDataDevice::CreateRegion() const
{
    const TRect rect = GetRect();
    return QRegion(rect.left, rect.top, rect.Width(), rect.Height());
}

void TDataDevice::OnRunEvent(int event, int argument)
{
    TClockedMapObject::OnRunEvent(event, argument);
    // Emptied at the start of a run, so that a problem already reported in the last run is
    // reported again.
    if (event == RunEvent::Initialised)
        ReportedThisRun.clear();
}

void TDataDevice::OnDataSourceEvent(TDataDevice*, uint8_t, int32_t)
{}

void TDataDevice::BroadcastDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data)
{
    // A skipped line: should the step find no usable line after it, the step produced no results.
    const bool skipped = code == DataSourceEvent::BadLine || code == DataSourceEvent::InvalidLine ||
        code == DataSourceEvent::ColumnCount || (code == DataSourceEvent::MissingData && data != 0);
    // MissingData with data 0 is passed on but not counted. The count rises once per broadcast,
    // however many devices listen.
    if (skipped && sender != nullptr && sender->Project != nullptr && sender->Project->Clock != nullptr)
        sender->Project->Clock->NoteSkippedDataLine();
    // Over a copy: a receiver may add or remove devices meanwhile.
    const std::vector<TDataDevice*> devices = DeviceList();
    // If the first device deletes the third, the lookup fails for the third and its stale pointer
    // is never called. A device added meanwhile misses this event.
    for (TDataDevice* device : devices)
        if (std::find(DeviceList().begin(), DeviceList().end(), device) != DeviceList().end())
            device->OnDataSourceEvent(sender, code, data);
}

const std::vector<TDataDevice*>& TDataDevice::Devices()
{
    return DeviceList();
}

// ---- Problems during a run --------------------------------------------------------------------------

void TDataDevice::LogLine(const std::string& text) const
{
    // Nothing is put between name and text, so the caller's text must bring its own separator.
    if (Project != nullptr && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->AddLogLine(Name + text);
}

void TDataDevice::ReportProblem(const std::string& text, const std::string& caption)
{
    // Only the text is compared: the same text under another caption is dropped too. It is noted
    // before the box opens, so a repeat arriving meanwhile opens no second one.
    if (!ReportedThisRun.insert(text).second)
        return;
    // A client program that drives the run through a real-time server waits for its step: a box
    // nobody answers would stall it, so the problem goes to the log as in a batch run.
    const bool clientDriven = Project != nullptr && Project->RealTimeServer != nullptr;
    if (!CurrentShellView().BatchMode() && !clientDriven) {
        CurrentPrompter().MessageBox(text, caption, Prompter::Buttons::OK, Prompter::Icon::Error);
    } else if (Project != nullptr && Project->ProjectStatus != nullptr) {
        std::string line = caption + ": " + text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        Project->ProjectStatus->AddLogLine(line);
    }
}

void TDataDevice::StopRun()
{
    if (Project == nullptr || StopRequested())
        return;
    if (CurrentShellView().BatchMode())
        Project->StopSimulation();
    else
        Project->PressStopButton();
}

bool TDataDevice::StopRequested() const
{
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    // Without a project or clock the answer is false; a cancelled step counts as a stop.
    return clock != nullptr && (clock->StopRequested || clock->CancelStep);
}
