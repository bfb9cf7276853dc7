/*
 * Puts a draggable test tower on the map and holds it inside the area of its plot. Drags and
 * movements of the plot both end in MoveTo, which clamps the wanted position with Confined before
 * it is set. Tower and plot point at each other without ownership on this side, so whichever goes
 * first has to make the other forget it. Files carry only the plot's id: a loaded tower has no
 * plot until ResolveLinks finds it, and the methods here check for that. The dialog and the
 * summary are passed on to the plot.
 */
#include "platforms/TConditionNumberTower.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TPointPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor Navy(0, 0, 128);

// One number for the whole class, kept with the session's project: every tower writes the same
// value, and reading a tower overwrites it.
int32_t& ClassValue()
{
    return Session().Project.KindStates.Of<TKindNumber<TConditionNumberTower>>().Value;
}

// The tower's symbol: a navy disc with a red cross, centred on the point.
void DrawSymbol(QPainter* canvas, int x, int y)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    // SymbolSize 16 gives r = 8, so the disc is 16 pixels across and the arms of the cross run
    // from -5 to +5, 3 pixels short of its edge.
    const int r = TConditionNumberTower::SymbolSize / 2;
    draw.SetPen(Red, 1, TPenStyle::Solid);
    draw.SetBrush(Navy);
    draw.Ellipse(x - r, y - r, x + r, y + r);
    draw.Line(x - r + 3, y, x + r - 3, y);
    draw.Line(x, y - r + 3, x, y + r - 3);
}

} // namespace

void TConditionNumberTower::SetIdentity()
{
    Kind = KindCode(TKind::ConditionNumberTower);
    BaseName = "Test concentration sensor";
    // It goes with its plot, never alone.
    Deletable = false;
    Width = Height = SymbolSize + 4;
    // With SymbolSize 16 the box is 20 pixels square and the hot spot (10, 10) is its middle, 2
    // pixels of margin being left around the symbol.
    HotSpot = TPoint{SymbolSize / 2 + 2, SymbolSize / 2 + 2};
}

TConditionNumberTower::TConditionNumberTower(TProject* project, TConditionNumberPlot* plot, TPoint position)
    : TInstrumentPlatform(project, position), PlotId(plot != nullptr ? plot->ObjectId : 0), Plot(plot)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // ObjectChanged measures the plot's shift from this corner, so it is recorded before any move
    // can be followed.
    if (plot != nullptr)
        PlotOrigin = plot->GetOutlinePoint(0);
    SetPlatform(new TPointPlatform(project, this));
    AddToProject(true);
}

TConditionNumberTower::TConditionNumberTower(TProject* project, TLegacyStream& legacy)
    : TInstrumentPlatform(project, legacy)
{
    SetIdentity();
    legacy.ReadInt32(ClassValue());
    legacy.ReadInt32(PlotId);
    AddLoadedToProject();
}

TConditionNumberTower::TConditionNumberTower(TProject* project, TProjectStream& stream)
    : TInstrumentPlatform(project, stream)
{
    const std::string name = Name;
    SetIdentity();
    Name = name;
    stream.SetClassID(TConditionNumberTower::ClassID);
    stream.ReadInt32Default(0, ClassValue(), ClassValue());
    stream.ReadInt32(1, PlotId);
    AddLoadedToProject();
}

TConditionNumberTower::~TConditionNumberTower()
{
    // Without this the plot would keep a dangling pointer to the tower.
    if (Plot != nullptr)
        Plot->ForgetTestTower();
    Plot = nullptr;
}

TMapObject* TConditionNumberTower::Clone() const
{
    // Callers get null instead of a copy and have to cope with it.
    return nullptr;
}

void TConditionNumberTower::Write(TProjectStream& stream) const
{
    TInstrumentPlatform::Write(stream);
    stream.SetClassID(TConditionNumberTower::ClassID);
    stream.WriteInt32(0, ClassValue());
    // With no plot linked, the id read from the file is written back, so the reference survives.
    stream.WriteInt32(1, Plot != nullptr ? Plot->ObjectId : PlotId);
}

void TConditionNumberTower::ResolveLinks()
{
    TInstrumentPlatform::ResolveLinks();
    // A missing object and an object of another class both give null here, and either marks the
    // whole load as failed.
    Plot = dynamic_cast<TConditionNumberPlot*>(FindMapObjectById(PlotId));
    if (Plot == nullptr) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    PlotOrigin = Plot->GetOutlinePoint(0);
}

// ---- Moving -----------------------------------------------------------------------------------------

TDoublePoint TConditionNumberTower::Confined(TDoublePoint position) const
{
    if (Plot == nullptr)
        return position;
    // Point 0 gives the lower bounds, point 2 the right one and point 4 the bottom one. An area
    // from x = 100 to 300 allows 115 to 285; one from 100 to 120 has an upper bound of 105 below
    // its lower bound of 115, and the tower stays at 115.
    const TPoint p0 = Plot->GetOutlinePoint(0);
    const TPoint p2 = Plot->GetOutlinePoint(2);
    const TPoint p4 = Plot->GetOutlinePoint(4);
    // Lower bounds first: an area narrower than twice the inset keeps the tower at the lower one.
    position.x = std::max(std::min(position.x, static_cast<double>(p2.x - Inset)), static_cast<double>(p0.x + Inset));
    position.y = std::max(std::min(position.y, static_cast<double>(p4.y - Inset)), static_cast<double>(p0.y + Inset));
    return position;
}

void TConditionNumberTower::MoveTo(TDoublePoint position)
{
    const TDoublePoint confined = Confined(position);
    SetPosition(confined.x, confined.y);
}

void TConditionNumberTower::DragTo(TMessage& message)
{
    if (CurrentTool() != TMapTool::Pointer)
        return;
    const TPoint mouse = MessagePoint(message);
    // The offset keeps the grabbed spot under the pointer: with the mouse at x = 200 and an offset
    // of 5 the tower goes to 195, then is clamped.
    MoveTo(TDoublePoint{mouse.x - DragOffset.x, mouse.y - DragOffset.y});
}

void TConditionNumberTower::CanvasMouseUp(TMessage& message)
{
    TInstrumentPlatform::CanvasMouseUp(message);
    // The tower does not stay selected once the button is released.
    if (Selected)
        SetSelected(false);
}

template <> TChangeInterest HeardChangesOf<TConditionNumberTower>()
{
    TChangeInterest heard = HeardChangesOf<TInstrumentPlatform>();
    // ObjectChanged acts on this code; a further code handled there has to be added here too.
    heard.Hear({ChangeCode::Moved});
    return heard;
}

void TConditionNumberTower::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TInstrumentPlatform::ObjectChanged(sender, code);
    if (sender == nullptr || sender != Plot || code != ChangeCode::Moved)
        return;
    // The plot moved or changed its size: follow its origin, then stay inside it.
    const TPoint origin = Plot->GetOutlinePoint(0);
    // If the origin goes from (100, 100) to (130, 100), a tower at (150, 150) goes to (180, 150).
    // A resize that leaves the origin in place gives no shift, only the clamping. PlotOrigin is
    // renewed afterwards, or the next move would add this shift again.
    const TDoublePoint at = GetMapPosition();
    MoveTo(TDoublePoint{at.x + origin.x - PlotOrigin.x, at.y + origin.y - PlotOrigin.y});
    PlotOrigin = origin;
}

// ---- The rest ---------------------------------------------------------------------------------------

void TConditionNumberTower::ShowPropertiesDialog(bool flag)
{
    if (Plot != nullptr)
        Plot->EditProperties(this, flag);
}

void TConditionNumberTower::WriteSummary(TStringList& list) const
{
    if (Plot != nullptr)
        Plot->WriteSummary(list);
}

bool TConditionNumberTower::IsVisibleInCurrentMode() const
{
    return TRotatableMapObject::IsVisibleInCurrentMode();
}

void TConditionNumberTower::Draw(QPainter* canvas)
{
    if (canvas == nullptr)
        return;
    DrawSymbol(canvas, Position.x, Position.y);
    DrawLabel(canvas, TPoint{Position.x + 10, Position.y - 10}, LabelText);
}

void TConditionNumberTower::DrawIcon(QPainter* canvas, const TRect& rect)
{
    DrawSymbol(canvas, rect.Width() / 2, rect.Height() / 2);
}
