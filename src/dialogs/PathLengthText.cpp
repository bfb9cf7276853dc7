/*
 * Turns a length in metres into panel text: trims the unit name, divides by its factor, then picks
 * a pattern by size.
 */
#include "dialogs/PathLengthText.h"

#include "mapobjects/Strings.h"
#include "mapobjects/Units.h"

#include <algorithm>

std::string PathPanelText(double lengthMetres, std::string_view unitName, bool roundTripApplies)
{
    std::string_view unit = unitName;
    while (!unit.empty() && unit.front() == ' ')
        unit.remove_prefix(1);
    while (!unit.empty() && unit.back() == ' ')
        unit.remove_suffix(1);
    const double factor = unit.empty() ? 1.0 : LengthUnitFactor(unit);
    // The minimum applies in metres, before the division: 0 m in a unit of factor 1000 gives
    // 0.000001 and takes the exponent pattern.
    const double x = std::max(0.001, lengthMetres) / factor;
    const char* pattern = x > 1000.0 || x < 0.1 ? "0.0##e-" : x > 10.0 ? "####0.0" : "#0.0##";
    return std::string(roundTripApplies ? " Path = " : " Length = ") + FormatByPattern(x, pattern) + " " +
        std::string(unit.empty() ? std::string_view("m") : unit);
}
