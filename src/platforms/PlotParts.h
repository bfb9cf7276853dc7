#pragma once
// What the profile and transect plots share: their results window (made through the result-window
// service on first demand, its bounds stored in the project file), and their data channels, which
// hand a data device one quantity of every location in one multi-value channel.
#include "platform/ResultWindowService.h"

#include <memory>
#include <string>
#include <vector>

class TDataChannel;
class TMapObject;
class TProjectStream;
class TSensorPlatform;

// The plot's results window and the bounds read from the project file.
class TPlotWindow
{
public:
    static constexpr int NoBounds = -100;

    explicit TPlotWindow(std::string windowClass) : WindowClass(std::move(windowClass)) {}

    ResultWindow* Get() const { return Window.get(); }
    // The window, made when none exists: placed at the stored bounds (the window ignores bounds that do
    // not lie on a screen) and given its sensor list. Null when the service has no window of the class.
    ResultWindow* Ensure(TMapObject& owner);
    // Ensure, then show.
    void Show(TMapObject& owner);
    void Free() { Window.reset(); }
    // The run events a window follows: 0 (initialised) and 5 (completed).
    void PassRunEvent(int event);
    // Four int32 fields from the first: the window's bounds, or -100 each when no window exists.
    void WriteBounds(TProjectStream& stream, int firstField) const;
    // The four fields into the stored bounds; an absent field leaves its value.
    void ReadBounds(TProjectStream& stream, int firstField);

    TWindowBounds Stored{NoBounds, NoBounds, NoBounds, NoBounds};

private:
    std::string WindowClass;
    std::unique_ptr<ResultWindow> Window;
};

// The window's part of a plot's change handling, after the plot's own: the sensor list after a change
// of the platform's sensors (57) or locations (30), or of an attached sensor's species (96); the results
// after a change of heights (13) or of the height unit (16), when the window is visible or `evenHidden`.
void RefreshPlotWindow(ResultWindow* window, const TMapObject* sender, uint8_t code, const TSensorPlatform* platform,
                       bool evenHidden);
// The platform's last sensor becomes the object when it is one of its sensors, else none.
void SelectPlatformSensor(TSensorPlatform& platform, const void* object);
// The information request while a run is on and the plot has sensors: the results window in place of
// the information panel (true). False when the panel is to show instead.
bool ShowPlotForInfo(TMapObject& plot, TPlotWindow& window, const TSensorPlatform* platform);

// A sensor channel that the plot offers, with the name the platform lists it by.
struct TPlotEntry
{
    std::string Name;
    TDataChannel* Channel = nullptr;
};
// The sensor channels that the plot offers, in the platform's list order: each sensor's channels
// without its height channel and, unless kept, its "Enabled" channel.
std::vector<TPlotEntry> PlotSensorChannels(TSensorPlatform& platform, bool keepEnabled);
// Clears the plot's bus and defines its channels: the leading ones (mode 0, numeric), then one per
// sensor channel (mode 2, not numeric, the name the platform lists), each carrying `valueCount` values.
void DefinePlotChannels(TMapObject& plot, TSensorPlatform& platform, const std::vector<std::string>& leading,
                        bool keepEnabled, int valueCount);
// Whether a plot offers its channels to the device: a data device that is neither a data source nor
// a chart recorder.
bool PlotServesDevice(const TMapObject* device);
// "," or the requesting data logger's or chart recorder's own delimiter.
char PlotDelimiter(const TMapObject* requester);
// The values, each formatted in full precision, joined by the delimiter with none after the last.
std::string JoinPlotValues(const std::vector<double>& values, char delimiter);
// The values of a sensor channel at the locations first..last, or nothing when the channel no longer
// belongs to a sensor of the platform.
bool SensorChannelValues(TSensorPlatform& platform, TDataChannel* channel, int first, int last,
                         std::vector<double>& values);
// "-9999" for each of `count` locations, joined as JoinPlotValues joins.
std::string MissingPlotValues(int count, char delimiter);
