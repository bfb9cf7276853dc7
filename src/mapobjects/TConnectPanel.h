#pragma once
// The connect panel: the one small floating panel of the program with which the user joins two data
// channels by hand in the data connector tool. Releasing the button over an object shows the panel with
// the object's channels; "Connect" picks one; the second object lists only the channels that fit the
// first pick, and its "Connect" makes the connection. Only pairs in which one side belongs to a data
// device are joined: that device's channel decides the direction.
//
// This is the panel's core: what it lists, what it has picked and what it connects. The main window's
// panel widget shows it (TConnectPanelView) and calls the two button handlers; headless code and tests
// drive it directly.
//
// The picks refer to channels of the current project, which may go away while the panel waits: a picked
// or listed channel that has been destroyed since is forgotten as soon as it is found gone, and every
// pick is cleared when the project state is reset (a new, opened or closed project), so the panel never
// reaches a freed channel.
#include "mapobjects/Units.h"

#include <cstdint>
#include <string>
#include <vector>

class TMapObject;
class TDataChannel;

// The panel widget's side: shows the panel's state whenever it changes.
class TConnectPanelView
{
public:
    virtual ~TConnectPanelView() = default;
    virtual void ConnectPanelChanged() = 0;
};

class TConnectPanel
{
public:
    static constexpr int PanelWidth = 260;
    static constexpr int PanelHeight = 96;
    // The class library's "no" cursor.
    static constexpr int NoCursor = -18;

    // One entry of ChannelBox: the channel's label and the channel.
    struct TItem
    {
        std::string Label;
        TDataChannel* Channel = nullptr;
        int32_t ChannelId = 0;
    };

    // The cursor to show over the object in the connect tool.
    int CursorFor(TMapObject* object);
    // Fills the panel with the object's channels that fit the first pick (every channel before it) and
    // shows it centred on the project's last mouse point.
    void ShowFor(TMapObject* object);
    // "Connect": the selected channel becomes the first pick, or the second, which is then connected.
    void ConnectButtonClick();
    // "Cancel": both picks forgotten, the panel hidden.
    void CancelButtonClick();
    // Joins the two picks when one of them belongs to a data device.
    void Connect();
    // Forgets everything: the picks, the listed channels; the panel hides. Called with every reset of
    // the project state.
    void Reset();

    // A first channel has been picked and the panel waits for the second object.
    bool FirstChosen();
    // The picks, or null (also when the picked channel no longer exists).
    TDataChannel* FirstChannel();
    TDataChannel* SecondChannel();

    // ---- What the panel shows ----
    bool IsVisible() const { return Visible; }
    void Hide();
    // The title: a blank and the object's display name.
    const std::string& Title() const { return TitleText; }
    // The entries of ChannelBox; entries whose channel has gone are dropped first.
    const std::vector<TItem>& Items();
    int ItemIndex() const { return SelectedIndex; }
    void SetItemIndex(int index);
    // The point (control pixels of the map) on which the panel is centred.
    TPoint CentrePoint() const { return Centre; }
    // Top-left corner of the panel centred on a point of the main window's client area.
    static TPoint PanelOrigin(TPoint clientPoint);

    void SetView(TConnectPanelView* view) { View = view; }
    TConnectPanelView* GetView() const { return View; }

private:
    struct TPick
    {
        TDataChannel* Channel = nullptr;
        int32_t Id = 0;
    };
    // The channel when it is still alive and the same channel (its id), else null.
    static TDataChannel* Resolve(TDataChannel* channel, int32_t id);
    TDataChannel* Resolve(TPick& pick);
    void Changed();

    bool Chosen = false;
    TPick First;
    TPick Second;
    bool Visible = false;
    std::string TitleText;
    std::vector<TItem> ItemList;
    int SelectedIndex = -1;
    TPoint Centre;
    TConnectPanelView* View = nullptr;
};

// The one connect panel of the program.
TConnectPanel& ConnectPanel();
