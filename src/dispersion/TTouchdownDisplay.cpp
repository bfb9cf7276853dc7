/*
 * Paints single touchdowns over the map. Show tests the point against the map's bounds and a byte
 * mask of the visible objects, gives an accepted one to the project to keep, and sets one pixel;
 * Flush then repaints once for however many were drawn. The mask is built at the first Show and
 * not again, so an instance suits one run.
 */
#include "dispersion/TTouchdownDisplay.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/Units.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

#include <QRegion>

#include <algorithm>

TTouchdownDisplay::TTouchdownDisplay(TProject& project) : Project(project) {}

bool TTouchdownDisplay::Wanted() const
{
    return CurrentShellView().IsMenuItemChecked("VTDMI");
}

void TTouchdownDisplay::BuildCoveredMask()
{
    MaskBuilt = true;
    Width = std::max(Project.MapWidth, 0);
    Height = std::max(Project.MapHeight, 0);
    Covered.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0);
    QRegion covered;
    for (const TMapObject* object : MapObjectList().Items())
        if (object->InClipRegion && object->Visible && !object->BeingDestroyed)
            covered += object->CreateRegion();
    const QRect map(0, 0, Width, Height);
    for (const QRect& r : covered) {
        // A rectangle wholly off the map intersects to an empty one, with top 0 and bottom -1, so
        // the row loop does not run.
        const QRect inside = r.intersected(map);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::fill_n(Covered.begin() + static_cast<std::ptrdiff_t>(y) * Width + inside.left(), inside.width(),
                        uint8_t{1});
    }
}

void TTouchdownDisplay::Show(int px, int py, bool received)
{
    if (!MaskBuilt)
        BuildCoveredMask();
    // The bounds come first because they keep the mask index in range: on a map 100 wide, pixel
    // (5, 2) reads entry 205.
    if (px < 0 || py < 0 || px >= Width || py >= Height ||
        Covered[static_cast<std::size_t>(py) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(px)] != 0)
        return;
    const QRgb color = received ? ReceivedColor : OtherColor;
    // Kept for the redraws that follow: the map shows the step's touchdowns until the next one.
    Project.KeepTouchdownMark(px, py, color);
    const double zoom = Project.Zoom;
    if (zoom >= 0.999 && zoom <= 1.001) {
        QImage& bitmap = Project.PaintedMap();
        if (px < bitmap.width() && py < bitmap.height())
            bitmap.setPixel(px, py, color);
        Project.ShowWindowPixel(px, py, color);
    } else {
        // The bitmap holds the map unzoomed: the zoomed point belongs to the window alone.
        Project.ShowWindowPixel(RoundHalfAway(px * zoom), RoundHalfAway(py * zoom), color);
    }
    Drawn = true;
}

void TTouchdownDisplay::Flush()
{
    if (!Drawn)
        return;
    Drawn = false;
    Project.PaintToScreen();
}
