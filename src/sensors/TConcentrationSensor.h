#pragma once
// The common base of the gas-concentration sensors (the LS concentration sensor and the background
// sensor). It measures one or more of the 52 tracer species; for each it keeps a concentration, given in
// Measured mode and computed by the models in Unknown mode, and converts between the internal unit
// (kg/m^3) and the species' display unit: a mass per volume, or a mixing ratio ("ppbv", "ppmv") through
// the air temperature and pressure at the sensor height.
//
// One TConcentrationData record per location of the platform, in the platform's order; given
// concentrations live in record 0.
//
// Channels: the height (0), four per species i (4i+1 concentration, 4i+2 confidence interval, 4i+3
// standard deviation, 4i+4 standard deviation / mean), then "Enabled" (209).
#include "project/TTracerSpecies.h"
#include "sensors/TConcentrationData.h"
#include "sensors/TSensor.h"

#include <array>
#include <memory>
#include <vector>

class TAlgebraSolutionReadout;
class TModel;

class TConcentrationSensor : public TSensor, public virtual TConcentrationReadout
{
public:
    static constexpr int NegativeConcentrationWarning = 47;
    static constexpr uint8_t ConcentrationUnitChanged = 24;
    static constexpr uint8_t VolumeUnitChanged = 27;
    static constexpr uint8_t NewConcentration = 47;
    static constexpr uint8_t SpeciesAddedOrRemoved = 95;
    static constexpr uint8_t SpeciesSetChanged = 96;
    static constexpr uint8_t TracerNameChanged = 106;
    static constexpr uint8_t MolecularWeightChanged = 107;
    static constexpr uint8_t PathSettingsChanged = 25;
    static constexpr uint8_t LocationsChanged = 30;
    // A stored record count beyond this makes the load fail (the platforms never make so many points).
    static constexpr int32_t MaxStoredRecords = 10000;
    static constexpr int EnabledChannelIndex = 4 * TracerCount + 1;
    static inline const std::string NonValidChannelText = "Attempt to write data to non-valid channel.";

    ~TConcentrationSensor() override;

    // ---- Virtual operations added, in slot order ----
    virtual void SetConcentrationUnits(int species, int units);
    virtual void SetVolumeUnits(int species, int units);
    virtual void SetConcentration(int species, double concentration);
    virtual void SetConcentrationInUnits(int species, double value);
    virtual void UpdateGivenData();
    virtual void ClearSpeciesChannels(int species);
    virtual void RefreshUnits(int species, bool recompute);
    virtual double GetConcentrationInUnits(int species, int record);
    virtual double GetScaledValueB(int species, int record);
    virtual double GetValueBInUnits(int species, int record);
    virtual double GetValueRatio(int species, int record);
    // The display unit of a species: "ug/m^3", "ppbv", with "*m" on an integrating path.
    virtual std::string GetSpeciesUnitsText(int species) const;
    // The display value of a concentration (kg/m^3) of species i.
    double ToDisplay(int species, double concentration) const;

    // ---- TConcentrationReadout ----
    bool MeasuresSpecies(int species) const override;
    uint8_t GetConcentrationUnits(int species) const override;
    bool UsesMixingRatioUnits() const override;

    // ---- Non-virtual operations ----
    uint8_t GetVolumeUnits(int species) const;
    double GetDisplayConcentration(int species) const;
    double GetConcentration(int species) const;
    TConcentrationData* GetRecord(int index) const;
    int GetRecordCount() const { return static_cast<int>(Records.size()); }
    void SetCalculated(bool calculated);
    void AddSpecies(int species, int units, double value, int volumeUnits);
    void RemoveSpecies(int species);
    int GetFirstSpecies() const;
    int GetSpeciesCount() const { return SpeciesCount; }
    void ClearRecords();
    void SyncRecordsToPlatform();
    void RebuildAreaSourceRatios();
    void RebuildPointSourceRatios();
    void FillMassUnitCombo(int species, TUnitsCombo& combo) const;
    void FillVolumeUnitCombo(int species, TUnitsCombo& combo) const;
    // kg/m^3 of one display unit of a mixing ratio at the height (the fields' temperature and pressure
    // there, or the surface pressure with `surfacePressure`); 1 for mass units.
    double MixingRatioFactor(int species, double height, bool surfacePressure = false) const;
    // The same for a mixing-ratio unit (ConcentrationUnit::Ppbv or Ppmv) other than the species' own.
    double MixingRatioFactorIn(int units, int species, double height, bool surfacePressure = false) const;
    // The project's LS algebra engine as the sensors read it, and as the model it is; null without one.
    const TAlgebraSolutionReadout* AlgebraEngine() const;
    TModel* AlgebraEngineModel() const;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void SetGivenMode(uint8_t mode) override;
    void DefineChannels() override;
    void SetName(const std::string& name) override;
    std::string GetDisplayName() const override;
    std::string GetQualifiedName() const override;
    std::string GetListName() const override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    bool IsChannelActive(int index) const override;
    int GetChannelCount() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TConcentrationSensor>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void ListChannels(TChannelMenu& list) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    TMapObject* Clone() const override;
    void SetHeightUnits(int8_t units) override;
    void SetHeightInUnits(double height) override;
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override;
    bool SelectUnits(TDataChannel* channel, int selector, int index) override;
    void FillChannelCombo(TChannelMenu& list) override;
    bool OwnsChannel(TDataChannel* channel, int selector) const override;
    double GetValueAt(int channelIndex, int j, int k) override;
    std::string GetUnitsText(int channelIndex) const override;

    std::array<uint8_t, TracerCount> MeasuredSpecies{};
    bool Calculated = false;
    int32_t SpeciesCount = 1;
    std::array<int8_t, TracerCount> ConcentrationUnits{};
    std::array<int8_t, TracerCount> VolumeUnits{};
    TSpeciesValues GivenPpbv{};
    TSpeciesValues GivenPpmv{};

protected:
    TConcentrationSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TConcentrationSensor(const TConcentrationSensor& source);
    TConcentrationSensor(TProject* project, TLegacyStream& legacy);
    TConcentrationSensor(TProject* project, TProjectStream& stream);

    // Enters a species that the set lacks, with the notices of a new species.
    void StartMeasuring(int species);

    // The first channel of species i and the species and position of a channel index (-1 for the
    // height, "Enabled" and anything else). The background sensor has no height channel.
    virtual int FirstChannelOf(int species) const { return 4 * species + 1; }
    virtual bool SpeciesOfChannel(int index, int& species, int& position) const;
    // Whether the values of a species come from the models (the mode byte; the background sensor keeps
    // a flag per species).
    virtual bool IsSpeciesComputed(int /*species*/) const { return GivenMode == 1; }
    // The path factor f: the path length on an integrating linear platform, else 1.
    virtual double PathFactor() const;
    // The name prefix of a species' channels: its name and a blank.
    static std::string SpeciesPrefix(int species);
    void RelabelSpeciesChannels(int species);
    void RelabelConcentrationChannel(int species);
    void UpdateNegativeWarning();
    // The concentration (kg/m^3) of a display value, for species i.
    double ToInternal(int species, double value) const;
    std::string ChannelValueText(TDataChannel* channel, bool display);
    // The notice-when-disabled rule of a new sensor, and one record per platform location.
    void MakeRecordsForPlatform();
    void ApplyDefaultSpecies();
    bool OnLinearPlatform() const { return PlatformKind == PlatformLayout::Linear; }
    // The species read from a legacy record (its tracer index).
    int LegacySpecies = -1;

    std::vector<std::unique_ptr<TConcentrationData>> Records;
};

template <> TChangeInterest HeardChangesOf<TConcentrationSensor>();
