/*
 * Supplies the symbol, list name, summary text and measure-panel updates for sensors that work
 * along a path. The symbol and its mask come from one routine, so their outlines agree, and both
 * are built on first use and then reused. The text functions read the state of the platform and
 * its sensors at each call and keep nothing, so callers ask again after a change.
 */
#include "platforms/PathSensorParts.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapObject.h"
#include "platform/ShellView.h"
#include "platforms/TLinearPlatform.h"
#include "project/TProject.h"
#include "project/TTracerSpecies.h"
#include "sensors/TConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"

#include <QPainter>

namespace {

constexpr int SymbolSize = 13;

// A small transmitter: a box with a lens, and a beam leaving it to the right.
QImage MakeSymbol(bool mask)
{
    QImage image(SymbolSize, SymbolSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QColor body = mask ? QColor(0, 0, 0) : QColor(64, 64, 64);
    const QColor beam = mask ? QColor(0, 0, 0) : Red;
    // The pixels set below reach x = 11 and y = 9, so SymbolSize must stay at 12 or more for them
    // to fall inside the image.
    for (int y = 3; y <= 9; ++y)
        for (int x = 1; x <= 7; ++x)
            image.setPixelColor(x, y, body);
    for (int y = 5; y <= 7; ++y)
        image.setPixelColor(8, y, mask ? body : QColor(255, 255, 0));
    for (int x = 9; x <= 11; ++x)
        image.setPixelColor(x, 6, beam);
    image.setPixelColor(10, 4, beam);
    image.setPixelColor(10, 8, beam);
    return image;
}

} // namespace

const QImage& LaserMask()
{
    static const QImage image = MakeSymbol(true);
    return image;
}

const QImage& LaserSymbol()
{
    static const QImage image = MakeSymbol(false);
    return image;
}

void DrawLaserSymbol(QPainter* canvas, int x, int y)
{
    if (canvas != nullptr)
        canvas->drawImage(x, y, LaserSymbol());
}

void DrawPathEnds(QPainter* canvas, TPoint start, TPoint end)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    TFont font;
    font.Size = 8;
    font.Color = Red;
    draw.SetFont(font);
    draw.SetBrushClear();
    draw.TextOut(start.x + 8, start.y + 8, "start");
    draw.TextOut(end.x + 8, end.y + 8, "end");
}

std::string PathSensorListName(const std::string& name, const TSensorPlatform* platform)
{
    const TSensor* first = platform != nullptr ? platform->GetSensor(0) : nullptr;
    // The cast gives null for a null pointer as well as for another sensor type, so a missing
    // platform, an empty one and a different first sensor all end in the plain name.
    const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(first);
    if (sensor == nullptr)
        return name;
    std::string text = name + " (";
    for (int species = 0; species < TracerCount; ++species)
        if (sensor->MeasuresSpecies(species))
            text += TracerNames()[static_cast<std::size_t>(species)] + ", ";
    // The loop leaves a separator after the last gas: "Path (CH4, CO2, " loses its space, then its
    // comma, and closes as "Path (CH4, CO2)". With no gas measured nothing is stripped and the
    // result is "Path ()".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!text.empty() && text.back() == ',')
        text.pop_back();
    return text + ")";
}

void WritePathSensorHeading(const TMapObject& sensor, TStringList& list)
{
    list.Add(" " + sensor.Name + ": ", HeadingLineTag);
}

void WritePathSensorSummary(const TMapObject& object, const TSensorPlatform* platform, TStringList& list,
                            bool countLines)
{
    WritePathSensorHeading(object, list);
    if (!object.Enabled) {
        list.Add(" Not enabled", 3);
        return;
    }
    if (platform == nullptr)
        return;
    // Without count lines the platform writes its summary whatever sensors it has; with them, it
    // writes only if at least one is enabled, and otherwise a line tells an empty platform from
    // one whose sensors are all disabled.
    if (!countLines) {
        platform->WriteSummary(list);
        return;
    }
    if (platform->GetSensorCount() == 0)
        list.Add("     No sensors attached", 0);
    else if (platform->EnabledSensorCount > 0)
        platform->WriteSummary(list);
    else
        list.Add("     No enabled sensors attached", 0);
}

void ShowLengthMeasurement(TMapObject& object, std::optional<double> length)
{
    const TProject* project = object.GetProject();
    const bool show = object.Selected && project != nullptr && project->GetSelectionCount() == 1 &&
        object.PointerToolOn();
    // Called with false as well, so that the panel also hears when the object stops being the sole
    // selection or the pointer tool is left.
    CurrentShellView().ShowMeasurement(&object, show);
    if (show && length)
        CurrentShellView().SetMeasureValue(TMeasureField::PathLength, *length);
}

void ShowPathMeasurement(TMapObject& object, const TLinearPlatform* platform)
{
    // A null platform still passes through, without a length, so the panel's visibility is updated
    // all the same.
    ShowLengthMeasurement(object, platform != nullptr ? std::optional(platform->GetPathLengthInUnits()) : std::nullopt);
}
