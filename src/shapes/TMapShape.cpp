/*
 * Keeps a map region as reference points fixed to a frame and turns them into screen points and a
 * pixel region for drawing, hit tests and masks. Moves, turns and rescales recompute the screen
 * points from the reference points, and the region is rebuilt from those. A colour key, found
 * through the shape's colour and class, gives the shape its names, report and dialog, so the link
 * is taken off before either value changes and made again afterwards. A loaded shape holds only
 * the key's id until ResolveLinks finds the key. Shapes in one merge group copy each other's
 * selection, colour, class and mode through change notices.
 */
#include "shapes/TMapShape.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapSurface.h"
#include "shapes/TPolyLine.h"
#include "shapes/TProjectColor.h"
#include "shapes/TShapeMessage.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t ShapeLayer = 3;
// The field that tells a polyline from a filled shape in a project file. Write, ReadPoints and
// CreateFromStream must agree on it, and a new number would lose the width of polylines already
// saved.
constexpr int PolylineWidthField = 12;

QPolygon PolygonOf(const std::vector<TPoint>& points)
{
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const TPoint& p : points)
        polygon << QPoint(p.x, p.y);
    return polygon;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

void TMapShape::SetShapeDefaults()
{
    Kind = KindCode(TKind::MapShape);
    Layer = ShapeLayer;
    Selectable = true;
    BaseName = TypeLabel;
}

// Sets up the shape without linking it to a key or entering it in the project, so that its
// reference points can be filled in first. FinishNewShape must follow once they are there.
TMapShape::TMapShape(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1, Unregistered)
    : TBasicShape(project, owner, x2, y2, x1, y1)
{
    SetShapeDefaults();
    if (project != nullptr) {
        GivenMode = project->OutputMode;
        // Color is held in the file's form throughout, so the drawing colour is converted before
        // it is stored or compared.
        Color = TProjectStream::ColorToFile(project->DrawingColor);
        ColorClassValue = project->ColorMode;
    }
    MergeGroup = 0;
    Name = UniqueObjectName(TypeLabel);
    PointCount = 0;
    // The frame's size at this moment is the scale the reference points belong to. HasFilePoints
    // divides the later size by it.
    ShapeReferenceWidth = AreaWidth;
    ShapeReferenceHeight = AreaHeight;
    // A11 and A12 both carry the cosine and A21 and A22 both the sine. UpdateScaledGeometry
    // applies the minus sign itself, so these are not the rows of an ordinary rotation matrix.
    A11 = A12 = Cosine;
    A21 = A22 = Sine;
}

TMapShape::TMapShape(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1)
    : TMapShape(project, owner, x2, y2, x1, y1, Unregistered{})
{
    FinishNewShape();
}

// Second half of construction, run when ReferencePoints is complete. The key is linked before the
// shape enters the project, so whoever hears of the new shape finds its key and region in place.
void TMapShape::FinishNewShape()
{
    PointCount = static_cast<int32_t>(ReferencePoints.size());
    // Only a shape of the Source class takes over the key's mode here. Others keep the project's
    // output mode set by the constructor.
    if (TProjectColor* key = TProjectColor::LinkShape(this, true);
        key != nullptr && ColorClassValue == ColorClass::Source)
        GivenMode = key->GivenMode;
    ComputeOutline();
    BuildRegion();
    JoinShapeList();
    AddToProject(true);
}

// A copy starts outside its source's merge group and under a name of its own. ColorKey is not
// taken over, as the key does not yet know the copy; FinishCopy makes that link. The screen points
// are computed here from the copied reference points.
TMapShape::TMapShape(const TMapShape& source, Unregistered)
    : TBasicShape(source), MergeGroup(0), PointCount(source.PointCount), ColorKeyId(source.ColorKeyId),
      ColorClassValue(source.ColorClassValue), SpareByte(source.SpareByte), Color(source.Color),
      LineWidth(source.LineWidth), ReferencePoints(source.ReferencePoints)
{
    Name = UniqueObjectName(TypeLabel);
    ScreenPoints.resize(ReferencePoints.size());
    UpdateScaledGeometry();
}

TMapShape::TMapShape(const TMapShape& source) : TMapShape(source, Unregistered{})
{
    FinishCopy();
}

void TMapShape::FinishCopy()
{
    TProjectColor::LinkShape(this, true);
    JoinShapeList();
    AddToProject(false);
}

// Reads the older file format, where values have no field numbers, so the order of the reads is
// the format. A bad record still leaves a complete object, with no points, and marks the project
// load as failed.
TMapShape::TMapShape(TProject* project, TLegacyStream& legacy) : TBasicShape(project, legacy)
{
    SetShapeDefaults();
    int32_t count = 0;
    uint32_t color = Color;
    legacy.ReadCount(count, 0, 0, MaxPointCount);
    legacy.ReadByte(ColorClassValue);
    if (legacy.ReadUInt32(color))
        Color = color;
    legacy.ReadDouble(ShapeReferenceWidth);
    legacy.ReadDouble(ShapeReferenceHeight);
    legacy.ReadDouble(A11);
    legacy.ReadDouble(A21);
    legacy.ReadDouble(A12);
    legacy.ReadDouble(A22);
    legacy.ReadInt32(MergeGroup);
    legacy.ReadInt32(ColorKeyId);
    // The points must fit into what is left of the file before they are allocated.
    const int64_t remaining = legacy.BytesRemaining();
    // A point takes 16 bytes, two doubles, so a count of 1000 needs 16000 bytes still to come. The
    // product is made in 64 bits so it cannot overflow, and a negative remainder skips this size
    // test.
    if (!legacy.Ok || count < 0 || (remaining >= 0 && static_cast<int64_t>(count) * 16 > remaining)) {
        if (project != nullptr)
            project->LoadOK = false;
        count = 0;
    }
    ReferencePoints.resize(static_cast<std::size_t>(count));
    for (TDoublePoint& p : ReferencePoints)
        legacy.ReadDoublePoint(p);
    if (!HasFilePoints()) {
        if (project != nullptr)
            project->LoadOK = false;
        ReferencePoints.clear();
        count = 0;
    }
    PointCount = count;
    ScreenPoints.resize(ReferencePoints.size());
    Name = UniqueObjectName(TypeLabel);
    JoinShapeList();
    ComputeOutline();
    BuildRegion();
    AddLoadedToProject();
}

// Reads this class's numbered fields; a field the record lacks gets its default. The caller must
// have set the class ID first, since field numbers count within a class. Without reference sizes
// or factors, the frame's present size and angle stand in, which means a scale of 1.
void TMapShape::ReadPoints(TProjectStream& stream)
{
    stream.ReadInt32Default(0, PointCount, 0);
    stream.ReadByteDefault(1, ColorClassValue, 0);
    uint32_t color = 0x00FF00;
    stream.ReadStructDefault(2, color, uint32_t{0x00FF00});
    Color = color;
    stream.ReadDoubleDefault(3, ShapeReferenceWidth, AreaWidth);
    stream.ReadDoubleDefault(4, ShapeReferenceHeight, AreaHeight);
    stream.ReadDoubleDefault(5, A11, Cosine);
    stream.ReadDoubleDefault(6, A21, Sine);
    stream.ReadDoubleDefault(7, A12, Cosine);
    stream.ReadDoubleDefault(8, A22, Sine);
    stream.ReadInt32Default(9, MergeGroup, -1);
    stream.ReadInt32Default(10, ColorKeyId, -1);
    stream.ReadInt32Default(PolylineWidthField, LineWidth, 0);
    if (LineWidth < 0)
        LineWidth = 0;
    // The count must match the field that holds the points, before anything is allocated.
    const uint16_t key = stream.KeyOf(11);
    const TDataField* field = nullptr;
    // Looks up the length of the point field without reading it. Fields already consumed are
    // passed over, so a key that occurs twice is not matched against data read earlier.
    for (const TDataField& f : stream.Fields())
        if (f.Key == key && !f.Consumed) {
            field = &f;
            break;
        }
    const std::size_t stored = field != nullptr ? field->Length : 0;
    // The stored bytes must match the count exactly: three points of two doubles need 48. A count
    // of 0 with no point field also passes, because the length then stays 0, and that is what
    // Write produces for an empty shape.
    if (PointCount < 0 || PointCount > MaxPointCount ||
        stored != static_cast<std::size_t>(PointCount) * sizeof(TDoublePoint)) {
        if (Project != nullptr)
            Project->LoadOK = false;
        stream.Ok = false;
        PointCount = 0;
        return;
    }
    ReferencePoints.resize(static_cast<std::size_t>(PointCount));
    if (PointCount > 0)
        stream.ReadField(11, ReferencePoints.data(), ReferencePoints.size() * sizeof(TDoublePoint));
    if (!HasFilePoints()) {
        if (Project != nullptr)
            Project->LoadOK = false;
        stream.Ok = false;
        ReferencePoints.clear();
        PointCount = 0;
    }
}

// Tells whether each point, scaled and turned with the frame, lands on a coordinate a file may
// hold. With a reference width of 100 and a frame now 200 wide, sx is 2, so an unturned point at x
// 30 lies 60 from the position. A reference size of 0 or less counts as scale 1, which avoids the
// division. An empty list passes.
bool TMapShape::HasFilePoints() const
{
    // As UpdateScaledGeometry places them, in doubles.
    const double sx = ShapeReferenceWidth > 0.0 ? AreaWidth / ShapeReferenceWidth : 1.0;
    const double sy = ShapeReferenceHeight > 0.0 ? AreaHeight / ShapeReferenceHeight : 1.0;
    return std::all_of(ReferencePoints.begin(), ReferencePoints.end(), [&](const TDoublePoint& p) {
        return IsFileCoordinate(TDoublePoint{ExactPosition.x + p.x * sx * Cosine - p.y * sy * Sine,
                                             ExactPosition.y + p.x * sx * Sine + p.y * sy * Cosine});
    });
}

// Reads the shape but leaves entering it in the project to the caller. No key is linked yet: the
// key may come later in the file, so ResolveLinks does that by id.
TMapShape::TMapShape(TProject* project, TProjectStream& stream, Unregistered) : TBasicShape(project, stream)
{
    SetShapeDefaults();
    // The base constructor reads under its own class ID, so this class's must be set before
    // ReadPoints looks for any field.
    stream.SetClassID(TMapShape::ClassID);
    ReadPoints(stream);
    ScreenPoints.resize(ReferencePoints.size());
    JoinShapeList();
    ComputeOutline();
    BuildRegion();
}

TMapShape::TMapShape(TProject* project, TProjectStream& stream) : TMapShape(project, stream, Unregistered{})
{
    AddLoadedToProject();
}

// Chooses the class to build by looking ahead at the width field. A width above 0 makes a
// TPolyLine; a missing field, one too short for the number, or a width of 0 or less makes a plain
// shape.
TMapObject* TMapShape::CreateFromStream(TProject* project, TProjectStream& stream)
{
    const uint16_t key = TProjectStream::MakeKey(TMapShape::ClassID, PolylineWidthField);
    for (const TDataField& field : stream.Fields())
        if (field.Key == key && field.Length >= sizeof(int32_t)) {
            stream.SetClassID(TMapShape::ClassID);
            int32_t width = 0;
            stream.ReadInt32Default(PolylineWidthField, width, 0);
            // Put the field back for the constructor: it is read again there.
            const_cast<TDataField&>(field).Consumed = false;
            if (width > 0)
                return new TPolyLine(project, stream);
            break;
        }
    return new TMapShape(project, stream);
}

// The key keeps pointers to its shapes, so the shape has to leave it in each case. LinkShape is
// used only while the project lives and notifies changes; otherwise the shape is just struck off
// the key's list.
TMapShape::~TMapShape()
{
    if (Project != nullptr && !Project->Destroying && ColorKey != nullptr) {
        if (Project->NotifyChanges)
            TProjectColor::LinkShape(this, false);
        else
            ColorKey->RemoveShape(this);
    } else if (ColorKey != nullptr) {
        // While the project closes, a key that outlives this shape must not keep a pointer to it.
        ColorKey->RemoveShape(this);
    }
    ColorKey = nullptr;
    LeaveShapeList();
}

void TMapShape::Write(TProjectStream& stream) const
{
    TBasicShape::Write(stream);
    stream.SetClassID(TMapShape::ClassID);
    // The count comes from the list itself and not from PointCount, so it matches the length of
    // field 11, which ReadPoints insists on.
    stream.WriteInt32(0, static_cast<int32_t>(ReferencePoints.size()));
    stream.WriteByte(1, ColorClassValue);
    stream.WriteStruct(2, Color);
    stream.WriteDouble(3, ShapeReferenceWidth);
    stream.WriteDouble(4, ShapeReferenceHeight);
    stream.WriteDouble(5, A11);
    stream.WriteDouble(6, A21);
    stream.WriteDouble(7, A12);
    stream.WriteDouble(8, A22);
    stream.WriteInt32(9, MergeGroup);
    // A shape whose key is not linked yet writes back the id it was read with, so the reference is
    // not lost.
    stream.WriteInt32(10, ColorKey != nullptr ? ColorKey->ObjectId : ColorKeyId);
    if (!ReferencePoints.empty())
        stream.WriteData(11, ReferencePoints.data(), ReferencePoints.size() * sizeof(TDoublePoint));
    // Filled shapes keep the record of older files; a polyline adds its width.
    if (LineWidth > 0)
        stream.WriteInt32(PolylineWidthField, LineWidth);
}

void TMapShape::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TBasicShape::FinishLegacyRead(legacy, version);
    // Set after the base has finished, so that it overrides whatever selectable state the older
    // record left.
    if (version < 11)
        Selectable = true;
}

// Turns the stored id into a pointer once the project's objects are loaded. An id that finds
// nothing, or an object that is not a colour key, fails the load, since a shape without a key has
// no name or dialog.
void TMapShape::ResolveLinks()
{
    TBasicShape::ResolveLinks();
    if (Project == nullptr || !Project->LoadOK)
        return;
    auto* key = dynamic_cast<TProjectColor*>(FindMapObjectById(ColorKeyId));
    if (key == nullptr) {
        Project->LoadOK = false;
        return;
    }
    // The key is joined directly, not through LinkShape, because the file's id decides here and
    // not the colour.
    key->AddShape(this);
    ColorKey = key;
    BuildRegion();
}

TMapObject* TMapShape::Clone() const
{
    return new TMapShape(*this);
}

// ---- Geometry ---------------------------------------------------------------------------------------

void TMapShape::UpdateScaledGeometry()
{
    TBasicShape::UpdateScaledGeometry();
    ScreenPoints.resize(ReferencePoints.size());
    for (std::size_t i = 0; i < ReferencePoints.size(); ++i) {
        const double u = ReferencePoints[i].x;
        const double v = ReferencePoints[i].y;
        // Each pass starts from the reference points, so rounding never builds up over repeated
        // moves and turns. At a quarter turn with scale 1 (cosine 0, sine 1) the reference point
        // (10, 0) lands at the position plus (0, 10).
        ScreenPoints[i] =
            RoundDoublePoint(TDoublePoint{ExactPosition.x + u * A11 - v * A22, ExactPosition.y + u * A21 + v * A12});
    }
    BuildShapeRegion();
}

void TMapShape::BuildShapeRegion()
{
    if (ScreenPoints.empty())
        return;
    // Odd-even filling leaves holes where an outline overlaps itself. With no points the method
    // returns earlier and the region stays as it was.
    ShapeRegion = QRegion(PolygonOf(ScreenPoints), Qt::OddEvenFill);
}

// Enters an existing shape in a project again: key, outline, region and shape list are restored
// before the base class attaches it.
void TMapShape::AttachToProject(TMessage& message)
{
    TProjectColor::LinkShape(this, true);
    ComputeOutline();
    BuildRegion();
    JoinShapeList();
    TBasicShape::AttachToProject(message);
}

void TMapShape::Rescale(TMessage& message)
{
    TBasicShape::Rescale(message);
    BuildRegion();
}

bool TMapShape::IntersectsRect(const TRect& rect) const
{
    // Tests the filled pixels, not the frame, so a rectangle lying in an empty corner of the frame
    // or in a hole does not count.
    return ShapeRegion.intersects(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

// ---- Drawing ----------------------------------------------------------------------------------------

QColor TMapShape::PaintColor() const
{
    return TProjectStream::ColorFromFile(Enabled ? Color : DisabledShapeColor);
}

// Paints the region's own rectangles, so the pixels shown are the ones HitTest accepts for an
// unselected shape. Smoothing is off and the colour replaces what lies below, which keeps edge
// pixels from taking mixed colours. A shape with an owner is left out, because it is part of the
// owner's picture.
void TMapShape::Draw(QPainter* painter)
{
    if (painter == nullptr || Owner != nullptr)
        return;
    const QColor color = PaintColor();
    const bool hatched = ColorClassValue == ColorClass::Surface;
    const QBrush brush = hatched ? QBrush(color, Qt::DiagCrossPattern) : QBrush(color);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : ShapeRegion)
        painter->fillRect(rect, brush);
    painter->restore();
    if (hatched && !ScreenPoints.empty()) {
        TCanvas canvas(*painter);
        canvas.SetPenMode(TPenMode::Copy);
        canvas.SetPen(color, 1);
        std::vector<TPoint> points = ScreenPoints;
        // Polyline does not close the figure, so the first point is added again at the end.
        points.push_back(ScreenPoints.front());
        canvas.Polyline(points);
    }
}

// Draws the shape into a mask whose origin and scale differ from the map's. Source shapes get an
// outline in their own colour, cross-hatched on request; other classes become solid black. Surface
// shapes, disabled shapes and shapes with an owner are left out.
void TMapShape::RenderMask(TCanvas& canvas, TPoint origin, double scale, bool hatch)
{
    if (Owner != nullptr || !Enabled || ColorClassValue == ColorClass::Surface || ScreenPoints.empty())
        return;
    std::vector<TPoint> points;
    points.reserve(ScreenPoints.size());
    for (const TPoint& p : ScreenPoints)
        points.push_back(
            TPoint{static_cast<int32_t>((p.x - origin.x) * scale), static_cast<int32_t>((p.y - origin.y) * scale)});
    const QColor color = TProjectStream::ColorFromFile(Color);
    canvas.SetPenMode(TPenMode::Copy);
    if (ColorClassValue == ColorClass::Source) {
        canvas.SetPen(color, 1);
        if (hatch)
            canvas.Painter().setBrush(QBrush(color, Qt::CrossPattern));
        else
            canvas.SetBrushClear();
    } else {
        canvas.SetPen(Qt::black, 1);
        canvas.SetBrush(Qt::black);
    }
    canvas.Polygon(points);
}

void TMapShape::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    // The icon shows the shape's own colour even while the shape is disabled, unlike PaintColor.
    const QColor color = TProjectStream::ColorFromFile(Color);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(color);
    canvas.SetBrush(color);
    canvas.Rectangle(0, 0, rect.Width(), rect.Height());
}

void TMapShape::DrawFrame(int& left, int& top, int& right, int& bottom)
{
    if (Owner == nullptr)
        TBasicShape::DrawFrame(left, top, right, bottom);
}

// ---- Tests ------------------------------------------------------------------------------------------

bool TMapShape::HitTest(int x, int y) const
{
    if (Owner != nullptr)
        return Owner->GetPixelColor(x, y) == Color;
    if (!Selected)
        return Visible && ShapeRegion.contains(QPoint(x, y));
    return T2DMapObject::HitTest(x, y);
}

void TMapShape::OnResetRequest()
{
    TBasicShape::OnResetRequest();
    if (Project == nullptr)
        return;
    const TRect map = Project->MapRect;
    // One point on the map is enough to keep the shape. Right and bottom edges are outside: on a
    // map from 0 to 800, x 799 counts and x 800 does not. A shape without points counts as outside
    // too.
    const bool inside = std::any_of(ScreenPoints.begin(), ScreenPoints.end(), [&map](const TPoint& p) {
        return p.x >= map.left && p.x < map.right && p.y >= map.top && p.y < map.bottom;
    });
    if (!inside)
        Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 0, this);
}

// ---- Names and report -------------------------------------------------------------------------------

std::string TMapShape::GetDisplayName() const
{
    return ColorKey != nullptr ? ColorKey->GetDisplayName() : std::string();
}

std::string TMapShape::GetQualifiedName() const
{
    return ColorKey != nullptr ? ColorKey->GetDisplayName() : std::string();
}

std::string TMapShape::GetListName() const
{
    return ColorKey != nullptr ? ColorKey->GetListName() : std::string();
}

void TMapShape::WriteSummary(TStringList& list) const
{
    if (ColorKey != nullptr)
        ColorKey->WriteSummary(list);
}

// ---- Colour, class and mode -------------------------------------------------------------------------

void TMapShape::SetColor(uint32_t color)
{
    if (color == Color)
        return;
    TProjectColor* baseMap = TMapSurface::OfProject(Project);
    const bool linkedToBaseMap = baseMap != nullptr && ColorKey == baseMap;
    const uint32_t baseColor = baseMap != nullptr ? baseMap->Color : 0;
    // If the shape belongs to the base map and the base map already has the new colour, the shape
    // is only following its key. It then keeps its link, class and mode.
    const bool stays = linkedToBaseMap && color == baseColor;
    if (!stays) {
        if (linkedToBaseMap && Project != nullptr)
            GivenMode = Project->OutputMode;
        TProjectColor::LinkShape(this, false);
    }
    Color = color;
    if (!stays) {
        if (Project != nullptr)
            ColorClassValue = Project->ColorMode;
        if (TProjectColor* key = TProjectColor::LinkShape(this, true))
            GivenMode = key->GivenMode;
    }
    MarkChanged(TProjectColor::ColorChanged, true);
}

// Despite its name it takes a colour class. The order is that of SetColor: unlink under the old
// class, change, link again, take the key's mode.
void TMapShape::SetColorIndex(uint8_t colorClass)
{
    if (colorClass == ColorClassValue)
        return;
    TProjectColor::LinkShape(this, false);
    ColorClassValue = colorClass;
    if (TProjectColor* key = TProjectColor::LinkShape(this, true))
        GivenMode = key->GivenMode;
    MarkChanged(TProjectColor::ColorClassChanged, true);
}

void TMapShape::SetGivenMode(uint8_t mode)
{
    if (mode == GivenMode)
        return;
    // Stored before the key is told, so if the key passes the mode back to this shape, the test
    // above ends the round.
    GivenMode = mode;
    if (ColorKey != nullptr)
        ColorKey->SetGivenMode(mode);
    ApplyGivenModeTelling(nullptr);
    MarkChanged(ChangeCode::GivenModeSwitched, true);
}

void TMapShape::SetEnabled(bool enabled)
{
    if (enabled == Enabled)
        return;
    TBasicShape::SetEnabled(enabled);
    if (Owner != nullptr)
        Owner->ObjectChanged(this, ChangeCode::EnabledSwitched);
}

void TMapShape::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    TBasicShape::SetSelected(selected);
    if (Owner != nullptr)
        Owner->SetSelected(selected);
}

// ---- Mouse, menu, paint can -------------------------------------------------------------------------

void TMapShape::MapMessageHookA(intptr_t)
{}
void TMapShape::MapMessageHookB(intptr_t)
{}

void TMapShape::HandleMouseMessage(TMessage& message)
{
    TBasicShape::HandleMouseMessage(message);
    if (message.Msg == WM_USER_26)
        MapMessageHookA(message.WParam);
    else if (message.Msg == WM_USER_27)
        MapMessageHookB(message.WParam);
}

// With the paint can, a plain click recolours this shape, or changes only its class if it already
// has the drawing colour. With Shift or Ctrl nothing is changed here; the broadcast lets each
// receiving shape decide in HandleShapeMessage.
void TMapShape::OnButtonDown(TMessage& message)
{
    if (Owner != nullptr) {
        Owner->HandleMessage(message);
        return;
    }
    if (Project == nullptr)
        return;
    const uint8_t tool = Project->MapTool;
    if (tool == TMapTool::PaintCan) {
        const uint32_t paint = TProjectStream::ColorToFile(Project->DrawingColor);
        const uint8_t paintClass = Project->ColorMode;
        const bool modified = (message.WParam & (MK_SHIFT | MK_CONTROL)) != 0;
        const TPoint at = MessagePoint(message);
        // The first value chooses the action for all receivers: 1 changes the class, 0 the colour.
        // The clicked shape's colour is copied in, so receivers compare with the colour at the
        // click even after shapes have begun to change.
        TShapeMessage broadcast{Color == paint ? 1 : 0, static_cast<int32_t>(message.WParam), at.x, at.y, Color,
                                ColorClassValue};
        if (!modified) {
            if (Color == paint)
                SetColorIndex(paintClass);
            else
                SetColor(paint);
        } else {
            BroadcastShapeMessage(broadcast);
        }
        return;
    }
    if (tool == 6) // a code no control selects
        return;
    TBasicShape::OnButtonDown(message);
}

// Ctrl picks the shapes that have the clicked shape's colour, Shift those lying under the clicked
// point. With both keys held, Ctrl decides.
void TMapShape::HandleShapeMessage(const TShapeMessage& message)
{
    if (Project == nullptr)
        return;
    const uint32_t paint = TProjectStream::ColorToFile(Project->DrawingColor);
    const uint8_t paintClass = Project->ColorMode;
    const bool ctrl = (message.KeyState & MK_CONTROL) != 0;
    const bool shift = (message.KeyState & MK_SHIFT) != 0;
    bool chosen = false;
    if (ctrl)
        chosen = Color == message.Color;
    else if (shift)
        chosen = HitTest(message.X, message.Y);
    if (!chosen)
        return;
    if (message.Kind == 0)
        SetColor(paint);
    else
        SetColorIndex(paintClass);
}

void TMapShape::BuildPopupMenu()
{
    if (Project == nullptr)
        return;
    Project->ClearPopupMenu();
    AddPopupMenuItem(BaseName + PropertiesItemSuffix, true);
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(BringToFrontItem, true);
    AddPopupMenuItem(SendToBackItem, true);
    AddPopupMenuItem(MergeItem, Project->GetSelectionCount() > 1);
    // Groups are numbered from 1. New shapes have 0 and records without the field give -1, and
    // both mean not merged.
    AddPopupMenuItem(UnmergeItem, MergeGroup >= 1);
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(ZoomInItem, Project->CanZoomIn());
    AddPopupMenuItem(ZoomOutItem, Project->CanZoomOut());
    if (Deletable && Selected) {
        AddPopupMenuItem(SeparatorItem, true);
        AddPopupMenuItem(DeleteItem, true);
    }
}

void TMapShape::OnPopupCommand(const TPopupMenuItem& item)
{
    // Commands are recognised by caption, so these must be the same constants that BuildPopupMenu
    // puts in the menu.
    if (item.Caption == MergeItem) {
        if (Project != nullptr)
            Project->MergeSelection(true);
        return;
    }
    if (item.Caption == UnmergeItem) {
        if (Project != nullptr)
            Project->MergeSelection(false);
        return;
    }
    TBasicShape::OnPopupCommand(item);
}

// Opens the dialog of the colour key, so an edit there concerns the key and not this shape alone.
// Nothing opens while a simulation is under way, and without the flag the pointer tool must be on.
void TMapShape::ShowPropertiesDialog(bool flag)
{
    if (Project == nullptr || ColorKey == nullptr || !Session().Project.SimulationAtRest)
        return;
    if (PointerToolOn() || flag)
        ColorKey->EditProperties(this, flag);
}

// ---- Changes ----------------------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TMapShape>()
{
    TChangeInterest heard = HeardChangesOf<TBasicShape>();
    // These are the codes handled in ObjectChanged; the two lists must be kept in step.
    heard.Hear({ChangeCode::Selection, TProjectColor::ColorChanged, TProjectColor::ColorClassChanged,
                ChangeCode::GivenModeSwitched});
    return heard;
}

// Copies a change from another shape of the same merge group. The setters return at once when the
// value is already equal, which stops the echo: A turns red, B hears it and turns red, and B's own
// notice finds A red already.
void TMapShape::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TBasicShape::ObjectChanged(sender, code);
    if (MergeGroup <= 0 || sender == nullptr || sender == this || sender->Kind != TKind::MapShape)
        return;
    auto* other = dynamic_cast<TMapShape*>(sender);
    if (other == nullptr || other->MergeGroup != MergeGroup)
        return;
    switch (code) {
    case ChangeCode::Selection: SetSelected(other->Selected); break;
    case TProjectColor::ColorChanged: SetColor(other->Color); break;
    case TProjectColor::ColorClassChanged: SetColorIndex(other->ColorClassValue); break;
    case ChangeCode::GivenModeSwitched: SetGivenMode(other->GivenMode); break;
    default: break;
    }
}
