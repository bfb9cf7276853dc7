#pragma once
// What the line, multi-path and multi-point concentration sensors share: their symbol ("LASERMASK" and
// "LASERSYMBOL", 13 x 13), the list name with the measured gases, the summary, and the path length in
// the main window's measure panel.
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"

#include <QImage>

#include <optional>
#include <string>

class QPainter;
class TMapObject;
class TSensorPlatform;
class TLinearPlatform;

// The symbol's mask (opaque where the symbol is) and the symbol itself, made once.
const QImage& LaserMask();
const QImage& LaserSymbol();
// The symbol with its top-left corner at (x, y).
void DrawLaserSymbol(QPainter* canvas, int x, int y);
// "start" and "end" in red beside the first and last point, and the red frames of a disabled sensor.
void DrawPathEnds(QPainter* canvas, TPoint start, TPoint end);

// The name, then " (" and the gases the platform's first sensor measures, "CH4, CO2", and ")" when
// that sensor is an LS concentration sensor; else the name alone.
std::string PathSensorListName(const std::string& name, const TSensorPlatform* platform);
// The sensor's name as the heading of its summary.
void WritePathSensorHeading(const TMapObject& sensor, TStringList& list);
// The heading, "Not enabled", or the platform's summary, or the sensor-count lines.
void WritePathSensorSummary(const TMapObject& sensor, const TSensorPlatform* platform, TStringList& list,
                            bool countLines);
// The measure panel: shown for the object while it alone is selected in the pointer tool, with the
// platform's path length in its unit.
void ShowPathMeasurement(TMapObject& object, const TLinearPlatform* platform);
// The same for any measured object, with its length in its unit (none: the field keeps its value).
void ShowLengthMeasurement(TMapObject& object, std::optional<double> length);
