#pragma once
// The surface-layer profile of an instrument tower ("Surface Layer Profile", kind 68). The tower creates,
// owns and deletes it; it has no map position or symbol of its own. It gathers the enabled given-mode
// anemometers, sonic anemometers and thermometers of the tower's sensor platform (sorted by height,
// lowest first) and, at pass 4 of each step, either fits u*, T*, Zo and L to them (ProfileFit.h) or
// estimates a bulk Richardson number from two levels. The surface-layer model reads the results through
// TProfileResults when the profile is its speed- or Richardson-profile source; five output channels
// carry them too.
//
// The platform is read through TProfileOwner and the sensors through atmosphere/TSensorInterfaces.h. The
// fit runs its searches on worker threads over copies of the points while this thread pumps events at
// most about 30 times a second, so Pause and Stop stay live; a stop restores the last step's results.
#include "atmosphere/ProfileFit.h"
#include "atmosphere/TProfileResults.h"
#include "mapobjects/TMapObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TProfileOwner;
class TMOSurfaceLayerModel;

// Display units of the profile's settings.
inline constexpr std::array<std::string_view, 8> ProfileSpeedUnitNames{"mm/s", "cm/s", "m/s", "kph",
                                                                       "in/s", "ft/s", "mph", "knots"};
inline constexpr std::array<std::string_view, 3> ProfileTemperatureUnitNames{"C", "K", "F"};

class TProfile : public TMapObject, public TProfileResults
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 52;
    // Status codes.
    static constexpr int SpeedSettingsWarning = 44; // uncertainty > 0.5 m/s or minimum > 1 m/s
    static constexpr int TemperatureSettingsWarning = 51; // uncertainty > 0.5 C
    static constexpr uint8_t CalculationRunError = 23;
    static constexpr uint8_t CalculationRunSeverity = 2;
    // Change codes.
    static constexpr uint8_t ActiveChanged = 41;
    static constexpr uint8_t SensorsCollected = 57;
    static constexpr uint8_t SettingChanged = 59;
    static constexpr uint8_t ModeChanged = 76;
    // The heights a calculation needs: a profile fit measured wind speeds at 4 heights (a speed and
    // temperature profile temperatures at 4 heights as well), the bulk Richardson number speeds and
    // temperatures at 2 heights each.
    static constexpr int FitHeights = 4;
    static constexpr int RichardsonHeights = 2;

    enum ChannelIndex : int
    {
        UStarChannelIndex = 0,
        TStarChannelIndex,
        ZoChannelIndex,
        MOLengthChannelIndex,
        ResidualChannelIndex,
        ChannelCount
    };

    // A new profile on the tower's sensor platform (which offers TProfileOwner).
    TProfile(TProject* project, TMapObject* platform);
    TProfile(TProject* project, TProjectStream& stream);
    ~TProfile() override;

    // ---- Overrides of the map object ----
    void SetEnabled(bool enabled) override;
    void SetSelected(bool selected) override;
    void BuildPopupMenu() override;
    void DefineChannels() override;
    // Pass 4: the fit or the Richardson estimate; pass 6: the information panel.
    void OnClockEvent(float time, uint8_t pass) override;
    TPoint GetPosition() const override;
    std::string GetDisplayName() const override;
    std::string GetQualifiedName() const override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AfterLinksResolved() override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TProfile>();
    void WriteSummary(TStringList& list) const override;
    bool HasChannels(TMapObject* other) const override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;

    // ---- What the surface-layer model reads ----
    double GetUStar() const override { return UStar; }
    double GetTStar() const override { return TStar; }
    double GetZo() const override { return Zo; }
    double GetMOLength() const override { return MOLength; }
    double GetSurfaceTemperature() const override { return SurfaceTemperature; }
    double GetRichardsonNumber() const override { return RichardsonNumber; }
    double GetRichardsonHeight() const override { return RichardsonHeight; }
    int8_t GetMode() const override { return Mode; }
    bool IsZoGiven() const override { return ZoGiven == 1; }

    // ---- Settings (each change clears Calculated and marks change 59) ----
    void SetSpeedUncertainty(double metresPerSecond);
    void SetMinimumSpeed(double metresPerSecond);
    void SetTemperatureUncertainty(double celsius);
    void SetZoMinimum(double metres);
    void SetZoMaximum(double metres);
    void SetSpeedUncertaintyInUnits(double value);
    double GetSpeedUncertaintyInUnits() const;
    void SetMinimumSpeedInUnits(double value);
    double GetMinimumSpeedInUnits() const;
    void SetTemperatureUncertaintyInUnits(double value);
    double GetTemperatureUncertaintyInUnits() const;
    void SetSpeedUncertaintyUnits(uint8_t units);
    void SetMinimumSpeedUnits(uint8_t units);
    void SetTemperatureUncertaintyUnits(uint8_t units);
    void SetTemperatureWeighting(uint8_t weighting);
    void SetZoGiven(uint8_t given);
    // Switching the limits off resets them to 1e-6 and 1 m.
    void SetZoLimited(bool limited);
    int GetTemperatureSensorCount() const { return static_cast<int>(TemperatureSensors.size()); }

    // ---- Sensors and capabilities ----
    bool IsProfileSensor(const TMapObject* sensor) const override;
    void CollectWindSensors();
    void CollectTemperatureSensors();
    void CheckWindSensors();
    void CheckTemperatureSensors();
    void UpdateCapabilities();
    void SetActive(bool active);
    void RefreshSensors();
    const std::vector<TMapObject*>& GetWindSensors() const { return WindSensors; }
    const std::vector<TMapObject*>& GetTemperatureSensors() const { return TemperatureSensors; }
    // The tower's sensor platform, or null while it is not linked.
    TMapObject* GetPlatform() const { return Platform; }

    // ---- The calculations ----
    void DeriveParameters(bool zoGiven);
    void CalculateRichardson();
    // The speed and temperature points of a calculation, lowest first (the surface point first when
    // zoGiven).
    TProfilePoints FillPoints(bool zoGiven) const;

    // Whether the profile stands in the lists from which the surface-layer model's property dialog
    // offers profiles (fit-capable, Richardson-capable).
    bool InFitCapableList() const { return InFitList; }
    bool InRiCapableList() const { return InRiList; }

    // ---- Settings ----
    double SpeedUncertainty = 0.05;
    double TemperatureUncertainty = 0.1;
    double MinimumSpeed = 0.25;
    uint8_t SpeedUncertaintyUnits = 2;
    uint8_t MinimumSpeedUnits = 2;
    uint8_t TemperatureUncertaintyUnits = 0;
    uint8_t TemperatureWeighting = 1;
    uint8_t ZoGiven = 0;
    bool ZoLimited = false;
    double ZoMinimum = 1e-6;
    double ZoMaximum = 1.0;

    // ---- Results ----
    double Zo = 0.0;
    double UStar = 0.0;
    double TStar = 0.0;
    double MOLength = 0.0;
    double Residual = 0.0;
    double SurfaceTemperature = 0.0;
    double RichardsonNumber = 0.0;
    double RichardsonHeight = 2.0;
    double MeanTemperature = 0.0;
    double SpeedWeight = 400.0;
    double TemperatureWeight = 100.0;
    TProfileTerms Terms;

    // ---- State ----
    bool Active = false;
    bool Calculated = false;
    bool ResultsOK = false;
    bool WindValuesValid = false;
    bool AllSpeedsZero = false;
    bool RepeatedWindHeights = false;
    bool RepeatedTemperatureHeights = false;
    bool TemperatureValuesValid = false;
    bool SpeedFitPossible = false;
    bool TemperatureProfilePossible = false;
    bool FullFitPossible = false;
    bool GradientRiPossible = false;
    bool BulkRiPossible = false;
    int8_t Mode = ProfileMode::None;
    int8_t RiMethod = -1;
    int32_t WindSensorCount = 0;
    int32_t TemperatureSensorCount = 0;
    int32_t OwnerId = 0;

private:
    void SetIdentity();
    const TProfileOwner* Owner() const;
    TMapObject* Instrument() const;
    TMOSurfaceLayerModel* WindModel() const;
    double MapSurfaceZo() const;
    double MapSurfaceTemperature() const;
    double ScreenTemperature() const;
    bool PassEventsOn() const;
    // Stores a setting that differs by at least 1e-30; true when it changed.
    bool StoreSetting(double& field, double value);
    void SettingChangedNow();
    void UpdateSpeedWarning();
    void UpdateTemperatureWarning();
    void LeaveCapabilityLists();
    void ReportCalculationError();
    std::string ChannelValue(TDataChannel* channel, bool brief);

    TMapObject* Platform = nullptr;
    std::vector<TMapObject*> WindSensors;
    std::vector<TMapObject*> TemperatureSensors;
    bool InFitList = false;
    bool InRiList = false;
};

// The profiles of the project in the fit-capable and Richardson-capable lists, in object-list order.
std::vector<TProfile*> FitCapableProfiles();
std::vector<TProfile*> RiCapableProfiles();

template <> TChangeInterest HeardChangesOf<TProfile>();
