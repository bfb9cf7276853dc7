#pragma once
// The instrument data file: a comma-separated text file written by open-path and point gas
// instruments. Its header line names 16 standard columns (time stamp, error flag, the sonic
// anemometer's means and second moments) and then one column per gas of each instrument (see
// TCerexSensorFileData). Each step the device reads one record and sends its fields along its
// channels to a sonic anemometer and to the concentration sensors.
//
// Besides reading, the device sets up the map around its file: it matches or creates the
// concentration sensors, links a sonic anemometer, an optional pressure sensor and an output data
// file ("Cerex Output File"), makes the sources emit the file's gases and passes its catalog and
// tracking-distance settings to the backward model (TCerexMapConfiguration.cpp).
//
// A record is used only when its error flag reads as the number 0, its field count equals the column
// count and no connected column holds the missing-value marker.
#include "devices/TFileDataDevice.h"

#include "project/TTracerSpecies.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TDataLogger;
class TLSConcentrationSensor;
class TSonicAnemometer;
class TSensor;

// The header status of a file check.
namespace CerexHeaderStatus {
constexpr uint8_t NoError = 0;
constexpr uint8_t MissingHeaders = 1;
constexpr uint8_t TooFewHeaders = 2;
constexpr uint8_t BadStandardHeaders = 3;
constexpr uint8_t BadData = 4;
constexpr uint8_t BadSensorHeaders = 5;
constexpr uint8_t TooManyUserGases = 6;
constexpr uint8_t RepeatedGas = 7;
} // namespace CerexHeaderStatus

class TCerexDataFile : public TFileDataDevice
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 97;
    static constexpr int StandardColumnCount = 16;
    // Error codes of the map configuration.
    static constexpr int ConfigurationIncompleteError = 57;
    static constexpr int SensorInFindModeError = 47;
    // Change codes.
    static constexpr uint8_t ReadFailed = 69;
    static constexpr uint8_t ConfigurationChanged = 33;
    static constexpr uint8_t CatalogModeChanged = 16;
    static constexpr uint8_t TrackingDistanceChanged = 45;
    static constexpr uint8_t SonicChanged = 57;
    // The catalog modes.
    static constexpr uint8_t StandardCatalogMode = 0;
    static constexpr uint8_t SpecifiedCatalogMode = 1;
    static constexpr uint8_t NoCatalogMode = 2;
    static inline const std::string OutputFileName = "Cerex Output File";

    TCerexDataFile(TProject* project, TPoint position);
    TCerexDataFile(TProject* project, TProjectStream& stream);
    ~TCerexDataFile() override;

    // ---- Overrides ----
    void ShowPropertiesDialog(bool forced) override;
    void DefineChannels() override {}
    void SetChannelCount(int) override {}
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetListName() const override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TCerexDataFile>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void OpenFile() override;
    void CloseFile() override;
    void FinishOutput() override;

    // ---- The file ----
    // Checks the file: 1 valid, 0 invalid, -1 it could not be read; sets HeaderStatus. `owner` takes the
    // file sensors and the first record; `preview`, when given, receives the first 12 lines split.
    int8_t CheckFile(const std::string& fileName, TCerexDataFile* owner,
                     std::vector<std::vector<std::string>>* preview);
    // Checks the file (a relative name lies beside the project file) and, when it is valid, configures
    // the device and the map.
    int8_t ApplyFile(const std::string& fileName, bool runWizard, std::vector<std::vector<std::string>>* preview);
    void ClearFile();
    std::string GetHeaderStatusText() const;
    void DefineColumnChannels();
    // The sensor wizard; without one on screen every file sensor takes its matched map sensor and the
    // rest get new ones.
    void RunSensorWizard(bool runWizard);
    // Whether the last ReadNextRecord found a usable record.
    bool HasRecord() const { return RecordFound; }

    // ---- Gases ----
    // The current name of a gas (0..41); "-9999" for the particulates and beyond.
    static std::string GetTracerName(int index);
    void SetUserGasName(int index, const std::string& name);
    void SetSpeciesFlag(int index, bool on);
    void SetUpdateMode(uint8_t mode);
    void SetFilePage(int32_t page);

    // ---- Map configuration ----
    void SetAutoConfigure(bool on);
    void SetAutoSourceSpecies(bool on);
    void SetCreateOutputFile(bool on);
    void SetLogEmissionRates(bool on);
    void SetUsePressureSensor(bool on);
    void SetHideCables(bool on);
    void SetUserTrackingDistance(bool on);
    void SetTrackingDistance(double metres);
    void SetCatalogMode(uint8_t mode);
    void SetSonicAnemometer(TSonicAnemometer* sonic);
    void SetupMap();
    void SetModelAutoSources();
    void CreatePressureSensor();
    void CreateOutputDataLogger();
    void ConnectSonicAnemometer();
    void SetupOutputFile();
    void ApplySourceSpecies();
    void RefreshFromMap();
    void ApplyModelSettings(TMapObject* model);
    void EnableMainWindowTools(bool enable);
    void RefreshAssignedSensors();
    void ResetAssignedSensorUnits();
    void UpdateConfigurationErrors();
    // The output file's path for an input path: the name's extension becomes "out".
    static std::string OutputPathFor(const std::string& inputPath);

    // ---- Class-wide answers for the clock ----
    static bool AnyFileOpen();
    static bool CerexFilesActive();

    // ---- Fields ----
    bool AutoConfigure = true;
    bool AutoSourceSpecies = true;
    bool CreateOutputFile = true;
    bool LogEmissionRates = true;
    uint8_t Reserved0 = 1;
    bool UsePressureSensor = false;
    uint8_t Reserved2 = 0;
    std::array<uint8_t, TracerCount> SpeciesFlags{};
    bool RecordFound = false;
    bool SkipMissingLines = true;
    bool ConfiguredOnLoad = false;
    bool HideCables = true;
    bool UserTrackingDistance = true;
    std::array<int32_t, TracerCount> Reserved6{};
    int32_t Reserved7 = 0;
    int32_t GasCount = 0;
    int32_t RequiredSensorCount = 0;
    int32_t SonicId = 0;
    int32_t PressureSensorId = 0;
    int32_t OutputFileId = 0;
    int32_t FilePage = 0;
    double TrackingDistance = 500.0;
    int8_t CheckResult = 0;
    uint8_t HeaderStatus = CerexHeaderStatus::NoError;
    uint8_t UpdateMode = 1;
    std::string MissingMarker;
    uint8_t CatalogMode = SpecifiedCatalogMode;
    TSonicAnemometer* Sonic = nullptr;
    TSensor* PressureSensor = nullptr;
    TDataLogger* OutputFile = nullptr;
    std::vector<TLSConcentrationSensor*> AssignedSensors;
    // Set by the device's dialog when a file was checked there and waits to be applied.
    bool FilePending = false;
    // Set by the sensor wizard when it shows; without it the device assigns the sensors itself.
    bool WizardShown = false;

protected:
    const QImage& Symbol() const override;
    const QImage& ListIcon() const override;
    TPoint ListIconOffset() const override { return TPoint{0, 2}; }

private:
    void SetIdentity();
    // The main window's tools that place another data source (the buttons and the Draw items).
    static void EnablePlacingTools(bool enable);
    void ReadNextRecord();
    void CloseAtEndOfData();
};

template <> TChangeInterest HeardChangesOf<TCerexDataFile>();
