/*
 * Brings a surface-layer model read from a project file into the present arrangement of channels,
 * data sources and sensor lists. FinishLoading does this once, in numbered steps whose order
 * matters: the channel set is settled first, the stability sensor and anemometer are absorbed
 * next, and the ratios are derived from the values gathered by then. An anemometer that carried u*
 * goes to TakeOverFrictionVelocityAnemometer, which moves its channels and requests its deletion.
 * Both methods work on DataBus and on the Channels links into it, which LinkChannels has to
 * rebuild after the bus changes.
 */
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TMOSurfaceLayerModelDetail.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerRelations.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TAtmosphereParts.h"
#include "atmosphere/TProfileResults.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TGroundSurface.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace SurfaceLayerModelDetail;

// ---- Conversion of a model read from an old project file --------------------------------------------

void TMOSurfaceLayerModel::TakeOverFrictionVelocityAnemometer(TMapObject* anemometer,
                                                              const TFrictionVelocityReadout& legacy)
{
    UStar = legacy.GetLegacyFrictionVelocity();
    Direction = legacy.GetApparentDirection();
    TDataBus& bus = anemometer->GetDataBus();
    // Frees slot 0 of the model's own bus, so that channel 1 of the anemometer can become the
    // model's u* channel.
    DataBus->DeleteChannelAt(0);
    if (TDataChannel* uStarChannel = bus.GetChannel(1))
        uStarChannel->SetOwner(this, 0);
    // The new speed channel fills position 1 again, which keeps the direction channel at position
    // 2, where the vane step below looks for it.
    bus.InsertChannel(ChannelMode::GivenOrCalculated, "Wind Speed (" + legacy.GetSpeedUnitName() + ")", true, 1);
    // FinishLoading has set the Channels entries to null, so they must be linked again before the
    // u* label can be set.
    LinkChannels();
    if (TDataChannel* channel = Channels[UStarChannelIndex])
        channel->SetLabel("U* (" + SpeedUnitName(UStarUnits) + ")");
    SetUStarSource(SourceCode(TUStarSource::Given));
    if (TMapObject* vane = NewWindVaneBeside(anemometer, Direction)) {
        // A channel labelled "Enabled" at position 2 is not the direction and stays where it is.
        // If no vane was made, no channel moves and DirectionSensors gains no entry.
        if (TDataChannel* direction = bus.GetChannel(2); direction != nullptr && direction->Label != "Enabled")
            direction->SetOwner(vane, 1);
        DirectionSensors.push_back(vane);
    }
    // This comes last because legacy refers to the same object as anemometer, and its channels
    // need their new owners first.
    anemometer->RequestDeletion(true);
}

void TMOSurfaceLayerModel::FinishLoading()
{
    // A second call must not convert the channels or add the sensors to the lists again.
    if (SetUpDone)
        return;
    constexpr int ChannelLayoutVersion = 26;
    // A model without a project counts as version 26 and so takes the ConvertLegacyChannels branch
    // below; version 25 would rebuild the set instead.
    const int version = Project != nullptr ? Project->Version : ChannelLayoutVersion;
    // 1. Channels: the current set (its stability channel comes from step 4), or the old set rearranged.
    if (version < ChannelLayoutVersion) {
        DataBus->Clear();
        DefineChannels();
        // Step 4 puts its own stability channel at this index, so the one just defined is removed
        // to avoid a duplicate.
        DataBus->DeleteChannelAt(StabilityChannelIndex);
    } else {
        ConvertLegacyChannels();
    }
    // These links may point to channels deleted above, so they are dropped until LinkChannels
    // runs.
    Channels.fill(nullptr);
    // 2. Beside the atmosphere's icon.
    if (Project != nullptr && Project->Atmosphere != nullptr) {
        Position = TPoint{Project->Atmosphere->Position.x + 35, Project->Atmosphere->Position.y};
        ExactPosition = TDoublePoint{static_cast<double>(Position.x), static_cast<double>(Position.y)};
    }
    // 3. The sources of the old layout.
    ZoSource = StabilitySource = SourceCode(TStabilitySource::Given);
    DirectionSource = SourceCode(TDirectionSource::Sensors);
    UStarChannelComputed = 1;
    StabilityChannelComputed = 0;
    DirectionChannelComputed = 1;
    // 4. The stability: taken over from the old stability sensor, else a stability input channel.
    TMapObject* stabilitySensor = FindMapObjectOfKind(TKind::StabilitySensor);
    const auto* settings = dynamic_cast<const TLegacyStabilityReadout*>(stabilitySensor);
    // An object of the right kind that lacks the settings interface is left alone, and the model
    // gets a new input channel instead.
    if (stabilitySensor != nullptr && settings != nullptr) {
        const TLegacyStabilitySettings taken = settings->GetStabilitySettings();
        StabilitySpecified = taken.StabilitySpecified;
        RiClamped = taken.RiClamped;
        StabilityMode = taken.StabilityMode;
        ConditionsClass = taken.ConditionsClass;
        GeneralClass = taken.GeneralClass;
        PGClass = taken.PGClass;
        MOLength = taken.MOLength;
        ReservedValue21 = taken.ReservedValue;
        MixingHeight = taken.MixingHeight;
        RichardsonNumber = taken.RichardsonNumber;
        RichardsonHeight = taken.RichardsonHeight;
        StabilityChannelComputed = stabilitySensor->GivenMode;
        if (TDataChannel* channel = stabilitySensor->GetDataBus().GetChannel(0))
            channel->SetOwner(this, StabilityChannelIndex);
        stabilitySensor->RequestDeletion(true);
    } else {
        DataBus->InsertChannel(ChannelMode::Input, StabilityChannelLabel(StabilityMode),
                               StabilityChannelNumeric(StabilityMode), StabilityChannelIndex);
    }
    // 5. Wind speed and direction from the first measured anemometer. One that carried u* on its speed
    // channel hands the value and the channel to the model, and its direction to a new wind vane.
    if (TMapObject* anemometer = FirstMeasuredAnemometer()) {
        const auto* legacy = dynamic_cast<const TFrictionVelocityReadout*>(anemometer);
        if (legacy != nullptr && legacy->IsFrictionVelocityMode())
            TakeOverFrictionVelocityAnemometer(anemometer, *legacy);
        else {
            LinkChannels();
            SetUStarSource(SourceCode(TUStarSource::SpeedSensor));
            UStarSensors.push_back(anemometer);
            DirectionSensors.push_back(anemometer);
        }
    }
    // 6. Statistics from the first wind statistics sensor.
    SigmaUSource = SigmaVSource = SigmaWSource = SourceCode(TSigmaSource::Ratios);
    if (const auto sensors = SourceSelection.StatisticsSensors(); !sensors.empty()) {
        TMapObject* sensor = sensors.front();
        std::vector<TMapObject*>* lists[] = {&SigmaUSensors, &SigmaVSensors, &SigmaWSensors};
        uint8_t* sourcesOf[] = {&SigmaUSource, &SigmaVSource, &SigmaWSource};
        uint8_t* computed[] = {&SigmaUChannelComputed, &SigmaVChannelComputed, &SigmaWChannelComputed};
        const auto* statistics = dynamic_cast<const TWindStatisticsReadout*>(sensor);
        // A sensor that gives sigma u and sigma w but not sigma v sets the sources to 1, 0, 1 and
        // the computed flags to 0, 1, 0, and joins only the u and w lists.
        for (int i = 0; i < 3; ++i) {
            const bool unknown = statistics == nullptr || statistics->IsComponentUnknown(i);
            if (!unknown)
                lists[i]->push_back(sensor);
            *sourcesOf[i] = unknown ? 0 : 1;
            *computed[i] = unknown ? 1 : 0;
        }
    }
    // 7. Ratios and T* from the stored statistics.
    if (UStar > 0.0) {
        // With u* = 0.5 and sigma u = 1.25 the ratio is 2.5.
        SigmaURatio = SigmaU / UStar;
        SigmaVRatio = SigmaV / UStar;
        SigmaWRatio = SigmaW / UStar;
        // The fixed reference temperature 293.15 K is 20 degrees Celsius. L = 0 would divide by
        // zero, so T* is set to 0 there.
        TStar = MOLength != 0.0 ? UStar * UStar * 293.15 / (VonKarmanGravity * MOLength) : 0.0;
    } else {
        SigmaURatio = DefaultSigmaURatio;
        SigmaVRatio = DefaultSigmaVRatio;
        SigmaWRatio = DefaultSigmaWRatio;
        TStar = 0.0;
    }
    SigmaWRatioNeutral = SigmaWRatio;
    // 8. and 9.
    ActiveParameterSource = UStarSource != TUStarSource::Given ? 1 : 0;
    // Links the channels as they now stand; when no anemometer was found, this is the only
    // LinkChannels call made here.
    LinkChannels();
    UpdateScreenPosition();
    SetUpDone = true;
}
