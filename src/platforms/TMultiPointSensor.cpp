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
    TNPointMapObject::SyncNodeLists();
    HandleSize = 7;
    Width = Height = SymbolSize;
    HotSpot = TPoint{SymbolSize / 2, SymbolSize / 2};
}

TMultiPointSensor::TMultiPointSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable)
    : TNPointMapObject(project, nodes), Editable(editable)
{
    SetIdentity();
    SyncNodeLists();
    Name = UniqueObjectName(BaseName);
    Platform = new TMultiPointPlatform(project, this);
    PlatformId = Platform->ObjectId;
    AddToProject(true);
    CreateSensorOfKind(ConcentrationSensorKind, Platform, project != nullptr ? project->OutputMode : 0);
}

TMultiPointSensor::TMultiPointSensor(TProject* project, TProjectStream& stream) : TNPointMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(ClassIDs::TMultiPointSensor);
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
    TMultiPointPlatform* platform = Platform;
    Platform = nullptr;
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

void TMultiPointSensor::Write(TProjectStream& stream) const
{
    TNPointMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TMultiPointSensor);
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteByte(1, ShowIndices ? 1 : 0);
    stream.WriteByte(2, ShowHeights ? 1 : 0);
}

void TMultiPointSensor::ResolveLinks()
{
    TNPointMapObject::ResolveLinks();
    Platform = dynamic_cast<TMultiPointPlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TMultiPointSensor::DeleteNode(int index)
{
    DeleteChainNode(*this, Platform, index);
}

void TMultiPointSensor::InsertNode(int index)
{
    InsertChainNode(*this, Platform, index);
}

void TMultiPointSensor::SetShowIndices(bool on)
{
    if (on != ShowIndices) {
        ShowIndices = on;
        MarkChanged(RedrawChange, true);
    }
}

void TMultiPointSensor::SetShowHeights(bool on)
{
    if (on != ShowHeights) {
        ShowHeights = on;
        MarkChanged(RedrawChange, true);
    }
}

void TMultiPointSensor::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    TNPointMapObject::SetSelected(selected);
    ShowPathMeasurement(*this, Platform);
}

void TMultiPointSensor::CanvasMouseDown(TMessage& message)
{
    TNPointMapObject::CanvasMouseDown(message);
    if (!Selected)
        ShowPathMeasurement(*this, Platform);
}

void TMultiPointSensor::CanvasMouseUp(TMessage& message)
{
    TMoveableMapObject::CanvasMouseUp(message);
    if (Selected)
        ShowPathMeasurement(*this, Platform);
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
    draw.SetBrushClear();
    for (const TPoint& p : Nodes)
        draw.Rectangle(p.x - 4, p.y - 4, p.x + 5, p.y + 5);
    draw.SetPen(Red, 1, TPenStyle::Dot);
    for (std::size_t i = 1; i < Nodes.size(); ++i)
        draw.Line(Nodes[i - 1].x, Nodes[i - 1].y, Nodes[i].x, Nodes[i].y);
    DrawPathEnds(canvas, Nodes.front(), Nodes.back());
    DrawNodeLabels(canvas, *this, Platform, ShowIndices, ShowHeights);
    if (!Enabled) {
        draw.SetPen(Red, 1, TPenStyle::Solid);
        draw.SetBrushClear();
        for (const TPoint p : {Nodes.front(), Nodes.back()})
            draw.Rectangle(p.x - HotSpot.x - 1, p.y - HotSpot.y - 1, p.x - HotSpot.x + Width + 1,
                           p.y - HotSpot.y + Height + 1);
    }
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

std::string TMultiPointSensor::GetListName() const
{
    return PathSensorListName(Name, Platform);
}

void TMultiPointSensor::AppendErrorMessages(TStringList&) const
{}

void TMultiPointSensor::WriteSummary(TStringList& list) const
{
    WritePathSensorSummary(*this, Platform, list, false);
}

void TMultiPointSensor::SetDeletable(bool deletable)
{
    if (deletable == Deletable)
        return;
    TNPointMapObject::SetDeletable(deletable);
    if (Platform != nullptr) {
        Platform->SetDeletable(deletable);
        if (TSensor* sensor = Platform->GetSensor(0))
            sensor->SetDeletable(deletable);
    }
}
