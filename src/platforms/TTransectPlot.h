#pragma once
// The transect plot (kind code 70): a row of computed sensors between two points on the map, on the
// straight line or on the half circle over it (an arc transect). Its transect platform places the
// sample locations and writes the transect output file; the plot draws the path, shows its length while
// selected, offers each quantity to data devices as one channel over the sample range, and has a
// results window. With saving each step on, it writes each step's table (and the chart's image) to
// numbered files, with or without a window on the screen.
#include "mapobjects/TTwoPointMapObject.h"
#include "platforms/PlotParts.h"

class TTransectPlatform;

class TTransectPlot : public TTwoPointMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 98;
    static inline const std::string WindowClass = "TTransectResultsForm";
    static inline const std::string DialogForm = "TTransectPlotDataForm";
    static inline const std::string ViewPlotItem = "&View Plot";
    static constexpr uint8_t PlotSettingsChanged = 67;

    TTransectPlot(TProject* project, bool arc, TPoint start, TPoint end);
    TTransectPlot(TProject* project, TProjectStream& stream);
    ~TTransectPlot() override;

    void SetSelected(bool selected) override;
    void CanvasMouseDown(TMessage& message) override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    // The straight line, or the arc through the sampling points.
    std::vector<TPoint> DrawnLine() const override;
    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    bool IsVisibleInCurrentMode() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AfterLinksResolved() override;
    void AppendErrorMessages(TStringList& list) const override;
    void EditProperties(void* caller, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TTransectPlot>();
    void OnRunEvent(int event, int argument) override;
    void ShowInInfoPanel(TPoint point) override;
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    bool HasChannels(TMapObject* other) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    void DragTo(TMessage& message) override;
    void DrawOutline(bool& alsoWindow) override;

    void ShowPlotWindow();
    void SetDrawLocations(uint8_t on);
    TTransectPlatform* GetPlatform() const { return Platform; }
    ResultWindow* GetWindow() const { return Window.Get(); }
    // The step's table in the results window's data-file layout: the date, an empty line, the heading
    // row, one row per location (X, Y, height, then every attached sensor's values); CR LF lines.
    std::string StepTable() const;

    uint8_t DrawLocations = 0;
    int32_t PlatformId = 0;
    std::string LabelText;
    TPlotWindow Window{WindowClass};

private:
    void SetIdentity();
    void ShowLength();
    // The sample range's size (at least 1), and its first and last location within the platform.
    int SampleCount() const;
    void SampleRange(int& first, int& last) const;
    // Pass 33 with saving each step on: the table and the image of this step, numbered by the platform.
    void SaveStepFiles();
    // A step's file could not be written: `text` after the plot's name, then the file and the reason.
    void ReportSaveFailure(const std::string& text, const std::string& path, const std::string& reason);

    TTransectPlatform* Platform = nullptr; // owned
};

template <> TChangeInterest HeardChangesOf<TTransectPlot>();
