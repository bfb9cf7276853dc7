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
#include "shapes/TEllipse.h"
#include "shapes/TPolyLine.h"
#include "shapes/TPolygon.h"
#include "shapes/TRectangle.h"

void TPlacingFactory::RegisterProductionPlacers()
{
    // Point sources, with given or unknown rates by the output mode.
    Register(MapToolCode::PointSource,
             [](const TPlacement& p) { return new TPointSource(p.Project, p.First, p.OutputMode); });

    Register(MapToolCode::LocationLabel, [](const TPlacement& p) { return new TLocationLabel(p.Project, p.First); });
    Register(MapToolCode::TextBox, [](const TPlacement& p) { return new TTextBox(p.Project, p.First); });

    // Drawn shapes: boxes from the two corners, polygons and polylines from the points of the input,
    // and polygons imported from a coordinate file.
    const auto rectangle = [](const TPlacement& p) -> TMapObject* {
        return new TRectangle(p.Project, nullptr, p.Second.x, p.Second.y, p.First.x, p.First.y);
    };
    const auto ellipse = [](const TPlacement& p) -> TMapObject* {
        return new TEllipse(p.Project, nullptr, p.Second.x, p.Second.y, p.First.x, p.First.y);
    };
    const auto polygon = [](const TPlacement& p) -> TMapObject* {
        return p.Points.empty() ? nullptr : new TPolygon(p.Project, p.Points, nullptr);
    };
    const auto polyline = [](const TPlacement& p) -> TMapObject* {
        return p.Points.empty() ? nullptr : new TPolyLine(p.Project, p.Points, nullptr, p.LineWidth);
    };
    Register(MapToolCode::Rectangle, rectangle);
    Register(MapToolCode::Square, rectangle);
    Register(MapToolCode::Ellipse, ellipse);
    Register(MapToolCode::Circle, ellipse);
    Register(MapToolCode::Polygon, polygon);
    Register(MapToolCode::FreeShape, polygon);
    Register(MapToolCode::PolyLine, polyline);
    Register(MapToolCode::FreeLine, polyline);
    Register(MapToolCode::ImportedPolygon, [](const TPlacement& p) -> TMapObject* {
        TPolygon::ImportFromFile(p.Project);
        return nullptr;
    });
}
