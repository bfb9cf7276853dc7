/*
 * Turns the gas columns of an instrument file's header into file sensors and ties each of them to
 * a concentration sensor on the map. ReadCerexSensorHeader resets the shared TCerexState and
 * parses the columns in order, each one creating a file sensor or adding a gas to an earlier one.
 * ScanMapSensors then sorts the map sensors into matches, candidates and conflicts, and
 * AssignMapSensor or CreateMapSensor settles the choice and lays the cables. File sensors enter
 * the session's list when constructed and leave it when destroyed, so the list owns them and a
 * reset invalidates every pointer to them.
 */
#include "devices/TCerexSensorFileData.h"

#include "devices/TCerexDataFile.h"
#include "devices/TCerexState.h"
#include "devices/TDataLineReader.h"
#include "devices/TDataLogger.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/TLSConcentrationSensor.h"

#include <algorithm>
#include <charconv>

// The state belongs to the current project, so callers fetch it anew instead of keeping the
// reference from one project to the next.
TCerexState& SessionCerexState()
{
    return Session().Project.KindStates.Of<TCerexState>();
}

namespace {

constexpr int StandardColumnCount = 16;
constexpr int UserGasSlots = 5;
// Concentrations from the file are in ppbv.
constexpr int CerexPpbvUnit = 9;
constexpr int DefaultVolumeUnit = 4;
constexpr double CreatedSensorHeight = 1.5; // m


// The user-defined slot of a gas text: the one of that name, else the first unused one, which takes the
// name; -1 when all five hold other names.
int UserGasSlot(const std::string& gasText)
{
    TCerexState& state = SessionCerexState();
    // Names are compared first, over all five slots, so a gas seen before keeps its slot. The
    // default names count too: after a reset "Gas3" finds slot 2 and returns FirstUserTracer + 2.
    for (int slot = 0; slot < UserGasSlots; ++slot)
        if (state.UserGasNames[static_cast<std::size_t>(slot)] == gasText)
            return FirstUserTracer + slot;
    // Only AddGasColumn sets GasUsed, so a slot named here still counts as free until the column
    // is added. The second lookup there finds the same slot by the name written now.
    for (int slot = 0; slot < UserGasSlots; ++slot)
        if (!state.GasUsed[static_cast<std::size_t>(FirstUserTracer + slot)]) {
            state.UserGasNames[static_cast<std::size_t>(slot)] = gasText;
            return FirstUserTracer + slot;
        }
    return -1;
}

// The species of a header field's gas text: a fixed species by its exact name, else a user slot.
int ParseTracer(const std::string& field, std::string& gasText)
{
    // The gas follows the last colon, and a field without a colon is all gas: "L1:Path A:CH4" and
    // "CH4" both give "CH4". The comparison below is case-sensitive, so another spelling goes to a
    // user slot.
    const auto colon = field.rfind(':');
    gasText = TrimDataText(colon == std::string::npos ? field : field.substr(colon + 1));
    for (int k = 0; k < FirstUserTracer; ++k)
        if (gasText == DefaultTracerNames[static_cast<std::size_t>(k)])
            return k;
    const int slot = UserGasSlot(gasText);
    // The error travels through the shared state, where ParseCerexColumnHeader looks for it before
    // it uses the returned species.
    if (slot < 0)
        SessionCerexState().HeaderError = CerexHeaderError::TooManyUserGases;
    return slot;
}

// The type and number of a sensor ID ("L1", "p 12"); false when either is bad.
bool ParseSensorId(const std::string& id, uint8_t& type, int32_t& number)
{
    // front() needs at least one character.
    if (id.empty())
        return false;
    const char first = id.front();
    if (first == 'P' || first == 'p')
        type = TCerexSensorFileData::PointType;
    else if (first == 'L' || first == 'l')
        type = TCerexSensorFileData::LineType;
    else
        return false;
    // from_chars does not skip leading spaces, so "p 12" must be trimmed to "12" first.
    const std::string rest = TrimDataText(id.substr(1));
    if (rest.empty())
        return false;
    const char* end = rest.data() + rest.size();
    const auto [ptr, ec] = std::from_chars(rest.data(), end, number);
    // The whole rest must be digits of one number: "L1a" stops before the end and fails, and a
    // number too large for int32_t fails through ec. On failure type may already be written, so
    // callers must ignore both outputs.
    return ec == std::errc() && ptr == end;
}

const std::vector<TMapObject*>& MeasuredMapSensors()
{
    return TLSConcentrationSensor::MeasuredSensors();
}

bool AssignedToAny(const TMapObject* sensor)
{
    // The file sensor that is asking is included, so its own assigned sensor also counts as taken.
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors)
        if (file->AssignedSensor == sensor)
            return true;
    return false;
}

// Assigned to some file sensor, or matched or a candidate of one still without a map sensor.
bool UsedByAny(const TMapObject* sensor)
{
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors) {
        if (file->AssignedSensor == sensor)
            return true;
        // Once a file sensor has its map sensor, its leftover match and candidates no longer
        // reserve anything.
        if (file->AssignedSensor != nullptr)
            continue;
        if (file->MatchedSensor == sensor)
            return true;
        if (std::find(file->CandidateSensors.begin(), file->CandidateSensors.end(), sensor) !=
            file->CandidateSensors.end())
            return true;
    }
    return false;
}

// Whether a concentration sensor whose platform has the kind stands with its platform exactly there.
bool PositionTaken(TPoint position, uint8_t platformKind)
{
    for (TMapObject* object : TLSConcentrationSensor::AllSensors()) {
        const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(object);
        if (sensor == nullptr || sensor->GetPlatform() == nullptr || sensor->PlatformKind != platformKind)
            continue;
        // The position is read from the platform, not the sensor, and must be equal in both
        // coordinates; a sensor one unit away does not block the place.
        const auto* platform = dynamic_cast<const TSensorPlatform*>(sensor->GetPlatform()->AsMapObject());
        if (platform != nullptr && platform->GetScreenPosition() == position)
            return true;
    }
    return false;
}

// Tries places at a fixed spacing until one is free: line sensors start at (260, 260), then (260,
// 300), while towers start at (200, 100), then (260, 100). The places are all different and the
// sensors finite in number, so the loop ends.
TPoint FreePosition(bool line)
{
    for (int i = 0;; ++i) {
        const TPoint position = line ? TPoint{260, 260 + 40 * i} : TPoint{200 + 60 * i, 100};
        if (!PositionTaken(position, line ? 1 : 0))
            return position;
    }
}

} // namespace

// ---- The file sensor ---------------------------------------------------------------------------------

TCerexSensorFileData::TCerexSensorFileData(TCerexDataFile* owner, int column, const std::string& gasText, int tracer,
                                           int32_t number, const std::string& name, uint8_t type)
    : SensorNumber(number), SensorType(type), Name(name), Owner(owner)
{
    // The result is not checked here. A sensor whose first gas fails still joins the list with
    // Valid false, and HeaderError makes the column parse fail.
    AddGasColumn(column, tracer, gasText);
    SessionCerexState().FileSensors.push_back(this);
}

// The number -1 and the empty name are placeholders; later short-form columns find this instrument
// by its unspecified type alone.
TCerexSensorFileData::TCerexSensorFileData(TCerexDataFile* owner, int column, const std::string& gasText, int tracer)
    : TCerexSensorFileData(owner, column, gasText, tracer, -1, std::string(), UnspecifiedType)
{
}

TCerexSensorFileData::~TCerexSensorFileData()
{
    // Removing itself from the list is what lets ResetCerexSensorHeader delete from the back until
    // the list is empty.
    std::erase(SessionCerexState().FileSensors, this);
}

bool TCerexSensorFileData::AddGasColumn(int column, int tracer, const std::string& gasText)
{
    if (tracer >= FirstUserTracer) {
        // User gases are looked up again by text, and the slot found replaces the number passed
        // in.
        tracer = UserGasSlot(gasText);
        if (tracer < 0) {
            Valid = false;
            SessionCerexState().HeaderError = CerexHeaderError::TooManyUserGases;
            return false;
        }
    }
    if (tracer < 0 || tracer >= TracerCount)
        return false;
    const auto k = static_cast<std::size_t>(tracer);
    // Columns holds one column per species, so a second column for the same gas would overwrite
    // the first; it is refused and the instrument marked invalid. The same gas in two different
    // instruments is allowed.
    if (GasFlags[k]) {
        Valid = false;
        SessionCerexState().HeaderError = CerexHeaderError::RepeatedGas;
        return false;
    }
    GasFlags[k] = true;
    SessionCerexState().GasUsed[k] = true;
    // An entry of Columns means something only where GasFlags is set, since unset entries are 0,
    // which is also a column index.
    Columns[k] = column;
    return true;
}

bool TCerexSensorFileData::MeasuresGas(int species) const
{
    return species >= 0 && species < TracerCount && GasFlags[static_cast<std::size_t>(species)];
}

void TCerexSensorFileData::SetSensorType(uint8_t type)
{
    // Without this return, choosing the same type again would drop the current assignment through
    // the scan below.
    if (type == SensorType)
        return;
    SensorType = type;
    Name = type == LineType ? LineTypeText : PointTypeText;
    ScanMapSensors(true);
}

void TCerexSensorFileData::ClearAssignment()
{
    AssignedSensor = MatchedSensor = nullptr;
    ConflictingSensors.clear();
    CandidateSensors.clear();
}

void TCerexSensorFileData::ScanMapSensors(bool clear)
{
    if (clear)
        AssignedSensor = nullptr;
    // The lists are rebuilt from nothing, so a sensor deleted or renamed since the last scan
    // leaves no stale entry.
    MatchedSensor = nullptr;
    ConflictingSensors.clear();
    CandidateSensors.clear();
    for (TMapObject* object : MeasuredMapSensors()) {
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object);
        // Assigned sensors are passed over for every instrument. With clear false this also hides
        // this instrument's own assigned sensor from its lists.
        if (sensor == nullptr || AssignedToAny(sensor))
            continue;
        // An instrument of unspecified type (255) equals only sensors whose platform kind is
        // neither 0 nor 1.
        const bool sameType = CerexSensorTypeOf(sensor) == SensorType;
        // Name and type together make a match, which is a candidate as well. The right name on the
        // wrong type is a conflict, and the right type under another name is only a candidate. If
        // several sensors match, the last one stays in MatchedSensor.
        if (sensor->GetDisplayName() == Name) {
            if (sameType) {
                CandidateSensors.push_back(sensor);
                MatchedSensor = sensor;
            } else {
                ConflictingSensors.push_back(sensor);
            }
        } else if (sameType) {
            CandidateSensors.push_back(sensor);
        }
    }
}

void TCerexSensorFileData::AssignMapSensor(TLSConcentrationSensor* sensor)
{
    if (sensor == nullptr) {
        AssignedSensor = nullptr;
        // The released sensor is free again, so all instruments rescan to list it. Passing false
        // keeps the assignments of the others.
        for (TCerexSensorFileData* file : CerexFileSensors())
            file->ScanMapSensors(false);
        return;
    }
    AssignedSensor = sensor;
    // Both end up under one name. If the map already has an object called Name, the instrument
    // adopts the sensor's display name; otherwise the sensor takes the instrument's name, which
    // cannot then clash.
    if (MapObjectNameExists(Name))
        Name = sensor->GetDisplayName();
    else
        sensor->SetName(Name);
    CandidateSensors.clear();
    // Makes the sensor's species equal the instrument's gases: missing ones are added in ppbv,
    // extra ones removed, and those already present keep their settings.
    for (int k = 0; k < TracerCount; ++k) {
        if (GasFlags[static_cast<std::size_t>(k)]) {
            if (!sensor->MeasuresSpecies(k))
                sensor->AddSpecies(k, CerexPpbvUnit, 0.0, DefaultVolumeUnit);
        } else {
            sensor->RemoveSpecies(k);
        }
    }
    // Old cables go before new ones are laid, so only this instrument's columns feed the sensor.
    sensor->GetDataBus().DisconnectAllInputs();
    if (Owner != nullptr) {
        for (int k = 0; k < TracerCount; ++k) {
            if (!GasFlags[static_cast<std::size_t>(k)])
                continue;
            // The header's column index serves directly as the device's channel index, so the
            // device's channels must stand in file column order.
            TDataChannel* column = Owner->GetDataBus().GetChannel(Columns[static_cast<std::size_t>(k)]);
            // Each species has four channels on the sensor and its concentration is the second of
            // them: species 0 uses channel 1, species 2 uses channel 9. ConnectSensorToOutput
            // relies on the same layout.
            TDataChannel* target = sensor->GetDataBus().GetChannel(4 * k + 1);
            if (column == nullptr || target == nullptr)
                continue;
            column->ConnectTo(target);
            column->SetLabel(sensor->GetDisplayName() + ": " + TCerexDataFile::GetTracerName(k) +
                             " Concentration (ppbv)");
        }
    }
    if (sensor->PlatformKind == 1)
        if (auto* linear = dynamic_cast<TLinearPlatform*>(sensor->GetPlatform()))
            linear->SetPathOption(0);
    // The other instruments lose this sensor from their matches, candidates and conflicts, so it
    // is not offered twice.
    for (TCerexSensorFileData* file : CerexFileSensors())
        if (file != this)
            file->ReleaseMapSensor(sensor);
}

void TCerexSensorFileData::CreateMapSensor()
{
    TProject* project = Owner != nullptr ? Owner->GetProject() : Session().Project.CurrentProject;
    if (project == nullptr)
        return;
    TLSConcentrationSensor* sensor = nullptr;
    if (SensorType == PointType) {
        auto* tower = new TInstrumentTower(project, FreePosition(false));
        sensor = dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorForTool(ToolCode(TMapTool::ConcentrationSensor), tower->GetPlatform(), 0));
        if (sensor == nullptr)
            return;
        sensor->SetName(Name);
        sensor->SetGivenMode(0);
        sensor->SetHeight(CreatedSensorHeight);
    } else {
        const TPoint start = FreePosition(true);
        auto* laser = new TLaser(project, 0, start, TPoint{start.x + 260, start.y});
        laser->SetName(Name);
        TLinePlatform* platform = laser->GetPlatform();
        if (platform == nullptr)
            return;
        platform->SetPathOption(0);
        const double factor = platform->HeightUnitFactor();
        // The constant is in metres and the platform takes its own height unit, so it is divided
        // by the metres per unit: a factor of 0.3048 gives about 4.92. Both ends get the same
        // height, which makes the path level.
        platform->SetStartHeightInUnits(CreatedSensorHeight / factor);
        platform->SetEndHeightInUnits(CreatedSensorHeight / factor);
        sensor = dynamic_cast<TLSConcentrationSensor*>(platform->GetSensor(0));
        if (sensor == nullptr)
            return;
        sensor->SetGivenMode(0);
    }
    // The unit is set for every species here because AssignMapSensor leaves species the new sensor
    // already measures untouched.
    for (int k = 0; k < TracerCount; ++k)
        sensor->SetConcentrationUnits(k, CerexPpbvUnit);
    AssignMapSensor(sensor);
}

void TCerexSensorFileData::ReleaseMapSensor(TMapObject* sensor)
{
    // Only the pointer is compared, and AssignedSensor stays as it is.
    if (MatchedSensor == sensor)
        MatchedSensor = nullptr;
    std::erase(ConflictingSensors, sensor);
    std::erase(CandidateSensors, sensor);
}

void TCerexSensorFileData::AttachFromCables(TCerexDataFile* device)
{
    if (device == nullptr)
        return;
    const TDataBus& bus = device->GetDataBus();
    // The standard columns carry no gas, so the search starts at channel 16. Both loop conditions
    // test AssignedSensor, so the first fitting cable ends the search and an instrument already
    // assigned is left alone.
    for (int c = StandardColumnCount; c < bus.Count() && AssignedSensor == nullptr; ++c) {
        const TDataChannel* channel = bus.GetChannel(c);
        for (int i = 0; channel != nullptr && i < channel->GetOutputCount() && AssignedSensor == nullptr; ++i) {
            const TDataChannel* target = channel->GetOutputTarget(i);
            auto* sensor = target != nullptr ? dynamic_cast<TLSConcentrationSensor*>(target->GetOwner()) : nullptr;
            if (sensor == nullptr)
                continue;
            // The cable counts only if it leaves from one of this instrument's own columns, since
            // other instruments use the same device. Only the assignment is restored; names,
            // species and cables stay as loaded.
            for (int k = 0; k < TracerCount; ++k)
                if (GasFlags[static_cast<std::size_t>(k)] && Columns[static_cast<std::size_t>(k)] == c) {
                    AssignedSensor = sensor;
                    break;
                }
        }
    }
}

int TCerexSensorFileData::ConnectSensorToOutput(TDataLogger* output, int n) const
{
    if (AssignedSensor == nullptr || output == nullptr)
        return n;
    // Channels are handed out in order of species number, not of the file's columns.
    for (int k = 0; k < TracerCount; ++k) {
        if (!AssignedSensor->MeasuresSpecies(k))
            continue;
        // Species the user added beyond the file's columns find no logger channel.
        TDataChannel* column = output->ColumnChannel(n);
        TDataChannel* source = AssignedSensor->GetDataBus().GetChannel(4 * k + 1);
        if (column != nullptr && source != nullptr)
            column->ConnectFrom(source);
        // The count moves on even when no cable could be made, so the following species and
        // instruments keep their places.
        ++n;
    }
    return n;
}

uint8_t CerexSensorTypeOf(const TLSConcentrationSensor* sensor)
{
    if (sensor == nullptr)
        return TCerexSensorFileData::UnspecifiedType;
    switch (sensor->PlatformKind) {
    case 0: return TCerexSensorFileData::PointType;
    case 1: return TCerexSensorFileData::LineType;
    default: return TCerexSensorFileData::UnspecifiedType;
    }
}

// ---- The header functions ----------------------------------------------------------------------------

const std::vector<TCerexSensorFileData*>& CerexFileSensors()
{
    return SessionCerexState().FileSensors;
}

void ResetCerexSensorHeader()
{
    TCerexState& state = SessionCerexState();
    state.ShortForm = false;
    state.GasUsed.fill(false);
    for (int slot = 0; slot < UserGasSlots; ++slot)
        state.UserGasNames[static_cast<std::size_t>(slot)] = "Gas" + std::to_string(slot + 1);
    // The destructor changes the vector, so a loop over its elements would be invalidated; taking
    // the last one each time avoids that.
    while (!state.FileSensors.empty())
        delete state.FileSensors.back();
}

uint8_t GetCerexHeaderError()
{
    return SessionCerexState().HeaderError;
}

bool IsShortHeaderForm()
{
    return SessionCerexState().ShortForm;
}

bool ParseCerexColumnHeader(TCerexDataFile* owner, int column, const std::string& field)
{
    TCerexState& state = SessionCerexState();
    // ParseTracer and AddGasColumn only ever set an error, so it must be cleared before each field
    // for the return value to speak of this field alone.
    state.HeaderError = CerexHeaderError::None;
    state.CurrentText = field;
    const auto colons = std::count(field.begin(), field.end(), ':');
    std::string gasText;
    if (colons == 0) {
        state.ShortForm = true;
        const int tracer = ParseTracer(field, gasText);
        if (state.HeaderError == CerexHeaderError::None) {
            bool taken = false;
            const std::vector<TCerexSensorFileData*> files = state.FileSensors;
            // The first short column creates the unnamed instrument and the later ones join it,
            // whatever their position.
            for (TCerexSensorFileData* file : files)
                if (file->SensorType == TCerexSensorFileData::UnspecifiedType) {
                    file->AddGasColumn(column, tracer, gasText);
                    taken = true;
                }
            if (!taken)
                new TCerexSensorFileData(owner, column, gasText, tracer);
        }
    } else if (colons == 1) {
        // One colon leaves open whether the ID or the name is absent, so the field is refused.
        state.HeaderError = CerexHeaderError::Format;
    } else {
        // The name is all that lies between the first and last colon, so it may contain colons
        // itself. In "L1:Path A:CH4" they are at 2 and 9, which gives 6 characters from index 3:
        // "Path A".
        const auto first = field.find(':');
        const auto last = field.rfind(':');
        uint8_t type = 0;
        int32_t number = 0;
        if (!ParseSensorId(TrimDataText(field.substr(0, first)), type, number)) {
            state.HeaderError = CerexHeaderError::SensorId;
        } else {
            const std::string name = TrimDataText(field.substr(first + 1, last - first - 1));
            const int tracer = ParseTracer(field, gasText);
            if (state.HeaderError == CerexHeaderError::None) {
                bool sameInstrument = false;
                const std::vector<TCerexSensorFileData*> files = state.FileSensors;
                for (TCerexSensorFileData* file : files) {
                    // Type and number identify an instrument, and numbers compare by value, so
                    // "L1" and "l 01" are the same one.
                    if (file->SensorType != type || file->SensorNumber != number)
                        continue;
                    sameInstrument = true;
                    if (file->Name == name)
                        file->AddGasColumn(column, tracer, gasText);
                    else
                        state.HeaderError = CerexHeaderError::ConflictingNames;
                }
                // After "L1:Path A:CH4", the field "L1:Path B:CO2" is a conflicting name, but
                // "P1:Path A:CO2" is a repeated name, because a name must be unique across both
                // types.
                if (!sameInstrument) {
                    const bool nameTaken = std::any_of(files.begin(), files.end(), [&name](const auto* file) {
                        return file->Name == name;
                    });
                    if (nameTaken)
                        state.HeaderError = CerexHeaderError::RepeatedName;
                    else
                        new TCerexSensorFileData(owner, column, gasText, tracer, number, name, type);
                }
            }
        }
    }
    return state.HeaderError == CerexHeaderError::None;
}

bool ReadCerexSensorHeader(TCerexDataFile* owner, const std::vector<std::string>& fields)
{
    ResetCerexSensorHeader();
    // Indexes count from 0, so the first gas column is the 17th field. After a failure the file
    // sensors built so far stay in the list until the next reset.
    for (std::size_t i = StandardColumnCount; i < fields.size(); ++i)
        if (!ParseCerexColumnHeader(owner, static_cast<int>(i), TrimDataText(fields[i])))
            return false;
    return true;
}

void CopyGasesToDevice(TCerexDataFile* device)
{
    if (device == nullptr)
        return;
    const TCerexState& state = SessionCerexState();
    for (int k = 0; k < FirstParticulateTracer; ++k)
        device->SetSpeciesFlag(k, state.GasUsed[static_cast<std::size_t>(k)]);
    // The user gases fill the range up to FirstParticulateTracer, which must span no more than the
    // five names of the state.
    for (int k = FirstUserTracer; k < FirstParticulateTracer; ++k)
        device->SetUserGasName(k, state.UserGasNames[static_cast<std::size_t>(k - FirstUserTracer)]);
}

int CountFileGases()
{
    const auto& used = SessionCerexState().GasUsed;
    // Counts different gases, not columns: CH4 measured by two instruments counts once.
    return static_cast<int>(std::count(used.begin(), used.end(), true));
}

void ClearAllAssignments()
{
    for (TCerexSensorFileData* file : SessionCerexState().FileSensors)
        file->ClearAssignment();
}

void ScanAllMapSensors()
{
    // All assignments must go before the first scan, because a scan skips sensors assigned to any
    // instrument and would miss those held by later ones.
    ClearAllAssignments();
    for (TCerexSensorFileData* file : SessionCerexState().FileSensors)
        file->ScanMapSensors(true);
}

void AttachFromConnections(TCerexDataFile* device)
{
    for (TCerexSensorFileData* file : SessionCerexState().FileSensors)
        file->AttachFromCables(device);
}

int ConnectOutputChannels(TDataLogger* output, int first)
{
    int n = first;
    // Each instrument starts at the channel where the one before it stopped, so the outputs follow
    // the order of the file sensors.
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors)
        n = file->ConnectSensorToOutput(output, n);
    return n;
}

int CountUnassignedSensors()
{
    const auto& files = SessionCerexState().FileSensors;
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [](const auto* file) { return file->AssignedSensor == nullptr; }));
}

int CountMatchedSensors()
{
    const auto& files = SessionCerexState().FileSensors;
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [](const auto* file) { return file->MatchedSensor != nullptr; }));
}

int CountCandidateSensors()
{
    int count = 0;
    // This is a sum over instruments, so one map sensor that suits two of them counts twice.
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors)
        count += static_cast<int>(file->CandidateSensors.size());
    return count;
}

int CountSensorsToCreate()
{
    // Counting the list itself keeps the number and the displayed entries in agreement.
    std::vector<TCerexListEntry> list;
    ListSensorsToCreate(list);
    return static_cast<int>(list.size());
}

int CountConflictingSensors()
{
    int count = 0;
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors)
        count += static_cast<int>(file->ConflictingSensors.size());
    return count;
}

int CountUnusedMapSensors()
{
    std::vector<TCerexListEntry> list;
    ListUnusedMapSensors(list);
    return static_cast<int>(list.size());
}

void ListSensorsToCreate(std::vector<TCerexListEntry>& list)
{
    // An instrument whose name is already on the map is left out, even if the object of that name
    // is no suitable sensor. Object holds the file sensor here but a map sensor in the other two
    // lists; void* drops the type, so a reader must cast back to the right one.
    for (TCerexSensorFileData* file : SessionCerexState().FileSensors)
        if (file->AssignedSensor == nullptr && !MapObjectNameExists(file->Name))
            list.push_back({file->Name + ": " +
                                (file->SensorType == TCerexSensorFileData::LineType ? TCerexSensorFileData::LineTypeText
                                                                                    : TCerexSensorFileData::PointTypeText),
                            file});
}

void ListUnusedMapSensors(std::vector<TCerexListEntry>& list)
{
    for (TMapObject* sensor : MeasuredMapSensors())
        if (!UsedByAny(sensor))
            list.push_back({sensor->GetDisplayName(), sensor});
}

void ListConflictingSensors(std::vector<TCerexListEntry>& list)
{
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors)
        for (TLSConcentrationSensor* sensor : file->ConflictingSensors)
            list.push_back({sensor->GetDisplayName(), sensor});
}

std::string GetUnassignedSensorText()
{
    std::string text;
    // One indented line per instrument, and an empty text when all are assigned.
    for (const TCerexSensorFileData* file : SessionCerexState().FileSensors)
        if (file->AssignedSensor == nullptr)
            text += "     " + file->Name + "\n";
    return text;
}
