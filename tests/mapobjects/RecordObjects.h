#pragma once
// The objects of the registered kinds, each made as the program makes it: a point sensor through its
// record's maker on a platform, a kind a tool places at the press point through that tool's placer. The
// tests that go through "every" kind take their kinds from here, so that a new kind is checked without
// anyone listing it.
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vortisan::test {

// The records of the sensor kinds whose sensors the program makes (a tool places them on a carrier or
// "Add Sensor" offers them), by sensor index.
inline std::vector<const TKindRecord*> MadeSensorRecords()
{
    std::vector<const TKindRecord*> records;
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->IsSensorKind() && record->Sensor.Make)
            records.push_back(record);
    std::sort(records.begin(), records.end(),
              [](const TKindRecord* a, const TKindRecord* b) { return a->Sensor.Index < b->Sensor.Index; });
    return records;
}

// A sensor of the record's kind on the platform, made by the record's maker.
inline TSensor* MakeSensorOf(const TKindRecord& record, TProject* project, TSensorPlatformInterface* platform,
                             uint8_t mode = 0)
{
    return dynamic_cast<TSensor*>(record.Sensor.Make(project, platform, mode));
}

// The records whose kind a tool places at the press point (all of them, or those of one family).
inline std::vector<const TKindRecord*> RecordsPlacedAtPress(int family = -1)
{
    std::vector<const TKindRecord*> records;
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if ((family < 0 || record->Family == family) && !record->Tools.empty() &&
            record->Tools.front().How == TPlacingKind::AtPress)
            records.push_back(record);
    return records;
}

// An object of the record's kind placed by its first tool at a point, as a press with the tool places it.
inline TMapObject* PlaceAtPress(const TKindRecord& record, TProject* project, TPoint at)
{
    TPlacement placement;
    placement.Project = project;
    placement.Tool = static_cast<uint8_t>(record.Tools.front().Tool);
    placement.First = at;
    placement.Second = at;
    return record.Tools.front().Place(placement);
}

// An object placed by a tool as a drag from `at` to 40 x 35 pixels beyond it places it (a free-hand or
// clicked shape through a third corner, a sensor on a tower of its own); null when the tool placed none.
inline TMapObject* PlaceByDrag(TProject& project, const TMapToolInfo& info, uint8_t tool, TPoint at)
{
    const TPoint to{at.x + 40, at.y + 35};
    TPlacement placement;
    placement.Project = &project;
    placement.First = at;
    placement.Second = to;
    if (info.Placing == TPlacingKind::FreeHand || info.Placing == TPlacingKind::Clicks)
        placement.Points = {at, to, TPoint{at.x, to.y}};
    placement.LineWidth = 1;
    if (info.Placing == TPlacingKind::Sensor) {
        TPlacement tower = placement;
        tower.Tool = ToolCode(TMapTool::InstrumentTower);
        placement.Carrier = TKindRegistry::Instance().Place(tower);
    }
    placement.Tool = tool;
    return TKindRegistry::Instance().Place(placement);
}

// The tools that PlaceByDrag places with: every available tool that places a kind, but those that import
// a file.
inline std::vector<uint8_t> DragPlacingTools()
{
    std::vector<uint8_t> tools;
    for (int code = 1; code < 256; ++code) {
        const TMapToolInfo* info = FindMapTool(static_cast<uint8_t>(code));
        if (info != nullptr && info->Placing != TPlacingKind::None && info->Placing != TPlacingKind::Import &&
            info->Kind != TKind::ImportedImage && IsMapToolAvailable(static_cast<uint8_t>(code)))
            tools.push_back(static_cast<uint8_t>(code));
    }
    return tools;
}

// One object placed by every tool of DragPlacingTools, ten to a row across the map (a sensor on a tower of
// its own); a tool that places none fails the test, named.
inline void PlaceWithEveryDragTool(TProject& project)
{
    int place = 0;
    for (const uint8_t code : DragPlacingTools()) {
        const TMapToolInfo* info = FindMapTool(code);
        const TPoint at{20 + (place % 10) * 60, 20 + (place / 10) * 55};
        ++place;
        ASSERT_NE(PlaceByDrag(project, *info, code, at), nullptr) << info->PaletteName;
    }
}

// The sensors that no tool places (a scalar flux and a stability sensor), on a tower of their own at `at`.
inline void PlaceSensorsNoToolPlaces(TProject& project, TPoint at)
{
    auto* tower = new TInstrumentTower(&project, at);
    for (const uint8_t sensor : {SensorKindIndex::ScalarFlux, SensorKindIndex::Stability})
        CreateSensorOfKind(sensor, tower->GetPlatform(), 0);
}

// A rectangle in each colour class, an area source and a surface, each of a colour of its own; the project
// draws sources again afterwards.
inline void DrawShapesOfBothColourClasses(TProject& project)
{
    int colour = 1;
    for (const uint8_t colourClass : {ColorClass::Source, ColorClass::Surface}) {
        project.SetDrawingColor(project.GetDrawingColor(colour));
        project.ColorMode = colourClass;
        new TRectangle(&project, nullptr, 160 + colour * 40, 420, 40 + colour * 40, 340);
        colour += 4;
    }
    project.ColorMode = ColorClass::Source;
}

// An object of every kind a tool places (a sensor on a tower of its own, spread over the map), the
// sensors no tool places, and an area source and a surface.
inline void PlaceObjectsOfEveryTool(TProject& project)
{
    ASSERT_NO_FATAL_FAILURE(PlaceWithEveryDragTool(project));
    PlaceSensorsNoToolPlaces(project, TPoint{600, 100});
    DrawShapesOfBothColourClasses(project);
}

} // namespace vortisan::test
