#pragma once
// The map tools: one byte per tool (its code in mapobjects/TMapTool.h), the project's current tool. The
// table gives each tool its palette name, its cursor, the kind of object it places and how the mouse
// gathers the object's points.
// The map's mouse handlers (project/TMapInput.h) act by that placing kind's gesture for every tool that
// places an object, and by the tool only for the project's own tools. TMapTools.cpp holds the table, the
// gestures, changing tools and placing, beside the hover, the pointer status and the scrolling.
//
// The table holds the project's own tools (pointer, zoom, tape measure, ...) and every tool that a
// record of the kind registry places with: the record's PlacedBy gives the tool's palette name, cursor
// and placing kind (core/CoreKinds.cpp), so a new kind's tool is one line on its record. A placing
// tool is available exactly when a record places with it and the registry can read its kind back from
// a project file; the main window enables a tool's button and menu item by IsMapToolAvailable.
#include "mapobjects/TKind.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/Units.h"
#include "project/TMouseButton.h"
#include "project/TRubberMark.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class TMapObject;
class TProject;

// Cursor numbers: 1 to 22 are the program's own (PENCILCURSOR ... SONICCURSOR, loaded by the main
// window in that order); the others are the class library's.
namespace MapCursor {
constexpr int Default = 0;
constexpr int Pencil = 1;
constexpr int PaintCan = 2;
constexpr int Cross = 3;
constexpr int PointSource = 4;
constexpr int PlaceObject = 5;
constexpr int Tower = 6;
constexpr int Anemometer = 7;
constexpr int WindStatistics = 8;
constexpr int ConcentrationSensor = 9;
constexpr int Thermometer = 11;
constexpr int HeatFlux = 12;
constexpr int Cable = 13;
constexpr int Truck = 15;
constexpr int Sonde = 16;
constexpr int PressureSensor = 17;
constexpr int Zoom = 19;
constexpr int CupAnemometer = 20;
constexpr int WindVane = 21;
constexpr int Sonic = 22;
constexpr int No = -18;
constexpr int Help = -20;
constexpr int HandPoint = -21;
} // namespace MapCursor

// How a tool makes its object: how the mouse gathers its points (declared for the kind records in
// mapobjects/TKindRegistry.h). Each is a gesture of the mouse handlers (MapMouseKnowsPlacing).
enum class TPlacingKind : uint8_t
{
    None, // no object (pointer, zoom, tape measure, ...)
    AtPress, // at the press point
    Sensor, // on a platform at the press point (PlaceSensor)
    Line, // dragged from the press point to the release point, shown as a line
    Arc, // dragged from the press point to the release point, shown as the half circle over the line
    Box, // the rectangle dragged from the press point to the release point
    SquareBox, // the square dragged from the press point towards the pointer; the right button drags too
    PlotBox, // the dashed rectangle of a plot, from the press point to the pixel before the release point
    FreeHand, // every point of a drag
    Clicks, // the points clicked one by one, ended by a double click
    ImageAtPress, // at the press point, the picture chosen when the tool was selected
    Import // from a file chosen when the tool is selected
};

// What more a tool asks of its placing kind's gesture: bits of the tool's options.
namespace PlacingOption {
// The length dragged (a box's width and height, a square's side) shows as the pointer moves.
constexpr uint8_t Measured = 1;
// Nothing is made from a click without a drag, nor from a press with Ctrl held over an object.
constexpr uint8_t OnlyDragged = 2;
// The placement's flag is 1.
constexpr uint8_t Flagged = 4;
// The input is drawn with the chosen line width.
constexpr uint8_t LineWidth = 8;
// The points are a sensor's path: drawn in red, and the pointer tool comes back after one object.
constexpr uint8_t SensorPath = 16;
// The object is made in the output mode chosen in the tool bar's box (a sensor's, a shape's, a point
// source's), which the tool bar shows while the tool is on.
constexpr uint8_t InOutputMode = 32;
} // namespace PlacingOption

struct TMapToolInfo
{
    TMapTool Code = TMapTool::None;
    const char* PaletteName = "";
    int Cursor = MapCursor::Cross;
    TKind Kind{}; // the kind of the object placed; 0 for none
    TPlacingKind Placing = TPlacingKind::None;
    uint8_t Options = 0; // PlacingOption bits
};

// What the mouse does for a placing kind: when the tool is selected, at the press, while the left button
// drags (and the right one, for a gesture it drags too), at the release and at a double click.
struct TPlacingGesture
{
    using TTool = const TMapToolInfo&;
    void (*Select)(TProject&, TTool) = nullptr;
    void (*Press)(TProject&, TTool, intptr_t keys) = nullptr;
    void (*Drag)(TProject&, TTool, intptr_t keys) = nullptr;
    void (*RightDrag)(TProject&, TTool, intptr_t keys) = nullptr; // set: the right button drags too
    void (*Release)(TProject&, TTool, TMouseButton button, intptr_t keys, bool differs) = nullptr;
    void (*DoubleClick)(TProject&, TTool) = nullptr;
    bool PointInput = false; // a series of presses: another button cancels it, and it keeps the tool
    bool KeepsTool = false; // the tool stays after an object, Shift or not
};

// The gesture of a placing kind; null for None, which places nothing.
const TPlacingGesture* FindPlacingGesture(TPlacingKind how);
// Whether the map's mouse handlers have a gesture for the placing kind (None places nothing and has
// none): a tool whose placing kind has none would never place its object.
bool MapMouseKnowsPlacing(TPlacingKind how);
// How the tool places: the placing of the record that places with it (a test's record first), else its
// row of the table (the project's own tools place nothing).
TMapToolInfo PlacingOfTool(uint8_t tool);
// Whether the map shows hints in the tool: hints are wanted and the tool is the pointer or Object Info.
bool MapHintsInTool(uint8_t tool);
inline bool IsOneOfTools(uint8_t tool, std::initializer_list<TMapTool> tools)
{
    for (TMapTool t : tools)
        if (tool == t)
            return true;
    return false;
}

// The tool of a code, or null for a code that is neither one of the project's own tools nor one a
// record places with.
const TMapToolInfo* FindMapTool(uint8_t code);
// Every tool, by ascending code.
const std::vector<TMapToolInfo>& MapTools();
// The cursor of a tool; codes not in the table take the cross cursor.
int GetToolCursor(uint8_t code);
// Whether the tool can be used now: tools that place nothing always, placing tools when their object
// can be made and read back; sensors also need the instrument tower that may carry them.
bool IsMapToolAvailable(uint8_t code);

// What a placing tool knows when it makes its object; all points in map pixels.
struct TPlacement
{
    TProject* Project = nullptr;
    uint8_t Tool = 0;
    // The point at which an object is placed, or the first of the two points of a two-point object
    // (usually the press point), and the second (usually the release point).
    TPoint First;
    TPoint Second;
    std::vector<TPoint> Points; // the points of a free-hand or point input
    uint8_t Flag = 0; // the class's creation flag (curved, sensor-made, ...)
    int32_t LineWidth = 1;
    uint8_t OutputMode = 0; // the given mode of placed sensors and point sources
    std::string ImageFileName; // the imported image
    // Sensors: the carrier whose sensor platform receives the sensor (a tower, truck, sonde or plot).
    TMapObject* Carrier = nullptr;
};
