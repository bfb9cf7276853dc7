#pragma once
// The kind registry: one core record per kind of map object (kind code, class name, class ID, family,
// the creators for the two file formats, and the tools that place it with their placers). It is the
// one place that turns a kind code into an object: the reader of a current (tagged) project file, the
// legacy loader and the placing tools all ask it.
//
// The registry itself knows no concrete class. The records are registered at the top of the core, in
// core/CoreKinds.cpp (RegisterCoreKinds), the one file that includes every concrete class. To add a kind:
// write its class, then one line there, for example
//     r.Register(Record<TTextBox>(TKind::TextBox, "TTextBox", TTextBox::ClassID, FamilyCode::TextBox)
//                    .PlacedBy(TMapTool::TextBox, "Text box", AtPress<TTextBox>()));
// A tool placed by a record is a row of the project's tool table (project/TMapTools.h): its name in the
// palette, its cursor and how the mouse gathers its points come with the tool here.
// A kind without a record, like every code outside TKind, is refused without a crash.
//
// What varies by kind beyond making the object sits on the record too, so that the code that asks
// names no kind: its traits (TKindTrait), the form of its property dialog, for a data device that
// drives the steps the two questions the clock asks of it (TStepSource), for a point sensor its sensor
// kind (TSensorKind: index, names, map symbol, maker, its choice in "Add Sensor", what it measures for
// the atmosphere), for a carrier of sensors its role (TCarrierRole), and the menu items that show while
// the kind is present, and the clock passes its objects act in. A tool's placing kind is the gesture by
// which the map's mouse handlers gather the object's points.
//
// Tests may register their own records, creators and placers (RegisterTest...); they take precedence
// over the production records until removed, and the production records themselves never change.
#include "mapobjects/ClockPasses.h"
#include "mapobjects/TKind.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// The map tools (mapobjects/TMapTool.h), declared here so that a new tool code rebuilds only the
// files that use the codes.
enum class TMapTool : uint8_t;
// How a tool gathers the points of its object (project/TMapTools.h).
enum class TPlacingKind : uint8_t;
class TMapObject;
class TProject;
// What a sensor asks of its platform (sensors/TSensorPlatformInterface.h); only named here.
class TSensorPlatformInterface;
class TProjectStream;
class TLegacyStream;
struct TPlacement;

// What the code outside a kind's class asks of the kind.
enum class TKindTrait : uint8_t
{
    // A data device that brings data in from outside the project (a file it reads, a client program):
    // its channels carry measured values, and the output files log its data-source events.
    DataFeeder,
    // A data device that reads a data file the user chooses.
    ReadsDataFile,
    // A file data device of the project's data files (the "Use files" switch, the data-file views); a
    // change of its file is a new data source for the backward models.
    ProjectDataFile,
    // A data device that the plots' output does not serve (it feeds or draws data of its own).
    NotServedByPlots,
    // A data device that records or shows any output it is given (its connection menus offer every
    // output channel, calculated ones included). One that also writes a data file of the project (the
    // data logger) drops a column left without a source, and its folder is where the output files'
    // dialogs start.
    DataRecorder,
    // A data device through which a client program delivers the data as they come (the real-time
    // server): the clock keeps real time while one is enabled, a data logger offers it the channel that
    // names the logger's file, and another real-time source takes none of its channels.
    RealTimeSource,
    // A data device whose file's columns may feed any input channel of the project (the input data
    // file): a real-time source offers it no channel, the wind model only while one of its results is
    // given, and its folder is where the input files' dialogs start.
    FeedsAnyInput,
    // A data device that makes its data itself (the signal generator): a data logger's columns are no
    // place for them.
    GeneratesData,
    // An object whose channels pass their values on to the channels they feed (a connector; every data
    // device does).
    PassesValuesOn,
    // A two-point object whose length the main window's length field shows while it is selected (a line
    // sensor, a transect): a length typed there calibrates the map grid.
    MeasuredLength,
    // An object whose channels of several values give them up a vertical profile (the profile plot): a
    // multimeter charts them across, lowest first.
    ProfileValues,
    // An object the paint can colours (a drawn shape): the can's cursor offers it.
    Paintable,
    // An object that lies under the whole map or pictures it (the map grid, an imported picture): a cable
    // that crosses it takes the click, since it could be picked nowhere else.
    Backdrop,
    // A kind of which a project holds one object at most (the camera; the objects every project owns, the
    // atmosphere's fields and its models): its tool is unavailable while one is present, and a project
    // file holding a second record of it is damaged.
    OnePerProject,
    // A carrier whose sensor platform takes a point sensor placed over it with a sensor's tool (the
    // instrument platforms and the plots).
    TakesPlacedSensors,
    // A kind the Copy command takes (a point source, a drawn shape, an imported picture): a selected
    // object of it goes to the copy list, and Paste makes its copy through its Clone. Every other kind is
    // left out of Copy, whatever Clone it has; an object takes the mark from its kind as it joins the
    // project (TMapObject::Copyable).
    Copyable,
};

// What a kind that carries a sensor platform does with its sensors.
enum class TCarrierRole : uint8_t
{
    None,
    // The tower of a site: its dialog lists its sensors (theirs count as closed while it is open) and
    // opens the tower's profile.
    Tower,
    // A frame whose sensors give the flux through it (the IHF sensor): they compute, no notice says that
    // one is switched off, and its platform's summary is not a plot's.
    FluxFrame,
    // A plot of condition numbers: its sensors compute, no notice says that one is switched off, and it
    // takes two concentration sensors.
    ConditionPlot,
};

// What a point sensor kind measures for the atmosphere's models: the wind field and the wind model sort
// their sensors by it, the profiles take their wind and temperature sensors by it.
enum class TMeasured : uint8_t
{
    WindSpeed,
    WindDirection,
    WindStatistics, // the turbulence statistics (sigmas, u*)
    Temperature,
};

// A data device that drives the simulation's steps: whether it still delivers (another step is due) and
// whether it could drive a step (the run controls are usable). Both are empty for every other kind.
struct TStepSource
{
    std::function<bool()> Delivers;
    std::function<bool()> Usable;
};

// A point sensor kind: the index its sensors keep (sensors/SensorKinds.h, SensorKindIndex; a byte of the
// files and the slot of the platforms' counts), its names, the symbol of its sensors on the platform's
// map label, the maker of its class on a platform, and its choice in "Add Sensor".
struct TSensorKind
{
    using Maker = std::function<TMapObject*(TProject*, TSensorPlatformInterface*, uint8_t mode)>;
    static constexpr uint8_t NoIndex = 255;

    uint8_t Index = NoIndex;
    const char* Name = "";
    const char* Quantity = "";
    const char* Symbol = "";
    Maker Make; // empty: its sensors come from files (or their owner) only
    int AddSlot = -1; // its place among the choices of "Add Sensor"; -1: not offered there
    const char* AddCaption = "";
    uint32_t Measures = 0; // the TMeasured it measures for the atmosphere's models, one bit each
    bool Labelled = true; // its sensors are counted on the platform's map label by their symbol
};

struct TKindRecord
{
    using TaggedCreator = std::function<TMapObject*(TProject*, TProjectStream&)>;
    using LegacyCreator = std::function<TMapObject*(TProject*, TLegacyStream&)>;
    using Placer = std::function<TMapObject*(const TPlacement&)>;
    // How a tool makes an object of the kind: how the mouse gathers its points and what more it asks of
    // that gesture (project/TMapTools.h, TPlacingKind and PlacingOption), the map cursor while the tool
    // is on (MapCursor), and the placer.
    struct TPlacing
    {
        TPlacingKind How{};
        int Cursor = 0;
        Placer Place;
        uint8_t Options = 0;
    };
    struct TToolPlacer
    {
        TMapTool Tool{};
        const char* Name = ""; // the tool's name in the palette
        TPlacingKind How{};
        int Cursor = 0;
        Placer Place;
        uint8_t Options = 0;
    };

    TKind Kind{};
    const char* ClassName = "";
    const std::type_info* Type = nullptr; // the class the creators make (null for a test's stand-in)
    int16_t ClassId = 0;
    uint8_t Family = 0;
    TaggedCreator Tagged; // empty: never read from a current file
    LegacyCreator Legacy; // empty: never read from a legacy file
    std::vector<TToolPlacer> Tools;
    // The form of the property dialog that the kind's ShowPropertiesDialog opens ("": none). The UI
    // record of the kind registers the dialog under the same name.
    const char* FormName = "";
    uint32_t Traits = 0;
    TStepSource Steps;
    TSensorKind Sensor; // a point sensor's kind (Index NoIndex for every other kind)
    // The main window's menu items (by name) shown while an object of the kind is in the project and
    // hidden when one is removed.
    std::vector<const char*> MenuItems;
    TCarrierRole Carrier = TCarrierRole::None;
    // The clock passes in which the kind's objects act, one bit each: a step calls an object's
    // OnClockEvent in these passes only (and in the information panel's passes while the panel shows
    // it). A kind without passes is never visited by a step but to end it when the object changed.
    TClockPassSet ClockPasses = 0;
    // InClockPasses named a pass beyond the step's last one.
    bool OutOfStepPasses = false;
    // The kind's class (or a class between it and the root) has an OnClockEvent of its own, or an
    // OnRunEvent of its own; without the latter its objects hear no run event (the root's does nothing).
    bool OwnClockEvent = false;
    bool OwnRunEvent = false;
    // The classes besides Type whose objects are of the kind (the shapes a shape record reads and places);
    // each acts in the record's passes.
    std::vector<const std::type_info*> AlsoMadeAs;

    // Adds a tool that places an object of this kind, with its name in the palette.
    TKindRecord& PlacedBy(TMapTool tool, const char* name, TPlacing placing)
    {
        Tools.push_back(
            TToolPlacer{tool, name, placing.How, placing.Cursor, std::move(placing.Place), placing.Options});
        return *this;
    }
    // Adds a placer alone, for a tool that a production record describes (a test's stand-in for a kind).
    TKindRecord& PlacedBy(TMapTool tool, Placer place)
    {
        Tools.push_back(TToolPlacer{tool, "", {}, 0, std::move(place)});
        return *this;
    }
    // Names the form that the object's ShowPropertiesDialog opens.
    TKindRecord& OpensForm(const char* formName)
    {
        FormName = formName;
        return *this;
    }
    TKindRecord& With(std::initializer_list<TKindTrait> traits)
    {
        for (TKindTrait trait : traits)
            Traits |= 1u << static_cast<unsigned>(trait);
        return *this;
    }
    // Makes the kind a data device that drives the steps.
    TKindRecord& DrivesSteps(std::function<bool()> delivers, std::function<bool()> usable)
    {
        Steps = TStepSource{std::move(delivers), std::move(usable)};
        return *this;
    }
    // Makes the kind a point sensor kind.
    TKindRecord& Senses(TSensorKind sensor)
    {
        Sensor = std::move(sensor);
        return *this;
    }
    // Offers the sensor kind in "Add Sensor", at the slot (from the top) with the caption.
    TKindRecord& InAddSensor(int slot, const char* caption)
    {
        Sensor.AddSlot = slot;
        Sensor.AddCaption = caption;
        return *this;
    }
    // What the sensor kind measures for the atmosphere's models.
    TKindRecord& Measuring(std::initializer_list<TMeasured> measured)
    {
        for (TMeasured what : measured)
            Sensor.Measures |= 1u << static_cast<unsigned>(what);
        return *this;
    }
    // The sensor kind's sensors are not counted on the platform's map label.
    TKindRecord& OffTheLabel()
    {
        Sensor.Labelled = false;
        return *this;
    }
    TKindRecord& Carries(TCarrierRole role)
    {
        Carrier = role;
        return *this;
    }
    TKindRecord& ShowsMenuItems(std::initializer_list<const char*> names)
    {
        MenuItems.insert(MenuItems.end(), names.begin(), names.end());
        return *this;
    }
    // The clock passes in which its objects act (OnClockEvent); a number beyond the step's last pass
    // counts for none, which the checklist names.
    TKindRecord& InClockPasses(std::initializer_list<uint8_t> passes)
    {
        for (uint8_t pass : passes) {
            if (pass < ClockPassCount)
                ClockPasses |= ClockPassBit(pass);
            else
                OutOfStepPasses = true;
        }
        return *this;
    }
    bool IsSensorKind() const { return Sensor.Index != TSensorKind::NoIndex; }
    bool Has(TKindTrait trait) const { return (Traits >> static_cast<unsigned>(trait) & 1u) != 0; }
    bool DrivesSteps() const { return static_cast<bool>(Steps.Delivers); }
};

class TKindRegistry
{
public:
    using TaggedCreator = TKindRecord::TaggedCreator;
    using LegacyCreator = TKindRecord::LegacyCreator;
    using Placer = TKindRecord::Placer;

    // The registry of the program, filled with the core's records on first use.
    static TKindRegistry& Instance();

    // A production record; a second record of the same kind replaces the first.
    void Register(TKindRecord record);
    // The record of the kind (a test's first), or null.
    const TKindRecord* Find(uint8_t kind) const;
    const TKindRecord* Find(TKind kind) const { return Find(KindCode(kind)); }
    // The record of the point sensor kind with the index (a test's first), or null.
    const TKindRecord* FindSensor(uint8_t sensorIndex) const;
    // The record whose tool places with the tool code (a test's first), or null.
    const TKindRecord* FindPlacing(uint8_t tool) const;
    // Every record (tests' in place of production ones), by ascending kind code.
    std::vector<const TKindRecord*> Records() const;
    // The production records alone, by ascending kind code: what the program is built with, whatever a
    // test has registered.
    std::vector<const TKindRecord*> ProductionRecords() const;

    // The number of sensor kind indices: one more than the highest index of a record (a test's too).
    int SensorKindCount() const;

    // The clock passes in which objects of the class act, and whether they answer the run events: as the
    // records that make the class say (a test's first), or every pass and the run events for a class no
    // record names, which then hears them all.
    TClockPassSet ClockPassesOf(const std::type_info& type) const;

    // Whether the kind can be made from the given format.
    bool CanCreateTagged(uint8_t kind) const;
    bool CanCreateLegacy(uint8_t kind) const;
    TMapObject* CreateTagged(uint8_t kind, TProject* project, TProjectStream& stream) const;
    TMapObject* CreateLegacy(uint8_t kind, TProject* project, TLegacyStream& legacy) const;

    // Whether a record places an object with the tool, and the placing itself (null when none does).
    bool CanPlace(uint8_t tool) const;
    TMapObject* Place(const TPlacement& placement) const;

    // Test registrations, removed by kind or tool.
    void RegisterTestRecord(TKindRecord record);
    void RemoveTestRecord(uint8_t kind);
    void RegisterTestKind(uint8_t kind, TaggedCreator tagged, LegacyCreator legacy = {});
    void RemoveTestKind(uint8_t kind);
    void RegisterTestPlacer(uint8_t tool, Placer placer);
    void RemoveTestPlacer(uint8_t tool);

    template <class T> static TMapObject* Tagged(TProject* project, TProjectStream& stream)
    {
        return new T(project, stream);
    }
    template <class T> static TMapObject* Legacy(TProject* project, TLegacyStream& legacy)
    {
        return new T(project, legacy);
    }

private:
    TKindRegistry() = default;
    const Placer* FindPlacer(uint8_t tool) const;
    static TClockPassSet HeardClockEvents(const TKindRecord& record);

    std::map<uint8_t, TKindRecord> Production;
    int ProductionSensorKinds = 0;
    std::unordered_map<std::type_index, TClockPassSet> PassesByClass;
    std::map<uint8_t, TKindRecord> TestRecords;
    std::map<uint8_t, Placer> TestPlacers;
};

// Registers the records of every kind the program builds: defined at the top of the core
// (core/CoreKinds.cpp), called once when the registry is first used.
void RegisterCoreKinds(TKindRegistry& registry);

// Whether the kind's record has the trait (false for a kind without a record).
bool KindHasTrait(uint8_t kind, TKindTrait trait);
// The first object of the project whose kind has the trait, or null.
TMapObject* FindMapObjectWithTrait(TKindTrait trait);
// What the carrier does with the sensors of its platform (None for null and a kind without a record).
TCarrierRole CarrierRoleOf(const TMapObject* carrier);
// Whether the kind is a point sensor kind that measures the quantity (false for a kind without a record).
bool SensorKindMeasures(uint8_t kind, TMeasured measured);
// The point sensor kinds that measure the quantity, by ascending kind code.
std::vector<uint8_t> SensorKindsMeasuring(TMeasured measured);
// The number of sensor kind indices: one more than the highest index a record gives.
int SensorKindCount();
// The form of the kind's property dialog; "" for none.
const char* KindFormName(uint8_t kind);

// The tagged factory, called by the stream's reader for each record: the object, or null with the
// project's LoadOK flag cleared.
TMapObject* CreateObjectOfKind(TProject* project, TProjectStream& stream, uint8_t kind);
// The legacy loader: reads the kind byte and makes the object; null for an unknown code (the flag is
// left alone).
TMapObject* ReadLegacyObject(TProject* project, TLegacyStream& legacy);
// Reads one check byte; true when it is 'V', otherwise clears the project's LoadOK flag.
bool ReadObjectEndMark(TLegacyStream& legacy);
