/*
 * Runs the properties dialog of a signal generator: its name and switch, its equation and domain,
 * a chart of the resulting signal, and the channels it feeds. The constructor builds three pages
 * from the generator's values, then fills the connection lists and draws the chart. Edits on the
 * equation page end in RefreshPreview, which has the generator check and plot the text in the
 * edit; the same test decides whether OK may close the dialog. The domain handlers keep start,
 * end, step and point count in agreement before they refresh. Connections and the line, marker and
 * label switches act on the generator at once, while WriteBack copies the remaining edits.
 */
#include "dialogs/TEquationForm.h"

#include "controls/TNumberEdit.h"
#include "devices/TSignalGenerator.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TChannelTreeModel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One keypad button as a row of plain strings, so a key that just adds text needs a table entry
// and no code of its own.
struct TKey
{
    // Becomes the button's object name, and MakeKeypad also picks the click behaviour by it;
    // renaming a special key here without changing MakeKeypad would turn it into a key that
    // appends its text.
    const char* Name;
    const char* Caption;
    // The text added to the equation on a click. It is empty for keys with their own handling and
    // for the "arc" switch.
    const char* Appends;
};

// The keypad, row by row; an empty name ends a row.
const TKey KeypadTable[] = {
    {"SpeedButton1", "7", "7"},       {"SpeedButton3", "8", "8"},       {"SpeedButton2", "9", "9"},
    {"SpeedButton4", "/", "/"},       {"SineSB", "sin", "sin("},        {"SinhSB", "sinh", "sinh("},
    {"LnSB", "ln", "ln("},            {"", "", ""},
    {"SpeedButton6", "4", "4"},       {"SpeedButton7", "5", "5"},       {"SpeedButton8", "6", "6"},
    {"SpeedButton9", "*", "*"},       {"CosSB", "cos", "cos("},         {"CoshSB", "cosh", "cosh("},
    {"Log2SB", "log2", "log2("},      {"", "", ""},
    {"SpeedButton10", "1", "1"},      {"SpeedButton5", "2", "2"},       {"SpeedButton11", "3", "3"},
    {"SpeedButton12", "-", "-"},      {"TanSB", "tan", "tan("},         {"TanhSB", "tanh", "tanh("},
    {"Log10SB", "log10", "log10("},   {"", "", ""},
    {"SpeedButton14", "0", "0"},      {"SpeedButton13", ".", "."},      {"SpeedButton15", "x", "x"},
    {"SpeedButton16", "+", "+"},      {"InvSB", "arc", ""},             {"SqrtSB", "sqrt", "sqrt("},
    {"RintSB", "rint", "rint("},      {"", "", ""},
    {"LeftBracketSB", "(", "("},      {"RightBracketSB", ")", ")"},     {"PowerSB", "^", "^"},
    {"PiSB", "Pi", "Pi"},             {"ESB", "e", "e"},                {"AbsSB", "abs", "abs("},
    {"SignSB", "sign", "sign("},      {"", "", ""},
    {"SpaceSB", "Space", " "},        {"BackSpaceSB", "Bksp", ""},      {"ClearSB", "Clear", ""},
    {"EnterSB", "Enter", ""},
};

// Picks the six keys that the "arc" switch turns into inverse functions. The list holds object
// names, so it must follow the names in KeypadTable.
bool IsTrig(const QString& name)
{
    // Static, so the list is built on the first call and reused for the other keys.
    static const QStringList trig = {QStringLiteral("SineSB"), QStringLiteral("CosSB"),  QStringLiteral("TanSB"),
                                     QStringLiteral("SinhSB"), QStringLiteral("CoshSB"), QStringLiteral("TanhSB")};
    return trig.contains(name);
}

} // namespace

// ---- The connection combo and the map-data tree -----------------------------------------------------

namespace {

// Takes a drag or a drop of the kind when the dialog accepts it; a drop then runs.
bool TakeDrop(QDropEvent* event, const QString& mimeType, const std::function<bool()>& accepts,
              const std::function<void()>& onDrop = {})
{
    // An unset `accepts` counts as a refusal, so a widget takes no drop until the dialog has given
    // it its rule.
    if (!event->mimeData()->hasFormat(mimeType) || !accepts || !accepts()) {
        event->ignore();
        return false;
    }
    // Accepting comes before the action, so the event is already answered when onDrop rebuilds the
    // widgets' contents.
    event->acceptProposedAction();
    if (onDrop)
        onDrop();
    return true;
}

} // namespace

// Entering and moving pass no action to TakeDrop: they answer whether a drop would be taken, and
// so set the cursor, without connecting anything. The action is passed in dropEvent alone.
void TConnectionCombo::dragEnterEvent(QDragEnterEvent* event)
{
    TakeDrop(event, TChannelTreeModel::ChannelMimeType, Accepts);
}

void TConnectionCombo::dragMoveEvent(QDragMoveEvent* event)
{
    TakeDrop(event, TChannelTreeModel::ChannelMimeType, Accepts);
}

void TConnectionCombo::dropEvent(QDropEvent* event)
{
    TakeDrop(event, TChannelTreeModel::ChannelMimeType, Accepts, OnDrop);
}

// Notes where a left press began, so that mouseMoveEvent can tell a drag from a click. The base
// class still gets the press and the combo keeps its normal behaviour.
void TConnectionCombo::mousePressEvent(QMouseEvent* event)
{
    PressPoint = event->position().toPoint();
    Pressed = event->button() == Qt::LeftButton;
    QComboBox::mousePressEvent(event);
}

void TConnectionCombo::mouseMoveEvent(QMouseEvent* event)
{
    // Below the platform's drag distance the move stays an ordinary combo move. The distance is
    // the sum of both axes: a move of 3 right and 4 down counts as 7.
    if (!Pressed || (event->position().toPoint() - PressPoint).manhattanLength() < QApplication::startDragDistance()) {
        QComboBox::mouseMoveEvent(event);
        return;
    }
    // Cleared before exec, which blocks until the drag ends; further moves then cannot start a
    // second drag from the same press.
    Pressed = false;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The format is what marks this as a connection drag. The index in it is not read by the
    // tree's drop, which goes by the combo's current entry through DisconnectSelected.
    mime->setData(ConnectionMimeType, QByteArray::number(currentIndex()));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// The counterpart of the combo's drop handling: the tree takes connections dragged out of the
// combo, and a drop here ends in DisconnectSelected.
void TMapDataTree::dragEnterEvent(QDragEnterEvent* event)
{
    TakeDrop(event, TConnectionCombo::ConnectionMimeType, Accepts);
}

void TMapDataTree::dragMoveEvent(QDragMoveEvent* event)
{
    TakeDrop(event, TConnectionCombo::ConnectionMimeType, Accepts);
}

void TMapDataTree::dropEvent(QDropEvent* event)
{
    TakeDrop(event, TConnectionCombo::ConnectionMimeType, Accepts, OnDrop);
}

// ---- The dialog ---------------------------------------------------------------------------------------

TEquationForm::~TEquationForm()
{
    // The focused edit loses its focus while the children go, after this part of the form has gone:
    // its "editing finished" must not reach the form's handlers.
    QObject::disconnect(Edit, nullptr, this, nullptr);
}

// The pages are made before anything is filled, because FillConnections, FillTree and
// RefreshPreview use widgets from different pages; the preview alone needs the edits of the
// equation page and the series of the graph page.
TEquationForm::TEquationForm(QWidget* parent, TSignalGenerator* generator)
    : TPropertyDialog(parent, "TEquationForm", "IDH_SIGNALGENERATOR"), Generator(generator)
{
    Watch(generator);
    setWindowTitle(QStringLiteral("Signal Generator"));
    setSizeGripEnabled(true);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(MakePropertiesPage(), QStringLiteral("&Properties"));
    PageControl->addTab(MakeEquationPage(), QStringLiteral("&Equation"));
    PageControl->addTab(MakeGraphPage(), QStringLiteral("&Graph"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl, 1);
    outer->addLayout(MakeButtonRow());

    FillConnections();
    FillTree();
    RefreshPreview();
    const int page = Generator->DialogPage;
    // A stored page other than 0 or 1 opens the graph, so a stored 7 selects tab 2 and not an
    // index without a tab.
    PageControl->setCurrentIndex(page == 0 ? 0 : page == 1 ? 1 : 2);
    // Connected after the stored page is selected, so that selecting it does not draw the preview
    // a second time.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { RefreshPreview(); });
}

// Builds the page with the device group and both sides of the connection handling. The combo and
// the tree know nothing of the generator: they get their rules and actions as functions, which
// lead to the same ConnectSelected and DisconnectSelected as the button and the double click.
QWidget* TEquationForm::MakePropertiesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PTS"));
    auto* grid = new QGridLayout(page);

    QGroupBox* device =
        MakeDeviceGroup(page, QStringLiteral("&Device"), QString::fromStdString(Generator->GetDisplayName()),
                        Generator->Enabled, NameEdit, EnabledCB);
    device->setObjectName(QStringLiteral("GroupBox2"));
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    // The group must contain a label named "L8", since the result of the search is used without a
    // test for null.
    device->findChild<QLabel*>(QStringLiteral("L8"))->setObjectName(QStringLiteral("EL"));
    grid->addWidget(device, 0, 0, 1, 2);

    // The style is not settled: shown, selecting nothing.
    grid->addWidget(MakeLabel(page, "Label6", QStringLiteral("Style:")), 1, 0);
    auto* styles = new QGroupBox(page);
    styles->setObjectName(QStringLiteral("GroupBox4"));
    auto* styleRow = new QHBoxLayout(styles);
    const auto radio = [](QWidget* parent, const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    StandardRB = radio(styles, "StandardRB", "S&tandard");
    SmallRB = radio(styles, "SmallRB", "S&mall");
    LabelRB = radio(styles, "LabelRB", "&Label");
    StandardRB->setChecked(true);
    for (QRadioButton* button : {StandardRB, SmallRB, LabelRB})
        styleRow->addWidget(button);
    styles->setEnabled(false);
    grid->addWidget(styles, 1, 1);

    auto* present = new QGroupBox(QStringLiteral("Present signal connections"), page);
    present->setObjectName(QStringLiteral("GroupBox3"));
    auto* presentRow = new QHBoxLayout(present);
    CCB = new TConnectionCombo(present);
    CCB->setObjectName(QStringLiteral("CCB"));
    CCB->setAcceptDrops(true);
    CCB->Accepts = [this] { return ConnectionDropAccepted(); };
    CCB->OnDrop = [this] { ConnectSelected(); };
    presentRow->addWidget(CCB, 1);
    DisconnectButton = MakeButton(present, "DisconnectButton", QStringLiteral("&Disconnect"));
    presentRow->addWidget(DisconnectButton);
    grid->addWidget(present, 2, 0, 1, 2);
    connect(DisconnectButton, &QPushButton::clicked, this, &TEquationForm::DisconnectSelected);

    auto* connectBox = new QGroupBox(QStringLiteral("Connect signal to:"), page);
    connectBox->setObjectName(QStringLiteral("CGB"));
    auto* connectColumn = new QVBoxLayout(connectBox);
    DataModel = new TChannelTreeModel(this);
    TV = new TMapDataTree(connectBox);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setModel(DataModel);
    TV->setHeaderHidden(true);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setMouseTracking(true);
    // The tree is both ends of a drag: channels leave it for the combo, and connections from the
    // combo are dropped on it.
    TV->setDragDropMode(QAbstractItemView::DragDrop);
    TV->setDefaultDropAction(Qt::CopyAction);
    TV->Accepts = [this] { return DisconnectDropAccepted(); };
    TV->OnDrop = [this] { DisconnectSelected(); };
    connectColumn->addWidget(TV);
    grid->addWidget(connectBox, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    connect(TV, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Rows that are not channels, such as the devices above them, keep the usual double click,
        // which opens or closes them. ConnectSelected then reads the current row, which the click
        // has just set.
        if (TChannelTreeModel::ChannelAt(index) != nullptr)
            ConnectSelected();
    });
    return page;
}

// Lays the keys out in table order and gives each one its click action, chosen by object name,
// with appending as the fallback.
QWidget* TEquationForm::MakeKeypad(QWidget* parent)
{
    auto* keypad = new QWidget(parent);
    auto* grid = new QGridLayout(keypad);
    grid->setSpacing(2);
    int row = 0;
    int column = 0;
    for (const TKey& key : KeypadTable) {
        // A row end takes no cell. The first row holds seven keys, so "SpeedButton6", which
        // follows the first empty name, lands in row 1, column 0.
        if (*key.Name == '\0') {
            ++row;
            column = 0;
            continue;
        }
        auto* button = new QToolButton(keypad);
        button->setObjectName(QString::fromLatin1(key.Name));
        button->setText(QString::fromLatin1(key.Caption));
        button->setMinimumWidth(44);
        QPalette navy = button->palette();
        navy.setColor(QPalette::ButtonText, Qt::darkBlue);
        button->setPalette(navy);
        grid->addWidget(button, row, column++);
        const QString name = button->objectName();
        const QString appends = QString::fromLatin1(key.Appends);
        if (name == QStringLiteral("SpeedButton15")) {
            QFont italic = button->font();
            italic.setItalic(true);
            button->setFont(italic);
        }
        if (name == QStringLiteral("RintSB"))
            button->setToolTip(QStringLiteral("Rounded integer"));
        if (name == QStringLiteral("InvSB")) {
            InvSB = button;
            // The switch has no click action; it stays down until clicked again, and the
            // trigonometric keys read its state when they are clicked.
            button->setCheckable(true);
        } else if (name == QStringLiteral("BackSpaceSB")) {
            connect(button, &QToolButton::clicked, this, [this] {
                QString text = Edit->text();
                // Removes the last character wherever the cursor stands; on an empty text chop
                // does nothing.
                text.chop(1);
                Edit->setText(text);
                // Appending nothing reuses Append for its last step, which puts the cursor at the
                // end and the focus back in the edit.
                Append(QString());
            });
        } else if (name == QStringLiteral("ClearSB")) {
            connect(button, &QToolButton::clicked, this, [this] {
                Edit->clear();
                Edit->setFocus();
            });
        } else if (name == QStringLiteral("EnterSB")) {
            connect(button, &QToolButton::clicked, this, [this] {
                Edit->selectAll();
                RefreshPreview();
            });
        } else if (name == QStringLiteral("AbsSB") || name == QStringLiteral("SignSB")) {
            // These two keys append without moving the focus to the edit.
            connect(button, &QToolButton::clicked, this, [this, appends] { Append(appends, false); });
        } else if (IsTrig(name)) {
            // The switch is read at the click and not while the keypad is built: "sin" stands in
            // the first row and its button is made before InvSB is. With the switch down "sin("
            // becomes "asin(" and "sinh(" becomes "asinh(".
            connect(button, &QToolButton::clicked, this, [this, appends] {
                Append((InvSB->isChecked() ? QStringLiteral("a") : QString()) + appends);
            });
        } else {
            connect(button, &QToolButton::clicked, this, [this, appends] { Append(appends); });
        }
    }
    return keypad;
}

// Builds the equation edit with its message line and keypad, and below them the domain and
// repetition edits. The edits are loaded first and connected last.
QWidget* TEquationForm::MakeEquationPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ETS"));
    auto* column = new QVBoxLayout(page);
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panelColumn = new QVBoxLayout(panel);
    auto* equationRow = new QHBoxLayout;
    equationRow->addWidget(MakeLabel(panel, "Label5", QStringLiteral("y =")));
    Edit = new QLineEdit(QString::fromStdString(Generator->Equation), panel);
    Edit->setObjectName(QStringLiteral("Edit"));
    new TEnterSwallower(Edit, [this] { RefreshPreview(); });
    equationRow->addWidget(Edit, 1);
    panelColumn->addLayout(equationRow);
    MessagePanel = new QLabel(panel);
    MessagePanel->setObjectName(QStringLiteral("MessagePanel"));
    MessagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MessagePanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MessagePanel->setWordWrap(true);
    QPalette navy = MessagePanel->palette();
    navy.setColor(QPalette::WindowText, Qt::darkBlue);
    MessagePanel->setPalette(navy);
    MessagePanel->hide();
    panelColumn->addWidget(MessagePanel);
    panelColumn->addWidget(MakeKeypad(panel));
    column->addWidget(panel);
    // A message belongs to the text that caused it, so a change of the text, by typing or by
    // keypad, hides it until the next check.
    connect(Edit, &QLineEdit::textChanged, MessagePanel, &QLabel::hide);
    connect(Edit, &QLineEdit::editingFinished, this, [this] { RefreshPreview(); });

    auto* lower = new QHBoxLayout;
    auto* domain = new QGroupBox(QStringLiteral("Domain"), page);
    domain->setObjectName(QStringLiteral("GroupBox1"));
    auto* domainGrid = new QGridLayout(domain);
    // Puts a label at the given column and its edit in the next one, so callers must step by two:
    // columns 0 and 2 in use here.
    const auto entry = [&](int row, int col, const char* label, const char* caption, const TNumberRow& spec) {
        domainGrid->addWidget(MakeLabel(domain, label, QString::fromLatin1(caption)), row, col);
        TNumberEdit* edit = MakeNumberEdit(domain, spec);
        domainGrid->addWidget(edit, row, col + 1);
        return edit;
    };
    XoNE = entry(0, 0, "Label1", "Xo:", {"XoNE", esDouble, 2, 3, true, false});
    XfNE = entry(0, 2, "Label2", "Xf:", {"XfNE", esDouble, 2, 3, true, false});
    DxNE = entry(1, 0, "Label3", "dx:", {"DxNE", esDouble, 2, 3, true, false});
    NNE = entry(1, 2, "Label4", "Points:", {"NNE", esWhole, 0, 0, false, false});
    NNE->SetDefaultValue(10);
    XoNE->SetValue(Generator->Start);
    XfNE->SetValue(Generator->End);
    DxNE->SetValue(Generator->Increment);
    NNE->SetValue(Generator->PointCount);
    lower->addWidget(domain, 2);

    auto* repetitions = new QGroupBox(QStringLiteral("Repetitions"), page);
    repetitions->setObjectName(QStringLiteral("GroupBox5"));
    auto* repetitionRow = new QHBoxLayout(repetitions);
    repetitionRow->addWidget(MakeLabel(repetitions, "Label7", QStringLiteral("Count:")));
    RepetitionsNE = MakeNumberEdit(repetitions, {"RepetitionsNE", esWhole, 0, 0, false, false, 1.0});
    RepetitionsNE->SetDefaultValue(1);
    RepetitionsNE->SetValue(Generator->RepetitionCount);
    repetitionRow->addWidget(RepetitionsNE);
    lower->addWidget(repetitions, 1, Qt::AlignTop);
    column->addLayout(lower);
    column->addStretch(1);

    // Connected after the stored values are in. Otherwise loading could run a handler while half
    // the domain is still unset, and overwrite the stored end or step with one derived from it.
    connect(XoNE, &TNumberEdit::OnValueUpdate, this, &TEquationForm::XoChanged);
    connect(NNE, &TNumberEdit::OnValueUpdate, this, &TEquationForm::PointsChanged);
    connect(DxNE, &TNumberEdit::OnValueUpdate, this, &TEquationForm::DxChanged);
    connect(XfNE, &TNumberEdit::OnValueUpdate, this, &TEquationForm::XfChanged);
    connect(RepetitionsNE, &TNumberEdit::OnValueUpdate, this, [this] { RefreshPreview(); });
    return page;
}

// Builds the chart and the options under it. RefreshPreview later fills the series and scales the
// axes, so neither has a range or points here.
QWidget* TEquationForm::MakeGraphPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("CTS"));
    auto* column = new QVBoxLayout(page);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setColor(Qt::red);
    Series1->setMarkerSize(2);
    chart->addSeries(Series1);
    AxisX = new QValueAxis(chart);
    AxisY = new QValueAxis(chart);
    chart->addAxis(AxisX, Qt::AlignBottom);
    chart->addAxis(AxisY, Qt::AlignLeft);
    // Both the series and the axes must already belong to the chart, or Qt refuses to attach them
    // and the points would not follow the axis ranges.
    Series1->attachAxis(AxisX);
    Series1->attachAxis(AxisY);
    Chart = new QChartView(chart, page);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setMinimumSize(420, 260);
    column->addWidget(Chart, 1);

    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(panel);
    const auto check = [&](const char* name, const char* caption, bool on) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        row->addWidget(box);
        return box;
    };
    ShowLineCB = check("ShowLineCB", "Line", Generator->ShowLine);
    ShowMarkerCB = check("ShowMarkerCB", "Marker", Generator->ShowMarkers);
    ShowLabelCB = check("ShowLabelCB", "Label", Generator->ShowLabels);
    row->addStretch(1);
    PeriodRB = new QRadioButton(QStringLiteral("Single period"), panel);
    PeriodRB->setObjectName(QStringLiteral("PeriodRB"));
    DomainRB = new QRadioButton(QStringLiteral("Entire domain"), panel);
    DomainRB->setObjectName(QStringLiteral("DomainRB"));
    (Generator->EntireDomain ? DomainRB : PeriodRB)->setChecked(true);
    row->addWidget(PeriodRB);
    row->addWidget(DomainRB);
    column->addWidget(panel);
    // Needs the series and the three check boxes, so it comes after them; it brings the new series
    // in line with the generator's stored options.
    ShowChartOptions();

    // The chart options act on the generator at once.
    connect(ShowLineCB, &QCheckBox::clicked, this, [this](bool on) {
        Generator->SetShowLine(on);
        ShowChartOptions();
    });
    connect(ShowMarkerCB, &QCheckBox::clicked, this, [this](bool on) {
        Generator->SetShowMarkers(on);
        ShowChartOptions();
    });
    connect(ShowLabelCB, &QCheckBox::clicked, this, [this](bool on) {
        Generator->SetShowLabels(on);
        ShowChartOptions();
    });
    // These two choose which points are plotted, so they need a new plot and not just new drawing
    // options. The choice itself reaches the generator in WriteBack.
    connect(PeriodRB, &QRadioButton::clicked, this, [this] { RefreshPreview(); });
    connect(DomainRB, &QRadioButton::clicked, this, [this] { RefreshPreview(); });
    return page;
}

// Applies the three check boxes to the series. It changes how the points are drawn and leaves the
// points alone, so no equation check is needed.
void TEquationForm::ShowChartOptions()
{
    // setPen replaces the whole pen, so the red is given again; without it the line would come
    // back black.
    QPen pen(Qt::red);
    pen.setStyle(ShowLineCB->isChecked() ? Qt::SolidLine : Qt::NoPen);
    Series1->setPen(pen);
    // The markers are 2 by 2 red squares, drawn whether or not the line is.
    QImage marker(2, 2, QImage::Format_ARGB32);
    marker.fill(Qt::red);
    // An empty image takes the marker away again.
    Series1->setLightMarker(ShowMarkerCB->isChecked() ? marker : QImage());
    Series1->setPointsVisible(ShowMarkerCB->isChecked());
    Series1->setPointLabelsVisible(ShowLabelCB->isChecked());
}

// ---- The equation -------------------------------------------------------------------------------------

void TEquationForm::Append(const QString& text, bool focus)
{
    // Text goes to the end, not to the cursor. Setting the text also fires textChanged, which
    // hides an old message.
    Edit->setText(Edit->text() + text);
    if (focus) {
        Edit->setCursorPosition(static_cast<int>(Edit->text().size()));
        Edit->setFocus();
    }
}

// Checks the equation and domain as they stand in the edits and redraws the chart. The result
// tells whether the dialog may be accepted: false leaves the former curve in the chart and shows
// the reason; an empty text returns true and leaves both chart and message as they are.
bool TEquationForm::RefreshPreview()
{
    const std::string text = Edit->text().trimmed().toStdString();
    if (text.empty())
        return true;
    const double xo = XoNE->GetValue();
    const double xf = XfNE->GetValue();
    const double dx = DxNE->GetValue();
    if (!Generator->CheckSignalEquation(text, xo, dx, xf)) {
        // The check fails for a bad domain as well as for a bad equation. The domain is asked
        // about first, so that the parser's error is shown only when the domain is not to blame.
        if (!TSignalGenerator::DomainValid(xo, dx, xf)) {
            MessagePanel->setText(DomainMessage);
        } else {
            const TSignalGenerator::TParserError error = Generator->GetLastError();
            MessagePanel->setText(QStringLiteral(" ") + QString::fromStdString(error.Message));
            // A negative position means the error has no place in the text, and the cursor stays
            // where it is.
            if (error.Position >= 0)
                Edit->setCursorPosition(error.Position);
        }
        MessagePanel->show();
        return false;
    }
    // The domain goes in here as dx, xf, xo, but as xo, dx, xf in the check above. All are
    // doubles, so the compiler would not notice a swap.
    const auto points = Generator->PlotSignalEquation(text, DomainRB->isChecked(),
                                                      static_cast<int32_t>(std::lround(RepetitionsNE->GetValue())),
                                                      dx, xf, xo);
    QList<QPointF> series;
    series.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& [x, y] : points)
        series.append(QPointF(x, y));
    // Replaces the points in one step, so the chart is updated once and not for each point.
    Series1->replace(series);
    // With no points minmax_element returns the end of the list, which must not be read; the axes
    // then keep their ranges.
    if (!series.isEmpty()) {
        const auto [xMin, xMax] = std::minmax_element(series.begin(), series.end(),
                                                      [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        const auto [yMin, yMax] = std::minmax_element(series.begin(), series.end(),
                                                      [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        // A flat curve has no height, and an axis needs some, so its span counts as 1: a constant
        // 3 gives an axis from 2.95 to 3.05. A curve from -1 to 1 has span 2 and gets 0.1 on both
        // sides, -1.1 to 1.1.
        const double ySpan = yMax->y() > yMin->y() ? yMax->y() - yMin->y() : 1.0;
        // A single point, or points at one x, would give an empty range; the axis is then made 1
        // wide, from 2 to 3 for x = 2.
        AxisX->setRange(xMin->x(), xMax->x() > xMin->x() ? xMax->x() : xMin->x() + 1.0);
        AxisY->setRange(yMin->y() - 0.05 * ySpan, yMax->y() + 0.05 * ySpan);
    }
    MessagePanel->hide();
    return true;
}

// ---- The domain ---------------------------------------------------------------------------------------

int TEquationForm::Points()
{
    // A count of 0 is replaced by 10 in the edit itself, so code that reads the edit afterwards
    // sees the same count as the caller. The handlers divide by the count less one, and so still
    // have to treat 1 apart.
    if (static_cast<int>(NNE->GetValue()) == 0)
        NNE->SetValue(10);
    return static_cast<int>(NNE->GetValue());
}

void TEquationForm::SetXf()
{
    // The points include both ends, so n points make n - 1 steps: start 0, step 0.1 and 11 points
    // end at 1, not at 1.1.
    XfNE->SetValue(XoNE->GetValue() + DxNE->GetValue() * (NNE->GetValue() - 1.0));
}

// A new start shifts the whole domain: step and count stay, and the end follows.
void TEquationForm::XoChanged()
{
    SetXf();
    RefreshPreview();
}

void TEquationForm::PointsChanged()
{
    // Called for its effect: a count of 0 must have become 10 before SetXf reads the edit, or the
    // end would land one step before the start.
    Points();
    SetXf();
    RefreshPreview();
}

// A new step moves the end and keeps the count. A step of 0 instead asks for the step that fits
// the present ends: 0 to 10 with 11 points gives 1. With one point there is nothing to divide by,
// so the 0 stays and the end falls on the start.
void TEquationForm::DxChanged()
{
    const int n = Points();
    if (DxNE->GetValue() == 0.0 && n != 1)
        DxNE->SetValue((XfNE->GetValue() - XoNE->GetValue()) / (n - 1));
    else
        SetXf();
    RefreshPreview();
}

// A new end keeps start and count and changes the step: 0 to 5 with 11 points gives 0.5. One point
// has no step, so it becomes 0 and the division by zero is avoided.
void TEquationForm::XfChanged()
{
    const int n = Points();
    DxNE->SetValue(n != 1 ? (XfNE->GetValue() - XoNE->GetValue()) / (n - 1) : 0.0);
    RefreshPreview();
}

// ---- Connections --------------------------------------------------------------------------------------

void TEquationForm::FillConnections()
{
    CCB->clear();
    const TDataChannel* output = Generator->GetOutputChannel();
    // A generator without an output channel is treated like one with no connections.
    const int count = output != nullptr ? output->GetOutputCount() : 0;
    for (int c = 0; c < count; ++c) {
        TDataChannel* target = output->GetOutputTarget(c);
        // The entry carries the target itself as an untyped pointer. DisconnectSelected casts it
        // back to TDataChannel, so exactly that type must go in.
        CCB->addItem(QString::fromStdString(TChannelTreeModel::ConnectionText(target)),
                     QVariant::fromValue(static_cast<void*>(target)));
    }
    // The placeholder has no data, so its pointer reads as null; that is how the disconnect code
    // tells it from a connection.
    if (CCB->count() == 0)
        CCB->addItem(QString::fromStdString(TSignalGenerator::NotConnectedText));
    // Goes by the number of connections and not by the combo's count, which is 1 even when just
    // the placeholder is there.
    DisconnectButton->setEnabled(count > 0);
    CCB->setCurrentIndex(CCB->count() - 1);
}

void TEquationForm::FillTree()
{
    // Filled again after a connection, the tree keeps the person where they were in it.
    const TChannelTreePlace place = ChannelTreePlaceOf(*TV, TV->currentIndex());
    // Devices that only take data (loggers, recorders, meters, cameras) are no place for a signal.
    DataModel->Fill(Generator, false);
    // Runs from the last row up, because removing a row moves those below it; going down, the row
    // after a removed one would be skipped.
    for (int r = DataModel->rowCount() - 1; r >= 0; --r) {
        const TMapObject* object = TChannelTreeModel::ObjectAt(DataModel->index(r, 0));
        if (object == nullptr || (object->Family == FamilyCode::DataDevice && object->InputDevice == 0))
            DataModel->removeRow(r);
    }
    DataModel->sort(0);
    // Comes last, since removing and sorting move the rows that the place refers to.
    ReturnToChannelTreePlace(*TV, place);
}

// Looks at the tree's current row and not at the dragged data, as ConnectSelected does, so the
// answer given during the drag matches what the drop will do.
bool TEquationForm::ConnectionDropAccepted() const
{
    return TChannelTreeModel::ChannelAt(TV->currentIndex()) != nullptr;
}

// False for the "not connected" placeholder, whose data is null: there is nothing to drag back.
bool TEquationForm::DisconnectDropAccepted() const
{
    return CCB->count() > 0 && CCB->currentData().value<void*>() != nullptr;
}

// Shared by the double click and the drop on the combo. The connection is made at once, without
// waiting for OK, and does nothing when the current row is no channel.
void TEquationForm::ConnectSelected()
{
    TDataChannel* channel = TChannelTreeModel::ChannelAt(TV->currentIndex());
    if (channel == nullptr || Generator->GetOutputChannel() == nullptr)
        return;
    Generator->GetOutputChannel()->ConnectTo(channel);
    // Both lists are read afresh from the generator, so they show the connections as they now are,
    // whatever the attempt brought about.
    FillConnections();
    FillTree();
}

void TEquationForm::DisconnectSelected()
{
    // The pointer is taken before the lists are refilled, as clearing the combo drops its entries
    // and their data.
    auto* target = static_cast<TDataChannel*>(CCB->currentData().value<void*>());
    if (target != nullptr && Generator->GetOutputChannel() != nullptr)
        Generator->GetOutputChannel()->DisconnectOutput(target);
    FillConnections();
    FillTree();
}

// ---- Closing ------------------------------------------------------------------------------------------

void TEquationForm::done(int result)
{
    // An equation that fails its test keeps the dialog open, showing why; an empty one is taken. A text
    // with a character a project file cannot store is named first: the parser would only call it wrong.
    if (result == Accepted && (!CommitPendingEdits() || !StoredTextsFit() || !RefreshPreview()))
        return;
    // Cancel comes straight here, untested. OK gets here when the three tests pass; they run in
    // order and stop at the first failure, so the equation is tested last, after pending edits are
    // committed.
    TPropertyDialog::done(result);
}

// Copies the edits to the generator as they stand. No domain value is derived here; the handlers
// did that while the person was editing.
void TEquationForm::WriteBack()
{
    Generator->SetName(NameEdit->text().toStdString());
    // Entry 0 of the combo is the "off" choice.
    Generator->SetEnabled(EnabledCB->currentIndex() != 0);
    // Trimmed as in RefreshPreview, so the stored text is the one that was tested.
    Generator->SetEquation(Edit->text().trimmed().toStdString());
    Generator->SetPointCount(static_cast<int32_t>(NNE->GetValue()));
    Generator->SetStart(XoNE->GetValue());
    Generator->SetEnd(XfNE->GetValue());
    Generator->SetIncrement(DxNE->GetValue());
    // Rounded the same way as for the preview, so the stored count is the one plotted.
    Generator->SetRepetitionCount(static_cast<int32_t>(std::lround(RepetitionsNE->GetValue())));
    Generator->SetShowLine(ShowLineCB->isChecked());
    Generator->SetShowMarkers(ShowMarkerCB->isChecked());
    Generator->SetShowLabels(ShowLabelCB->isChecked());
    Generator->SetEntireDomain(DomainRB->isChecked());
}

// Keeps the open page for the constructor to select next time. The argument is ignored, so the
// page is kept whichever value comes in.
void TEquationForm::StoreOnClose(bool)
{
    Generator->SetDialogPage(PageControl->currentIndex());
}

// Returns true when the dialog was closed with OK, and false for Cancel as well as for an object
// that is not a signal generator, for which no dialog opens.
bool ShowEquationForm(TMapObject& object, bool)
{
    auto* generator = dynamic_cast<TSignalGenerator*>(&object);
    if (generator == nullptr)
        return false;
    // The form lives on the stack: exec blocks until it closes, and the form and its child widgets
    // go when the function returns.
    TEquationForm form(QApplication::activeWindow(), generator);
    return form.exec() == QDialog::Accepted;
}
