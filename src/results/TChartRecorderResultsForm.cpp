/*
 * Shows a chart recorder's stored values as a line chart, with controls for input, scale, range of
 * steps, display and colours. The recorder holds the settings: a handler first writes the user's
 * choice to it, then updates the controls and chart from it. Values reach the series through Draw,
 * which remembers the range drawn and calls SetAxisRanges to fit both axes. Replot picks the range
 * from the recorder, ScrollBarChange from the scroll bar, and SetLeftAxis repeats the last one
 * when it swaps between the linear and logarithmic axis. LoadChannel brings a newly chosen input's
 * scale into the controls.
 */
#include "results/TChartRecorderResultsForm.h"

#include "controls/SwatchCombo.h"
#include "controls/TFileViewForm.h"
#include "controls/TNumberEdit.h"
#include "devices/TChartRecorder.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The recorder's colour indices by role when it holds none in the table: line blue, background white,
// text black, grid gray.
constexpr int DefaultColourIndex[] = {9, 1, 0, 10};

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// An edit is empty while disabled and shows its value again when enabled.
void EnableEdit(TNumberEdit* edit, bool enabled, double value)
{
    edit->setEnabled(enabled);
    if (enabled)
        edit->SetValue(value);
    else
        edit->setText(QString());
}

} // namespace

// A colour's position here is the index the recorder stores when a colour is chosen, and ColourOf
// looks it up again. Reordering the entries would change the colours of choices already held.
const std::array<QColor, TChartRecorderResultsForm::ColourCount>& TChartRecorderResultsForm::ColourTable()
{
    static const std::array<QColor, ColourCount> table{
        QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x00, 0x00), QColor(0xFF, 0x00, 0x00),
        QColor(0x80, 0x80, 0x00), QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0x80, 0x00), QColor(0x00, 0xFF, 0x00),
        QColor(0x00, 0x00, 0x80), QColor(0x00, 0x00, 0xFF), QColor(0x80, 0x80, 0x80), QColor(0xC0, 0xC0, 0xC0)};
    return table;
}

QColor TChartRecorderResultsForm::ColourOf(int index, ColourRole role)
{
    // An index outside the table falls back to the role's default: -1 for the line gives entry 9,
    // blue. The role is itself the subscript, so its values must keep the order of
    // DefaultColourIndex.
    if (index < 0 || index >= ColourCount)
        index = DefaultColourIndex[role];
    return ColourTable()[static_cast<std::size_t>(index)];
}

// The cast throws std::bad_cast if the owner is not a chart recorder. Order matters below: the
// controls must exist before SetLeftAxis and ApplyDisplaySwitches read their check boxes, and the
// signals are connected last, so filling the controls does not run the handlers through them.
TChartRecorderResultsForm::TChartRecorderResultsForm(TMapObject& owner)
    : TResultForm(owner), Recorder(dynamic_cast<TChartRecorder&>(owner))
{
    setObjectName(QStringLiteral("TChartRecorderResultsForm"));
    setWindowTitle(QStringLiteral("Chart Recorder"));
    resize(820, 560);

    Chart = new QChart;
    Chart->setTitle(QStringLiteral("Chart recorder data"));
    Chart->legend()->hide();
    Series1 = new QLineSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setMarkerSize(4);
    Series1->setPointLabelsFormat(QString());
    // The chart takes ownership of the series and axes added to it, and the view takes ownership
    // of the chart, so none of them is deleted here.
    Chart->addSeries(Series1);
    BottomAxis = new QValueAxis;
    BottomAxis->setTitleText(QStringLiteral("Step"));
    BottomAxis->setLabelFormat(QStringLiteral("%g"));
    // Dynamic ticks are placed from an anchor and an interval, which SetAxisRanges works out anew
    // for each range drawn.
    BottomAxis->setTickType(QValueAxis::TicksDynamic);
    Chart->addAxis(BottomAxis, Qt::AlignBottom);
    Series1->attachAxis(BottomAxis);
    LinearLeftAxis = new QValueAxis;
    LinearLeftAxis->setLabelFormat(QStringLiteral("%g"));
    LogLeftAxis = new QLogValueAxis;
    LogLeftAxis->setBase(10.0);
    LogLeftAxis->setLabelFormat(QStringLiteral("%g"));
    // -1 lets the axis choose the number of minor ticks itself.
    LogLeftAxis->setMinorTickCount(-1);
    // Both left axes join the chart hidden and unattached; SetLeftAxis attaches the one in use to
    // the series and makes it visible.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(LinearLeftAxis), static_cast<QAbstractAxis*>(LogLeftAxis)}) {
        axis->setVisible(false);
        Chart->addAxis(axis, Qt::AlignLeft);
    }
    ChartView = new QChartView(Chart, this);
    ChartView->setObjectName(QStringLiteral("Chart"));
    ChartView->setRenderHint(QPainter::Antialiasing, false);
    ScrollBar = new QScrollBar(Qt::Horizontal, this);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    ScrollBar->setVisible(false);

    auto* chartColumn = new QVBoxLayout;
    chartColumn->addWidget(ChartView, 1);
    chartColumn->addWidget(ScrollBar);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(chartColumn, 1);
    outer->addWidget(MakeControls());

    // 1: the colours; 2: the display switches.
    ApplyColours();
    ShowLineCB->setChecked(Recorder.ShowLine);
    ShowMarkerCB->setChecked(Recorder.ShowMarkers);
    ShowLabelCB->setChecked(Recorder.ShowLabels);
    ShowGridCB->setChecked(Recorder.ShowGrid);
    SetLeftAxis(false);
    ApplyDisplaySwitches();
    // 3: the channels.
    FillChannelList();
    // 4: the steps shown.
    StepsNE->SetValue(Recorder.ScrollSteps);
    (Recorder.ShowAllSteps ? ShowAllRB : ScrollRB)->setChecked(true);
    // Setting a radio button from code does not emit clicked, so the handler is called by hand to
    // enable or empty the step edit and set up the scroll bar. The window is not visible yet, so
    // its Replot is skipped.
    ShowScrollRBClick();
    // 5: the scale of the channel shown.
    LoadChannel();
    UpdateTitle();

    // activated comes only from a choice by the user, so FillChannelList can clear and refill the
    // list without running ChannelCBChange. In the same way clicked is not emitted by setChecked,
    // which lets the handlers below set each other's boxes without calling one another in a loop.
    connect(ChannelCB, &QComboBox::activated, this, &TChartRecorderResultsForm::ChannelCBChange);
    connect(AutoScaleCB, &QCheckBox::clicked, this, &TChartRecorderResultsForm::AutoScaleCBClick);
    connect(LogScaleCB, &QCheckBox::clicked, this, &TChartRecorderResultsForm::LogScaleCBClick);
    connect(AllZeroButton, &QPushButton::clicked, this, &TChartRecorderResultsForm::AllZeroButtonClick);
    connect(MinNE, &TNumberEdit::OnValueUpdate, this, [this] { LimitValueUpdate(true); });
    connect(MaxNE, &TNumberEdit::OnValueUpdate, this, [this] { LimitValueUpdate(false); });
    connect(ShowAllRB, &QRadioButton::clicked, this, &TChartRecorderResultsForm::ShowScrollRBClick);
    connect(ScrollRB, &QRadioButton::clicked, this, &TChartRecorderResultsForm::ShowScrollRBClick);
    connect(StepsNE, &TNumberEdit::OnValueUpdate, this, &TChartRecorderResultsForm::StepsNEValueUpdate);
    // Unlike clicked and activated, valueChanged is also emitted when code moves the bar;
    // UpdateScrollBar blocks it for that reason.
    connect(ScrollBar, &QScrollBar::valueChanged, this, &TChartRecorderResultsForm::ScrollBarChange);
    connect(ShowLineCB, &QCheckBox::clicked, this, [this](bool on) {
        Recorder.SetShowLine(on);
        ApplyDisplaySwitches();
    });
    connect(ShowMarkerCB, &QCheckBox::clicked, this, [this](bool on) {
        Recorder.SetShowMarkers(on);
        ApplyDisplaySwitches();
    });
    connect(ShowLabelCB, &QCheckBox::clicked, this, [this](bool on) {
        Recorder.SetShowLabels(on);
        ApplyDisplaySwitches();
    });
    connect(ShowGridCB, &QCheckBox::clicked, this, [this](bool on) {
        Recorder.SetShowGrid(on);
        ApplyDisplaySwitches();
    });
    connect(LineColorCB, &QComboBox::activated, this, [this](int index) {
        Recorder.SetLineColor(index);
        ApplyColours();
        if (isVisible())
            Replot();
    });
    connect(BackgroundColorCB, &QComboBox::activated, this, [this](int index) {
        Recorder.SetBackgroundColor(index);
        ApplyColours();
    });
    connect(FontColorCB, &QComboBox::activated, this, [this](int index) {
        Recorder.SetFontColor(index);
        ApplyColours();
    });
    connect(GridColorCB, &QComboBox::activated, this, [this](int index) {
        Recorder.SetGridColor(index);
        ApplyColours();
    });
    connect(ViewSB, &QPushButton::clicked, this, &TChartRecorderResultsForm::ViewSBClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

// Builds the right-hand panel and fills in the control pointers. Apart from the colour choices,
// the recorder's settings are not loaded here but by the constructor afterwards.
QWidget* TChartRecorderResultsForm::MakeControls()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* channelBox = new QGroupBox(QStringLiteral("&Channel"), panel);
    channelBox->setObjectName(QStringLiteral("GroupBox1"));
    ChannelCB = new QComboBox(channelBox);
    ChannelCB->setObjectName(QStringLiteral("ChannelCB"));
    (new QVBoxLayout(channelBox))->addWidget(ChannelCB);
    column->addWidget(channelBox);

    auto* scaleBox = new QGroupBox(QStringLiteral("&Scale"), panel);
    scaleBox->setObjectName(QStringLiteral("GroupBox2"));
    auto* scaleGrid = new QGridLayout(scaleBox);
    MinL = new QLabel(QStringLiteral("Minimum:"), scaleBox);
    MinL->setObjectName(QStringLiteral("MinL"));
    MaxL = new QLabel(QStringLiteral("Maximum:"), scaleBox);
    MaxL->setObjectName(QStringLiteral("MaxL"));
    const auto limitEdit = [scaleBox](const char* name) {
        auto* edit = new TNumberEdit(scaleBox);
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetStyle(esDouble);
        edit->SetHasMinDigits(true);
        edit->SetHasMaxDigits(true);
        edit->SetMaxDigits(3);
        edit->SetMinDigits(1);
        edit->SetUpdateOnExit(true);
        return edit;
    };
    MinNE = limitEdit("MinNE");
    MaxNE = limitEdit("MaxNE");
    scaleGrid->addWidget(MinL, 0, 0);
    scaleGrid->addWidget(MinNE, 0, 1);
    scaleGrid->addWidget(MaxL, 1, 0);
    scaleGrid->addWidget(MaxNE, 1, 1);
    AutoScaleCB = MakeCheck(scaleBox, "AutoScaleCB", "Automatic");
    AllZeroButton = new QPushButton(QStringLiteral("Set all"), scaleBox);
    AllZeroButton->setObjectName(QStringLiteral("AllZeroButton"));
    LogScaleCB = MakeCheck(scaleBox, "LogScaleCB", "Logarithmic");
    // Stays disabled until LoadChannel finds that the channel allows a logarithmic scale.
    LogScaleCB->setEnabled(false);
    scaleGrid->addWidget(AutoScaleCB, 2, 0);
    scaleGrid->addWidget(AllZeroButton, 2, 1);
    scaleGrid->addWidget(LogScaleCB, 3, 0, 1, 2);
    column->addWidget(scaleBox);

    auto* dataBox = new QGroupBox(QStringLiteral("Displayed &data"), panel);
    dataBox->setObjectName(QStringLiteral("GroupBox3"));
    auto* dataGrid = new QGridLayout(dataBox);
    ShowAllRB = new QRadioButton(QStringLiteral("Show &all"), dataBox);
    ShowAllRB->setObjectName(QStringLiteral("ShowAllRB"));
    ScrollRB = new QRadioButton(QStringLiteral("&Scroll"), dataBox);
    ScrollRB->setObjectName(QStringLiteral("ScrollRB"));
    VSL = new QLabel(QStringLiteral("Visible steps:"), dataBox);
    VSL->setObjectName(QStringLiteral("VSL"));
    StepsNE = new TNumberEdit(dataBox);
    StepsNE->setObjectName(QStringLiteral("StepsNE"));
    StepsNE->SetStyle(esWhole);
    StepsNE->SetMinValue(1);
    StepsNE->SetHasMinValue(true);
    StepsNE->SetMinDigits(2);
    StepsNE->SetMaxDigits(3);
    StepsNE->SetUpdateOnExit(true);
    StepsNE->SetValue(25);
    dataGrid->addWidget(ShowAllRB, 0, 0);
    dataGrid->addWidget(ScrollRB, 0, 1);
    dataGrid->addWidget(VSL, 1, 0);
    dataGrid->addWidget(StepsNE, 1, 1);
    column->addWidget(dataBox);

    auto* pages = new QTabWidget(panel);
    pages->setObjectName(QStringLiteral("OptionsPageControl"));
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("OptionsTS"));
    auto* optionsGrid = new QGridLayout(options);
    ShowLineCB = MakeCheck(options, "ShowLineCB", "&Line");
    ShowMarkerCB = MakeCheck(options, "ShowMarkerCB", "&Marker");
    ShowLabelCB = MakeCheck(options, "ShowLabelCB", "L&abel");
    ShowGridCB = MakeCheck(options, "ShowGridCB", "&Grid");
    optionsGrid->addWidget(ShowLineCB, 0, 0);
    optionsGrid->addWidget(ShowMarkerCB, 0, 1);
    optionsGrid->addWidget(ShowLabelCB, 1, 0);
    optionsGrid->addWidget(ShowGridCB, 1, 1);
    pages->addTab(options, QStringLiteral("&Options"));
    auto* colours = new QWidget;
    colours->setObjectName(QStringLiteral("ColoursTS"));
    auto* coloursGrid = new QGridLayout(colours);
    // The four choices are in the order line, background, text, grid; ApplyColours reads them by
    // the same positions.
    const auto& choices = Recorder.ColorChoices;
    LineColorCB = MakeSwatchCombo(colours, "LineColorCB", ColourTable(), choices[0]);
    BackgroundColorCB = MakeSwatchCombo(colours, "BackgroundColorCB", ColourTable(), choices[1]);
    FontColorCB = MakeSwatchCombo(colours, "FontColorCB", ColourTable(), choices[2]);
    GridColorCB = MakeSwatchCombo(colours, "GridColorCB", ColourTable(), choices[3]);
    const std::pair<const char*, const char*> captions[] = {
        {"Label1", "Line/markers:"}, {"Label2", "Background:"}, {"FontL", "Text/axes:"}, {"Label3", "Grid lines:"}};
    // Runs parallel to captions: row i pairs captions[i] with lists[i], so both must be reordered
    // together.
    QComboBox* lists[] = {LineColorCB, BackgroundColorCB, FontColorCB, GridColorCB};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i].second), colours);
        label->setObjectName(QString::fromLatin1(captions[i].first));
        coloursGrid->addWidget(label, i, 0);
        coloursGrid->addWidget(lists[i], i, 1);
    }
    pages->addTab(colours, QStringLiteral("&Colours"));
    column->addWidget(pages);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    ViewSB = new QPushButton(QStringLiteral("&View..."), panel);
    ViewSB->setObjectName(QStringLiteral("ViewSB"));
    CloseButton = new QPushButton(QStringLiteral("Close"), panel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(ViewSB);
    buttons->addWidget(CloseButton);
    column->addLayout(buttons);
    return panel;
}

int TChartRecorderResultsForm::Channel() const
{
    // Negative when the recorder has no current input; callers test for that before using it as an
    // index.
    return Recorder.CurrentInput;
}

void TChartRecorderResultsForm::showEvent(QShowEvent* event)
{
    TResultForm::showEvent(event);
    ApplyColours();
}

// ---- Channels and title -------------------------------------------------------------------------------

void TChartRecorderResultsForm::UpdateSensorList()
{
    // Read before FillChannelList clears the list; -1 stands for no selection. If the list showed
    // input 0 and the recorder now has 2 as its current input, the scale controls still hold input
    // 0's settings and LoadChannel must replace them.
    const int shown = ChannelCB->currentData().isValid() ? ChannelCB->currentData().toInt() : -1;
    UpdateTitle();
    FillChannelList();
    // The recorder chose another input (its first connected one): its scale comes with it.
    if (Channel() != shown)
        LoadChannel();
    Replot();
}

void TChartRecorderResultsForm::FillChannelList()
{
    // Only inputs with a numeric source are listed, so a row's position need not equal its input
    // number. Each entry therefore carries the zero-based index as its data, while the caption
    // counts from 1: "Input 3" carries 2.
    ChannelCB->clear();
    for (int i = 0; i < TChartRecorder::InputCount; ++i) {
        const TDataChannel* input = Recorder.Input(i);
        const TDataChannel* source = input != nullptr ? input->GetInputSource() : nullptr;
        if (source != nullptr && source->Numeric)
            ChannelCB->addItem(QStringLiteral("Input ") + QString::number(i + 1), i);
    }
    // findData gives -1 when the current channel is not listed, which leaves the list without a
    // selection; currentData is then invalid, as UpdateSensorList and ChannelCBChange expect.
    ChannelCB->setCurrentIndex(ChannelCB->findData(Channel()));
}

void TChartRecorderResultsForm::UpdateTitle()
{
    // The title is the source owner's display name, a colon and the source's label. A negative
    // channel leaves both pointers null and so ends in the "no data" title.
    const TDataChannel* input = Channel() >= 0 ? Recorder.Input(Channel()) : nullptr;
    const TDataChannel* source = input != nullptr ? input->GetInputSource() : nullptr;
    if (Recorder.ConnectedInputs == 0 || source == nullptr) {
        Chart->setTitle(QStringLiteral("[No data connected]"));
        return;
    }
    const TMapObject* owner = source->GetOwner();
    Chart->setTitle(
        QString::fromStdString((owner != nullptr ? owner->GetDisplayName() : std::string()) + ": " + source->Label));
}

void TChartRecorderResultsForm::ChannelCBChange()
{
    if (!ChannelCB->currentData().isValid())
        return;
    // The recorder must change channel first, because LoadChannel, UpdateTitle and Replot all ask
    // it for the current one.
    Recorder.SetCurrentChannel(ChannelCB->currentData().toInt());
    LoadChannel();
    UpdateTitle();
    if (isVisible())
        Replot();
}

// Copies the current channel's limits and scale settings from the recorder into the controls, then
// puts the matching left axis in place. Without a channel the axis just goes linear and the
// controls keep what they show.
void TChartRecorderResultsForm::LoadChannel()
{
    const int channel = Channel();
    if (channel < 0) {
        SetLeftAxis(false);
        return;
    }
    MinNE->SetValue(Recorder.GetAxisMinimum(channel));
    MaxNE->SetValue(Recorder.GetAxisMaximum(channel));
    AutoScaleCB->setChecked(Recorder.GetAutoScale(channel));
    const bool allowed = Recorder.GetLogScaleAllowed(channel);
    // A stored logarithmic setting takes effect only while the channel allows it; otherwise the
    // box is off and the axis linear, and the recorder's own setting is left alone here.
    LogScaleCB->setChecked(Recorder.GetLogScale(channel) && allowed);
    LogScaleCB->setEnabled(allowed);
    AutoScaleCB->setEnabled(!LogScaleCB->isChecked());
    ApplyAutoScale();
    // The click handler does the whole change to a logarithmic axis, including turning the
    // automatic scale on and recording that for the channel.
    if (LogScaleCB->isChecked())
        LogScaleCBClick();
    else
        SetLeftAxis(false);
    ShowLineCB->setChecked(Recorder.ShowLine);
    ShowMarkerCB->setChecked(Recorder.ShowMarkers);
    ShowLabelCB->setChecked(Recorder.ShowLabels);
    ApplyDisplaySwitches();
}

// ---- Scale --------------------------------------------------------------------------------------------

void TChartRecorderResultsForm::ApplyAutoScale()
{
    const bool automatic = AutoScaleCB->isChecked();
    MinL->setEnabled(!automatic);
    MaxL->setEnabled(!automatic);
    const int channel = Channel();
    // The limits are kept in the recorder, so emptying the edits for an automatic scale loses
    // nothing: they are read back from there when the automatic scale is switched off. Without a
    // channel 0 is shown.
    EnableEdit(MinNE, !automatic, channel >= 0 ? Recorder.GetAxisMinimum(channel) : 0.0);
    EnableEdit(MaxNE, !automatic, channel >= 0 ? Recorder.GetAxisMaximum(channel) : 0.0);
    SetAxisRanges();
}

void TChartRecorderResultsForm::AutoScaleCBClick()
{
    if (Channel() >= 0)
        Recorder.SetAutoScale(Channel(), AutoScaleCB->isChecked());
    ApplyAutoScale();
}

void TChartRecorderResultsForm::AllZeroButtonClick()
{
    // Copies the state of the automatic box to every input in the recorder. The other inputs pick
    // it up through LoadChannel when they are chosen, so nothing is redrawn here.
    for (int i = 0; i < TChartRecorder::InputCount; ++i)
        Recorder.SetAutoScale(i, AutoScaleCB->isChecked());
}

// Takes the new state from the check box, so LoadChannel and Replot set the box first and then
// call this directly. It records the setting, locks or frees the automatic box and has SetLeftAxis
// exchange the axes.
void TChartRecorderResultsForm::LogScaleCBClick()
{
    const int channel = Channel();
    const bool rememberedAuto = AutoScaleCB->isChecked();
    const bool logarithmic = LogScaleCB->isChecked();
    // A logarithmic axis finds its own range.
    if (logarithmic && !AutoScaleCB->isChecked()) {
        AutoScaleCB->setChecked(true);
        // setChecked does not emit clicked, so this call is what records the automatic scale and
        // empties the limit edits.
        AutoScaleCBClick();
    }
    AutoScaleCB->setEnabled(!logarithmic);
    if (channel >= 0)
        Recorder.SetLogScale(channel, logarithmic);
    if (!logarithmic && !AutoScaleCB->isChecked() && channel >= 0) {
        // Limits fit for a logarithmic axis, kept when it comes back.
        if (Recorder.GetAxisMinimum(channel) <= 0.0) {
            Recorder.SetAxisMinimum(channel, 1e-5);
            MinNE->SetValue(1e-5);
        }
        if (Recorder.GetAxisMaximum(channel) <= 0.0) {
            Recorder.SetAxisMaximum(channel, 100.0);
            MaxNE->SetValue(100.0);
        }
    }
    if (SetLeftAxis(logarithmic))
        return;
    // Refused: the scale stays as it was, linear.
    AutoScaleCB->setChecked(rememberedAuto);
    AutoScaleCB->setEnabled(true);
    if (channel >= 0) {
        Recorder.SetAutoScale(channel, rememberedAuto);
        Recorder.SetLogScale(channel, false);
    }
    LogScaleCB->setChecked(false);
    ApplyAutoScale();
}

void TChartRecorderResultsForm::LimitValueUpdate(bool minimum)
{
    const int channel = Channel();
    if (channel < 0)
        return;
    if (minimum)
        Recorder.SetAxisMinimum(channel, MinNE->GetValue());
    else
        Recorder.SetAxisMaximum(channel, MaxNE->GetValue());
    // A logarithmic axis needs both limits above zero. With 0 and 10 the box is disabled and
    // cleared; raising the minimum to 0.001 makes it available again.
    const bool positive = MinNE->GetValue() > 0.0 && MaxNE->GetValue() > 0.0;
    LogScaleCB->setEnabled(positive);
    if (!positive)
        LogScaleCB->setChecked(false);
    SetAxisRanges();
}

// Puts the linear or logarithmic axis in use and returns false if a logarithmic one was refused,
// in which case the linear axis is used. Refusal concerns typed limits only: 0 to 100 is refused
// because of the 0, while with the automatic scale the stored limits are not looked at.
bool TChartRecorderResultsForm::SetLeftAxis(bool logarithmic)
{
    const int channel = Channel();
    bool accepted = true;
    if (logarithmic && !AutoScaleCB->isChecked() && channel >= 0 &&
        (Recorder.GetAxisMinimum(channel) <= 0.0 || Recorder.GetAxisMaximum(channel) <= 0.0)) {
        logarithmic = false;
        accepted = false;
    }
    // A missing axis counts as a change, so the first call installs one whichever kind is asked
    // for. If the right kind is already in use, only the ranges are set again.
    if (LeftAxis == nullptr || logarithmic != LogAxis) {
        // Zeros are left out before a logarithmic axis meets them, and come back once a linear one
        // is in place.
        if (logarithmic) {
            LogAxis = true;
            Draw(DrawnFirst, DrawnLast);
        }
        // Both axes stay in the chart; the series is drawn against the one in use, the other is hidden.
        if (LeftAxis != nullptr) {
            Series1->detachAxis(LeftAxis);
            LeftAxis->setVisible(false);
        }
        LeftAxis = logarithmic ? static_cast<QAbstractAxis*>(LogLeftAxis) : LinearLeftAxis;
        LeftAxis->setVisible(true);
        SetAxisRanges(); // a logarithmic axis meets no limit at or below zero
        Series1->attachAxis(LeftAxis);
        // ApplyColours and ApplyDisplaySwitches reach only the left axis in use, so an axis coming
        // into use has to be given the present colours and grid setting here.
        ApplyColours();
        ApplyDisplaySwitches();
        if (!logarithmic) {
            LogAxis = false;
            Draw(DrawnFirst, DrawnLast);
        }
    }
    SetAxisRanges();
    return accepted;
}

void TChartRecorderResultsForm::SetAxisRanges()
{
    if (LeftAxis == nullptr)
        return;
    const QList<QPointF> points = Series1->points();
    // Steps are counted from 1, as the log and the output file count them.
    const int first = (DrawnLast >= DrawnFirst ? DrawnFirst : 0) + 1;
    // The end is at least one step past the start, so the axis keeps a width. One value at index 0
    // gives 1 to 2, an empty range also gives 1 to 2, and indexes 0 to 99 give 1 to 100.
    const int last = (DrawnLast >= DrawnFirst ? std::max(DrawnLast, DrawnFirst + 1) : 1) + 1;
    BottomAxis->setRange(first, last);
    // Steps are whole: ticks every 1, 2 or 5 times a power of ten, about five of them.
    const double rough = (last - first) / 5.0;
    // For steps 1 to 100 rough is 19.8 and power 10, so the step becomes 20. Taking at least 1
    // before the logarithm keeps ticks off fractions of a step: 1 to 2 gives 0.2, which is raised
    // to 1.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(rough, 1.0))));
    const double step = rough <= power ? power : rough <= 2 * power ? 2 * power : rough <= 5 * power ? 5 * power : 10 * power;
    // Anchors the ticks on the first multiple of the interval within the range: steps 101 to 126
    // with interval 5 get ticks at 105, 110 and so on, rather than at 101, 106.
    BottomAxis->setTickAnchor(std::ceil(first / step) * step);
    BottomAxis->setTickInterval(step);
    const int channel = Channel();
    double low = 0.0;
    double high = 0.0;
    if (channel >= 0 && !AutoScaleCB->isChecked()) {
        low = Recorder.GetAxisMinimum(channel);
        high = Recorder.GetAxisMaximum(channel);
    } else if (points.isEmpty()) {
        // With nothing drawn there are no values to measure, so a plain range is used; the
        // logarithmic one starts at 1 because it cannot contain 0.
        low = LogAxis ? 1.0 : 0.0;
        high = LogAxis ? 10.0 : 1.0;
    } else {
        // The drawn values' own range, widened a little so that no point sits on the frame.
        low = high = points.front().y();
        for (const QPointF& point : points) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
        if (LogAxis) {
            // Widened by a factor, not a margin, so the low end stays above zero: values from 10
            // to 1000 give 8 to 1250. Draw has already left out values at or below zero.
            low /= 1.25;
            high *= 1.25;
        } else {
            // Five per cent on either side: 0 to 100 becomes -5 to 105. Equal values would give an
            // axis without height, so they get a tenth of their size, but at least 1: all 50 gives
            // 45 to 55, all 0 gives -1 to 1.
            const double margin = high > low ? 0.05 * (high - low) : std::max(1.0, 0.1 * std::fabs(high));
            low -= margin;
            high += margin;
        }
    }
    LeftAxis->setRange(low, high);
    // A range of the program's own choosing ends on round numbers, so that the ticks read plainly; the
    // user's own limits stay as typed.
    if (LeftAxis == LinearLeftAxis && (channel < 0 || AutoScaleCB->isChecked()))
        LinearLeftAxis->applyNiceNumbers();
}

// ---- Steps shown ---------------------------------------------------------------------------------------

void TChartRecorderResultsForm::ShowScrollRBClick()
{
    const bool scroll = !ShowAllRB->isChecked();
    // Recorded before the calls below, since UpdateScrollBar and Replot read ShowAllSteps from the
    // recorder and not from the buttons.
    Recorder.SetShowAllSteps(!scroll);
    VSL->setEnabled(scroll);
    EnableEdit(StepsNE, scroll, Recorder.ScrollSteps);
    UpdateScrollBar();
    if (isVisible())
        Replot();
}

void TChartRecorderResultsForm::StepsNEValueUpdate()
{
    // Rounds to the nearest whole number, where a plain cast would cut 24.999 down to 24.
    Recorder.SetScrollSteps(static_cast<int32_t>(std::lround(StepsNE->GetValue())));
    UpdateScrollBar();
}

void TChartRecorderResultsForm::UpdateScrollBar()
{
    const int count = Recorder.GetStoredValueCount();
    const int steps = Recorder.ScrollSteps;
    // Without the blocker, setRange and setValue could emit valueChanged and so make
    // ScrollBarChange draw in the middle of the update.
    const QSignalBlocker quiet(ScrollBar);
    ScrollBar->setVisible(!Recorder.ShowAllSteps && count > steps);
    // The bar's value is the index of the first value shown. With 100 values and 25 steps it runs
    // from 0 to 75 and is put at 75, the newest end. When everything fits, the range collapses to
    // 0 and the bar is hidden.
    ScrollBar->setRange(0, std::max(0, count - steps));
    ScrollBar->setValue(std::max(0, count - steps));
}

void TChartRecorderResultsForm::ScrollBarChange()
{
    // isHidden tells whether the bar itself was hidden, as UpdateScrollBar does when all steps are
    // shown or fit; it does not depend on the window being on screen.
    if (ScrollBar->isHidden())
        return;
    const int position = ScrollBar->value();
    // Position 10 with 25 steps draws indexes 10 to 35; near the end the range stops at the newest
    // value.
    Draw(position, std::min(Recorder.GetStoredValueCount() - 1, position + Recorder.ScrollSteps));
}

// ---- Drawing --------------------------------------------------------------------------------------------

void TChartRecorderResultsForm::Replot()
{
    const int count = Recorder.GetStoredValueCount();
    const int last = count - 1;
    // When scrolling, the newest values are shown: with 100 values and ScrollSteps 25, indexes 74
    // to 99. With no values last is -1 and first 0, an empty range for which Draw clears the
    // series.
    const int first = Recorder.ShowAllSteps ? 0 : std::max(0, last - Recorder.ScrollSteps);
    const int channel = Channel();
    // Values are examined only while the logarithmic box is checked, and the search ends at the
    // first one below zero. Zeros do not count, as Draw leaves them out on a logarithmic axis.
    bool negative = false;
    if (LogScaleCB->isChecked())
        for (int i = first; i <= last && !negative; ++i)
            negative = Recorder.GetStoredValue(i) < 0.0;
    if (negative) {
        // A logarithmic axis cannot show it: the scale goes linear until the input is chosen again.
        LogScaleCB->setChecked(false);
        // Called with the box already cleared, so it records the linear scale and exchanges the
        // axis before the new range is drawn below.
        LogScaleCBClick();
        LogScaleCB->setEnabled(false);
    }
    // LoadChannel reads this back to decide whether the box may be used. While the box is off no
    // value is examined, so the channel is recorded as allowed.
    if (channel >= 0)
        Recorder.SetLogScaleAllowed(channel, !negative);
    Draw(first, last);
}

void TChartRecorderResultsForm::Draw(int first, int last)
{
    const int count = Recorder.GetStoredValueCount();
    // SetLeftAxis asks for the remembered range again, and fewer values may be stored by then: 0
    // to 99 with 10 values left becomes 0 to 9.
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    QList<QPointF> points;
    for (int i = first; i <= last; ++i) {
        const double y = Recorder.GetStoredValue(i);
        if (LogAxis && y <= 0.0)
            continue;
        points.append(QPointF(i + 1, y)); // the value of step i + 1
    }
    // Set before SetAxisRanges, which takes the bottom axis from them. They hold the range asked
    // for after clamping, so steps skipped on a logarithmic axis still have their place on the
    // bottom axis.
    DrawnFirst = first;
    DrawnLast = last;
    Series1->replace(points);
    SetAxisRanges();
}

void TChartRecorderResultsForm::ApplyDisplaySwitches()
{
    // The switches are taken from the check boxes, not the recorder, so code that loads settings
    // must set the boxes before calling this. The pen is built afresh each time, which brings the
    // line back after NoPen.
    QPen pen(ColourOf(Recorder.ColorChoices[0], LineColour));
    pen.setWidth(1);
    if (!ShowLineCB->isChecked())
        pen.setStyle(Qt::NoPen);
    Series1->setPen(pen);
    Series1->setPointsVisible(ShowMarkerCB->isChecked());
    Series1->setPointLabelsVisible(ShowLabelCB->isChecked());
    Series1->setPointLabelsFormat(QStringLiteral("@yPoint"));
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(BottomAxis), LeftAxis})
        if (axis != nullptr) {
            axis->setGridLineVisible(ShowGridCB->isChecked());
            // Minor grid lines belong to the logarithmic scale, so LogAxis must already be set
            // when an axis is put in use.
            axis->setMinorGridLineVisible(ShowGridCB->isChecked() && LogAxis);
        }
}

void TChartRecorderResultsForm::ApplyColours()
{
    const auto& choices = Recorder.ColorChoices;
    const QColor line = ColourOf(choices[0], LineColour);
    const QColor background = ColourOf(choices[1], BackgroundColour);
    const QColor text = ColourOf(choices[2], FontColour);
    const QColor grid = ColourOf(choices[3], GridColour);
    Chart->setBackgroundBrush(background);
    // Leaves the plot area unfilled, so the chart's background colour shows there as well.
    Chart->setPlotAreaBackgroundVisible(false);
    Chart->setTitleBrush(text);
    Chart->setBackgroundPen(QPen(text));
    // Starts from the series' present pen so that its style survives: a line switched off with
    // NoPen stays off when its colour changes.
    QPen pen = Series1->pen();
    pen.setColor(line);
    Series1->setPen(pen);
    Series1->setColor(line);
    Series1->setBrush(line);
    Series1->setPointLabelsColor(text);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(BottomAxis), LeftAxis})
        if (axis != nullptr) {
            axis->setTitleBrush(text);
            axis->setLabelsBrush(text);
            axis->setLinePenColor(text);
            axis->setGridLineColor(grid);
            axis->setMinorGridLineColor(grid);
        }
}

void TChartRecorderResultsForm::ViewSBClick()
{
    const std::string& name = Recorder.FullPath;
    // No viewer is opened without a file name or for a name with wildcards, which does not name
    // one particular file.
    if (name.empty() || name.find_first_of("*?") != std::string::npos)
        return;
    // The channel count handed to the viewer is capped at 80.
    OpenFileViewer(Recorder.PathOnDisc(), std::min(80, static_cast<int>(Recorder.ChannelCount)),
                   Recorder.ColumnDelimiter, this, true);
}
