// Compiled, never run: a quantity written as the one-quantity sensors write theirs. With every field
// named it builds under the project's warnings made errors; with one left out (LEAVE_OUT_A_FIELD, or
// LEAVE_OUT_THE_CONVERSION) the build refuses it, so that a new quantity cannot quietly keep a zero or a
// null conversion it never meant. Its units are a table and nothing more: the conversion is named, not
// written. A display list picked from a table by a name the table lacks (NAME_A_MISSING_UNIT) does not
// build either.
#include "sensors/TScalarQuantity.h"

#include <array>

namespace {
constexpr std::array<TUnitEntry, 2> SolarUnits{{{"W m-2", 1.0}, {"kW m-2", 1000.0}}};

#ifdef NAME_A_MISSING_UNIT
constexpr std::array<std::string_view, 2> PressureNames{"Pa", "hectopascal"};
constexpr auto PickedPressures = UnitsByName(PressureUnitTable, PressureNames);
#endif
} // namespace

const TScalarQuantity& SolarRadiation()
{
    static const TScalarQuantity quantity{.Name = "Global radiation",
                                          .RowCaption = "Global radiation:",
                                          .Units = SolarUnits,
#ifndef LEAVE_OUT_THE_CONVERSION
                                          .Conversion = ByFactor,
#endif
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
