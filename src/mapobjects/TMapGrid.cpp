/*
 * Holds the map's measuring grid: its origin, line spacing and scale, with the conversions between
 * pixels and map units. A grid is filled from the program defaults or from a file, registers with
 * the project and becomes its current grid. Spacing in pixels, distance per square and unit are
 * the inputs; the per-pixel factors are derived and cached, so each setter refreshes those it
 * affects and then the area. Dragging and arrow keys move the origin through SnapToLines, which
 * keeps it on a grid line. Whether the grid shows and is selected follows the project's map tool.
 */
#include "mapobjects/TMapGrid.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/Units.h"
#include "platform/DialogService.h"
#include "platform/TMessageQueue.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

struct TDistanceUnit
{
    std::string_view Name;
    double Metres;
};

// A unit is known by its index here, which is also what project files store and the tape display
// receives, so existing entries must keep their places.
constexpr std::array<TDistanceUnit, TMapGrid::UnitCount> DistanceUnits{{
    {"cm", 0.01},
    {"m", 1.0},
    {"km", 1000.0},
    {"in.", 0.0254},
    {"ft.", 0.3048},
    {"yd.", 0.9144},
    {"rods", 5.0292},
    {"chains", 20.117},
    {"miles", 1609.344},
    {"n. mi.", 1852.0},
}};

const TDistanceUnit& UnitAt(int index)
{
    // An index outside the table, as a damaged file may hold, counts as metres.
    if (index < 0 || index >= TMapGrid::UnitCount)
        return DistanceUnits[1];
    return DistanceUnits[static_cast<std::size_t>(index)];
}

// The origin marker: a cross of 30 pixels and a circle of 15 around (x, y).
void DrawOriginMarker(TCanvas& canvas, int x, int y)
{
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(Silver, 1, TPenStyle::Solid);
    canvas.SetBrushClear();
    canvas.Line(x - 14, y, x + 15, y);
    canvas.Line(x, y - 14, x, y + 15);
    canvas.Ellipse(x - 7, y - 7, x + 8, y + 8);
}

// Dotted lines every `spacing` pixels over width x height, shifted by the offset. Lines beyond the
// device are left out: a damaged file's huge extent must not cost a line per pixel of it.
void DrawGridLines(TCanvas& canvas, int spacing, int width, int height, TPoint offset)
{
    const QPaintDevice* device = canvas.Painter().device();
    // The last line worth drawing, in map pixels. With an offset of 200, a device 800 wide and a
    // grid 5000 wide, it is min(5000, 1000) = 1000. The sums are 64-bit so that a huge extent or
    // offset cannot overflow, nor the loop counters below.
    const long long maxX =
        std::min<long long>(width, static_cast<long long>(offset.x) + (device ? device->width() : width));
    const long long maxY =
        std::min<long long>(height, static_cast<long long>(offset.y) + (device ? device->height() : height));
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(Silver, 1, TPenStyle::Dot);
    canvas.SetBrushClear();
    // The spacing must be at least 1 or the loop would not end; callers pass Spacing(), which sees
    // to that.
    for (long long x = 0; x <= maxX; x += spacing)
        canvas.Line(static_cast<int>(x - offset.x), 0, static_cast<int>(x - offset.x), height);
    for (long long y = 0; y <= maxY; y += spacing)
        canvas.Line(0, static_cast<int>(y - offset.y), width, static_cast<int>(y - offset.y));
}

} // namespace

TMapGrid* CurrentMapGrid()
{
    // Gives null both without a project and for a project that has no grid.
    TProject* project = CurrentProject();
    return project != nullptr ? project->MapGrid : nullptr;
}

std::string_view TMapGrid::DistanceUnitName(int index)
{
    return UnitAt(index).Name;
}

double TMapGrid::MetresPerUnit(int index)
{
    return UnitAt(index).Metres;
}

// ---- Constructors -----------------------------------------------------------------------------------

void TMapGrid::SetIdentity()
{
    Kind = KindCode(TKind::MapGrid);
    Layer = 5;
    Deletable = false;
    BaseName = Name = GridName;
    // An odd size with the hot spot at 15 puts the origin on the middle pixel: 15, then 1, then
    // 15.
    Width = 31;
    Height = 31;
    HotSpot = TPoint{15, 15};
}

TMapGrid::TMapGrid(TProject* project, int mapWidth, int mapHeight)
    : TMoveableMapObject(project,
                         TPoint{Session().Program.Defaults.MapGrid.OriginX, Session().Program.Defaults.MapGrid.OriginY})
{
    SetIdentity();
    const TMapGridDefaults& defaults = Session().Program.Defaults.MapGrid;
    DistanceUnit = static_cast<int8_t>(defaults.Units);
    GridSpacingPixels = defaults.Spacing;
    GridSpacing = defaults.Scale;
    // Must come before ComputeArea, which squares the MetresPerPixel worked out here.
    ComputeScale();
    ExtentWidth = mapWidth;
    ExtentHeight = mapHeight;
    AddToProject(true);
    BecomeCurrent();
    ComputeArea();
}

TMapGrid::TMapGrid(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // The order of the reads is the legacy format. The derived factors are taken as stored, not
    // worked out again.
    legacy.ReadInt32(ExtentWidth);
    legacy.ReadInt32(ExtentHeight);
    legacy.ReadInt32(GridSpacingPixels);
    legacy.ReadInt8(DistanceUnit);
    legacy.ReadDouble(GridSpacing);
    legacy.ReadDouble(UnitsPerPixel);
    legacy.ReadDouble(GridSpacingMetres);
    legacy.ReadDouble(MetresPerPixel);
    legacy.ReadDouble(GridSpacingPixelsValue);
    FinishRead();
}

TMapGrid::TMapGrid(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(TMapGrid::ClassID);
    stream.ReadInt32(0, ExtentWidth);
    stream.ReadInt32(1, ExtentHeight);
    stream.ReadInt32(2, GridSpacingPixels);
    // Read into a local because the stream deals in unsigned bytes and the field is signed. If the
    // read fails, the unit keeps its present value.
    uint8_t unit = static_cast<uint8_t>(DistanceUnit);
    if (stream.ReadByte(3, unit))
        DistanceUnit = static_cast<int8_t>(unit);
    stream.ReadDouble(4, GridSpacing);
    stream.ReadDouble(5, UnitsPerPixel);
    stream.ReadDouble(6, GridSpacingMetres);
    stream.ReadDouble(7, MetresPerPixel);
    stream.ReadDouble(8, GridSpacingPixelsValue);
    FinishRead();
}

void TMapGrid::FinishRead()
{
    if (Project != nullptr) {
        // The grid must cover at least the whole map: a stored width of 800 on a map of 1000
        // becomes 1000, while a larger stored width is kept.
        ExtentWidth = std::max(ExtentWidth, Project->MapWidth);
        ExtentHeight = std::max(ExtentHeight, Project->MapHeight);
    }
    ShowScale();
    AddLoadedToProject();
    BecomeCurrent();
    // The area factor is not stored in the file, so it has to be derived after each load.
    ComputeArea();
}

TMapGrid::~TMapGrid()
{
    // A grid that has already been replaced must not clear the pointer to its successor.
    if (Project != nullptr && Project->MapGrid == this)
        Project->MapGrid = nullptr;
}

void TMapGrid::BecomeCurrent()
{
    if (Project != nullptr)
        Project->MapGrid = this;
}

void TMapGrid::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    // Keys and types must match those the stream constructor reads.
    stream.SetClassID(TMapGrid::ClassID);
    stream.WriteInt32(0, ExtentWidth);
    stream.WriteInt32(1, ExtentHeight);
    stream.WriteInt32(2, GridSpacingPixels);
    stream.WriteByte(3, static_cast<uint8_t>(DistanceUnit));
    stream.WriteDouble(4, GridSpacing);
    stream.WriteDouble(5, UnitsPerPixel);
    stream.WriteDouble(6, GridSpacingMetres);
    stream.WriteDouble(7, MetresPerPixel);
    stream.WriteDouble(8, GridSpacingPixelsValue);
}

// ---- Scale ------------------------------------------------------------------------------------------

int TMapGrid::Spacing() const
{
    // Line loops step by this value and SnapToLines divides by it, so zero or negative spacing
    // becomes 1.
    return std::max(GridSpacingPixels, 1);
}

void TMapGrid::ComputeScale()
{
    // For squares of 50 pixels and 100 ft., this gives 2 ft. per pixel, 30.48 m per square and
    // 0.6096 m per pixel.
    GridSpacingPixelsValue = GridSpacingPixels;
    UnitsPerPixel = GridSpacing / GridSpacingPixelsValue;
    GridSpacingMetres = MetresPerUnit(DistanceUnit) * GridSpacing;
    MetresPerPixel = GridSpacingMetres / GridSpacingPixelsValue;
}

void TMapGrid::ComputeArea()
{
    // Square metres covered by one pixel: 0.6096 m per pixel gives about 0.3716. Must be called
    // again whenever MetresPerPixel changes.
    AreaPerPixel = MetresPerPixel * MetresPerPixel;
}

std::string TMapGrid::GetUnitName() const
{
    return std::string(DistanceUnitName(DistanceUnit));
}

std::string TMapGrid::GridLabel() const
{
    return "Grid: " + FormatByPattern(GridSpacing, "####0.0##") + " " + GetUnitName();
}

void TMapGrid::ShowScale() const
{
    ShellView& view = CurrentShellView();
    view.ShowGridScale(GridLabel());
    view.SetTapeUnit(DistanceUnit);
}

void TMapGrid::SetGridSpacingPixels(int pixels)
{
    if (pixels == GridSpacingPixels)
        return;
    // Stored before snapping, because SnapToLines reads the spacing through Spacing(). A square
    // keeps its distance, so the scale changes: 100 units over 50 pixels are 2 per pixel, over 25
    // pixels 4.
    GridSpacingPixels = pixels;
    GridSpacingPixelsValue = pixels;
    SnapToLines(Position.x, Position.y);
    UnitsPerPixel = GridSpacing / GridSpacingPixelsValue;
    MetresPerPixel = GridSpacingMetres / GridSpacingPixelsValue;
    ComputeArea();
    MarkChanged(SpacingChanged, true);
}

void TMapGrid::SetDistanceUnit(int unit)
{
    if (unit == DistanceUnit)
        return;
    DistanceUnit = static_cast<int8_t>(unit);
    // The number per square stays and only its meaning changes: 100 ft. becomes 100 m, so a square
    // grows from 30.48 to 100 metres. UnitsPerPixel is therefore left alone, and only the metric
    // factors are redone.
    GridSpacingMetres = MetresPerUnit(DistanceUnit) * GridSpacing;
    MetresPerPixel = GridSpacingMetres / GridSpacingPixelsValue;
    ShowScale();
    ComputeArea();
    MarkChanged(UnitChanged, false);
}

void TMapGrid::SetGridSpacing(double units)
{
    if (units == GridSpacing)
        return;
    GridSpacing = units;
    // Both kinds of factor depend on the distance per square, so units and metres are refreshed
    // together before the display and the area.
    UnitsPerPixel = GridSpacing / GridSpacingPixelsValue;
    GridSpacingMetres = MetresPerUnit(DistanceUnit) * GridSpacing;
    MetresPerPixel = GridSpacingMetres / GridSpacingPixelsValue;
    ShowScale();
    ComputeArea();
    MarkChanged(ScaleChanged, true);
}

void TMapGrid::CalibrateSpacing(double knownDistance, TPoint a, TPoint b)
{
    const double pixels = PointDistance(a.x, a.y, b.x, b.y);
    // Points that coincide give no scale and would divide by zero, so the grid stays as it is.
    if (pixels < 0.1)
        return;
    // Scales the known distance down to one square: with 50-pixel squares and points 200 pixels
    // apart that are 400 units in reality, a square is 50 * 400 / 200 = 100 units.
    SetGridSpacing(GridSpacingPixelsValue * knownDistance / pixels);
}

void TMapGrid::SetExtent(int width, int height)
{
    ExtentWidth = width;
    ExtentHeight = height;
}

// ---- Conversions ------------------------------------------------------------------------------------

TDoublePoint TMapGrid::PixelXYToMap(double x, double y) const
{
    // Map y grows upward while pixel y grows downward, hence the swapped subtraction. With the
    // origin at (100, 200) and 2 units per pixel, pixel (110, 190) is (20, 20) on the map.
    // MapToPixel is the exact reverse and must change with it.
    return TDoublePoint{(x - ExactPosition.x) * UnitsPerPixel, (ExactPosition.y - y) * UnitsPerPixel};
}

TDoublePoint TMapGrid::MapToPixel(double x, double y) const
{
    return TDoublePoint{x / UnitsPerPixel + ExactPosition.x, ExactPosition.y - y / UnitsPerPixel};
}

double TMapGrid::MapDistance(TPoint a, TPoint b) const
{
    // The result is in the grid's own unit, not in metres.
    return PointDistance(a.x, a.y, b.x, b.y) * UnitsPerPixel;
}

// ---- Snapping ---------------------------------------------------------------------------------------

void TMapGrid::SnapOrigin(TPoint pointer)
{
    const int mapWidth = Project != nullptr ? Project->MapWidth : ExtentWidth;
    const int mapHeight = Project != nullptr ? Project->MapHeight : ExtentHeight;
    // Keeps the marker's whole box on the map: with a width of 31 on a map of 500, x stays within
    // 0 to 469.
    const int x = ClampInt(static_cast<int>(std::trunc(pointer.x - DragOffset.x)), 0, mapWidth - Width);
    const int y = ClampInt(static_cast<int>(std::trunc(pointer.y - DragOffset.y)), 0, mapHeight - Height);
    SnapToLines(x, y);
}

void TMapGrid::SnapToLines(int x, int y)
{
    const int s = Spacing();
    const int mapWidth = Project != nullptr ? Project->MapWidth : ExtentWidth;
    const int mapHeight = Project != nullptr ? Project->MapHeight : ExtentHeight;
    // Integer division drops to the line at or before the point. With lines every 50 pixels, x =
    // 120 becomes 135 / 50 * 50 = 100.
    x = ((x + HotSpot.x) / s) * s;
    y = ((y + HotSpot.y) / s) * s;
    // The bounds are multiples of the spacing too, so clamping cannot take the origin off a line.
    // For spacing 50 and a map of 500 they are 50 and 450.
    const int lower = ((Width - HotSpot.x) / (2 * s) + 1) * s;
    const int upperX = ((mapWidth - HotSpot.x) / s) * s;
    const int upperY = ((mapHeight - HotSpot.y) / s) * s;
    // The lower bound wins on a map too small for both.
    x = std::max(std::min(x, upperX), lower);
    y = std::max(std::min(y, upperY), lower);
    Position = TPoint{x, y};
    // The conversions use ExactPosition, so it must move together with Position.
    ExactPosition = ToDoublePoint(Position);
    UpdateScreenPosition();
}

// ---- Overrides --------------------------------------------------------------------------------------

bool TMapGrid::IsVisibleInCurrentMode() const
{
    return Project != nullptr && Project->MapTool == TMapTool::MapGrid;
}

void TMapGrid::UpdateVisibility()
{
    TMapObject::UpdateVisibility();
    // Selection follows the tool, and the key handlers below act only on a selected grid.
    SetSelected(Project != nullptr && Project->MapTool == TMapTool::MapGrid);
}

void TMapGrid::MapResized(int width, int height)
{
    TMapObject::MapResized(width, height);
    SetExtent(width, height);
}

void TMapGrid::CanvasMouseUp(TMessage& message)
{
    // Finishing a drag also ends the grid tool, unless Ctrl is held to go on adjusting. Moved is
    // tested before the base class handles the release.
    if (Moved && (message.WParam & MK_CONTROL) == 0 && Project != nullptr)
        Project->SelectMapTool(ToolCode(TMapTool::Pointer));
    TMoveableMapObject::CanvasMouseUp(message);
}

void TMapGrid::ShowPropertiesDialog(bool flag)
{
    CurrentDialogService().Execute("TMapGridDataForm", *this, flag);
    if (Project != nullptr)
        Project->SelectMapTool(ToolCode(TMapTool::Pointer));
}

// The selected grid moves with the arrow keys alone: the key move of every moveable object, as if Ctrl
// were held, in steps of one spacing (KeyToMoveMessage).
void TMapGrid::OnKeyDown(TMessage& message)
{
    if (!Selected)
        return;
    // Works on a copy, so the caller's message does not gain the Ctrl flag.
    TMessage key = message;
    key.LParam |= MK_CONTROL;
    TMoveableMapObject::OnKeyDown(key);
}

void TMapGrid::OnKeyUp(TMessage& message)
{
    if (!Selected)
        return;
    TMessage key = message;
    // The release gets the same Ctrl flag as the press, so the base class sees both alike.
    key.LParam |= MK_CONTROL;
    TMoveableMapObject::OnKeyUp(key);
}

TMessage TMapGrid::KeyToMoveMessage(const TMessage& key)
{
    TMessage move;
    move.Msg = WM_MOUSEMOVE;
    // As if Ctrl were held: the key's release ends the move, not the grid tool (a mouse release does).
    move.WParam = MK_LBUTTON | MK_CONTROL;
    // Turns the key into a drag to a point one spacing away: from (100, 200) with spacing 50, the
    // left key aims at (50, 200). Other keys aim at the present position.
    TPoint p = Position;
    switch (key.WParam) {
    case VK_LEFT: p.x -= GridSpacingPixels; break;
    case VK_UP: p.y -= GridSpacingPixels; break;
    case VK_RIGHT: p.x += GridSpacingPixels; break;
    case VK_DOWN: p.y += GridSpacingPixels; break;
    default: break;
    }
    move.LParam = MakeLParam(p.x, p.y);
    return move;
}

void TMapGrid::DragTo(TMessage& message)
{
    SnapOrigin(TPoint{LParamX(message.LParam), LParamY(message.LParam)});
    UpdateScreenPosition();
}

bool TMapGrid::HitTest(int x, int y) const
{
    // The name stays fixed during a move. Otherwise it tells whether the pointer is near the
    // origin, with a larger target once the grid is selected.
    if (!Moved) {
        const bool near = Selected
            ? (Position.x - 15 <= x && x <= Position.x + 16 && Position.y - 15 <= y && y <= Position.y + 16)
            : PointWithinRadius(TPoint{x, y}, Position, 8);
        Rename(near ? OriginName : GridName);
    }
    // The pointer's place does not matter to the result: while the grid tool is active, the grid
    // is hit everywhere.
    return IsVisibleInCurrentMode();
}

void TMapGrid::Rename(const std::string& name) const
{
    // Hit tests may come in quick succession, so the object list is told only when the name really
    // changes.
    if (Name == name)
        return;
    // The name follows the pointer; hit tests are queries, so the name is not a change of the object.
    auto* self = const_cast<TMapGrid*>(this);
    self->Name = name;
    if (Project != nullptr && Project->NotifyChanges)
        CurrentShellView().RenameListedObject(self);
}

void TMapGrid::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    DrawGridLines(canvas, Spacing(), ExtentWidth, ExtentHeight, TPoint{0, 0});
    DrawOriginMarker(canvas, Position.x, Position.y);
}

void TMapGrid::DrawGrid(TCanvas& canvas, TPoint offset)
{
    // Draws the project's current grid rather than this object. The offset is the map point that
    // falls on the canvas's top left corner, so the marker is shifted by it just like the lines.
    const TMapGrid* grid = CurrentMapGrid();
    if (grid == nullptr)
        return;
    DrawGridLines(canvas, grid->Spacing(), grid->ExtentWidth, grid->ExtentHeight, offset);
    DrawOriginMarker(canvas, grid->Position.x - offset.x, grid->Position.y - offset.y);
}

void TMapGrid::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const int w = rect.Width();
    const int h = rect.Height();
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(Qt::white);
    canvas.SetBrush(Qt::white);
    canvas.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    const int cx = rect.left + w / 2 - 1;
    const int cy = rect.top + h / 2 - 1;
    // The icon goes by the name that HitTest last set: the origin marker near the origin, two
    // crossing dotted lines otherwise.
    if (Name == OriginName) {
        DrawOriginMarker(canvas, cx, cy);
        return;
    }
    canvas.SetPen(Silver, 1, TPenStyle::Dot);
    canvas.Line(cx, rect.top, cx, rect.bottom);
    canvas.Line(rect.left, cy, rect.right, cy);
}

void TMapGrid::WriteSummary(TStringList& list) const
{
    list.Add(" Map Grid: ", HeadingLineTag);
    // The scale is the distance across one square, in the unit named in brackets, not a ratio.
    list.Add(IndentText + "Scale (" + GetUnitName() + "): " + FormatByPattern(GridSpacing, "####0.0##") + " ",
             PlainLineTag);
    list.Add(IndentText + "Spacing (pixels): " + std::to_string(GridSpacingPixels), PlainLineTag);
}
