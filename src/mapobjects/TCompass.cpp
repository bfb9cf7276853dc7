/*
 * Keeps the project's compass rose: its angle, its drawing and its storage. SetAngle refreshes the
 * stored sine and cosine with the angle, RotateAboutCentre works from those two alone, and Draw
 * passes the star and the letter through it. Each constructor registers the object as
 * Project->Compass, and the destructor withdraws it. Code that writes Angle directly must update
 * CosAngle and SinAngle too, or the drawing and the summary disagree.
 */
#include "mapobjects/TCompass.h"

#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"

#include <QPainter>

#include <array>
#include <cmath>

// ---- Constructors -----------------------------------------------------------------------------------

TCompass::TCompass(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    Deletable = false;
    Kind = KindCode(TKind::Compass);
    Layer = 10;
    Shown = true;
    InClipRegion = true;
    Angle = 0.0;
    CosAngle = 1.0;
    SinAngle = 0.0;
    // An odd size has a middle pixel: offset 25, with 25 pixels on either side. Drawing, rotation
    // and hit test use that 25 as a literal, so a new size affects them as well.
    Width = 51;
    Height = 51;
    SetName(CompassName);
    if (BaseName.empty())
        BaseName = CompassName;
    AddToProject(true);
    if (project != nullptr)
        project->Compass = this;
}

TCompass::TCompass(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    // The legacy reads carry no keys, so their order alone decides which field gets which value.
    legacy.ReadDouble(Angle);
    legacy.ReadDouble(CosAngle);
    legacy.ReadDouble(SinAngle);
    FinishRead();
}

TCompass::TCompass(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(TCompass::ClassID);
    stream.ReadDouble(0, Angle);
    stream.ReadDouble(1, CosAngle);
    stream.ReadDouble(2, SinAngle);
    FinishRead();
}

void TCompass::FinishRead()
{
    InClipRegion = true;
    AddLoadedToProject();
    if (Project != nullptr)
        Project->Compass = this;
}

TCompass::~TCompass()
{
    // The comparison keeps a later rose registered when an earlier one is destroyed.
    if (Project != nullptr && Project->Compass == this)
        Project->Compass = nullptr;
}

void TCompass::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    // Has to follow the base class's Write, so that keys 0 to 2 go into this class's own block,
    // where the stream constructor reads them.
    stream.SetClassID(TCompass::ClassID);
    stream.WriteDouble(0, Angle);
    stream.WriteDouble(1, CosAngle);
    stream.WriteDouble(2, SinAngle);
}

const QImage& TCompass::Icon()
{
    return MapIcon("SHOWCOMPASS");
}

// ---- Operations -------------------------------------------------------------------------------------

void TCompass::SetAngle(double angle)
{
    if (std::fabs(angle - Angle) < 1e-8)
        return;
    Angle = angle;
    SinAngle = std::sin(Angle);
    CosAngle = std::cos(Angle);
    MarkChanged(AngleChanged, true);
}

TPoint TCompass::RotateAboutCentre(TPoint point) const
{
    // With y growing downwards this turns clockwise. For a rose at (100, 100) the centre is (125,
    // 125); after a quarter turn (cosine 0, sine 1) the north point (125, 100) has dx 0, dy -25
    // and lands on (150, 125).
    const double cx = ExactPosition.x + 25.0;
    const double cy = ExactPosition.y + 25.0;
    const double dx = point.x - cx;
    const double dy = point.y - cy;
    return TPoint{RoundHalfAway(cx + dx * CosAngle - dy * SinAngle), RoundHalfAway(cy + dx * SinAngle + dy * CosAngle)};
}

// ---- Overrides --------------------------------------------------------------------------------------

void TCompass::CanvasResized(int, int)
{
    if (Project == nullptr)
        return;
    // Pulls the rose back when the map shrinks: at a map width of 400 the limit is 400 - 51 - 1 =
    // 348, so x = 380 becomes 348 and x = 200 stays.
    const int x = std::min(RoundHalfAway(ExactPosition.x), Project->MapWidth - Width - 1);
    const int y = std::min(RoundHalfAway(ExactPosition.y), Project->MapHeight - Height - 1);
    SetPosition(x, y);
}

void TCompass::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const TPoint c{Position.x + 25, Position.y + 25};
    const TPoint n{c.x, Position.y};
    const TPoint e{Position.x + Width, c.y};
    const TPoint s{c.x, Position.y + Height};
    const TPoint w{Position.x, c.y};
    // The star's inner corners, 6 pixels out along each diagonal. They turn with the tips; the
    // round dial needs no turning.
    const TPoint nw = RotateAboutCentre(TPoint{c.x - 6, c.y - 6});
    const TPoint ne = RotateAboutCentre(TPoint{c.x + 6, c.y - 6});
    const TPoint se = RotateAboutCentre(TPoint{c.x + 6, c.y + 6});
    const TPoint sw = RotateAboutCentre(TPoint{c.x - 6, c.y + 6});
    const TPoint rn = RotateAboutCentre(n);
    const TPoint re = RotateAboutCentre(e);
    const TPoint rs = RotateAboutCentre(s);
    const TPoint rw = RotateAboutCentre(w);

    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(QColor(255, 0, 0));
    canvas.SetBrush(QColor(0, 255, 255));
    canvas.Ellipse(Position.x, Position.y, Position.x + Width, Position.y + Height);

    // A four-pointed star of two-coloured points: each polygon is two triangles meeting at the centre.
    struct TStarPart
    {
        QColor Color;
        std::array<TPoint, 6> Points;
    };
    const std::array<TStarPart, 4> star{{
        {QColor(255, 255, 255), {c, nw, rn, c, re, ne}},
        {QColor(192, 192, 192), {c, se, rs, c, rw, sw}},
        {QColor(0, 0, 255), {c, nw, rw, c, sw, rs}},
        {QColor(0, 0, 128), {c, rn, ne, c, re, se}},
    }};
    for (const TStarPart& part : star) {
        canvas.SetPen(part.Color);
        canvas.SetBrush(part.Color);
        canvas.Polygon(part.Points);
    }

    // The letter N above the north point, turned with the rose.
    const std::array<TPoint, 4> letter{{
        RotateAboutCentre(TPoint{c.x - 3, c.y - 29}),
        RotateAboutCentre(TPoint{c.x - 3, c.y - 39}),
        RotateAboutCentre(TPoint{c.x + 4, c.y - 29}),
        RotateAboutCentre(TPoint{c.x + 4, c.y - 39}),
    }};
    // The points run bottom left, top left, bottom right, top right, so one polyline makes the
    // three strokes of the N.
    canvas.SetPen(Qt::black, 2);
    canvas.SetBrushClear();
    canvas.Polyline(letter);
}

bool TCompass::HitTest(int x, int y) const
{
    // For a selected rose the base class decides alone, without reaching the Visible check or the
    // circle below.
    if (Selected)
        return TMoveableMapObject::HitTest(x, y);
    if (!Visible)
        return false;
    // The dial: a circle of 25 pixels about the centre of the 50 x 50 icon.
    return PointWithinRadius(TPoint{x, y}, TPoint{Position.x + 25, Position.y + 25}, 25);
}

void TCompass::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr || Icon().isNull())
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left + 1, rect.top + 1, Icon());
}

void TCompass::WriteSummary(TStringList& list) const
{
    list.Add(" " + Name + NameSeparatorText, HeadingLineTag);
    list.Add(" Angle (degrees): " + FormatByPattern(Angle * 180.0 / Pi, "###0.0"), PlainLineTag);
}

QRegion TCompass::CreateRegion() const
{
    // The ellipse's box is 52 by 52, one pixel more each way than the dial that Draw paints.
    return QRegion(QRect(Position.x, Position.y, Width + 1, Height + 1), QRegion::Ellipse);
}
