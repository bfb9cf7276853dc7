#pragma once
// The program-wide state, in one place. Two parts:
// - Program: kept from start to exit — the configuration's default settings, the remembered
//   folders, the file history and the sound switches, and the one configuration.
// - Project: whatever lives exactly as long as one project. ResetProject() replaces it by a
//   fresh one whenever a project is created, opened or closed.
// There is one session, reached through Session().
#include "project/TKindStates.h"
#include "project/TTracerSpecies.h"
#include "mapobjects/OneOrMore.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectSizeLimits.h"
#include "project/ProgramDefaults.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TCatalogManager;
struct TLSClassState;
class TConfiguration;
class TDataChannel;
class TMapObject;
class TPointSource;
class TPointSourceGroup;
class TProject;

// The folders in which the file dialogs start, remembered across runs.
struct TRememberedFolders
{
    std::string ProjectFolder; // "PWPD": project files
    std::string BatchFileFolder; // "PWBFD": batch files
    std::string DataInputFolder; // "PWDID": input data files
    std::string DataOutputFolder; // "PWDOD": output data files and result files
    std::string ImageInputFolder; // "PWIID": imported map images
    std::string ImageOutputFolder; // "PWIOD": saved map images and camera images
};

struct TSoundFlags
{
    bool OnStep = true; // "SoundOnStep": beep after each simulation step
    bool OnDone = true; // "SoundOnDone": an option of the options dialog
};

// The settings every backward LS model shares (a project file carries them, opening one replaces them);
// a new, opened or closed project starts from the configured defaults.
struct TBackwardLSSettings
{
    bool UseCatalogs = true; // use precalculated (stored) catalogs
    bool StandardCatalogs = false; // standardized Zo and L
    bool UserTrackingDistance = true; // "User-defined", else "Minimum required"
    bool PlaceAsRequired = true; // "As required", else "All available"
    int32_t NewParticleNumber = 50000; // particle number of the next new model
    int32_t NewGroupNumber = 10; // group number of the next new model
    uint8_t ReservedByte = 0;
    uint8_t TrackingDistanceUnit = 0; // "m", "km", "yd.", "mi."
    double ExtentValue = 100.0;
    double TrackingDistance = 500.0; // user tracking distance, m
    double ZcTolerance = 0.05;
    double ZoTolerance = 0.05;
    double LTolerance = 0.1;
    double SuTolerance = 0.1;
    double SvTolerance = 0.1;
    double SwTolerance = 0.05;
    // The configured defaults of the two settings that only the environment options edit.
    bool DefaultUserTrackingDistance = true;
    bool DefaultPlaceAsRequired = true;
};

struct TProgramState
{
    TProgramDefaults Defaults;
    TRememberedFolders Folders;
    std::vector<std::string> FileHistory; // most recent first, as the main window keeps it
    TSoundFlags Sound;
    // The one configuration while it exists (it enters itself here); not owned.
    TConfiguration* Configuration = nullptr;
    // The one touchdown-catalog manager while it exists (it enters itself here); not owned.
    TCatalogManager* CatalogManager = nullptr;
    // The Base Map entry of the key-colour table (0x00BBGGRR): the map colour the user picked last.
    uint32_t BaseMapKeyColor = 0xD0FFFF;
    // What the LS models share for the run of the program (random streams, the precalculated table, the
    // neutral |L| limit); made at its first use.
    std::shared_ptr<TLSClassState> LSModels;
    // The backward LS models' shared settings.
    TBackwardLSSettings BackwardLS;
    // What the kinds keep until the program ends (each kind's own state type: a class-wide copy
    // counter, the settings a new object starts with).
    TKindStates KindStates;
    // The program is ending (a signal asked it to, or its window has closed): an automation client's
    // calls that would begin, step or change a run are refused.
    bool Ending = false;
    // The last error reported to a project (TProject::ReportError).
    uint8_t LastErrorCode = 0;
    std::string LastErrorText;
    // Where a new project's random seed comes from; empty: the current time.
    std::function<uint32_t()> RandomSeedSource;
    // The local date and time written as a project file's save date; empty: the system clock.
    std::function<std::tm()> SaveDateSource;
    // How large pictures and project files may be (a test may lower them).
    TProjectSizeLimits SizeLimits;
    // The date and time text written into the header of output data files; empty: the system's
    // (SystemTimeText).
    std::function<std::string()> OutputDateText;
    // The logs of the batch being run (its batch log and simulation log): no output file of its
    // projects may be one of them.
    std::vector<std::string> BatchLogFiles;
};

// State that belongs to the current project. Each member has a default member initialiser and is
// move-assignable: ResetProject() assigns a value-initialised TProjectState, so a member's
// initialiser is its state in a new project.
struct TProjectState
{
    // The current project, while one exists (the project enters itself after the reset).
    TProject* CurrentProject = nullptr;

    // The object list and the counters and totals beside it.
    TObjectList Objects;
    int32_t ObjectIdCounter = 0;
    // The serial of the last object that joined its class's lists (TMapObject::JoinOrder).
    uint64_t JoinSerial = 0;
    int32_t ProjectErrorCount = 0;
    int32_t ProjectWarningCount = 0;
    int32_t ProjectNoticeCount = 0;

    // Data channels: every live channel in creation order, the live channels by id (a file may repeat
    // an id), the order serial of the next one registered, and the id counter.
    std::vector<TDataChannel*> ChannelRegistry;
    std::unordered_map<int32_t, TOneOrMore<TDataChannel*>> ChannelsById;
    // The id index was dropped for a closing project (see DropChannelIdIndex).
    bool ChannelsByIdDropped = false;
    uint64_t ChannelSerial = 0;
    int32_t ChannelIdCounter = 0;

    // The models of the project (kept by the model base); the project-status object counts them.
    std::vector<TMapObject*> ModelList;

    // Every connector cable of the project (kept by the connectors).
    std::vector<TMapObject*> ConnectorList;

    // Every location label of the project (kept by the labels).
    std::vector<TMapObject*> LocationLabels;
    // The connector counter: saved with every connector and overwritten by every connector read.
    int32_t ConnectorCounter = 0;

    // The class lists of the point sources, kept by the sources: all, the enabled ones, and the enabled
    // ones with given and with unknown rates, each in order of insertion; and the point-source groups in
    // order of creation.
    std::vector<TPointSource*> PointSources;
    std::vector<TPointSource*> EnabledPointSources;
    std::vector<TPointSource*> GivenPointSources;
    std::vector<TPointSource*> UnknownPointSources;
    std::vector<TPointSourceGroup*> PointSourceGroups;

    // The objects chosen by Copy. An object leaves the list when it is destroyed, so Paste never
    // reaches a freed object.
    std::vector<TMapObject*> CopyList;

    // The current tracer names and molecular weights.
    TTracerTables Tracers;

    // The drawn shapes, in the order they registered (the paint can, the overlay, the merge command).
    std::vector<TMapObject*> Shapes;
    // The area sources: all, the enabled ones, and the enabled ones with given and with unknown rates,
    // each in the order the sources joined it (the models index sources by the enabled list).
    std::vector<TMapObject*> AreaSources;
    std::vector<TMapObject*> EnabledAreaSources;
    std::vector<TMapObject*> GivenAreaSources;
    std::vector<TMapObject*> UnknownAreaSources;
    // The surface keys, searched by colour.
    std::vector<TMapObject*> SurfaceKeys;
    // The class lists of the LS concentration sensors, kept by the sensors: all, the enabled ones, and
    // the enabled ones in Measured and in Unknown mode, each in the order the sensors joined it.
    std::vector<TMapObject*> LSConcentrationSensors;
    std::vector<TMapObject*> EnabledLSConcentrationSensors;
    std::vector<TMapObject*> MeasuredLSConcentrationSensors;
    std::vector<TMapObject*> UnknownLSConcentrationSensors;
    // The species code of the last concentration record read from an old file, and its molecular
    // weight (air until one is read).
    uint8_t LegacySpeciesCode = 0;
    double LegacyMolecularWeight = 28.964;
    // What the kinds keep for the project (each kind's own state type: the data devices' lists, a
    // class's copy counter written with every object of the class and set by every one read).
    TKindStates KindStates;
    // The overwrite question of the data devices' output files at a run start (one question covers
    // every output file of a start): asked yet, and the last answer (1 OK, 6 Yes, 7 No).
    bool DeviceOverwriteAsked = false;
    int DeviceOverwriteAnswer = 1;
    // The overwrite question of the sensor platforms' data files (one for all platforms of a run start,
    // apart from the data devices' question): asked yet, and the answer (6 Yes, 7 No).
    bool PlatformOverwriteAsked = false;
    int PlatformOverwriteAnswer = 6;

    // The LS models of the project (kept by the LS model base), in the order of their construction.
    std::vector<TMapObject*> LSModelList;

    // Simulation run flags; only the clock sets them.
    bool SimulationAtRest = true;
    bool SimulationRunning = false;
    bool SingleStepMode = false;
    bool StepCompleted = false;
    bool SimulationPaused = false;
    bool SimulationDone = false;
    // The clock drives the objects (a pass, a run event, Stop, Rewind): what they change then is the run's.
    bool RunAtWork = false;
};

class TSession
{
public:
    TProgramState Program;
    TProjectState Project;

    // A fresh project state (a project is created, opened or closed); the backward LS models' shared
    // settings go back to their configured defaults.
    void ResetProject();
    void ResetBackwardLSSettings();
    // Everything back to its state at program start (tests). The configuration, if one exists,
    // stays entered.
    void Reset();
};

TSession& Session();
