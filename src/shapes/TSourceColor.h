#pragma once
// An area source: the colour key of the shapes of one colour in the source class (0). Per tracer
// species it holds whether the source emits it, the emission rate per unit area (kg m^-2 s^-1) with its
// display units, and the results the models write into it. Given mode 0: the rates are given; 1: they
// are unknown and the LS algebra engine solves them.
//
// Channels: six per species (rate, confidence interval, standard deviation, standard deviation / mean,
// area-integrated rate and standard deviation), then the area, the touchdown fraction and "Enabled":
// 315 in all.
#include "atmosphere/TSensorInterfaces.h"
#include "project/TTracerSpecies.h"
#include "shapes/TProjectColor.h"

#include <array>

class TAlgebraSolutionReadout;

// What an area source keeps of one tracer species. Rates are per unit area (kg m^-2 s^-1), the
// area-integrated ones over the source's area (kg/s); the units index the tables of TSourceColor and
// TProjectColor.
struct TSourceColorTracer
{
    bool RateValid = false;
    bool Detected = false;
    bool Active = false;
    double EmissionRate = 0.0;
    double AreaIntegratedRate = 0.0;
    double RateStdDev = 0.0;
    double AreaIntegratedStdDev = 0.0;
    uint8_t MassUnit = 0;
    uint8_t RateAreaUnit = 0;
    uint8_t TimeUnit = 0;

    bool operator==(const TSourceColorTracer&) const = default;
};

class TSourceColor : public TProjectColor, public TEmissionReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 81;
    static constexpr int GroupCount = 10;
    static constexpr int ChannelsPerSpecies = 6;
    static constexpr int SpeciesChannelCount = ChannelsPerSpecies * TracerCount; // 312
    static constexpr int ZeroRateWarning = 23;
    static constexpr uint8_t RateChanged = 23;
    static constexpr uint8_t StdDevChanged = 21;
    static constexpr uint8_t MassUnitChanged = 24;
    static constexpr uint8_t TimeUnitChanged = 28;
    static constexpr uint8_t SpeciesAdded = TEmissionReadout::EmittedSpeciesChanged;
    static constexpr uint8_t SpeciesRemoved = 96;
    static constexpr uint8_t DefaultMassUnit = 1; // "ug"
    static constexpr uint8_t DefaultTimeUnit = 1; // "/s"
    static inline const std::string TypeLabel = "Source Color";
    static inline const std::string FractionLabel = "Fraction covered by touchdowns";
    static inline const std::string EnabledLabel = "Enabled";

    static std::string_view MassUnitName(int index);
    static std::string_view TimeUnitName(int index);
    static constexpr int MassUnitCount = 9;
    static constexpr int TimeUnitCount = 6;

    TSourceColor(TProject* project, TMapShape* shape);
    TSourceColor(TProject* project, TLegacyStream& legacy);
    TSourceColor(TProject* project, TProjectStream& stream);
    ~TSourceColor() override;

    // ---- Class-wide lists ----
    static std::vector<TMapObject*>& AllSources();
    static std::vector<TMapObject*>& EnabledSources();
    static std::vector<TMapObject*>& GivenSources();
    static std::vector<TMapObject*>& UnknownSources();
    static void AddToLists(TSourceColor* source, bool toAll, bool toEnabled);
    static void RemoveFromLists(TSourceColor* source, bool fromAll);
    static int CountKnownSources(int species);
    static int CountUnknownSources(int species);
    static TSourceColor* GetKnownSource(int species, int n);
    static TSourceColor* GetUnknownSource(int species, int n);

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void SetGivenMode(uint8_t mode) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    std::string GetListName() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void AfterLinksResolved() override;
    void FinishLoading() override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TSourceColor>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    std::string GetMissingValueText(TDataChannel* channel) const override;
    void SetAreaUnits(uint8_t index) override;

    // ---- Species ----
    void AddSpecies(int species, uint8_t massUnit, double rateInUnits, uint8_t timeUnit, uint8_t areaUnit);
    void RemoveSpecies(int species);
    bool EmitsSpecies(int species) const override;
    int FirstActiveSpecies() const;
    void SetMassUnits(int species, uint8_t index);
    void SetRateAreaUnits(int species, uint8_t index);
    void SetTimeUnits(int species, uint8_t index);
    uint8_t GetMassUnits(int species) const { return Tracers[Index(species)].MassUnit; }
    uint8_t GetRateAreaUnits(int species) const { return Tracers[Index(species)].RateAreaUnit; }
    uint8_t GetTimeUnits(int species) const { return Tracers[Index(species)].TimeUnit; }
    // "ug/m^2/s": the species' rate unit.
    std::string RateUnitText(int species) const;
    void SetEmissionRate(int species, double rate);
    void SetEmissionRateInUnits(int species, double value);
    double GetEmissionRate(int species) const { return Tracers[Index(species)].EmissionRate; }
    double GetEmissionRateInUnits(int species) const;
    void SetEmissionRateStdDev(int species, double value);
    double GetEmissionRateStdDev(int species) const { return Tracers[Index(species)].RateStdDev; }
    double GetEmissionRateStdDevInUnits(int species) const;
    double GetAreaIntegratedRateInUnits(int species) const;
    double GetAreaIntegratedStdDevInUnits(int species) const;
    double GetTouchdownFraction();
    void SetRateCalculated(int species, bool flag) { Tracers[Index(species)].RateValid = flag; }
    void SetDetected(int species, bool flag) { Tracers[Index(species)].Detected = flag; }
    void AddEnabledChannel();
    TDataChannel* GetAreaChannel() const { return AreaChannel; }
    TDataChannel* GetFractionChannel() const { return FractionChannel; }
    TDataChannel* GetEnabledChannel() const { return EnabledChannel; }

    // ---- Fields ----
    // Per species; a file keeps each field as one array over the species.
    std::array<TSourceColorTracer, TracerCount> Tracers{};
    int32_t TouchedPixels = 0;
    int32_t ActiveSpeciesCount = 0;
    double TouchdownFraction = 0.0;
    std::array<double, GroupCount> GroupSolutions{};

private:
    static std::size_t Index(int species);
    void SetIdentity();
    void SetSpeciesDefaults();
    // A species the source does not emit, in the default units.
    static TSourceColorTracer DefaultTracer();
    // The factor from display units to kg m^-2 s^-1 for the species.
    double RateFactor(int species) const;
    std::string SpeciesPrefix(int species) const;
    void RelabelSpecies(int species);
    // Appends the six channels of the species.
    void AddSpeciesChannels(int species);
    // An old file's single tracer and its eight channels, turned into today's species and channel layout.
    void ConvertLegacySpecies();
    void ConvertLegacyChannels();
    void CheckZeroRates();
    // The species and position (0..5) of a species channel; false for the others.
    bool SpeciesChannel(const TDataChannel* channel, int& species, int& position) const;
    std::string ChannelValue(TDataChannel* channel, bool display);
    // The LS algebra engine's solution states, when the project has the engine.
    const TAlgebraSolutionReadout* AlgebraEngine() const;
    TDataChannel* AreaChannel = nullptr;
    TDataChannel* FractionChannel = nullptr;
    TDataChannel* EnabledChannel = nullptr;
    bool ReadFromLegacy = false;
};

template <> TChangeInterest HeardChangesOf<TSourceColor>();
