#pragma once
// The program-wide default settings. Each group belongs to the class named in its heading: a new
// object of that class takes its start values from here. The configuration fills the record from
// the settings store at start and writes it back at the end; the environment options dialog edits
// it in between. The initialisers are the values that hold when the store lacks a value; the
// comment names the stored value. Unit fields are indexes into the unit tables; one-byte settings
// are stored as integers.
#include <cstdint>
#include <string>

// TMainForm and its windows: the object list, the map overview and the magnifier.
struct TMainFormDefaults
{
    bool ShowObjectList = false; // "ShowOLF": show the object list window at start
    bool ShowMapOverview = false; // "ShowMOF": show the map overview window at start
    std::int32_t ObjectListLeft = 0; // "OLFSPX"
    std::int32_t ObjectListTop = 0; // "OLFSPY"
    std::int32_t ObjectListWidth = -1000; // "OLFSW": negative until the window has been placed
    std::int32_t ObjectListHeight = -1000; // "OLFSH"
    // The overview's and the magnifier's corners are -1000 until the window has been placed once.
    std::int32_t OverviewLeft = -1000; // "POFSPX"
    std::int32_t OverviewTop = -1000; // "POFSPY"
    std::int32_t MagnifierLeft = -1000; // "MagStartX"
    std::int32_t MagnifierTop = -1000; // "MagStartY"
    bool SaveWorkingFolders = true; // "PSWD": file dialogs start in the remembered folders
};

// TProjectStatusForm: the simulation log.
struct TProjectStatusDefaults
{
    bool WriteLog = true; // "StatusWrite"
    std::int32_t MaxLines = 10000; // "MaxLines": most lines the log keeps
};

// TProject: new projects.
struct TProjectDefaults
{
    bool AddStandardAnemometer = false; // "ASATP": a new project starts with a standard anemometer
    bool AutoHideQueryInfo = false; // "TPAHQP": an option of the options dialog only
};

// TCatalogManager: the touchdown catalogs made during a run, at the program's end.
struct TCatalogManagerDefaults
{
    // "CMEQM": 0 keep them all, 1 ask (the save-catalogs question), 2 delete them all.
    std::uint8_t ExitMode = 1;
};

// TFileDataDevice: every file data device.
struct TFileDataDeviceDefaults
{
    bool KeepConnections = true; // "DSCONC": keep the connections when the file name changes
    bool CloseFileViewers = true; // "CFVOFC": a device dialog closes its file viewers
    bool SharedReadAccess = false; // "TFDDARSOAF": read-only shared access to active data files
    char ColumnDelimiter = ' '; // "DColDel": blank, tab, ';', ',' or ':'
};

// TInputDataFile.
struct TInputDataFileDefaults
{
    bool BeepOnBadData = true; // "SOBD"
    std::string MissingDataTag = "-9999"; // "DMDKS"
    bool SkipLineOnMissingData = true; // "DSLOMD": false keeps the last good value
    std::string ForcedSkipSymbol = "1"; // "DSLFS"
    std::string ForcedProcessSymbol = "0"; // "DPLFS"
};

// TDataLogger (output data files) and TChartRecorder.
struct TDataLoggerDefaults
{
    bool WriteHeader = true; // "WriteHeader"
    bool WriteColumnNumbers = true; // "WDLCNTF"
    bool WriteWarnings = true; // "WriteWarnings": current warnings in the header
    bool DeleteIncompleteOutput = true; // "TDLDIOF": delete the output of an incomplete run
    std::uint8_t NumberFormat = 0; // "DNumberF": 0 general, 1 scientific, 3 none (raw data)
    bool FixedSignificantFigures = false; // "DFSigFig": false is the automatic format
    bool InLineMessages = true; // "DSIM"
    std::int32_t SignificantFigures = 4; // digits of the fixed formats; not stored
};

// TSensorPlatform output files.
struct TSensorPlatformDefaults
{
    bool QueryOverwrite = true; // "QueryOverwrite": ask before an existing output file is replaced
};

// TCamera.
struct TCameraDefaults
{
    bool HideDuringRun = true; // "TCDHOR"
    bool StampFileName = true; // "TCDAPFN": the project file name on each image
    bool StampTime = true; // "TCDATS"
    bool StampFileData = true; // "TCDAFD": the input file data
    bool StampAtBottom = false; // "TCDDSAB": false puts the stamp at the top
    std::int32_t StampLeft = 10; // "TCDSL": x of the stamp, pixels
    std::uint8_t FileType = 0; // "TCDFT": 0 JPEG, 1 BMP
};

// TMapSurface.
struct TMapSurfaceDefaults
{
    std::int32_t Color = 0xD0FFFF; // "MapColor": blue-green-red colour value (13697023)
    double Zo = 0.01; // "Zo": roughness length, m (also the surface-layer model's)
    std::uint8_t ZoUnits = 2; // "ZoUnits": unit in which Zo is shown
};

// TMapGrid.
struct TMapGridDefaults
{
    std::int32_t Spacing = 20; // "GridSpacing": pixels
    std::uint8_t Units = 1; // "GridUnits": unit of the grid scale
    double Scale = 2.0; // "DefaultGridScale"
    std::int32_t OriginX = 80; // "OriginX": pixels; a new grid starts at (80, 340) until one is stored
    std::int32_t OriginY = 340; // "OriginY"
};

// TAnemometer (wind speed and direction) and TStandardAnemometer (height).
struct TAnemometerDefaults
{
    double Height = 10.0; // "SASHV": standard anemometer height
    std::uint8_t HeightUnits = 2; // "SASHU"
    double WindSpeed = 1.0; // "SAWSV"
    std::uint8_t WindSpeedUnits = 2; // "SAWSU"
    double WindDirection = 0.0; // "SAWDAV": radians in the settings file too (shown in degrees)
};

// TConcentrationSensor.
struct TConcentrationSensorDefaults
{
    std::uint8_t MassUnits = 1; // "TCSDMU"
    std::uint8_t VolumeUnits = 4; // "TCSDVU"
    double Concentration = 0.0; // "TCSDC": an option of the options dialog only
};

// Concentration sensors, area sources and point sources: the one species a new one uses.
struct TTracerDefaults
{
    std::uint8_t Species = 0; // "DTST": species index
};

// TTemperatureField.
struct TTemperatureFieldDefaults
{
    double ScreenTemperature = 20.0; // "TFDMST": at 1.5 m, degrees C
    std::uint8_t TemperatureUnits = 0; // "TFDSTU": 0 C, 1 K, 2 F
};

// TPointSource and point-source groups.
struct TPointSourceDefaults
{
    double ReleaseHeight = 10.0; // "DPSRH"
    std::uint8_t HeightUnits = 2; // "DPSHU" and "PSHU": one setting stored under both names
    double EmissionRate = 1.0; // "DPSER"
    std::uint8_t MassUnits = 3; // "PSMU"
    std::uint8_t TimeUnits = 1; // "PSTU"
};

// TMOSurfaceLayerModel.
struct TSurfaceLayerModelDefaults
{
    bool ShowDataSourceInfo = true; // "TMOSLMRCM"
    bool ShowResetNotice = true; // "TMOSLMSWOPR": the "Parameter Reset Notice"
    bool AverageDirection = false; // "TMOSLMADS": direction as the average of all data
    std::int32_t AutoParameterSources = 1; // "TMOSLMPUM"
    std::int32_t AutoDirectionSources = 1; // "TMOSLMDUM"
    std::int32_t AutoStatisticsSources = 1; // "TMOSLMSUM"
};

// TLSModel: both LS models.
struct TLSModelDefaults
{
    bool PrecalculatedRandomNumbers = false; // "LSMDRNG": false is just-in-time
    // Stored and read back only: a new LS model always starts with 0.02 and 0.5.
    double TimeScaleRatio = 0.02; // "LSMTSR"
    double SecondRatio = 0.5; // "LSMAP"
};

// TBackwardLSModel.
struct TBackwardLSModelDefaults
{
    std::int32_t ParticleNumber = 50000; // "BLSMDPN"
    bool UseStoredCatalogs = true; // "BLSMDUC"
    bool UseStandardCatalogs = false; // "BLSMDUSC"
    double TrackingDistance = 500.0; // "BLSMDMHTD": horizontal touchdown distance, m
    // Catalog match tolerances, as fractions.
    double ZcTolerance = 0.05; // "BLSMDZCT"
    double ZoTolerance = 0.05; // "BLSMDZOT"
    double LTolerance = 0.1; // "BLSMDLT"
    double SigmaUTolerance = 0.1; // "BLSMDSUT"
    double SigmaVTolerance = 0.1; // "BLSMDSVT"
    double SigmaWTolerance = 0.05; // "BLSMDSWT"
};

// TForwardLSModel.
struct TForwardLSModelDefaults
{
    bool FixedCollectionVolume = true; // "FLSMUFCA": false is the scaled volume
    double FixedHalfWidth = 1.0; // "FLSMFCW": m
    double FixedHalfHeight = 0.1; // "FLSMFCH": m
    double HalfWidthRatio = 0.05; // "FLSMCWR"
    double HalfHeightRatio = 0.05; // "FLSMCHR"
};

struct TProgramDefaults
{
    TMainFormDefaults MainForm;
    TProjectStatusDefaults ProjectStatus;
    TProjectDefaults Project;
    TCatalogManagerDefaults CatalogManager;
    TFileDataDeviceDefaults FileDataDevice;
    TInputDataFileDefaults InputDataFile;
    TDataLoggerDefaults DataLogger;
    TSensorPlatformDefaults SensorPlatform;
    TCameraDefaults Camera;
    TMapSurfaceDefaults MapSurface;
    TMapGridDefaults MapGrid;
    TAnemometerDefaults Anemometer;
    TConcentrationSensorDefaults ConcentrationSensor;
    TTracerDefaults Tracer;
    TTemperatureFieldDefaults TemperatureField;
    TPointSourceDefaults PointSource;
    TSurfaceLayerModelDefaults SurfaceLayerModel;
    TLSModelDefaults LSModel;
    TBackwardLSModelDefaults BackwardLSModel;
    TForwardLSModelDefaults ForwardLSModel;
};
