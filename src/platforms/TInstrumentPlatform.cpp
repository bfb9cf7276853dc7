/*
 * Ties a map icon to the sensor platform it owns. A concrete constructor hands a new platform to
 * SetPlatform, while a loaded icon holds only the stored id until ResolveLinks finds the object.
 * Until then Platform is null, so the methods here test it before use. Summary, channel lists and
 * the one-sensor display name are passed on to the platform, and its change notices come back
 * through ObjectChanged to renew the label.
 */
#include "platforms/TInstrumentPlatform.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QGuiApplication>
#include <QPainter>

bool TInstrumentPlatform::CtrlHeld()
{
    // Without an application object there is no keyboard to query, and the answer is false.
    return qGuiApp != nullptr && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

TInstrumentPlatform::TInstrumentPlatform(TProject* project, TPoint position) : TRotatableMapObject(project, position)
{
    GivenModeAllowed = true;
    Family = FamilyCode::InstrumentPlatform;
}

// Platform and PlatformId are left at null and 0: the platform has one owner, so each concrete
// copy constructor must make a new one.
TInstrumentPlatform::TInstrumentPlatform(const TInstrumentPlatform& source)
    : TRotatableMapObject(source), LabelText(source.LabelText)
{}

TInstrumentPlatform::TInstrumentPlatform(TProject* project, TLegacyStream& legacy)
    : TRotatableMapObject(project, legacy)
{
    legacy.ReadInt32(PlatformId);
    legacy.ReadString(LabelText);
}

TInstrumentPlatform::TInstrumentPlatform(TProject* project, TProjectStream& stream)
    : TRotatableMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TInstrumentPlatform);
    stream.ReadInt32(0, PlatformId);
    stream.ReadStringDefault(1, LabelText, "");
}

TInstrumentPlatform::~TInstrumentPlatform()
{
    // The member is cleared before the deletion, so a call back into this object while it runs
    // finds no platform.
    TSensorPlatform* platform = Platform;
    Platform = nullptr;
    // While the whole project is being destroyed, nothing is deleted from here.
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    // The platform goes with its carrier, and its sensors with it.
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

// An earlier platform is not deleted, so call this only while none is owned. A null platform gives
// id 0.
void TInstrumentPlatform::SetPlatform(TSensorPlatform* platform)
{
    Platform = platform;
    PlatformId = platform != nullptr ? platform->ObjectId : 0;
}

void TInstrumentPlatform::Write(TProjectStream& stream) const
{
    TRotatableMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TInstrumentPlatform);
    // The live object's id comes first; an unresolved link writes back the id that was read, so
    // saving keeps the reference.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteString(1, LabelText);
}

void TInstrumentPlatform::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TRotatableMapObject::FinishLegacyRead(legacy, version);
    // Comes after the base class's part, so for versions below 11 this value is the one that
    // stays.
    if (version < 11)
        Selectable = true;
}

void TInstrumentPlatform::ResolveLinks()
{
    TRotatableMapObject::ResolveLinks();
    // An id that belongs to an object of another class gives null, just like an id that is not
    // found. Either way the load is marked as failed, because an instrument cannot do without its
    // platform.
    Platform = dynamic_cast<TSensorPlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TInstrumentPlatform::ShowPropertiesDialog(bool flag)
{
    // With a false flag the request goes to the platform, and the instrument's own dialog stays
    // closed.
    if (!flag) {
        if (Platform != nullptr)
            Platform->ShowPropertiesDialog(false);
    } else {
        TBusy busy(*this);
        CurrentDialogService().Execute("TInstrumentPlatformDataForm", *this, true);
    }
    ShellView& view = CurrentShellView();
    if (view.ObjectListExists() && Selected)
        view.SelectListedObject(this);
}

void TInstrumentPlatform::OnClockEvent(float time, uint8_t pass)
{
    TRotatableMapObject::OnClockEvent(time, pass);
    ShellView& view = CurrentShellView();
    // Refreshes the panel in pass 36 only, and only when it is showing this very object.
    if (pass == 36 && view.InfoPanelVisible() && view.InfoPanelObject() == this)
        view.UpdateInfo();
}

bool TInstrumentPlatform::IsVisibleInCurrentMode() const
{
    // Also visible in other modes while the chosen map tool stands for a sensor kind (0 or above).
    return TRotatableMapObject::IsVisibleInCurrentMode() ||
        (Project != nullptr && SensorKindForTool(Project->MapTool) >= 0);
}

std::string TInstrumentPlatform::GetDisplayName() const
{
    // With no sensor or several, or with Ctrl held, the instrument's own name is used.
    if (Platform != nullptr && Platform->GetSensorCount() == 1 && !CtrlHeld())
        return Platform->GetQualifiedName();
    return Name;
}

template <> TChangeInterest HeardChangesOf<TInstrumentPlatform>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // Must name the code that ObjectChanged tests below; keep the two in step.
    heard.Hear({TInstrumentPlatform::SensorsChanged});
    return heard;
}

void TInstrumentPlatform::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TRotatableMapObject::ObjectChanged(sender, code);
    if (sender != nullptr && sender == Platform && code == SensorsChanged)
        LabelText = Platform->GetSensorLabel();
}

// The first condition met ends the summary: a disabled instrument gets one line even if it carries
// sensors, and a null platform counts as having none.
void TInstrumentPlatform::WriteSummary(TStringList& list) const
{
    list.Add(" " + Name + ": ", HeadingLineTag);
    if (!Enabled) {
        list.Add(" Not enabled", NotEnabledLineTag);
        return;
    }
    if (Platform == nullptr || Platform->GetSensorCount() == 0) {
        list.Add(" No sensors attached");
        return;
    }
    if (Platform->EnabledSensorCount == 0) {
        list.Add(" No enabled sensors attached");
        return;
    }
    Platform->WriteSummary(list);
}

void TInstrumentPlatform::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    if (Platform != nullptr)
        Platform->ListChannelsLinkedTo(other, list);
}

bool TInstrumentPlatform::HasChannels(TMapObject* other) const
{
    return Platform != nullptr && Platform->HasChannels(other);
}

void TInstrumentPlatform::DrawLabel(QPainter* canvas, TPoint at, const std::string& text) const
{
    // An empty label draws nothing, so callers can pass a label without testing it.
    if (canvas == nullptr || text.empty())
        return;
    TCanvas draw(*canvas);
    TFont font;
    font.Size = 8;
    font.Color = QColor(255, 0, 0);
    draw.SetFont(font);
    draw.SetBrushClear();
    draw.SetPen(QColor(255, 0, 0), 1, TPenStyle::Solid);
    draw.TextOut(at.x, at.y, text);
}
