/*
 * Turns the text of one data column into the text an output file shows. CheckNumberSettings bounds
 * a column's settings and builds the pattern from them; FormatOutputValue is then handed both for
 * a value, so a change of format or figures needs a new check first. The last two functions stand
 * apart and give a header's date and a plain number.
 */
#include "devices/OutputDataFormat.h"

#include "mapobjects/Strings.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string BuildNumberPattern(uint8_t format, bool fixedFigures, int digits)
{
    if (format != OutputNumberFormat::Scientific)
        return "########0.0############";
    if (!fixedFigures)
        return "0.0##########e+";
    std::string pattern = "0";
    // The guard keeps the repeat count positive before the cast to an unsigned type. Three digits
    // give "0.00e+".
    if (digits > 1)
        pattern += "." + std::string(static_cast<std::size_t>(digits - 1), '0');
    return pattern + "e+";
}

void CheckNumberSettings(uint8_t& format, bool fixedFigures, int32_t& digits, std::string& pattern)
{
    // The clamp comes before the pattern is built: 0 digits become 1, 40 become 17.
    digits = std::clamp(digits, MinimumFigures, MaximumFigures);
    if (format != OutputNumberFormat::General && format != OutputNumberFormat::Scientific &&
        format != OutputNumberFormat::None)
        format = OutputNumberFormat::General;
    pattern = BuildNumberPattern(format, fixedFigures, digits);
}

namespace {

// A count of significant figures for a text that holds a point. A whole value takes the same pattern
// as one with a fraction, so that its figures stand after the point ("5.000", never "0005").
std::string FormatFixedFigures(int digits, double value)
{
    if (std::abs(value - std::trunc(value)) > 1e-20)
        return FormatSignificant(digits, value);
    std::string pattern = "0";
    if (digits > 1) {
        pattern += "." + std::string(static_cast<std::size_t>(digits - 1), '0');
        const double magnitude = std::abs(value);
        // Zero is kept out because it is below 0.1 and would get an exponent. 1500 with three
        // digits takes "0.00e-", 500 takes "0.00".
        if (value != 0.0 && (magnitude >= 1000.0 || magnitude < 0.1))
            pattern += "e-";
    }
    return FormatByPattern(value, pattern);
}

} // namespace

std::string FormatOutputValue(const std::string& text, uint8_t format, bool fixedFigures, int digits,
                              const std::string& pattern)
{
    // "-9999" is itself a number, so it is compared as text before any parsing.
    if (text == MissingValueText || format == OutputNumberFormat::None || !IsValidNumber(text))
        return text;
    const auto value = ParseNumber(text);
    if (!value)
        return text;
    if (format == OutputNumberFormat::Scientific)
        return FormatByPattern(*value, pattern);
    if (text.find('.') == std::string::npos)
        return text;
    return fixedFigures ? FormatFixedFigures(digits, *value) : FormatDataValue(*value);
}

std::string OutputDateText()
{
    if (const auto& source = Session().Program.OutputDateText)
        return source();
    return SystemTimeText();
}

std::string GeneralNumberText(double value)
{
    char buffer[40];
    // to_chars writes no terminating zero, so the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}
