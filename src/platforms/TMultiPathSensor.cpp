/*
 * Draws an open path on the map, saves and loads it, and creates and deletes the platform that
 * holds its measuring points. A new or copied sensor sets its identity and node lists first and
 * then attaches a platform of its own, since the platform reads the nodes while it is being built.
 * A loaded sensor reads just the platform's id. When the nodes change, the platform rebuilds its
 * locations and announces it, and ObjectChanged answers with a redraw.
 */
#include "platforms/TMultiPathSensor.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platforms/PathSensorParts.h"
#include "platforms/TMultiPathPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorFactory.h"
#include "sensors/TConcentrationSensor.h"

#include <QPainter>

// ---- The multi-path sensor --------------------------------------------------------------------------

void TMultiPathSensor::SetIdentity()
{
    Kind = KindCode(TKind::MultiPathSensor);
    BaseName = "Multi-Path Concentration Sensor";
    Layer = 8;
    GivenModeAllowed = true;
}

void TMultiPathSensor::SyncNodeLists()
{
    // The base call comes first so that the sizes set here are the ones that remain. A symbol 20
    // pixels wide gives a Width of 35 and a hot spot at x = 18.
    TNPointMapObject::SyncNodeLists();
    HandleSize = 7;
    Width = LaserSymbol().width() + 15;
    Height = LaserSymbol().height() + 15;
    HotSpot = TPoint{LaserSymbol().width() / 2 + 8, LaserSymbol().height() / 2 + 8};
}

TMultiPathSensor::TMultiPathSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable)
    : TChainSensor(project, nodes, editable)
{
    SetIdentity();
    SyncNodeLists();
    // Needs BaseName from SetIdentity. The platform comes last because its constructor already
    // places locations on this sensor's nodes.
    Name = UniqueObjectName(BaseName);
    AttachNewPlatform(new TMultiPathPlatform(project, this));
}

TMultiPathSensor::TMultiPathSensor(const TMultiPathSensor& source)
    : TChainSensor(source), ShowLocations(source.ShowLocations)
{
    SetIdentity();
    SyncNodeLists();
    // Sharing the original's platform would leave both deleting it: the copy builds its own.
    AttachCopiedPlatform(new TMultiPathPlatform(Project, this));
}

TMultiPathSensor::TMultiPathSensor(TProject* project, TProjectStream& stream) : TChainSensor(project, stream)
{
    SetIdentity();
    // Selects this class's own block of keys; the key numbers below must match those in Write.
    stream.SetClassID(TMultiPathSensor::ClassID);
    uint8_t editable = 1;
    uint8_t locations = 1;
    uint8_t indices = 1;
    uint8_t heights = 1;
    stream.ReadInt32(0, PlatformId);
    // Each option has 1 as its default, so a file without the key loads with the option on.
    stream.ReadByteDefault(1, editable, 1);
    stream.ReadByteDefault(2, locations, 1);
    stream.ReadByteDefault(3, indices, 1);
    stream.ReadByteDefault(4, heights, 1);
    Editable = editable != 0;
    ShowLocations = locations != 0;
    ShowIndices = indices != 0;
    ShowHeights = heights != 0;
    if (!Nodes.empty())
        SyncNodeLists();
    AddLoadedToProject();
}

TMultiPathSensor::~TMultiPathSensor()
{
    DeletePlatform();
}

TMultiPathPlatform* TMultiPathSensor::GetPlatform() const
{
    // The cast is unchecked and holds because the constructors here attach nothing but a
    // TMultiPathPlatform.
    return static_cast<TMultiPathPlatform*>(Platform);
}

TMultiSegmentPlatform* TMultiPathSensor::OwnPlatformOf(TMapObject* object) const
{
    // Gives null for null and for an object of another class.
    return dynamic_cast<TMultiPathPlatform*>(object);
}

TMapObject* TMultiPathSensor::Clone() const
{
    return new TMultiPathSensor(*this);
}

void TMultiPathSensor::Write(TProjectStream& stream) const
{
    TNPointMapObject::Write(stream);
    stream.SetClassID(TMultiPathSensor::ClassID);
    // Without a platform object the id read at loading is written back, so the reference survives
    // a load and save.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteByte(1, Editable ? 1 : 0);
    stream.WriteByte(2, ShowLocations ? 1 : 0);
    stream.WriteByte(3, ShowIndices ? 1 : 0);
    stream.WriteByte(4, ShowHeights ? 1 : 0);
}

// ---- Dialog and changes ----------------------------------------------------------------------------

void TMultiPathSensor::ShowPropertiesDialog(bool flag)
{
    if (!flag && !PointerToolOn())
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute("TMultiPathDataForm", *this, flag);
}

template <> TChangeInterest HeardChangesOf<TMultiPathSensor>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // ObjectChanged below acts on this code, so the two have to be changed together.
    heard.Hear({ChangeCode::NodesEdited});
    return heard;
}

void TMultiPathSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TNPointMapObject::ObjectChanged(sender, code);
    // The null test matters when Platform is null as well: the two would otherwise compare equal.
    if (sender != nullptr && sender == Platform && code == ChangeCode::NodesEdited)
        MarkChanged(RedrawChange, false);
}

// ---- Drawing and texts ------------------------------------------------------------------------------

void TMultiPathSensor::Draw(QPainter* canvas)
{
    if (canvas == nullptr || Nodes.empty())
        return;
    const TPoint first = Nodes.front();
    const TPoint last = Nodes.back();
    DrawLaserSymbol(canvas, first.x - 6, first.y - 6);
    DrawLaserSymbol(canvas, last.x - 6, last.y - 6);
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    // Covers the inner nodes, since the ends carry laser symbols; a chain of two nodes gets no
    // squares.
    for (std::size_t i = 1; i + 1 < Nodes.size(); ++i)
        draw.Rectangle(Nodes[i].x - 4, Nodes[i].y - 4, Nodes[i].x + 5, Nodes[i].y + 5);
    for (std::size_t i = 1; i < Nodes.size(); ++i)
        draw.Line(Nodes[i - 1].x, Nodes[i - 1].y, Nodes[i].x, Nodes[i].y);
    // Drawn after the lines so that the filled points stay visible on top of them.
    if (ShowLocations && Platform != nullptr) {
        draw.SetBrush(Red);
        for (int i = 0; i < Platform->GetLocationCount(); ++i) {
            const TPoint p = Platform->GetLocationPoint(i);
            draw.Rectangle(p.x - 1, p.y - 1, p.x + 2, p.y + 2);
        }
    }
    DrawEndsAndLabels(canvas);
}

void TMultiPathSensor::DrawIcon(QPainter* canvas, const TRect&)
{
    DrawLaserSymbol(canvas, 4, 3);
}

void TMultiPathSensor::WriteSummary(TStringList& list) const
{
    WritePathSensorSummary(*this, Platform, list, true);
}
