// Compiled, never run: a quantity written as the one-quantity sensors write theirs. With every field
// named it builds under the project's warnings made errors; with one left out (LEAVE_OUT_A_FIELD) the
// build refuses it, so that a new quantity cannot quietly keep a zero it never meant.
#include "sensors/TScalarQuantity.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 2> SolarUnits{"W m-2", "kW m-2"};

double ToUnit(double stored, std::string_view unit)
{
    return unit == "W m-2" ? stored : stored / 1000.0;
}

double FromUnit(double value, std::string_view unit)
{
    return unit == "W m-2" ? value : value * 1000.0;
}
} // namespace

const TScalarQuantity& SolarRadiation()
{
    static const TScalarQuantity quantity{.Name = "Global radiation",
                                          .RowCaption = "Global radiation:",
                                          .Units = SolarUnits,
                                          .ToUnit = ToUnit,
                                          .FromUnit = FromUnit,
                                          .Default = 0.0,
                                          .Lowest = 0.0,
                                          .Highest = 1500.0,
                                          .ErrorCode = 95,
                                          .UnitChangedCode = 96,
#ifndef LEAVE_OUT_A_FIELD
                                          .FieldPass = 0,
#endif
                                          .WholeUnits = {0},
                                          .ErrorsHideReading = false,
                                          .ModeOnlyWhenDeletable = false};
    return quantity;
}
