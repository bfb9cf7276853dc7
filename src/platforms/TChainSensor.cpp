/*
 * Keeps a chain of map nodes and the multi-segment platform it owns in step, through creation,
 * copying, loading, node edits and deletion. A deriving class builds the platform and hands it
 * over through one of the two attach methods; after loading, ResolveLinks finds it again by
 * PlatformId. Node edits pass through the chain, the platform and the concentration sensor's
 * records in that order, and only then is the change announced. Much of the rest copes with a null
 * Platform, which is the state before attaching and after DeletePlatform.
 */
#include "platforms/TChainSensor.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "platforms/PathSensorParts.h"
#include "platforms/TMultiSegmentPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorFactory.h"
#include "sensors/TConcentrationSensor.h"

#include <QPainter>

namespace {

// Does nothing without a platform, or when sensor 0 is absent or of another type, so the node
// edits can call it unconditionally.
void MatchChainSensorRecords(TMultiSegmentPlatform* platform)
{
    if (platform == nullptr)
        return;
    if (auto* sensor = dynamic_cast<TConcentrationSensor*>(platform->GetSensor(0)))
        sensor->SyncRecordsToPlatform();
}

} // namespace

TChainSensor::TChainSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable)
    : TNPointMapObject(project, nodes), Editable(editable)
{}

// Platform and PlatformId are left out of the list on purpose of ownership: they start as null and
// 0, and AttachCopiedPlatform fills them with the copy's own platform.
TChainSensor::TChainSensor(const TChainSensor& source)
    : TNPointMapObject(source), Editable(source.Editable), ShowIndices(source.ShowIndices),
      ShowHeights(source.ShowHeights)
{}

// Reads none of the fields declared in TChainSensor. PlatformId has to be set by the deriving
// class before ResolveLinks runs, or the lookup is made with 0.
TChainSensor::TChainSensor(TProject* project, TProjectStream& stream) : TNPointMapObject(project, stream) {}

// The platform must not be null, as its id is taken at once. Platform and id are set before the
// sensor joins the project, so whoever hears of the new object finds it complete.
void TChainSensor::AttachNewPlatform(TMultiSegmentPlatform* platform)
{
    Platform = platform;
    PlatformId = Platform->ObjectId;
    AddToProject(true);
    CreateSensorOfKind(ConcentrationSensorKind, Platform, Project != nullptr ? Project->OutputMode : 0);
}

// Unlike AttachNewPlatform, this makes no concentration sensor on the platform. The pointer must
// not be null here either.
void TChainSensor::AttachCopiedPlatform(TMultiSegmentPlatform* platform)
{
    Platform = platform;
    PlatformId = Platform->ObjectId;
    AddToProject(false);
}

void TChainSensor::DeletePlatform()
{
    TMultiSegmentPlatform* platform = Platform;
    // Cleared before the deletion, so that anything called back meanwhile sees no platform, and a
    // second call does nothing.
    Platform = nullptr;
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    // Cuts the link back to this sensor first, since the platform must not reach its carrier while
    // it is being deleted.
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

void TChainSensor::ResolveLinks()
{
    TNPointMapObject::ResolveLinks();
    // An id that leads to an object of another kind counts as not found, and a chain without its
    // platform fails the load.
    Platform = OwnPlatformOf(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

// ---- Node edits -------------------------------------------------------------------------------------

void TChainSensor::DeleteNode(int index)
{
    // At least two nodes must stay, so a chain of two refuses any deletion.
    if (NodeCount < 3 || index < 0 || index >= NodeCount)
        return;
    // The platform keeps node data of its own, which still has the old count while the base
    // removes the node. Its updates are held until the chain is done, then it is told which node
    // went.
    if (Platform != nullptr)
        Platform->HoldNodeUpdates(true);
    TNPointMapObject::DeleteNode(index);
    if (Platform != nullptr) {
        Platform->HoldNodeUpdates(false);
        Platform->DeleteNode(index);
    }
    // Comes after both node lists agree, because the records are matched to the platform's new
    // locations.
    MatchChainSensorRecords(Platform);
    MarkChanged(ChangeCode::NodesEdited, true);
}

void TChainSensor::InsertNode(int index)
{
    // The valid indices match the gaps between neighbouring nodes: with 4 nodes they are 1, 2 and
    // 3.
    if (NodeCount >= TNPointMapObject::MaximumNodeCount || index < 1 || index >= NodeCount)
        return;
    if (Platform != nullptr)
        Platform->HoldNodeUpdates(true);
    TNPointMapObject::InsertNode(index);
    if (Platform != nullptr) {
        // The hold must end before the platform inserts its own node; the steps mirror those in
        // DeleteNode.
        Platform->HoldNodeUpdates(false);
        Platform->InsertNode(index);
    }
    MatchChainSensorRecords(Platform);
    MarkChanged(ChangeCode::NodesEdited, true);
}

void TChainSensor::SetShowIndices(bool on)
{
    if (on != ShowIndices) {
        ShowIndices = on;
        MarkChanged(RedrawChange, true);
    }
}

void TChainSensor::SetShowHeights(bool on)
{
    if (on != ShowHeights) {
        ShowHeights = on;
        MarkChanged(RedrawChange, true);
    }
}

// ---- Selection --------------------------------------------------------------------------------------

void TChainSensor::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    // The base stores the new state first, so the measure panel is updated for the selection as it
    // now is.
    TNPointMapObject::SetSelected(selected);
    ShowPathMeasurement(*this, Platform);
}

void TChainSensor::CanvasMouseDown(TMessage& message)
{
    TNPointMapObject::CanvasMouseDown(message);
    // After a press the panel is refreshed here only if the chain is still unselected;
    // CanvasMouseUp covers the selected case, when a drag may have changed the path.
    if (!Selected)
        ShowPathMeasurement(*this, Platform);
}

void TChainSensor::CanvasMouseUp(TMessage& message)
{
    TMoveableMapObject::CanvasMouseUp(message);
    if (Selected)
        ShowPathMeasurement(*this, Platform);
}

// ---- Drawing and texts ------------------------------------------------------------------------------

void TChainSensor::DrawEndsAndLabels(QPainter* canvas) const
{
    if (canvas == nullptr || Nodes.empty())
        return;
    const TPoint first = Nodes.front();
    const TPoint last = Nodes.back();
    DrawPathEnds(canvas, first, last);
    if (ShowIndices || ShowHeights) {
        // "2 (1.5m)", "2" or "1.5m" above every node.
        TCanvas draw(*canvas);
        TFont font;
        font.Size = 8;
        font.Color = Red;
        draw.SetFont(font);
        draw.SetBrushClear();
        // Without a platform the labels fall back to a height of 0 and the unit m.
        const std::string unit =
            Platform != nullptr ? std::string(UnitName(HeightUnitNames, Platform->HeightUnit)) : "m";
        for (int i = 0; i < NodeCount; ++i) {
            const std::string height =
                FormatByPattern(Platform != nullptr ? Platform->GetNodeHeightInUnits(i) : 0.0, "#0.##") + unit;
            std::string text;
            if (ShowIndices && ShowHeights)
                text = std::to_string(i) + " (" + height + ")";
            else if (ShowIndices)
                text = std::to_string(i);
            else
                text = height;
            const TPoint p = Nodes[static_cast<std::size_t>(i)];
            // Centres the text over the node with its lower edge 12 pixels above it. For a node at
            // (100, 80) and a text 30 wide and 10 high, the corner is (85, 58).
            draw.TextOut(p.x - draw.TextWidth(text) / 2, p.y - draw.TextHeight(text) - 12, text);
        }
    }
    if (!Enabled) {
        TCanvas draw(*canvas);
        draw.SetPen(Red, 1, TPenStyle::Solid);
        draw.SetBrushClear();
        // Only the two ends are framed, one pixel outside the symbol. With a hot spot of (8, 8)
        // and a size of 16 by 16, an end at (100, 80) gets a frame from (91, 71) to (109, 89).
        for (const TPoint p : {first, last})
            draw.Rectangle(p.x - HotSpot.x - 1, p.y - HotSpot.y - 1, p.x - HotSpot.x + Width + 1,
                           p.y - HotSpot.y + Height + 1);
    }
}

std::string TChainSensor::GetListName() const
{
    return PathSensorListName(Name, Platform);
}

void TChainSensor::AppendErrorMessages(TStringList&) const
{}

void TChainSensor::SetDeletable(bool deletable)
{
    // An unchanged flag stops here and is not passed on, so platform and sensor 0 follow changes
    // of this flag only.
    if (deletable == Deletable)
        return;
    TNPointMapObject::SetDeletable(deletable);
    if (Platform != nullptr) {
        Platform->SetDeletable(deletable);
        if (TSensor* sensor = Platform->GetSensor(0))
            sensor->SetDeletable(deletable);
    }
}
