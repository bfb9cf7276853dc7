#pragma once
// What the standard and cup anemometers and the wind vane share: a wind direction as the sensor reads
// it (apparent), the offset of its mounting and the true direction, with the units each is shown in,
// and the direction channel's unit list. The true direction is the apparent one turned by the offset;
// setting the true direction (as the model does in Unknown mode) moves the apparent one instead.
// Collaborators: TSensor (change marks, the data bus), the sensor kind, which makes the direction
// channel and names it, and the dialogs and channels that set the units.
// Invariant: TrueDirection = ApparentDirection + DirectionOffset (modulo 2 pi after SetDirection and
// SetDirectionOffset); angles are kept in radians whatever the units shown.
#include "sensors/TSensor.h"

class TWindDirectionSensor : public TSensor, public TWindDirectionReadout
{
public:
    static constexpr uint8_t AngleUnitChanged = 93;

    // Unit indexes outside the angle units are refused; the direction channel's label follows the unit.
    void SetDirectionUnits(int8_t units);
    void SetOffsetUnits(int8_t units);
    void SetDirection(double radians);
    void SetTrueDirection(double radians);
    void SetDirectionOffset(double radians);
    double GetDirectionInUnits() const;
    double GetTrueDirectionInUnits() const;
    double GetOffsetInUnits() const;
    std::string GetAngleUnitName(int8_t units) const;
    double GetWindDirection() const override { return TrueDirection; }

    int8_t DirectionUnits = 0;
    int8_t OffsetUnits = 0;
    double ApparentDirection = 0.0; // radians
    double DirectionOffset = 0.0; // radians
    double TrueDirection = 0.0; // radians

protected:
    using TSensor::TSensor;
    TWindDirectionSensor(const TWindDirectionSensor& source);

    // An angle in radians shown in the units (0: degrees, else radians as they are).
    static double AngleInUnits(double radians, int8_t units);
    void RecomputeTrueDirection();
    // The direction channel's label once the offset is set.
    virtual std::string DirectionLabel() const = 0;
    // The angle units, with the direction's unit chosen.
    void FillDirectionUnits(TUnitsCombo& combo) const;

    TDataChannel* DirectionChannel = nullptr;
};
