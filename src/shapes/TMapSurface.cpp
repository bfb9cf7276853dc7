#include "shapes/TMapSurface.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TMessageQueue.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

#include <cmath>

void TMapSurface::SetIdentity()
{
    Kind = KindCode(TKind::MapSurface);
    Layer = 1;
    Deletable = false;
    BaseName = Name = "Map Surface";
}

TMapSurface::TMapSurface(TProject* project, int mapWidth, int mapHeight) : TMoveableMapObject(project, TPoint{0, 0})
{
    SetIdentity();
    Width = mapWidth;
    Height = mapHeight;
    if (project != nullptr)
        project->MapSurface = this;
    AddToProject(true);
}

TMapSurface::TMapSurface(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    if (project != nullptr)
        project->MapSurface = this;
    AddLoadedToProject();
}

TMapSurface::TMapSurface(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    if (project != nullptr)
        project->MapSurface = this;
    AddLoadedToProject();
}

TMapSurface::~TMapSurface()
{
    if (Project != nullptr && Project->MapSurface == this)
        Project->MapSurface = nullptr;
}

bool TMapSurface::SetZo(double zo)
{
    if (zo > MaximumZo && !ZoOverride) {
        CurrentPrompter().MessageBox("Maximum Zo is 15 cm unless you override the limit.", WarningCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Warning);
        return false;
    }
    if (zo != Zo) {
        Zo = zo;
        MarkChanged(37, true);
    }
    return true;
}

void TMapSurface::SetZoValid(bool valid)
{
    SetErrorCode(ZoNotUsableError, !valid);
    MarkChanged(98, true);
}

void TMapSurface::SetRoughnessUnknown(bool unknown)
{
    const uint8_t value = unknown ? 1 : 0;
    if (value == RoughnessUnknown)
        return;
    RoughnessUnknown = value;
    MarkChanged(88, true);
}

void TMapSurface::SetTemperature(double celsius)
{
    if (celsius < -270.0)
        celsius = -270.0;
    if (std::fabs(celsius) < 1e-5)
        celsius = 0.0;
    Temperature = celsius;
    SetWarningCode(51, celsius < -100.0 || celsius > 100.0);
    TemperatureValid = true;
}

void TMapSurface::SetTemperatureValid(bool valid)
{
    TemperatureValid = valid;
    MarkChanged(99, true);
}

void TMapSurface::SetColor(uint32_t color)
{
    MapColor = color;
    if (Project != nullptr)
        Project->SendMessage(WM_USER_SET_MAP_COLOR, 0, static_cast<intptr_t>(color));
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
    if (tool == 3 || tool == 4) {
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
