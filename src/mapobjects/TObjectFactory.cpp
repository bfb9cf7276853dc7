/*
 * Turns the one-byte kind code of a saved object into a new object of the matching class, for
 * tagged and for legacy streams. A constant table says which codes exist and which format each may
 * come from, and registration uses it to filter the creators that go into the production map.
 * Every lookup asks the map of test kinds first and the production map second. The free functions
 * at the end are the loaders' way in: they call the single shared factory and, in some cases,
 * report failure through the project's LoadOK flag.
 */
#include "mapobjects/TObjectFactory.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TPhysicalField.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TProfile.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TLSAlgebraEngine.h"
#include "dispersion/TPointSource.h"
#include "dispersion/TPointSourceGroup.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/TTextBox.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TPointPlatform.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "shapes/TMapSurface.h"

#include <array>

namespace {

// Kind, class, from tagged files, from legacy files.
constexpr std::array<TKindInfo, 70> KindTable{{
    {2, "TProjectStatus", true, true},
    {3, "TClock", true, true},
    {4, "TSourceColor", true, true},
    {5, "TSurfaceColor", true, true},
    {6, "TMapSurface", true, true},
    {7, "TRotationPoint", true, true},
    {8, "TMOSurfaceLayerModel", true, true},
    {9, "TMapGrid", true, true},
    {10, "TCompass", true, true},
    {11, "TBackwardLSModel", true, true},
    {12, "TForwardLSModel", true, true},
    {13, "TLSAlgebraEngine", true, true},
    {14, "TInputDataFile", true, true},
    {15, "TDataLogger", true, true},
    {16, "TMultiMeter", true, true},
    {17, "TChartRecorder", true, false},
    {18, "TConnector", true, true},
    {19, "TInstrumentTower", true, true},
    {20, "TInstrumentTruck", true, true},
    {21, "TInstrumentSonde", true, true},
    {22, "TStandardAnemometer", true, true},
    {24, "TLSConcentrationSensor", true, true},
    {25, "TBGConcentrationSensor", true, true},
    {26, "TPSFluxSensor", true, true},
    {27, "TThermometer", true, true},
    {28, "THeatFluxSensor", true, true},
    {29, "TStabilitySensor", false, true},
    {30, "TPressureSensor", true, true},
    {31, "TLaser", true, true},
    {33, "TPointPlatform", true, true},
    {34, "TProfilePlatform", true, true},
    {35, "TLinePlatform", true, true},
    {36, "TContourPlatform", true, true},
    {37, "TSectionPlatform", true, true},
    {38, "TPointSource", true, true},
    {39, "TMapShape", true, true},
    {40, "TImportedImage", true, true},
    {41, "TMergeShape", true, true},
    {42, "TProfilePlot", true, true},
    {43, "TContourPlot", true, true},
    {44, "TCrossSectionPlot", true, true},
    {45, "TConditionNumberPlot", true, true},
    {46, "TConditionNumberTower", true, true},
    {47, "TLocationLabel", true, true},
    {48, "TIHFSensor", true, true},
    {49, "TWindStatisticsSensor", true, true},
    {50, "TCamera", true, true},
    {51, "TTextBox", true, true},
    {52, "TRealTimeAutomationServer", true, true},
    {54, "TSonicAnemometer", true, false},
    {55, "TWindVane", true, false},
    {56, "TCupAnemometer", true, false},
    {57, "TPointSourceGroup", true, true},
    {58, "TSignalGenerator", true, false},
    {59, "TAtmosphere", true, false},
    {60, "TConcentrationField", true, false},
    {61, "TMoistureField", true, false},
    {62, "TPressureField", true, false},
    {63, "TRadiationField", true, false},
    {64, "TSoundField", true, false},
    {65, "TTemperatureField", true, false},
    {66, "TWindField", true, false},
    {68, "TProfile", true, false},
    {69, "TCerexDataFile", true, false},
    {70, "TTransectPlot", true, false},
    {71, "TTransectPlatform", true, false},
    {72, "TMultiPathPlatform", true, false},
    {73, "TMultiPathSensor", true, false},
    {74, "TMultiPointPlatform", true, false},
    {75, "TMultiPointSensor", true, false},
}};

} // namespace

const TKindInfo* FindKindInfo(uint8_t kind)
{
    // The table is searched by code instead of indexed, because the codes have gaps: 23, 32, 53
    // and 67 give null. The pointer refers to constant static data, so it stays valid and must not
    // be deleted.
    for (const TKindInfo& info : KindTable)
        if (info.Kind == kind)
            return &info;
    return nullptr;
}

TObjectFactory& TObjectFactory::Instance()
{
    // Built on the first call, which C++ guarantees happens once even with several threads. That
    // guarantee covers the construction only; the maps have no lock of their own.
    static TObjectFactory factory;
    return factory;
}

TObjectFactory::TObjectFactory()
{
    // The production map is filled before Instance can return the factory, so no caller sees it
    // half built.
    RegisterProductionKinds();
}

void TObjectFactory::RegisterProductionKinds()
{
    // Point sources and point-source groups.
    Register(TPointSource::KindCode, Tagged<TPointSource>, Legacy<TPointSource>);
    Register(TPointSourceGroup::KindCode, Tagged<TPointSourceGroup>, Legacy<TPointSourceGroup>);

    // The number must be the code of the same class in the table. Nothing compares the two, and a
    // wrong number would build the wrong class from a record.
    Register(2, Tagged<TProjectStatus>, Legacy<TProjectStatus>);
    Register(3, Tagged<TClock>, Legacy<TClock>);
    Register(6, Tagged<TMapSurface>, Legacy<TMapSurface>);
    Register(7, Tagged<TRotationPoint>, Legacy<TRotationPoint>);
    Register(8, Tagged<TMOSurfaceLayerModel>, Legacy<TMOSurfaceLayerModel>);
    Register(9, Tagged<TMapGrid>, Legacy<TMapGrid>);
    Register(10, Tagged<TCompass>, Legacy<TCompass>);
    Register(11, Tagged<TBackwardLSModel>, Legacy<TBackwardLSModel>);
    Register(12, Tagged<TForwardLSModel>, Legacy<TForwardLSModel>);
    Register(13, Tagged<TLSAlgebraEngine>, Legacy<TLSAlgebraEngine>);
    Register(18, Tagged<TConnector>, Legacy<TConnector>);
    Register(25, Tagged<TBGConcentrationSensor>, Legacy<TBGConcentrationSensor>);
    Register(33, Tagged<TPointPlatform>, Legacy<TPointPlatform>);
    Register(47, Tagged<TLocationLabel>, Legacy<TLocationLabel>);
    Register(51, Tagged<TTextBox>, Legacy<TTextBox>);
    // The kinds from 59 to 66 are marked in the table as coming from tagged files only, so no
    // legacy creator is passed and the default empty one is stored.
    Register(59, Tagged<TAtmosphere>);
    Register(60, Tagged<TConcentrationField>);
    Register(61, Tagged<TMoistureField>);
    Register(62, Tagged<TPressureField>);
    Register(63, Tagged<TRadiationField>);
    Register(64, Tagged<TSoundField>);
    Register(65, Tagged<TTemperatureField>);
    Register(66, Tagged<TWindField>);

    // Sensors on platforms: the LS concentration sensor, the instrument tower and its profile.
    Register(24, Tagged<TLSConcentrationSensor>, Legacy<TLSConcentrationSensor>);
    Register(19, Tagged<TInstrumentTower>, Legacy<TInstrumentTower>);
    Register(68, Tagged<TProfile>);
}

void TObjectFactory::Register(uint8_t kind, TaggedCreator tagged, LegacyCreator legacy)
{
    const TKindInfo* info = FindKindInfo(kind);
    if (info == nullptr)
        return; // the production table holds only the kinds of the table
    // A creator is kept only if the table allows its format; otherwise an empty one takes its
    // place. A legacy creator passed for kind 59 would be dropped here. Registering a code again
    // replaces its earlier entry.
    Production[kind] = TCreators{info->Tagged ? std::move(tagged) : TaggedCreator{},
                                 info->Legacy ? std::move(legacy) : LegacyCreator{}};
}

void TObjectFactory::RegisterTestKind(uint8_t kind, TaggedCreator tagged, LegacyCreator legacy)
{
    // The table is not consulted, so codes it lacks, such as 23 or 200, work too, and both
    // creators are stored as given. One left empty is stored as well and then hides the production
    // creator for that format.
    TestKinds[kind] = TCreators{std::move(tagged), std::move(legacy)};
}

void TObjectFactory::RemoveTestKind(uint8_t kind)
{
    // Makes the production entry, if there is one, visible again. Removing a code that was not
    // registered does nothing.
    TestKinds.erase(kind);
}

bool TObjectFactory::CanCreateTagged(uint8_t kind) const
{
    // A test entry decides alone, even when its creator is empty; there is no falling back to
    // production for the missing format.
    if (auto test = TestKinds.find(kind); test != TestKinds.end())
        return static_cast<bool>(test->second.Tagged);
    auto found = Production.find(kind);
    // A code can be in the table and still give false here: kind 14 has a row but no registered
    // creator.
    return found != Production.end() && found->second.Tagged;
}

bool TObjectFactory::CanCreateLegacy(uint8_t kind) const
{
    if (auto test = TestKinds.find(kind); test != TestKinds.end())
        return static_cast<bool>(test->second.Legacy);
    auto found = Production.find(kind);
    // The entry may exist with only one of its creators set: kind 60 can be made from a tagged
    // stream but not from a legacy one.
    return found != Production.end() && found->second.Legacy;
}

TMapObject* TObjectFactory::CreateTagged(uint8_t kind, TProject* project, TProjectStream& stream) const
{
    // The creator is tested before the call because calling an empty std::function throws. For a
    // refused kind the result is null and nothing has been read from the stream.
    if (auto test = TestKinds.find(kind); test != TestKinds.end())
        return test->second.Tagged ? test->second.Tagged(project, stream) : nullptr;
    auto found = Production.find(kind);
    if (found == Production.end() || !found->second.Tagged)
        return nullptr;
    // Tagged allocates the object with new and the factory keeps no pointer to it, so it passes to
    // the caller.
    return found->second.Tagged(project, stream);
}

TMapObject* TObjectFactory::CreateLegacy(uint8_t kind, TProject* project, TLegacyStream& legacy) const
{
    // Follows the same order as CreateTagged, so a test kind behaves alike in both formats.
    if (auto test = TestKinds.find(kind); test != TestKinds.end())
        return test->second.Legacy ? test->second.Legacy(project, legacy) : nullptr;
    auto found = Production.find(kind);
    // On refusal the legacy stream stays where it was, with the object's own data still unread.
    if (found == Production.end() || !found->second.Legacy)
        return nullptr;
    return found->second.Legacy(project, legacy);
}

TMapObject* CreateObjectOfKind(TProject* project, TProjectStream& stream, uint8_t kind)
{
    TMapObject* object = TObjectFactory::Instance().CreateTagged(kind, project, stream);
    // Only a missing object is handled here. A constructor that meets bad data still yields an
    // object and has to clear the flag itself, so a result other than null does not prove that the
    // load succeeded.
    if (object == nullptr && project != nullptr)
        project->LoadOK = false;
    return object;
}

TMapObject* ReadLegacyObject(TProject* project, TLegacyStream& legacy)
{
    uint8_t kind = 0;
    // A failed read and an unknown kind both end in null, so the caller cannot tell them apart
    // from the result.
    if (!legacy.ReadByte(kind))
        return nullptr;
    // The kind byte has been consumed by now, so the constructor starts reading at the object's
    // first own byte.
    return TObjectFactory::Instance().CreateLegacy(kind, project, legacy);
}

bool ReadObjectEndMark(TLegacyStream& legacy)
{
    uint8_t mark = 0;
    // A failed read and a wrong byte are treated alike. The byte is consumed even when it does not
    // match, so the check cannot be repeated on the same mark.
    if (legacy.ReadByte(mark) && mark == 'V')
        return true;
    // The project comes from the stream, since this function has no project parameter; without
    // one, the return value is the only sign of failure.
    if (legacy.Project != nullptr)
        legacy.Project->LoadOK = false;
    return false;
}
