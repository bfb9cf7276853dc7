#pragma once
// What a one-quantity sensor measures and how it is shown. No field has a default, so that a quantity
// written with designated initializers names every one: one left out is a missing-field-initializers
// warning (-Wextra), an error under -Werror, rather than a silent zero, a null conversion or no error code.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TScalarQuantity
{
    std::string Name; // the reading channel's label before its unit: "Pressure (kPa)"
    std::string RowCaption; // the dialog's row: "Pressure:"
    std::span<const std::string_view> Units; // the display units; the sensor keeps an index into them
    double (*ToUnit)(double stored, std::string_view unit); // the stored unit to a display unit
    double (*FromUnit)(double value, std::string_view unit);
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
