/*
 * Gives the general anemometer its concrete identity, registers it with the project and adds its
 * own speed check, old-file handling and summary lines. New, copied and loaded sensors take
 * separate constructors, but each ends up registered in the project. For old files,
 * FinishLegacyRead completes the record after the constructor, and FinishLoading settles the name
 * later.
 */
#include "sensors/TStandardAnemometer.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"

#include <cmath>

namespace {

std::string FormatAngle(double value)
{
    return FormatByPattern(value, "0.0####");
}

} // namespace

void TStandardAnemometer::SetIdentity()
{
    Kind = KindCode(TKind::StandardAnemometer);
    SensorKind = SensorKindIndex::StandardAnemometer;
    BaseName = "Anemometer";
}

TStandardAnemometer::TStandardAnemometer(TProject* project, TSensorPlatformInterface* platform, uint8_t mode)
    : TAnemometer(project, platform, mode)
{
    // Must come before the naming below, which builds the unique name from BaseName.
    SetIdentity();
    GivenModeAllowed = true;
    GivenMode = mode;
    Name = UniqueObjectName(BaseName);
    AddToProject(true);
    const TAnemometerDefaults& defaults = Session().Program.Defaults.Anemometer;
    SetUpNew(defaults.HeightUnits, defaults.Height);
}

TStandardAnemometer::TStandardAnemometer(const TStandardAnemometer& source) : TAnemometer(source)
{
    // The copy gets a name of its own instead of sharing the source's.
    Name = UniqueObjectName(BaseName);
    AddToProject(false);
}

TStandardAnemometer::TStandardAnemometer(TProject* project, TLegacyStream& legacy) : TAnemometer(project, legacy)
{
    SetIdentity();
    Deletable = true;
    GivenModeAllowed = true;
    AddLoadedToProject();
}

TStandardAnemometer::TStandardAnemometer(TProject* project, TProjectStream& stream) : TAnemometer(project, stream)
{
    SetIdentity();
    // Selects this class's key block after the base has read its own. No fields are stored in it,
    // and Write does the same.
    stream.SetClassID(TStandardAnemometer::ClassID);
    AddLoadedToProject();
}

TMapObject* TStandardAnemometer::Clone() const
{
    return new TStandardAnemometer(*this);
}

void TStandardAnemometer::Write(TProjectStream& stream) const
{
    TAnemometer::Write(stream);
    stream.SetClassID(TStandardAnemometer::ClassID);
}

void TStandardAnemometer::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TAnemometer::FinishLegacyRead(legacy, version);
    if (version >= 30) {
        legacy.ReadByte(FrictionVelocityMode);
        legacy.ReadDouble(FrictionVelocity);
        // A missing end mark does not stop the read; it only marks the project's load as failed.
        // Files before version 30 are not checked for a mark here.
        if (!ReadObjectEndMark(legacy) && Project != nullptr)
            Project->LoadOK = false;
    } else {
        FrictionVelocityMode = 0;
        FrictionVelocity = 0.0;
    }
    // Legacy records supply no direction offset here, so it starts at zero in unit 0. The true
    // direction is recomputed last because it has to reflect that offset.
    DirectionUnits = OffsetUnits = 0;
    DirectionOffset = 0.0;
    RecomputeTrueDirection();
}

void TStandardAnemometer::OnResetRequest()
{
    TAnemometer::OnResetRequest();
    const TMOSurfaceLayerModel* model = GetSurfaceLayerModel();
    const TGroundSurface* surface = Project != nullptr ? Project->MapSurface : nullptr;
    // The error is set or cleared on each reset. It needs mode 0, a model, a surface and a sensor
    // height above the surface's Zo; otherwise it is cleared, whatever the speed. Speeds equal to
    // either limit are accepted.
    SetErrorCode(SpeedError,
                 GivenMode == 0 && model != nullptr && surface != nullptr && GetHeight() > surface->Zo &&
                     (WindSpeed < LowestSpeed || WindSpeed > HighestSpeed));
}

void TStandardAnemometer::FinishLoading()
{
    if (Name == "Main Anemometer") {
        // The old name is emptied first, so it plays no part in the search for a unique one. The
        // base class then finishes loading with the new name in place.
        Name.clear();
        SetName(UniqueObjectName(BaseName));
    }
    TAnemometer::FinishLoading();
}

void TStandardAnemometer::WriteSummary(TStringList& list) const
{
    TAnemometer::WriteSummary(list);
    // An offset of 0.0001 or less in magnitude counts as none, and then neither the offset nor the
    // true direction is listed. Negative offsets count by their size.
    if (!(std::fabs(DirectionOffset) > 0.0001))
        return;
    list.Add(IndentText + "Direction offset angle (" + GetAngleUnitName(OffsetUnits) +
                 "): " + FormatAngle(GetOffsetInUnits()) + "  (given)",
             0);
    const std::string start = IndentText + "True wind direction (" + GetAngleUnitName(DirectionUnits) + "): ";
    // The direction is formatted only when its channel is valid; otherwise the missing-value text
    // takes its place. Mode 0 labels it as given, other modes as calculated.
    if (IsValidChannel(DirectionChannel))
        list.Add(start + FormatAngle(GetTrueDirectionInUnits()) + (GivenMode == 0 ? "  (given)" : "  (calculated)"), 1);
    else
        list.Add(start + MissingValueText, 0);
}
