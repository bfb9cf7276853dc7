/*
 * Creates, copies, loads and saves a flux sensor whose five own values pass through unchanged. The
 * class number is shared: it sits in the session's project state, goes out with each sensor
 * written and is overwritten by each one read, so the last sensor loaded decides it. Project files
 * find values by field key, so Write and the stream constructor must agree on keys 0 to 5, while
 * the legacy constructor depends on read order alone.
 */
#include "sensors/TPSFluxSensor.h"

#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& ScalarFluxClassValue()
{
    return Session().Project.KindStates.Of<TKindNumber<TPSFluxSensor, -1>>().Value;
}

} // namespace

void TPSFluxSensor::SetIdentity()
{
    Kind = KindCode(TKind::PSFluxSensor);
    SensorKind = SensorKindIndex::ScalarFlux;
    BaseName = "Scalar Flux Sensor";
}

TPSFluxSensor::TPSFluxSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TSensor(project, platform, mode)
{
    // Must run before the naming, because UniqueObjectName builds on the BaseName set here.
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
}

TPSFluxSensor::TPSFluxSensor(const TPSFluxSensor& source)
    : TSensor(source), SettingA(source.SettingA), SettingB(source.SettingB), SettingC(source.SettingC),
      ValueA(source.ValueA), ValueB(source.ValueB)
{
    Name = UniqueObjectName(BaseName);
    AddToProject(false);
}

TPSFluxSensor::TPSFluxSensor(TProject* project, TLegacyStream& legacy) : TSensor(project, legacy)
{
    SetIdentity();
    // Legacy fields carry no keys: dropping or moving one read shifts all that follow.
    legacy.ReadInt32(ScalarFluxClassValue());
    legacy.ReadByte(SettingA);
    legacy.ReadByte(SettingB);
    legacy.ReadByte(SettingC);
    legacy.ReadDouble(ValueA);
    legacy.ReadDouble(ValueB);
    AddLoadedToProject();
}

TPSFluxSensor::TPSFluxSensor(TProject* project, TProjectStream& stream) : TSensor(project, stream)
{
    SetIdentity();
    stream.SetClassID(TPSFluxSensor::ClassID);
    stream.ReadInt32Default(0, ScalarFluxClassValue(), -1);
    // The fallbacks 4, 2, 1 and 0.0 repeat the member initializers in the header; keep the two in
    // step.
    stream.ReadByteDefault(1, SettingA, 4);
    stream.ReadByteDefault(2, SettingB, 2);
    stream.ReadByteDefault(3, SettingC, 1);
    stream.ReadDoubleDefault(4, ValueA, 0.0);
    stream.ReadDoubleDefault(5, ValueB, 0.0);
    AddLoadedToProject();
}

TMapObject* TPSFluxSensor::Clone() const
{
    return new TPSFluxSensor(*this);
}

void TPSFluxSensor::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    // Selected after the base class has written its part, so that keys 0 to 5 land in this class's
    // block.
    stream.SetClassID(TPSFluxSensor::ClassID);
    stream.WriteInt32(0, ScalarFluxClassValue());
    stream.WriteByte(1, SettingA);
    stream.WriteByte(2, SettingB);
    stream.WriteByte(3, SettingC);
    stream.WriteDouble(4, ValueA);
    stream.WriteDouble(5, ValueB);
}

std::string TPSFluxSensor::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    // Height and enabled are the channels answered here; null or another channel is reported and
    // gives empty text.
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::GetChannelText(channel, requester);
    ReportInvalidChannel();
    return {};
}

std::string TPSFluxSensor::GetChannelTextDefault(TDataChannel* channel)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::GetChannelTextDefault(channel);
    ReportInvalidChannel();
    return {};
}

void TPSFluxSensor::AppendWarningMessages(TStringList& list) const
{
    TSensor::AppendWarningMessages(list);
    if (Enabled && GivenMode == 0 && WarningCodes.Has(ZeroFluxWarning))
        list.AddObject(Name + ": given scalar flux is zero.", this);
}
