#pragma once
// The Monin-Obukhov surface-layer model, the one wind model of a project. It holds the surface-layer
// parameters (friction velocity u*, roughness length Zo, Obukhov length L and the ways the stability can
// be given, the wind direction, the temperature scale T*, the turbulence statistics), where each comes
// from (given directly, or from wind-speed sensors, surface-layer profiles or a sonic anemometer), the
// lists of source objects, ten data channels and a validity flag per parameter.
//
// In every step (pass 5) it calculates its results when they are not current and it is ready; between
// steps every part of the system asks it for the wind and turbulence through the wind-profile interface.
// While its results are not current (`Valid` false) it answers those of a neutral profile with
// u* = 0.5 m/s over Zo = 0.01 m.
//
// It reads sensors through the interfaces of atmosphere/TSensorInterfaces.h and profiles through
// atmosphere/TProfileResults.h. Floating-point failures never escape a calculation: results are tested
// with std::isfinite, and a failure marks the result not valid and reports run-time error 23, which
// stops the run.
#include "atmosphere/TSurfaceLayerSourceSelection.h"
#include "atmosphere/TSurfaceLayerState.h"
#include "atmosphere/TWindDataSource.h"
#include "atmosphere/TWindModel.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TGroundSurface;
class TProfileResults;
class TFrictionVelocityReadout;

// The stability settings of the stability sensor of old project files (kind 29), which the conversion
// of an old model takes over before the sensor goes.
struct TLegacyStabilitySettings
{
    bool StabilitySpecified = true;
    bool RiClamped = false;
    uint8_t StabilityMode = 3;
    uint8_t ConditionsClass = 3;
    uint8_t GeneralClass = 3;
    uint8_t PGClass = 3;
    double MOLength = 100000.0;
    double ReservedValue = 0.0;
    double MixingHeight = 1000.0;
    double RichardsonNumber = 0.0;
    double RichardsonHeight = 1.8204784532536746;
};

class TLegacyStabilityReadout
{
public:
    virtual ~TLegacyStabilityReadout() = default;
    virtual TLegacyStabilitySettings GetStabilitySettings() const = 0;
};

// Display units of the model's angle and temperature channels.
inline constexpr std::array<std::string_view, 2> AngleUnitNames{"degrees", "radians"};
inline constexpr std::array<std::string_view, 3> TemperatureUnitNames{"C", "K", "F"};

class TMOSurfaceLayerModel : public TWindModel
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 52;
    // Status codes.
    static constexpr int StatisticsError = 12; // the Schwartz inequality failed
    static constexpr int UStarRangeError = 44; // directly specified u* outside 1e-16..1000 m/s
    static constexpr int StabilityError = 54; // the specified stability is not usable
    static constexpr int StabilityWarning = 54; // L small, or Ri limited
    static constexpr int StabilityDefaultNotice = 54;
    static constexpr int RichardsonLimitedWarning = 79;
    static constexpr int ManualSourcesWarning = 82;
    static constexpr int UStarSpecifiedWarning = 101;
    static constexpr int DirectionSpecifiedWarning = 102;
    // The sources of the model's data by kind (TSurfaceLayerSourceSelection): each an error while the
    // settings need a source of the kind and none is valid, and a warning while sources of the kind are
    // ignored; the direction sensors' also a notice while several are averaged.
    static constexpr int SpeedSensorSourceCode = 73;
    static constexpr int RiProfileSourceCode = 74;
    static constexpr int SpeedProfileSourceCode = 75;
    static constexpr int SonicSourceCode = 77;
    static constexpr int StatisticsSensorSourceCode = 78;
    static constexpr int DirectionSensorSourceCode = 80;
    // Run-time error of a failed calculation; severity 2 stops the run.
    static constexpr uint8_t CalculationRunError = 23;
    static constexpr uint8_t CalculationRunSeverity = 2;

    // Change codes.
    static constexpr uint8_t ParameterChanged = 41;
    static constexpr uint8_t DirectionChanged = 45;
    static constexpr uint8_t UStarUnitsChanged = 46;
    static constexpr uint8_t StabilityModeChanged = 53;
    static constexpr uint8_t StabilityChanged = 54;
    static constexpr uint8_t PrecalculateChanged = 81;
    static constexpr uint8_t AutoSourcesChanged = 82;
    static constexpr uint8_t SourceListChanged = 86;
    static constexpr uint8_t ChannelComputedChanged = 88;
    static constexpr uint8_t SourceChanged = 90;
    static constexpr uint8_t DirectionUnitsChanged = 93;

    // Positions of the ten channels on the data bus.
    enum ChannelIndex : int
    {
        UStarChannelIndex = 0,
        StabilityChannelIndex,
        ZoChannelIndex,
        DirectionChannelIndex,
        SigmaUChannelIndex,
        SigmaVChannelIndex,
        SigmaWChannelIndex,
        TStarChannelIndex,
        ResidualChannelIndex,
        MOLengthChannelIndex,
        ChannelCount
    };

    // A new model (called by the atmosphere) at the atmosphere's icon position for a wind model.
    explicit TMOSurfaceLayerModel(TProject* project);
    TMOSurfaceLayerModel(TProject* project, TLegacyStream& legacy);
    TMOSurfaceLayerModel(TProject* project, TProjectStream& stream);
    ~TMOSurfaceLayerModel() override;

    // The shared icon of every surface-layer model.
    static const QImage& Icon();

    // ---- Overrides of the map object and the model ----
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void DefineChannels() override;
    // Pass 0 clears the statistics error; pass 5 calculates when the results are not current.
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    // After the whole project is read: the channels, then the source lists by their ids.
    void ResolveLinks() override;
    // The one-time conversion of a model read from an old project file.
    void FinishLoading() override;
    // Follows the sensors, profiles, the map surface and the fields that feed the model.
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMOSurfaceLayerModel>();
    void ClearChangeSet() override;
    void OnRunEvent(int event, int argument) override;
    void OnResetRequest() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void AppendNoticeMessages(TStringList& list) const override;
    void WriteSummary(TStringList& list) const override;
    void WriteDataSources(TStringList& list) const;
    bool HasChannels(TMapObject* other) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    // Rebuilds the channel list of a model read from a file of format version 26 to 31.
    void ConvertLegacyChannels();
    void TakeOverFrictionVelocityAnemometer(TMapObject* anemometer, const TFrictionVelocityReadout& legacy);
    bool IsReady() const override;
    void Calculate(float argument) override;

    // ---- The wind-profile interface ----
    double GetWindDirection() const override;
    double GetWindSpeed(const double& height) const override;
    double GetWindDirectionAt(const double& height) const override;
    double GetQuantity(const int& code, const double& height) const override;
    double GetWindComponentU(const double& height) const override;
    double GetWindComponentV(const double& height) const override;
    double GetWindComponentW(const double& height) const override;
    double GetCovarianceUW(const double& height) const override;
    double GetCovarianceVW(const double& height) const override;
    double GetSigmaU(const double& height) const override;
    double GetSigmaV(const double& height) const override;
    double GetSigmaW(const double& height) const override;
    double GetTurbulentKineticEnergy(const double& height) const override;
    double GetProfileSpeed(const double& height) const override;

    // ---- Stability functions, temperature profile, statistics ----
    // psi_m and psi_h at height z for the model's current 1/L.
    double PsiMomentum(const double& z) const;
    double PsiHeat(const double& z) const;
    // Air temperature (degrees C) at z: the temperature field's screen temperature while not valid.
    double GetTemperatureAt(const double& z) const;
    // The surface temperature that puts temperature T (degrees C) at height z on the model's profile.
    double SurfaceTemperatureFrom(double temperature, double z) const;
    double GetSigmaWAtScreenHeight() const;
    double SigmaURatioForL(double moLength) const;
    double SigmaVRatioForL(double moLength) const;
    void CalculateStatistics();
    void CalculateSigmaU();
    void CalculateSigmaV();
    void CalculateSigmaW();

    // ---- The calculation ----
    void CalculateParameters();
    void CalculateDirectlySpecified();
    void CalculateFromSpeedSensor();
    void CalculateFromRichardsonProfile();
    void CalculateFromSpeedProfile();
    void CalculateFromSonic();
    void CalculateDirection();
    void CalculateUStarFromSpeed();
    // The tail every fit shares: L taken, u*, L and Zo checked; for a profile also T* and the surface
    // temperature.
    void AdoptStability(double moLength);
    void AdoptProfileTail(const TProfileResults& profile, TGroundSurface* surface);
    // The sigma ratios and sigmas of neutral air at the present u*.
    void UseDefaultStatistics();
    void CheckUStar();
    void CheckMOLength();
    // Zo takes one road per path: the ground's where it is given (TakeGroundZo, through SurfaceZo, the
    // model's one reader of the ground's Zo); a fit goes to the ground, which shows and keeps it, and one
    // the ground refuses (above its limit outside a run) leaves the ground's Zo as the period's. From then
    // on the model works with its own Zo only. CheckZo then checks the period's Zo and derives 1/Zo and
    // the corrections at Zo.
    void TakeGroundZo();
    // The ground's Zo where it is given (its roughness not unknown) goes into the published state, read
    // through SurfaceZo as TakeGroundZo reads it; a Zo the model fits stays as published.
    void PublishGivenGroundZo();
    void AdoptFittedZo(double fit, TGroundSurface* surface);
    void CheckZo();
    // Derives the other stability descriptions from the one the stability mode names.
    void SynchronizeStability();
    // The present-conditions iteration of the class and the 10 m wind speed (ten rounds).
    void UpdateClassFromConditions();

    // ---- Stability setting ----
    void SetStabilityMode(uint8_t mode);
    void SetConditionsClass(uint8_t category);
    void SetGeneralClass(uint8_t generalClass);
    void SetPGClass(uint8_t pgClass);
    void SetMOLength(double moLength);
    void SetRichardsonHeight(double height);
    void SetRichardsonNumber(double ri);
    uint8_t GetStabilityMode() const { return StabilityMode; }
    uint8_t GetConditionsClass() const { return ConditionsClass; }
    uint8_t GetGeneralClass() const { return GeneralClass; }
    uint8_t GetPGClass() const { return PGClass; }
    double GetMOLength() const { return MOLength; }
    // The surface layer of the period as the model published it: u*, Zo, L, the sigma ratios and
    // whether they are valid, made at the end of each calculation (PublishSurfaceLayer); while the
    // ground's roughness is given, the model takes and publishes its Zo as the ground tells of each
    // change of it. The readers outside the model read Zo and L here only.
    TSurfaceLayerState SurfaceLayerState() const;
    void PublishSurfaceLayer();
    double GetRichardsonHeight() const { return RichardsonHeight; }
    double GetRichardsonNumber() const { return RichardsonNumber; }
    double GetMixingHeight() const { return MixingHeight; }

    // ---- Parameters ----
    void SetUStar(double uStar);
    void SetUStarInUnits(double value);
    double GetUStarInUnits() const;
    void SetUStarUnits(uint8_t units);
    void SetDirection(double radians);
    double GetDirectionInUnits() const;
    void SetDirectionUnits(uint8_t units);
    void SetTStar(double tStar);
    double GetTStarInUnits() const;
    void SetPrecalculateAverageZo(bool on);
    void SetAverageDirection(bool on);

    // ---- Data sources ----
    void SetUStarSource(uint8_t source);
    void SetZoSource(uint8_t source);
    void SetStabilitySource(uint8_t source);
    void SetDirectionSource(uint8_t source);
    void SetSigmaUSource(uint8_t source);
    void SetSigmaVSource(uint8_t source);
    void SetSigmaWSource(uint8_t source);
    void SetActiveParameterSource(int8_t source);
    void SetAutoParameterSources(bool on);
    void SetAutoDirectionSources(bool on);
    void SetAutoStatisticsSources(bool on);
    void SetUStarChannelComputed(uint8_t computed);
    void SetStabilityChannelComputed(uint8_t computed);
    void SetDirectionChannelComputed(uint8_t computed);
    void SetSigmaUChannelComputed(uint8_t computed);
    void SetSigmaVChannelComputed(uint8_t computed);
    void SetSigmaWChannelComputed(uint8_t computed);

    void SetUStarSensor(TMapObject* sensor);
    void SetDirectionSensor(TMapObject* sensor);
    void SetSigmaUSensor(TMapObject* sensor);
    void SetSigmaVSensor(TMapObject* sensor);
    void SetSigmaWSensor(TMapObject* sensor);
    void SetSonicAnemometer(TMapObject* sensor);
    void SetSpeedProfile(TMapObject* profile);
    void SetRiProfile(TMapObject* profile);
    TMapObject* GetUStarSensor() const;
    TMapObject* GetDirectionSensor() const;
    TMapObject* GetSigmaUSensor() const;
    TMapObject* GetSigmaVSensor() const;
    TMapObject* GetSigmaWSensor() const;
    TMapObject* GetSonicAnemometer() const;
    TMapObject* GetSpeedProfile() const;
    TMapObject* GetRiProfile() const;
    // The sources a person may choose among: the enabled profiles that give u*, Zo and L from speeds and
    // temperatures, those that give a Richardson number, and the statistics sensors that give the
    // component (0 u, 1 v, 2 w).
    std::vector<TMapObject*> ValidSpeedProfiles() const { return SourceSelection.SpeedProfileList(); }
    std::vector<TMapObject*> ValidRiProfiles() const { return SourceSelection.RiProfileList(); }
    std::vector<TMapObject*> StatisticsSensorsFor(int component) const
    {
        return SourceSelection.StatisticsSensorsGiving(component);
    }
    // The direction sensors chosen by hand (all of them averaged, or the one).
    void SetDirectionSensors(const std::vector<TMapObject*>& sensors);

    // ---- Source selection (see TSurfaceLayerSourceSelection), errors and resets ----
    void UpdateSourceErrors();
    void UpdateIgnoredWarnings();
    void AutoSelectParameterSources();
    void AutoSelectDirectionSources();
    void AutoSelectStatisticsSources();
    void ResetInvalidParameters(bool showNotice);
    // Incremental update of the three source groups after a change of one sensor (only while idle).
    void OnSensorChanged(TMapObject* sensor, uint8_t code);
    // The groups that a wind sensor of its kind feeds (an anemometer, a sonic anemometer or a wind vane),
    // after its change, while the clock is idle. The model's reaction to the sensor's change notice; a new
    // project calls it itself for the anemometer it starts with, as change notices are still off then.
    void SelectSourcesAfterWindSensorChange(TMapObject* sensor, uint8_t code);

    // ---- Channels ----
    // Takes the ten channel references from the bus by position (appending a missing "MO Length (m)")
    // and binds the given/calculated flags of the first seven.
    void LinkChannels();
    TDataChannel* GetModelChannel(int index) const;

    // ---- Stability setting ----
    uint8_t StabilityMode = 3;
    uint8_t ConditionsClass = 3;
    uint8_t GeneralClass = 3;
    uint8_t PGClass = 3;
    double MOLength = 100000.0;
    double InverseL = 0.0;
    double InverseL66 = 0.0;
    double InverseL16 = 0.0;
    double InverseLStable = 0.0;
    double RichardsonNumber = 0.0;
    double RichardsonHeight = 1.8204784532536746; // 2/ln 3
    bool RiClamped = false;
    bool StabilitySpecified = false;
    double MixingHeight = 1000.0;

    // ---- Friction velocity, roughness, direction, temperature scale ----
    double UStar = 0.0;
    double UStar2 = 0.0;
    double UStarOverK = 0.0;
    double Zo = 0.01;
    double InverseZo = 100.0;
    double PsiMZo = 0.0;
    double PsiHZo = 0.0;
    double Direction = 0.0;
    double TStar = 0.0;
    double WStar2 = 0.0;
    double Residual = 0.0;
    // Kept in the record, not otherwise used.
    double ReservedValue14 = 0.0;
    double ReservedValue21 = 0.0;
    double ReservedValue30 = 0.0;
    double AirTemperature = 20.0; // degrees C
    double SurfacePressure = 101325.0; // Pa

    // ---- Turbulence statistics ----
    double SigmaURatio = 2.5;
    double SigmaVRatio = 2.0;
    double SigmaWRatio = 1.25;
    double SigmaWRatioNeutral = 1.25;
    double SigmaU = 0.0;
    double SigmaU2 = 0.0;
    double SigmaV = 0.0;
    double SigmaV2 = 0.0;
    double SigmaW = 0.0;
    double SigmaW2 = 0.0;
    double CovarianceUW = 0.0;
    double CovarianceVW = 0.0;

    // ---- Validity of the last calculation ----
    bool UStarValid = true;
    bool ZoValid = true;
    bool MOLengthValid = true;
    bool DirectionValid = true;
    bool StatisticsValid = true;
    bool CalculationFailed = false;

    // ---- Data sources ----
    uint8_t UStarSource = 0;
    uint8_t ZoSource = 0;
    uint8_t StabilitySource = 0;
    uint8_t DirectionSource = 0;
    uint8_t SigmaUSource = 0;
    uint8_t SigmaVSource = 0;
    uint8_t SigmaWSource = 0;
    int8_t ActiveParameterSource = 0;
    bool AutoParameterSources = true;
    bool AutoDirectionSources = true;
    bool AutoStatisticsSources = true;
    bool AverageDirection = false;
    bool PrecalculateAverageZo = false;
    bool ShowDataSources = true;

    // ---- Source lists (not owned) ----
    std::vector<TMapObject*> UStarSensors;
    std::vector<TMapObject*> DirectionSensors;
    std::vector<TMapObject*> SigmaUSensors;
    std::vector<TMapObject*> SigmaVSensors;
    std::vector<TMapObject*> SigmaWSensors;
    std::vector<TMapObject*> SonicAnemometers;
    std::vector<TMapObject*> SpeedProfiles;
    std::vector<TMapObject*> RiProfiles;

    // ---- Display units and channel flags ----
    uint8_t UStarUnits = 2; // index into the speed units: "m/s"
    uint8_t TemperatureUnits = 0; // "C"
    uint8_t DirectionUnits = 0; // "degrees"
    uint8_t UStarChannelComputed = 0;
    uint8_t StabilityChannelComputed = 0;
    uint8_t DirectionChannelComputed = 0;
    uint8_t SigmaUChannelComputed = 1;
    uint8_t SigmaVChannelComputed = 1;
    uint8_t SigmaWChannelComputed = 1;

private:
    friend class TSurfaceLayerSourceSelection;

    std::string ProfileSourceText(const TMapObject* profile) const;
    std::string ChannelValue(TDataChannel* channel, bool brief);
    void SetIdentity();
    TGroundSurface* GetMapSurface() const;
    // The model's one reader of the ground's Zo, for TakeGroundZo and PublishGivenGroundZo: the map
    // surface's roughness length, or the ground's default without a map surface (TGroundSurface::ZoOrDefault).
    double SurfaceZo() const;
    // Reports run-time error 23 (severity 2) to the project.
    void ReportCalculationError();
    TSurfaceLayerState Published;
    // The steps shared by the directly specified and the wind-speed paths: 1/L, Zo and the corrections
    // at Zo, then the stability descriptions; false when the path must stop.
    bool PrepareSpecifiedPath();
    // T* of a specified stability, computed by the temperature field (which also sets the surface
    // temperature).
    void StoreSpecifiedTStar();
    // sigma_u (component 0) or sigma_v (1) from the component's source.
    void CalculateHorizontalSigma(int component);
    void CheckSpecifiedStability();
    // The stability was set by the user: notice 54 goes.
    void MarkSpecified();
    // A changed stability setting: specified, the other descriptions follow, change 54, and with
    // `outdates` the results are not current.
    void StabilityGiven(bool outdates);
    void SetStabilityClass(uint8_t& stored, uint8_t value, bool valid);
    void SetComputedFlag(uint8_t& flag, uint8_t value, int channelIndex);
    void SetSigmaSource(uint8_t& source, uint8_t value, uint8_t& computedFlag, int channelIndex);
    void SetSourceList(std::vector<TMapObject*>& list, TMapObject* object, uint8_t code);
    void SetSigmaSensor(std::vector<TMapObject*>& list, TMapObject* sensor, uint8_t& source, uint8_t& computedFlag,
                        int channelIndex);
    // The not-valid answers of a neutral profile (u* = 0.5 m/s, Zo = 0.01 m).
    static double NotValidProfileSpeed(double z);
    void WriteSourceList(TProjectStream& stream, int field, const std::vector<TMapObject*>& list) const;
    void ReadSourceList(TProjectStream& stream, int field, std::vector<int32_t>& ids);

    std::array<TDataChannel*, ChannelCount> Channels{};
    // The choice of sources, working on the settings and lists above.
    TSurfaceLayerSourceSelection SourceSelection{*this};
    // Object ids of the source lists between reading and ResolveLinks, in list order.
    std::array<std::vector<int32_t>, 8> PendingSourceIds;
};

template <> TChangeInterest HeardChangesOf<TMOSurfaceLayerModel>();
