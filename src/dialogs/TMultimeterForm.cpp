#include "dialogs/TMultimeterForm.h"

#include "devices/TMultiMeter.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TChannelTreeModel.h"
#include "mapobjects/TDataBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

TMultimeterForm::TMultimeterForm(QWidget* parent, TMultiMeter* meter)
    : TPropertyDialog(parent, "TMultimeterForm", "IDH_MULTIMETER"), Meter(meter), SavedFixedWidth(meter->FixedWidth),
      SavedStyle(meter->Style), SavedPosition(meter->GetMapPosition()), SavedWidth(meter->Width), OpeningSource(nullptr)
{
    Watch(meter);
    setWindowTitle(QStringLiteral("Multimeter"));
    auto* outer = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(MakeLabel(this, "L1", QStringLiteral("Name:"), QStringLiteral("Sensor name (unique)")));
    NE = new QLineEdit(QString::fromStdString(meter->GetDisplayName()), this);
    NE->setObjectName(QStringLiteral("NE"));
    new TEnterSwallower(NE);
    nameRow->addWidget(NE, 1);
    nameRow->addWidget(MakeLabel(this, "L8", QStringLiteral("Enabled:"), QStringLiteral("Enable/disable sensor")));
    EnabledCB = MakeSwitchCombo(this, "EnabledCB", meter->Enabled);
    nameRow->addWidget(EnabledCB);
    outer->addLayout(nameRow);

    auto* styleRow = new QHBoxLayout;
    auto* styleBox = new QGroupBox(QStringLiteral("Style"), this);
    styleBox->setObjectName(QStringLiteral("SGB"));
    auto* styles = new QHBoxLayout(styleBox);
    const auto radio = [styleBox, styles](const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), styleBox);
        button->setObjectName(QString::fromLatin1(name));
        styles->addWidget(button);
        return button;
    };
    StRB = radio("StRB", "Large");
    SRB = radio("SRB", "Small");
    LRB = radio("LRB", "Label");
    styleRow->addWidget(styleBox);
    FixedWidthCB = new QCheckBox(QStringLiteral("Fixed width display"), this);
    FixedWidthCB->setObjectName(QStringLiteral("FixedWidthCB"));
    styleRow->addWidget(FixedWidthCB);
    outer->addLayout(styleRow);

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
    DisconnectButton = new QPushButton(QStringLiteral("&Disconnect"), PCGB);
    DisconnectButton->setObjectName(QStringLiteral("DisconnectButton"));
    DisconnectButton->setAutoDefault(false);
    connectionRow->addWidget(DisconnectButton);
    outer->addWidget(PCGB);

    auto* treeBox = new QGroupBox(QStringLiteral("Connect to:"), this);
    treeBox->setObjectName(QStringLiteral("CGB"));
    auto* treeColumn = new QVBoxLayout(treeBox);
    Model = new TChannelTreeModel(this);
    TV = new QTreeView(treeBox);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setModel(Model);
    TV->setHeaderHidden(true);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setDragDropMode(QAbstractItemView::DragOnly);
    TV->setDefaultDropAction(Qt::CopyAction);
    TV->setMinimumHeight(200);
    treeColumn->addWidget(TV);
    outer->addWidget(treeBox, 1);
    outer->addLayout(MakeButtonRow());

    // The connection panel takes channels from the tree, and gives its connection back to it.
    const auto fromTree = [this](const QMimeData* mime) {
        const QModelIndex selected = TV->currentIndex();
        return mime->hasFormat(TChannelTreeModel::ChannelMimeType) && selected.isValid() && selected.parent().isValid();
    };
    for (QWidget* target : std::initializer_list<QWidget*>{CP, PCGB}) {
        new TDropTarget(target, fromTree, [this](const QMimeData*) { ConnectSelected(); });
        new TDragSource(target, [this]() -> QMimeData* {
            if (Source() == nullptr)
                return nullptr;
            auto* mime = new QMimeData;
            mime->setData(ConnectionMimeType, QByteArray("1"));
            return mime;
        });
    }
    new TDropTarget(
        TV->viewport(),
        [this](const QMimeData* mime) { return mime->hasFormat(ConnectionMimeType) && Source() != nullptr; },
        [this](const QMimeData*) { Disconnect(); });

    FixedWidthCB->setChecked(meter->FixedWidth);
    FixedWidthCB->setEnabled(meter->Style == TMultiMeter::LargeStyle);
    OpeningSource = Source();
    (meter->Style == TMultiMeter::LargeStyle ? StRB : meter->Style == TMultiMeter::LabelStyle ? LRB : SRB)
        ->setChecked(true);
    ShowConnection();
    FillTree();

    for (QRadioButton* button : {StRB, SRB, LRB})
        connect(button, &QRadioButton::clicked, this, &TMultimeterForm::MeterStyleRBClick);
    connect(FixedWidthCB, &QCheckBox::toggled, this, [this](bool on) { Meter->SetFixedWidth(on); });
    connect(DisconnectButton, &QPushButton::clicked, this, &TMultimeterForm::Disconnect);
    connect(TV, &QTreeView::doubleClicked, this, [this] { ConnectSelected(); });
}

TDataChannel* TMultimeterForm::Source() const
{
    const TDataChannel* input = Meter->GetInputChannel();
    return input != nullptr ? input->GetInputSource() : nullptr;
}

void TMultimeterForm::ShowConnection()
{
    TDataChannel* source = Source();
    DisconnectButton->setEnabled(source != nullptr);
    const std::string text = source != nullptr ? "  " + TChannelTreeModel::ConnectionText(source)
                                               : TChannelTreeModel::DisconnectedText;
    CP->setText(QString::fromStdString(text));
}

void TMultimeterForm::FillTree()
{
    Model->Fill(Meter, true);
    Model->RemoveOutputDevices(Meter);
    Model->SortObjects();
}

void TMultimeterForm::ConnectSelected()
{
    const QModelIndex selected = TV->currentIndex();
    TDataChannel* channel = TChannelTreeModel::ChannelAt(selected);
    TDataChannel* input = Meter->GetInputChannel();
    if (!selected.isValid() || !selected.parent().isValid() || channel == nullptr || input == nullptr)
        return;
    input->ConnectFrom(channel);
    ShowConnection();
}

void TMultimeterForm::Disconnect()
{
    TDataChannel* input = Meter->GetInputChannel();
    if (input == nullptr || input->GetInputSource() == nullptr)
        return;
    input->DisconnectInput();
    ShowConnection();
}

void TMultimeterForm::MeterStyleRBClick()
{
    const uint8_t style = SRB->isChecked() ? TMultiMeter::SmallStyle
                          : StRB->isChecked() ? TMultiMeter::LargeStyle
                                              : TMultiMeter::LabelStyle;
    Meter->SetMeterStyle(style);
    const bool large = style == TMultiMeter::LargeStyle;
    FixedWidthCB->setEnabled(large);
    // The box passes its state to the meter: another style turns fixed width off.
    FixedWidthCB->setChecked(large && Meter->FixedWidth);
}

void TMultimeterForm::WriteBack()
{
    Meter->SetName(NE->text().toStdString());
    Meter->SetEnabled(EnabledCB->currentIndex() != 0);
}

void TMultimeterForm::UndoLiveEdits()
{
    Meter->SetMeterStyle(SavedStyle);
    Meter->SetFixedWidth(SavedFixedWidth);
    Meter->SetPosition(SavedPosition.x, SavedPosition.y);
    // The symbol as it was: its width, and its anchor, which follows the width.
    Meter->Width = SavedWidth;
    Meter->UpdateScreenPosition();
    TDataChannel* input = Meter->GetInputChannel();
    if (input == nullptr || input->GetInputSource() == OpeningSource)
        return;
    if (OpeningSource != nullptr)
        input->ConnectFrom(OpeningSource);
    else
        input->DisconnectInput();
}

bool ShowMultimeterForm(TMapObject& object, bool)
{
    auto* meter = dynamic_cast<TMultiMeter*>(&object);
    if (meter == nullptr)
        return false;
    TMultimeterForm form(QApplication::activeWindow(), meter);
    return form.exec() == QDialog::Accepted;
}
