#pragma once
// The connect panel's widget: a small floating panel over the main window with the object's name in
// its title bar, the box of channels and the "Connect" and "Cancel" buttons. It shows the one connect
// panel of the program (TConnectPanel) and hands its buttons and its choice to it.
#include "mapobjects/TConnectPanel.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;

class TConnectPanelForm : public QFrame, public TConnectPanelView
{
    Q_OBJECT

public:
    // `mapView` is the control whose pixels the panel's centre point is given in.
    TConnectPanelForm(QWidget* parent, QWidget* mapView);
    ~TConnectPanelForm() override;

    void ConnectPanelChanged() override;

    QLabel* TitlePanel = nullptr;
    QComboBox* ChannelBox = nullptr;
    QPushButton* ConnectButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QWidget* MapView = nullptr;
    bool Showing = false;
};
