/*
 * Turns the wind and temperature statistics of a three-axis sonic head into surface-layer
 * parameters and publishes both as numbered data channels. With GivenMode 0 the statistics arrive
 * through WriteChannel and Calculate derives the parameters on clock pass 4; with GivenMode 1 on a
 * point platform, Estimate fills them from the wind and temperature fields on pass 32. Both routes
 * leave their results in Calculator.S, from which labels, texts, codes and the report are drawn.
 * Channels caches the bus channels by number, and ChannelIndex maps a channel back to that number,
 * so CacheChannels has to run before anything that labels or looks up a channel. GetValueAt takes
 * another path and samples the fields at a grid location for most channel numbers.
 */
#include "sensors/TSonicAnemometer.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TSurfaceLayerState.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Accepted range of the three sigma/u* ratios of given statistics. The limits themselves still
// pass: a sigma of 0.45 over a u* of 0.3 gives 1.5 and is fine, while a ratio of 25 raises the
// wind warning.
constexpr double LowRatio = 0.001;
constexpr double HighRatio = 20.0;
// Compared directly with Calculator.S.MeanT, without a unit conversion, so these limits are in the
// unit in which the statistics are kept (C).
constexpr double LowestTemperature = -80.0;
constexpr double HighestTemperature = 70.0;

// A mast with a head ring carrying three pairs of transducers on slanted arms, one pair drawn apart
// vertically: the shape of a three-axis sonic head as a user knows it.
QImage DrawSonicAnemometerPicture()
{
    QImage image(18, 15, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without this fill the area around the head would show
    // garbage instead of the icon's ground colour.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(9, 6, 9, 14);   // mast
    p.drawLine(4, 6, 14, 6);   // head ring, seen edge on
    p.drawLine(4, 6, 2, 1);    // arms up to the upper transducers
    p.drawLine(14, 6, 16, 1);
    p.drawLine(9, 6, 9, 2);
    // Without a pen each rectangle covers exactly 3 by 2 pixels. An outline would widen it by one,
    // and the rightmost one, at x 15 to 17, already touches the edge of the 18 pixel wide image.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    for (const int x : {1, 8, 15}) // the upper transducers
        p.drawRect(x, 0, 3, 2);
    p.setBrush(QColor(0, 0, 255));
    for (const int x : {3, 13}) // the lower transducers, below the ring
        p.drawRect(x, 7, 3, 2);
    return image;
}

} // namespace

const QImage& TSonicAnemometer::ClassPicture()
{
    // Drawn at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QImage picture = DrawSonicAnemometerPicture();
    return picture;
}

void TSonicAnemometer::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    // A sensor without a project has no map colour to take, so a fixed light yellow stands in.
    const QColor ground = Project != nullptr ? Project->MapColor : QColor(255, 255, 208);
    // The composition mode is changed below, and the caller's painter must get its own state back.
    // SourceOver lets the ground show through the transparent pixels of the picture.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), ground);
    painter->drawImage(rect.left, rect.top + 3, ClassPicture());
    painter->restore();
}

// Shared by both constructors. In the one for new sensors it has to come before UniqueObjectName,
// which builds the name from BaseName.
void TSonicAnemometer::SetIdentity()
{
    Kind = KindCode(TKind::SonicAnemometer);
    SensorKind = SensorKindIndex::SonicAnemometer;
    BaseName = "Sonic Anemometer";
}

TSonicAnemometer::TSonicAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TSensor(project, platform, mode)
{
    SetIdentity();
    GivenModeAllowed = true;
    // Assigned directly rather than through SetGivenMode, so that neither the seeding from the
    // model nor the relabelling done there runs during construction.
    GivenMode = mode;
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
    Valid = false;
}

TSonicAnemometer::TSonicAnemometer(TProject* project, TProjectStream& stream) : TSensor(project, stream)
{
    SetIdentity();
    // The base class has read its own fields by now; the numbers 0 to 9 below belong to this class
    // ID and must stay in step with Write.
    stream.SetClassID(TSonicAnemometer::ClassID);
    uint8_t byte = 0;
    stream.ReadBool(0, VerticalRotation);
    stream.ReadBool(1, ReversedU);
    stream.ReadBool(2, ReversedV);
    stream.ReadBool(3, ReversedW);
    // Fields 4 and 5, the speed and temperature units, are read but not used; fixed values are set
    // further down.
    stream.ReadByte(4, byte);
    stream.ReadByte(5, byte);
    // The variable still holds whatever the two reads before left in it, so the angle unit is
    // taken only when this read succeeds. A code beyond the list of names falls back to 0, which
    // keeps the later name lookup in range.
    if (stream.ReadByte(6, byte))
        AngleUnits = byte < AngleUnitNames.size() ? static_cast<int8_t>(byte) : 0;
    stream.ReadByte(7, ReservedUnits);
    stream.ReadDouble(8, DirectionOffset);
    stream.ReadByte(9, OutputCoordinates);
    // The calculator reads its part after the sensor's ten fields, just as Write stores it last,
    // and receives this sensor as its owner.
    Calculator = TSonicCalculator(this, stream);
    // The statistics are always kept in m/s and C, whatever units the file names.
    SpeedUnits = 2;
    TemperatureUnits = 0;
    AddLoadedToProject();
}

// Every field number here has its counterpart in the loading constructor. Changing the number or
// meaning of one breaks the reading of saved projects unless both sides change together.
void TSonicAnemometer::Write(TProjectStream& stream) const
{
    TSensor::Write(stream);
    stream.SetClassID(TSonicAnemometer::ClassID);
    stream.WriteBool(0, VerticalRotation);
    stream.WriteBool(1, ReversedU);
    stream.WriteBool(2, ReversedV);
    stream.WriteBool(3, ReversedW);
    stream.WriteByte(4, static_cast<uint8_t>(SpeedUnits));
    stream.WriteByte(5, static_cast<uint8_t>(TemperatureUnits));
    stream.WriteByte(6, static_cast<uint8_t>(AngleUnits));
    stream.WriteByte(7, ReservedUnits);
    stream.WriteDouble(8, DirectionOffset);
    stream.WriteByte(9, OutputCoordinates);
    Calculator.Write(stream);
}

// Calculator.S keeps directions in degrees while this method answers in radians: 90 becomes about
// 1.571. DirectionOffset goes the other way, being radians in the sensor and degrees in
// Calculator.S.
double TSonicAnemometer::GetWindDirection() const
{
    return DegToRad(Calculator.S.WindDirection);
}

// ---- Units and labels ---------------------------------------------------------------------------------

std::string TSonicAnemometer::SpeedUnitName() const
{
    return std::string(UnitName(SpeedUnitNames, SpeedUnits));
}

std::string TSonicAnemometer::TemperatureUnitName() const
{
    return std::string(UnitName(TemperatureUnitNames, TemperatureUnits));
}

std::string TSonicAnemometer::AngleUnitName() const
{
    return std::string(UnitName(AngleUnitNames, AngleUnits));
}

// Rebuilds the labels of channels 1 to 28 from the current units and product format. The position
// in the list is the channel number, hence the empty entry at 0. Call it after CacheChannels,
// since empty slots are passed over, and after any change of unit, mode or raw-product flag.
void TSonicAnemometer::SonicChannelName()
{
    const std::string us = SpeedUnitName(), ut = TemperatureUnitName(), ua = AngleUnitName();
    // Given statistics are labelled in the format they are entered in, estimated ones in the
    // format they are put out in. With m/s, channel 5 reads "<u*u> ((m/s)^2)" for raw products and
    // "<u'2> ((m/s)^2)" for covariances.
    const bool raw = GivenMode == 0 ? Calculator.S.InputRawProducts : Calculator.S.OutputRawProducts;
    // A blank between the temperature and the speed unit: "C m/s", not "Cm/s", which reads as a speed.
    const std::string sq = " ((" + us + ")^2)", ts = " (" + ut + " " + us + ")";
    const std::array<std::string, 29> labels{"",
                                             "<u> (" + us + ")",
                                             "<v> (" + us + ")",
                                             "<w> (" + us + ")",
                                             "<T> (" + ut + ")",
                                             (raw ? "<u*u>" : "<u'2>") + sq,
                                             (raw ? "<u*v>" : "<u'v'>") + sq,
                                             (raw ? "<u*w>" : "<u'w'>") + sq,
                                             (raw ? "<v*v>" : "<v'2>") + sq,
                                             (raw ? "<v*w>" : "<v'w'>") + sq,
                                             (raw ? "<w*w>" : "<w'2>") + sq,
                                             (raw ? "<u*T>" : "<u'T'>") + ts,
                                             (raw ? "<v*T>" : "<v'T'>") + ts,
                                             (raw ? "<w*T>" : "<w'T'>") + ts,
                                             std::string(raw ? "<T*T>" : "<T'2>") + " ((" + ut + ")^2)",
                                             "Wind Speed (" + us + ")",
                                             "Wind Direction (" + ua + ")",
                                             "U* (" + us + ")",
                                             "T* (" + ut + ")",
                                             "L (m)",
                                             "Zo (m)",
                                             "SigmaU (" + us + ")",
                                             "SigmaV (" + us + ")",
                                             "SigmaW (" + us + ")",
                                             "SigmaU / U*",
                                             "SigmaV / U*",
                                             "SigmaW / U*",
                                             "Zenith Angle (degrees)",
                                             "Heat Flux (W/m^2)"};
    // SetLabel is called only for a label that really differs, so a repeated call with nothing
    // changed leaves the channels alone.
    for (std::size_t i = 1; i < labels.size(); ++i)
        if (Channels[i] != nullptr && Channels[i]->Label != labels[i])
            Channels[i]->SetLabel(labels[i]);
}

// Fills the slots by bus number. Slot 0 stays null, and so does a slot whose number turns out to
// hold the enabled channel, which would otherwise be read and written as a statistic.
void TSonicAnemometer::CacheChannels()
{
    Channels.fill(nullptr);
    for (int i = 1; i <= StatisticChannels + ParameterChannels; ++i) {
        TDataChannel* channel = DataBus->GetChannel(i);
        Channels[static_cast<std::size_t>(i)] = IsEnabledChannel(channel) ? nullptr : channel;
    }
}

int TSonicAnemometer::ChannelIndex(const TDataChannel* channel) const
{
    // Needed because Channels holds nulls: without this test a null channel would match the first
    // empty slot and pass for a real one. The result is -1 also for the height channel, the
    // enabled channel and channels of other objects.
    if (channel == nullptr)
        return -1;
    for (std::size_t i = 1; i < Channels.size(); ++i)
        if (Channels[i] == channel)
            return static_cast<int>(i);
    return -1;
}

// The order of these calls sets the bus numbers on which everything else relies: height first,
// then the statistics from 1, then the parameters, with the enabled channel last. The channels
// start with empty labels, which is why caching and labelling close the method.
void TSonicAnemometer::DefineChannels()
{
    DefineHeightChannel();
    for (int i = 1; i <= StatisticChannels; ++i)
        DataBus->AddChannel(ChannelMode::GivenOrCalculated, "", true);
    for (int i = 1; i <= ParameterChannels; ++i)
        DataBus->AddChannel(ChannelMode::Output, "", true);
    DefineEnabledChannel();
    CacheChannels();
    SonicChannelName();
}

// The loading constructor does not itself cache or label the channels, so both are done here once
// the base class has resolved its links.
void TSonicAnemometer::ResolveLinks()
{
    TSensor::ResolveLinks();
    CacheChannels();
    SonicChannelName();
}

// Cache and labels are renewed first so that the base class's reset already works with the current
// channels.
void TSonicAnemometer::OnResetRequest()
{
    CacheChannels();
    SonicChannelName();
    TSensor::OnResetRequest();
}

// ---- Settings -----------------------------------------------------------------------------------------

void TSonicAnemometer::SetSetting(bool& field, bool on)
{
    if (field == on)
        return;
    // The parameters were computed with the old setting, so the sensor turns invalid until it is
    // computed again. This happens before MarkChanged, so whoever reacts to the notice already
    // finds it invalid.
    field = on;
    SetValid(false);
    MarkChanged(SettingChanged, false);
}

void TSonicAnemometer::SetVerticalRotation(bool on)
{
    SetSetting(VerticalRotation, on);
}

void TSonicAnemometer::SetOutputCoordinates(uint8_t value)
{
    if (value == OutputCoordinates)
        return;
    OutputCoordinates = value;
    // On a point platform the statistics are estimated again at once, so they follow the newly
    // chosen coordinates; 0 asks for geographic ones, and the report names 1 wind-following. The
    // sensor still becomes invalid until its next computation.
    if (PlatformKind == PlatformLayout::Point)
        Estimate(value == 0);
    SetValid(false);
    MarkChanged(SettingChanged, false);
}

void TSonicAnemometer::SetAngleUnits(int8_t units)
{
    // The range test protects the name lookup: a negative code or one past the list is ignored.
    // Validity is left alone, because only the way the direction is shown changes; ChannelValue
    // converts it on each reading.
    if (units == AngleUnits || units < 0 || units >= static_cast<int8_t>(AngleUnitNames.size()))
        return;
    AngleUnits = units;
    SonicChannelName();
    MarkChanged(AngleUnitChanged, false);
}

void TSonicAnemometer::SetSpeedUnits(int8_t units)
{
    if (units == SpeedUnits || units < 0 || units >= static_cast<int8_t>(SpeedUnitNames.size()))
        return;
    SpeedUnits = units;
    // Relabelled before the notice goes out, so that a listener which reads the labels finds the
    // new unit. The same order holds for the angle and temperature units.
    SonicChannelName();
    MarkChanged(SpeedUnitChanged, false);
}

void TSonicAnemometer::SetTemperatureUnits(int8_t units)
{
    if (units == TemperatureUnits || units < 0 || units >= static_cast<int8_t>(TemperatureUnitNames.size()))
        return;
    TemperatureUnits = units;
    SonicChannelName();
    MarkChanged(TemperatureUnitChanged, false);
}

void TSonicAnemometer::SetDirectionOffset(double radians)
{
    if (radians == DirectionOffset)
        return;
    // Kept in radians; Calculate and Estimate each hand it to the calculator in degrees. An offset
    // of 0.1 arrives there as about 5.73.
    DirectionOffset = radians;
    SetValid(false);
    MarkChanged(DirectionOffsetChanged, false);
}

// Reacts to the calculator's change codes before passing every code on to the base class. A
// changed statistic makes the derived parameters stale, and a changed calculator setting can alter
// the raw-product flags on which the labels depend.
void TSonicAnemometer::NotifyChanged(uint8_t code, bool post)
{
    if (code == TSonicCalculator::StatisticChanged)
        SetValid(false);
    if (code == TSonicCalculator::SettingChanged)
        SonicChannelName();
    TSensor::NotifyChanged(code, post);
}

// ---- Computation --------------------------------------------------------------------------------------

void TSonicAnemometer::UpdateStatisticCodes()
{
    const TSonicStatistics& s = Calculator.S;
    // Reads the results of the last calculator run, so it has to follow ComputeSonicParameters or
    // Estimate. Both warnings concern given statistics only and are cleared with GivenMode 1.
    SetErrorCode(StatisticError, !s.Valid);
    const auto outside = [](double ratio) { return ratio < LowRatio || ratio > HighRatio; };
    const bool measured = GivenMode == 0;
    // The ratios are judged only when the statistics are valid; the temperature check below does
    // not wait for that.
    SetWarningCode(WindWarning,
                   measured && s.Valid && (outside(s.SigmaURatio) || outside(s.SigmaVRatio) || outside(s.SigmaWRatio)));
    // Raw input holds the mean of T*T, from which the squared mean must be taken: a mean of 20
    // with TT 400.25 gives a variance of 0.25, and TT 399 gives -1, which raises the warning.
    // Covariance input is the variance already. The small negative limit lets rounding errors
    // around zero pass.
    const double variance = s.InputRawProducts ? s.TT - s.MeanT * s.MeanT : s.TT;
    SetWarningCode(TemperatureWarning,
                   measured && (s.MeanT < LowestTemperature || s.MeanT > HighestTemperature || variance < -1e-10));
}

void TSonicAnemometer::Calculate()
{
    // Height and offset live in the sensor and can change between runs, so they are copied into
    // the calculator before each computation. The codes and the sensor's validity are then taken
    // from its result.
    Calculator.S.Z = GetHeight();
    Calculator.S.DirectionOffset = RadToDeg(DirectionOffset);
    Calculator.ComputeSonicParameters(VerticalRotation);
    UpdateStatisticCodes();
    SetValid(Calculator.S.Valid);
}

void TSonicAnemometer::Estimate(bool storeGeographic)
{
    const TWindField* wind = GetWindField();
    const TTemperatureField* temperature = GetTemperatureField();
    const TSensorLocation* location = FirstLocation();
    // Without a wind field or a location the earlier statistics stay as they are. No validity is
    // set in this method; that is left to the callers.
    if (wind == nullptr || location == nullptr)
        return;
    Calculator.S.Z = GetHeight();
    Calculator.S.DirectionOffset = RadToDeg(DirectionOffset);
    TSonicModelSample sample;
    sample.WindSpeed = wind->GetWindSpeedAt(*location);
    sample.Direction = wind->GetWindDirectionAt(*location);
    sample.UStar = wind->GetUStarInUnits();
    sample.TStar = wind->GetTStarInUnits();
    // Without a temperature field the mean temperature already held is fed back, so the estimate
    // does not alter it for want of a source.
    sample.Temperature = temperature != nullptr ? temperature->GetTemperatureAt(*location) : Calculator.S.MeanT;
    sample.MeanW = wind->GetWindComponentWAt(*location);
    sample.VarianceU = wind->GetUVarianceAt(*location);
    sample.VarianceV = wind->GetVVarianceAt(*location);
    sample.VarianceW = wind->GetWVarianceAt(*location);
    sample.CovarianceUW = wind->GetCovarianceUWAt(*location);
    sample.CovarianceVW = wind->GetCovarianceVWAt(*location);
    Calculator.EstimateSonicStatistics(sample, true, storeGeographic);
}

void TSonicAnemometer::OnClockEvent(float time, uint8_t pass)
{
    TSensor::OnClockEvent(time, pass);
    // Given statistics are evaluated on pass 4, estimates on pass 32. With GivenMode 1 on a
    // platform other than a point, nothing is computed here; values there come from GetValueAt for
    // each location.
    if (pass == 4 && GivenMode == 0) {
        Calculate();
    } else if (pass == 32 && GivenMode == 1 && PlatformKind == PlatformLayout::Point) {
        // Validity first follows the wind field, so an invalid field leaves the sensor invalid and
        // the old statistics untouched. After an estimate the calculator's own verdict replaces
        // it.
        SetValid(IsWindFieldValid());
        if (IsValid()) {
            Estimate(OutputCoordinates == 0);
            UpdateStatisticCodes();
            SetValid(Calculator.S.Valid);
        }
    }
    if (pass == 6)
        RefreshInfoPanel();
}

void TSonicAnemometer::SetEnabled(bool enabled)
{
    // Results from before the sensor was switched off may be outdated, so switching it on demands
    // a new computation. Switching it off leaves the validity as it is.
    if (enabled != Enabled && enabled)
        SetValid(false);
    TSensor::SetEnabled(enabled);
}

void TSonicAnemometer::SetGivenMode(uint8_t mode)
{
    if (!GivenModeAllowed || mode == GivenMode)
        return;
    // Clears the angle left from the previous mode, as its channel is shown in either mode:
    // calculated with GivenMode 0, given with GivenMode 1.
    Calculator.S.ZenithAngle = 0.0;
    if (mode == 1 && PlatformKind == PlatformLayout::Point && GetWindField() != nullptr) {
        // Seeded from the model; the first estimate of the run replaces it.
        TSensor::SetGivenMode(mode);
        Estimate(OutputCoordinates == 0);
        SonicChannelName();
        return;
    }
    // The base class switches the mode before the relabelling, because SonicChannelName picks the
    // input or the output format by GivenMode.
    TSensor::SetGivenMode(mode);
    SonicChannelName();
}

// ---- Messages -----------------------------------------------------------------------------------------

void TSonicAnemometer::AppendErrorMessages(TStringList& list) const
{
    if (ErrorCodes.Has(StatisticError))
        list.AddObject(Name + ": wind statistic not valid.", this);
    TSensor::AppendErrorMessages(list);
}

void TSonicAnemometer::AppendWarningMessages(TStringList& list) const
{
    TSensor::AppendWarningMessages(list);
    // The codes are renewed only when the statistics are evaluated, so after a change of mode an
    // old warning can still be set. This test keeps it out of the list, as it does for a disabled
    // sensor.
    if (!Enabled || GivenMode != 0)
        return;
    if (WarningCodes.Has(WindWarning))
        list.AddObject(Name + ": given wind statistic is unlikely to be valid.", this);
    if (WarningCodes.Has(TemperatureWarning))
        list.AddObject(Name + ": given temperature statistic is unlikely to be valid.", this);
}

// Adds the validity notice to those a sensor hears anyway; ObjectChanged uses it to follow the
// validity of the wind field.
template <> TChangeInterest HeardChangesOf<TSonicAnemometer>()
{
    TChangeInterest heard = HeardChangesOf<TSensor>();
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TSonicAnemometer::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TSensor::ObjectChanged(sender, code);
    FollowFieldValidity(sender, code, TKind::WindField);
}

// ---- Channels -----------------------------------------------------------------------------------------

double TSonicAnemometer::ChannelValue(int index) const
{
    const TSonicStatistics& s = Calculator.S;
    const TSonicCalculator& c = Calculator;
    // The numbers are those of the labels in SonicChannelName. The default branch serves channel
    // 28, so a caller must turn away an index of -1 first or it would get the heat flux.
    switch (index) {
    case 1: return c.GetMeanU();
    case 2: return c.GetMeanV();
    case 3: return c.GetMeanW();
    case 4: return c.GetMeanTemperature();
    case 5: return c.GetUU();
    case 6: return c.GetUV();
    case 7: return c.GetUW();
    case 8: return c.GetVV();
    case 9: return c.GetVW();
    case 10: return c.GetWW();
    case 11: return c.GetUT();
    case 12: return c.GetVT();
    case 13: return c.GetWT();
    case 14: return c.GetTT();
    case 15: return s.WindSpeed;
    // Stored in degrees and converted only for angle unit 1: 180 is then returned as about 3.1416.
    case 16: return AngleUnits == 1 ? DegToRad(s.WindDirection) : s.WindDirection;
    case 17: return s.UStar;
    case 18: return s.TStar;
    case 19: return s.L;
    case 20: return s.Zo;
    case 21: return s.SigmaU;
    case 22: return s.SigmaV;
    case 23: return s.SigmaW;
    case 24: return s.SigmaURatio;
    case 25: return s.SigmaVRatio;
    case 26: return s.SigmaWRatio;
    case 27: return s.ZenithAngle;
    default: return s.HeatFlux;
    }
}

bool TSonicAnemometer::IsValidChannel(TDataChannel* channel) const
{
    if (channel == nullptr || channel->Bad)
        return false;
    const int index = ChannelIndex(channel);
    if (index < 0)
        return channel == HeightChannel || IsEnabledChannel(channel);
    // Given statistics need only the presence of a wind field, estimated ones also its validity.
    // The parameters ask in addition for a valid sensor: after a new mean u is written, channel 1
    // remains valid while channel 15 waits for the next Calculate.
    const bool wind = GetWindField() != nullptr && (IsWindFieldValid() || GivenMode == 0);
    return index <= StatisticChannels ? wind : wind && IsValid();
}

bool TSonicAnemometer::WriteChannel(TDataChannel* channel, const std::string& value)
{
    // Height and enabled channels have no number in the cache, so they must go to the base class
    // before the index test below refuses them as read-only.
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::WriteChannel(channel, value);
    const int index = ChannelIndex(channel);
    if (index < 1 || index > StatisticChannels || GivenMode == 1) {
        ReportChannelMessage(Name + ": attempt to write to read-only channel.");
        return false;
    }
    const auto number = ParseNumber(value);
    if (!number)
        return false;
    // A reversed axis changes the sign of each product in which it occurs once. With only w
    // reversed, a uw of -0.09 is stored as 0.09; with u and v both reversed the signs cancel in
    // uv. Squares and pure temperature terms need no sign.
    const double su = ReversedU ? -1.0 : 1.0, sv = ReversedV ? -1.0 : 1.0, sw = ReversedW ? -1.0 : 1.0;
    const double x = *number;
    TSonicCalculator& c = Calculator;
    switch (index) {
    case 1: c.SetMeanU(su * x); break;
    case 2: c.SetMeanV(sv * x); break;
    case 3: c.SetMeanW(sw * x); break;
    case 4: c.SetMeanT(x); break;
    case 5: c.SetUU(x); break;
    case 6: c.SetUV(su * sv * x); break;
    case 7: c.SetUW(su * sw * x); break;
    case 8: c.SetVV(x); break;
    case 9: c.SetVW(sv * sw * x); break;
    case 10: c.SetWW(x); break;
    case 11: c.SetUT(su * x); break;
    case 12: c.SetVT(sv * x); break;
    case 13: c.SetWT(sw * x); break;
    default: c.SetTT(x); break;
    }
    return true;
}

std::string TSonicAnemometer::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::GetChannelText(channel, requester);
    const int index = ChannelIndex(channel);
    if (index < 0) {
        ReportInvalidChannel();
        return MissingValueText;
    }
    // Fifteen significant digits carry nearly the full precision of a double. Unlike
    // GetChannelTextDefault, this text is given whether or not the statistics are valid.
    return FormatSignificant(15, ChannelValue(index));
}

std::string TSonicAnemometer::GetChannelTextDefault(TDataChannel* channel)
{
    if (channel != nullptr && (channel == HeightChannel || IsEnabledChannel(channel)))
        return TSensor::GetChannelTextDefault(channel);
    const int index = ChannelIndex(channel);
    if (index < 0) {
        ReportInvalidChannel();
        return MissingValueText;
    }
    // Given statistics are shown even when they fail the check, so that the user can see what was
    // entered. Estimates need a valid result, except for the zenith angle.
    if (index == ZenithChannel || GivenMode == 0 || Calculator.S.Valid)
        return FormatValue(ChannelValue(index));
    const auto& state = Session().Project;
    // Tells two cases of no value apart: the missing-value text after an error or once a run has
    // begun or finished, and question marks while none has been made yet.
    if (!ErrorCodes.Empty() || state.SimulationRunning || state.StepCompleted || state.SimulationDone)
        return MissingValueText;
    return "????";
}

// Says whether a channel has a unit choice at the given selector. Channels 11 to 13 are products
// of speed and temperature and so have two, 0 for speed and 1 for temperature; the zenith angle
// has none, as it is fixed to degrees. An unknown channel passes with selector 0 and is refused by
// the index tests of the callers.
bool TSonicAnemometer::OwnsChannel(TDataChannel* channel, int selector) const
{
    const int index = ChannelIndex(channel);
    if (index == ZenithChannel)
        return false;
    if (index >= 11 && index <= 13)
        return selector == 0 || selector == 1;
    return selector == 0;
}

namespace {

template <std::size_t N> void Fill(TUnitsCombo& combo, const std::array<std::string_view, N>& names, int selected)
{
    combo.Items.assign(names.begin(), names.end());
    combo.DropDownCount = static_cast<int>(N);
    combo.ItemIndex = selected;
}

bool IsSpeedChannel(int index)
{
    return index == 1 || index == 2 || index == 3 || (index >= 5 && index <= 9) || index == 15 || index == 17;
}

} // namespace

bool TSonicAnemometer::FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector)
{
    if (channel != nullptr && channel == HeightChannel)
        return TSensor::FillUnitsCombo(combo, channel, selector);
    if (!OwnsChannel(channel, selector))
        return false;
    const int index = ChannelIndex(channel);
    // Channels 11 to 13 appear in both branches: selector 0 is caught here for speed, so they
    // reach the temperature branch only with selector 1. SelectUnits repeats these tests and must
    // be changed together with them, or a list would set the wrong unit.
    if ((IsSpeedChannel(index) || (index >= 11 && index <= 13)) && selector == 0)
        Fill(combo, SpeedUnitNames, SpeedUnits);
    else if (index == 4 || index == 14 || (index >= 11 && index <= 13))
        Fill(combo, TemperatureUnitNames, TemperatureUnits);
    else if (index == 16)
        Fill(combo, AngleUnitNames, AngleUnits);
    else
        return false;
    return true;
}

bool TSonicAnemometer::SelectUnits(TDataChannel* channel, int selector, int index)
{
    if (channel != nullptr && channel == HeightChannel)
        return TSensor::SelectUnits(channel, selector, index);
    if (!OwnsChannel(channel, selector))
        return false;
    // True means that the channel has such a unit, not that it changed: the setters silently
    // ignore an equal or out-of-range code, such as -1 for no selection.
    const int at = ChannelIndex(channel);
    const auto unit = static_cast<int8_t>(index);
    if ((IsSpeedChannel(at) || (at >= 11 && at <= 13)) && selector == 0)
        SetSpeedUnits(unit);
    else if (at == 4 || at == 14 || (at >= 11 && at <= 13))
        SetTemperatureUnits(unit);
    else if (at == 16)
        SetAngleUnits(unit);
    else
        return false;
    return true;
}

// Takes a channel number, not a channel, and reads the fields at location (j, k). The value
// -9999.9 marks a missing result, be it for want of a wind field, a location or a quantity that
// cannot be formed.
double TSonicAnemometer::GetValueAt(int channelIndex, int j, int k)
{
    if (channelIndex == 0)
        return TSensor::GetValueAt(channelIndex, j, k);
    const TWindField* wind = GetWindField();
    const TSensorLocation* location = Platform != nullptr ? Platform->GetLocation(this, j, k) : nullptr;
    if (wind == nullptr || location == nullptr)
        return -9999.9;
    // Dividing by the factor turns speeds into the chosen unit, and products of two speeds need
    // its square: with a factor of 0.5, a component of 4 becomes 8 and a variance of 1 becomes 4.
    const double f = SpeedUnitFactor(SpeedUnitName());
    const TSensorLocation& at = *location;
    switch (channelIndex) {
    case 1: return wind->GetWindComponentUAt(at) / f;
    case 2: return wind->GetWindComponentVAt(at) / f;
    case 3: return wind->GetWindComponentWAt(at) / f;
    case 4: {
        const TTemperatureField* field = GetTemperatureField();
        return field != nullptr ? CelsiusToTemperatureUnit(field->GetTemperatureAt(at), TemperatureUnitName())
                                : -9999.9;
    }
    case 5: return wind->GetUVarianceAt(at) / (f * f);
    case 6: return wind->GetCovarianceUVAt(at) / (f * f);
    case 7: return wind->GetCovarianceUWAt(at) / (f * f);
    case 8: return wind->GetVVarianceAt(at) / (f * f);
    case 9: return wind->GetCovarianceVWAt(at) / (f * f);
    case 10: return wind->GetWVarianceAt(at) / (f * f);
    // The products with temperature are read from the calculator, not from a field, so they are
    // the same at every location, as are channels 27 and 28 below.
    case 11: return Calculator.GetUT();
    case 12: return Calculator.GetVT();
    case 13: return Calculator.GetWT();
    case 14: return Calculator.GetTT();
    case 15: return wind->GetWindSpeedAt(at);
    case 16: return AngleUnits == 1 ? wind->GetWindDirectionAt(at) : RadToDeg(wind->GetWindDirectionAt(at));
    case 17: return wind->GetUStarInUnits();
    case 18: return wind->GetTStarInUnits();
    case 19: {
        // The period's L as the wind model published it, like Zo below: a setting changed since moves the
        // model's own L before the next calculation, and the sonic measures the period.
        const TSurfaceLayerState state = SurfaceLayerStateOf(Project);
        return state.Modelled ? state.MOLength : -9999.9;
    }
    case 20: return Project != nullptr && Project->MapSurface != nullptr ? SurfaceLayerStateOf(Project).Zo : -9999.9;
    case 21: return wind->GetSigmaUAt(at);
    case 22: return wind->GetSigmaVAt(at);
    case 23: return wind->GetSigmaWAt(at);
    case 24:
    case 25:
    case 26: {
        const double uStar = wind->GetUStarInUnits();
        // Written as a negation so that a NaN is refused together with zero and negative values;
        // the division below then always has a positive divisor.
        if (!(uStar > 0.0))
            return -9999.9;
        const double sigma = channelIndex == 24 ? wind->GetSigmaUAt(at)
            : channelIndex == 25                ? wind->GetSigmaVAt(at)
                                                : wind->GetSigmaWAt(at);
        return sigma / uStar;
    }
    case 27: return Calculator.S.ZenithAngle;
    case 28: return Calculator.S.HeatFlux;
    default: return -9999.9;
    }
}

// ---- Report -------------------------------------------------------------------------------------------

void TSonicAnemometer::WriteSummary(TStringList& list) const
{
    // The text methods called below are not const although the report is, hence the cast.
    auto* self = const_cast<TSonicAnemometer*>(this);
    list.Add(" " + GetDisplayName() + ": ", 1);
    if (!Enabled) {
        list.Add(IndentText + "Not enabled", 3);
        return;
    }
    if (PlatformKind == PlatformLayout::Point && HeightChannel != nullptr)
        list.Add(IndentText + HeightChannel->Label + ": " + self->GetChannelTextDefault(HeightChannel) + "  (given)",
                 0);
    // The limit is in radians, about 0.57 degrees, although the angle is printed in degrees;
    // smaller offsets are left out of the report.
    if (std::fabs(DirectionOffset) > 0.01)
        list.Add(IndentText + "Direction offset angle (degrees): " + FormatByPattern(RadToDeg(DirectionOffset), "0.0"),
                 0);
    TDataChannel* zenith = Channels[ZenithChannel];
    if (GivenMode == 1 && zenith != nullptr)
        list.Add(IndentText + zenith->Label + ": " + self->GetChannelTextDefault(zenith) + "  (given)", 0);
    // During a run or a pause the estimates are not final, so the report ends here with a note.
    // Given statistics do not depend on the model and are listed all the same.
    if (GivenMode == 1 && SimulationBusyOrPaused()) {
        list.Add(IndentText + ModelPendingText, 0);
        return;
    }
    if (GivenMode == 1)
        list.Add(IndentText + "Estimated measured values (" + (Calculator.S.OutputRawProducts ? "raw" : "standard") +
                     " format, " + (OutputCoordinates == 1 ? "wind-following" : "geographic") + " coordinates):",
                 1);
    else
        list.Add(IndentText + "Measured values (" + (Calculator.S.InputRawProducts ? "raw products" : "covariances") +
                     " format, geographic coordinates):",
                 1);
    // Prints one channel by number, with its origin if it is valid and with the missing-value text
    // otherwise. A number without a cached channel is skipped.
    const auto line = [&](int index, bool calculated) {
        TDataChannel* channel = Channels[static_cast<std::size_t>(index)];
        if (channel == nullptr)
            return;
        if (IsValidChannel(channel))
            list.Add(IndentText + IndentText + channel->Label + ": " + self->GetChannelTextDefault(channel) +
                         (calculated ? "  (calculated)" : "  (given)"),
                     0);
        else
            list.Add(IndentText + IndentText + channel->Label + ": " + GetMissingValueText(channel), 0);
    };
    for (int index = 1; index <= StatisticChannels; ++index)
        line(index, GivenMode == 1);
    list.Add(IndentText + "Calculated parameters (coordinate-independent):", 1);
    // With GivenMode 1 the zenith angle has already been listed above as given, so it appears
    // among the calculated parameters only with GivenMode 0.
    for (int index : {15, 17, 18, 19, 20, 27, 28})
        if (index != ZenithChannel || GivenMode == 0)
            line(index, true);
    list.Add(IndentText + "Calculated parameters (wind-following coordinates):", 1);
    for (int index = 21; index <= 26; ++index)
        line(index, true);
    list.Add(IndentText + "Calculated parameters (geographic coordinates):", 1);
    line(16, true);
}
