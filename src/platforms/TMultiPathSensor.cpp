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

namespace {

void MatchSensorRecords(TMultiSegmentPlatform* platform)
{
    if (platform == nullptr)
        return;
    if (auto* sensor = dynamic_cast<TConcentrationSensor*>(platform->GetSensor(0)))
        sensor->SyncRecordsToPlatform();
}

} // namespace

// ---- Shared by the chain sensors --------------------------------------------------------------------

void DeleteChainNode(TNPointMapObject& chain, TMultiSegmentPlatform* platform, int index)
{
    if (chain.NodeCount < 3 || index < 0 || index >= chain.NodeCount)
        return;
    if (platform != nullptr)
        platform->HoldNodeUpdates(true);
    chain.TNPointMapObject::DeleteNode(index);
    if (platform != nullptr) {
        platform->HoldNodeUpdates(false);
        platform->DeleteNode(index);
    }
    MatchSensorRecords(platform);
    chain.MarkChanged(ChangeCode::NodesEdited, true);
}

void InsertChainNode(TNPointMapObject& chain, TMultiSegmentPlatform* platform, int index)
{
    if (chain.NodeCount >= TNPointMapObject::MaximumNodeCount || index < 1 || index >= chain.NodeCount)
        return;
    if (platform != nullptr)
        platform->HoldNodeUpdates(true);
    chain.TNPointMapObject::InsertNode(index);
    if (platform != nullptr) {
        platform->HoldNodeUpdates(false);
        platform->InsertNode(index);
    }
    MatchSensorRecords(platform);
    chain.MarkChanged(ChangeCode::NodesEdited, true);
}

void DrawNodeLabels(QPainter* canvas, const TNPointMapObject& chain, const TMultiSegmentPlatform* platform,
                    bool indices, bool heights)
{
    if (canvas == nullptr || (!indices && !heights))
        return;
    TCanvas draw(*canvas);
    TFont font;
    font.Size = 8;
    font.Color = Red;
    draw.SetFont(font);
    draw.SetBrushClear();
    const std::string unit = platform != nullptr ? std::string(UnitName(HeightUnitNames, platform->HeightUnit)) : "m";
    for (int i = 0; i < chain.NodeCount; ++i) {
        const std::string height =
            FormatByPattern(platform != nullptr ? platform->GetNodeHeightInUnits(i) : 0.0, "#0.##") + unit;
        std::string text;
        if (indices && heights)
            text = std::to_string(i) + " (" + height + ")";
        else if (indices)
            text = std::to_string(i);
        else
            text = height;
        const TPoint p = chain.Nodes[static_cast<std::size_t>(i)];
        draw.TextOut(p.x - draw.TextWidth(text) / 2, p.y - draw.TextHeight(text) - 12, text);
    }
}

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
    TNPointMapObject::SyncNodeLists();
    HandleSize = 7;
    Width = LaserSymbol().width() + 15;
    Height = LaserSymbol().height() + 15;
    HotSpot = TPoint{LaserSymbol().width() / 2 + 8, LaserSymbol().height() / 2 + 8};
}

TMultiPathSensor::TMultiPathSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable)
    : TNPointMapObject(project, nodes), Editable(editable)
{
    SetIdentity();
    SyncNodeLists();
    Name = UniqueObjectName(BaseName);
    Platform = new TMultiPathPlatform(project, this);
    PlatformId = Platform->ObjectId;
    AddToProject(true);
    CreateSensorOfKind(ConcentrationSensorKind, Platform, project != nullptr ? project->OutputMode : 0);
}

TMultiPathSensor::TMultiPathSensor(const TMultiPathSensor& source)
    : TNPointMapObject(source), Editable(source.Editable), ShowLocations(source.ShowLocations),
      ShowIndices(source.ShowIndices), ShowHeights(source.ShowHeights)
{
    SetIdentity();
    SyncNodeLists();
    // Sharing the original's platform would leave both deleting it: the copy builds its own.
    Platform = new TMultiPathPlatform(Project, this);
    PlatformId = Platform->ObjectId;
    AddToProject(false);
}

TMultiPathSensor::TMultiPathSensor(TProject* project, TProjectStream& stream) : TNPointMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(ClassIDs::TMultiPathSensor);
    uint8_t editable = 1;
    uint8_t locations = 1;
    uint8_t indices = 1;
    uint8_t heights = 1;
    stream.ReadInt32(0, PlatformId);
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
    TMultiPathPlatform* platform = Platform;
    Platform = nullptr;
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

TMapObject* TMultiPathSensor::Clone() const
{
    return new TMultiPathSensor(*this);
}

void TMultiPathSensor::Write(TProjectStream& stream) const
{
    TNPointMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TMultiPathSensor);
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteByte(1, Editable ? 1 : 0);
    stream.WriteByte(2, ShowLocations ? 1 : 0);
    stream.WriteByte(3, ShowIndices ? 1 : 0);
    stream.WriteByte(4, ShowHeights ? 1 : 0);
}

void TMultiPathSensor::ResolveLinks()
{
    TNPointMapObject::ResolveLinks();
    Platform = dynamic_cast<TMultiPathPlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TMultiPathSensor::DeleteNode(int index)
{
    DeleteChainNode(*this, Platform, index);
}

void TMultiPathSensor::InsertNode(int index)
{
    InsertChainNode(*this, Platform, index);
}

void TMultiPathSensor::SetShowIndices(bool on)
{
    if (on != ShowIndices) {
        ShowIndices = on;
        MarkChanged(RedrawChange, true);
    }
}

void TMultiPathSensor::SetShowHeights(bool on)
{
    if (on != ShowHeights) {
        ShowHeights = on;
        MarkChanged(RedrawChange, true);
    }
}

// ---- Selection --------------------------------------------------------------------------------------

void TMultiPathSensor::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    TNPointMapObject::SetSelected(selected);
    ShowPathMeasurement(*this, Platform);
}

void TMultiPathSensor::CanvasMouseDown(TMessage& message)
{
    TNPointMapObject::CanvasMouseDown(message);
    if (!Selected)
        ShowPathMeasurement(*this, Platform);
}

void TMultiPathSensor::CanvasMouseUp(TMessage& message)
{
    TMoveableMapObject::CanvasMouseUp(message);
    if (Selected)
        ShowPathMeasurement(*this, Platform);
}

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
    heard.Hear({ChangeCode::NodesEdited});
    return heard;
}

void TMultiPathSensor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TNPointMapObject::ObjectChanged(sender, code);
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
    for (std::size_t i = 1; i + 1 < Nodes.size(); ++i)
        draw.Rectangle(Nodes[i].x - 4, Nodes[i].y - 4, Nodes[i].x + 5, Nodes[i].y + 5);
    for (std::size_t i = 1; i < Nodes.size(); ++i)
        draw.Line(Nodes[i - 1].x, Nodes[i - 1].y, Nodes[i].x, Nodes[i].y);
    if (ShowLocations && Platform != nullptr) {
        draw.SetBrush(Red);
        for (int i = 0; i < Platform->GetLocationCount(); ++i) {
            const TPoint p = Platform->GetLocationPoint(i);
            draw.Rectangle(p.x - 1, p.y - 1, p.x + 2, p.y + 2);
        }
    }
    DrawPathEnds(canvas, first, last);
    DrawNodeLabels(canvas, *this, Platform, ShowIndices, ShowHeights);
    if (!Enabled) {
        draw.SetPen(Red, 1, TPenStyle::Solid);
        draw.SetBrushClear();
        for (const TPoint p : {first, last})
            draw.Rectangle(p.x - HotSpot.x - 1, p.y - HotSpot.y - 1, p.x - HotSpot.x + Width + 1,
                           p.y - HotSpot.y + Height + 1);
    }
}

void TMultiPathSensor::DrawIcon(QPainter* canvas, const TRect&)
{
    DrawLaserSymbol(canvas, 4, 3);
}

std::string TMultiPathSensor::GetListName() const
{
    return PathSensorListName(Name, Platform);
}

void TMultiPathSensor::AppendErrorMessages(TStringList&) const
{}

void TMultiPathSensor::WriteSummary(TStringList& list) const
{
    WritePathSensorSummary(*this, Platform, list, true);
}

void TMultiPathSensor::SetDeletable(bool deletable)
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
