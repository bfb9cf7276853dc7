/*
 * Reads a legacy stability record and hands its settings on in one structure. The constructor
 * reads the first part, FinishLegacyRead the part that depends on the file version, and
 * ResolveLinks then removes the height channel. GetStabilitySettings gives complete values only
 * after both reads.
 */
#include "sensors/TStabilitySensor.h"

#include "atmosphere/StabilityClasses.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TProjectStream.h"
#include "sensors/SensorKinds.h"

TStabilitySensor::TStabilitySensor(TProject* project, TLegacyStream& legacy) : TSensor(project, legacy)
{
    Kind = KindCode(TKind::StabilitySensor);
    SensorKind = SensorKindIndex::Stability;
    BaseName = "Stability Sensor";
    // The stream is sequential, so these reads must keep the file's order: the mode byte, three
    // choice bytes, then three doubles.
    legacy.ReadByte(StabilityMode);
    for (uint8_t& choice : Choices)
        legacy.ReadByte(choice);
    legacy.ReadDouble(StabilityValue);
    legacy.ReadDouble(FurtherValues[0]);
    legacy.ReadDouble(FurtherValues[1]);
    Deletable = true;
    // GetStabilitySettings reports this as StabilitySpecified.
    Loaded = 1;
    AddLoadedToProject();
}

void TStabilitySensor::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    // No end-of-object mark follows this class.
    if (version < 12) {
        // Files before version 12 do not hold these three fields, so nothing is read here; the
        // length ends up as 100000.
        RichardsonLimited = 0;
        ReferenceHeight = 0.0;
        bool clamped = false;
        MOLength = ReferenceHeight == 0.0 ? 100000.0 : MOLengthFromRichardson(StabilityValue, ReferenceHeight, clamped);
        return;
    }
    legacy.ReadByte(RichardsonLimited);
    legacy.ReadDouble(MOLength);
    legacy.ReadDouble(ReferenceHeight);
}

void TStabilitySensor::ResolveLinks()
{
    TSensor::ResolveLinks();
    // The stability channel becomes channel 0: this sensor has no height.
    if (DataBus->Count() > 1) {
        // Done after the base class has resolved its links. The pointer is cleared with the
        // deletion so that it does not keep referring to the removed channel. A bus with a single
        // channel is left alone.
        DataBus->DeleteChannelAt(0);
        HeightChannel = nullptr;
    }
}

TLegacyStabilitySettings TStabilitySensor::GetStabilitySettings() const
{
    TLegacyStabilitySettings settings;
    settings.StabilitySpecified = Loaded != 0;
    settings.RiClamped = RichardsonLimited != 0;
    settings.StabilityMode = StabilityMode;
    settings.ConditionsClass = Choices[0];
    settings.GeneralClass = Choices[1];
    settings.PGClass = Choices[2];
    settings.MOLength = MOLength;
    settings.ReservedValue = FurtherValues[0];
    settings.MixingHeight = FurtherValues[1];
    settings.RichardsonNumber = StabilityValue;
    settings.RichardsonHeight = ReferenceHeight;
    return settings;
}
