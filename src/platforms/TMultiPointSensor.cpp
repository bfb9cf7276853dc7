/*
 * Draws a chain of separate intakes, saves and loads it, and owns the platform that puts a
 * location on each node. The constructor for a new sensor sets identity, node lists and name
 * before it attaches the platform, which reads the nodes at once. The loading constructor takes
 * just the platform's id, and Write stores that id again.
 */
#include "platforms/TMultiPointSensor.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platforms/PathSensorParts.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorFactory.h"

#include <QPainter>

void TMultiPointSensor::SetIdentity()
{
    Kind = KindCode(TKind::MultiPointSensor);
    BaseName = "Multi-Point Concentration Sensor";
    Layer = 8;
    GivenModeAllowed = true;
}

void TMultiPointSensor::SyncNodeLists()
{
    // The sizes below follow the base call so that they prevail; a SymbolSize of 32 puts the hot
    // spot at 16, 16.
    TNPointMapObject::SyncNodeLists();
    HandleSize = 7;
    Width = Height = SymbolSize;
    HotSpot = TPoint{SymbolSize / 2, SymbolSize / 2};
}

TMultiPointSensor::TMultiPointSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable)
    : TChainSensor(project, nodes, editable)
{
    SetIdentity();
    SyncNodeLists();
    Name = UniqueObjectName(BaseName);
    AttachNewPlatform(new TMultiPointPlatform(project, this));
}

TMultiPointSensor::TMultiPointSensor(TProject* project, TProjectStream& stream) : TChainSensor(project, stream)
{
    SetIdentity();
    // Keys 0 to 2 lie in this class's own block. Key 1 is ShowIndices here but Editable in
    // TMultiPathSensor, so the two layouts must not be mixed.
    stream.SetClassID(TMultiPointSensor::ClassID);
    uint8_t indices = 1;
    uint8_t heights = 1;
    stream.ReadInt32(0, PlatformId);
    stream.ReadByteDefault(1, indices, 1);
    stream.ReadByteDefault(2, heights, 1);
    ShowIndices = indices != 0;
    ShowHeights = heights != 0;
    if (!Nodes.empty())
        SyncNodeLists();
    AddLoadedToProject();
}

TMultiPointSensor::~TMultiPointSensor()
{
    DeletePlatform();
}

TMultiPointPlatform* TMultiPointSensor::GetPlatform() const
{
    // Unchecked cast: the platform this class attaches is a TMultiPointPlatform.
    return static_cast<TMultiPointPlatform*>(Platform);
}

TMultiSegmentPlatform* TMultiPointSensor::OwnPlatformOf(TMapObject* object) const
{
    return dynamic_cast<TMultiPointPlatform*>(object);
}

void TMultiPointSensor::Write(TProjectStream& stream) const
{
    TNPointMapObject::Write(stream);
    stream.SetClassID(TMultiPointSensor::ClassID);
    // Falls back to the loaded id when there is no platform object, so saving does not lose the
    // link.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteByte(1, ShowIndices ? 1 : 0);
    stream.WriteByte(2, ShowHeights ? 1 : 0);
}

void TMultiPointSensor::ShowPropertiesDialog(bool flag)
{
    if (!flag && !PointerToolOn())
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute("TMultiPointDataForm", *this, flag);
}

void TMultiPointSensor::Draw(QPainter* canvas)
{
    if (canvas == nullptr || Nodes.empty())
        return;
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    // With no brush the squares stay hollow and the map shows through them.
    draw.SetBrushClear();
    for (const TPoint& p : Nodes)
        draw.Rectangle(p.x - 4, p.y - 4, p.x + 5, p.y + 5);
    // Changed after the squares are drawn, so their outlines stay solid and the links between the
    // intakes are dotted.
    draw.SetPen(Red, 1, TPenStyle::Dot);
    for (std::size_t i = 1; i < Nodes.size(); ++i)
        draw.Line(Nodes[i - 1].x, Nodes[i - 1].y, Nodes[i].x, Nodes[i].y);
    DrawEndsAndLabels(canvas);
}

void TMultiPointSensor::DrawIcon(QPainter* canvas, const TRect&)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    draw.SetBrushClear();
    draw.Rectangle(1, 1, 31, 31);
}

void TMultiPointSensor::WriteSummary(TStringList& list) const
{
    WritePathSensorSummary(*this, Platform, list, false);
}
