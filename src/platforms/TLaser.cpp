/*
 * Puts a two-ended line on the map and hands the measuring to a line platform it owns. A new line
 * builds its platform from its own end points and then puts a concentration sensor on it; a copy
 * gets a new platform but no sensor here. A loaded line knows only the platform's id until
 * ResolveLinks turns it into a pointer, so the methods allow for a null platform. Selecting,
 * clicking and dragging refresh the measure panel, and deleting the line deletes the platform.
 */
#include "platforms/TLaser.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platforms/PathSensorParts.h"
#include "platforms/TLinePlatform.h"
#include "project/TProject.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QPainter>

void TLaser::SetIdentity()
{
    Kind = KindCode(TKind::Laser);
    BaseName = "Line Concentration Sensor";
    Layer = 8;
    GivenModeAllowed = true;
    // The box is 15 pixels larger than the symbol, with the hot spot near its middle: a symbol 17
    // wide gives a width of 32 and a hot spot at 17 / 2 + 8 = 16.
    Width = LaserSymbol().width() + 15;
    Height = LaserSymbol().height() + 15;
    HotSpot = TPoint{LaserSymbol().width() / 2 + 8, LaserSymbol().height() / 2 + 8};
}

// The order matters: the platform's constructor lays out its locations from this line's end
// points, which the base has already set, and the sensor needs the finished platform. Without a
// project the sensor's output mode is 0.
TLaser::TLaser(TProject* project, uint8_t userLine, TPoint start, TPoint end)
    : TTwoPointMapObject(project, start, end), UserLine(userLine)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    Platform = new TLinePlatform(project, this);
    PlatformId = Platform->ObjectId;
    AddToProject(true);
    CreateSensorOfKind(ConcentrationSensorKind, Platform, project != nullptr ? project->OutputMode : 0);
}

TLaser::TLaser(const TLaser& source) : TTwoPointMapObject(source), UserLine(source.UserLine)
{
    SetIdentity();
    // The source's size and hot spot replace the defaults SetIdentity has just set.
    Width = source.Width;
    Height = source.Height;
    HotSpot = source.HotSpot;
    // A copy never shares the original's platform: it gets an empty one of its own.
    Platform = new TLinePlatform(Project, this);
    // The id must name the new platform, because a saved copy finds its platform again by this
    // number.
    PlatformId = Platform->ObjectId;
    AddToProject(false);
}

TLaser::TLaser(TProject* project, TLegacyStream& legacy) : TTwoPointMapObject(project, legacy)
{
    SetIdentity();
    // This integer is read only to bring the stream to the platform's id, which follows it.
    int32_t ignored = 0;
    legacy.ReadInt32(ignored);
    legacy.ReadInt32(PlatformId);
    UserLine = 1;
    // Old files remembered the Measurement page as page 1; the Species page now stands before it.
    if (DialogPage == 1)
        DialogPage = 2;
    AddLoadedToProject();
}

TLaser::TLaser(TProject* project, TProjectStream& stream) : TTwoPointMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(TLaser::ClassID);
    stream.ReadInt32(0, PlatformId);
    // A stream without this field gives 1, a line placed by the user.
    stream.ReadByteDefault(1, UserLine, 1);
    AddLoadedToProject();
}

// The pointer is cleared before the platform is deleted, so nothing reached during the deletion
// can use it through this line. When the whole project is being destroyed, the platform is left
// alone here.
TLaser::~TLaser()
{
    TLinePlatform* platform = Platform;
    Platform = nullptr;
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    // The platform goes with its line, and the platform's sensors with it.
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

TMapObject* TLaser::Clone() const
{
    return new TLaser(*this);
}

void TLaser::Write(TProjectStream& stream) const
{
    TTwoPointMapObject::Write(stream);
    stream.SetClassID(TLaser::ClassID);
    // Before ResolveLinks has run the pointer is null; the id as read is then written back, so the
    // link is not lost.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteByte(1, UserLine);
}

void TLaser::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TTwoPointMapObject::FinishLegacyRead(legacy, version);
    if (version < 11)
        Selectable = true;
}

// Needs the platform to be loaded already. An id that finds nothing, or an object of another type,
// leaves Platform null and marks the project's load as failed.
void TLaser::ResolveLinks()
{
    TTwoPointMapObject::ResolveLinks();
    Platform = dynamic_cast<TLinePlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

// ---- Selection and the measure panel -----------------------------------------------------------------

void TLaser::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    TTwoPointMapObject::SetSelected(selected);
    // Runs on deselecting as well, after the base has handled the change.
    ShowPathMeasurement(*this, Platform);
}

void TLaser::CanvasMouseDown(TMessage& message)
{
    TTwoPointMapObject::CanvasMouseDown(message);
    ShowPathMeasurement(*this, Platform);
}

void TLaser::DragTo(TMessage& message)
{
    TTwoPointMapObject::DragTo(message);
    // While several objects are selected, dragging leaves the panel alone.
    if (Selected && Project != nullptr && Project->GetSelectionCount() == 1)
        ShowPathMeasurement(*this, Platform);
}

void TLaser::ShowPropertiesDialog(bool flag)
{
    // With the flag set the dialog opens whatever tool is active; otherwise only the pointer tool
    // opens it.
    if (!flag && !PointerToolOn())
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute("TLaserDataForm", *this, flag);
}

// ---- Drawing ----------------------------------------------------------------------------------------

bool TLaser::IsVisibleInCurrentMode() const
{
    // Naming the rotatable base directly passes over any visibility rule of the two-point class.
    return TRotatableMapObject::IsVisibleInCurrentMode();
}

void TLaser::Draw(QPainter* canvas)
{
    if (canvas == nullptr)
        return;
    const TPoint start = Position;
    const TPoint end = EndPoint;
    DrawLaserSymbol(canvas, start.x - 6, start.y - 6);
    DrawLaserSymbol(canvas, end.x - 6, end.y - 6);
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    draw.Line(start.x, start.y, end.x, end.y);
    DrawPathEnds(canvas, start, end);
    // The label lists the sensors' symbols with commas, and a question mark follows each sensor
    // whose given mode is on: A and B, with B given, read "A,B?".
    if (Platform != nullptr && Platform->GetSensorCount() > 0) {
        std::string label;
        for (int i = 0; i < Platform->GetSensorCount(); ++i) {
            const TSensor* sensor = Platform->GetSensor(i);
            if (!label.empty())
                label += ",";
            label += std::string(SensorKindSymbol(sensor->SensorKind)) + (sensor->GivenMode != 0 ? "?" : "");
        }
        TFont font;
        font.Size = 8;
        font.Color = Red;
        draw.SetFont(font);
        draw.SetBrushClear();
        // Centred on the start point, with the text's lower edge 18 pixels above it.
        draw.TextOut(start.x - draw.TextWidth(label) / 2, start.y - 18 - draw.TextHeight(label), label);
    }
    // A disabled line gets a red frame one pixel outside the box at each end: for a point at x
    // 100, hot spot 16 and width 32 it runs from 83 to 117.
    if (!Enabled) {
        draw.SetPen(Red, 1, TPenStyle::Solid);
        draw.SetBrushClear();
        for (const TPoint p : {start, end})
            draw.Rectangle(p.x - HotSpot.x - 1, p.y - HotSpot.y - 1, p.x - HotSpot.x + Width + 1,
                           p.y - HotSpot.y + Height + 1);
    }
}

void TLaser::DrawIcon(QPainter* canvas, const TRect&)
{
    DrawLaserSymbol(canvas, 4, 3);
}

// ---- Texts ------------------------------------------------------------------------------------------

std::string TLaser::GetListName() const
{
    return PathSensorListName(Name, Platform);
}

void TLaser::AppendErrorMessages(TStringList& list) const
{
    if (!ErrorCodes.Has(13))
        return;
    // One code serves both heights, so the start height decides the text: a start of 1.5 means the
    // end is at fault. Without a platform the start is named.
    const bool startHigh = Platform != nullptr && Platform->GetStartHeightInUnits() >= 1e-8;
    list.AddObject(Name + (startHigh ? ": end height is zero." : ": start height is zero."), this);
}

void TLaser::WriteSummary(TStringList& list) const
{
    WritePathSensorSummary(*this, Platform, list, true);
}

void TLaser::SetDeletable(bool deletable)
{
    if (deletable == Deletable)
        return;
    TTwoPointMapObject::SetDeletable(deletable);
    if (Platform != nullptr) {
        Platform->SetDeletable(deletable);
        // Only the first sensor follows the line's setting; an empty platform gives null and is
        // skipped.
        if (TSensor* sensor = Platform->GetSensor(0))
            sensor->SetDeletable(deletable);
    }
}
