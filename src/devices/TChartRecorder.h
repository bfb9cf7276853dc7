#pragma once
// A chart recorder: records up to 15 input signals step by step for the chart of its results window,
// and writes them to an output data file in the data logger's format when a file name is set (without
// one it records and plots, and holds no error). The recorded series are saved with the project, so a
// reopened project still shows the last run's chart. A series keeps its newest 999,999 values in the
// file, the most its reader takes back; a save that leaves older values out says so.
#include "devices/TFileDataDevice.h"
#include "mapobjects/TDelimitedOutput.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class ResultWindow;

class TChartRecorder : public TFileDataDevice, public TDelimitedOutput
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 10;
    // Its output file separates columns as a logger's does.
    char GetColumnDelimiter() const override { return ColumnDelimiter; }
    static constexpr int InputCount = 15;
    static constexpr uint8_t SettingsChanged = 67;
    // The most values of one series a project file holds, the most its reader takes back: the newest are
    // kept.
    static constexpr int32_t MaxSavedValues = 999'999;
    // A stored count of this value reads as an empty series; more fails the load.
    static constexpr int32_t EmptySeriesCount = 1'000'000;
    static inline const std::string ResultsWindowClass = "TChartRecorderResultsForm";

    TChartRecorder(TProject* project, TPoint position);
    TChartRecorder(TProject* project, TProjectStream& stream);
    ~TChartRecorder() override;

    // ---- Overrides ----
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void HandleMouseMessage(TMessage& message) override;
    void OnButtonUp(TMessage& message) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TChartRecorder>();
    void ShowInInfoPanel(TPoint point) override;
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    // The inputs whose series hold more values than a project file keeps, with how many are left out.
    std::string SavingLeavesOut() const override;
    void OnChannelConnected(TDataChannel* channel) override;
    void OnChannelDisconnected(TDataChannel* channel) override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    // A source without a valid value (or one that is no number) adds nothing to the input's series.
    void OnChannelUpdated(TDataChannel* channel) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void OnDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data) override;
    void OpenFile() override;
    void CloseFile() override;
    void FinishOutput() override;
    // A recorder needs no file: an empty name is no error, but with "Save data to file" ticked it is a
    // warning, so that the user hears before Run that nothing will be saved.
    void SetFileName(const std::string& path) override;
    static constexpr int NoFileToSaveWarning = 58;
    void AppendWarningMessages(TStringList& list) const override;
    // The 15 inputs stay; 0 disconnects them all.
    void SetChannelCount(int count) override;

    // ---- Settings; each marks change 67 when the value changes ----
    void SetShowAllSteps(bool on);
    void SetSaveToFile(bool on);
    void SetShowLine(bool on);
    void SetShowMarkers(bool on);
    void SetShowLabels(bool on);
    void SetShowGrid(bool on);
    void SetInlineMessages(bool on);
    void SetFixedSignificantFigures(bool on);
    void SetSignificantFigures(int32_t count);
    void SetNumberFormat(uint8_t format);
    void SetAutoScale(int input, bool on);
    void SetLogScale(int input, bool on);
    void SetLogScaleAllowed(int input, bool on);
    // Changes smaller than 1e-15 are none.
    void SetAxisMinimum(int input, double value);
    void SetAxisMaximum(int input, double value);
    void SetCurrentChannel(int32_t input);
    void SetScrollSteps(int32_t steps);
    void SetLineColor(int32_t choice);
    void SetBackgroundColor(int32_t choice);
    void SetFontColor(int32_t choice);
    void SetGridColor(int32_t choice);

    bool GetAutoScale(int input) const;
    bool GetLogScale(int input) const;
    bool GetLogScaleAllowed(int input) const;
    double GetAxisMinimum(int input) const;
    double GetAxisMaximum(int input) const;
    // The current input's series: one value, and its length (0 without a current input or source).
    double GetStoredValue(int step) const;
    int GetStoredValueCount() const;
    const std::vector<double>& Series(int input) const;
    TDataChannel* Input(int index) const;

    // Creates the results window on first use and shows it.
    void ShowResultsWindow();
    ResultWindow* GetResultsWindow() const { return ResultsWindow.get(); }

    // ---- Fields ----
    bool ShowAllSteps = false;
    bool SaveToFile = true;
    bool ShowLine = true;
    bool ShowMarkers = true;
    bool ShowLabels = false;
    bool ShowGrid = true;
    std::array<bool, InputCount> AutoScale{};
    std::array<bool, InputCount> LogScale{};
    std::array<bool, InputCount> LogScaleAllowed{};
    bool FixedSignificantFigures = false;
    bool InlineMessages = true;
    bool Storing = false;
    int32_t ConnectedInputs = 0;
    int32_t CurrentInput = -1;
    int32_t ScrollSteps = 25;
    int32_t SignificantFigures = 4;
    std::array<int32_t, InputCount> StoredCounts{};
    std::array<int32_t, 4> ColorChoices{9, 1, 0, 10};
    std::array<double, InputCount> AxisMinimum{};
    std::array<double, InputCount> AxisMaximum{};
    // Line, background, font and grid colour as stored (Windows colour values).
    std::array<int32_t, 4> Colors{0xFF0000, 0xFFFFFF, 0x000000, 0x808080};
    uint8_t NumberFormat = 0;
    std::string NumberPattern;

protected:
    const QImage& Symbol() const override;
    const QImage& ListIcon() const override;

private:
    void SetIdentity();
    void CheckSettings();
    void ClearSeries();
    // Counts the connected inputs and refreshes the window's list.
    void Recount();
    int FirstConnectedInput() const;
    // One past the last input that has a source: the project file keeps the series of the inputs below
    // it, so that an input fed in any slot keeps its values.
    int32_t SavedInputSpan() const;
    void WriteStepLine();
    void WriteHeader();
    void SetFlag(bool& field, bool on);
    void EvaluateFileWarning();
    void SetChoice(int32_t& field, int32_t value);

    std::array<std::vector<double>, InputCount> SeriesValues;
    // The inputs the output file has columns for, in input order: those connected when its header was
    // written. The columns stay for the run; one whose source went is written blank.
    std::vector<int> FileInputs;
    std::unique_ptr<ResultWindow> ResultsWindow;
    // A click shows the chart once the time of a double click has passed without a second click, so that
    // a double click opens the dialog alone. The timer goes with the recorder.
    void ShowChartAfterClick();
    std::unique_ptr<QTimer> ClickChartTimer;
    // The release that ends a double click shows no chart.
    bool ReleaseEndsDoubleClick = false;
};

template <> TChangeInterest HeardChangesOf<TChartRecorder>();
