/*
 * Derives a square icon from the area's geometry and keeps its corners and region cached.
 * Construction and rebuilding follow one chain: outline, base region, icon corners and region,
 * then the screen position taken from those corners. HitTest and IntersectsRect read the cached
 * region, so a new icon size or placement reaches them only once BuildRegion has run again.
 */
#include "platforms/TIcon2DMapObject.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"

#include <QPolygon>

#include <algorithm>

TIcon2DMapObject::TIcon2DMapObject(TProject* project, int x2, int y2, int x1, int y1)
    : T2DMapObject(project, x2, y2, x1, y1)
{
    MinimumSide = MinimumExtent;
    // The reference sizes take the raised value too: an area of 10 by 50 becomes 32 by 50 in both
    // pairs.
    AreaWidth = ReferenceWidth = std::max(AreaWidth, MinimumExtent);
    AreaHeight = ReferenceHeight = std::max(AreaHeight, MinimumExtent);
    ComputeOutline();
    // Inside a constructor this virtual call stops at this class, so an override further down does
    // not run here.
    BuildRegion();
}

TIcon2DMapObject::TIcon2DMapObject(const TIcon2DMapObject& source) : T2DMapObject(source), IconSize(source.IconSize)
{
    ComputeOutline();
    BuildRegion();
}

TIcon2DMapObject::TIcon2DMapObject(TProject* project, TLegacyStream& legacy) : T2DMapObject(project, legacy)
{
    legacy.ReadInt32(IconSize);
    ComputeOutline();
    BuildRegion();
}

TIcon2DMapObject::TIcon2DMapObject(TProject* project, TProjectStream& stream) : T2DMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TIcon2DMapObject);
    // Files without the size get the size of a new object rather than none.
    stream.ReadInt32Default(0, IconSize, NewIconSize);
    ComputeOutline();
    BuildRegion();
}

TIcon2DMapObject::~TIcon2DMapObject() = default;

void TIcon2DMapObject::Write(TProjectStream& stream) const
{
    T2DMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TIcon2DMapObject);
    stream.WriteInt32(0, IconSize);
}

std::array<TPoint, 4> TIcon2DMapObject::IconSquare(int inset) const
{
    const double w = AreaWidth;
    const double h = AreaHeight;
    const double s = IconSize;
    // For a 100 by 80 area and a 32 icon, inset 6 gives local corners (94, 74), (74, 74), (74, 54)
    // and (94, 54), a side of 20.
    return {LocalToMapPoint(w - inset, h - inset), LocalToMapPoint(w - s + inset, h - inset),
            LocalToMapPoint(w - s + inset, h - s + inset), LocalToMapPoint(w - inset, h - s + inset)};
}

void TIcon2DMapObject::BuildIcon()
{
    IconCorners = IconSquare(0);
    // Taking this corner from the outline makes icon and area meet on the same point, whatever
    // rounding the conversion does.
    IconCorners[0] = GetOutlinePoint(4);
    QPolygon polygon;
    for (const TPoint& p : IconCorners)
        polygon << QPoint(p.x, p.y);
    IconRegion = QRegion(polygon, Qt::WindingFill);
}

void TIcon2DMapObject::BuildRegion()
{
    T2DMapObject::BuildRegion();
    BuildIcon();
    UpdateScreenPosition();
}

void TIcon2DMapObject::UpdateScreenPosition()
{
    ScreenPosition = TPoint{(IconCorners[0].x + IconCorners[2].x) / 2, (IconCorners[0].y + IconCorners[2].y) / 2};
}

bool TIcon2DMapObject::HitTest(int x, int y) const
{
    if (Selected)
        return T2DMapObject::HitTest(x, y);
    if (!Visible)
        return false;
    if (IconRegion.contains(QPoint(x, y)))
        return true;
    // Off the icon, an unselected object can still be hit at a pick point, but only with these two
    // tools.
    const uint8_t tool = CurrentTool();
    if (tool != TMapTool::Pointer && tool != TMapTool::Rescale)
        return false;
    int px = x, py = y;
    return const_cast<TIcon2DMapObject*>(this)->PickPointAt(px, py) != 0;
}

bool TIcon2DMapObject::IntersectsRect(const TRect& rect) const
{
    // Selection plays no part here: a rectangle crossing the area but missing the icon does not
    // match.
    return IconRegion.intersects(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TIcon2DMapObject::DrawAreaAndIcon(TCanvas& draw, const QColor* fills) const
{
    const QColor red(255, 0, 0);
    draw.SetPen(red, 1, TPenStyle::Solid);
    draw.SetBrushClear();
    const std::array<TPoint, 7> outline{Outline[0], Outline[1], Outline[2], Outline[3],
                                        Outline[4], Outline[5], Outline[6]};
    draw.Polygon(outline);
    // Drawn from the outside in, so a filled square does not cover the smaller ones; fills must
    // hold three colours.
    for (int n = 0; n < 3; ++n) {
        if (fills != nullptr)
            draw.SetBrush(fills[n]);
        const std::array<TPoint, 4> square = n == 0 ? IconCorners : IconSquare(6 * n);
        draw.Polygon(square);
    }
}

void TIcon2DMapObject::DrawDiagonals(TCanvas& draw) const
{
    draw.SetPen(QColor(255, 0, 0), 1, TPenStyle::Solid);
    draw.Line(Outline[0].x, Outline[0].y, Outline[4].x, Outline[4].y);
    draw.Line(Outline[2].x, Outline[2].y, Outline[6].x, Outline[6].y);
}
