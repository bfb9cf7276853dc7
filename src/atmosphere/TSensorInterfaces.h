#pragma once
// What the atmosphere and the surface-layer wind model read of the sensors. Each interface is a small
// abstract class that a sensor class inherits beside its map-object base; the model finds a sensor's
// kind by its kind code and reads it through the interface (dynamic_cast from TMapObject). The enabled
// flag, the given-mode byte, the valid flag and the error codes are read from the map object itself.
//
// Readings are plain reads of the sensor's current values: none of these operations fails. The change
// codes that the atmosphere follows are named on the interface of the sensors that send them.
#include "atmosphere/TSensorLocation.h"
#include "mapobjects/TKind.h"

#include <cstdint>
#include <string>
#include <vector>

class TMapObject;

// Every sensor: where it measures.
class TSensorReadout
{
public:
    static constexpr uint8_t HeightChanged = 13;
    static constexpr uint8_t HeightUnitChanged = 16;

    virtual ~TSensorReadout() = default;
    // The measurement height in metres, from the sensor's location on its platform.
    virtual double GetHeight() const = 0;
    // The measurement location with this index on the sensor's platform.
    virtual TSensorLocation GetLocation(int index) const = 0;
};

// Standard, cup and sonic anemometers: the current wind speed in m/s (the mean horizontal speed of a
// sonic anemometer). A negative value marks an invalid reading.
class TWindSpeedReadout
{
public:
    static constexpr uint8_t SpeedChanged = 44;
    static constexpr uint8_t SpeedUnitChanged = 46;

    virtual ~TWindSpeedReadout() = default;
    virtual double GetWindSpeed() const = 0;
};

// Standard anemometers, wind vanes and sonic anemometers: the current (for a sonic the mean) wind
// direction in radians.
class TWindDirectionReadout
{
public:
    static constexpr uint8_t DirectionChanged = 45;

    virtual ~TWindDirectionReadout() = default;
    virtual double GetWindDirection() const = 0;
};

// A sonic anemometer: the last values computed by its statistics engine.
class TSonicReadout
{
public:
    // A setting of the statistics changed (the vertical rotation among them); an input statistic
    // changed; the unit of the temperature changed.
    static constexpr uint8_t SettingChanged = 18;
    static constexpr uint8_t StatisticChanged = 19;
    static constexpr uint8_t TemperatureUnitChanged = 52;

    virtual ~TSonicReadout() = default;
    virtual bool AreStatisticsValid() const = 0;
    virtual double GetFrictionVelocity() const = 0; // u*, m/s
    virtual double GetMOLength() const = 0; // L, m
    virtual double GetZo() const = 0; // m
    // Degrees C; 0 when its magnitude is below 1e-8.
    virtual double GetMeanTemperature() const = 0;
    virtual double GetSigmaU() const = 0; // m/s
    virtual double GetSigmaV() const = 0; // m/s
    virtual double GetSigmaURatio() const = 0; // sigma_u/u*
    virtual double GetSigmaVRatio() const = 0; // sigma_v/u*
    virtual double GetSigmaWRatio() const = 0; // sigma_w/u*
    virtual double GetCovarianceUW() const = 0; // u'w', m^2/s^2
    virtual double GetCovarianceVW() const = 0; // v'w', m^2/s^2
};

// A wind statistics sensor: its given ratios.
class TWindStatisticsReadout
{
public:
    // A statistic's ratio changed (the sensor's CurrentChannelIndex is 103, 104 or 105 for sigma u, v or
    // w); a statistic's given mode changed (CurrentChannelIndex 0, 1 or 2, CurrentChannelMode the mode).
    static constexpr uint8_t StatisticChanged = 19;
    static constexpr uint8_t ComponentModeChanged = 88;

    virtual ~TWindStatisticsReadout() = default;
    virtual double GetSigmaURatio() const = 0;
    virtual double GetSigmaVRatio() const = 0;
    // True when the sensor calculates the statistic (0 sigma u, 1 sigma v, 2 sigma w), false when it is
    // given.
    virtual bool IsComponentUnknown(int component) const = 0;
    // The sigma_w/u* ratio reduced to neutral conditions for L: the stored ratio times
    // (1 - 3z/L)^(-0.33333333) for L below 0, the stored ratio otherwise.
    virtual double GetNeutralSigmaWRatio(double moLength) const = 0;
    // When the statistic last joined the sensors of its mode (TMapObject::JoinOrder, per statistic):
    // the sensors giving a statistic are taken in this order.
    virtual uint64_t ComponentJoinOrder(int component) const = 0;
};

// A standard anemometer of an old project file that carried the friction velocity on its speed channel:
// the surface-layer model takes the value over when it converts the old model, and a new wind vane the
// direction.
class TFrictionVelocityReadout
{
public:
    virtual ~TFrictionVelocityReadout() = default;
    virtual bool IsFrictionVelocityMode() const = 0;
    virtual double GetLegacyFrictionVelocity() const = 0; // m/s
    virtual double GetApparentDirection() const = 0; // radians
    virtual std::string GetSpeedUnitName() const = 0;
};

// The first enabled standard anemometer in given mode, else the first such cup anemometer, in the order
// they joined (TMapObject::JoinOrder), or null: the model's reference wind-speed sensor.
TMapObject* FirstMeasuredAnemometer();

// A thermometer: the current temperature in degrees C (-9999, or any value at or below -99.9, is not a
// valid reading).
class TTemperatureReadout
{
public:
    static constexpr uint8_t TemperatureChanged = 51;
    static constexpr uint8_t TemperatureUnitChanged = 52;

    virtual ~TTemperatureReadout() = default;
    virtual double GetTemperature() const = 0;
};

// A pressure sensor: the current reading in Pa.
class TPressureReadout
{
public:
    static constexpr uint8_t PressureUnitChanged = 55;
    static constexpr uint8_t PressureChanged = 56;

    virtual ~TPressureReadout() = default;
    virtual double GetPressure() const = 0;
};

// Display units of a species' concentration that are volume mixing ratios (0 to 8 are mass units).
namespace ConcentrationUnit {
constexpr uint8_t Ppbv = 9;
constexpr uint8_t Ppmv = 10;
} // namespace ConcentrationUnit

// A concentration sensor, the background sensor included: the species it measures and the display unit
// of each (species index 0 to 51).
class TConcentrationReadout
{
public:
    static constexpr uint8_t ConcentrationUnitChanged = 24;
    // A species was added or removed (the sensor's CurrentChannelIndex is the species).
    static constexpr uint8_t SpeciesAddedOrRemoved = 95;

    virtual ~TConcentrationReadout() = default;
    virtual bool MeasuresSpecies(int species) const = 0;
    // 0 to 8 mass units, 9 "ppbv", 10 "ppmv".
    virtual uint8_t GetConcentrationUnits(int species) const = 0;
    // Whether any measured species is shown in ppbv or ppmv (temperature and pressure are then needed).
    virtual bool UsesMixingRatioUnits() const = 0;
};

// The background concentration sensor that the concentration field keeps on the atmosphere's point
// platform: its species, the users of a species, and its platform. A concentration sensor class that
// implements this inherits TConcentrationReadout virtually, so that the sensor is one readout.
class TBackgroundSensorReadout : public virtual TConcentrationReadout
{
public:
    // The number of objects of the project that use the tracer species (sources emitting it, LS
    // concentration sensors measuring it).
    virtual int CountSpeciesUsers(int species) const = 0;
    // The platform as a map object (the sensors' own GetPlatform returns the platform's interface).
    virtual TMapObject* GetPlatformObject() const = 0;
    // Moves the sensor to another platform; nothing when it is the current one.
    virtual void SetPlatformObject(TMapObject* platform) = 0;
};

// An emission source (area source, point source): whether it emits a tracer species. The background
// sensor counts the users of each gas through this.
class TEmissionReadout
{
public:
    // A species was added or removed (the source's CurrentChannelIndex is the species); a point source
    // group passes on its sources'.
    static constexpr uint8_t EmittedSpeciesChanged = 95;

    virtual ~TEmissionReadout() = default;
    virtual bool EmitsSpecies(int species) const = 0;
};

// The number of measured species that the sensor shows in ppbv or ppmv.
int CountMixingRatioSpecies(const TConcentrationReadout& sensor);

// The enabled sensors of the kind in the given mode (0 given, 1 calculated), in the order they joined
// (TMapObject::JoinOrder: a sensor switched on again, or switched into the mode, comes last); sensors
// being destroyed are left out. A sensor announces its arrival (change 1) before it enters the object
// list: pass it as `arriving` to count it then.
std::vector<TMapObject*> EnabledSensorsOfKind(uint8_t kind, uint8_t givenMode, TMapObject* arriving = nullptr);
// Puts sensors in the order they joined, the earliest first.
void SortByJoinOrder(std::vector<TMapObject*>& sensors);
inline std::vector<TMapObject*> EnabledSensorsOfKind(TKind kind, uint8_t givenMode, TMapObject* arriving = nullptr)
{
    return EnabledSensorsOfKind(KindCode(kind), givenMode, arriving);
}
