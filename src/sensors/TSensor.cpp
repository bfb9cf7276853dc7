#include "sensors/TSensor.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"

#include <cmath>

namespace {

constexpr double HeightTolerance = 1e-8;

std::string NumberText(double value, bool display)
{
    return display ? FormatValue(value) : FormatSignificant(15, value);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

TSensor::TSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TMapObject(project), Platform(platform)
{
    Family = FamilyCode::Sensor;
    Layer = 8;
    DialogOpen = false;
    TMapObject* platformObject = platform != nullptr ? platform->AsMapObject() : nullptr;
    TMapObject* carrier = GetCarrier();
    if (platformObject != nullptr) {
        PlatformId = platformObject->ObjectId;
        GivenModeAllowed = platformObject->GivenModeAllowed;
    }
    if (platform != nullptr)
        PlatformKind = platform->GetPlatformKind();
    if (carrier != nullptr) {
        Selected = carrier->Selected;
        ScreenPosition = carrier->GetPosition();
    }
    GivenMode = GivenModeAllowed ? mode : 1;
}

TSensor::TSensor(const TSensor& source)
    : TMapObject(source), PlatformId(source.PlatformId), OffsetDistance(source.OffsetDistance),
      OffsetAngle(source.OffsetAngle), SensorKind(source.SensorKind), PlatformKind(source.PlatformKind),
      HeightUnits(source.HeightUnits), Platform(source.Platform)
{}

TSensor::TSensor(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    legacy.ReadByte(SensorKind);
    legacy.ReadByte(PlatformKind);
    legacy.ReadInt8(HeightUnits);
    legacy.ReadDouble(OffsetDistance);
    legacy.ReadDouble(OffsetAngle);
    legacy.ReadInt32(PlatformId);
}

TSensor::TSensor(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TSensor);
    uint8_t units = static_cast<uint8_t>(HeightUnits);
    stream.ReadByte(0, SensorKind);
    stream.ReadByte(1, PlatformKind);
    if (stream.ReadByte(2, units))
        HeightUnits = static_cast<int8_t>(units);
    stream.ReadDouble(3, OffsetDistance);
    stream.ReadDouble(4, OffsetAngle);
    stream.ReadInt32(5, PlatformId);
}

TSensor::~TSensor()
{
    if (TSensorPlatformInterface* platform = Platform) {
        Platform = nullptr;
        platform->RemoveSensor(this);
    }
}

void TSensor::Write(TProjectStream& stream) const
{
    TMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TSensor);
    stream.WriteByte(0, SensorKind);
    stream.WriteByte(1, PlatformKind);
    stream.WriteByte(2, static_cast<uint8_t>(HeightUnits));
    stream.WriteDouble(3, OffsetDistance);
    stream.WriteDouble(4, OffsetAngle);
    TMapObject* platform = Platform != nullptr ? Platform->AsMapObject() : nullptr;
    stream.WriteInt32(5, platform != nullptr ? platform->ObjectId : PlatformId);
}

void TSensor::ResolveLinks()
{
    TMapObject::ResolveLinks();
    TMapObject* found = FindMapObjectById(PlatformId);
    auto* platform = dynamic_cast<TSensorPlatformInterface*>(found);
    if (platform == nullptr) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    Platform = platform;
    Platform->AttachSensor(this);
    if (Project != nullptr && !Project->LoadOK)
        return;
    HeightChannel = DataBus->GetChannel(0);
    EnabledChannel = DataBus->FindChannel(EnabledLabel);
    if (GivenMode == 0)
        SetValid(ErrorCodes.Empty());
}

// ---- Channels ---------------------------------------------------------------------------------------

std::string TSensor::GetHeightUnitName() const
{
    return std::string(UnitName(HeightUnitNames, HeightUnits));
}

void TSensor::DefineHeightChannel()
{
    HeightChannel = DataBus->AddChannel(ChannelMode::Input, HeightLabelStart + GetHeightUnitName() + ")", true);
}

void TSensor::DefineEnabledChannel()
{
    EnabledChannel = DataBus->AddChannel(ChannelMode::Input, EnabledLabel, false);
}

void TSensor::DefineChannels()
{
    DefineHeightChannel();
}

void TSensor::OnResetRequest()
{
    TMapObject::OnResetRequest();
    if (EnabledChannel == nullptr)
        EnabledChannel = DataBus->FindChannel(EnabledLabel);
    if (EnabledChannel == nullptr)
        DefineEnabledChannel();
}

void TSensor::FillChannelCombo(TChannelMenu& list)
{
    for (int i = 1; i < DataBus->Count() - 1; ++i)
        list.Add(DataBus->GetChannel(i)->Label, DataBus->GetChannel(i));
}

bool TSensor::OwnsChannel(TDataChannel* channel, int selector) const
{
    return selector == 0 && channel != nullptr && channel == HeightChannel;
}

bool TSensor::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (!OwnsChannel(channel, selector))
        return false;
    combo.Items.assign(HeightUnitNames.begin(), HeightUnitNames.end());
    combo.DropDownCount = static_cast<int>(HeightUnitNames.size());
    combo.ItemIndex = HeightUnits;
    return true;
}

bool TSensor::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (!OwnsChannel(channel, selector))
        return false;
    SetHeightUnits(static_cast<int8_t>(index));
    return true;
}

void TSensor::ListChannelsOfKind(TMapObject* other, TChannelMenu& list, bool includeConnected, int tag)
{
    for (TDataChannel* channel : DataBus->GetChannels()) {
        if (!includeConnected && channel->IsConnectedToObject(other))
            continue;
        if (channel->Mode == ChannelMode::Input || channel->Mode == ChannelMode::GivenOrCalculated ||
            channel->IsCalculated())
            list.Add(channel->Label, channel, tag);
    }
}

double TSensor::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex != 0 || Platform == nullptr)
        return MissingNumber;
    const TSensorLocation* location = Platform->GetLocation(this, j, k);
    if (location == nullptr)
        return MissingNumber;
    return location->z / LengthUnitFactor(GetHeightUnitName());
}

double TSensor::GetChannelValueAt(TDataChannel* channel, int j, int k)
{
    return GetValueAt(DataBus->IndexOf(channel), j, k);
}

std::string TSensor::GetChannelCaption(int) const
{
    return {};
}

std::string TSensor::GetChannelLabel(int) const
{
    return {};
}

std::string TSensor::GetUnitsText(int channelIndex) const
{
    return channelIndex == 0 ? GetHeightUnitName() : std::string();
}

bool TSensor::HasChannels(TMapObject* other) const
{
    return TMapObject::HasChannels(other) && PlatformKind == PlatformLayout::Point;
}

bool TSensor::WriteEnabledChannel(const std::string& value)
{
    const TNumberReading number = ReadNumber(value);
    if (number) {
        SetEnabled(number.Value > HeightTolerance);
        return true;
    }
    // A number no double holds is no flag either.
    if (number.Fault == TNumberFault::OutOfRange)
        return false;
    if (value.find_first_of("fF") != std::string::npos) {
        SetEnabled(false);
        return true;
    }
    if (value.find_first_of("tT") != std::string::npos) {
        SetEnabled(true);
        return true;
    }
    return false;
}

bool TSensor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && channel == HeightChannel) {
        const std::optional<double> height = ParseNumber(value);
        if (!height)
            return false;
        SetHeightInUnits(*height);
        return !ErrorCodes.Has(HeightError);
    }
    if (IsEnabledChannel(channel))
        return WriteEnabledChannel(value);
    return DataBus->Count() > 0;
}

std::string TSensor::HeightText(bool display) const
{
    return NumberText(GetHeightInUnits(), display);
}

std::string TSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(false);
    if (IsEnabledChannel(channel))
        return Enabled ? "true" : "false";
    return MissingValueText;
}

std::string TSensor::GetChannelTextDefault(TDataChannel* channel)
{
    if (channel != nullptr && channel == HeightChannel)
        return HeightText(true);
    return GetChannelText(channel, nullptr);
}

void TSensor::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    if (PlatformKind == PlatformLayout::Point) {
        TMapObject::AddChannelMenuItems(other, owner, includeConnected, tag);
        return;
    }
    const bool recorder = other != nullptr && KindHasTrait(other->Kind, TKindTrait::DataRecorder);
    for (int i = 1; i < DataBus->Count(); ++i) {
        TDataChannel* channel = DataBus->GetChannel(i);
        if (!includeConnected && channel->IsConnectedToObject(other))
            continue;
        const bool offered = recorder ? !(channel->Mode == ChannelMode::CalculatedOutput && !channel->IsCalculated())
                                      : channel->Mode == ChannelMode::Input ||
                (channel->Mode == ChannelMode::GivenOrCalculated && !channel->IsCalculated());
        if (offered)
            owner.Add(channel->Label, channel, tag);
    }
}

// ---- Height and offsets -----------------------------------------------------------------------------

TSensorLocation* TSensor::GetLocationRecord(int index) const
{
    return Platform != nullptr ? Platform->GetLocationAt(this, index) : nullptr;
}

double TSensor::GetHeight() const
{
    const TSensorLocation* location = GetLocationRecord(0);
    return location != nullptr ? location->z : 0.0;
}

TSensorLocation TSensor::GetLocation(int index) const
{
    const TSensorLocation* location = GetLocationRecord(index);
    return location != nullptr ? *location : TSensorLocation();
}

double TSensor::GetHeightInUnits() const
{
    return GetHeight() / LengthUnitFactor(GetHeightUnitName());
}

double TSensor::GetMaxLocationHeight() const
{
    return Platform != nullptr ? Platform->GetMaxHeight() : 0.0;
}

void TSensor::SetHeightUnits(int8_t units)
{
    if (units == HeightUnits || units < 0 || units >= static_cast<int8_t>(HeightUnitNames.size()))
        return;
    HeightUnits = units;
    if (HeightChannel != nullptr)
        HeightChannel->SetLabel(HeightLabelStart + GetHeightUnitName() + ")");
    MarkChanged(HeightUnitChanged, true);
}

void TSensor::SetHeight(double height)
{
    TSensorLocation* location = GetLocationRecord(0);
    if (height > 0.0 && location != nullptr && std::fabs(location->z - height) > HeightTolerance) {
        location->z = height;
        MarkChanged(HeightChanged, true);
    }
    const bool busy = Session().Project.SimulationRunning;
    const double stored = location != nullptr ? location->z : 0.0;
    SetErrorCode(HeightError, busy ? height < HeightTolerance : stored < 2 * HeightTolerance);
}

void TSensor::SetHeightInUnits(double height)
{
    SetHeight(height * LengthUnitFactor(GetHeightUnitName()));
}

void TSensor::SetOffsetDistance(double distance)
{
    if (std::fabs(distance - OffsetDistance) <= HeightTolerance)
        return;
    OffsetDistance = distance;
    MarkChanged(ChangeCode::Moved, true);
}

void TSensor::SetOffsetAngle(double angle)
{
    if (std::fabs(angle - OffsetAngle) <= HeightTolerance)
        return;
    OffsetAngle = angle;
    MarkChanged(ChangeCode::Moved, true);
}

void TSensor::SetPlatform(TSensorPlatformInterface* platform)
{
    if (platform == Platform)
        return;
    if (Platform != nullptr)
        Platform->DetachSensor(this);
    Platform = platform;
    if (Platform != nullptr) {
        PlatformId = Platform->AsMapObject()->ObjectId;
        Platform->AddSensor(this);
        if (TMapObject* carrier = GetCarrier())
            ScreenPosition = carrier->GetPosition();
    }
    MarkChanged(ChangeCode::Moved, true);
}

TMapObject* TSensor::GetCarrier() const
{
    return Platform != nullptr ? Platform->GetCarrier() : nullptr;
}

TPoint TSensor::GetPosition() const
{
    TMapObject* carrier = GetCarrier();
    return carrier != nullptr ? carrier->GetPosition() : ScreenPosition;
}

// ---- Selection, menus and dialogs -------------------------------------------------------------------

void TSensor::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    Selected = selected;
    TMapObject* carrier = GetCarrier();
    if (!selected) {
        const auto* moveable = dynamic_cast<const TMoveableMapObject*>(carrier);
        if (moveable != nullptr && Project != nullptr && !moveable->IntersectsRect(Project->MapRect))
            Project->PostMessage(WM_USER_DELETE_OBJECT, DELETE_LEFT_OFF_MAP, 0, this);
    } else if (carrier != nullptr && !carrier->Selected) {
        carrier->SetSelected(true);
    }
    ShellView& view = CurrentShellView();
    if (view.ObjectListExists())
        view.SelectListedObject(Selected ? this : nullptr);
}

void TSensor::BuildPopupMenu()
{
    TMapObject::BuildPopupMenu();
    if (Project == nullptr)
        return;
    if (TPopupMenuItem* item = Project->GetPopupMenu().FindContaining("Properties..."))
        item->Caption = SensorPropertiesItem;
}

void TSensor::OnPopupCommand(const TPopupMenuItem& item)
{
    if (PlatformKind == PlatformLayout::Point && item.Caption.find(DeleteItem) != std::string::npos &&
        Project != nullptr) {
        const TMapObject* platform = Platform != nullptr ? Platform->AsMapObject() : nullptr;
        int sameKind = 0;
        for (const TMapObject* object : MapObjectList().Items()) {
            const auto* sensor = dynamic_cast<const TSensor*>(object);
            if (sensor != nullptr && platform != nullptr && sensor->Platform == Platform &&
                sensor->SensorKind == SensorKind)
                ++sameKind;
        }
        if (sameKind < 2) {
            Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 0, this);
            return;
        }
    }
    TMapObject::OnPopupCommand(item);
}

void TSensor::ShowPropertiesDialog(bool flag)
{
    if (!flag && !PointerToolOn())
        return;
    if (PlatformKind != PlatformLayout::Point) {
        if (TMapObject* carrier = GetCarrier())
            carrier->EditProperties(this, flag);
        return;
    }
    TBusy busy(*this);
    DialogOpen = true;
    // The form of the sensor's kind: every point sensor opens its own from the same frame.
    CurrentDialogService().Execute(KindFormName(Kind), *this, flag);
    DialogOpen = false;
}

void TSensor::EditProperties(void* caller, bool flag)
{
    if (caller == this || (caller != nullptr && caller == GetCarrier()))
        ShowPropertiesDialog(flag);
}

void TSensor::UpdateInfoPanel(TPoint point)
{
    if (TMapObject* carrier = GetCarrier())
        carrier->UpdateInfoPanel(point);
}

void TSensor::NotifyDataChanged()
{
    MarkChanged(NewData, false);
    RefreshInfoPanel();
}

void TSensor::RefreshInfoPanel()
{
    ShellView& view = CurrentShellView();
    if (view.InfoPanelVisible() &&
        (view.InfoPanelObject() == this ||
         (view.InfoPanelObject() != nullptr && view.InfoPanelObject() == GetCarrier())))
        view.UpdateInfo();
}

// ---- Changes and messages ---------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TSensor>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({ChangeCode::Selection, ChangeCode::EnabledSwitched, ChangeCode::Moved,
                TSensorPlatformInterface::HeightChanged, TSensorPlatformInterface::PathSettingsChanged,
                TSensorPlatformInterface::LocationsChanged, TSensorPlatformInterface::HeightUnitChanged});
    return heard;
}

void TSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMapObject::ObjectChanged(sender, code);
    if (sender == nullptr || Platform == nullptr || sender != Platform->AsMapObject())
        return;
    switch (code) {
    case ChangeCode::Selection: SetSelected(sender->Selected); break;
    case ChangeCode::EnabledSwitched: SetEnabled(sender->Enabled); break;
    case ChangeCode::Moved:
    case TSensorPlatformInterface::HeightChanged:
    case TSensorPlatformInterface::PathSettingsChanged:
    case TSensorPlatformInterface::LocationsChanged:
        if (TMapObject* carrier = GetCarrier())
            ScreenPosition = carrier->GetPosition();
        MarkChanged(code, true);
        break;
    case TSensorPlatformInterface::HeightUnitChanged:
        if (PlatformKind != PlatformLayout::Point) {
            if (TMapObject* carrier = GetCarrier())
                ScreenPosition = carrier->GetPosition();
            MarkChanged(code, true);
        }
        break;
    default: break;
    }
}

void TSensor::FollowFieldValidity(const TMapObject* sender, uint8_t code, TKind field)
{
    if (sender != nullptr && sender->Kind == field && code == ChangeCode::ValidSwitched && GivenMode == 1 &&
        !sender->IsValid())
        SetValid(false);
}

void TSensor::OnRunEvent(int event, int argument)
{
    TMapObject::OnRunEvent(event, argument);
    if (event == 0)
        RunMessagesShown.clear();
}

void TSensor::ReportChannelMessage(const std::string& text)
{
    const auto& state = Session().Project;
    const bool running = state.SimulationRunning || state.SimulationPaused;
    if (running && !RunMessagesShown.insert(text).second)
        return;
    CurrentPrompter().MessageBox(text, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
}

void TSensor::AppendErrorMessages(TStringList& list) const
{
    if (Enabled && ErrorCodes.Has(HeightError))
        list.AddObject(Name + ": measurement height is zero or negative.", this);
}

bool TSensor::SimulationBusyOrPaused()
{
    const auto& state = Session().Project;
    return state.SimulationRunning || state.SimulationPaused;
}

void TSensor::WriteSummary(TStringList& list) const
{
    list.Add(" " + GetDisplayName() + ": ", StateLineTag);
    if (Enabled && GivenMode == 1 && SimulationBusyOrPaused())
        list.Add(IndentText + ModelPendingText, NotEnabledLineTag);
    if (DataBus->Count() == 0) {
        list.Add(IndentText + "No data available", PlainLineTag);
        return;
    }
    if (!Enabled) {
        list.Add(IndentText + "Not enabled", NotEnabledLineTag);
        return;
    }
    auto* self = const_cast<TSensor*>(this);
    if (PlatformKind == PlatformLayout::Point && HeightChannel != nullptr)
        list.Add(IndentText + HeightChannel->Label + ": " + self->GetChannelTextDefault(HeightChannel) + "  (given)");
    for (int i = 1; i < DataBus->Count(); ++i) {
        TDataChannel* channel = DataBus->GetChannel(i);
        if (IsEnabledChannel(channel) || channel == HeightChannel)
            continue;
        if (GivenMode == 0 && channel->Mode != ChannelMode::Input && channel->Mode != ChannelMode::GivenOrCalculated)
            continue;
        if (self->IsValidChannel(channel))
            list.Add(IndentText + channel->Label + ": " + self->GetChannelTextDefault(channel) +
                     (channel->IsCalculated() ? "  (calculated)" : "  (given)"));
        else
            list.Add(IndentText + channel->Label + ": " + GetMissingValueText(channel));
    }
}

// ---- The atmosphere's fields ------------------------------------------------------------------------

TWindField* TSensor::GetWindField() const
{
    return Project != nullptr && Project->Atmosphere != nullptr ? Project->Atmosphere->WindField : nullptr;
}

TTemperatureField* TSensor::GetTemperatureField() const
{
    return Project != nullptr && Project->Atmosphere != nullptr ? Project->Atmosphere->TemperatureField : nullptr;
}

TPressureField* TSensor::GetPressureField() const
{
    return Project != nullptr && Project->Atmosphere != nullptr ? Project->Atmosphere->PressureField : nullptr;
}

TMOSurfaceLayerModel* TSensor::GetSurfaceLayerModel() const
{
    return Project != nullptr && Project->Atmosphere != nullptr ? Project->Atmosphere->SurfaceLayerModel : nullptr;
}

bool TSensor::IsWindFieldValid() const
{
    const TWindField* field = GetWindField();
    return field != nullptr && field->IsValid();
}

void TSensor::ReportInvalidChannel()
{
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
}
