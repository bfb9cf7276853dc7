/*
 * Shared helpers for grid plots: run-state tests, result windows, summary text, the properties
 * dialog and nested rectangles. Run state comes from the session's project flags and decides when
 * a window may open and what the summary says. Windows are created through the result window
 * service, then refreshed or given a new sensor list as the platform reports changes.
 */
#include "platforms/GridPlotParts.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TStringList.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "platforms/TSensorPlatform.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TSensor.h"

#include <algorithm>

bool PlotsInEditMode()
{
    const auto& state = Session().Project;
    // A finished run with only SimulationDone set is neither in edit mode here nor in progress in
    // RunInProgress.
    return !(state.SimulationRunning || state.SimulationPaused || state.StepCompleted || state.SimulationDone);
}

bool RunInProgress()
{
    const auto& state = Session().Project;
    return state.SimulationRunning || state.SimulationPaused || state.StepCompleted;
}

bool SensorToolOn(const TMapObject& object)
{
    const TProject* project = object.GetProject();
    const TMapToolInfo* info = project != nullptr ? FindMapTool(project->MapTool) : nullptr;
    return info != nullptr && info->Placing == TPlacingKind::Sensor;
}

void TGridPlotWindow::Show(TMapObject& owner)
{
    // The window is created once and reused; the service may return null, in which case nothing is
    // shown and the next call tries again.
    if (Window == nullptr)
        Window = CurrentResultWindowService().Create(ContourResultsForm, owner);
    if (Window != nullptr)
        Window->Show();
}

void TGridPlotWindow::OpenOnRelease(TMapObject& owner)
{
    // An existing window blocks this path even when it is hidden; only Show brings it back.
    if (!owner.Enabled || PlotsInEditMode() || Window != nullptr)
        return;
    CurrentShellView().HideInfoPanel();
    Show(owner);
    CurrentShellView().SelectListedObject(&owner);
}

void TGridPlotWindow::Refresh()
{
    if (Window != nullptr)
        Window->UpdateResults();
}

namespace {

// Codes after which a window no longer matches its platform: a new grid size, other sensors.
bool ChangesTheWindow(uint8_t code)
{
    return code == TSensorPlatform::LocationsChanged || code == TSensorPlatform::SensorsChanged;
}

} // namespace

void TGridPlotWindow::PlatformChanged(uint8_t code)
{
    if (Window != nullptr && ChangesTheWindow(code))
        Window->UpdateSensorList();
}

void TGridPlotWindowList::OpenNew(TMapObject& owner)
{
    // Hidden windows are destroyed here, before a new one is added, so the list does not grow with
    // each window that was closed.
    std::erase_if(Windows, [](const std::unique_ptr<ResultWindow>& window) { return !window->IsVisible(); });
    CurrentShellView().HideInfoPanel();
    if (auto window = CurrentResultWindowService().Create(ContourResultsForm, owner)) {
        window->Show();
        Windows.push_back(std::move(window));
    }
    CurrentShellView().SelectListedObject(&owner);
}

void TGridPlotWindowList::PlatformChanged(uint8_t code)
{
    if (ChangesTheWindow(code))
        for (const auto& window : Windows)
            window->UpdateSensorList();
}

void WritePlotSummary(TStringList& list, const TMapObject& plot, const TSensorPlatform* platform)
{
    list.Add(" " + plot.Name + ": ", HeadingLineTag);
    if (!plot.Enabled) {
        list.Add(" Not enabled", NotEnabledLineTag);
        return;
    }
    // The pending line does not end the summary: the platform's own lines still follow it.
    if (RunInProgress())
        list.Add(" " + ResultsPendingText, NotEnabledLineTag);
    if (platform != nullptr)
        platform->WriteSummary(list);
}

void EditPlotProperties(TMapObject& plot, TSensorPlatform* platform, void* object, const std::string& form)
{
    if (platform == nullptr)
        return;
    const auto& sensors = platform->GetSensors();
    // The caller passes a map object, or something else (a window) that matches no sensor.
    const auto found = std::find_if(sensors.begin(), sensors.end(), [object](TSensor* sensor) {
        // The sensor is converted to its TMapObject base before the address is compared, because a
        // base subobject may lie at a different address from the sensor itself.
        return static_cast<void*>(static_cast<TMapObject*>(sensor)) == object;
    });
    // Set before the dialog runs; null when the object is no sensor of this platform, which also
    // drops an earlier choice.
    platform->LastSensor = found != sensors.end() ? *found : nullptr;
    TMapObject::TBusy busy(plot);
    plot.DialogOpen = true;
    CurrentDialogService().Execute(form, plot, true);
    plot.DialogOpen = false;
}

// When given, fills must hold at least three colours, one for each inset; when null, only the red
// outlines are drawn.
void DrawNestedRectangles(QPainter* canvas, const TRect& rect, const std::array<int, 3>& insets, const QColor* fills)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    draw.SetPen(QColor(255, 0, 0), 1, TPenStyle::Solid);
    draw.SetBrushClear();
    for (std::size_t n = 0; n < insets.size(); ++n) {
        if (fills != nullptr)
            draw.SetBrush(fills[n]);
        const int inset = insets[n];
        // Only the size of rect counts, not its position: width 100 with inset 10 gives x from 10
        // to 90. Later rectangles paint over earlier ones, so filled insets need to run from small
        // to large to stay visible.
        draw.Rectangle(inset, inset, rect.Width() - inset, rect.Height() - inset);
    }
}
