#pragma once
// The number formats of output data files (data loggers, and the chart recorder's files): each column's
// text is written as it came, or as a number in the general or the scientific format.
#include <cstdint>
#include <string>

namespace OutputNumberFormat {
constexpr uint8_t General = 0;
constexpr uint8_t Scientific = 1;
constexpr uint8_t None = 3; // the raw text
} // namespace OutputNumberFormat

// The pattern of the scientific format: "0.0##########e+" (automatic), or "0", ".", digits - 1 zeros
// and "e+" (fixed significant figures; one figure gives "0e+"). Other formats keep the general pattern
// "########0.0############".
std::string BuildNumberPattern(uint8_t format, bool fixedFigures, int digits);
// Bounds number settings to what they may mean (1 to 17 figures, a known format, else general) and
// rebuilds the pattern from them.
void CheckNumberSettings(uint8_t& format, bool fixedFigures, int32_t& digits, std::string& pattern);
constexpr int32_t MinimumFigures = 1;
constexpr int32_t MaximumFigures = 17;

// One column's text as the file shows it:
// - the missing value "-9999", a text that is no number, and every text of format None as they are;
// - Scientific: the number by the pattern;
// - General: a text without "." as it is (whole numbers keep their digits); otherwise with fixed
//   figures the value with that many significant figures ("0", ".", digits - 1 zeros, and "e-" from
//   1000 up and below 0.1), else the automatic format of data values (FormatDataValue).
std::string FormatOutputValue(const std::string& text, uint8_t format, bool fixedFigures, int digits,
                              const std::string& pattern);

// A value in the general format with up to 15 significant digits ("1", "0.5", "5.08422606518061").
std::string GeneralNumberText(double value);

// The date and time of a file's header: the session's source when set, else the system's short date
// and long time.
std::string OutputDateText();
