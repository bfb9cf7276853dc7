#pragma once
// The chart recorder's chart: the values stored for one of its inputs, one point per step, over all
// steps or a scrolling window of the last ones, on a fixed, automatic or logarithmic axis, with the
// display switches and the colours of the recorder. Every choice made here goes straight into the
// recorder (and so into the project); the window keeps nothing of its own.
//
// A logarithmic axis draws positive values only: zeros are left out of the drawn points, and a negative
// value turns the logarithmic scale off for its input. A fixed logarithmic axis with a limit at or below
// zero is refused and the scale stays linear.
#include "results/TResultForm.h"

#include <QColor>

#include <array>

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineSeries;
class QLogValueAxis;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QValueAxis;
class QAbstractAxis;
class TChartRecorder;
class TNumberEdit;

class TChartRecorderResultsForm : public TResultForm
{
    Q_OBJECT

public:
    explicit TChartRecorderResultsForm(TMapObject& owner);

    // The chart colours that the recorder's colour indices name (RGB).
    static constexpr int ColourCount = 12;
    static const std::array<QColor, ColourCount>& ColourTable();
    // The colour of an index; an index outside the table gives the role's default instead.
    enum ColourRole { LineColour, BackgroundColour, FontColour, GridColour };
    static QColor ColourOf(int index, ColourRole role);

    // The recorder's new values: redraws the series.
    void UpdateResults() override { Replot(); }
    // The recorder's inputs changed: title, channel list and series.
    void UpdateSensorList() override;
    void Replot();

    QChart* Chart = nullptr;
    QChartView* ChartView = nullptr;
    QLineSeries* Series1 = nullptr;
    QValueAxis* BottomAxis = nullptr;
    // The value axis, or the logarithmic one while the scale is logarithmic.
    QAbstractAxis* LeftAxis = nullptr;
    QValueAxis* LinearLeftAxis = nullptr;
    QLogValueAxis* LogLeftAxis = nullptr;
    QComboBox* ChannelCB = nullptr;
    QLabel* MinL = nullptr;
    QLabel* MaxL = nullptr;
    TNumberEdit* MinNE = nullptr;
    TNumberEdit* MaxNE = nullptr;
    QCheckBox* AutoScaleCB = nullptr;
    QPushButton* AllZeroButton = nullptr;
    QCheckBox* LogScaleCB = nullptr;
    QRadioButton* ShowAllRB = nullptr;
    QRadioButton* ScrollRB = nullptr;
    QLabel* VSL = nullptr;
    TNumberEdit* StepsNE = nullptr;
    QScrollBar* ScrollBar = nullptr;
    QCheckBox* ShowLineCB = nullptr;
    QCheckBox* ShowMarkerCB = nullptr;
    QCheckBox* ShowLabelCB = nullptr;
    QCheckBox* ShowGridCB = nullptr;
    QComboBox* LineColorCB = nullptr;
    QComboBox* BackgroundColorCB = nullptr;
    QComboBox* FontColorCB = nullptr;
    QComboBox* GridColorCB = nullptr;
    QPushButton* ViewSB = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeControls();
    void FillChannelList();
    void UpdateTitle();
    void UpdateScrollBar();
    void ScrollBarChange();
    void ShowScrollRBClick();
    void StepsNEValueUpdate();
    void ChannelCBChange();
    void LoadChannel();
    void ApplyAutoScale();
    void AutoScaleCBClick();
    void AllZeroButtonClick();
    void LogScaleCBClick();
    void LimitValueUpdate(bool minimum);
    void ApplyDisplaySwitches();
    void ApplyColours();
    void ViewSBClick();
    // Draws the stored values first..last (clamped to the store) and sets the axes' ranges.
    void Draw(int first, int last);
    // Makes the left axis logarithmic or linear with the limits in force; false when a logarithmic axis
    // is refused (a fixed limit at or below zero), which leaves it linear.
    bool SetLeftAxis(bool logarithmic);
    void SetAxisRanges();
    int Channel() const;

    TChartRecorder& Recorder;
    bool LogAxis = false;
    // The stored values drawn last (last < first: none).
    int DrawnFirst = 0;
    int DrawnLast = -1;
};
