/*
 * Shows the program's single connect panel as a child frame and passes the user's input back to
 * it. The constructor builds the controls at fixed places and registers the form as the panel's
 * view. ConnectPanelChanged then copies title, items, selection and position out of the panel, so
 * the widget holds no channel data of its own.
 */
#include "app/TConnectPanelForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

TConnectPanelForm::TConnectPanelForm(QWidget* parent, QWidget* mapView) : QFrame(parent), MapView(mapView)
{
    setObjectName(QStringLiteral("ConnectPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedSize(TConnectPanel::PanelWidth, TConnectPanel::PanelHeight);

    TitlePanel = new QLabel(this);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitlePanel->setGeometry(0, 0, TConnectPanel::PanelWidth, 21);
    TitlePanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TitlePanel->setAutoFillBackground(true);
    QPalette title = TitlePanel->palette();
    title.setColor(QPalette::Window, QColor(0, 0, 128));
    title.setColor(QPalette::WindowText, Qt::white);
    TitlePanel->setPalette(title);

    ChannelBox = new QComboBox(this);
    ChannelBox->setObjectName(QStringLiteral("ChannelBox"));
    ChannelBox->setGeometry(6, 27, TConnectPanel::PanelWidth - 12, 21);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(46, 61, 75, 25);
    ConnectButton = new QPushButton(QStringLiteral("Connect"), this);
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    ConnectButton->setGeometry(137, 61, 75, 25);

    connect(ChannelBox, &QComboBox::currentIndexChanged, this, [](int index) { ConnectPanel().SetItemIndex(index); });
    connect(ConnectButton, &QPushButton::clicked, this, [] { ConnectPanel().ConnectButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [] { ConnectPanel().CancelButtonClick(); });
    hide();
    // Registered last, because a change report writes to TitlePanel and ChannelBox and needs both
    // to exist.
    ConnectPanel().SetView(this);
}

TConnectPanelForm::~TConnectPanelForm()
{
    // Another view may have been registered since; this form withdraws just its own registration,
    // so the panel keeps no pointer to a destroyed widget.
    if (ConnectPanel().GetView() == this)
        ConnectPanel().SetView(nullptr);
}

void TConnectPanelForm::ConnectPanelChanged()
{
    if (Showing)
        return; // reading the items may report dropped ones: one update at a time
    Showing = true;
    TConnectPanel& panel = ConnectPanel();
    TitlePanel->setText(QString::fromStdString(panel.Title()));
    {
        // Clearing and refilling the box changes its current index, for example to 0 with the
        // first item added. Unblocked, those signals would reach SetItemIndex as if the user had
        // chosen a channel.
        const QSignalBlocker blocker(ChannelBox);
        ChannelBox->clear();
        for (const TConnectPanel::TItem& item : panel.Items())
            ChannelBox->addItem(QString::fromStdString(item.Label));
        ChannelBox->setCurrentIndex(panel.ItemIndex());
    }
    if (panel.IsVisible()) {
        const TPoint centre = panel.CentrePoint();
        // The centre comes in pixels of MapView, but move() takes coordinates of the parent, so
        // the point is converted before the panel's corner is worked out from it.
        QPoint point(centre.x, centre.y);
        if (MapView != nullptr && parentWidget() != nullptr)
            point = MapView->mapTo(parentWidget(), point);
        const TPoint origin = TConnectPanel::PanelOrigin(TPoint{point.x(), point.y()});
        move(origin.x, origin.y);
        show();
        raise();
    } else {
        hide();
    }
    Showing = false;
}
