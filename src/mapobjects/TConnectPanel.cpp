/*
 * Runs the two-step joining of channels. ShowFor lists an object's channels, ConnectButtonClick
 * stores the selected one as First or Second, and Connect joins the pair once both are there. The
 * picks outlive the hiding of the panel between the two objects, so they are read through Resolve,
 * which drops a channel that has gone. Changes to what is shown end in Changed, which tells the
 * view.
 */
#include "mapobjects/TConnectPanel.h"

#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>

TConnectPanel& ConnectPanel()
{
    static TConnectPanel panel;
    return panel;
}

TDataChannel* TConnectPanel::Resolve(TDataChannel* channel, int32_t id)
{
    if (channel == nullptr)
        return nullptr;
    // Only a channel still in the registry may be touched; its id tells it from a new channel that
    // took the address of a freed one.
    const auto& registry = Session().Project.ChannelRegistry;
    // The order of the tests matters: the search compares addresses only, and channel->Id is read
    // only once the channel is known to be registered.
    if (std::find(registry.begin(), registry.end(), channel) == registry.end() || channel->Id != id)
        return nullptr;
    return channel;
}

TDataChannel* TConnectPanel::Resolve(TPick& pick)
{
    TDataChannel* channel = Resolve(pick.Channel, pick.Id);
    if (channel == nullptr && pick.Channel != nullptr) {
        pick = TPick{};
        // Losing Second while First is still held leaves Chosen set, so the user can pick another
        // second channel.
        if (First.Channel == nullptr)
            Chosen = false; // the first pick has gone: the next object starts a new connection
    }
    return channel;
}

bool TConnectPanel::FirstChosen()
{
    // Called for its side effect: it resets Chosen if the first channel has gone.
    Resolve(First);
    return Chosen;
}

TDataChannel* TConnectPanel::FirstChannel()
{
    return Resolve(First);
}

TDataChannel* TConnectPanel::SecondChannel()
{
    return Resolve(Second);
}

const std::vector<TConnectPanel::TItem>& TConnectPanel::Items()
{
    const std::size_t before = ItemList.size();
    std::erase_if(ItemList, [](const TItem& item) { return Resolve(item.Channel, item.ChannelId) == nullptr; });
    if (ItemList.size() != before) {
        // Removal shifts the entries, so the selection returns to the first one, or to -1 for an
        // empty list. It is set before Changed, and a view that calls Items() from there finds
        // nothing more to drop.
        SelectedIndex = ItemList.empty() ? -1 : 0;
        Changed();
    }
    return ItemList;
}

void TConnectPanel::SetItemIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(ItemList.size()) || index == SelectedIndex)
        return;
    SelectedIndex = index;
    Changed();
}

TPoint TConnectPanel::PanelOrigin(TPoint clientPoint)
{
    // Half the size, rounded toward zero.
    return TPoint{clientPoint.x - PanelWidth / 2, clientPoint.y - PanelHeight / 2};
}

int TConnectPanel::CursorFor(TMapObject* object)
{
    if (object == nullptr || !object->HasChannels(nullptr))
        return NoCursor;
    TDataChannel* first = FirstChannel();
    if (first == nullptr)
        return ConnectCursor;
    // Objects of the same kind as the first pick's owner are refused.
    if (first->GetOwner() != nullptr && first->GetOwner()->Kind == object->Kind)
        return NoCursor;
    return ConnectCursor;
}

void TConnectPanel::ShowFor(TMapObject* object)
{
    if (object == nullptr)
        return;
    TitleText = " " + object->GetDisplayName();
    ItemList.clear();
    TDataChannel* first = FirstChannel();
    // Before a first pick, first is null here and CanConnectTo decides with that.
    for (TDataChannel* channel : object->GetDataBus().GetChannels())
        if (channel->CanConnectTo(first))
            ItemList.push_back(TItem{channel->Label, channel, channel->Id});
    SelectedIndex = ItemList.empty() ? -1 : 0;
    Centre = TPoint{};
    if (TProject* project = object->GetProject()) {
        const double zoom = project->Zoom;
        // Scales the pointer by the zoom and cuts the fraction off: 101 at zoom 1.5 gives 151.
        Centre = TPoint{static_cast<int>(std::trunc(project->PointerPos.x * zoom)),
                        static_cast<int>(std::trunc(project->PointerPos.y * zoom))};
    }
    Visible = true;
    Changed();
}

void TConnectPanel::ConnectButtonClick()
{
    const std::vector<TItem>& items = Items();
    if (SelectedIndex >= 0 && SelectedIndex < static_cast<int>(items.size())) {
        const TItem& item = items[static_cast<std::size_t>(SelectedIndex)];
        // If the first channel vanished while the list was open, the selected entry becomes a new
        // first pick and nothing is connected yet.
        if (FirstChannel() == nullptr) {
            First = TPick{item.Channel, item.ChannelId};
            Chosen = true;
        } else if (SecondChannel() == nullptr) {
            Second = TPick{item.Channel, item.ChannelId};
            Connect();
            First = Second = TPick{};
            Chosen = false;
        }
    }
    Hide();
}

void TConnectPanel::CancelButtonClick()
{
    First = Second = TPick{};
    Chosen = false;
    Hide();
}

void TConnectPanel::Connect()
{
    TDataChannel* first = FirstChannel();
    TDataChannel* second = SecondChannel();
    if (first == nullptr || second == nullptr)
        return;
    TDataChannel* sender = nullptr;
    TDataChannel* receiver = nullptr;
    // Sets at most one of sender and receiver, so only one of the two calls at the end runs. If
    // first is an Input channel of a data device, it becomes the receiver and connects from
    // second. Any other mode connects nothing.
    auto decide = [&](TDataChannel* device) {
        if (device->Mode == ChannelMode::Output)
            sender = device;
        else if (device->Mode == ChannelMode::Input)
            receiver = device;
    };
    auto isDevice = [](const TDataChannel* channel) {
        return channel->GetOwner() != nullptr && channel->GetOwner()->Family == FamilyCode::DataDevice;
    };
    // When both sides are data devices, the first pick's mode decides.
    if (isDevice(first))
        decide(first);
    else if (isDevice(second))
        decide(second);
    if (receiver != nullptr)
        receiver->ConnectFrom(receiver == first ? second : first);
    if (sender != nullptr)
        sender->ConnectTo(sender == first ? second : first);
}

void TConnectPanel::Hide()
{
    if (!Visible)
        return;
    Visible = false;
    Changed();
}

void TConnectPanel::Reset()
{
    // Clears the picks without looking at their channels, so this also works after those have been
    // destroyed.
    First = Second = TPick{};
    Chosen = false;
    ItemList.clear();
    SelectedIndex = -1;
    TitleText.clear();
    Visible = false;
    Changed();
}

void TConnectPanel::Changed()
{
    // The panel doesn't own the view; a view that is destroyed earlier must first be detached with
    // SetView(nullptr).
    if (View != nullptr)
        View->ConnectPanelChanged();
}
