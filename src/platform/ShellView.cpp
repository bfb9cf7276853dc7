/*
 * Turns calls meant for a window into plain members that can be read back, and chooses the view
 * the core talks to. State such as run texts, panel flags and colours is overwritten by the latest
 * call, while log lines, flashes and zoom changes are appended in call order. Callers get their
 * view from CurrentShellView, so a view must be installed before the calls it is to receive. Map
 * objects are held as bare pointers, not owned.
 */
#include "platform/ShellView.h"

#include "platform/TPopupMenu.h"

#include <algorithm>

void HeadlessShellView::AddOrRemoveListedObject(TMapObject* object, bool add)
{
    // Erasing first keeps an object listed at most once: adding it again moves it to the end, and
    // removing one that is not listed changes nothing.
    std::erase(Listed, object);
    if (add)
        Listed.push_back(object);
}

void HeadlessShellView::ForgetObject(TMapObject* object)
{
    std::erase(Listed, object);
    if (ListSelection == object)
        ListSelection = nullptr;
    // A panel showing another object stays open.
    if (InfoObject == object) {
        InfoObject = nullptr;
        InfoVisible = false;
    }
}

bool HeadlessShellView::IsMenuItemVisible(const std::string& name) const
{
    // Looked up with find, since [] would add an entry; a name never set reads as hidden.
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

void HeadlessShellView::ShowPopupMenu(const TPopupMenu& menu)
{
    ++PopupsShown;
    ShownPopup.clear();
    for (const TPopupMenuItem& item : menu.GetItems())
        ShownPopup.push_back(item.Caption);
}

void HeadlessShellView::LogRunEvent(int event, int argument)
{
    Log.push_back("run event " + std::to_string(event) + " " + std::to_string(argument));
}

void HeadlessShellView::SetRunCommandEnabled(TRunCommand command, bool enabled, TCommandControls controls)
{
    // A new command starts as {false, false}, so enabling only its Button gives {true, false}, and
    // asking for ButtonAndMenuItem then still answers false.
    auto& state = RunCommands[command];
    if (controls != TCommandControls::MenuItem)
        state.first = enabled;
    if (controls != TCommandControls::Button)
        state.second = enabled;
}

bool HeadlessShellView::IsRunCommandEnabled(TRunCommand command, TCommandControls controls) const
{
    auto found = RunCommands.find(command);
    if (found == RunCommands.end())
        return false;
    switch (controls) {
    case TCommandControls::Button: return found->second.first;
    case TCommandControls::MenuItem: return found->second.second;
    case TCommandControls::ButtonAndMenuItem: return found->second.first && found->second.second;
    }
    return false;
}

void HeadlessShellView::FlashRunStateColor(const QColor& first, const QColor& second, int times, const QColor& final)
{
    Flashes.push_back(FlashRecord{first, second, times, final});
    // Nothing is animated here: the colour the flashing ends on counts at once.
    RunStateColorShown = final;
}

void HeadlessShellView::ShowRunStateNotice(bool show, const std::string& text, bool showActivity, const QColor& color)
{
    RunPanels[TRunPanel::RunStateNotice] = show;
    // Text and colour are stored even when the notice is being hidden.
    RunTexts[TRunText::RunState] = text;
    RunStateColorShown = color;
    RunPanels[TRunPanel::RunActivity] = showActivity;
}

bool HeadlessShellView::IsRunPanelVisible(TRunPanel panel) const
{
    auto found = RunPanels.find(panel);
    return found != RunPanels.end() && found->second;
}

std::string HeadlessShellView::RunText(TRunText which) const
{
    auto found = RunTexts.find(which);
    return found != RunTexts.end() ? found->second : std::string();
}

namespace {
ShellView* InstalledView = nullptr;
}

ShellView& CurrentShellView()
{
    // Lives until the program ends, so its records survive while another view is installed.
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
    // QImage shares its pixels and may lie over a caller's buffer; the deep copy keeps the record
    // valid after that buffer changes or goes.
    PointerStatus = PointerStatusRecord{inside, x, y, text, swatch, legend.copy()};
    ++PointerStatusUpdates;
}
