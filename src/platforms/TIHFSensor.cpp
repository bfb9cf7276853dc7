/*
 * Computes, for each gas, the flux passing through a vertical grid of points and offers it on one
 * data channel per gas. In clock pass 33 the wind and concentration at the grid points are
 * gathered, integrated and converted to the chosen units. The per-gas arrays and the channels
 * share one index, the gas index, and loading restores that order for old files. ResultValid
 * decides whether a value may be shown: changes of units, gases or geometry clear it, and the next
 * integration sets it again. The concentration sensor on the platform decides which gases are
 * measured.
 */
#include "platforms/TIHFSensor.h"

#include "atmosphere/TAlgebraSolutionReadout.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TSurfaceLayerState.h"
#include "atmosphere/TWindField.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TLSModel.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "platforms/IHFIntegration.h"
#include "platforms/TSectionPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/TConcentrationSensor.h"

#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <numbers>

namespace {

// The length of every per-gas array here, and the number of channels.
constexpr int Species = TracerCount;

int32_t& IHFClassValue()
{
    return Session().Project.KindStates.Of<TKindNumber<TIHFSensor>>().Value;
}

// Rounded half away from zero.
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// A per-gas field of the file: exactly one entry per gas, or the load fails.
template <class T> bool ReadSpeciesField(TProjectStream& stream, int field, std::array<T, Species>& values)
{
    std::vector<uint8_t> bytes;
    // The size is compared before the copy, so a field of another length is rejected and cannot
    // overrun the array; with 52 gases a field of doubles must have exactly 416 bytes.
    if (!stream.ReadNestedObject(field, bytes) || bytes.size() != sizeof values)
        return false;
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return true;
}

// The array goes out as raw memory, so its element type is part of the file format: changing it
// makes ReadSpeciesField refuse older files.
template <class T> void WriteSpeciesField(TProjectStream& stream, int field, const std::array<T, Species>& values)
{
    stream.WriteData(field, values.data(), sizeof values);
}

} // namespace

void TIHFSensor::SetIdentity()
{
    Kind = KindCode(TKind::IHFSensor);
    BaseName = "IHF Sensor";
}

void TIHFSensor::SetNewValues()
{
    // The flags are what mark the results as absent; the zeros below are only a defined starting
    // value.
    ResultValid.fill(0);
    Flux.fill(0.0);
    IHF.fill(0.0);
    MassUnit.fill(Kilograms);
    TimeUnit.fill(PerSecond);
}

TIHFSensor::TIHFSensor(TProject* project, TPoint start, TPoint end) : TVerticalPlot(project, start, end)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    Platform->SetStartHeightInUnits(0.1);
    Platform->SetEndHeightInUnits(11.7);
    Platform->SetGridSize(40, 30);
    SetNewValues();
    AddToProject(true);
    // The sensor is created last, on a platform that already has its heights and grid and for a
    // plot that is already in the project.
    CreateConcentrationSensor();
}

TIHFSensor::TIHFSensor(const TIHFSensor& source) : TVerticalPlot(source)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // Units are copied but results are not: the copy has to integrate for itself.
    SetNewValues();
    MassUnit = source.MassUnit;
    TimeUnit = source.TimeUnit;
    if (const TSectionPlatform* from = source.Platform) {
        // The unit goes first because the heights are handed over as numbers in that unit; in the
        // other order, 150 meant as centimetres could be taken as 150 metres.
        Platform->HeightUnit = from->HeightUnit;
        Platform->SetStartHeightInUnits(from->GetStartHeightInUnits());
        Platform->SetEndHeightInUnits(from->GetEndHeightInUnits());
        Platform->SetGridSize(from->XSubdivisions, from->YSubdivisions);
    }
    AddToProject(false);
    CreateConcentrationSensor();
    // The new sensor starts with its own set of gases, so it is matched to the source one by one:
    // if it starts with gas 0 and the source measures 2 and 5, gas 0 is removed and 2 and 5 are
    // added. Each label is rebuilt because the units were replaced.
    for (int i = 0; i < Species; ++i) {
        if (source.MeasuresSpecies(i) && !MeasuresSpecies(i))
            AddSpecies(i);
        else if (!source.MeasuresSpecies(i) && MeasuresSpecies(i))
            RemoveSpecies(i);
        RelabelChannel(i);
    }
    InvalidateResults();
}

TIHFSensor::TIHFSensor(TProject* project, TLegacyStream& legacy) : TVerticalPlot(project, legacy)
{
    SetIdentity();
    SetNewValues();
    legacy.ReadInt32(IHFClassValue());
    legacy.ReadInt32(SensorId);
    legacy.ReadInt32(ObsoleteId);
    // FinishLoading uses this mark to bring the single gas of an old file to its place.
    ReadFromLegacyFile = true;
    AddLoadedToProject();
}

TIHFSensor::TIHFSensor(TProject* project, TProjectStream& stream) : TVerticalPlot(project, stream)
{
    SetIdentity();
    SetNewValues();
    stream.SetClassID(TIHFSensor::ClassID);
    stream.ReadInt32(0, IHFClassValue());
    stream.ReadInt32(1, SensorId);
    stream.ReadInt32(2, ObsoleteId);
    // Reading stops at the first field that is absent or of the wrong length, which may leave some
    // arrays read and others at their defaults; the reset below clears up that mixture.
    const bool whole = ReadSpeciesField(stream, 3, MassUnit) && ReadSpeciesField(stream, 4, TimeUnit) &&
                       ReadSpeciesField(stream, 5, Flux) && ReadSpeciesField(stream, 6, IHF) &&
                       ReadSpeciesField(stream, 7, ResultValid);
    // ChannelLabel and IntegrateIHF index the name tables with these values unchecked, so negative
    // or too large ones have to be caught here.
    const auto inTable = [](const auto& units, std::size_t count) {
        return std::all_of(units.begin(), units.end(), [count](int8_t u) { return u >= 0 && std::size_t(u) < count; });
    };
    if ((!whole || !inTable(MassUnit, MassUnitNames.size()) || !inTable(TimeUnit, TimeUnitNames.size())) &&
        Project != nullptr)
        Project->LoadOK = false;
    // One bad field discards all five, so that units, values and flags belong together again.
    if (!whole || !inTable(MassUnit, MassUnitNames.size()) || !inTable(TimeUnit, TimeUnitNames.size()))
        SetNewValues();
    AddLoadedToProject();
}

TIHFSensor::~TIHFSensor() = default;

TMapObject* TIHFSensor::Clone() const
{
    return new TIHFSensor(*this);
}

void TIHFSensor::CreateConcentrationSensor()
{
    Sensor = dynamic_cast<TConcentrationSensor*>(CreateSensorOfKind(ConcentrationSensorKind, Platform, 1));
    // An id of 0 stands for no sensor; the other methods accept a null Sensor.
    SensorId = Sensor != nullptr ? static_cast<TMapObject*>(Sensor)->ObjectId : 0;
    if (Sensor == nullptr)
        return;
    for (int i = 0; i < Species; ++i) {
        Sensor->SetConcentrationUnits(i, Kilograms);
        Sensor->SetVolumeUnits(i, Kilograms);
    }
}

void TIHFSensor::Write(TProjectStream& stream) const
{
    TVerticalPlot::Write(stream);
    stream.SetClassID(TIHFSensor::ClassID);
    stream.WriteInt32(0, IHFClassValue());
    stream.WriteInt32(1, Sensor != nullptr ? static_cast<const TMapObject*>(Sensor)->ObjectId : SensorId);
    // Zero is written instead of ObsoleteId, so the id of the object to be removed is not carried
    // into new files.
    stream.WriteInt32(2, 0);
    WriteSpeciesField(stream, 3, MassUnit);
    WriteSpeciesField(stream, 4, TimeUnit);
    WriteSpeciesField(stream, 5, Flux);
    WriteSpeciesField(stream, 6, IHF);
    WriteSpeciesField(stream, 7, ResultValid);
}

void TIHFSensor::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TVerticalPlot::FinishLegacyRead(legacy, version);
    // Files before version 4 end without these values, and the defaults from SetNewValues stay.
    if (version < 4)
        return;
    uint8_t mass = Kilograms, time = PerSecond;
    legacy.ReadByte(mass);
    legacy.ReadByte(time);
    legacy.ReadDouble(Flux[0]);
    legacy.ReadDouble(IHF[0]);
    // The units were read into local bytes, so values outside the tables never reach the arrays.
    // Everything goes to entry 0 for now; FinishLoading moves it to the right gas.
    if (mass >= MassUnitNames.size() || time >= TimeUnitNames.size()) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    MassUnit[0] = static_cast<int8_t>(mass);
    TimeUnit[0] = static_cast<int8_t>(time);
}

void TIHFSensor::ResolveLinks()
{
    TVerticalPlot::ResolveLinks();
    Sensor = dynamic_cast<TConcentrationSensor*>(FindMapObjectById(SensorId));
    if (Sensor == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TIHFSensor::FinishLoading()
{
    if (ReadFromLegacyFile && DataBus->Count() == 1) {
        // Old files kept one gas on one channel: its values move to the gas's place, and every other
        // gas gets its channel, so that the 52 stand in gas order.
        const int k = TracerIndexFromLegacyCode(Session().Project.LegacySpeciesCode);
        // For k = 3, entries 0 and 3 trade places, so the values of the old file land at 3 and the
        // defaults at 0. For k = 0 they are already in place. This comes before the labels, which
        // are built from the units.
        if (IsTracerIndex(k) && k != 0) {
            std::swap(MassUnit[0], MassUnit[static_cast<std::size_t>(k)]);
            std::swap(TimeUnit[0], TimeUnit[static_cast<std::size_t>(k)]);
            std::swap(Flux[0], Flux[static_cast<std::size_t>(k)]);
            std::swap(IHF[0], IHF[static_cast<std::size_t>(k)]);
        }
        if (IsTracerIndex(k)) {
            DataBus->GetChannel(0)->SetLabel(ChannelLabel(k));
            for (int i = 0; i < Species; ++i)
                if (i != k)
                    DataBus->AddChannel(ChannelMode::CalculatedOutput, ChannelLabel(i), true);
            // With k = 3 the channels stand as 3, 0, 1, 2, 4 and so on at this point; moving the
            // first one to position 3 gives 0, 1, 2, 3, 4. Existing connections stay with the old
            // channel because it is moved, not replaced.
            DataBus->MoveChannelAt(0, k);
        }
    }
    ReadFromLegacyFile = false;
    TVerticalPlot::FinishLoading();
}

// ---- Channels ---------------------------------------------------------------------------------------

std::string TIHFSensor::ChannelLabel(int species) const
{
    // The index is not checked, so callers pass only valid gas indexes.
    const auto s = static_cast<std::size_t>(species);
    return TracerNames()[s] + " IHF (" + std::string(MassUnitNames[static_cast<std::size_t>(MassUnit[s])]) +
           std::string(TimeUnitNames[static_cast<std::size_t>(TimeUnit[s])]) + ")";
}

void TIHFSensor::DefineChannels()
{
    // Channels are created for all gases, measured or not, so that a channel's position is its gas
    // index. GetChannel(i) and SpeciesOfChannel depend on this; lists and menus leave out the
    // unmeasured ones.
    for (int i = 0; i < Species; ++i)
        DataBus->AddChannel(ChannelMode::CalculatedOutput, ChannelLabel(i), true);
}

void TIHFSensor::RelabelChannel(int species)
{
    if (TDataChannel* channel = DataBus->GetChannel(species))
        channel->SetLabel(ChannelLabel(species));
}

int TIHFSensor::SpeciesOfChannel(const TDataChannel* channel) const
{
    const int index = DataBus->IndexOf(channel);
    // Everything that is not a gas index becomes -1, which ChannelValueText shows as a missing
    // value.
    return IsTracerIndex(index) ? index : -1;
}

std::string TIHFSensor::ChannelValueText(const TDataChannel* channel, bool display) const
{
    const int species = SpeciesOfChannel(channel);
    if (species < 0 || ResultValid[static_cast<std::size_t>(species)] == 0)
        return MissingValueText;
    const double value = IHF[static_cast<std::size_t>(species)];
    if (display)
        return FormatValue(value);
    // The short form of to_chars reads back as exactly the same double and needs at most 24
    // characters, so the buffer is large enough and the result needs no error check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string TIHFSensor::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValueText(channel, false);
}

std::string TIHFSensor::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValueText(channel, true);
}

void TIHFSensor::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    // Only objects with the data recorder trait are offered these channels.
    if (other == nullptr || !KindHasTrait(other->Kind, TKindTrait::DataRecorder))
        return;
    for (int i = 0; i < Species; ++i) {
        TDataChannel* channel = DataBus->GetChannel(i);
        // Channels already connected to the other object are left out unless includeConnected asks
        // for them.
        if (channel != nullptr && MeasuresSpecies(i) && (includeConnected || !channel->IsConnectedToObject(other)))
            owner.Add(channel->Label, channel, tag);
    }
}

void TIHFSensor::ListChannels(TChannelMenu& list)
{
    for (int i = 0; i < Species; ++i)
        if (TDataChannel* channel = DataBus->GetChannel(i); channel != nullptr && MeasuresSpecies(i))
            list.Add(channel->Label, channel);
}

// ---- Per gas ----------------------------------------------------------------------------------------

int TIHFSensor::GetMassUnits(int species) const
{
    return IsTracerIndex(species) ? MassUnit[static_cast<std::size_t>(species)] : Kilograms;
}

int TIHFSensor::GetTimeUnits(int species) const
{
    return IsTracerIndex(species) ? TimeUnit[static_cast<std::size_t>(species)] : PerSecond;
}

double TIHFSensor::GetIHF(int species) const
{
    // Invalidating clears only the flags, so this may be the value of an earlier step;
    // IsResultValid tells whether it holds.
    return IsTracerIndex(species) ? IHF[static_cast<std::size_t>(species)] : 0.0;
}

double TIHFSensor::GetFlux(int species) const
{
    return IsTracerIndex(species) ? Flux[static_cast<std::size_t>(species)] : 0.0;
}

bool TIHFSensor::IsResultValid(int species) const
{
    return IsTracerIndex(species) && ResultValid[static_cast<std::size_t>(species)] != 0;
}

void TIHFSensor::SetMassUnits(int species, int unit)
{
    if (!IsTracerIndex(species) || unit < 0 || unit >= static_cast<int>(MassUnitNames.size()) ||
        unit == MassUnit[static_cast<std::size_t>(species)])
        return;
    // The unit is stored before the relabelling, which reads it. The old IHF value is not
    // converted but declared invalid, and the next integration fills it in the new unit.
    MassUnit[static_cast<std::size_t>(species)] = static_cast<int8_t>(unit);
    RelabelChannel(species);
    ResultValid[static_cast<std::size_t>(species)] = 0;
    MarkChanged(MassUnitChanged, true);
}

void TIHFSensor::SetTimeUnits(int species, int unit)
{
    if (!IsTracerIndex(species) || unit < 0 || unit >= static_cast<int>(TimeUnitNames.size()) ||
        unit == TimeUnit[static_cast<std::size_t>(species)])
        return;
    TimeUnit[static_cast<std::size_t>(species)] = static_cast<int8_t>(unit);
    RelabelChannel(species);
    ResultValid[static_cast<std::size_t>(species)] = 0;
    MarkChanged(TimeUnitChanged, true);
}

bool TIHFSensor::MeasuresSpecies(int species) const
{
    return Sensor != nullptr && Sensor->MeasuresSpecies(species);
}

void TIHFSensor::AddSpecies(int species)
{
    if (Sensor == nullptr || !IsTracerIndex(species))
        return;
    Sensor->AddSpecies(species, Kilograms, 0.0, Kilograms);
    // A value computed before the gas was added must not pass for a current one.
    ResultValid[static_cast<std::size_t>(species)] = 0;
}

void TIHFSensor::RemoveSpecies(int species)
{
    if (Sensor == nullptr || !IsTracerIndex(species))
        return;
    Sensor->RemoveSpecies(species);
    ResultValid[static_cast<std::size_t>(species)] = 0;
}

int TIHFSensor::GetFirstSpecies() const
{
    return Sensor != nullptr ? Sensor->GetFirstSpecies() : -1;
}

// ---- The step ---------------------------------------------------------------------------------------

void TIHFSensor::InvalidateResults()
{
    ResultValid.fill(0);
}

const TAlgebraSolutionReadout* TIHFSensor::AlgebraEngine() const
{
    if (Project == nullptr || Project->Atmosphere == nullptr || Project->Atmosphere->ConcentrationField == nullptr)
        return nullptr;
    // A field that works with another kind of engine gives null here, and no gas then gets a
    // result.
    return dynamic_cast<const TAlgebraSolutionReadout*>(Project->Atmosphere->ConcentrationField->AlgebraEngine);
}

template <> TChangeInterest HeardChangesOf<TIHFSensor>()
{
    TChangeInterest heard = HeardChangesOf<TVerticalPlot>();
    return heard;
}

void TIHFSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TVerticalPlot::ObjectChanged(sender, code);
    // The values belong to the grid they were integrated over, so a change of its place, heights
    // or points makes them void at once, without waiting for the next step.
    if (sender != nullptr && sender == Platform &&
        (code == ChangeCode::Moved || code == TSensorPlatform::HeightChanged ||
         code == TSensorPlatform::HeightUnitChanged || code == TSensorPlatform::LocationsChanged))
        InvalidateResults();
}

void TIHFSensor::OnClockEvent(float time, uint8_t pass)
{
    TVerticalPlot::OnClockEvent(time, pass);
    if (pass == 33) {
        const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
        const bool fields = atmosphere != nullptr && atmosphere->WindField != nullptr &&
                            atmosphere->ConcentrationField != nullptr && atmosphere->WindField->IsValid() &&
                            atmosphere->ConcentrationField->IsValid();
        // IntegrateIHF uses the project, the fields, the platform and the sensor without checks of
        // its own, so they are all tested here; cells without width or height leave no area to
        // integrate over.
        if (fields && Platform != nullptr && Sensor != nullptr && Platform->CellWidth > 0.0 &&
            Platform->CellHeight > 0.0) {
            IntegrateIHF();
        } else {
            InvalidateResults();
            SetValid(false);
        }
    } else if (pass == 36) {
        ShellView& view = CurrentShellView();
        // The panel is refreshed only while it shows this very sensor.
        if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
            view.UpdateInfo();
    }
}

void TIHFSensor::IntegrateIHF()
{
    const TWindField* wind = Project->Atmosphere->WindField;
    const int nx = Platform->XSubdivisions;
    const int ny = Platform->YSubdivisions;
    const auto points = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // All three arrays hold point (p, q) at p * ny + q: with 30 rows, point (2, 5) is number 65.
    // Points without a location stay at zero.
    std::vector<double> c(points, 0.0), u(points, 0.0), d(points, 0.0);
    for (int p = 0; p < nx; ++p)
        for (int q = 0; q < ny; ++q)
            if (const TSensorLocation* location = Platform->GetLocation(nullptr, p, q)) {
                u[static_cast<std::size_t>(p * ny + q)] = wind->GetWindSpeedAt(*location);
                d[static_cast<std::size_t>(p * ny + q)] = wind->GetWindDirectionAt(*location);
            }
    TIHFInputs in;
    in.Columns = nx;
    in.Rows = ny;
    in.ColumnSpacing = Platform->CellWidth;
    in.RowSpacing = Platform->CellHeight;
    // The array c is refilled for each gas after this line, so the integration depends on in.C
    // referring to c's own storage; c must not be resized from here on.
    in.C = c;
    in.U = u;
    in.D = d;
    // The normal is a quarter turn from the line's direction: an Angle of 0 gives -1.5 pi, the
    // same direction as +0.5 pi.
    in.NormalDirection = Angle - 1.5 * std::numbers::pi;
    // The band between the ground's roughness length and the lowest row, sampled at five heights.
    in.Zo = SurfaceLayerStateOf(Project).Zo;
    in.LowestHeight = std::min(Platform->StartHeight, Platform->EndHeight);
    // The last row lies at the start height and row 0 at the end height, so the lowest row depends
    // on which of the two is smaller.
    in.LowestRow = Platform->StartHeight <= Platform->EndHeight ? ny - 1 : 0;
    std::vector<double> bandU, bandD;
    // If the lowest row is not above the roughness length there is no band, and BandU and BandD
    // are left unset.
    if (in.LowestHeight > in.Zo) {
        bandU.resize(static_cast<std::size_t>(nx) * IHFBandLevels);
        bandD.resize(bandU.size());
        for (int p = 0; p < nx; ++p) {
            const TSensorLocation* lowest = Platform->GetLocation(nullptr, p, in.LowestRow);
            for (int k = 0; k < IHFBandLevels && lowest != nullptr; ++k) {
                // The extra samples stand straight below the lowest point of the column; sample k
                // of column p is stored at p * IHFBandLevels + k.
                TSensorLocation at(IHFBandHeight(in.Zo, in.LowestHeight, k), lowest->x, lowest->y);
                bandU[static_cast<std::size_t>(p * IHFBandLevels + k)] = wind->GetWindSpeedAt(at);
                bandD[static_cast<std::size_t>(p * IHFBandLevels + k)] = wind->GetWindDirectionAt(at);
            }
        }
        in.BandU = bandU;
        in.BandD = bandD;
    }
    const TAlgebraSolutionReadout* engine = AlgebraEngine();
    bool anyValid = false;
    for (int i = 0; i < Species; ++i) {
        const auto s = static_cast<std::size_t>(i);
        // The flag is cleared first, so each way out of this turn of the loop leaves the gas
        // without a valid result.
        ResultValid[s] = 0;
        if (!MeasuresSpecies(i) || engine == nullptr || !engine->HasSolution(i))
            continue;
        // The sensor's value index rises by four per gas: gas 0 reads 1, gas 2 reads 9.
        for (int p = 0; p < nx; ++p)
            for (int q = 0; q < ny; ++q)
                c[static_cast<std::size_t>(p * ny + q)] = Sensor->GetValueAt(4 * i + 1, p, q);
        // The leading colons are needed because the member function of the same name hides the
        // free one.
        const TIHFResult result = ::IntegrateIHF(in);
        if (result.Status != TIHFStatus::Ok)
            continue;
        Flux[s] = result.Flux;
        const std::string unit(MassUnitNames[static_cast<std::size_t>(MassUnit[s])]);
        const std::string time(TimeUnitNames[static_cast<std::size_t>(TimeUnit[s])]);
        // Flux keeps the unconverted value. With a mass factor of 0.001 and a time factor of 3600,
        // a flux of 0.002 becomes 0.002 / 0.001 * 3600 = 7200.
        IHF[s] = Flux[s] / MassUnitFactor(unit) * TimeUnitFactor(time);
        ResultValid[s] = 1;
        anyValid = true;
    }
    // One gas with a result is enough for the sensor as a whole to count as valid.
    SetValid(anyValid);
}

// ---- The pointer, the dialog and the summary --------------------------------------------------------

void TIHFSensor::OnButtonUp(TMessage& message)
{
    // Releasing the button without Ctrl does nothing here, so the base class's reaction needs the
    // key.
    if (MouseCtrl(message))
        TVerticalPlot::OnButtonUp(message);
}

void TIHFSensor::EditProperties(void*, bool)
{
    // The platform is told which sensor was used last before the dialog opens; DialogOpen is true
    // only while Execute runs.
    if (Platform != nullptr)
        Platform->LastSensor = Sensor;
    TBusy busy(*this);
    DialogOpen = true;
    CurrentDialogService().Execute("TIHFSensorDataForm", *this, true);
    DialogOpen = false;
}

void TIHFSensor::ShowInInfoPanel(TPoint point)
{
    // This calls TMapObject directly and so passes over what TVerticalPlot would show.
    TMapObject::ShowInInfoPanel(point);
}

void TIHFSensor::OnResetRequest()
{
    TVerticalPlot::OnResetRequest();
    if (ObsoleteId == 0 || Project == nullptr)
        return;
    // The deletion is requested by message, not carried out inside this handler. The id is cleared
    // afterwards, so later resets do not ask again.
    if (TMapObject* obsolete = FindMapObjectById(ObsoleteId); obsolete != nullptr && obsolete != this)
        Project->SendMessage(WM_USER_DELETE_OBJECT, 0, 0, obsolete);
    ObsoleteId = 0;
}

std::string TIHFSensor::GetListName() const
{
    std::string names;
    for (int i = 0; i < Species; ++i)
        if (MeasuresSpecies(i))
            names += TracerNames()[static_cast<std::size_t>(i)] + ", ";
    // The loop leaves a comma and a blank after the last gas: "A, B, " becomes "A, B". With no gas
    // measured, the name is followed by empty brackets.
    while (!names.empty() && (names.back() == ' ' || names.back() == ','))
        names.pop_back();
    return Name + " (" + names + ")";
}

void TIHFSensor::WriteSummary(TStringList& list) const
{
    list.Add(" " + Name + ": ", HeadingLineTag);
    list.Add("Platform data:", StateLineTag);
    if (Platform != nullptr)
        Platform->WriteSummary(list);
    if (!Enabled) {
        list.Add(" Not enabled", NotEnabledLineTag);
        return;
    }
    list.Add("IHF data:", StateLineTag);
    for (int i = 0; i < Species; ++i)
        if (MeasuresSpecies(i)) {
            const TDataChannel* channel = DataBus->GetChannel(i);
            list.Add("     " + channel->Label + ": " + ChannelValueText(channel, true) + "  (calculated)");
        }
    // Outside a run the summary ends with a note on absent or disabled sensors; during a run it
    // says that results are pending and gives the height of the first backward model in the list.
    if (!RunInProgress()) {
        if (Platform == nullptr || Platform->GetSensorCount() == 0)
            list.Add(" No sensors attached");
        else if (Platform->EnabledSensorCount == 0)
            list.Add(" No enabled sensors attached");
        return;
    }
    list.Add(" " + ResultsPendingText, NotEnabledLineTag);
    for (const TMapObject* model : LSModelList())
        if (const auto* backward = dynamic_cast<const TBackwardLSModel*>(model)) {
            list.Add("     Active height: " + FormatByPattern(backward->Specifier.Zc, "0.00") + " m", StateLineTag);
            break;
        }
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TIHFSensor::Draw(QPainter* canvas)
{
    TVerticalPlot::Draw(canvas);
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    // Nine arrows along the line, pointing the way the flux is counted.
    const TPoint p1 = Position;
    const TPoint p2 = EndPoint;
    const TPoint d{Round((p1.x - p2.x) * 0.1), Round((p1.y - p2.y) * 0.1)};
    const double theta = Angle;
    // Half the shaft: each arrow reaches 12 pixels to either side of the line, with its tip on the
    // side opposite to Angle.
    const TPoint w{Round(12 * std::cos(theta)), Round(12 * std::sin(theta))};
    // About 20 degrees, the angle between the shaft and each 8-pixel barb.
    const double barb = 0.1111 * std::numbers::pi;
    for (int i = 1; i <= 9; ++i) {
        const TPoint q{p2.x + i * d.x, p2.y + i * d.y};
        const TPoint tip{q.x - w.x, q.y - w.y};
        draw.Line(q.x + w.x, q.y + w.y, tip.x, tip.y);
        for (const double side : {theta - barb, theta + barb})
            draw.Line(tip.x, tip.y, tip.x + Round(8 * std::cos(side)), tip.y + Round(8 * std::sin(side)));
    }
}

void TIHFSensor::DrawIcon(QPainter* canvas, const TRect& rect)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    const int w = rect.Width();
    const int h = rect.Height();
    draw.Line(2, h - 3, w - 3, 2);
    for (int i = 1; i <= 3; ++i) {
        const int x = i * w / 4;
        // The arrows' centres follow the diagonal by quarters: in a 24 by 24 icon they lie at (6,
        // 17), (12, 12) and (18, 7), with integer division rounding the steps down.
        const int y = h - 3 - i * (h - 5) / 4;
        draw.Line(x - 4, y - 4, x + 4, y + 4);
        draw.Line(x + 4, y + 4, x + 4, y);
        draw.Line(x + 4, y + 4, x, y + 4);
    }
}
