/*
 * Shows what feeds one input channel of a device and lets the user change it by button, double
 * click or drag and drop. All these ways end in ConnectSelected or Disconnect, which act on the
 * channel at once and then refresh the label through ShowConnection. The constructor records the
 * source and cable found at opening, and PutBackOpeningConnection uses that record to rebuild
 * them. A null Input is allowed and is treated as having no source.
 */
#include "dialogs/TInputConnectionPanel.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TChannelTreeModel.h"
#include "mapobjects/TCableRoutes.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TSession.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

TInputConnectionPanel::TInputConnectionPanel(QWidget* dialog, TMapObject* device, TDataChannel* input)
    : QWidget(dialog), Device(device), Input(input)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    PCGB = new QGroupBox(QStringLiteral("Present Connection"), this);
    PCGB->setObjectName(QStringLiteral("PCGB"));
    auto* connectionRow = new QHBoxLayout(PCGB);
    CP = new QLabel(PCGB);
    CP->setObjectName(QStringLiteral("CP"));
    CP->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CP->setAutoFillBackground(true);
    CP->setBackgroundRole(QPalette::ToolTipBase);
    CP->setForegroundRole(QPalette::ToolTipText);
    CP->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CP->setMinimumWidth(260);
    connectionRow->addWidget(CP, 1);
    DisconnectButton = MakeButton(PCGB, "DisconnectButton", QStringLiteral("&Disconnect"));
    connectionRow->addWidget(DisconnectButton);
    column->addWidget(PCGB);

    CGB = new QGroupBox(QStringLiteral("Connect to:"), this);
    CGB->setObjectName(QStringLiteral("CGB"));
    auto* treeColumn = new QVBoxLayout(CGB);
    Model = new TChannelTreeModel(this);
    TV = new QTreeView(CGB);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setModel(Model);
    TV->setHeaderHidden(true);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setDragDropMode(QAbstractItemView::DragOnly);
    TV->setDefaultDropAction(Qt::CopyAction);
    TV->setMinimumHeight(200);
    treeColumn->addWidget(TV);
    column->addWidget(CGB, 1);

    // The present connection takes channels from the tree, and gives its connection back to it.
    const auto fromTree = [this](const QMimeData* mime) {
        // A top-level row has no valid parent and is refused, so only rows beneath one can be
        // dropped here.
        const QModelIndex selected = TV->currentIndex();
        return mime->hasFormat(TChannelTreeModel::ChannelMimeType) && selected.isValid() && selected.parent().isValid();
    };
    // The label and the group box around it both act as drop target and drag source, so the user
    // need not hit the label exactly.
    for (QWidget* target : std::initializer_list<QWidget*>{CP, PCGB}) {
        new TDropTarget(target, fromTree, [this](const QMimeData*) { ConnectSelected(); });
        new TDragSource(target, [this]() -> QMimeData* {
            if (Source() == nullptr)
                return nullptr;
            auto* mime = new QMimeData;
            // The format name alone identifies the drag; the drop side below tests for the format
            // and does not read the content.
            mime->setData(ConnectionMimeType, QByteArray("1"));
            return mime;
        });
    }
    new TDropTarget(
        TV->viewport(),
        [this](const QMimeData* mime) { return mime->hasFormat(ConnectionMimeType) && Source() != nullptr; },
        [this](const QMimeData*) { Disconnect(); });

    const TDataChannel* source = Source();
    // An id of 0 stands for an input that had no source at opening.
    OpeningSourceId = source != nullptr ? source->Id : 0;
    // The cable is kept as an id, a record and a list place instead of a pointer, so it can be
    // rebuilt after the object itself is gone. This must happen before the buttons and drops can
    // change the connection.
    if (TConnector* cable = Input != nullptr ? Input->InputConnector : nullptr; cable != nullptr && source != nullptr) {
        OpeningCableId = cable->ObjectId;
        OpeningCableRecord = TCableRoutes::CableRecord(*cable);
        OpeningCablePlace = MapObjectList().IndexOf(cable);
    }
    ShowConnection();
    FillTree();

    connect(DisconnectButton, &QPushButton::clicked, this, &TInputConnectionPanel::Disconnect);
    connect(TV, &QTreeView::doubleClicked, this, [this] { ConnectSelected(); });
}

// Asks the input each time and stores nothing, so the label, the drag tests and Disconnect see the
// connection as it is now.
TDataChannel* TInputConnectionPanel::Source() const
{
    return Input != nullptr ? Input->GetInputSource() : nullptr;
}

void TInputConnectionPanel::ShowConnection()
{
    TDataChannel* source = Source();
    DisconnectButton->setEnabled(source != nullptr);
    const std::string text =
        source != nullptr ? "  " + TChannelTreeModel::ConnectionText(source) : TChannelTreeModel::DisconnectedText;
    CP->setText(QString::fromStdString(text));
}

// Fill comes first, since the removal and the sorting work on the rows it creates.
void TInputConnectionPanel::FillTree()
{
    Model->Fill(Device, true);
    Model->RemoveDeviceInputs(Device);
    Model->SortObjects();
}

void TInputConnectionPanel::ConnectSelected()
{
    const QModelIndex selected = TV->currentIndex();
    TDataChannel* channel = TChannelTreeModel::ChannelAt(selected);
    // Repeats the test of the drop target because a double click arrives here without it. A double
    // click on a top-level row therefore connects nothing.
    if (!selected.isValid() || !selected.parent().isValid() || channel == nullptr || Input == nullptr)
        return;
    Input->ConnectFrom(channel);
    ShowConnection();
}

void TInputConnectionPanel::Disconnect()
{
    // This also covers a null Input, for which Source() returns null, so the call below has an
    // object to work on.
    if (Source() == nullptr)
        return;
    Input->DisconnectInput();
    ShowConnection();
}

// Returns the input to its state at opening. If the opening cable is still attached, nothing is
// touched. Otherwise any present cable is removed and the old one is read back from its record.
// With cable 7 at opening and cable 12 now, 12 is disconnected and 7 is rebuilt; with no source at
// opening, 12 is disconnected and the input stays free.
void TInputConnectionPanel::PutBackOpeningConnection()
{
    if (Input == nullptr)
        return;
    const TConnector* present = Input->InputConnector;
    if (present != nullptr && OpeningSourceId != 0 && present->ObjectId == OpeningCableId)
        return;
    // The present cable goes first, so that the input is free when the old one is read back.
    if (present != nullptr)
        Input->DisconnectInput();
    // A source deleted meanwhile leaves the input without one.
    if (OpeningSourceId == 0 || FindDataChannelById(OpeningSourceId) == nullptr)
        return;
    TConnector* cable = TCableRoutes::ReadCableBack(Device->GetProject(), OpeningCableRecord);
    // If the record yields no cable, the input stays disconnected.
    if (cable == nullptr)
        return;
    // Back in its place of the list, where the project file keeps it.
    TObjectList& list = MapObjectList();
    // The list may have become shorter since the opening, so the place is capped at the last
    // index: an opening place of 9 in a list of 6 objects becomes 5.
    list.Move(list.IndexOf(cable), std::min(OpeningCablePlace, list.Count() - 1));
}
