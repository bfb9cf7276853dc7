/*
 * Keeps the map-wide base surface: a colour key that also holds roughness Zo, temperature and
 * elevation, each with a unit index for display. Values are stored in base units (metres,
 * Celsius), and the unit-aware getters and setters convert on the way in and out, so changing a
 * unit leaves the stored number alone. Data channels reach the same values through ChannelValue
 * and WriteChannel. Setters raise change codes and refresh error, warning and notice codes, which
 * the message lists turn into text. Constructors claim Project->MapSurface first and join the
 * project last, once fields and channels are in place.
 */
#include "shapes/TMapSurface.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapShape.h"

#include <charconv>
#include <cmath>

namespace {

// The position of a name is the unit index stored in project files, so reordering would change
// what saved files mean: a stored 1 reads as K.
constexpr std::array<std::string_view, 3> TemperatureUnits{"C", "K", "F"};
constexpr std::array<std::string_view, 2> ElevationUnits{"m", "ft."};

// Fifteen significant digits give 0.1 as "0.1" without binary noise, and to_chars ignores the
// locale. The longest results, such as -1.23456789012345e-308, take 22 characters, well within the
// buffer.
std::string SurfaceNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

// A run also counts as busy when its running flag is clear but the simulation has not come to
// rest. SetZo relies on this to avoid message boxes and to keep the default-type notice during a
// run.
bool SimulationBusy()
{
    const auto& state = Session().Project;
    return state.SimulationRunning || !state.SimulationAtRest;
}

} // namespace

// An index outside the table falls back to the first unit, so 7 gives "C". The view points at
// static text and does not expire.
std::string_view TMapSurface::TemperatureUnitName(int index)
{
    return index >= 0 && index < 3 ? TemperatureUnits[static_cast<std::size_t>(index)] : TemperatureUnits[0];
}

std::string_view TMapSurface::ElevationUnitName(int index)
{
    return index >= 0 && index < 2 ? ElevationUnits[static_cast<std::size_t>(index)] : ElevationUnits[0];
}

// The cast gives null when the project's slot is empty or holds an object of another class, so
// callers have one null test for all cases.
TMapSurface* TMapSurface::OfProject(const TProject* project)
{
    return project != nullptr ? dynamic_cast<TMapSurface*>(project->MapSurface) : nullptr;
}

// ---- Construction -----------------------------------------------------------------------------------

void TMapSurface::SetIdentity()
{
    // Runs after the base constructor in all three constructors, so these values win over whatever
    // the base class set or read from a file.
    Kind = KindCode(TKind::MapSurface);
    ColorClassValue = ColorClass::BaseMap;
    Layer = 1;
    Deletable = false;
    GivenModeAllowed = false;
    GivenMode = 0;
    BaseName = TypeLabel;
    // The newest surface takes the slot even if another one holds it; the destructor allows for
    // that.
    if (Project != nullptr)
        Project->MapSurface = this;
}

// Derives type and name from Zo, the opposite direction to SetSurfaceType. Zo itself is not
// rounded to the table value, so the type is only the closest description of it.
void TMapSurface::FollowSurfaceType()
{
    SurfaceType = static_cast<uint8_t>(NearestSurfaceType(Zo));
    Name = TypeLabel + " (" + std::string(TSurfaceType::Table()[SurfaceType].Description) + ")";
}

TMapSurface::TMapSurface(TProject* project, int mapWidth, int mapHeight)
    : TProjectColor(project, static_cast<uint32_t>(Session().Program.Defaults.MapSurface.Color))
{
    SetIdentity();
    const auto& defaults = Session().Program.Defaults.MapSurface;
    MapWidth = mapWidth;
    MapHeight = mapHeight;
    MapRectangle = TRect{0, 0, mapWidth, mapHeight};
    // A unit index from the program defaults is checked like one from a file, because it selects a
    // name from a table; 2 is the fallback.
    ZoUnit = defaults.ZoUnits < TSurfaceType::ZoUnitCount ? defaults.ZoUnits : 2;
    Zo = defaults.Zo > 0.0 ? defaults.Zo : DefaultZo;
    Temperature = 20.0;
    Elevation = 0.0;
    // Needs Zo to be set already, since type and name are computed from it.
    FollowSurfaceType();
    // The notice stands until a type, value or unit is chosen, so a run on untouched defaults is
    // reported.
    SetNoticeCode(SurfaceTypeNotice, true);
    AddToProject(true);
}

// The legacy format has no field keys here: the order of the reads is the format and must not
// change.
TMapSurface::TMapSurface(TProject* project, TLegacyStream& legacy) : TProjectColor(project, legacy)
{
    SetIdentity();
    ReadFromLegacy = true;
    legacy.ReadInt32(MapWidth);
    legacy.ReadInt32(MapHeight);
    legacy.ReadBool(ZoByValue);
    legacy.ReadByte(ZoUnit);
    legacy.ReadByte(SurfaceType);
    legacy.ReadDouble(Zo);
    legacy.ReadStruct(MapRectangle);
    // None of the fields read here is a temperature, so it starts at 0 rather than the 20 of a new
    // surface.
    Temperature = 0.0;
    if (ZoUnit >= TSurfaceType::ZoUnitCount)
        ZoUnit = 2;
    // Zo has been read by now and can stand in for a bad type index. A valid stored index is kept,
    // even if Zo lies nearer to another type.
    if (SurfaceType >= TSurfaceType::Count)
        SurfaceType = static_cast<uint8_t>(NearestSurfaceType(Zo));
    if (project != nullptr) {
        // The surface must cover the project's map: a stored width of 800 in a project 1000 wide
        // becomes 1000, while a larger stored width is kept.
        MapWidth = std::max(MapWidth, project->MapWidth);
        MapHeight = std::max(MapHeight, project->MapHeight);
    }
    ZoChannel = DataBus->GetChannel(0);
    AddLoadedToProject();
}

TMapSurface::TMapSurface(TProject* project, TProjectStream& stream) : TProjectColor(project, stream)
{
    SetIdentity();
    // Switches to this class's block of keys after the base class has read its own; without it,
    // keys 0 to 18 would be looked up in the wrong block.
    stream.SetClassID(TMapSurface::ClassID);
    stream.ReadInt32(0, MapWidth);
    stream.ReadInt32(1, MapHeight);
    stream.ReadBool(2, ZoByValue);
    stream.ReadByte(3, ZoUnit);
    stream.ReadByte(4, SurfaceType);
    stream.ReadDouble(5, Zo);
    stream.ReadStruct(6, MapRectangle);
    stream.ReadBool(7, TemperatureValid);
    stream.ReadByte(8, TemperatureUnit);
    stream.ReadByte(9, TemperatureUnknown);
    stream.ReadDouble(10, Temperature);
    stream.ReadByte(11, ElevationUnit);
    stream.ReadDouble(12, Elevation);
    stream.ReadByte(13, RoughnessUnknown);
    stream.ReadByte(14, SpareMode);
    stream.ReadDouble(15, SpareValue);
    stream.ReadBool(16, ZoValid);
    stream.ReadBool(17, SpareFlag);
    // Key 18 may be absent from a file; the override is then off, so the upper limit on Zo
    // applies.
    stream.ReadBoolDefault(18, ZoOverride, false);
    // Indices from outside are held to their tables.
    if (ZoUnit >= TSurfaceType::ZoUnitCount)
        ZoUnit = 2;
    if (SurfaceType >= TSurfaceType::Count)
        SurfaceType = static_cast<uint8_t>(NearestSurfaceType(Zo));
    if (TemperatureUnit >= TemperatureUnits.size())
        TemperatureUnit = 0;
    if (ElevationUnit >= ElevationUnits.size())
        ElevationUnit = 0;
    if (project != nullptr) {
        MapWidth = std::max(MapWidth, project->MapWidth);
        MapHeight = std::max(MapHeight, project->MapHeight);
    }
    // Channels are found by position, in the order DefineChannels adds them: Zo, temperature,
    // elevation.
    ZoChannel = DataBus->GetChannel(0);
    TemperatureChannel = DataBus->GetChannel(1);
    ElevationChannel = DataBus->GetChannel(2);
    // The two channels follow their flags from the start, as a new surface's do; this is no change of
    // the object's, so the changes it stored stay as they were.
    const TCodeSet changes = ChangeCodes;
    const uint8_t lastChange = LastChange;
    if (ZoChannel != nullptr)
        ZoChannel->SetGivenFlag(&RoughnessUnknown);
    // If both lookups gave the same channel, this call would replace the Zo flag just set on it.
    if (TemperatureChannel != nullptr && TemperatureChannel != ZoChannel)
        TemperatureChannel->SetGivenFlag(&TemperatureUnknown);
    ChangeCodes = changes;
    LastChange = lastChange;
    AddLoadedToProject();
}

TMapSurface::~TMapSurface()
{
    // If another surface has taken the slot since, it must stay registered, so only a pointer to
    // this object is cleared.
    if (Project != nullptr && Project->MapSurface == this)
        Project->MapSurface = nullptr;
}

// Keys and types mirror the stream constructor one for one; a new field needs a new key in both.
// Zo, temperature and elevation go out in base units, whatever units are displayed.
void TMapSurface::Write(TProjectStream& stream) const
{
    TProjectColor::Write(stream);
    stream.SetClassID(TMapSurface::ClassID);
    stream.WriteInt32(0, MapWidth);
    stream.WriteInt32(1, MapHeight);
    stream.WriteBool(2, ZoByValue);
    stream.WriteByte(3, ZoUnit);
    stream.WriteByte(4, SurfaceType);
    stream.WriteDouble(5, Zo);
    stream.WriteStruct(6, MapRectangle);
    stream.WriteBool(7, TemperatureValid);
    stream.WriteByte(8, TemperatureUnit);
    stream.WriteByte(9, TemperatureUnknown);
    stream.WriteDouble(10, Temperature);
    stream.WriteByte(11, ElevationUnit);
    stream.WriteDouble(12, Elevation);
    stream.WriteByte(13, RoughnessUnknown);
    stream.WriteByte(14, SpareMode);
    stream.WriteDouble(15, SpareValue);
    stream.WriteBool(16, ZoValid);
    stream.WriteBool(17, SpareFlag);
    stream.WriteBool(18, ZoOverride);
}

// ---- Channels ---------------------------------------------------------------------------------------

std::string TMapSurface::ZoLabel() const
{
    return "Surface Roughness Zo (" + std::string(TSurfaceType::ZoUnitName(ZoUnit)) + ")";
}

std::string TMapSurface::GetElevationLabel() const
{
    // The label of a live channel wins, so the text matches what the channel list shows; the
    // composed label serves only before a channel exists.
    return ElevationChannel != nullptr ? ElevationChannel->Label
                                       : "Surface elevation (" + std::string(ElevationUnitName(ElevationUnit)) + ")";
}

// The order fixes the positions 0, 1 and 2 that the readers look up. The first two channels
// receive the address of their flag, and the setters later pass the same address to switch them.
// Elevation has no such flag and is output only.
void TMapSurface::DefineChannels()
{
    ZoChannel = DataBus->AddChannel(ChannelMode::Input, ZoLabel(), true, &RoughnessUnknown);
    TemperatureChannel = DataBus->AddChannel(ChannelMode::GivenOrCalculated,
                                             "Temperature (" + std::string(TemperatureUnitName(TemperatureUnit)) + ")",
                                             true, &TemperatureUnknown);
    ElevationChannel = DataBus->AddChannel(
        ChannelMode::Output, "Surface elevation (" + std::string(ElevationUnitName(ElevationUnit)) + ")", true);
}

void TMapSurface::OnResetRequest()
{
    TProjectColor::OnResetRequest();
    const std::string elevationLabel = "Surface elevation (" + std::string(ElevationUnitName(ElevationUnit)) + ")";
    // Two channels mean that elevation has none yet, so it is added as the third.
    if (DataBus->Count() == 2) {
        ElevationChannel = DataBus->AddChannel(ChannelMode::Output, elevationLabel, true);
    } else {
        ElevationChannel = DataBus->GetChannel(2);
        // On a legacy surface FinishLoading appends temperature at the end. With two channels
        // already there it lands at index 2, and elevation is then the one at index 1.
        if (ElevationChannel != nullptr && ElevationChannel == TemperatureChannel)
            ElevationChannel = DataBus->GetChannel(1);
    }
    if (ElevationChannel != nullptr && ElevationChannel->Label != elevationLabel)
        ElevationChannel->SetLabel(elevationLabel);
    if (ZoChannel != nullptr)
        ZoChannel->SetGivenFlag(&RoughnessUnknown);
    if (TemperatureChannel != nullptr)
        TemperatureChannel->SetGivenFlag(&TemperatureUnknown);
    TemperatureUnknown = 0; // the setter below acts only on a change
    // Whatever the state before, a reset leaves the temperature unknown and not valid, with the
    // channel switched to match and UnknownChanged raised.
    SetTemperatureUnknown(true);
}

void TMapSurface::FinishLoading()
{
    // A legacy surface comes with Zo as an input channel and no temperature channel, so both are
    // brought to the current layout before the base class finishes loading.
    if (ReadFromLegacy) {
        ZoChannel = DataBus->GetChannel(0);
        if (ZoChannel != nullptr) {
            ZoChannel->SetMode(this, ChannelMode::GivenOrCalculated);
            ZoChannel->SetGivenFlag(&RoughnessUnknown);
        }
        TemperatureChannel = DataBus->AddChannel(
            ChannelMode::GivenOrCalculated, "Temperature (" + std::string(TemperatureUnitName(TemperatureUnit)) + ")",
            true, &TemperatureUnknown);
    }
    TProjectColor::FinishLoading();
}

// Channels are recognised by pointer. The null tests matter because a channel member can itself be
// null, and a null argument would otherwise match it. An unknown channel reports an error and
// yields "-9999".
std::string TMapSurface::ChannelValue(TDataChannel* channel, bool display) const
{
    double value = 0.0;
    if (channel != nullptr && channel == ZoChannel)
        value = GetZoInUnits();
    else if (channel != nullptr && channel == TemperatureChannel)
        value = GetTemperatureInUnits();
    else if (channel != nullptr && channel == ElevationChannel)
        value = GetElevationInUnits();
    else {
        if (Project != nullptr)
            Project->ReportError(const_cast<TMapSurface*>(this), 1, Name + ": attempt to read from invalid channel.",
                                 1);
        return "-9999";
    }
    // Readers of the screen get the formatted value; other channels get up to 15 digits, so little
    // precision is lost in the transfer.
    return display ? FormatValue(value) : SurfaceNumberText(value);
}

std::string TMapSurface::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValue(channel, false);
}

std::string TMapSurface::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}

bool TMapSurface::WriteChannel(TDataChannel* channel, const std::string& value)
{
    const std::optional<double> number = ParseNumber(value);
    // A text that is no number changes nothing: the channel is marked bad.
    if (channel != nullptr && channel == ZoChannel) {
        // Text is only required to be a number while the value would be used; in another mode it
        // is ignored without failing.
        if (GivenMode == 0 && !number)
            return false;
        if (GivenMode == 0)
            SetZoInUnits(*number);
        // Reports whether Zo is usable after the write, not whether it changed: SetZo returns
        // false for an equal value, yet writing that value again succeeds here.
        return !ErrorCodes.Has(ZoNotUsableError);
    }
    if (channel != nullptr && channel == TemperatureChannel) {
        if (TemperatureUnknown == 0 && !number)
            return false;
        // While the temperature is to be calculated, the incoming value is dropped and the write
        // still counts as done.
        if (TemperatureUnknown == 0)
            SetTemperatureInUnits(*number);
        return true;
    }
    // Elevation ends up here as well as foreign and null channels, since it is output only.
    CurrentPrompter().MessageBox("Attempt to write to read-only channel.", ErrorCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
    return false;
}

// ---- Zo ---------------------------------------------------------------------------------------------

bool TMapSurface::ZoOutOfRange() const
{
    // The override lifts only the upper limit; a Zo below 1e-16 stays an error either way.
    return Zo < 1e-16 || (Zo > MaximumOverriddenZo && !ZoOverride);
}

void TMapSurface::UpdateZoError()
{
    SetErrorCode(ZoNotUsableError, ZoOutOfRange());
}

bool TMapSurface::SetZo(double zo)
{
    // The box and the refusal apply only at rest. During a run a value above the limit is accepted
    // without a prompt and shows up as an error code below.
    if (!SimulationBusy() && ZoAboveLimit(zo, ZoOverride)) {
        CurrentPrompter().MessageBox(ZoLimitText, WarningCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // An unchanged Zo also returns false, and raises no change codes.
    if (!(zo > 0.0) || std::fabs(zo - Zo) <= 1e-30)
        return false;
    Zo = zo;
    FollowSurfaceType();
    // A Zo a run sets (fitted, or brought by a channel) is no choice of a surface type: the notice stays,
    // so that the window at the run's end lists what the output files' headers listed at its start.
    if (!SimulationBusy())
        SetNoticeCode(SurfaceTypeNotice, false);
    // The error code must be current before the next line, which derives validity from it.
    UpdateZoError();
    SetZoValid(!ErrorCodes.Has(ZoNotUsableError));
    MarkChanged(ZoChanged, true);
    return true;
}

void TMapSurface::SetZoInUnits(double value)
{
    SetZo(value * LengthUnitFactor(TSurfaceType::ZoUnitName(ZoUnit)));
}

double TMapSurface::GetZoInUnits() const
{
    return Zo / LengthUnitFactor(TSurfaceType::ZoUnitName(ZoUnit));
}

void TMapSurface::SetSurfaceType(int index)
{
    if (index < 0 || index >= TSurfaceType::Count)
        return;
    // Here the type determines Zo. The name is built from the chosen row directly, because a
    // search by Zo could land on another row if two had equal values.
    SurfaceType = static_cast<uint8_t>(index);
    Zo = TSurfaceType::Table()[SurfaceType].Zo;
    Name = TypeLabel + " (" + std::string(TSurfaceType::Table()[SurfaceType].Description) + ")";
    SetNoticeCode(SurfaceTypeNotice, false);
    MarkChanged(SurfaceTypeChanged, true);
}

void TMapSurface::SetZoByValue(bool byValue)
{
    ZoByValue = byValue;
    // Deciding how Zo is given counts as a choice, so the notice goes; no change code is raised.
    SetNoticeCode(SurfaceTypeNotice, false);
}

void TMapSurface::SetZoUnits(uint8_t index)
{
    if (index >= TSurfaceType::ZoUnitCount || index == ZoUnit)
        return;
    // Zo stays as stored; only the label and the numbers converted for display follow the new
    // unit.
    ZoUnit = index;
    FollowSurfaceType();
    if (ZoChannel != nullptr)
        ZoChannel->SetLabel(ZoLabel());
    SetNoticeCode(SurfaceTypeNotice, false);
    MarkChanged(ZoUnitChanged, true);
}

void TMapSurface::SetOverrideMaxZo(bool override)
{
    if (override == ZoOverride)
        return;
    ZoOverride = override;
    // Switching the override off brings the error back at once if Zo is above the limit.
    UpdateZoError();
    MarkChanged(OverrideChanged, true);
}

void TMapSurface::SetZoValid(bool valid)
{
    // Raises the change code even when the flag keeps its value, unlike the setters that return
    // early.
    ZoValid = valid;
    MarkChanged(ZoValidChanged, true);
}

void TMapSurface::SetTemperatureValid(bool valid)
{
    TemperatureValid = valid;
    MarkChanged(TemperatureValidChanged, true);
}

void TMapSurface::SetRoughnessUnknown(bool unknown)
{
    const uint8_t value = unknown ? 1 : 0;
    if (value == RoughnessUnknown)
        return;
    RoughnessUnknown = value;
    // An unknown Zo has no valid value until a wind field supplies one through ObjectChanged; a
    // given one is valid as long as it is in range.
    ZoValid = !unknown && !ErrorCodes.Has(ZoNotUsableError);
    if (ZoChannel != nullptr) {
        ZoChannel->SetGivenFlag(&RoughnessUnknown);
        DataBus->ApplyGivenMode(&RoughnessUnknown);
    }
    // UnknownChanged is shared with the temperature, so the index has to be set before the code is
    // raised for listeners to tell which value switched.
    CurrentChannelIndex = ZoChanged;
    MarkChanged(UnknownChanged, true);
}

void TMapSurface::SetTemperatureUnknown(bool unknown)
{
    const uint8_t value = unknown ? 1 : 0;
    if (value == TemperatureUnknown)
        return;
    TemperatureUnknown = value;
    // A given temperature is valid at once; there is no range error for it, only a warning.
    TemperatureValid = !unknown;
    if (TemperatureChannel != nullptr) {
        TemperatureChannel->SetGivenFlag(&TemperatureUnknown);
        TemperatureChannel->ApplyGivenMode(&TemperatureUnknown);
    }
    CurrentChannelIndex = TemperatureChanged;
    MarkChanged(UnknownChanged, true);
}

// ---- Temperature and elevation ----------------------------------------------------------------------

void TMapSurface::SetTemperature(double celsius)
{
    // The comparison precedes the clamp: with -270 stored, a request for -300 passes, is clamped
    // to -270 and still raises TemperatureChanged.
    if (std::fabs(celsius - Temperature) <= 1e-30)
        return;
    if (celsius < -270.0)
        celsius = -270.0;
    // Removes the residue of unit conversion, so that 273.15 K shows as 0 and not as a tiny
    // number.
    if (std::fabs(celsius) < 1e-5)
        celsius = 0.0;
    Temperature = celsius;
    SetWarningCode(TemperatureWarning, celsius > 100.0 || celsius < -100.0);
    TemperatureValid = true;
    MarkChanged(TemperatureChanged, true);
}

void TMapSurface::SetTemperatureInUnits(double value)
{
    // Temperature scales differ by an offset as well as a factor, so they need their own
    // conversion: 68 F becomes 20 C.
    SetTemperature(TemperatureToCelsius(value, TemperatureUnitName(TemperatureUnit)));
}

double TMapSurface::GetTemperatureInUnits() const
{
    return CelsiusToTemperatureUnit(Temperature, TemperatureUnitName(TemperatureUnit));
}

void TMapSurface::SetTemperatureUnits(uint8_t index)
{
    if (index >= TemperatureUnits.size() || index == TemperatureUnit)
        return;
    TemperatureUnit = index;
    if (TemperatureChannel != nullptr)
        TemperatureChannel->SetLabel("Temperature (" + std::string(TemperatureUnitName(index)) + ")");
    MarkChanged(TemperatureUnitChanged, true);
}

void TMapSurface::SetElevation(double metres)
{
    if (std::fabs(metres - Elevation) >= 1e-35) {
        Elevation = metres;
        MarkChanged(ElevationChanged, true);
    }
    // Checked even when the value did not change, so an elevation read from a file is judged on
    // the first call. The bounds themselves are allowed; 9000 m is stored but flagged.
    SetErrorCode(ElevationError, Elevation < -408.0 || Elevation > 8850.0);
}

void TMapSurface::SetElevationInUnits(double value)
{
    // With feet selected, an entry of 100 is stored as about 30.48 m, and GetElevationInUnits
    // divides by the same factor to return 100.
    SetElevation(value * LengthUnitFactor(ElevationUnitName(ElevationUnit)));
}

double TMapSurface::GetElevationInUnits() const
{
    return Elevation / LengthUnitFactor(ElevationUnitName(ElevationUnit));
}

void TMapSurface::SetElevationUnits(uint8_t index)
{
    if (index >= ElevationUnits.size() || index == ElevationUnit)
        return;
    ElevationUnit = index;
    if (ElevationChannel != nullptr)
        ElevationChannel->SetLabel("Elevation (" + std::string(ElevationUnitName(index)) + ")");
    MarkChanged(ElevationUnitChanged, true);
}

// ---- Colour -----------------------------------------------------------------------------------------

void TMapSurface::SetColor(uint32_t color)
{
    // While the project has notifications switched off, the colour cannot be changed here at all.
    if (Project == nullptr || !Project->NotifyChanges || color == Color)
        return;
    // Sent before Color is assigned, so receivers get the old and the new colour while this object
    // still carries the old one.
    Project->SendMessage(WM_USER_SET_MAP_COLOR, static_cast<intptr_t>(Color), static_cast<intptr_t>(color));
    Color = color;
    // Iterates over a copy, because a shape that relinks itself on a colour change could alter
    // Shapes and invalidate the loop.
    const std::vector<TMapShape*> shapes = Shapes;
    for (TMapShape* shape : shapes)
        shape->SetColor(color);
    MarkChanged(ColorChanged, true);
}

uint32_t TMapSurface::PickColor(bool keepTable)
{
    // The main window's colour dialog answers through the dialog service in PickedColor; headless nothing
    // is chosen.
    PickedColor = static_cast<uint32_t>(Session().Program.Defaults.MapSurface.Color);
    if (!CurrentDialogService().Execute("TColorDialog", *this, keepTable))
        return Color;
    const uint32_t chosen = PickedColor;
    const int index = IndexOfColor(chosen);
    // A negative index means the colour is not in the table, and BaseMapIndex is the base map's
    // own entry; only the entries before it are conflicts.
    if (index >= 0 && index < BaseMapIndex) {
        CurrentPrompter().MessageBox("Color matches a source/surface colour.", ErrorCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
        return Color;
    }
    // The present colour is refused too, so confirming the dialog without a new choice brings up
    // the message.
    if (chosen == 0x0000FF || chosen == 0x808080 || chosen == 0xC0C0C0 || chosen == Color) {
        CurrentPrompter().MessageBox("Selected colour is not allowed.", ErrorCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Error);
        return Color;
    }
    SetColor(chosen);
    if (!keepTable)
        Session().Program.BaseMapKeyColor = chosen;
    // Returns the colour in force rather than the chosen one, as SetColor may have declined the
    // change.
    return Color;
}

// ---- Slots ------------------------------------------------------------------------------------------

void TMapSurface::SetSelected(bool)
{
    // The surface cannot be selected: either argument leaves it unselected and clears the
    // selection in the object list.
    Selected = false;
    CurrentShellView().SelectListedObject(nullptr);
}

void TMapSurface::SetGivenMode(uint8_t mode)
{
    // SetIdentity turns the permission off, so the call has no effect unless it has been granted
    // since.
    if (!GivenModeAllowed)
        return;
    TProjectColor::SetGivenMode(mode);
}

// Left empty because the surface takes its size from the map, through MapResized, and not from the
// canvas.
void TMapSurface::CanvasResized(int, int)
{}

void TMapSurface::OnButtonDown(TMessage& message)
{
    if (Project == nullptr)
        return;
    const uint8_t tool = Project->MapTool;
    if (tool == TMapTool::ObjectInfo) {
        TMapObject::OnButtonDown(message);
        return;
    }
    // A click on bare map drops the current selection, whichever tool is active apart from the
    // information tool handled above.
    if (Project->GetSelectionCount() > 0)
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    if (tool == TMapTool::Rotate || tool == TMapTool::Rescale) {
        double scale = 0.0;
        TMessage rescale;
        rescale.Msg = WM_USER_RESCALE_FACTOR;
        // The message carries the address of a local variable, so receivers may use it only during
        // the SendMessage call.
        rescale.Data = &scale;
        Project->SendMessage(rescale);
    }
}

void TMapSurface::BuildPopupMenu()
{
    if (Project == nullptr)
        return;
    // The menu belongs to the project and is shared, so entries left by another object have to go
    // first.
    Project->ClearPopupMenu();
    AddPopupMenuItem("Surface &properties...", true);
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(ZoomInItem, Project->CanZoomIn());
    AddPopupMenuItem(ZoomOutItem, Project->CanZoomOut());
}

void TMapSurface::ShowPropertiesDialog(bool flag)
{
    // The flag opens the dialog even when the pointer tool is not active.
    if (Project != nullptr && (PointerToolOn() || flag))
        EditProperties(this, flag);
}

void TMapSurface::EditProperties(void*, bool flag)
{
    // The guard lives until the function returns and so covers the whole time the dialog is open.
    TBusy busy(*this);
    DialogOpen = true;
    CurrentDialogService().Execute("TMapSurfaceDataForm", *this, flag);
    DialogOpen = false;
}

void TMapSurface::MapResized(int width, int height)
{
    // Takes the new size as it is, so the surface can shrink here, whereas loading only enlarges
    // it.
    MapWidth = width;
    MapHeight = height;
    MapRectangle = TRect{0, 0, width, height};
}

void TMapSurface::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const QColor color = TProjectStream::ColorFromFile(Color);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(color);
    canvas.SetBrush(color);
    // The project's size is preferred over the stored copy, so the fill covers the map even if the
    // copy lags behind.
    const int width = Project != nullptr ? Project->MapWidth : MapWidth;
    const int height = Project != nullptr ? Project->MapHeight : MapHeight;
    canvas.Rectangle(0, 0, width, height);
}

void TMapSurface::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const QColor color = TProjectStream::ColorFromFile(Color);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(color);
    canvas.SetBrush(color);
    // Only the size of the rectangle is used; the caller has to move the painter's origin to the
    // icon's place.
    canvas.Rectangle(0, 0, rect.Width(), rect.Height());
}

void TMapSurface::UpdateScreenPosition()
{
    ScreenPosition = TPoint{60, 60};
}

bool TMapSurface::IsVisibleInCurrentMode() const
{
    if (Project == nullptr)
        return true;
    const uint8_t tool = Project->MapTool;
    // Tools not listed count as visible, so a new tool that should hide the surface has to be
    // added here.
    return !(tool == TMapTool::ZoomIn || tool == TMapTool::ZoomOut || tool == TMapTool::PolyLine ||
             tool == TMapTool::Polygon || tool == TMapTool::MapGrid || tool == TMapTool::MultiPathSensor);
}

bool TMapSurface::HitTest(int, int) const
{
    // Every point hits while the surface is visible. A search that takes the first hit must
    // therefore ask it after the objects lying on it.
    return Visible;
}

std::string TMapSurface::GetQualifiedName() const
{
    return GivenMode == 1 ? TypeLabel + " (Zo unknown)" : Name;
}

template <> TChangeInterest HeardChangesOf<TMapSurface>()
{
    TChangeInterest heard = HeardChangesOf<TProjectColor>();
    // Extends the base class's set instead of replacing it. ObjectChanged below depends on this
    // entry, so the two must be kept in step.
    heard.Hear({ChangeCode::ValidSwitched});
    return heard;
}

void TMapSurface::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TProjectColor::ObjectChanged(sender, code);
    if (sender == nullptr || code != ChangeCode::ValidSwitched)
        return;
    // A field's validity matters only while the value is calculated; a given one keeps its own
    // flag. The flags are set directly, without the change codes their setters would raise.
    if (sender->Kind == TKind::TemperatureField && TemperatureUnknown != 0)
        TemperatureValid = sender->IsValid();
    else if (sender->Kind == TKind::WindField && RoughnessUnknown != 0)
        ZoValid = sender->IsValid();
}

// ---- Messages and report ----------------------------------------------------------------------------

void TMapSurface::AppendErrorMessages(TStringList& list) const
{
    // Every error code of the surface has its own line.
    if (ErrorCodes.Has(ZoNotUsableError))
        list.AddObject(Name + ": Zo is outside the allowed range.", this);
    if (ErrorCodes.Has(ElevationError))
        list.AddObject(Name + ": specified surface elevation is outside the allowed range.", this);
}

void TMapSurface::AppendWarningMessages(TStringList& list) const
{
    TProjectColor::AppendWarningMessages(list);
    if (!WarningCodes.Has(TemperatureWarning))
        return;
    // SetTemperature sets the warning only beyond 100 degrees either way, so the 99 here just
    // tells hot from cold.
    if (Temperature > 99.0)
        list.AddObject(Name + ": temperature is high.", this);
    else if (Temperature < -99.0)
        list.AddObject(Name + ": temperature is low.", this);
}

void TMapSurface::AppendNoticeMessages(TStringList& list) const
{
    TProjectColor::AppendNoticeMessages(list);
    // Uses the plain type label, as the default type's description in Name would add nothing to
    // this message.
    if (GivenMode == 0 && NoticeCodes.Has(SurfaceTypeNotice))
        list.AddObject(TypeLabel + ": surface type not changed from default.", this);
}

void TMapSurface::AddValueLine(TStringList& list, TDataChannel* channel, bool unknown, bool valid) const
{
    if (channel == nullptr)
        return;
    auto* self = const_cast<TMapSurface*>(this);
    std::string value;
    if (!unknown)
        value = valid ? self->GetChannelTextDefault(channel) + "  (given)" : "-9999  (calculated)";
    else if (valid)
        value = self->GetChannelTextDefault(channel) + "  (calculated)";
    else
        value = std::string(Session().Project.SimulationDone ? "-9999" : "????") + "  (calculated)";
    list.Add(" " + channel->Label + ": " + value);
}

void TMapSurface::WriteSummary(TStringList& list) const
{
    list.Add(" " + Name + ": ", HeadingLineTag);
    const auto& state = Session().Project;
    // Needs something to calculate, a run in progress or paused, and at least one value still not
    // valid; once both are valid the line disappears even before the run ends.
    if ((RoughnessUnknown != 0 || TemperatureUnknown != 0) && (state.SimulationRunning || state.SimulationPaused) &&
        !(ZoValid && TemperatureValid))
        list.Add(" Model run is incomplete; new results pending", NotEnabledLineTag);
    AddValueLine(list, ZoChannel, RoughnessUnknown != 0, ZoValid);
    AddValueLine(list, TemperatureChannel, TemperatureUnknown != 0, TemperatureValid);
    // Elevation has no unknown or valid flag and is listed as given whenever its channel exists.
    if (ElevationChannel != nullptr)
        list.Add(" " + ElevationChannel->Label + ": " +
                 const_cast<TMapSurface*>(this)->GetChannelTextDefault(ElevationChannel) + "  (given)");
}
