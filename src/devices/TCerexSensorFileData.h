#pragma once
// The instruments of an instrument data file. Every column after the 16 standard columns holds one gas
// of one instrument; its header names the instrument and the gas:
//   "L1:Path A:CH4"  a line (open-path) instrument 1 named "Path A" measuring CH4,
//   "P 2:Hound:CO2"  a point instrument 2 named "Hound" measuring CO2,
//   "CH4"            the short form: the gas alone, all such columns belong to one unnamed instrument.
// A gas is one of the fixed species by its exact name, or else takes one of the five user-defined gas
// slots (37..41). Parsing builds one TCerexSensorFileData per instrument; each is then matched to,
// assigned to or created as a concentration sensor on the map, and that sensor receives the
// instrument's columns through cables from the device.
//
// The list of file sensors and what the parse found live in the session's project state
// (TCerexState); the functions below keep them.
#include "project/TTracerSpecies.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCerexDataFile;
class TDataLogger;
class TLSConcentrationSensor;
class TMapObject;

// The error codes of a header parse.
namespace CerexHeaderError {
constexpr uint8_t None = 0;
constexpr uint8_t Format = 1; // exactly one ":"
constexpr uint8_t SensorId = 2; // the ID's type letter or number is bad
constexpr uint8_t ConflictingNames = 4; // the type and number of an earlier instrument with another name
constexpr uint8_t RepeatedName = 5; // a new type and number with an earlier instrument's name
constexpr uint8_t RepeatedGas = 6; // one instrument names a gas twice
constexpr uint8_t TooManyUserGases = 7; // no free user-defined gas slot
} // namespace CerexHeaderError

class TCerexSensorFileData
{
public:
    static constexpr uint8_t PointType = 0;
    static constexpr uint8_t LineType = 1;
    static constexpr uint8_t UnspecifiedType = 255;
    static inline const std::string LineTypeText = "Sentry (line) sensor";
    static inline const std::string PointTypeText = "Hound (point) sensor";

    // The full form: an instrument with its number, name and type, and its first column.
    TCerexSensorFileData(TCerexDataFile* owner, int column, const std::string& gasText, int tracer, int32_t number,
                         const std::string& name, uint8_t type);
    // The short form: the unnamed instrument of unspecified type.
    TCerexSensorFileData(TCerexDataFile* owner, int column, const std::string& gasText, int tracer);
    ~TCerexSensorFileData();
    TCerexSensorFileData(const TCerexSensorFileData&) = delete;
    TCerexSensorFileData& operator=(const TCerexSensorFileData&) = delete;

    // The instrument's column of the species; false (the instrument invalid) for a gas named twice or
    // a user-defined gas without a free slot.
    bool AddGasColumn(int column, int tracer, const std::string& gasText);
    bool MeasuresGas(int species) const;
    // Gives the short-form instrument a type (and the type's name), then scans the map again.
    void SetSensorType(uint8_t type);
    void ClearAssignment();
    // Candidates, the match and the conflicts among the enabled measured-mode concentration sensors.
    void ScanMapSensors(bool clear);
    // The map sensor receives the instrument's gases and columns (none: releases the assignment).
    void AssignMapSensor(TLSConcentrationSensor* sensor);
    // A new map sensor for the instrument: on a new tower (point) or as a new line sensor (line).
    void CreateMapSensor();
    void ReleaseMapSensor(TMapObject* sensor);
    // After a project was opened: the assigned sensor is the one the device's cables lead to.
    void AttachFromCables(TCerexDataFile* device);
    // The output logger's channels from `n` on receive the assigned sensor's concentrations; returns
    // the next free channel.
    int ConnectSensorToOutput(TDataLogger* output, int n) const;

    bool Valid = true;
    std::array<bool, TracerCount> GasFlags{};
    int32_t SensorNumber = -1;
    std::array<int32_t, TracerCount> Columns{};
    uint8_t SensorType = UnspecifiedType;
    std::string Name;
    TCerexDataFile* Owner = nullptr;
    TLSConcentrationSensor* AssignedSensor = nullptr;
    TLSConcentrationSensor* MatchedSensor = nullptr;
    std::vector<TLSConcentrationSensor*> ConflictingSensors;
    std::vector<TLSConcentrationSensor*> CandidateSensors;
};

// ---- The header functions ----------------------------------------------------------------------------

// The file sensors of the current parse, in order of first appearance.
const std::vector<TCerexSensorFileData*>& CerexFileSensors();
// Parses the concentration columns (field 16 on), after a reset; stops at the first failure.
bool ReadCerexSensorHeader(TCerexDataFile* owner, const std::vector<std::string>& fields);
// One concentration column; false on failure (GetCerexHeaderError says why).
bool ParseCerexColumnHeader(TCerexDataFile* owner, int column, const std::string& field);
// Deletes every file sensor and forgets the gases: the user-defined names go back to "Gas1".."Gas5".
void ResetCerexSensorHeader();
uint8_t GetCerexHeaderError();
bool IsShortHeaderForm();
// The device's species flags and user-defined gas names follow the parse.
void CopyGasesToDevice(TCerexDataFile* device);
int CountFileGases();
void ClearAllAssignments();
void ScanAllMapSensors();
void AttachFromConnections(TCerexDataFile* device);
int ConnectOutputChannels(TDataLogger* output, int first);

int CountUnassignedSensors();
int CountMatchedSensors();
int CountCandidateSensors();
int CountSensorsToCreate();
int CountConflictingSensors();
int CountUnusedMapSensors();

// The wizard's lists: one text per entry with the entry's object.
struct TCerexListEntry
{
    std::string Text;
    void* Object = nullptr;
};
void ListSensorsToCreate(std::vector<TCerexListEntry>& list);
void ListUnusedMapSensors(std::vector<TCerexListEntry>& list);
void ListConflictingSensors(std::vector<TCerexListEntry>& list);
std::string GetUnassignedSensorText();

// The type of a map sensor as the file sees it: from its platform kind (0 point, 1 line, else 255).
uint8_t CerexSensorTypeOf(const TLSConcentrationSensor* sensor);
