#pragma once
// What the grid plots share (contour, cross-section and condition-number plots, the flux sensor): the
// results window they own, the state of the run they ask, their summary and their dialog.
#include "platform/ResultWindowService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <array>

class QColor;
class QPainter;
class TMapObject;
class TSensorPlatform;
class TStringList;
struct TRect;

inline const std::string ContourResultsForm = "TContourPlotResultsForm";
inline const std::string ViewPlotItem = "&View Plot";

// No run going on and none finished: the plots show no results and open no window.
bool PlotsInEditMode();
// A run or a step is under way.
bool RunInProgress();
// A sensor-placing tool is active in the object's project.
bool SensorToolOn(const TMapObject& object);

// The results window of a plot: made on first demand through the result-window service, kept until
// the plot goes.
class TGridPlotWindow
{
public:
    // Made when there is none yet, then shown.
    void Show(TMapObject& owner);
    // A click released on an enabled plot once results exist opens the window (once): the information
    // panel is hidden and the plot selected in the object list.
    void OpenOnRelease(TMapObject& owner);
    void Refresh();
    // The platform's grid size or sensors changed: the window follows before it reads a value.
    void PlatformChanged(uint8_t code);
    bool Exists() const { return Window != nullptr; }
    void Close() { Window.reset(); }

private:
    std::unique_ptr<ResultWindow> Window;
};

// Windows opened one after another, a new one at every opening (the condition-number plot's): the
// owner keeps every handle and releases them all when it goes, which closes the windows still open.
class TGridPlotWindowList
{
public:
    // A new window, shown, the plot selected in the object list; handles of windows closed meanwhile
    // are let go first.
    void OpenNew(TMapObject& owner);
    void PlatformChanged(uint8_t code);
    bool Exists() const { return !Windows.empty(); }
    std::size_t Count() const { return Windows.size(); }
    void Close() { Windows.clear(); }

private:
    std::vector<std::unique_ptr<ResultWindow>> Windows;
};

// " name: ", then while enabled the pending notice during a run and the platform's lines, else
// "Not enabled".
void WritePlotSummary(TStringList& list, const TMapObject& plot, const TSensorPlatform* platform);
// The platform's last sensor becomes the object asked about when it is one of its sensors (else none);
// then the plot's dialog opens on the plot.
void EditPlotProperties(TMapObject& plot, TSensorPlatform* platform, void* object, const std::string& form);

// The icon of a plot in lists and on buttons: three red-edged rectangles inset from the icon's box by
// the given amounts, filled with the colours when given, else clear.
void DrawNestedRectangles(QPainter* canvas, const TRect& rect, const std::array<int, 3>& insets,
                          const QColor* fills = nullptr);
