// The production table of the placing factory: one line per placing tool whose class is built. A tool
// whose class has no line here stays unavailable (its button and menu item disabled). The placement
// gives the project, the two points (the press point first), the points of a free-hand or point input,
// the creation flag, the line width, the output mode, the imported image's file and, for sensors, the
// carrier whose sensor platform takes the sensor. Two-point objects take First and Second; objects
// placed at the press point take First.
//
//     Register(MapToolCode::Rectangle,
//              [](const TPlacement& p) { return new TRectangle(p.Project, p.First, p.Second, p.Flag); });
#include "project/TMapTools.h"

#include "dispersion/TPointSource.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TTextBox.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

void TPlacingFactory::RegisterProductionPlacers()
{
    // Point sources, with given or unknown rates by the output mode.
    Register(MapToolCode::PointSource,
             [](const TPlacement& p) { return new TPointSource(p.Project, p.First, p.OutputMode); });

    Register(MapToolCode::LocationLabel, [](const TPlacement& p) { return new TLocationLabel(p.Project, p.First); });
    Register(MapToolCode::TextBox, [](const TPlacement& p) { return new TTextBox(p.Project, p.First); });

    // Sensors on platforms: the instrument tower, and the concentration sensor on the carrier's platform.
    Register(MapToolCode::InstrumentTower, [](const TPlacement& p) { return new TInstrumentTower(p.Project, p.First); });
    Register(SensorToolCode::Concentration, [](const TPlacement& p) -> TMapObject* {
        const auto* carrier = dynamic_cast<const TInstrumentPlatform*>(p.Carrier);
        return carrier != nullptr ? CreateSensorForTool(p.Tool, carrier->GetPlatform(), p.OutputMode) : nullptr;
    });
}
