/*
 * Connects a plot to its results window and to the sensor channels of its platform. The window is
 * created on demand, then follows run events and change codes, and its bounds pass through the
 * project stream. On the data side, the platform's channel listing is filtered into entries, the
 * entries become channels on the plot's bus, and the values of a range of locations are later
 * fetched and joined as text. Filtering and definition must use the same keepEnabled choice, or
 * positions in the two lists no longer match.
 */
#include "platforms/PlotParts.h"

#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TDelimitedOutput.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "platforms/TSensorPlatform.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "sensors/TConcentrationSensor.h"
#include "sensors/TSensor.h"

#include <algorithm>

// ---- The results window -----------------------------------------------------------------------------

ResultWindow* TPlotWindow::Ensure(TMapObject& owner)
{
    if (Window == nullptr) {
        Window = CurrentResultWindowService().Create(WindowClass, owner);
        if (Window == nullptr)
            return nullptr;
        // One coordinate other than NoBounds is enough to apply the bounds; when both are still
        // -100 the window keeps the place it was created with.
        if (Stored.Left != NoBounds || Stored.Top != NoBounds)
            Window->SetBounds(Stored);
        // The list is filled here once, at creation; later changes reach the window through
        // RefreshPlotWindow.
        Window->UpdateSensorList();
    }
    return Window.get();
}

void TPlotWindow::Show(TMapObject& owner)
{
    if (ResultWindow* window = Ensure(owner))
        window->Show();
}

void TPlotWindow::PassRunEvent(int event)
{
    // A run event does not create a window; one opened later gets its sensor list from Ensure
    // instead.
    if (Window == nullptr)
        return;
    if (event == 0)
        Window->BeginRun();
    else if (event == 5)
        Window->EndRun();
}

void TPlotWindow::WriteBounds(TProjectStream& stream, int firstField) const
{
    const TWindowBounds bounds = Window != nullptr ? Window->GetBounds() : TWindowBounds{NoBounds, NoBounds, NoBounds, NoBounds};
    stream.WriteInt32(firstField, bounds.Left);
    stream.WriteInt32(firstField + 1, bounds.Top);
    stream.WriteInt32(firstField + 2, bounds.Width);
    stream.WriteInt32(firstField + 3, bounds.Height);
}

void TPlotWindow::ReadBounds(TProjectStream& stream, int firstField)
{
    stream.ReadInt32Default(firstField, Stored.Left, Stored.Left);
    stream.ReadInt32Default(firstField + 1, Stored.Top, Stored.Top);
    stream.ReadInt32Default(firstField + 2, Stored.Width, Stored.Width);
    stream.ReadInt32Default(firstField + 3, Stored.Height, Stored.Height);
}

void RefreshPlotWindow(ResultWindow* window, const TMapObject* sender, uint8_t code, const TSensorPlatform* platform,
                       bool evenHidden)
{
    if (window == nullptr || sender == nullptr || platform == nullptr)
        return;
    // A change sent by the platform itself is settled in this branch; the test below is for
    // changes sent by a sensor.
    if (sender == platform) {
        if (code == TSensorPlatform::SensorsChanged || code == TSensorPlatform::LocationsChanged)
            window->UpdateSensorList();
        else if ((code == TSensorPlatform::HeightUnitChanged || code == TSensorPlatform::HeightChanged) &&
                 (evenHidden || window->IsVisible()))
            window->UpdateResults();
        return;
    }
    // A species change counts only from a sensor attached to this platform, so sensors of other
    // platforms do not disturb the list.
    const auto* sensor = dynamic_cast<const TSensor*>(sender);
    if (sensor != nullptr && code == TConcentrationSensor::SpeciesSetChanged && sensor->GetPlatform() == platform)
        window->UpdateSensorList();
}

void SelectPlatformSensor(TSensorPlatform& platform, const void* object)
{
    // The object is only compared by address and never dereferenced, so a pointer to something
    // other than a sensor simply finds no match.
    const auto& sensors = platform.GetSensors();
    const auto found = std::find_if(sensors.begin(), sensors.end(),
                                    [object](const TSensor* sensor) { return sensor == object; });
    platform.LastSensor = found != sensors.end() ? *found : nullptr;
}

bool ShowPlotForInfo(TMapObject& plot, TPlotWindow& window, const TSensorPlatform* platform)
{
    const TProject* project = plot.GetProject();
    // RunInitialised is read only after both the project and its clock are known to exist.
    const bool running = project != nullptr && project->Clock != nullptr && project->Clock->RunInitialised;
    if (!plot.Enabled || !running || platform == nullptr || platform->GetSensorCount() == 0)
        return false;
    ShellView& view = CurrentShellView();
    view.HideInfoPanel();
    window.Show(plot);
    view.SelectListedObject(&plot);
    return true;
}

// ---- Channels ---------------------------------------------------------------------------------------

std::vector<TPlotEntry> PlotSensorChannels(TSensorPlatform& platform, bool keepEnabled)
{
    TChannelMenu list;
    platform.ListChannels(list);
    std::vector<TPlotEntry> entries;
    for (const TChannelMenuItem& item : list) {
        TDataChannel* channel = item.Channel;
        if (channel == nullptr)
            continue;
        if (const auto* sensor = dynamic_cast<const TSensor*>(channel->GetOwner())) {
            // The height channel is recognised by identity, the "Enabled" channel by its label.
            // Channels whose owner is not a sensor skip both tests and are kept.
            if (channel == sensor->GetHeightChannel())
                continue;
            if (!keepEnabled && channel->Label == TSensor::EnabledLabel)
                continue;
        }
        entries.push_back(TPlotEntry{item.Name, channel});
    }
    return entries;
}

void DefinePlotChannels(TMapObject& plot, TSensorPlatform& platform, const std::vector<std::string>& leading,
                        bool keepEnabled, int valueCount)
{
    TDataBus& bus = plot.GetDataBus();
    // Clearing first keeps a repeated call from adding the same channels again.
    bus.Clear();
    // The count must fit 16 bits: 0 becomes 1 and 70000 becomes 65535, where a bare cast would
    // turn 65536 into 0.
    const auto count = static_cast<uint16_t>(std::clamp(valueCount, 1, 65535));
    // The leading channels are added first, so with two of them the first sensor entry is the
    // third channel added.
    for (const std::string& label : leading)
        bus.AddChannel(ChannelMode::Input, label, true, nullptr, count);
    for (const TPlotEntry& entry : PlotSensorChannels(platform, keepEnabled))
        bus.AddChannel(ChannelMode::Output, entry.Name, false, nullptr, count);
}

bool PlotServesDevice(const TMapObject* device)
{
    if (device == nullptr || device->Family != FamilyCode::DataDevice)
        return false;
    return !KindHasTrait(device->Kind, TKindTrait::NotServedByPlots);
}

char PlotDelimiter(const TMapObject* requester)
{
    // The cast of a null requester gives null, so a missing requester gets the comma too.
    if (const auto* device = dynamic_cast<const TDelimitedOutput*>(requester))
        return device->GetColumnDelimiter();
    return ',';
}

std::string JoinPlotValues(const std::vector<double>& values, char delimiter)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += delimiter;
        text += FormatValuePrecise(values[i]);
    }
    return text;
}

bool SensorChannelValues(TSensorPlatform& platform, TDataChannel* channel, int first, int last,
                         std::vector<double>& values)
{
    // A non-null channel must still be alive here, because its owner is asked for before anything
    // else is checked.
    auto* sensor = channel != nullptr ? dynamic_cast<TSensor*>(channel->GetOwner()) : nullptr;
    if (sensor == nullptr || sensor->GetPlatform() != &platform)
        return false;
    // The sensor is asked for values by the channel's position on its own bus, which differs from
    // the position on the plot's bus.
    const int j = sensor->GetDataBus().IndexOf(channel);
    if (j < 0)
        return false;
    // Cleared only once the channel is accepted, so after a false return the caller's values are
    // unchanged. Both ends of the range count: 2 to 4 gives three values, and a last below first
    // gives none but still returns true.
    values.clear();
    for (int i = first; i <= last; ++i)
        values.push_back(sensor->GetValueAt(j, i, 0));
    return true;
}

std::string MissingPlotValues(int count, char delimiter)
{
    std::string text;
    // A count of 0 or less gives an empty string.
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += delimiter;
        text += MissingValueText;
    }
    return text;
}
