#include "shapes/TPolyLine.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "shapes/TPolygon.h"

TPolyLine::TPolyLine(TProject* project, const std::vector<TPoint>& points, TBasicShape* owner, int32_t lineWidth)
    : TMapShape(project, owner, TPolygon::Corners(points).right, TPolygon::Corners(points).bottom,
                TPolygon::Corners(points).left, TPolygon::Corners(points).top, Unregistered{})
{
    LineWidth = std::max(1, lineWidth);
    for (const TPoint& p : points)
        ReferencePoints.push_back(TDoublePoint{p.x - ExactPosition.x, p.y - ExactPosition.y});
    FinishNewShape();
    if (project != nullptr && project->NotifyChanges)
        project->PostMessage(WM_USER_REPAINT);
}

TPolyLine::TPolyLine(const TPolyLine& source) : TMapShape(source, Unregistered{})
{
    FinishCopy();
}

TPolyLine::TPolyLine(TProject* project, TProjectStream& stream) : TMapShape(project, stream, Unregistered{})
{
    AddLoadedToProject();
}

TPolyLine::~TPolyLine() = default;

TMapObject* TPolyLine::Clone() const
{
    return new TPolyLine(*this);
}

std::vector<TPoint> TPolyLine::DrawnLine() const
{
    return Owner == nullptr ? ScreenPoints : std::vector<TPoint>{};
}

void TPolyLine::Draw(QPainter* painter)
{
    if (painter == nullptr || Owner != nullptr || ScreenPoints.empty())
        return;
    TCanvas canvas(*painter);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(PaintColor(), LineWidth);
    if (ScreenPoints.size() == 1) {
        const TPoint p = ScreenPoints.front();
        canvas.Line(p.x, p.y, p.x, p.y);
        return;
    }
    canvas.Polyline(ScreenPoints);
}

bool TPolyLine::HitTest(int x, int y) const
{
    if (Owner != nullptr || Selected)
        return TMapShape::HitTest(x, y);
    // The line is picked where it is drawn, as far out as half its width and two pixels more, also where
    // it runs along the edge of its region or the region is empty (a straight line).
    const double reach = LinePickReach + (LineWidth - 1) / 2.0;
    if (!Visible || (!ShapeRegion.contains(QPoint(x, y)) && !PointNearChain(TPoint{x, y}, DrawnLine(), reach)))
        return false;
    // With the paint can only the line itself counts.
    if (Project != nullptr && Project->MapTool == TMapTool::PaintCan) {
        const QImage& map = Project->PaintedMap();
        return map.valid(x, y) && TProjectStream::ColorToFile(QColor(map.pixel(x, y))) == Color;
    }
    return true;
}
