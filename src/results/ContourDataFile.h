#pragma once
// The blocks a contour results window saves, as rows of fields for the result data file: the chosen
// channel as its table shows it, and a sensor's every channel over the grid. Every value is followed by
// the platform's delimiter, the last of a row too (a row of values ends in an empty field).
#include <string>
#include <vector>

class TSensor;

using TResultRows = std::vector<std::vector<std::string>>;

// The channel's label, then one row per grid row of the table's texts.
TResultRows SelectedDataRows(const std::string& label, const TResultRows& values);
// The sensor's display name and an empty row; then per channel (as the sensor lists them for a choice)
// its label, an empty row, one row per grid row, and an empty row.
TResultRows SensorDataRows(TSensor& sensor, int nx, int ny);
