#pragma once
// The atmosphere's wind field: the physical field through which sensors and models ask for the wind at
// a place. It forwards every question to the project's wind model, and keeps the lists of wind sensors
// sorted by what they measure and by their mode, which the surface-layer model's source selection and
// messages read. Its valid flag follows the wind model's.
#include "atmosphere/TPhysicalField.h"
#include "atmosphere/TSensorInterfaces.h"

#include <vector>

// The defaults that seed a new surface-layer model.
inline constexpr double DefaultWindSpeed = 1.0; // m/s at 10 m
inline constexpr double DefaultWindDirection = 0.0; // radians
inline constexpr double DefaultMOLength = 100000.0; // m, neutral

class TWindModel;

class TWindField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 93;
    // The answer to every question of position while the atmosphere has no wind model.
    static constexpr double NoWindModelValue = -9999.9;
    static constexpr int NoGivenSensorsWarning = 57;
    // The given-mode sensors of a kind came or went.
    static constexpr uint8_t SensorListsChanged = 57;

    TWindField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TWindField(TProject* project, TProjectStream& stream);
    ~TWindField() override;

    void Write(TProjectStream& stream) const override;
    void OnResetRequest() override;
    // Pass 14: the valid flag becomes the surface-layer model's.
    void OnClockEvent(float time, uint8_t pass) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TWindField>();
    void AppendWarningMessages(TStringList& list) const override;
    // The wind field writes no summary lines.
    void WriteSummary(TStringList& list) const override;

    // ---- Questions of position (map position x, y and height z in metres) ----
    double GetWindSpeedAtPoint(const double& x, const double& y, const double& z) const;
    double GetWindDirectionAtPoint(const double& x, const double& y, const double& z) const;
    double GetWindComponentUAtPoint(const double& x, const double& y, const double& z) const;
    double GetWindComponentVAtPoint(const double& x, const double& y, const double& z) const;
    double GetWindComponentWAtPoint(const double& x, const double& y, const double& z) const;
    double GetUVarianceAtPoint(const double& x, const double& y, const double& z) const;
    double GetVVarianceAtPoint(const double& x, const double& y, const double& z) const;
    double GetWVarianceAtPoint(const double& x, const double& y, const double& z) const;
    double GetCovarianceUWAtPoint(const double& x, const double& y, const double& z) const;
    double GetCovarianceVWAtPoint(const double& x, const double& y, const double& z) const;
    // No wind model provides u'v'.
    double GetCovarianceUVAtPoint(const double& x, const double& y, const double& z) const;
    double GetSigmaUAtPoint(const double& x, const double& y, const double& z) const;
    double GetSigmaVAtPoint(const double& x, const double& y, const double& z) const;
    double GetSigmaWAtPoint(const double& x, const double& y, const double& z) const;

    // ---- The same at a sensor's measurement location ----
    double GetWindSpeedAt(const TSensorLocation& location) const;
    double GetWindDirectionAt(const TSensorLocation& location) const;
    double GetWindComponentUAt(const TSensorLocation& location) const;
    double GetWindComponentVAt(const TSensorLocation& location) const;
    double GetWindComponentWAt(const TSensorLocation& location) const;
    double GetUVarianceAt(const TSensorLocation& location) const;
    double GetVVarianceAt(const TSensorLocation& location) const;
    double GetWVarianceAt(const TSensorLocation& location) const;
    double GetCovarianceUWAt(const TSensorLocation& location) const;
    double GetCovarianceVWAt(const TSensorLocation& location) const;
    double GetCovarianceUVAt(const TSensorLocation& location) const;
    double GetSigmaUAt(const TSensorLocation& location) const;
    double GetSigmaVAt(const TSensorLocation& location) const;
    double GetSigmaWAt(const TSensorLocation& location) const;

    // ---- The surface-layer model's scales in their display units ----
    double GetUStarInUnits() const;
    double GetTStarInUnits() const;

    // Sorts every wind sensor of the project into the nine lists; with `notify`, change 57 when the
    // number of given-mode speed, direction or statistics sensors changed. A sensor announces its
    // arrival before it enters the object list: pass it as `arriving` to sort it in as well.
    void RebuildSensorLists(bool notify, TMapObject* arriving = nullptr);

    // Not owned, not stored.
    std::vector<TMapObject*> AllSpeedSensors;
    std::vector<TMapObject*> GivenSpeedSensors;
    std::vector<TMapObject*> ComputedSpeedSensors;
    std::vector<TMapObject*> AllDirectionSensors;
    std::vector<TMapObject*> GivenDirectionSensors;
    std::vector<TMapObject*> ComputedDirectionSensors;
    std::vector<TMapObject*> AllStatisticsSensors;
    std::vector<TMapObject*> GivenStatisticsSensors;
    std::vector<TMapObject*> ComputedStatisticsSensors;

private:
    void SetIdentity();
    TWindModel* GetWindModel() const;
    void SortSensor(TMapObject* object);
    void ClearLists();
};

template <> TChangeInterest HeardChangesOf<TWindField>();
