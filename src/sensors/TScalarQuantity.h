#pragma once
// What a one-quantity sensor measures and how it is shown. No field has a default, so that a quantity
// written with designated initializers names every one: one left out is a missing-field-initializers
// warning (-Wextra), an error under -Werror, rather than a silent zero, a null conversion or no error code.
#include "mapobjects/Units.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a reading goes between the stored unit and one of its quantity's display units.
struct TUnitConversion
{
    double (*ToUnit)(double stored, const TUnitEntry& unit);
    double (*FromUnit)(double value, const TUnitEntry& unit);
};

// Units that are multiples of the stored unit convert by their factors alone: a value in a unit of factor f
// is the stored value over f, and f times it back. The arithmetic is that of the name lookups
// (PaToPressureUnit, PressureUnitToPa), so a unit gives the same doubles either way.
inline double StoredToUnitByFactor(double stored, const TUnitEntry& unit)
{
    return stored / unit.Factor;
}
inline double UnitToStoredByFactor(double value, const TUnitEntry& unit)
{
    return value * unit.Factor;
}
inline constexpr TUnitConversion ByFactor{.ToUnit = StoredToUnitByFactor, .FromUnit = UnitToStoredByFactor};

struct TScalarQuantity
{
    std::string Name; // the reading channel's label before its unit: "Pressure (kPa)"
    std::string RowCaption; // the dialog's row: "Pressure:"
    // The display units, each with its size in the stored unit. The sensor keeps an index into them, which
    // project files hold: a unit is added at the end, never moved.
    std::span<const TUnitEntry> Units;
    // ByFactor, unless a unit is not a multiple of the stored one (a temperature scale has its own zero).
    TUnitConversion Conversion;
    double Default; // in the stored unit: what the dialog's Default button gives
    double Lowest; // the limits of a valid reading, in the stored unit
    double Highest;
    int ErrorCode; // set while the reading is not valid
    uint8_t UnitChangedCode; // sent when the unit changes
    uint8_t FieldPass; // the clock pass at which an Unknown sensor takes the field's value; 0: none
    std::vector<int> WholeUnits; // the units shown without decimals
    bool ErrorsHideReading; // a sensor with an error code shows no reading on its channel
    bool ModeOnlyWhenDeletable; // the dialog changes the mode only of a sensor that may be deleted
};
