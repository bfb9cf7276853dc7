#pragma once
// The field example: an inverse-dispersion project that goes from an input data file to an output data
// file. A tower carries a sonic anemometer and a thermometer; three LS concentration sensors of CH4 stand
// downwind of one area source of unknown rate, and a fourth upwind sees the background alone. The backward
// LS model (at its default particle number) and the LS algebra solve each period's rate and background.
// Its concentrations come from the other model: the forward LS model tracked a dense grid of ground-level
// point sources standing in for the area source (bench/tools/FieldExampleData.cpp, whose table is
// FieldExamplePlume); the background and 1 % noise of the plume signal (fixed seed) are added to them.
// The project names its data and output files without a folder: they lie beside the project file, so a
// copied example folder runs on its own files.
#include "project/ExampleProjects.h"

#include <array>
#include <string>
#include <vector>

class TDataChannel;
class TMapObject;
class TProject;
struct TPoint;

inline const std::string FieldExampleProjectName = "FieldExample.vsx";
inline const std::string FieldExampleDataName = "FieldExampleData.dat";
inline const std::string FieldExampleOutputName = "FieldExampleOutput.dat";

// The rate the data were made with, ug m^-2 s^-1, and the number of periods of the data file.
inline constexpr double FieldExampleRate = 50.0;
inline constexpr int FieldExamplePeriods = 24;

// The site (1 m per pixel, so map coordinates are metres, x east, y south): the area source covers
// x 200..260 m and y 270..330 m; the sensors stand 1.5 m high at the places below, over a surface of
// roughness length 2 cm; the air is neutral (Obukhov length 100,000 m) with the ratios sigma_u/u* 2.5,
// sigma_v/u* 2.0 and sigma_w/u* 1.25.
inline constexpr double FieldExampleZo = 0.02; // m
inline constexpr double FieldExampleSensorHeight = 1.5; // m
inline constexpr double FieldExampleSourceLeft = 200.0, FieldExampleSourceRight = 260.0; // m
inline constexpr double FieldExampleSourceTop = 270.0, FieldExampleSourceBottom = 330.0; // m
// Three 40 m east of the source, and one 50 m west of it that sees the background alone in the westerly
// wind.
inline constexpr int FieldExampleSensorCount = 4;
inline constexpr std::array<std::array<int, 2>, FieldExampleSensorCount> FieldExampleSensorPlaces = {
    {{300, 285}, {300, 300}, {300, 315}, {150, 300}}};

inline constexpr double FieldExampleNeutralMOLength = 100000.0; // m

// One measurement period of the mean wind and the temperature.
struct TFieldExamplePeriod
{
    double Direction; // degrees, whence the wind blows
    double UStar; // m/s
    double Temperature; // degrees C
    // The Obukhov length, m; from 100,000 m on the air is neutral, as the field example's.
    double MOLength = FieldExampleNeutralMOLength;
};

// A day of westerly wind: the direction swings 15 degrees either side of west, u* from 0.25 to 0.45 m/s.
TFieldExamplePeriod FieldExamplePeriodAt(int k);

// Per period the concentration (ug/m^3) above the background that the source at FieldExampleRate gives
// at each sensor, as the forward LS model predicts it.
extern const std::array<std::array<double, FieldExampleSensorCount>, FieldExamplePeriods> FieldExamplePlume;

// The sonic's 14 statistics of a period in its input format: the means of u, v, w and T, then the raw
// products <uu>, <uv>, <uw>, <vv>, <vw>, <ww>, <uT>, <vT>, <wT>, <TT>.
std::array<double, 14> FieldExampleSonicStatistics(const TFieldExamplePeriod& period);

// A data file in the field example's format for the periods and, per period, the four sensors'
// concentrations (ug/m^3); false when it could not be written, with the system's reason in `problem`
// when given.
bool WriteFieldExampleDataFile(const std::string& path, const std::vector<TFieldExamplePeriod>& periods,
                               const std::vector<std::array<double, FieldExampleSensorCount>>& concentrations,
                               std::string* problem = nullptr);

// The data file: a header line naming the columns, then per period its number, the sonic's 14
// statistics, the thermometer's temperature and the four sensors' concentrations (ug/m^3): the
// background, 1200 ug/m^3, and the plume with 1 % noise. The first `periods` periods; false when the file
// could not be written, with the system's reason in `problem` when given.
inline constexpr int FieldExampleColumnCount = 20;
bool WriteFieldExampleData(const std::string& path, int periods, std::string* problem = nullptr);

// The examples' channel lookups: the object's channel at the index; the channel whose label is the text,
// or starts with it when `prefix` (null when none).
TDataChannel* ExampleChannel(TMapObject* object, int index);
TDataChannel* ExampleLabelledChannel(TMapObject* object, const std::string& text, bool prefix = false);

// Places a tower at `at` with a sonic and a thermometer at their heights (m), fed from the input's
// columns: the sonic's 14 statistics from `sonicColumn` on, the temperature from `temperatureColumn`.
// False when something could not be made.
bool PlaceFedSonicTower(TProject& project, TPoint at, TMapObject* input, int sonicColumn, int temperatureColumn,
                        double sonicHeight, double thermometerHeight);

// Builds the site on the project, fed by the object's channels 0 to 19 in the order of the data file's
// columns (an input data file, or a real-time server): the tower with the sonic (3 m) and the
// thermometer, the area source of unknown rate, the four sensors, the background unknown, and a data
// logger writing to `outputName` per period its number, the rate found, its confidence interval and
// standard deviation, and the background found. False when something could not be made.
bool BuildFieldExampleSite(TProject& project, TMapObject* input, const std::string& outputName);

// Writes the data file and the project into the folder (which must exist). False with `error` set when
// something could not be written.
bool WriteFieldExample(const std::string& folder, std::string& error);

// The field example as one of the examples that `--write-examples` writes.
TExtraExample FieldExample();
