#pragma once
// The invisible map object that holds sensors for another map object, its carrier (a tower, truck or
// sonde, the atmosphere, a plot, a line sensor). The carrier creates the platform and gives it its
// position; the platform keeps the attached sensors, turns the carrier's geometry into measurement
// points (TSensorLocation) and hands them to the sensors and, through them, to the dispersion models.
//
// Never placed by itself: the point platform and the other platform classes derive from it.
#include "atmosphere/TProfileOwner.h"
#include "atmosphere/TSensorLocation.h"
#include "mapobjects/TMapObject.h"
#include "platform/TCheckedFile.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "sensors/TSensorPlatformInterface.h"

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSensorPlatform : public TMapObject, public TSensorPlatformInterface, public TProfileOwner
{
public:
    static constexpr int HeightError = 13;
    static constexpr uint8_t SensorsChanged = 57;
    // Selected channels read from a file beyond this make the load fail.
    static constexpr int32_t MaxSelectedChannels = 100000;
    static inline const std::string CannotAddText = ": cannot add sensor to platform.";

    ~TSensorPlatform() override;

    // ---- Virtual operations added, in slot order ----
    virtual void SetLocationCount(int count);
    virtual void SetHeight(double height);
    virtual void SetHeightInUnits(double height);
    virtual void CreateLocations();
    virtual void UpdateLocations();
    virtual void SaveStepOutput();
    virtual void WriteDataFile();
    virtual void ClearLocations();
    virtual void UpdateChannelLabels();
    virtual bool HasOpenSensorDialog() const;
    virtual double GetLocationHeightInUnits(int index) const;

    // ---- TSensorPlatformInterface ----
    TMapObject* AsMapObject() override { return this; }
    TMapObject* GetCarrier() const override { return Carrier; }
    uint8_t GetPlatformKind() const override { return PlatformKind; }
    bool CanAddSensor(uint8_t kind, bool report) override;
    void AttachSensor(TSensor* sensor) override;
    void DetachSensor(TSensor* sensor) override;
    void AddSensor(TSensor* sensor) override;
    void RemoveSensor(TSensor* sensor) override;
    TSensorLocation* GetLocationAt(const TSensor* sensor, int i) override;
    TSensorLocation* GetLocation(const TSensor* sensor, int j, int k) override;
    int LocationIndexOf(const TSensor* sensor, int j, int k) const override;
    int GetLocationCount() const override { return LocationCount; }
    double GetMaxHeight() const override;
    double GetMinHeight() const override;

    // ---- Overrides ----
    void SetSelected(bool selected) override;
    void ShowPropertiesDialog(bool flag) override;
    TPoint GetPosition() const override;
    std::string GetQualifiedName() const override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AfterLinksResolved() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TSensorPlatform>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void ListChannels(TChannelMenu& list) override;
    void OnRunEvent(int event, int argument) override;
    void OnClockEvent(float time, uint8_t pass) override;

    // ---- The per-step data file ----
    static constexpr int SavingWarning = 29;
    static constexpr uint8_t OutputSettingsChanged = 67;
    void SetSaveDataEachStep(uint8_t on);
    void SetDelimiter(char delimiter);
    void SetOutputFolder(const std::string& folder);
    void SetImageFolder(const std::string& folder);
    // The full path of the data file; its folder and display name follow.
    void SetDataFileName(const std::string& path);
    // No data file: its name and folder are cleared (the remembered output folder stays).
    void ClearDataFileName();
    // The data the file holds are channels of the attached sensors, each once: another channel (the
    // carrier's own, which it makes anew when its sensors change) is never taken.
    void SelectData(TDataChannel* channel, bool selected);
    bool IsDataSelected(const TDataChannel* channel) const;
    // The data the file holds, in this order; a different list marks the project changed.
    void SetSelectedData(const std::vector<TDataChannel*>& channels);
    // Whether the user chooses the data the file holds (the profile and the grid platforms); the
    // others write every channel or nothing.
    virtual bool SavesSelectedData() const { return false; }
    // Saving each step with a chosen selection that gives the file no data column (nothing ticked, or
    // only channels no attached sensor shows): the file would hold the locations alone.
    bool SavesNoData() const;
    static constexpr int NoDataStoredWarning = 30;
    static inline const std::string NoDataStoredText =
        ": data is saved to file after each step, but no data is selected for storage.";
    void IncrementFileIndex() { ++FileIndex; }
    bool IsDataFileOpen() const { return DataFile != nullptr; }
    // The date and time written into output files: the session's clock when one is set, else the system's.
    static std::string DataFileDateText();

    // ---- Non-virtual operations ----
    // ---- TProfileOwner: the tower's profile reads the sensors and the instrument through these ----
    TSensor* GetSensor(int index) const override;
    int GetSensorCount() const override { return static_cast<int>(Sensors.size()); }
    TMapObject* GetInstrument() const override { return Carrier; }
    TSensor* FindSensorOfKind(int kind) const;
    int GetKindCount(int kind) const;
    int GetMeasuredKindCount(int kind) const;
    bool HasComputedSensorOfKind(int kind) const;
    TSensorLocation* GetLocationByIndex(int index) const;
    TPoint GetLocationPoint(int index) const;
    // The carrier's exact map position (pixels).
    TDoublePoint GetMapPosition() const;
    TPoint GetScreenPosition() const;
    void SetPosition(TDoublePoint position);
    void SetHeightUnits(int8_t units);
    double GetHeightInUnits() const;
    // The height in metres that SetHeightInUnits(height) would set.
    double HeightFromUnits(double height) const;
    // The symbols of the attached sensor kinds with counts: "WD(2)", "C,C?(2)".
    std::string GetSensorLabel() const;
    TSensor* GetPreselectedSensor() const { return PreselectedSensor; }
    const std::vector<TSensor*>& GetSensors() const { return Sensors; }
    const std::vector<TDataChannel*>& GetSelectedData() const { return SelectedChannels; }

    TMapObject* Carrier = nullptr; // not owned
    int32_t CarrierId = 0;
    int32_t LocationCount = 1;
    int32_t EnabledSensorCount = 0;
    // The sensors of each sensor kind, and those in Measured mode, by the kind's index.
    std::vector<int32_t> KindCounts;
    std::vector<int32_t> MeasuredKindCounts;
    TSensor* LastSensor = nullptr;
    TSensor* PreselectedSensor = nullptr;
    uint8_t PlatformKind = PlatformLayout::Point;
    int8_t HeightUnit = 2;
    double Height = 100.0;
    uint8_t SpansHeights = 0;
    // Output settings of the per-step data file.
    uint8_t SaveDataEachStep = 0;
    uint8_t SaveImagesEachStep = 0;
    char Delimiter = ',';
    int32_t FileIndex = 0;
    int32_t Reserved11 = 0;
    std::string FilePrefix;
    std::string DataFolder;
    std::string DataExtension = ".dat";
    std::string DataFileDisplayName;
    std::string DataFileName;
    std::string ImageFolder;
    std::string ImageExtension = ".jpg";
    std::string ImageFileName;
    std::string ImageFileName2;
    std::vector<TDataChannel*> SelectedChannels;

protected:
    TSensorPlatform(TProject* project, TMapObject* carrier);
    TSensorPlatform(TProject* project, TLegacyStream& legacy);
    TSensorPlatform(TProject* project, TProjectStream& stream);

    // The errors of platforms with a start and an end height (13 and 14), named by the carrier.
    void AppendStartEndHeightErrors(TStringList& list) const;
    // Sends every attached sensor to deletion once, forced, after cutting its link: a sensor that
    // cannot go at once is deleted later and never reaches back into a freed platform.
    void ReleaseSensors();
    // The counts by kind, by measured kind and of enabled sensors, from the attached sensors.
    void RecountSensors();
    bool IsAttached(const TMapObject* object) const;

    // The data file: opened at the run's start, closed at its stop or completion. A write that does not
    // reach the disc is reported with the system's reason: the step fails and the run stops, and what
    // the file holds stays. A run stopped by a failure or a signal marks the file's end.
    void OpenDataFile();
    void CloseDataFile();
    // Hands the lines written to the system; false (reported) when they did not reach it.
    bool FlushDataFile();
    // One line, ended by CR LF.
    void WriteDataLine(const std::string& text);
    // The profile layout: the header, and one block per step (one row per location).
    void WriteProfileHeader();
    void WriteProfileBlock();
    // The parts of the layouts: the header's first four lines (the carrier's name, the date); the column
    // legend under the first column's name (or the note that nothing is stored); a step's heading; a
    // step's heading and one row per location, the row's first value given, then the listed columns.
    void WriteHeaderStart();
    void WriteColumnLegend(const std::string& firstColumn);
    void WriteStepHeading();
    void WriteStepRows(const std::function<double(int)>& firstValue);
    // The listed columns of the layouts: per sensor, its active channels that are selected, channel 0
    // only of the first sensor.
    struct TListedColumn
    {
        TSensor* Sensor = nullptr;
        int Channel = 0;
    };
    std::vector<TListedColumn> ListedColumns() const;
    // Whether a step block is due: the file open, the run going on, sensors and a selection there.
    bool BlockDue() const;
    // Sets or clears the warning that the file would hold no data (SavesNoData).
    void UpdateNoDataWarning();
    // An attached sensor's change that can add or take away channels of the data file (its species).
    void HearSensorChannels(const TMapObject* sender, uint8_t code);

    std::vector<TSensor*> Sensors; // not owned
    std::vector<std::unique_ptr<TSensorLocation>> Locations;
    bool Releasing = false;
    std::unique_ptr<TCheckedFile> DataFile;

private:
    void DataFileFailed();
    // The selection read from a file, from its ids, once every object's links are resolved.
    void ResolveSelectedData();
    bool IsAttachedSensorChannel(const TDataChannel* channel) const;
    // The ids of the selected channels read from a file, resolved after loading.
    std::vector<int32_t> SelectedChannelIds;
};

template <> TChangeInterest HeardChangesOf<TSensorPlatform>();
