/*
 * Holds three normalised wind statistics, each either entered by the user or taken from the wind
 * field. SetRatio is the common way in for dialog setters, channel writes and the model's values;
 * it stores the ratio, rechecks all three and marks the change. Clock pass 32 fills the unknown
 * components at the sensor's location. The mode flags are shared with the data bus channels by
 * pointer, and GivenMode is derived from them. The crowding warning depends on the other sensors
 * of the kind, so it is recounted when one of them reports a relevant change.
 */
#include "sensors/TWindStatisticsSensor.h"

#include "atmosphere/SurfaceLayerSimilarity.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include <cmath>

namespace {

constexpr double SmallestRatio = 1e-8;
constexpr double LowSigmaRatio = 0.001;
constexpr double HighSigmaRatio = 20.0;
const std::array<std::string, 3> ChannelLabels{"SigmaU/u*", "SigmaV/u*", "SigmaW/u*"};
const std::array<std::string, 3> ComponentNames{"Sigma U", "Sigma V", "Sigma W"};

// Both limits count as in range: 0.001 and 20 raise no warning, 0.0005 and 25 do.
bool OutOfRange(double ratio)
{
    return ratio < LowSigmaRatio || ratio > HighSigmaRatio;
}

} // namespace

void TWindStatisticsSensor::SetIdentity()
{
    Kind = KindCode(TKind::WindStatisticsSensor);
    SensorKind = SensorKindIndex::WindStatistics;
    BaseName = "Wind Statistics Sensor";
    // Until a component is switched on its own, it carries the sensor's own join order.
    ComponentJoins.fill(JoinOrder());
}

TWindStatisticsSensor::TWindStatisticsSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TSensor(project, platform, mode)
{
    SetIdentity();
    GivenModeAllowed = true;
    GivenMode = mode;
    // Mode 0 makes all three components measured and valid; mode 1 makes them unknown, and not
    // valid until the wind field supplies values. GivenMode is set before ValidateRatios, which
    // reads it.
    ComponentValid.fill(mode == 0 ? 1 : 0);
    ComponentUnknown.fill(mode);
    Name = UniqueObjectName(BaseName);
    ValidateRatios();
    AddToProject(true);
    UpdateCrowdedWarning();
}

TWindStatisticsSensor::TWindStatisticsSensor(TProject* project, TLegacyStream& legacy) : TSensor(project, legacy)
{
    SetIdentity();
    // Old files are read strictly in sequence, so the unused integer and three further bytes must
    // be consumed before the ratios. They hold no separate modes, so every component is loaded as
    // measured.
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    legacy.Skip(3);
    for (double& ratio : Ratios)
        legacy.ReadDouble(ratio);
    ComponentValid.fill(1);
    ComponentUnknown.fill(0);
    GivenMode = 0;
    GivenModeAllowed = true;
    ValidateRatios();
    AddLoadedToProject();
}

TWindStatisticsSensor::TWindStatisticsSensor(TProject* project, TProjectStream& stream) : TSensor(project, stream)
{
    SetIdentity();
    stream.SetClassID(TWindStatisticsSensor::ClassID);
    stream.ReadStruct(0, ComponentValid);
    stream.ReadStruct(1, ComponentUnknown);
    // Flags are reduced to 0 or 1 because SetComponentUnknown compares them with exactly those
    // values; a stored 2 would never match and would count as a change.
    for (uint8_t& flag : ComponentUnknown)
        flag = flag != 0 ? 1 : 0;
    stream.ReadDouble(2, Ratios[0]);
    stream.ReadDouble(3, Ratios[1]);
    stream.ReadDouble(4, Ratios[2]);
    ValidateRatios();
    AddLoadedToProject();
}

void TWindStatisticsSensor::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    stream.SetClassID(TWindStatisticsSensor::ClassID);
    // Keys 0 to 4 must keep the meaning they have in the stream constructor: valid flags, unknown
    // flags, then the U, V and W ratios.
    stream.WriteStruct(0, ComponentValid);
    stream.WriteStruct(1, ComponentUnknown);
    stream.WriteDouble(2, Ratios[0]);
    stream.WriteDouble(3, Ratios[1]);
    stream.WriteDouble(4, Ratios[2]);
}

bool TWindStatisticsSensor::IsComponentUnknown(int component) const
{
    return component >= 0 && component < 3 && ComponentUnknown[static_cast<std::size_t>(component)] != 0;
}

// Switches one component between measured and unknown and brings the dependent state into line. An
// index outside 0 to 2 or an unchanged flag does nothing, so the join order moves only on a real
// switch.
void TWindStatisticsSensor::SetComponentUnknown(int component, bool unknown)
{
    if (component < 0 || component > 2)
        return;
    const auto i = static_cast<std::size_t>(component);
    const uint8_t flag = unknown ? 1 : 0;
    if (ComponentUnknown[i] == flag)
        return;
    ComponentUnknown[i] = flag;
    // A switched component takes a fresh serial, which places it after those that joined earlier.
    ComponentJoins[i] = ++Session().Project.JoinSerial;
    if (flag == 1)
        ComponentValid[i] = 0;
    // The sensor as a whole counts as calculated only when all three components are unknown: with
    // U and V unknown and W measured, GivenMode is 0. The base version is called by its qualified
    // name because this class's SetGivenMode calls back into this method.
    const bool allUnknown = ComponentUnknown[0] && ComponentUnknown[1] && ComponentUnknown[2];
    TMapObject::SetGivenMode(allUnknown ? 1 : 0);
    ApplyGivenModeTelling(&ComponentUnknown[i]);
    // The component and its new flag are recorded before the change is marked, so that a listener
    // can tell which one switched.
    CurrentChannelIndex = component;
    CurrentChannelMode = flag;
    MarkChanged(ComponentModeChanged, true);
    // ObjectChanged ignores messages from the sensor itself, so its own warning has to be
    // recounted here.
    UpdateCrowdedWarning();
}

void TWindStatisticsSensor::SetComponentValid(int component, bool valid)
{
    if (component < 0 || component > 2)
        return;
    const auto i = static_cast<std::size_t>(component);
    if (ComponentValid[i] == (valid ? 1 : 0))
        return;
    ComponentValid[i] = valid ? 1 : 0;
    CurrentChannelIndex = component;
    CurrentChannelMode = valid ? 1 : 0;
    MarkChanged(ComponentValidChanged, false);
}

// The index is not checked here: callers pass 0, 1 or 2, and WriteChannel turns away -1
// beforehand. The ratios are validated before the change is marked, so the codes are up to date
// when listeners look.
void TWindStatisticsSensor::SetRatio(int component, double ratio)
{
    const auto i = static_cast<std::size_t>(component);
    if (ratio == Ratios[i])
        return;
    Ratios[i] = ratio;
    ValidateRatios();
    CurrentChannelIndex = 103 + component;
    MarkChanged(StatisticChanged, false);
}

// Sets error and warning 19 from all three ratios, whether measured or unknown. The error replaces
// the warning: a ratio of 0.0005 gives only the warning, a ratio of 0 only the error. Validity
// follows the error while GivenMode is 0; otherwise it is left alone here.
void TWindStatisticsSensor::ValidateRatios()
{
    SetWarningCode(RatioCode, OutOfRange(Ratios[0]) || OutOfRange(Ratios[1]) || OutOfRange(Ratios[2]));
    if (Ratios[0] < SmallestRatio || Ratios[1] < SmallestRatio || Ratios[2] < SmallestRatio) {
        SetErrorCode(RatioCode, true);
        SetWarningCode(RatioCode, false);
    } else {
        SetErrorCode(RatioCode, false);
    }
    if (GivenMode == 0)
        SetValid(!ErrorCodes.Has(RatioCode));
}

double TWindStatisticsSensor::GetSigmaWRatioForStability(double moLength) const
{
    // The correction applies only to a negative length, which also keeps zero out of the division.
    // At a height of 10 with a length of -50 its argument is 3 * 10 / -50 = -0.6.
    if (moLength < 0.0)
        return Ratios[2] * NeutralSigmaWCorrection(3.0 * GetHeight() / moLength);
    return Ratios[2];
}

// Counts, for each component, the enabled sensors that measure it, and warns once any count
// reaches three. Two sensors measuring U and two others measuring V are not crowded; three
// measuring W are. Both lists are walked and each component's flag is tested, since one sensor can
// mix measured and unknown components.
void TWindStatisticsSensor::UpdateCrowdedWarning()
{
    bool crowded = false;
    const auto sensors = EnabledSensorsOfKind(TKind::WindStatisticsSensor, 0);
    const auto all1 = EnabledSensorsOfKind(TKind::WindStatisticsSensor, 1);
    for (int component = 0; component < 3; ++component) {
        int count = 0;
        for (const auto* list : {&sensors, &all1})
            for (const TMapObject* object : *list)
                if (const auto* sensor = dynamic_cast<const TWindStatisticsSensor*>(object);
                    sensor != nullptr && !sensor->IsComponentUnknown(component))
                    ++count;
        crowded = crowded || count >= 3;
    }
    SetWarningCode(CrowdedWarning, crowded);
}

uint64_t TWindStatisticsSensor::ComponentJoinOrder(int component) const
{
    return component >= 0 && component < 3 ? ComponentJoins[static_cast<std::size_t>(component)] : JoinOrder();
}

void TWindStatisticsSensor::SetEnabled(bool enabled)
{
    // This must come before the base call, while Enabled still holds the old state. Only switching
    // from off to on renews the serials, and U, V and W get increasing ones in that order.
    if (enabled && !Enabled)
        for (uint64_t& join : ComponentJoins)
            join = ++Session().Project.JoinSerial;
    TSensor::SetEnabled(enabled);
    UpdateCrowdedWarning();
}

// The argument is not used: each component flips its own flag. With U and V measured and W
// unknown, the result is U and V unknown and W measured, and GivenMode follows from
// SetComponentUnknown.
void TWindStatisticsSensor::SetGivenMode(uint8_t)
{
    for (int component = 0; component < 3; ++component)
        SetComponentUnknown(component, !IsComponentUnknown(component));
}

// The order fixes the channel indexes: height 0, the ratios 1 to 3, then the enabled channel.
// ResolveLinks and GetValueAt rely on these numbers. Each ratio channel receives the address of
// its component's flag, so the two share one mode.
void TWindStatisticsSensor::DefineChannels()
{
    DefineHeightChannel();
    for (std::size_t i = 0; i < 3; ++i)
        RatioChannels[i] =
            DataBus->AddChannel(ChannelMode::GivenOrCalculated, ChannelLabels[i], true, &ComponentUnknown[i]);
    DefineEnabledChannel();
}

void TWindStatisticsSensor::ResolveLinks()
{
    TSensor::ResolveLinks();
    for (std::size_t i = 0; i < 3; ++i) {
        RatioChannels[i] = DataBus->GetChannel(static_cast<int>(i) + 1);
        // If the enabled channel sits where a ratio channel is expected, the link is left null,
        // and so it is not mistaken for a ratio. The flag address points into this object and
        // therefore has to be set again after loading.
        if (RatioChannels[i] != nullptr && !IsEnabledChannel(RatioChannels[i])) {
            RatioChannels[i]->SetMode(this, ChannelMode::GivenOrCalculated);
            RatioChannels[i]->SetGivenFlag(&ComponentUnknown[i]);
        } else {
            RatioChannels[i] = nullptr;
        }
    }
}

int TWindStatisticsSensor::ComponentOf(const TDataChannel* channel) const
{
    for (int i = 0; i < 3; ++i)
        if (channel != nullptr && channel == RatioChannels[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

void TWindStatisticsSensor::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    if (pass == 32) {
        const TWindField* field = GetWindField();
        for (int component = 0; component < 3; ++component) {
            if (!IsComponentUnknown(component))
                continue;
            // Validity follows the wind field even when the checks below stop a new ratio from
            // being set; in that case the last ratio stays.
            SetComponentValid(component, IsWindFieldValid());
            const TSensorLocation* location = FirstLocation();
            const double uStar = field != nullptr ? field->GetUStarInUnits() : 0.0;
            // The negated test rejects a zero, negative or NaN friction velocity before it is used
            // as divisor. With sigma U 0.75 and u* 0.3 the ratio becomes 2.5.
            if (field == nullptr || PlatformKind != PlatformLayout::Point || !IsValid() || location == nullptr ||
                !(uStar > 0.0))
                continue;
            const double sigma = component == 0 ? field->GetSigmaUAt(*location)
                : component == 1                ? field->GetSigmaVAt(*location)
                                                : field->GetSigmaWAt(*location);
            SetRatio(component, sigma / uStar);
        }
    }
    if (pass == 6)
        RefreshInfoPanel();
}

void TWindStatisticsSensor::AppendErrorMessages(TStringList& list) const
{
    TSensor::AppendErrorMessages(list);
    if (!ErrorCodes.Has(RatioCode))
        return;
    // Each comparison adds 0 or 1, giving the number of ratios that are too low. Two or more share
    // a general message; with exactly one, U and V are tested and W is what remains. This relies
    // on ValidateRatios having kept the code in step with the ratios.
    const int low = (Ratios[0] < SmallestRatio) + (Ratios[1] < SmallestRatio) + (Ratios[2] < SmallestRatio);
    if (low >= 2)
        list.AddObject(Name + ": invalid wind statistic specified.", this);
    else if (Ratios[0] < SmallestRatio)
        list.AddObject(Name + ": invalid Sigma U specified.", this);
    else if (Ratios[1] < SmallestRatio)
        list.AddObject(Name + ": invalid Sigma V specified.", this);
    else
        list.AddObject(Name + ": invalid Sigma W specified.", this);
}

void TWindStatisticsSensor::AppendWarningMessages(TStringList& list) const
{
    TSensor::AppendWarningMessages(list);
    if (!WarningCodes.Has(RatioCode))
        return;
    // Names the component in the same way as the error messages. ValidateRatios clears this code
    // whenever the error is set, so the two messages about the ratios don't appear together.
    const int out = OutOfRange(Ratios[0]) + OutOfRange(Ratios[1]) + OutOfRange(Ratios[2]);
    if (out >= 2)
        list.AddObject(Name + ": unrealistic wind statistics specified.", this);
    else if (OutOfRange(Ratios[0]))
        list.AddObject(Name + ": specified Sigma U is unlikely to be valid.", this);
    else if (OutOfRange(Ratios[1]))
        list.AddObject(Name + ": specified Sigma V is unlikely to be valid.", this);
    else
        list.AddObject(Name + ": specified Sigma W is unlikely to be valid.", this);
}

template <> TChangeInterest HeardChangesOf<TWindStatisticsSensor>()
{
    // Codes that ObjectChanged acts on belong in this list as well, in addition to those the base
    // sensor hears.
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched,
                TWindStatisticsSensor::ComponentModeChanged, ChangeCode::ModelCalculated});
    return heard;
}

void TWindStatisticsSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    if (sender->Kind == TKind::WindStatisticsSensor &&
        (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
         code == ComponentModeChanged))
        UpdateCrowdedWarning();
    // When all components are unknown, the surface layer model's finished calculation is passed on
    // as this sensor's own change, so that its listeners learn of the new values.
    if (GivenMode == 1 && Project != nullptr && Project->Atmosphere != nullptr && code == ChangeCode::ModelCalculated &&
        sender == static_cast<const TMapObject*>(GetSurfaceLayerModel()))
        MarkChanged(ChangeCode::ModelCalculated, false);
}

void TWindStatisticsSensor::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool, int tag)
{
    if (!HasChannels(other))
        return;
    bool first = true;
    // Counting starts at 1 because index 0 is the height channel.
    for (int i = 1; i < DataBus->Count(); ++i) {
        TDataChannel* channel = DataBus->GetChannel(i);
        if (channel->IsConnectedToObject(other))
            continue;
        if (!first && channel->IsCalculated())
            continue;
        owner.Add(channel->Label, channel, tag);
        first = false;
    }
}

bool TWindStatisticsSensor::HasChannels(TMapObject*) const
{
    return !(ComponentUnknown[0] && ComponentUnknown[1] && ComponentUnknown[2]);
}

bool TWindStatisticsSensor::IsValidChannel(TDataChannel*) const
{
    return true;
}

bool TWindStatisticsSensor::WriteChannel(TDataChannel* channel, const std::string& value)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::WriteChannel(channel, value);
    const int component = ComponentOf(channel);
    if (component < 0) {
        ReportInvalidChannel();
        return false;
    }
    const auto number = ParseNumber(value);
    if (!number)
        return false;
    SetRatio(component, *number);
    // The number is stored even when it is rejected: writing 0 sets error 19 and returns false.
    // The code covers all three ratios, so an invalid U also makes a good write to V return false.
    return !ErrorCodes.Has(RatioCode);
}

std::string TWindStatisticsSensor::ChannelText(TDataChannel* channel, bool display)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return display ? TSensor::GetChannelTextDefault(channel) : TSensor::GetChannelText(channel, nullptr);
    const int component = ComponentOf(channel);
    if (component < 0) {
        ReportInvalidChannel();
        return MissingValueText;
    }
    const double ratio = Ratios[static_cast<std::size_t>(component)];
    // Display text uses the general value format, while other readers get 15 significant digits.
    return display ? FormatValue(ratio) : FormatSignificant(15, ratio);
}

std::string TWindStatisticsSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelText(channel, false);
}

std::string TWindStatisticsSensor::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelText(channel, true);
}

// Computes a channel's value at platform position j, k straight from the wind field, without using
// the stored ratios or the component modes. The result is -9999.0 when the index is outside 0 to
// 3, the field is not valid, there is no location or u* is not positive.
double TWindStatisticsSensor::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TWindField* field = GetWindField();
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    if (channelIndex < 1 || channelIndex > 3 || !IsWindFieldValid() || location == nullptr)
        return -9999.0;
    const double uStar = field->GetUStarInUnits();
    if (!(uStar > 0.0))
        return -9999.0;
    const double sigma = channelIndex == 1 ? field->GetSigmaUAt(*location)
        : channelIndex == 2                ? field->GetSigmaVAt(*location)
                                           : field->GetSigmaWAt(*location);
    return sigma / uStar;
}
