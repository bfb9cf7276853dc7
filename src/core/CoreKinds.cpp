// The top of the core: the one file that knows every concrete class of map object. It registers each
// kind's core record with the kind registry and makes the objects that lower layers own but may not name
// (the new project's owned objects, the atmosphere's parts). Adding a kind is one line in
// RegisterCoreKinds; see docs/architecture.md.
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TAtmosphereParts.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TPhysicalField.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TProfile.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TPointSource.h"
#include "dispersion/TPointSourceGroup.h"
#include "devices/TCamera.h"
#include "devices/TCerexDataFile.h"
#include "devices/TChartRecorder.h"
#include "devices/TDataLogger.h"
#include "devices/TDeviceDataSources.h"
#include "devices/TInputDataFile.h"
#include "devices/TMultiMeter.h"
#include "devices/TRealTimeAutomationServer.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/TTextBox.h"
#include "platform/ShellView.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TConditionNumberTower.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TInstrumentSonde.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TInstrumentTruck.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "platforms/TPointPlatform.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TClock.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "project/TProjectParts.h"
#include "project/TProjectStatus.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TCupAnemometer.h"
#include "sensors/THeatFluxSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TStabilitySensor.h"
#include "sensors/TStandardAnemometer.h"
#include "sensors/TWindStatisticsSensor.h"
#include "sensors/TWindVane.h"
#include "sensors/TPSFluxSensor.h"
#include "sensors/TPressureSensor.h"
#include "sensors/TThermometer.h"
#include "shapes/TBasicShape.h"
#include "shapes/TEllipse.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapShape.h"
#include "shapes/TMapSurface.h"
#include "shapes/TMergeShape.h"
#include "shapes/TPolyLine.h"
#include "shapes/TPolygon.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"
#include "shapes/TSurfaceColor.h"

#include <type_traits>

namespace {

// The file formats a kind may come from.
enum class TFormats
{
    TaggedOnly, // current files only (kinds newer than the legacy format)
    Both, // current and legacy files
    LegacyOnly // legacy files only (kinds the current format replaced)
};

// The class that declares the ObjectChanged a class inherits or overrides.
template <class C> C DeclaringClass(void (C::*)(TMapObject*, uint8_t));
// The classes that declare the OnClockEvent and the OnRunEvent a class inherits or overrides.
template <class C> C ClockEventClass(void (C::*)(float, uint8_t));
// ClockEventClass has no body and is only named inside decltype. &T::OnClockEvent has the type of
// a pointer to a member of the class that declares the method, not of T, so deduction gives T
// itself when T overrides it and the nearest declaring base when it does not. A class with no
// override anywhere in its line gives TMapObject, which is what Record compares against.
template <class T> using TClockEventClass = decltype(ClockEventClass(&T::OnClockEvent));
template <class C> C RunEventClass(void (C::*)(int, int));
// The parameter types are part of the match, so a class whose OnRunEvent takes anything but two
// ints stops the build here instead of being registered with a wrong answer.
template <class T> using TRunEventClass = decltype(RunEventClass(&T::OnRunEvent));

// A record whose creators call the class's stream constructors. The kind hears the changes that the
// class declaring its ObjectChanged reacts to.
template <class T>
TKindRecord Record(TKind kind, const char* className, int16_t classId, uint8_t family, TFormats formats)
{
    // This acts at once, before the record is returned: it files the heard changes under T's type.
    // They are looked up by the class that declares ObjectChanged, so a class that inherits the
    // method shares its base's list, and one that overrides it is looked up under its own type.
    DeclareHeardChanges(typeid(T), HeardChangesOf<decltype(DeclaringClass(&T::ObjectChanged))>());
    TKindRecord record;
    record.Kind = kind;
    record.ClassName = className;
    // A type_info object lives until the program ends, so the record may hold its address.
    record.Type = &typeid(T);
    record.ClassId = classId;
    record.Family = family;
    // True as soon as a class between TMapObject and T declares the method, so an override
    // inherited from an intermediate base counts as well as T's own.
    record.OwnClockEvent = !std::is_same_v<TClockEventClass<T>, TMapObject>;
    record.OwnRunEvent = !std::is_same_v<TRunEventClass<T>, TMapObject>;
    // Two conditions must hold for a creator: the class has the stream constructor, and the kind's
    // formats allow it. The if constexpr keeps Tagged from being instantiated for a class without
    // the constructor. TCupAnemometer, registered as TaggedOnly, can get a creator here but not
    // the legacy one below; for TStabilitySensor, registered as LegacyOnly, it is the reverse.
    if constexpr (std::is_constructible_v<T, TProject*, TProjectStream&>)
        if (formats != TFormats::LegacyOnly)
            record.Tagged = TKindRegistry::Tagged<T>;
    // A class that lacks this constructor is registered without a legacy creator even under Both,
    // and the build does not stop. A changed constructor signature can therefore silently take a
    // kind out of the legacy format.
    if constexpr (std::is_constructible_v<T, TProject*, TLegacyStream&>)
        if (formats != TFormats::TaggedOnly)
            record.Legacy = TKindRegistry::Legacy<T>;
    return record;
}

using TPlacing = TKindRecord::TPlacing;

// The placer of a class placed at the press point.
template <class T> TMapObject* PlaceAtPress(const TPlacement& placement)
{
    // The class needs a constructor from the project and a point; the release point is not used.
    // The caller receives the bare pointer.
    return new T(placement.Project, placement.First);
}

// How the tools place (project/TMapTools.h, TPlacingKind; the options are PlacingOption bits): at the press
// point (with the object-placing cursor unless the tool has a cursor of its own), on the sensor carrier
// under the press point, from the line, half circle, box, square or plot box of a drag, from the points of
// a free-hand drag or of clicks, at the press point from the picture chosen with the tool, from a file the
// user chooses.
template <class T> TPlacing AtPress(int cursor = MapCursor::PlaceObject)
{
    return TPlacing{TPlacingKind::AtPress, cursor, PlaceAtPress<T>};
}

// For a class whose constructor needs more than the project and the press point: the point source
// reads the output mode from the placement, so it brings its own placer and the InOutputMode
// option.
TPlacing AtPressBy(TKindRecord::Placer place, int cursor = MapCursor::PlaceObject, uint8_t options = 0)
{
    return TPlacing{TPlacingKind::AtPress, cursor, std::move(place), options};
}

// The drag kinds used with this are Line, Arc, Box, SquareBox and PlotBox. Whichever was drawn,
// the placers find the press point in First and the release point in Second.
TPlacing Dragged(TPlacingKind how, TKindRecord::Placer place, uint8_t options = 0)
{
    return TPlacing{how, MapCursor::Cross, std::move(place), options};
}

// Free-hand and clicked input both reach the placer as Points, which is why PlacePolygon and
// PlacePolyLine each serve a clicked tool and a free-hand tool unchanged.
TPlacing FromFreeHand(TKindRecord::Placer place, uint8_t options = 0)
{
    return TPlacing{TPlacingKind::FreeHand, MapCursor::Pencil, std::move(place), options};
}

TPlacing FromClicks(TKindRecord::Placer place, uint8_t options = 0)
{
    return TPlacing{TPlacingKind::Clicks, MapCursor::Cross, std::move(place), options};
}

TPlacing AtPressFromChosenImage(TKindRecord::Placer place)
{
    return TPlacing{TPlacingKind::ImageAtPress, MapCursor::PlaceObject, std::move(place)};
}

TPlacing FromChosenFile(TKindRecord::Placer place)
{
    return TPlacing{TPlacingKind::Import, MapCursor::PlaceObject, std::move(place)};
}

// A record whose objects are also made as the classes `Made`, which act in the passes of its class: none
// of them has an OnClockEvent or an OnRunEvent of its own.
template <class T, class... Made> TKindRecord AlsoMadeAs(TKindRecord record)
{
    // The record's clock and run flags were worked out from T alone. Were TEllipse, say, given an
    // OnClockEvent of its own, the record of TMapShape would still describe the base's method, so
    // the build stops here instead.
    static_assert((std::is_same_v<TClockEventClass<Made>, TClockEventClass<T>> && ...),
                  "a class made as the kind acts in the passes of the kind's class");
    static_assert((std::is_same_v<TRunEventClass<Made>, TRunEventClass<T>> && ...),
                  "a class made as the kind answers the run events as the kind's class does");
    (record.AlsoMadeAs.push_back(&typeid(Made)), ...);
    return record;
}

// A record whose current files are read by the given creator instead of the class's stream constructor.
TKindRecord ReadBy(TKindRecord record, TKindRecord::TaggedCreator tagged)
{
    // Overwrites the creator that Record filled in, so Record has to come first; the legacy
    // creator stays as it was.
    record.Tagged = std::move(tagged);
    return record;
}

// The drawn shapes: boxes from the two corners of the drag, polygons and polylines from the points of the
// input. No shape is made from an empty input.
TMapObject* PlaceRectangle(const TPlacement& p)
{
    // The release corner goes in before the press corner, as in PlaceEllipse and PlaceContourPlot.
    // The Rectangle and Square tools share this placer, and nothing here evens the sides, so for a
    // square the two points must already span one.
    return new TRectangle(p.Project, nullptr, p.Second.x, p.Second.y, p.First.x, p.First.y);
}

TMapObject* PlaceEllipse(const TPlacement& p)
{
    // Serves the Circle tool in the same way: a circle is an ellipse whose two points span a
    // square.
    return new TEllipse(p.Project, nullptr, p.Second.x, p.Second.y, p.First.x, p.First.y);
}

TMapObject* PlacePolygon(const TPlacement& p)
{
    // Only an empty list is refused: a single point still reaches the constructor. Null tells the
    // caller that nothing was made.
    return p.Points.empty() ? nullptr : new TPolygon(p.Project, p.Points, nullptr);
}

TMapObject* PlacePolyLine(const TPlacement& p)
{
    // The width comes from the placement, and both polyline tools are registered with the
    // LineWidth option. The polygon tools are not, and PlacePolygon reads no width.
    return p.Points.empty() ? nullptr : new TPolyLine(p.Project, p.Points, nullptr, p.LineWidth);
}

// Polygons imported from a coordinate file: the import makes them itself.
TMapObject* ImportPolygons(const TPlacement& p)
{
    // Null is the normal result here and no sign of failure, so a caller cannot learn from it
    // whether polygons came in.
    TPolygon::ImportFromFile(p.Project);
    return nullptr;
}

// The placer of a sensor: made on the platform of the carrier under the press point (a tower, truck,
// sonde or plot), in the output mode; nothing over any other object.
TSensorPlatform* PlatformOfCarrier(const TMapObject* carrier)
{
    // A dynamic_cast of a null pointer gives null, so a placement without a carrier falls through
    // all three tests to the final return and needs no check of its own. A new carrier class that
    // is none of these three types needs a branch here; without it OnCarrierPlatform makes nothing
    // and reports nothing.
    if (const auto* instrument = dynamic_cast<const TInstrumentPlatform*>(carrier))
        return instrument->GetPlatform();
    if (const auto* contour = dynamic_cast<const TContourPlot*>(carrier))
        return contour->GetPlatform();
    if (const auto* section = dynamic_cast<const TCrossSectionPlot*>(carrier))
        return section->GetPlatform();
    return nullptr;
}

TMapObject* OnCarrierPlatform(const TPlacement& placement)
{
    // One placer serves the whole set of sensor tools: the tool code in the placement, not the
    // function, selects the sensor. The null test comes first, so CreateSensorForTool is only
    // reached with a platform.
    TSensorPlatform* platform = PlatformOfCarrier(placement.Carrier);
    return platform != nullptr ? CreateSensorForTool(placement.Tool, platform, placement.OutputMode) : nullptr;
}

TPlacing OnSensorCarrier(int cursor)
{
    return TPlacing{TPlacingKind::Sensor, cursor, OnCarrierPlatform, PlacingOption::InOutputMode};
}

// A point sensor kind: its index, names and map symbol; the maker of its class on a platform, in the
// output mode (none for a kind whose sensors come from files or their owner only).
template <class T>
TSensorKind SensorOf(uint8_t index, const char* name, const char* quantity, const char* symbol)
{
    // The maker is a lambda without captures: T is fixed when the template is instantiated, so the
    // entry carries its class without naming it to those who call it. The class needs a
    // constructor from the project, the platform interface and the mode.
    return TSensorKind{index, name, quantity, symbol,
                       [](TProject* project, TSensorPlatformInterface* platform, uint8_t mode) -> TMapObject* {
                           return new T(project, platform, mode);
                       }};
}

TSensorKind ReadSensorOf(uint8_t index, const char* name, const char* quantity, const char* symbol)
{
    // The empty braces leave the maker unset, so code that calls makers has to test for one first.
    // Stability and background concentration are registered this way; NewBackgroundSensor makes
    // the latter directly.
    return TSensorKind{index, name, quantity, symbol, {}};
}

// The path sensors: a line from the press to the release point, chains through the points of the input
// (at least two).
TMapObject* PlaceLaser(const TPlacement& p)
{
    return new TLaser(p.Project, 1, p.First, p.Second);
}

// The grid plots: a contour plot over the rectangle of the drag, a cross-section plot and a flux sensor
// on the line of the drag.
TMapObject* PlaceContourPlot(const TPlacement& p)
{
    return new TContourPlot(p.Project, p.Second.x, p.Second.y, p.First.x, p.First.y);
}

template <class T> TMapObject* PlaceOnLine(const TPlacement& p)
{
    // Used for the cross-section plot and the IHF sensor. The press point goes first and the
    // release point second, the reverse of the rectangle, ellipse and contour plot placers.
    return new T(p.Project, p.First, p.Second);
}

template <class T> TMapObject* PlaceChain(const TPlacement& p)
{
    // A single click gives one point and no object; two points already make the shortest chain
    // allowed.
    return p.Points.size() < 2 ? nullptr : new T(p.Project, p.Points, true);
}

// Transects from the press to the release point: straight, or on the half circle over the line.
template <bool Arc> TMapObject* PlaceTransect(const TPlacement& p)
{
    // The curve is a template argument and not part of the placement, which gives each tool a
    // plain function: PlaceTransect<false> for the Transect Plot and PlaceTransect<true> for the
    // Curved Plot.
    return new TTransectPlot(p.Project, Arc, p.First, p.Second);
}

constexpr TFormats Both = TFormats::Both;
constexpr TFormats TaggedOnly = TFormats::TaggedOnly;
constexpr TFormats LegacyOnly = TFormats::LegacyOnly;

} // namespace

// Each statement registers one kind. Record finds out what the class itself reveals: its stream
// constructors, its event overrides, the changes it hears. The chained calls add what only this
// table states, such as tools, forms, menu items, traits and clock passes. The pass numbers are
// written by hand, so a class that starts to act in another pass needs its row changed too. Kinds
// share numbers: 2 is listed for the devices that bring data in, 33 for the plots that take placed
// sensors, 35 for platforms and recorders.
void RegisterCoreKinds(TKindRegistry& r)
{
    namespace F = FamilyCode;
    namespace C = ClassIDs;
    namespace S = SensorKindIndex;
    using K = TKindTrait;
    using M = TMeasured;
    using P = TPlacingKind;
    namespace O = PlacingOption;
    // The objects every project owns, and the models the atmosphere keeps, are one each.
    r.Register(Record<TProjectStatus>(TKind::ProjectStatus, "TProjectStatus", TProjectStatus::ClassID, F::Other, Both)
                   .With({K::OnePerProject}));
    r.Register(Record<TClock>(TKind::Clock, "TClock", TClock::ClassID, F::Other, Both).With({K::OnePerProject}));
    r.Register(Record<TMapSurface>(TKind::MapSurface, "TMapSurface", TMapSurface::ClassID, F::Other, Both)
                   .With({K::OnePerProject}));
    r.Register(Record<TRotationPoint>(TKind::RotationPoint, "TRotationPoint", TRotationPoint::ClassID, F::Other, Both)
                   .With({K::OnePerProject}));
    // The only kind listed for passes 0 and 5. FindOrMakeAtmosphere searches for this kind to
    // learn whether an old file already brought its wind model.
    r.Register(Record<TMOSurfaceLayerModel>(TKind::MOSurfaceLayerModel, "TMOSurfaceLayerModel",
                                            TMOSurfaceLayerModel::ClassID, F::Model, Both)
                   .ShowsMenuItems({"PWMMI"})
                   .With({K::OnePerProject})
                   .InClockPasses({0, 5}));
    // Backdrop is a trait it shares with TImportedImage alone.
    r.Register(Record<TMapGrid>(TKind::MapGrid, "TMapGrid", TMapGrid::ClassID, F::Other, Both)
                   .With({K::Backdrop, K::OnePerProject}));
    // Of the objects made by CreateNewProjectObjects, this one alone names a data form here.
    r.Register(Record<TCompass>(TKind::Compass, "TCompass", TCompass::ClassID, F::Other, Both)
                   .OpensForm("TCompassDataForm")
                   .With({K::OnePerProject}));
    // Pass 28 is also listed for the LS and background concentration sensors, which have 30 as
    // well. The forward model and the algebra engine below are listed for no pass.
    r.Register(
        Record<TBackwardLSModel>(TKind::BackwardLSModel, "TBackwardLSModel", TBackwardLSModel::ClassID, F::Model, Both)
            .ShowsMenuItems({"PBLSMMI", "VTDMI"})
            .With({K::OnePerProject})
            .InClockPasses({28}));
    r.Register(
        Record<TForwardLSModel>(TKind::ForwardLSModel, "TForwardLSModel", TForwardLSModel::ClassID, F::Model, Both)
            .ShowsMenuItems({"PFLSMMI", "VTMI"})
            .With({K::OnePerProject}));
    r.Register(
        Record<TLSAlgebraEngine>(TKind::LSAlgebraEngine, "TLSAlgebraEngine", TLSAlgebraEngine::ClassID, F::Model, Both)
            .With({K::OnePerProject}));
    r.Register(Record<TConnector>(TKind::Connector, "TConnector", TConnector::ClassID, F::Other, Both)
                   .With({K::PassesValuesOn})
                   .ShowsMenuItems({"VDCMI", "SDCMI"}));
    // Registered like the truck and the sonde below, but with the Tower role in addition.
    // AddStandardAnemometerTower makes this class directly, without the tool.
    r.Register(Record<TInstrumentTower>(TKind::InstrumentTower, "TInstrumentTower", TInstrumentTower::ClassID,
                                        F::InstrumentPlatform, Both)
                   .PlacedBy(TMapTool::InstrumentTower, "Instrument Tower", AtPress<TInstrumentTower>(MapCursor::Tower))
                   .With({K::TakesPlacedSensors})
                   .Carries(TCarrierRole::Tower)
                   .InClockPasses({36}));
    r.Register(Record<TInstrumentTruck>(TKind::InstrumentTruck, "TInstrumentTruck", TInstrumentTruck::ClassID,
                                        F::InstrumentPlatform, Both)
                   .PlacedBy(TMapTool::InstrumentTruck, "Instrument Truck", AtPress<TInstrumentTruck>(MapCursor::Truck))
                   .With({K::TakesPlacedSensors})
                   .InClockPasses({36}));
    r.Register(Record<TInstrumentSonde>(TKind::InstrumentSonde, "TInstrumentSonde", TInstrumentSonde::ClassID,
                                        F::InstrumentPlatform, Both)
                   .PlacedBy(TMapTool::InstrumentSonde, "Instrument Sonde", AtPress<TInstrumentSonde>(MapCursor::Sonde))
                   .With({K::TakesPlacedSensors})
                   .InClockPasses({36}));
    // The numbers given to InAddSensor run from 0 to 7 over the sensor rows without a gap or a
    // repeat, and do not follow the order of registration: the sonic anemometer has 2, although
    // the cup and the vane, with 3 and 4, come before it. The letters after the ampersands differ
    // too (C, S, O, U, V, W, T, P), so a new entry needs a free number and a free letter.
    r.Register(
        Record<TLSConcentrationSensor>(TKind::LSConcentrationSensor, "TLSConcentrationSensor",
                                       TLSConcentrationSensor::ClassID, F::Sensor, Both)
            .PlacedBy(TMapTool::ConcentrationSensor, "Conc. Sensor", OnSensorCarrier(MapCursor::ConcentrationSensor))
            .OpensForm("TConcentrationSensorDataForm")
            .Senses(SensorOf<TLSConcentrationSensor>(S::Concentration, "Concentration sensor", "Concentration", "C"))
            .InAddSensor(0, "&Concentration sensor")
            .InClockPasses({28, 30}));
    // Measures both speed and direction, which the cup anemometer and the wind vane below split
    // between them. It may come from legacy files, while the cup, the vane and the sonic are
    // TaggedOnly.
    r.Register(
        Record<TStandardAnemometer>(TKind::StandardAnemometer, "TStandardAnemometer", TStandardAnemometer::ClassID,
                                    F::Sensor, Both)
            .PlacedBy(TMapTool::StandardAnemometer, "Standard Anemometer", OnSensorCarrier(MapCursor::Anemometer))
            .OpensForm("TStandardAnemometerDataForm")
            .Senses(SensorOf<TStandardAnemometer>(S::StandardAnemometer, "Standard anemometer", "Mean wind speed", "A"))
            .Measuring({M::WindSpeed, M::WindDirection})
            .InAddSensor(1, "&Standard anemometer")
            .InClockPasses({6, 32}));
    r.Register(
        Record<TCupAnemometer>(TKind::CupAnemometer, "TCupAnemometer", TCupAnemometer::ClassID, F::Sensor, TaggedOnly)
            .PlacedBy(TMapTool::CupAnemometer, "Cup Anemometer", OnSensorCarrier(MapCursor::CupAnemometer))
            .OpensForm("TCupAnemometerDataForm")
            .Senses(SensorOf<TCupAnemometer>(S::CupAnemometer, "Cup anemometer", "Wind speed", "WS"))
            .Measuring({M::WindSpeed})
            .InAddSensor(3, "C&up anemometer")
            .InClockPasses({6, 32}));
    // NewWindVaneBeside asks for this kind by its SensorKindIndex, without a tool.
    r.Register(Record<TWindVane>(TKind::WindVane, "TWindVane", TWindVane::ClassID, F::Sensor, TaggedOnly)
                   .PlacedBy(TMapTool::WindVane, "Wind Vane", OnSensorCarrier(MapCursor::WindVane))
                   .OpensForm("TWindVaneDataForm")
                   .Senses(SensorOf<TWindVane>(S::WindVane, "Wind vane", "Wind direction", "WD"))
                   .Measuring({M::WindDirection})
                   .InAddSensor(4, "Wind &vane")
                   .InClockPasses({6, 32}));
    // Lists four measured quantities, more than the other sensors here, and has pass 4 besides the
    // 6 and 32 of the other wind sensors. Pass 4 is otherwise listed only for TProfile.
    r.Register(
        Record<TSonicAnemometer>(TKind::SonicAnemometer, "TSonicAnemometer", TSonicAnemometer::ClassID, F::Sensor,
                                 TaggedOnly)
            .PlacedBy(TMapTool::SonicAnemometer, "Sonic Anemometer", OnSensorCarrier(MapCursor::Sonic))
            .OpensForm("TSonicAnemometerDataForm")
            .Senses(SensorOf<TSonicAnemometer>(S::SonicAnemometer, "Sonic anemometer", "Full wind statistics", "SA"))
            .Measuring({M::WindSpeed, M::WindDirection, M::WindStatistics, M::Temperature})
            .InAddSensor(2, "S&onic anemometer")
            .InClockPasses({4, 6, 32}));
    r.Register(
        Record<TWindStatisticsSensor>(TKind::WindStatisticsSensor, "TWindStatisticsSensor",
                                      TWindStatisticsSensor::ClassID, F::Sensor, Both)
            .PlacedBy(TMapTool::WindStatisticsSensor, "Wind Stat. Sensor", OnSensorCarrier(MapCursor::WindStatistics))
            .OpensForm("TWindStatisticsSensorForm")
            .Senses(
                SensorOf<TWindStatisticsSensor>(S::WindStatistics, "Wind statistics sensor", "Wind statistics", "A'"))
            .Measuring({M::WindStatistics})
            .InAddSensor(5, "&Wind statistics sensor")
            .InClockPasses({6, 32}));
    // A sensor that only old files bring: LegacyOnly leaves the tagged creator unset, ReadSensorOf
    // leaves the maker empty, and there is neither a tool nor an add-sensor entry. The class id is
    // a literal 0 where the other rows take a named constant.
    r.Register(Record<TStabilitySensor>(TKind::StabilitySensor, "TStabilitySensor", 0, F::Sensor, LegacyOnly)
                   .OpensForm("TSensorDataForm")
                   .Senses(ReadSensorOf(S::Stability, "Stability sensor", "Atmospheric stability", "St"))
                   .OffTheLabel()
                   .ShowsMenuItems({"PSSMI"}));
    // TSensorDataForm is shared by the stability, temperature, heat flux, pressure, scalar flux
    // and background rows, so a change to that form touches them all.
    r.Register(Record<TThermometer>(TKind::Thermometer, "TThermometer", TThermometer::ClassID, F::Sensor, Both)
                   .PlacedBy(TMapTool::Thermometer, "Thermometer", OnSensorCarrier(MapCursor::Thermometer))
                   .OpensForm("TSensorDataForm")
                   .Senses(SensorOf<TThermometer>(S::Thermometer, "Thermometer", "Mean temperature", "T"))
                   .Measuring({M::Temperature})
                   .InAddSensor(6, "&Temperature sensor")
                   .InClockPasses({18, 32}));
    r.Register(
        Record<THeatFluxSensor>(TKind::HeatFluxSensor, "THeatFluxSensor", THeatFluxSensor::ClassID, F::Sensor, Both)
            .PlacedBy(TMapTool::HeatFluxSensor, "Heat Flux Sensor", OnSensorCarrier(MapCursor::HeatFlux))
            .OpensForm("TSensorDataForm")
            .Senses(SensorOf<THeatFluxSensor>(S::HeatFlux, "Heat flux sensor", "Heat flux", "H"))
            .InClockPasses({18, 32}));
    r.Register(
        Record<TPressureSensor>(TKind::PressureSensor, "TPressureSensor", TPressureSensor::ClassID, F::Sensor, Both)
            .PlacedBy(TMapTool::PressureSensor, "Pressure Sensor", OnSensorCarrier(MapCursor::PressureSensor))
            .OpensForm("TSensorDataForm")
            .Senses(SensorOf<TPressureSensor>(S::Pressure, "Pressure sensor", "Pressure", "P"))
            .InAddSensor(7, "&Pressure sensor")
            .InClockPasses({24, 32}));
    // Has a maker through its sensor kind, but no tool and no add-sensor entry. It is also listed
    // for no clock pass.
    r.Register(Record<TPSFluxSensor>(TKind::PSFluxSensor, "TPSFluxSensor", TPSFluxSensor::ClassID, F::Sensor, Both)
                   .OpensForm("TSensorDataForm")
                   .Senses(SensorOf<TPSFluxSensor>(S::ScalarFlux, "Scalar flux sensor", "Scalar flux", "F")));
    // The sensor kind has no maker here; NewBackgroundSensor calls the constructor itself.
    r.Register(Record<TBGConcentrationSensor>(TKind::BGConcentrationSensor, "TBGConcentrationSensor",
                                              TBGConcentrationSensor::ClassID, F::Sensor, Both)
                   .OpensForm("TSensorDataForm")
                   .Senses(ReadSensorOf(S::BackgroundConcentration, "BG concentration sensor",
                                        "Background Concentration", "C(BG)"))
                   .OffTheLabel()
                   .ShowsMenuItems({"PBGCSMI"})
                   .InClockPasses({28, 30}));
    // The platform kinds have neither a tool nor a form: what a user places is a plot or an
    // instrument carrier, and PlatformOfCarrier gets the platform from it.
    // NewAtmospherePointPlatform makes one of this kind for the atmosphere.
    r.Register(Record<TPointPlatform>(TKind::PointPlatform, "TPointPlatform", TPointPlatform::ClassID, F::Other, Both)
                   .InClockPasses({35}));
    r.Register(
        Record<TProfilePlatform>(TKind::ProfilePlatform, "TProfilePlatform", TProfilePlatform::ClassID, F::Other, Both)
            .InClockPasses({35}));
    r.Register(
        Record<TProfilePlot>(TKind::ProfilePlot, "TProfilePlot", TProfilePlot::ClassID, F::InstrumentPlatform, Both)
            .PlacedBy(TMapTool::VertProfilePlot, "Vert. Profile Plot", AtPress<TProfilePlot>(MapCursor::Tower))
            .With({K::ProfileValues, K::TakesPlacedSensors})
            .InClockPasses({33}));
    r.Register(Record<TTransectPlatform>(TKind::TransectPlatform, "TTransectPlatform", TTransectPlatform::ClassID,
                                         F::Other, TaggedOnly)
                   .InClockPasses({35}));
    // Two tools make this one kind, differing in the drag (line or arc), the options and the
    // placer's template argument. Whether a plot is straight or curved can therefore not be told
    // from its kind.
    r.Register(
        Record<TTransectPlot>(TKind::TransectPlot, "TTransectPlot", TTransectPlot::ClassID, F::Other, TaggedOnly)
            .PlacedBy(TMapTool::TransectPlot, "Transect Plot", Dragged(P::Line, PlaceTransect<false>, O::Measured))
            .PlacedBy(TMapTool::CurvedPlot, "Curved Plot",
                      Dragged(P::Arc, PlaceTransect<true>, O::Measured | O::Flagged))
            .With({K::MeasuredLength, K::TakesPlacedSensors})
            .InClockPasses({33}));
    r.Register(Record<TLinePlatform>(TKind::LinePlatform, "TLinePlatform", TLinePlatform::ClassID, F::Other, Both)
                   .InClockPasses({35}));
    // Has the same class id as the multi-point platform below, so the id alone does not tell the
    // two apart; the kind and the class name do. Both are TaggedOnly and so get no legacy creator.
    r.Register(Record<TMultiPathPlatform>(TKind::MultiPathPlatform, "TMultiPathPlatform", C::TMultiSegmentPlatform,
                                          F::Other, TaggedOnly)
                   .InClockPasses({35}));
    r.Register(Record<TMultiPointPlatform>(TKind::MultiPointPlatform, "TMultiPointPlatform", C::TMultiSegmentPlatform,
                                           F::Other, TaggedOnly)
                   .InClockPasses({35}));
    r.Register(
        Record<TLaser>(TKind::Laser, "TLaser", TLaser::ClassID, F::Other, Both)
            .PlacedBy(TMapTool::LaserSensor, "Laser C. Sensor", Dragged(P::Line, PlaceLaser, O::Measured | O::Flagged | O::InOutputMode))
            .With({K::MeasuredLength}));
    r.Register(Record<TMultiPathSensor>(TKind::MultiPathSensor, "TMultiPathSensor", TMultiPathSensor::ClassID, F::Other,
                                        TaggedOnly)
                   .PlacedBy(TMapTool::MultiPathSensor, "Multi-path C. Sensor",
                             FromClicks(PlaceChain<TMultiPathSensor>, O::SensorPath | O::Flagged | O::InOutputMode)));
    r.Register(Record<TMultiPointSensor>(TKind::MultiPointSensor, "TMultiPointSensor", TMultiPointSensor::ClassID,
                                         F::Other, TaggedOnly)
                   .PlacedBy(TMapTool::MultiPointSensor, "Multi-point C. Sensor",
                             FromClicks(PlaceChain<TMultiPointSensor>, O::SensorPath | O::Flagged)));
    r.Register(
        Record<TContourPlatform>(TKind::ContourPlatform, "TContourPlatform", TContourPlatform::ClassID, F::Other, Both)
            .InClockPasses({35}));
    r.Register(
        Record<TSectionPlatform>(TKind::SectionPlatform, "TSectionPlatform", TSectionPlatform::ClassID, F::Other, Both)
            .InClockPasses({35}));
    r.Register(Record<TContourPlot>(TKind::ContourPlot, "TContourPlot", TContourPlot::ClassID, F::Other, Both)
                   .PlacedBy(TMapTool::HorzContourPlot, "Horz. Contour Plot",
                             Dragged(P::PlotBox, PlaceContourPlot, O::OnlyDragged))
                   .With({K::TakesPlacedSensors})
                   .InClockPasses({33}));
    r.Register(
        Record<TCrossSectionPlot>(TKind::CrossSectionPlot, "TCrossSectionPlot", TCrossSectionPlot::ClassID, F::Other,
                                  Both)
            .PlacedBy(TMapTool::VertContourPlot, "Vert. Contour Plot", Dragged(P::Line, PlaceOnLine<TCrossSectionPlot>))
            .With({K::TakesPlacedSensors})
            .InClockPasses({33}));
    // No tool places condition-number plots: they come from project files only.
    r.Register(Record<TConditionNumberPlot>(TKind::ConditionNumberPlot, "TConditionNumberPlot",
                                            TConditionNumberPlot::ClassID, F::Other, Both)
                   .ShowsMenuItems({"VCNPMI"})
                   .Carries(TCarrierRole::ConditionPlot));
    r.Register(Record<TConditionNumberTower>(TKind::ConditionNumberTower, "TConditionNumberTower",
                                             TConditionNumberTower::ClassID, F::InstrumentPlatform, Both)
                   .InClockPasses({36}));
    // Listed with the plots in pass 33 and with the towers in pass 36, and the only kind with the
    // FluxFrame role.
    r.Register(
        Record<TIHFSensor>(TKind::IHFSensor, "TIHFSensor", TIHFSensor::ClassID, F::Other, Both)
            .PlacedBy(TMapTool::IHFSensor, "IHF Sensor", Dragged(P::Line, PlaceOnLine<TIHFSensor>, O::OnlyDragged))
            .Carries(TCarrierRole::FluxFrame)
            .InClockPasses({33, 36}));
    r.Register(Record<TLocationLabel>(TKind::LocationLabel, "TLocationLabel", TLocationLabel::ClassID, F::Other, Both)
                   .PlacedBy(TMapTool::LocationLabel, "Location Label", AtPress<TLocationLabel>())
                   .OpensForm("TLocationLabelDataForm")
                   .ShowsMenuItems({"SLLMI", "VLLMI"}));
    r.Register(Record<TTextBox>(TKind::TextBox, "TTextBox", TTextBox::ClassID, F::TextBox, Both)
                   .PlacedBy(TMapTool::TextBox, "Text box", AtPress<TTextBox>())
                   .OpensForm("TTextBoxDataForm"));
    r.Register(Record<TPointSource>(TKind::PointSource, "TPointSource", TPointSource::ClassID, F::Other, Both)
                   .PlacedBy(TMapTool::PointSource, "Point Source",
                             AtPressBy(
                                 [](const TPlacement& p) -> TMapObject* {
                                     // Given or unknown rates by the output mode.
                                     return new TPointSource(p.Project, p.First, p.OutputMode);
                                 },
                                 MapCursor::PointSource, O::InOutputMode))
                   .With({K::Copyable})
                   .ShowsMenuItems({"VPSMI", "SPSMI"}));
    r.Register(Record<TPointSourceGroup>(TKind::PointSourceGroup, "TPointSourceGroup", TPointSourceGroup::ClassID,
                                         F::Other, Both));
    // The two functions given to DrivesSteps are named without an object, so they are static
    // members that answer for the class as a whole. The kinds that drive steps (this one, the
    // Cerex file and the signal generator) are also the ones listed for pass 37.
    r.Register(
        Record<TInputDataFile>(TKind::InputDataFile, "TInputDataFile", TInputDataFile::ClassID, F::DataDevice, Both)
            .PlacedBy(TMapTool::InputDataFile, "Input Data File", AtPress<TInputDataFile>())
            .OpensForm("TInputDataFileForm")
            .With({K::DataFeeder, K::ReadsDataFile, K::ProjectDataFile, K::NotServedByPlots, K::FeedsAnyInput})
            .DrivesSteps(TInputDataFile::AnyFileOpen, TInputDataFile::InputFilesActive)
            .InClockPasses({2, 37}));
    r.Register(Record<TDataLogger>(TKind::DataLogger, "TDataLogger", TDataLogger::ClassID, F::DataDevice, Both)
                   .PlacedBy(TMapTool::DataLogger, "Data Logger", AtPress<TDataLogger>())
                   .OpensForm("TDataLoggerForm")
                   .With({K::ProjectDataFile, K::DataRecorder})
                   .InClockPasses({35}));
    // Carries the traits of the input data file except FeedsAnyInput, and adds pass 3, which only
    // the signal generator shares.
    r.Register(Record<TCerexDataFile>(TKind::CerexDataFile, "TCerexDataFile", TCerexDataFile::ClassID, F::DataDevice,
                                      TaggedOnly)
                   .PlacedBy(TMapTool::CerexDataFile, "Cerex data file", AtPress<TCerexDataFile>())
                   .OpensForm("TCerexDataForm")
                   .With({K::DataFeeder, K::ReadsDataFile, K::ProjectDataFile, K::NotServedByPlots})
                   .DrivesSteps(TCerexDataFile::AnyFileOpen, TCerexDataFile::CerexFilesActive)
                   .InClockPasses({2, 3, 37}));
    // Feeds data without driving steps: it names no DrivesSteps functions and is not in pass 37.
    r.Register(Record<TRealTimeAutomationServer>(TKind::RealTimeAutomationServer, "TRealTimeAutomationServer",
                                                 TRealTimeAutomationServer::ClassID, F::DataDevice, Both)
                   .PlacedBy(TMapTool::RealTimeServer, "Real-time data server", AtPress<TRealTimeAutomationServer>())
                   .OpensForm("TRealTimeAutoServerForm")
                   .With({K::DataFeeder, K::NotServedByPlots, K::RealTimeSource})
                   .InClockPasses({2}));
    // Marked GeneratesData instead of DataFeeder, so code that looks for that feeder trait does
    // not find it.
    r.Register(Record<TSignalGenerator>(TKind::SignalGenerator, "TSignalGenerator", TSignalGenerator::ClassID,
                                        F::DataDevice, TaggedOnly)
                   .PlacedBy(TMapTool::SignalGenerator, "Signal generator", AtPress<TSignalGenerator>())
                   .OpensForm("TEquationForm")
                   .With({K::NotServedByPlots, K::GeneratesData})
                   .DrivesSteps(TSignalGenerator::AnyGeneratorRunning, TSignalGenerator::SignalGeneratorPresent)
                   .InClockPasses({2, 3, 37}));
    r.Register(Record<TChartRecorder>(TKind::ChartRecorder, "TChartRecorder", TChartRecorder::ClassID, F::DataDevice,
                                      TaggedOnly)
                   .PlacedBy(TMapTool::ChartRecorder, "Chart Recorder", AtPress<TChartRecorder>())
                   .OpensForm("TChartRecorderForm")
                   .With({K::NotServedByPlots})
                   .ShowsMenuItems({"SDDMI", "VDDMI"})
                   .InClockPasses({35}));
    r.Register(Record<TMultiMeter>(TKind::MultiMeter, "TMultiMeter", TMultiMeter::ClassID, F::DataDevice, Both)
                   .PlacedBy(TMapTool::MultiMeter, "Multimeter", AtPress<TMultiMeter>())
                   .OpensForm("TMultimeterForm")
                   .With({K::DataRecorder})
                   .ShowsMenuItems({"SDDMI", "VDDMI"})
                   .InClockPasses({35}));
    // The one kind that is both placed with a tool and marked as one per project.
    r.Register(Record<TCamera>(TKind::Camera, "TCamera", TCamera::ClassID, F::DataDevice, Both)
                   .PlacedBy(TMapTool::Camera, "Camera", AtPress<TCamera>())
                   .OpensForm("TCameraDataForm")
                   .With({K::OnePerProject})
                   .InClockPasses({35}));
    // The atmosphere and its fields are one each.
    r.Register(Record<TAtmosphere>(TKind::Atmosphere, "TAtmosphere", TAtmosphere::ClassID, F::Atmosphere, TaggedOnly)
                   .With({K::OnePerProject})
                   .InClockPasses({6, 30}));
    // Pass 29 lies between the 28 and the 30 of the two concentration sensors.
    r.Register(Record<TConcentrationField>(TKind::ConcentrationField, "TConcentrationField",
                                           TConcentrationField::ClassID, F::PhysicalField, TaggedOnly)
                   .With({K::OnePerProject})
                   .InClockPasses({29}));
    r.Register(Record<TMoistureField>(TKind::MoistureField, "TMoistureField", TMoistureField::ClassID, F::PhysicalField,
                                      TaggedOnly)
                   .With({K::OnePerProject}));
    r.Register(Record<TPressureField>(TKind::PressureField, "TPressureField", TPressureField::ClassID, F::PhysicalField,
                                      TaggedOnly)
                   .With({K::OnePerProject})
                   .InClockPasses({23}));
    r.Register(Record<TRadiationField>(TKind::RadiationField, "TRadiationField", TRadiationField::ClassID,
                                       F::PhysicalField, TaggedOnly)
                   .With({K::OnePerProject}));
    r.Register(Record<TSoundField>(TKind::SoundField, "TSoundField", TSoundField::ClassID, F::PhysicalField, TaggedOnly)
                   .With({K::OnePerProject}));
    // Pass 17 is the number just below the 18 of the thermometer and the heat flux sensor, as the
    // pressure field's 23 is just below the 24 of the pressure sensor. Keep these pairs in step
    // when renumbering.
    r.Register(Record<TTemperatureField>(TKind::TemperatureField, "TTemperatureField", TTemperatureField::ClassID,
                                         F::PhysicalField, TaggedOnly)
                   .With({K::OnePerProject})
                   .InClockPasses({17}));
    r.Register(Record<TWindField>(TKind::WindField, "TWindField", TWindField::ClassID, F::PhysicalField, TaggedOnly)
                   .With({K::OnePerProject})
                   .InClockPasses({14}));
    // Registered without OnePerProject, unlike the atmosphere and the fields above.
    r.Register(
        Record<TProfile>(TKind::Profile, "TProfile", TProfile::ClassID, F::Other, TaggedOnly).InClockPasses({4, 6}));
    r.Register(Record<TSourceColor>(TKind::SourceColor, "TSourceColor", TSourceColor::ClassID, F::Other, Both)
                   .ShowsMenuItems({"SASMI", "VASMI"}));
    r.Register(Record<TSurfaceColor>(TKind::SurfaceColor, "TSurfaceColor", TSurfaceColor::ClassID, F::Other, Both)
                   .ShowsMenuItems({"SSMI", "VSMI"}));
    // A shape record with a line width is read back as a polyline.
    r.Register(
        ReadBy(AlsoMadeAs<TMapShape, TRectangle, TEllipse, TPolygon, TPolyLine>(
                   Record<TMapShape>(TKind::MapShape, "TMapShape", TMapShape::ClassID, F::Other, Both)),
               &TMapShape::CreateFromStream)
            .PlacedBy(TMapTool::Rectangle, "Rectangle",
                      Dragged(P::Box, PlaceRectangle, O::Measured | O::OnlyDragged | O::InOutputMode))
            .PlacedBy(TMapTool::Square, "Square",
                      Dragged(P::SquareBox, PlaceRectangle, O::Measured | O::OnlyDragged | O::InOutputMode))
            .PlacedBy(TMapTool::Ellipse, "Ellipse",
                      Dragged(P::Box, PlaceEllipse, O::Measured | O::OnlyDragged | O::InOutputMode))
            .PlacedBy(TMapTool::Circle, "Circle",
                      Dragged(P::SquareBox, PlaceEllipse, O::Measured | O::OnlyDragged | O::InOutputMode))
            .PlacedBy(TMapTool::Polygon, "Polygon", FromClicks(PlacePolygon, O::InOutputMode))
            .PlacedBy(TMapTool::FreeShape, "Free Shape", FromFreeHand(PlacePolygon, O::InOutputMode))
            .PlacedBy(TMapTool::PolyLine, "Poly Line", FromClicks(PlacePolyLine, O::LineWidth | O::InOutputMode))
            .PlacedBy(TMapTool::FreeLine, "Free Line", FromFreeHand(PlacePolyLine, O::LineWidth | O::InOutputMode))
            .PlacedBy(TMapTool::ImportedPolygon, "Imported Polygon", FromChosenFile(ImportPolygons))
            .With({K::Paintable, K::Copyable}));
    // An image is placed with its top-left corner at the press, from the file chosen when the tool was
    // selected.
    r.Register(Record<TImportedImage>(TKind::ImportedImage, "TImportedImage", TImportedImage::ClassID, F::Other, Both)
                   .PlacedBy(TMapTool::ImportedBitmap, "Imported Bitmap",
                             AtPressFromChosenImage([](const TPlacement& p) -> TMapObject* {
                                 return new TImportedImage(p.Project, p.ImageFileName, p.First);
                             }))
                   .With({K::Backdrop, K::Copyable}));
    // The merge group writes no part of its own: its record ends with its 2-D map object part.
    r.Register(Record<TMergeShape>(TKind::MergeShape, "TMergeShape", C::T2DMapObject, F::Other, Both));
}

// ---- The objects lower layers own but may not name -----------------------------------------------------

void CreateNewProjectObjects(TProject& project)
{
    // The project's pointers are overwritten without a look at what they held, so this is for a
    // project that has none of these objects yet. The map's width and height have to be set
    // already, as the surface and the grid take them.
    TProject* p = &project;
    p->Clock = new TClock(p, TPoint{68, 22});
    // Placed 30 in from the right edge of the visible map: a client width of 800 gives x 770. The
    // width is read only here, so a shell view has to exist by now.
    p->ProjectStatus = new TProjectStatus(p, TPoint{CurrentShellView().ScrollBoxClientWidth() - 30, 2});
    p->MapSurface = new TMapSurface(p, p->MapWidth, p->MapHeight);
    p->MapGrid = new TMapGrid(p, p->MapWidth, p->MapHeight);
    p->Compass = new TCompass(p, TPoint{8, 18});
    p->RotationPoint = new TRotationPoint(p, TPoint{100, 100});
    // Says nothing about a wind model; FindOrMakeAtmosphere passes a third argument to tell that
    // one exists already.
    p->Atmosphere = new TAtmosphere(p, TAtmosphere::HomePosition);
}

void AddStandardAnemometerTower(TProject& project)
{
    // Meant to follow CreateNewProjectObjects, but a missing grid is tolerated and a default point
    // stands in for its origin. The tower goes 20 to the right of the origin and 80 above it: 400,
    // 300 gives 420, 220.
    const TPoint origin = project.MapGrid != nullptr ? project.MapGrid->GetOrigin() : TPoint{};
    auto* tower = new TInstrumentTower(&project, TPoint{origin.x + 20, origin.y - 80});
    // Made as the tool would make it on the tower's platform, with output mode 0. The result can
    // be null, hence the test before the model hears of it.
    TSensor* anemometer = CreateSensorForTool(ToolCode(TMapTool::StandardAnemometer), tower->GetPlatform(), 0);
    // Change notices are still off while a project is built: the model hears of its source here.
    if (anemometer != nullptr && project.Atmosphere != nullptr && project.Atmosphere->SurfaceLayerModel != nullptr)
        project.Atmosphere->SurfaceLayerModel->SelectSourcesAfterWindSensorChange(anemometer, ChangeCode::Added);
}

TAtmosphere* FindOrMakeAtmosphere(TProject& project, bool currentFormat)
{
    // Null when the file held no atmosphere: the cast passes a null lookup through and nothing is
    // made in its place, so the caller has to expect it. TAtmosphere is registered as TaggedOnly,
    // so a legacy file cannot bring one and the other branch builds it. Both branches search among
    // the objects already made, so this has to come after the file's objects are read.
    if (currentFormat)
        return dynamic_cast<TAtmosphere*>(FindMapObjectOfKind(TKind::Atmosphere));
    // The old file holds the wind model: the fresh atmosphere makes one only when it does not.
    return new TAtmosphere(&project, TAtmosphere::HomePosition,
                           FindMapObjectOfKind(TKind::MOSurfaceLayerModel) != nullptr);
}

void CancelCatalogGeneration()
{
    // Without a catalog manager there is nothing to cancel, and the call does nothing.
    if (TCatalogManager* catalogs = CurrentCatalogManager())
        catalogs->CancelGeneration();
}

void MoveSelectedShapesFirst()
{
    TBasicShape::MoveSelectedShapesFirst();
}

void MergeSelectedShapes(TProject& project)
{
    // Nothing here keeps the new object: its constructor, given only the project, does the whole
    // of the merge.
    new TMergeShape(&project);
}

TMapObject* NewAtmospherePointPlatform(TProject* project, TMapObject* atmosphere)
{
    return new TPointPlatform(project, atmosphere);
}

TMapObject* NewWindVaneBeside(TMapObject* sensor, double direction)
{
    // A null argument, an object that is no sensor and a sensor without a platform all give null,
    // so the caller need not sort them out beforehand.
    const auto* beside = dynamic_cast<const TSensor*>(sensor);
    if (beside == nullptr || beside->GetPlatform() == nullptr)
        return nullptr;
    // The cast is needed to reach SetDirection; a failed creation stays null through it and is
    // returned as null. The direction is set before the caller sees the vane.
    auto* vane = dynamic_cast<TWindVane*>(CreateSensorOfKind(SensorKindIndex::WindVane, beside->GetPlatform(), 0));
    if (vane != nullptr)
        vane->SetDirection(direction);
    return vane;
}

// A platform argument that is null or does not implement the sensor platform interface reaches the
// constructor as null, so checking it is up to the caller.
TMapObject* NewBackgroundSensor(TProject* project, TMapObject* platform)
{
    // In Measured mode: each gas is given until the user marks it unknown.
    return new TBGConcentrationSensor(project, dynamic_cast<TSensorPlatformInterface*>(platform), 0);
}

TModel* NewAlgebraEngine(TProject* project)
{
    return new TLSAlgebraEngine(project);
}

TModel* NewBackwardModel(TProject* project)
{
    return new TBackwardLSModel(project);
}

TModel* NewForwardModel(TProject* project)
{
    return new TForwardLSModel(project);
}

TDataSources& ProgramDataSources()
{
    // Built at the first call and kept until the program ends, so callers share one object and may
    // hold on to the reference.
    static TDeviceDataSources sources;
    return sources;
}

void RememberDeviceFolders()
{
    TFileDataDevice::RememberFolders();
}
