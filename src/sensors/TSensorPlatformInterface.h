#pragma once
// What a sensor asks of the platform that carries it. The platforms (tower, truck, profile, line, grid,
// the atmosphere's point platform) live a layer above the sensors and implement this; a sensor reaches
// its locations, its carrier and its platform's layout only through it.
#include "sensors/TPathPoints.h"

#include <cstdint>
#include <string>
#include <vector>

class TMapObject;
class TSensor;
class TSensorLocation;

// Layout codes of the platforms; every sensor keeps the code of its platform.
namespace PlatformLayout {
constexpr uint8_t Point = 0;
constexpr uint8_t Linear = 1;
constexpr uint8_t Profile = 2;
constexpr uint8_t Contour = 3;
constexpr uint8_t Section = 4;
constexpr uint8_t Transect = 5;
} // namespace PlatformLayout

class TSensorPlatformInterface
{
public:
    // Change codes of a platform that its sensors follow: its height or height unit, the path settings
    // of a linear platform, the count or grid of its locations.
    static constexpr uint8_t HeightChanged = 13;
    static constexpr uint8_t HeightUnitChanged = 16;
    static constexpr uint8_t PathSettingsChanged = 25;
    static constexpr uint8_t LocationsChanged = 30;

    virtual ~TSensorPlatformInterface() = default;

    // The platform as a map object (its id, flags and change notices).
    virtual TMapObject* AsMapObject() = 0;
    // The map object that owns and positions the platform; null while it has none.
    virtual TMapObject* GetCarrier() const = 0;
    virtual uint8_t GetPlatformKind() const = 0;

    // Whether a sensor of the sensor kind (one of the records' indices) may be added; with `report` a refusal is shown.
    virtual bool CanAddSensor(uint8_t kind, bool report) = 0;
    // Bookkeeping of the attached sensors; AddSensor also gives a moved sensor its location.
    virtual void AttachSensor(TSensor* sensor) = 0;
    virtual void DetachSensor(TSensor* sensor) = 0;
    virtual void AddSensor(TSensor* sensor) = 0;
    // A sensor that leaves the project: detached, its location dropped, the carrier told.
    virtual void RemoveSensor(TSensor* sensor) = 0;

    // The sensor's location with index i, or (j, k) of a grid; null when there is none.
    virtual TSensorLocation* GetLocationAt(const TSensor* sensor, int i) = 0;
    virtual TSensorLocation* GetLocation(const TSensor* sensor, int j, int k) = 0;
    virtual int LocationIndexOf(const TSensor* sensor, int j, int k) const = 0;
    virtual int GetLocationCount() const = 0;
    // The highest and lowest location heights in metres (0 without locations).
    virtual double GetMaxHeight() const = 0;
    virtual double GetMinHeight() const = 0;
    // The highest a new sensor stands on the platform, in metres: the top of an instrument's mast; 0 when
    // the platform has no top (its sensors keep the heights they are made with).
    virtual double NewSensorTop() const { return 0.0; }

    // Linear platforms with path integration: concentrations are shown times the path length.
    virtual bool IntegratesPath() const { return false; }
    virtual double GetPathLengthInUnits() const { return 1.0; }
    virtual std::string GetPathLengthUnitName() const { return {}; }
    // Linear platforms (layout code 1): the points over which a concentration sensor's value is
    // averaged, in location order, with their weights; empty for every other platform.
    virtual std::vector<TPathPoint> GetPathPoints() const { return {}; }
};
