#pragma once
// A point platform: any number of sensors at one map position, each at its own height. The platform of
// the instrument tower, truck and sonde, the condition-number tower and the atmosphere. Location i
// belongs to sensor i; a sensor's location starts at the carrier's position, 1.5 m above the ground.
#include "platforms/TSensorPlatform.h"

class TPointPlatform : public TSensorPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 59;
    static constexpr double NewLocationHeight = 1.5;

    TPointPlatform(TProject* project, TMapObject* carrier);
    TPointPlatform(TProject* project, TLegacyStream& legacy);
    TPointPlatform(TProject* project, TProjectStream& stream);
    ~TPointPlatform() override;

    bool HasOpenSensorDialog() const override;
    double GetLocationHeightInUnits(int index) const override;
    // The platform's height when an instrument (a tower, truck or sonde) carries it.
    double NewSensorTop() const override;
    bool CanAddSensor(uint8_t kind, bool report) override;
    void AttachSensor(TSensor* sensor) override;
    void DetachSensor(TSensor* sensor) override;
    void AddSensor(TSensor* sensor) override;
    TSensorLocation* GetLocationAt(const TSensor* sensor, int i) override;
    std::string GetQualifiedName() const override;
    void Write(TProjectStream& stream) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPointPlatform>();
    void WriteSummary(TStringList& list) const override;

private:
    void SetIdentity();
    // Appends a location for the sensor at the carrier's position, unless it has one.
    void AddLocationFor(TSensor* sensor);
};

template <> TChangeInterest HeardChangesOf<TPointPlatform>();
