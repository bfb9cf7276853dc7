/*
 * Builds, copies, loads and saves a thermometer, and hands a loaded reading on to the atmosphere.
 * Each constructor ends by adding the object to the project, after the name or the stored fields
 * are in place. FinishLoading then renames the loaded object and sets the screen and ground
 * temperatures from its reading before the base class finishes.
 */
#include "sensors/TThermometer.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TTemperatureField.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

namespace {

// The class's number, written with every object of the class and set by every one read.
int32_t& ThermometerCopies()
{
    // The number lives in the session project's state, so all thermometers read and write one
    // value.
    return Session().Project.KindStates.Of<TKindNumber<TThermometer>>().Value;
}

std::string TrimmedBase()
{
    return "Thermometer";
}

} // namespace

TThermometer::TThermometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TTemperatureSensor(project, platform, mode)
{
    Kind = KindCode(TKind::Thermometer);
    SensorKind = SensorKindIndex::Thermometer;
    BaseName = TrimmedBase();
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
}

TThermometer::TThermometer(const TThermometer& source) : TTemperatureSensor(source)
{
    ++ThermometerCopies();
    Name = UniqueObjectName(BaseName);
    AddToProject(false);
}

TThermometer::TThermometer(TProject* project, TLegacyStream& legacy) : TTemperatureSensor(project, legacy)
{
    legacy.ReadInt32(ThermometerCopies());
    Deletable = true;
    GivenModeAllowed = true;
    AddLoadedToProject();
}

TThermometer::TThermometer(TProject* project, TProjectStream& stream) : TTemperatureSensor(project, stream)
{
    // The base constructor has already read from this stream, so the class block must be selected
    // before key 0 is looked up. Write uses the same block and key.
    stream.SetClassID(TThermometer::ClassID);
    stream.ReadInt32(0, ThermometerCopies());
    AddLoadedToProject();
}

void TThermometer::Write(TProjectStream& stream) const
{
    TTemperatureSensor::Write(stream);
    stream.SetClassID(TThermometer::ClassID);
    stream.WriteInt32(0, ThermometerCopies());
}

TMapObject* TThermometer::Clone() const
{
    return new TThermometer(*this);
}

void TThermometer::FinishLoading()
{
    // Old files named their thermometers freely: they take the name base and the first free number.
    Name.clear();
    SetName(UniqueObjectName(TrimmedBase()));
    if (TTemperatureField* field = GetTemperatureField())
        field->SetScreenTemperature(Temperature);
    // The ground temperature is worked out from the reading and the sensor's height. Without a map
    // surface or a surface layer model it is left as it was.
    if (Project != nullptr && Project->MapSurface != nullptr)
        if (const TMOSurfaceLayerModel* model = GetSurfaceLayerModel())
            Project->MapSurface->SetTemperature(model->SurfaceTemperatureFrom(Temperature, GetHeight()));
    TTemperatureSensor::FinishLoading();
}
