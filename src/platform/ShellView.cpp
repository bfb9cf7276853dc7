#include "platform/ShellView.h"

#include <algorithm>

void HeadlessShellView::AddOrRemoveListedObject(TMapObject* object, bool add)
{
    std::erase(Listed, object);
    if (add)
        Listed.push_back(object);
}

bool HeadlessShellView::IsMenuItemVisible(const std::string& name) const
{
    auto found = Menu.find(name);
    return found != Menu.end() && found->second.Visible;
}

bool HeadlessShellView::IsMenuItemChecked(const std::string& name) const
{
    auto found = Menu.find(name);
    return found != Menu.end() && found->second.Checked;
}

bool HeadlessShellView::IsMenuItemEnabled(const std::string& name) const
{
    auto found = Menu.find(name);
    return found != Menu.end() && found->second.Enabled;
}

void HeadlessShellView::ShowObjectInfo(TMapObject* object, int x, int y)
{
    InfoObject = object;
    InfoVisible = true;
    InfoX = x;
    InfoY = y;
}

void HeadlessShellView::LogRunEvent(int event, int argument)
{
    Log.push_back("run event " + std::to_string(event) + " " + std::to_string(argument));
}

void HeadlessShellView::FlashControlColor(const std::string& name, const QColor& first, const QColor& second,
                                          int times, const QColor& final)
{
    Flashes.push_back(FlashRecord{name, first, second, times, final});
    Colors[name] = final;
}

void HeadlessShellView::ShowRunStateNotice(bool show, const std::string& text, bool showPaintBox, const QColor& color)
{
    Visibility["SimStatusPanel"] = show;
    Captions["SimLabel"] = text;
    Colors["ImagePanel"] = color;
    Visibility["RunPaintBox"] = showPaintBox;
}

bool HeadlessShellView::IsControlVisible(const std::string& name) const
{
    auto found = Visibility.find(name);
    return found != Visibility.end() && found->second;
}

std::string HeadlessShellView::Caption(const std::string& name) const
{
    auto found = Captions.find(name);
    return found != Captions.end() ? found->second : std::string();
}

QColor HeadlessShellView::ControlColor(const std::string& name) const
{
    auto found = Colors.find(name);
    return found != Colors.end() ? found->second : QColor();
}

namespace {
ShellView* InstalledView = nullptr;
}

ShellView& CurrentShellView()
{
    static HeadlessShellView ownView;
    return InstalledView != nullptr ? *InstalledView : ownView;
}

void SetCurrentShellView(ShellView* view)
{
    InstalledView = view;
}

void HeadlessShellView::UpdateZoomDisplay(int x, int y, uint8_t previousTool)
{
    ZoomDisplays.push_back(ZoomDisplayRecord{x, y, previousTool});
}

void HeadlessShellView::ShowPointerStatus(bool inside, double x, double y, const std::string& text,
                                          const QColor& swatch, const QImage& legend)
{
    PointerStatus = PointerStatusRecord{inside, x, y, text, swatch, legend.copy()};
    ++PointerStatusUpdates;
}
