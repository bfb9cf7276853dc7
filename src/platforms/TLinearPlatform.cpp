/*
 * Holds what path platforms share: the path settings, equally weighted path points, names borrowed
 * from the carrier, map conversions and the handling of changes. Derived classes supply the
 * locations and the real path length; the results here are built from those. Setters announce a
 * change only when the value really differs. The read-only notice keeps a flag that is cleared
 * when a run is initialised.
 */
#include "platforms/TLinearPlatform.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "platforms/PathSensorParts.h"
#include "project/TProject.h"
#include "project/TSimulationLog.h"
#include "sensors/TSensor.h"

TLinearPlatform::TLinearPlatform(TProject* project, TMapObject* carrier) : T1DPlatform(project, carrier)
{
    PlatformKind = PlatformLayout::Linear;
    GivenModeAllowed = true;
}

TLinearPlatform::TLinearPlatform(TProject* project, TLegacyStream& legacy) : T1DPlatform(project, legacy)
{
    // The unit for legacy projects unless a derived constructor reads another one afterwards, as
    // the line platform does.
    LengthUnit = 2;
}

TLinearPlatform::TLinearPlatform(TProject* project, TProjectStream& stream) : T1DPlatform(project, stream)
{}

TLinearPlatform::~TLinearPlatform() = default;

void TLinearPlatform::SetPathOption(uint8_t on)
{
    // Setting the same value again announces nothing, so dependants are not disturbed needlessly.
    if (on != IsPath) {
        IsPath = on;
        MarkChanged(PathSettingsChanged, true);
    }
}

void TLinearPlatform::SetTwoWayPath(uint8_t on)
{
    if (on != TwoWayPath) {
        TwoWayPath = on;
        MarkChanged(PathSettingsChanged, true);
    }
}

void TLinearPlatform::SetLengthUnits(uint8_t units)
{
    // The unit is an index into the table of names; one beyond its end is ignored and the old unit
    // stays.
    if (units != LengthUnit && units < PathLengthUnitNames.size()) {
        LengthUnit = units;
        MarkChanged(PathSettingsChanged, true);
    }
}

double TLinearPlatform::GetPathLength() const
{
    // A class with a real path must override this; otherwise the length in units is zero too.
    return 0.0;
}

double TLinearPlatform::LengthUnitFactorOf() const
{
    return LengthUnitFactor(UnitName(PathLengthUnitNames, LengthUnit));
}

double TLinearPlatform::GetPathLengthInUnits() const
{
    return GetPathLength() / LengthUnitFactorOf();
}

std::string TLinearPlatform::GetPathLengthUnitName() const
{
    return std::string(UnitName(PathLengthUnitNames, LengthUnit));
}

std::vector<TPathPoint> TLinearPlatform::GetPathPoints() const
{
    // The locations are spread evenly (equal pieces of a line, even steps along a path, one per intake),
    // so each carries the same share.
    std::vector<TPathPoint> points;
    points.reserve(Locations.size());
    for (const auto& location : Locations)
        points.push_back(TPathPoint{location->x, location->y, location->z, 0.0});
    WeighEqually(points);
    return points;
}

// The platform shows itself under its carrier's name; without a carrier the name is empty, not its
// own.
std::string TLinearPlatform::GetDisplayName() const
{
    return Carrier != nullptr ? Carrier->GetDisplayName() : std::string();
}

std::string TLinearPlatform::GetQualifiedName() const
{
    return Carrier != nullptr ? Carrier->GetQualifiedName() : std::string();
}

std::string TLinearPlatform::GetListName() const
{
    return Carrier != nullptr ? Carrier->GetListName() : std::string();
}

double TLinearPlatform::MetresPerPixel() const
{
    // Without a map grid one pixel counts as one metre, in keeping with the "m" of MapUnitName and
    // with the conversions below, which then return their input unchanged.
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
}

std::string TLinearPlatform::MapUnitName() const
{
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->GetUnitName() : std::string("m");
}

TDoublePoint TLinearPlatform::PixelsToMap(TDoublePoint pixels) const
{
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->PixelToMap(pixels) : pixels;
}

TDoublePoint TLinearPlatform::MapToPixels(TDoublePoint map) const
{
    return Project != nullptr && Project->MapGrid != nullptr ? Project->MapGrid->MapToPixel(map.x, map.y) : map;
}

void TLinearPlatform::RefuseReadOnlyWrite()
{
    const bool unattended = CurrentShellView().BatchMode();
    // In batch mode the first refused write shows the message and sets the flag, and later ones
    // return here. With a person present the flag stays false, so each refusal is shown.
    if (unattended && ReadOnlyReported)
        return;
    ReadOnlyReported = unattended;
    CurrentPrompter().MessageBox("Attempt to write data to read-only channel.", ErrorCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
}

void TLinearPlatform::PathPlatformObjectChanged(TMapObject* sender, uint8_t code)
{
    // The null test keeps a missing sender from matching a missing carrier.
    if (sender != nullptr && sender == Carrier) {
        TSensorPlatform::ObjectChanged(sender, code);
        // Whoever listens to the platform must hear of the rename too, since its shown name is the
        // carrier's.
        if (code == ChangeCode::Renamed)
            MarkChanged(ChangeCode::Renamed, true);
        return;
    }
    const auto* sensor = dynamic_cast<const TSensor*>(sender);
    if (sensor == nullptr) {
        // Calling the map object's version directly skips the sensor platform's reaction, here and
        // for the remaining sensor changes below.
        TMapObject::ObjectChanged(sender, code);
        if (code == TMapGrid::UnitChanged && Project != nullptr && sender == Project->MapGrid)
            UpdateChannelLabels();
        return;
    }
    if (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::GivenModeSwitched)
        TSensorPlatform::ObjectChanged(sender, code);
    else
        TMapObject::ObjectChanged(sender, code);
}

void TLinearPlatform::OnRunEvent(int event, int argument)
{
    // Cleared before the base handles the event, so a refused write in the new run is reported
    // again.
    if (event == RunEvent::Initialised)
        ReadOnlyReported = false;
    T1DPlatform::OnRunEvent(event, argument);
}

void TLinearPlatform::AppendStatusReport(TStringList& list, bool force) const
{
    // The base writes the report when there is no carrier to name, when the bus has no channels,
    // or when nothing has changed and the report is not forced.
    if (Carrier == nullptr || DataBus->Count() == 0 || !(force || !ChangeCodes.Empty())) {
        T1DPlatform::AppendStatusReport(list, force);
        return;
    }
    list.Add(BlankText);
    WritePathSensorHeading(*Carrier, list);
    // Virtual, so the derived platform's own lines appear under the carrier's heading.
    WriteSummary(list);
    // A disabled platform lists no errors, even if some are counted.
    if (Enabled && ErrorCount > 0) {
        list.Add(BlankText);
        AppendErrorMessages(list);
    }
}
