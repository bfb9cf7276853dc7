#pragma once
// The forward example: two point sources of CH4 of known rate, and what the forward LS model predicts
// from them at a line sensor across their plumes, at a concentration sensor on a tower, and up a profile
// plot, through six periods of sonic data. A data logger writes each period's predictions at the line
// and the tower; the profile plot writes its per-step file of the concentration at each of its heights.
// Its files are named without a folder: they lie beside the project file.
#include "project/ExampleProjects.h"

#include <string>

inline const std::string ForwardExampleProjectName = "ForwardExample.vsx";
inline const std::string ForwardExampleDataName = "ForwardExampleData.dat";
inline const std::string ForwardExampleOutputName = "ForwardExampleOutput.dat";
inline const std::string ForwardExampleProfileName = "ForwardExampleProfile.dat";

inline constexpr int ForwardExamplePeriods = 6;
// The sources' rates, g/s of CH4, and their release height, m.
inline constexpr double ForwardExampleRates[2] = {0.10, 0.05};
inline constexpr double ForwardExampleReleaseHeight = 0.5;

// Writes the data file and the project into the folder (which must exist); false with `error` set when
// something could not be written.
bool WriteForwardExample(const std::string& folder, std::string& error);

TExtraExample ForwardExample();
