#include "dialogs/TDataLoggerForm.h"

#include "controls/TNumberEdit.h"
#include "devices/TDataLogger.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMapObject.h"
#include "platform/Prompter.h"
#include "project/TSession.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

// The delimiter items in order: space, tab, semicolon, comma, colon.
const char DelimiterTable[] = {' ', '\t', ';', ',', ':'};
constexpr int SignalGeneratorKind = 58;

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.c_str());
}

std::string Latin1(const QString& text)
{
    return text.toLatin1().toStdString();
}

// The whole number after "Column ", or none.
int ColumnNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("Column (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    bool ok = false;
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    return ok ? number : INT_MAX;
}

} // namespace

// ---- The column list ----------------------------------------------------------------------------------

TColumnListModel::TColumnListModel(QObject* parent, TDropHandler onDrop)
    : QStandardItemModel(parent), OnDrop(std::move(onDrop))
{}

Qt::ItemFlags TColumnListModel::flags(const QModelIndex& index) const
{
    return (QStandardItemModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled)) | Qt::ItemIsDropEnabled;
}

QStringList TColumnListModel::mimeTypes() const
{
    return {TChannelTreeModel::ChannelMimeType};
}

Qt::DropActions TColumnListModel::supportedDropActions() const
{
    return Qt::CopyAction; // the channel tree is rebuilt by the dialog, never emptied by the drag
}

bool TColumnListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return data != nullptr && data->hasFormat(TChannelTreeModel::ChannelMimeType);
}

bool TColumnListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    std::vector<int> ids;
    for (const QByteArray& id : data->data(TChannelTreeModel::ChannelMimeType).split(' '))
        ids.push_back(id.toInt());
    // On a column: before it; between columns: at that row; below them all: at the end.
    const int before = parent.isValid() ? parent.row() : row;
    if (OnDrop)
        OnDrop(ids, before);
    return false;
}

// ---- The dialog ---------------------------------------------------------------------------------------

TDataLoggerForm::TDataLoggerForm(QWidget* parent, TDataLogger* logger)
    : TPropertyDialog(parent, "TDataLoggerForm", "IDH_OUTPUTFILEOPTIONS"), Logger(logger)
{
    Watch(logger);
    setWindowTitle(QStringLiteral("Data Logger"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("Properties"));
    PageControl->addTab(MakeConnectionsPage(), QStringLiteral("Connections"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    outer->addLayout(MakeButtonRow());

    // Only the columns with a source are shown: unconnected columns go on OK.
    for (int i = 0; i < logger->ChannelCount; ++i)
        if (const TDataChannel* column = logger->ColumnChannel(i))
            if (TDataChannel* source = column->GetInputSource())
                Sources.push_back(source);
    const bool hasPath = !QString::fromStdString(logger->FullPath).trimmed().isEmpty();
    PageControl->setCurrentIndex(hasPath && logger->DialogPage != 0 ? 1 : 0);
    RefreshTrees();
}

QWidget* TDataLoggerForm::MakePropertiesPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    grid->addWidget(MakeDeviceGroup(page, QStringLiteral("&Device"), Latin1(Logger->GetDisplayName()), Logger->Enabled, NE,
                                    EnabledCB),
                    0, 0, 1, 2);

    auto* fileBox = new QGroupBox(QStringLiteral("Output Data File"), page);
    fileBox->setObjectName(QStringLiteral("FGB"));
    auto* fileRow = new QHBoxLayout(fileBox);
    FileNameEdit = new QLineEdit(Latin1(Logger->FullPath), fileBox);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    new TEnterSwallower(FileNameEdit);
    fileRow->addWidget(FileNameEdit, 1);
    BrowseButton = new QPushButton(QStringLiteral("&Browse..."), fileBox);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setAutoDefault(false);
    fileRow->addWidget(BrowseButton);
    grid->addWidget(fileBox, 1, 0, 1, 2);
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        auto& folders = Session().Program.Folders;
        const QString chosen = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save Output Data File"),
            Latin1(folders.DataOutputFolder) + QFileInfo(FileNameEdit->text().trimmed()).fileName(),
            QStringLiteral("(*.*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return;
        folders.DataOutputFolder = QFileInfo(chosen).absolutePath().toStdString() + "/";
        FileNameEdit->setText(chosen);
    });

    DelimeterRG = new TRadioGroup(page, "DelimeterRG", QStringLiteral("Column &delimiter"),
                                  {QStringLiteral("Space"), QStringLiteral("Tab"), QStringLiteral("Semi-colon"),
                                   QStringLiteral("Comma"), QStringLiteral("Colon")},
                                  2);
    const char* found = std::find(std::begin(DelimiterTable), std::end(DelimiterTable), Logger->ColumnDelimiter);
    DelimeterRG->SetItemIndex(found != std::end(DelimiterTable) ? static_cast<int>(found - DelimiterTable) : 0);
    grid->addWidget(DelimeterRG, 2, 0);

    auto* formatBox = new QGroupBox(QStringLiteral("Number &formatting"), page);
    formatBox->setObjectName(QStringLiteral("NumberFormattingGB"));
    auto* formatGrid = new QGridLayout(formatBox);
    const auto radio = [](QWidget* parent, const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    auto* kindBox = new QWidget(formatBox);
    auto* kindColumn = new QVBoxLayout(kindBox);
    GeneralNumberFormatRB = radio(kindBox, "GeneralNumberFormatRB", "General");
    ScientificNumberFormatRB = radio(kindBox, "ScientificNumberFormatRB", "Scientific");
    UnformattedRB = radio(kindBox, "UnformattedRB", "None (raw data)");
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        kindColumn->addWidget(button, 0, Qt::AlignLeft);
    auto* figuresBox = new QWidget(formatBox);
    auto* figuresColumn = new QVBoxLayout(figuresBox);
    AutoFormatRB = radio(figuresBox, "AutoFormatRB", "Auto format");
    FixedSFRB = radio(figuresBox, "FixedSFRB", "Fixed");
    figuresColumn->addWidget(AutoFormatRB, 0, Qt::AlignLeft);
    figuresColumn->addWidget(FixedSFRB, 0, Qt::AlignLeft);
    auto* figuresRow = new QHBoxLayout;
    SFLabel = MakeLabel(figuresBox, "SFLabel", QStringLiteral("Significant figures:"));
    SigFigNE = MakeNumberEdit(figuresBox, {"SigFigNE", esWhole, 2, 3, true, true, 1.0, 20.0});
    SigFigNE->SetDefaultValue(1);
    SigFigNE->SetValue(Logger->SignificantFigures);
    figuresRow->addWidget(SFLabel);
    figuresRow->addWidget(SigFigNE);
    figuresColumn->addLayout(figuresRow);
    formatGrid->addWidget(kindBox, 0, 0);
    formatGrid->addWidget(figuresBox, 0, 1);
    grid->addWidget(formatBox, 2, 1);
    // The two groups of buttons are independent choices.
    auto* kinds = new QButtonGroup(formatBox);
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        kinds->addButton(button);
    FiguresGroup = new QButtonGroup(formatBox);
    FiguresGroup->addButton(AutoFormatRB);
    FiguresGroup->addButton(FixedSFRB);
    (Logger->NumberFormat == 1 ? ScientificNumberFormatRB
                               : Logger->NumberFormat == 3 ? UnformattedRB : GeneralNumberFormatRB)
        ->setChecked(true);
    AutoChoice = !Logger->FixedSignificantFigures;
    (AutoChoice ? AutoFormatRB : FixedSFRB)->setChecked(true);
    FormatClicked();
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        connect(button, &QRadioButton::clicked, this, &TDataLoggerForm::FormatClicked);
    for (QRadioButton* button : {AutoFormatRB, FixedSFRB})
        connect(button, &QRadioButton::clicked, this, &TDataLoggerForm::FiguresClicked);

    auto* optionsBox = new QGroupBox(QStringLiteral("&Options"), page);
    optionsBox->setObjectName(QStringLiteral("OptionsGB"));
    auto* optionsColumn = new QVBoxLayout(optionsBox);
    const auto check = [&](const char* name, const char* caption, bool on) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), optionsBox);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        optionsColumn->addWidget(box);
        return box;
    };
    const auto& defaults = Session().Program.Defaults.DataLogger;
    WriteToOutputCB = check("WriteToOutputCB", "Write in-line messages", Logger->InlineMessages);
    ColumnNumbersCB = check("ColumnNumbersCB", "Write column numbers", defaults.WriteColumnNumbers);
    WriteHeaderCB = check("WriteHeaderCB", "Write output file header", defaults.WriteHeader);
    grid->addWidget(optionsBox, 3, 0);

    auto* modeBox = new QGroupBox(QStringLiteral("File &mode"), page);
    modeBox->setObjectName(QStringLiteral("FileModeGB"));
    auto* modeColumn = new QVBoxLayout(modeBox);
    OverwriteRB = radio(modeBox, "OverwriteRB", "Overwrite existing files");
    AppendRB = radio(modeBox, "AppendRB", "Append to existing files");
    modeColumn->addWidget(OverwriteRB, 0, Qt::AlignLeft);
    modeColumn->addWidget(AppendRB, 0, Qt::AlignLeft);
    (Logger->FileMode == TFileDataDevice::OverwriteMode ? OverwriteRB : AppendRB)->setChecked(true);
    grid->addWidget(modeBox, 3, 1);
    return page;
}

void TDataLoggerForm::FormatClicked()
{
    const bool raw = UnformattedRB->isChecked();
    if (raw) {
        if (AutoFormatRB->isEnabled())
            AutoChoice = AutoFormatRB->isChecked();
        // Neither choice applies to raw data.
        FiguresGroup->setExclusive(false);
        AutoFormatRB->setChecked(false);
        FixedSFRB->setChecked(false);
        FiguresGroup->setExclusive(true);
    } else if (!AutoFormatRB->isChecked() && !FixedSFRB->isChecked()) {
        (AutoChoice ? AutoFormatRB : FixedSFRB)->setChecked(true);
    }
    AutoFormatRB->setEnabled(!raw);
    FixedSFRB->setEnabled(!raw);
    FiguresClicked();
}

void TDataLoggerForm::FiguresClicked()
{
    const bool fixed = FixedSFRB->isChecked();
    SetControlEnabled(SigFigNE, SFLabel, fixed);
    if (!UnformattedRB->isChecked())
        AutoChoice = AutoFormatRB->isChecked();
}

QWidget* TDataLoggerForm::MakeConnectionsPage()
{
    auto* page = new QWidget;
    auto* box = new QGroupBox(QStringLiteral("Column connections"), page);
    box->setObjectName(QStringLiteral("ConnectionsGB"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(box);
    auto* grid = new QGridLayout(box);

    grid->addWidget(MakeLabel(box, "Label2", QStringLiteral("File columns")), 0, 0);
    ColumnModel = new TColumnListModel(this, [this](const std::vector<int>& ids, int before) {
        std::vector<TDataChannel*> channels;
        for (int id : ids)
            if (TDataChannel* channel = ChannelById(id))
                channels.push_back(channel);
        AddColumns(channels, before);
    });
    OutputFileTreeView = new QTreeView(box);
    OutputFileTreeView->setObjectName(QStringLiteral("OutputFileTreeView"));
    OutputFileTreeView->setModel(ColumnModel);
    OutputFileTreeView->setHeaderHidden(true);
    OutputFileTreeView->setRootIsDecorated(false);
    OutputFileTreeView->setDragDropMode(QAbstractItemView::DropOnly);
    OutputFileTreeView->setAcceptDrops(true);
    OutputFileTreeView->setDropIndicatorShown(true);
    grid->addWidget(OutputFileTreeView, 1, 0);

    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* name, const char* caption) {
        QPushButton* push = MakeButton(box, name, QString::fromLatin1(caption));
        buttons->addWidget(push);
        return push;
    };
    AddButton = button("AddButton", "<");
    RemoveButton = button("RemoveButton", ">");
    RemoveAllButton = button("RemoveAllButton", ">>");
    AddAllButton = button("AddAllButton", "<<");
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);

    grid->addWidget(MakeLabel(box, "Label1", QStringLiteral("Available data")), 0, 2);
    DataModel = new TChannelTreeModel(this);
    DataTreeView = new QTreeView(box);
    DataTreeView->setObjectName(QStringLiteral("DataTreeView"));
    DataTreeView->setModel(DataModel);
    DataTreeView->setHeaderHidden(true);
    DataTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    DataTreeView->setDragEnabled(true);
    DataTreeView->setDefaultDropAction(Qt::CopyAction);
    grid->addWidget(DataTreeView, 1, 2);

    const auto channelsOf = [this](const QModelIndex& index) {
        std::vector<TDataChannel*> channels;
        if (TDataChannel* channel = TChannelTreeModel::ChannelAt(index))
            channels.push_back(channel);
        else
            for (int c = 0; c < DataModel->rowCount(index); ++c)
                channels.push_back(TChannelTreeModel::ChannelAt(DataModel->index(c, 0, index)));
        return channels;
    };
    connect(AddButton, &QPushButton::clicked, this, [this, channelsOf] {
        QModelIndex selected = DataTreeView->currentIndex();
        if (!selected.isValid())
            for (int r = 0; r < DataModel->rowCount() && !selected.isValid(); ++r)
                if (DataModel->rowCount(DataModel->index(r, 0)) > 0)
                    selected = DataModel->index(r, 0);
        const QModelIndex before = OutputFileTreeView->currentIndex();
        AddColumns(channelsOf(selected), before.isValid() ? before.row() : -1);
    });
    connect(AddAllButton, &QPushButton::clicked, this, [this, channelsOf] {
        std::vector<TDataChannel*> all;
        for (int r = 0; r < DataModel->rowCount(); ++r)
            for (TDataChannel* channel : channelsOf(DataModel->index(r, 0)))
                all.push_back(channel);
        AddColumns(all, -1);
    });
    connect(RemoveButton, &QPushButton::clicked, this, [this] {
        QModelIndex selected = OutputFileTreeView->currentIndex();
        const int row = selected.isValid() ? selected.row() : static_cast<int>(Sources.size()) - 1;
        if (row < 0 || row >= static_cast<int>(Sources.size()))
            return;
        Sources.erase(Sources.begin() + row);
        RefreshTrees();
    });
    connect(RemoveAllButton, &QPushButton::clicked, this, [this] {
        Sources.clear();
        RefreshTrees();
    });
    connect(OutputFileTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDataLoggerForm::UpdateButtons);
    connect(DataTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDataLoggerForm::UpdateButtons);
    return page;
}

// ---- Connections --------------------------------------------------------------------------------------

bool TDataLoggerForm::ChannelColumnLess(const QString& a, const QString& b)
{
    const auto key = [](const QString& text) {
        return std::make_tuple(text.contains(QStringLiteral("New")), ColumnNumber(text), text);
    };
    return key(a) < key(b);
}

TDataChannel* TDataLoggerForm::ChannelById(int id) const
{
    for (int r = 0; r < DataModel->rowCount(); ++r) {
        const QModelIndex top = DataModel->index(r, 0);
        for (int c = 0; c < DataModel->rowCount(top); ++c)
            if (TDataChannel* channel = TChannelTreeModel::ChannelAt(DataModel->index(c, 0, top)); channel && channel->Id == id)
                return channel;
    }
    return nullptr;
}

void TDataLoggerForm::AddColumns(const std::vector<TDataChannel*>& channels, int before)
{
    int at = before >= 0 && before < static_cast<int>(Sources.size()) ? before : static_cast<int>(Sources.size());
    for (TDataChannel* channel : channels)
        if (channel != nullptr && std::find(Sources.begin(), Sources.end(), channel) == Sources.end())
            Sources.insert(Sources.begin() + at++, channel);
    RefreshTrees();
}

void TDataLoggerForm::RefreshTrees()
{
    ColumnModel->clear();
    for (TDataChannel* source : Sources) {
        auto* node = new QStandardItem(QString::number(ColumnModel->rowCount() + 1) + QStringLiteral(": ") +
                                       Latin1(TChannelTreeModel::ConnectionText(source)));
        node->setData(QVariant::fromValue(static_cast<void*>(source)), TChannelTreeModel::ChannelRole);
        ColumnModel->appendRow(node);
    }

    // Available data: what other objects offer, without the channels already in a column; data
    // devices that only write offer nothing.
    DataModel->Fill(Logger, true);
    // The object nodes by name (this sorts every level); each object's channels are then put in order.
    DataModel->sort(0);
    for (int r = DataModel->rowCount() - 1; r >= 0; --r) {
        QStandardItem* top = DataModel->item(r);
        const TMapObject* object = TChannelTreeModel::ObjectAt(top->index());
        if (object == nullptr || object == Logger ||
            (object->Family == FamilyCode::DataDevice && object->InputDevice == 0)) {
            DataModel->removeRow(r);
            continue;
        }
        std::vector<QList<QStandardItem*>> children;
        while (top->rowCount() > 0)
            children.push_back(top->takeRow(0));
        // A data device lists its columns in their order, anything else alphabetically.
        const bool byColumn = object->Family == FamilyCode::DataDevice && object->Kind != SignalGeneratorKind;
        std::sort(children.begin(), children.end(), [byColumn](const auto& a, const auto& b) {
            return byColumn ? ChannelColumnLess(a.front()->text(), b.front()->text()) : a.front()->text() < b.front()->text();
        });
        for (auto& child : children)
            if (std::find(Sources.begin(), Sources.end(), TChannelTreeModel::ChannelAt(child.front()->index())) ==
                Sources.end())
                top->appendRow(child);
            else
                qDeleteAll(child);
    }
    UpdateButtons();
}

void TDataLoggerForm::UpdateButtons()
{
    bool anyChannel = false;
    for (int r = 0; r < DataModel->rowCount(); ++r)
        anyChannel = anyChannel || DataModel->rowCount(DataModel->index(r, 0)) > 0;
    AddButton->setEnabled(anyChannel);
    AddAllButton->setEnabled(anyChannel);
    RemoveButton->setEnabled(!Sources.empty());
    RemoveAllButton->setEnabled(!Sources.empty());
}

// ---- Closing ------------------------------------------------------------------------------------------

bool TDataLoggerForm::ConnectColumns(const std::vector<TDataChannel*>& sources, TDataChannel* fileNameSource)
{
    bool joined = true;
    Logger->SetChannelCount(static_cast<int>(sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        TDataChannel* column = Logger->ColumnChannel(static_cast<int>(i));
        // A column without a source (one that went meanwhile) stays unfed, and that is a failure.
        joined = column != nullptr && sources[i] != nullptr && column->ConnectFrom(sources[i]) && joined;
    }
    if (fileNameSource != nullptr && Logger->GetFileNameChannel() != nullptr)
        joined = Logger->GetFileNameChannel()->ConnectFrom(fileNameSource) && joined;
    return joined;
}

void TDataLoggerForm::WriteBack()
{
    // The former columns, for the way back when the new ones cannot all be joined.
    std::vector<TDataChannel*> former;
    for (int i = 0; i < Logger->ChannelCount; ++i)
        if (const TDataChannel* column = Logger->ColumnChannel(i))
            former.push_back(column->GetInputSource());
    TDataChannel* fileNameSource =
        Logger->GetFileNameChannel() != nullptr ? Logger->GetFileNameChannel()->GetInputSource() : nullptr;
    bool done = false;
    try {
        Logger->SetEnabled(EnabledCB->currentIndex() != 0);
        Logger->SetName(Latin1(NE->text()));
        Logger->SetDialogPage(PageControl->currentIndex() != 0 ? 1 : 0);
        const int delimiter = DelimeterRG->ItemIndex();
        Logger->SetColumnDelimiter(DelimiterTable[delimiter >= 0 && delimiter < 5 ? delimiter : 0]);
        Logger->SetInlineMessages(WriteToOutputCB->isChecked());
        Logger->SetNumberFormat(GeneralNumberFormatRB->isChecked() ? 0 : ScientificNumberFormatRB->isChecked() ? 1 : 3);
        Logger->SetFixedSignificantFigures(FixedSFRB->isChecked());
        Logger->SetSignificantFigures(static_cast<int32_t>(SigFigNE->GetValue()));
        Logger->SetFileMode(OverwriteRB->isChecked() ? TFileDataDevice::OverwriteMode : TFileDataDevice::AppendMode);
        auto& defaults = Session().Program.Defaults.DataLogger;
        defaults.WriteColumnNumbers = ColumnNumbersCB->isChecked();
        defaults.WriteHeader = WriteHeaderCB->isChecked();
        const QString path = FileNameEdit->text().trimmed();
        Logger->SetFileName(path == QStringLiteral("*.*") ? std::string() : path.toStdString());
        // The columns last: the values are in place whatever happens to them.
        done = ConnectColumns(Sources, fileNameSource);
    } catch (const std::exception&) {
        done = false;
    }
    if (done)
        return;
    try {
        ConnectColumns(former, fileNameSource);
    } catch (const std::exception&) {
    }
    CurrentPrompter().MessageBox(DataDeviceUpdateFailedText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
}

bool ShowDataLoggerForm(TMapObject& object, bool)
{
    auto* logger = dynamic_cast<TDataLogger*>(&object);
    if (logger == nullptr)
        return false;
    TDataLoggerForm form(QApplication::activeWindow(), logger);
    return form.exec() == QDialog::Accepted;
}
