#pragma once
// The objects of every kind a tool places, spread over the map with room between them, the atmosphere and
// the model icons; and the point of the map where a person points at each: the middle of what it draws (a
// line's beam, a path's segment, a shape's inside, a symbol), for a sensor its glyph on its tower.
#include "atmosphere/TAtmosphere.h"
#include "mapobjects/RecordObjects.h"
#include "mapobjects/TMultiPointMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TInstrumentTower.h"
#include "sensors/TSensor.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vortisan::test {

// An object of every kind a tool places (a sensor on a tower of its own), eight to a row, 100 x 90 pixels
// apart from (40, 80) on, below the model icons; a tool that places none fails the test, named.
inline std::vector<TMapObject*> PlaceSpreadWithEveryTool(TProject& project)
{
    std::vector<TMapObject*> placed;
    int place = 0;
    for (const uint8_t code : DragPlacingTools()) {
        const TMapToolInfo* info = FindMapTool(code);
        const TPoint at{40 + (place % 8) * 100, 80 + (place / 8) * 90};
        ++place;
        TMapObject* object = PlaceByDrag(project, *info, code, at);
        EXPECT_NE(object, nullptr) << info->PaletteName;
        if (object != nullptr)
            placed.push_back(object);
    }
    return placed;
}

// The atmosphere and the icons of the models the project holds.
inline std::vector<TMapObject*> AtmosphereAndModels(const TProject& project)
{
    std::vector<TMapObject*> objects;
    if (project.Atmosphere != nullptr)
        objects.push_back(project.Atmosphere);
    for (TMapObject* object : MapObjectList().Items())
        if (object->Family == FamilyCode::Model && !object->IsDeletionPending())
            objects.push_back(object);
    return objects;
}

// The point halfway along a chain of segments (its first point when it has no length).
inline TPoint HalfwayAlong(const std::vector<TPoint>& chain)
{
    const auto length = [](TPoint a, TPoint b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); };
    double total = 0.0;
    for (std::size_t i = 1; i < chain.size(); ++i)
        total += length(chain[i - 1], chain[i]);
    double left = total / 2.0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const double step = length(chain[i - 1], chain[i]);
        if (step > 0.0 && left <= step) {
            const double t = left / step;
            return TPoint{static_cast<int>(std::lround(chain[i - 1].x + t * (chain[i].x - chain[i - 1].x))),
                          static_cast<int>(std::lround(chain[i - 1].y + t * (chain[i].y - chain[i - 1].y)))};
        }
        left -= step;
    }
    return chain.front();
}

// The middle of what the object draws: halfway along the line or path it draws (a beam, a chain, a
// polyline), else the pixel of its drawing (alone, on a clear map) nearest to the middle of all it draws;
// (-1, -1) when it draws nothing.
inline TPoint MiddleOfDrawing(const TProject& project, TMapObject& object)
{
    if (const auto* lined = dynamic_cast<const TMultiPointMapObject*>(&object))
        if (const std::vector<TPoint> line = lined->DrawnLine(); !line.empty())
            return HalfwayAlong(line);
    QImage alone(project.MapWidth, project.MapHeight, QImage::Format_ARGB32);
    alone.fill(Qt::transparent);
    {
        QPainter painter(&alone);
        object.Draw(&painter);
    }
    std::vector<TPoint> drawn;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if (qAlpha(alone.pixel(x, y)) != 0) {
                drawn.push_back(TPoint{x, y});
                sumX += x;
                sumY += y;
            }
    if (drawn.empty())
        return TPoint{-1, -1};
    const double cx = sumX / static_cast<double>(drawn.size());
    const double cy = sumY / static_cast<double>(drawn.size());
    const auto distance = [cx, cy](TPoint p) { return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy); };
    return *std::min_element(drawn.begin(), drawn.end(),
                             [&](TPoint a, TPoint b) { return distance(a) < distance(b); });
}

// The carrier a sensor stands on; null for any other object.
inline TMapObject* CarrierOf(TMapObject& object)
{
    const auto* sensor = dynamic_cast<const TSensor*>(&object);
    return sensor != nullptr && sensor->GetPlatform() != nullptr ? sensor->GetPlatform()->GetCarrier() : nullptr;
}

// Where a person points at the object: a sensor at the glyph of its kind on its tower (the tower's middle
// where its kind has no glyph), anything else at the middle of what it draws.
inline TPoint PointingAt(const TProject& project, TMapObject& object)
{
    TMapObject* carrier = CarrierOf(object);
    if (carrier == nullptr)
        return MiddleOfDrawing(project, object);
    const auto& kinds = TInstrumentTower::SlotKinds;
    const auto slot = std::find(kinds.begin(), kinds.end(), dynamic_cast<const TSensor&>(object).SensorKind);
    auto* tower = dynamic_cast<TInstrumentTower*>(carrier);
    if (tower == nullptr || slot == kinds.end())
        return MiddleOfDrawing(project, *carrier);
    const TRect& glyph = tower->GlyphRects[static_cast<std::size_t>(slot - kinds.begin())];
    return TPoint{(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2};
}

} // namespace vortisan::test
