#include "shapes/TMapSurface.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TMessageQueue.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

void TMapSurface::SetIdentity()
{
    Kind = KindCode(TKind::MapSurface);
    Layer = 1;
    Deletable = false;
    BaseName = Name = "Map Surface";
}

TMapSurface::TMapSurface(TProject* project, int mapWidth, int mapHeight) : TGroundSurface(project, TPoint{0, 0})
{
    SetIdentity();
    Width = mapWidth;
    Height = mapHeight;
    AddToProject(true);
}

TMapSurface::TMapSurface(TProject* project, TLegacyStream& legacy) : TGroundSurface(project, legacy)
{
    AddLoadedToProject();
}

TMapSurface::TMapSurface(TProject* project, TProjectStream& stream) : TGroundSurface(project, stream)
{
    AddLoadedToProject();
}

void TMapSurface::SetSelected(bool)
{
    Selected = false;
    CurrentShellView().SelectListedObject(nullptr);
}

void TMapSurface::OnButtonDown(TMessage& message)
{
    if (Project == nullptr)
        return;
    const uint8_t tool = Project->MapTool;
    if (tool == TMapTool::ObjectInfo) {
        TMapObject::OnButtonDown(message);
        return;
    }
    if (Project->GetSelectionCount() > 0)
        Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    if (tool == TMapTool::Rotate || tool == TMapTool::Rescale) {
        double scale = 0.0;
        TMessage rescale;
        rescale.Msg = WM_USER_RESCALE_FACTOR;
        rescale.Data = &scale;
        Project->SendMessage(rescale);
    }
}

void TMapSurface::Draw(QPainter* painter)
{
    if (painter == nullptr || Project == nullptr)
        return;
    TCanvas canvas(*painter);
    const QColor color = TProjectStream::ColorFromFile(MapColor);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(color);
    canvas.SetBrush(color);
    canvas.Rectangle(0, 0, Project->MapWidth, Project->MapHeight);
}
