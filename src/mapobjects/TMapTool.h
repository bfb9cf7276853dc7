#pragma once
// The map-tool codes: one byte per tool, the project's current tool (`TProject::MapTool`), which
// compares with these values directly. Only the project's own tools and the tools the records place
// with are named; the codes between them are free. Every tool is named here and nowhere else.
#include <cstdint>

enum class TMapTool : uint8_t
{
    None = 0,
    Pointer = 1,
    ObjectInfo = 2,
    Rotate = 3,
    Rescale = 4,
    PaintCan = 5,
    TapeMeasure = 8,
    ZoomIn = 9,
    ZoomOut = 10,
    ImportedBitmap = 11,
    FreeLine = 12,
    PolyLine = 13,
    Square = 14,
    Rectangle = 15,
    Polygon = 16,
    FreeShape = 17,
    Circle = 18,
    Ellipse = 19,
    MapGrid = 20,
    PointSource = 21,
    InstrumentTower = 22,
    InstrumentTruck = 23,
    InstrumentSonde = 24,
    VertProfilePlot = 25,
    HorzContourPlot = 26,
    VertContourPlot = 27,
    ConditionNumberPlot = 28,
    InputDataFile = 29,
    DataLogger = 30,
    MultiMeter = 31,
    ChartRecorder = 32,
    DataConnector = 33,
    LocationLabel = 34,
    StandardAnemometer = 37,
    ConcentrationSensor = 39,
    Thermometer = 41,
    HeatFluxSensor = 42,
    PressureSensor = 43,
    LaserSensor = 44,
    IHFSensor = 45,
    WindStatisticsSensor = 46,
    ImportedPolygon = 47,
    Camera = 48,
    TextBox = 49,
    RealTimeServer = 50,
    SonicAnemometer = 52,
    WindVane = 53,
    CupAnemometer = 54,
    SignalGenerator = 55,
    CerexDataFile = 57,
    TransectPlot = 58,
    CurvedPlot = 59,
    MultiPathSensor = 60,
    MultiPointSensor = 61,
};

// The stored byte of a tool.
constexpr uint8_t ToolCode(TMapTool tool)
{
    return static_cast<uint8_t>(tool);
}

// A tool byte compared with a named tool (either order, and != too).
constexpr bool operator==(uint8_t code, TMapTool tool)
{
    return code == ToolCode(tool);
}
