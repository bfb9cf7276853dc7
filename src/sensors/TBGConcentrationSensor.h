#pragma once
// The background concentration sensor, which stands on the atmosphere's point platform. A stand-in
// until the sensors arrive: it has the sensor's identity and writes and reads the root and bus record;
// the real class replaces it under the same name and kind code.
#include "mapobjects/TMapObject.h"
#include "atmosphere/TSensorInterfaces.h"

class TBGConcentrationSensor : public TMapObject, public TBackgroundSensorReadout
{
public:
    TBGConcentrationSensor(TProject* project, TMapObject* platform, bool loading = false);
    TBGConcentrationSensor(TProject* project, TLegacyStream& legacy);
    TBGConcentrationSensor(TProject* project, TProjectStream& stream);

    // The stand-in keeps no platform link in its record: it stands on the atmosphere's point platform again.
    void ResolveLinks() override;
    // Moves the sensor to another platform (change 11); nothing when it is the current one.
    void SetPlatform(TMapObject* platform) override;
    TMapObject* GetPlatform() const override { return Platform; }
    // The number of objects of the project that use the tracer species (sources emitting it, LS
    // concentration sensors measuring it); the stand-in knows of none.
    int CountSpeciesUsers(int species) const override;

    // The stand-in measures no species.
    bool MeasuresSpecies(int species) const override;
    uint8_t GetConcentrationUnits(int species) const override;
    bool UsesMixingRatioUnits() const override;

    TMapObject* Platform = nullptr;

private:
    void SetIdentity();
};
