/*
 * Keeps a sensor's apparent direction, mounting offset and true direction consistent, and converts
 * them for display. A new apparent direction or offset recomputes the true direction, while a new
 * true direction moves the apparent one. Setters leave early when nothing changes, so listeners
 * are told only of real changes, and they update the fields before marking the change.
 */
#include "sensors/TWindDirectionSensor.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/Units.h"
#include "sensors/SensorKinds.h"

#include <cmath>

TWindDirectionSensor::TWindDirectionSensor(const TWindDirectionSensor& source)
    : TSensor(source), TWindDirectionReadout(source), DirectionUnits(source.DirectionUnits),
      OffsetUnits(source.OffsetUnits), ApparentDirection(source.ApparentDirection),
      DirectionOffset(source.DirectionOffset), TrueDirection(source.TrueDirection)
{}

std::string TWindDirectionSensor::GetAngleUnitName(int8_t units) const
{
    return std::string(UnitName(AngleUnitNames, units));
}

double TWindDirectionSensor::AngleInUnits(double radians, int8_t units)
{
    return units == 0 ? RadToDeg(radians) : radians;
}

void TWindDirectionSensor::RecomputeTrueDirection()
{
    // The sum wraps at a full turn: 350 degrees apparent with an offset of 20 gives 370, stored as
    // 10. fmod keeps the sign of the sum, so 10 with an offset of -30 gives -20.
    TrueDirection = std::fmod(ApparentDirection + DirectionOffset, TwoPi);
}

void TWindDirectionSensor::SetDirectionUnits(int8_t units)
{
    if (units == DirectionUnits || units < 0 || units >= static_cast<int8_t>(AngleUnitNames.size()))
        return;
    DirectionUnits = units;
    if (DirectionChannel != nullptr)
        DirectionChannel->SetLabel("Wind direction (" + GetAngleUnitName(DirectionUnits) + ")");
    MarkChanged(AngleUnitChanged, false);
}

void TWindDirectionSensor::SetOffsetUnits(int8_t units)
{
    if (units == OffsetUnits || units < 0 || units >= static_cast<int8_t>(AngleUnitNames.size()))
        return;
    OffsetUnits = units;
    MarkChanged(AngleUnitChanged, false);
}

void TWindDirectionSensor::SetDirection(double radians)
{
    // The negated comparison also drops a NaN argument, because any comparison with NaN is false.
    if (!(std::fabs(ApparentDirection - radians) > 1e-30))
        return;
    ApparentDirection = radians;
    RecomputeTrueDirection();
    MarkChanged(DirectionChanged, false);
}

void TWindDirectionSensor::SetTrueDirection(double radians)
{
    if (!(std::fabs(TrueDirection - radians) > 1e-30))
        return;
    TrueDirection = radians;
    // The difference is not wrapped: a true direction of 10 degrees with an offset of 20 gives an
    // apparent -10.
    ApparentDirection = TrueDirection - DirectionOffset;
    MarkChanged(DirectionChanged, false);
}

void TWindDirectionSensor::SetDirectionOffset(double radians)
{
    if (radians == DirectionOffset)
        return;
    DirectionOffset = radians;
    // The label may depend on the offset, so it is rebuilt after the new offset is stored.
    if (DirectionChannel != nullptr)
        DirectionChannel->SetLabel(DirectionLabel());
    RecomputeTrueDirection();
    MarkChanged(DirectionChanged, false);
}

double TWindDirectionSensor::GetDirectionInUnits() const
{
    return AngleInUnits(ApparentDirection, DirectionUnits);
}

double TWindDirectionSensor::GetTrueDirectionInUnits() const
{
    return AngleInUnits(TrueDirection, DirectionUnits);
}

double TWindDirectionSensor::GetOffsetInUnits() const
{
    return AngleInUnits(DirectionOffset, OffsetUnits);
}

void TWindDirectionSensor::FillDirectionUnits(TUnitsCombo& combo) const
{
    combo.Items.assign(AngleUnitNames.begin(), AngleUnitNames.end());
    combo.DropDownCount = static_cast<int>(AngleUnitNames.size());
    combo.ItemIndex = DirectionUnits;
}
