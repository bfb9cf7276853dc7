/*
 * Keeps in memory what a shell would show, and answers questions about menu items from it, with
 * false for a name it does not know. CurrentShellView hands out the installed view, or one
 * built-in headless view while none is installed.
 */
#include "platform/Shellview.h"

#include <algorithm>

void HeadlessShellView::AddOrRemoveListedObject(TMapObject* object, bool add)
{
    // Erased even when adding, so that a second add moves the object to the end.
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
    // Only the pointer is kept: the view has to outlive its installation, and null brings the
    // built-in one back.
    InstalledView = view;
}
