#pragma once
// The field example: an inverse-dispersion project that goes from an input data file to an output data
// file. A tower carries a sonic anemometer and a thermometer; three LS concentration sensors of CH4 stand
// downwind of one area source of unknown rate; the background concentration comes from a file column.
// Its data are made by the program itself: a first run with the rate given and the sensors in Unknown
// mode logs their predictions, and 1 % noise of the plume signal (fixed seed) is added to them.
#include "project/ExampleProjects.h"

#include <string>

class TConfiguration;

inline const std::string FieldExampleProjectName = "FieldExample.vsx";
inline const std::string FieldExampleDataName = "FieldExampleData.dat";
inline const std::string FieldExampleOutputName = "FieldExampleOutput.dat";

// The rate the data were made with, ug m^-2 s^-1, and the number of periods of the data file.
inline constexpr double FieldExampleRate = 50.0;
inline constexpr int FieldExamplePeriods = 24;

// Writes the data file and the project into the folder (which must exist). The run that makes the data
// needs the program's configuration (its catalog folder) and a catalog manager. False with `error` set
// when something could not be written or the run that makes the data failed.
bool WriteFieldExample(TConfiguration& configuration, const std::string& folder, std::string& error);

// The field example as one of the examples that `--write-examples` writes.
TExtraExample FieldExample(TConfiguration& configuration);
