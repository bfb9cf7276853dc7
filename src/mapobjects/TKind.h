#pragma once
// The kind codes of the map objects: the byte that names an object's class in project files (the
// record's kind byte, the legacy stream's lead byte). Every kind is named here and nowhere else. An
// object keeps its code as the byte `TMapObject::Kind`, which compares with these values directly.
#include <cstdint>

enum class TKind : uint8_t
{
    ProjectStatus = 2,
    Clock = 3,
    SourceColor = 4, // the area source's colour key
    SurfaceColor = 5,
    MapSurface = 6,
    RotationPoint = 7,
    MOSurfaceLayerModel = 8,
    MapGrid = 9,
    Compass = 10,
    BackwardLSModel = 11,
    ForwardLSModel = 12,
    LSAlgebraEngine = 13,
    InputDataFile = 14,
    DataLogger = 15,
    MultiMeter = 16,
    ChartRecorder = 17,
    Connector = 18,
    InstrumentTower = 19,
    InstrumentTruck = 20,
    InstrumentSonde = 21,
    StandardAnemometer = 22,
    LSConcentrationSensor = 24,
    BGConcentrationSensor = 25,
    PSFluxSensor = 26,
    Thermometer = 27,
    HeatFluxSensor = 28,
    StabilitySensor = 29,
    PressureSensor = 30,
    Laser = 31,
    PointPlatform = 33,
    ProfilePlatform = 34,
    LinePlatform = 35,
    ContourPlatform = 36,
    SectionPlatform = 37,
    PointSource = 38,
    MapShape = 39,
    ImportedImage = 40,
    MergeShape = 41,
    ProfilePlot = 42,
    ContourPlot = 43,
    CrossSectionPlot = 44,
    ConditionNumberPlot = 45,
    ConditionNumberTower = 46,
    LocationLabel = 47,
    IHFSensor = 48,
    WindStatisticsSensor = 49,
    Camera = 50,
    TextBox = 51,
    RealTimeAutomationServer = 52,
    SonicAnemometer = 54,
    WindVane = 55,
    CupAnemometer = 56,
    PointSourceGroup = 57,
    SignalGenerator = 58,
    Atmosphere = 59,
    ConcentrationField = 60,
    MoistureField = 61,
    PressureField = 62,
    RadiationField = 63,
    SoundField = 64,
    TemperatureField = 65,
    WindField = 66,
    Profile = 68,
    CerexDataFile = 69,
    TransectPlot = 70,
    TransectPlatform = 71,
    MultiPathPlatform = 72,
    MultiPathSensor = 73,
    MultiPointPlatform = 74,
    MultiPointSensor = 75,
};

// The stored byte of a kind.
constexpr uint8_t KindCode(TKind kind)
{
    return static_cast<uint8_t>(kind);
}

// A stored kind byte compared with a named kind (either order, and != too).
constexpr bool operator==(uint8_t code, TKind kind)
{
    return code == KindCode(kind);
}
