#pragma once
// A multimeter: shows on the map the current value of the one channel its input is connected to,
// with where the value comes from. Four looks: a large meter, a small meter, a bare label, and a
// small chart for channels that carry a list of values (a profile). A value typed into the meter is
// written into its source's channel; a value the source refuses is reported and the old one restored.
// The meter takes a fresh value from its source in the output pass of every step.
#include "devices/TDataDevice.h"
#include "mapobjects/TCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class TMultiMeter : public TDataDevice
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 54;
    static constexpr int8_t LayerCode = 14;
    static constexpr uint8_t GeometryChanged = 11;
    // A change of the meter's settings (its switch turned off): the meter takes it as from its source, for a
    // last refresh of what it shows.
    static constexpr uint8_t SettingsChanged = 67;
    static constexpr uint8_t LargeStyle = 0;
    static constexpr uint8_t SmallStyle = 1;
    static constexpr uint8_t LabelStyle = 2;
    static constexpr uint8_t ChartStyle = 3;
    static inline const std::string NotConnectedText = "[not connected]";
    static inline const std::string NoDataText = "[no data]";
    static inline const std::string NoValueText = "- - - - -";
    static inline const std::string InvalidEntryText = "Entered data is not valid.";

    TMultiMeter(TProject* project, TPoint position);
    // A copy: the meter's look (style, fixed width, sizes) without its source's texts.
    TMultiMeter(const TMultiMeter& source);
    TMultiMeter(TProject* project, TLegacyStream& legacy);
    TMultiMeter(TProject* project, TProjectStream& stream);
    ~TMultiMeter() override;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void SetSelected(bool selected) override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void UpdateScreenPosition() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AfterLinksResolved() override;
    // A source whose value is not valid: the meter shows none.
    void OnChannelUpdated(TDataChannel* channel) override;
    // After Rewind, and in a project just opened, as before the first run: a given value or a reading as it
    // stands, a value only a run works out not until a run gives it.
    void OnRunEvent(int event, int argument) override;
    void OnResetRequest() override;
    void OnButtonUp(TMessage& message) override;
    void EditProperties(void* caller, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMultiMeter>();
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    void OnChannelConnected(TDataChannel* channel) override;
    void OnChannelDisconnected(TDataChannel* channel) override;
    bool HasChannels(TMapObject* other) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    TMapObject* Clone() const override;

    // ---- Own operations ----
    void SetFixedWidth(bool on);
    void SetMeterStyle(uint8_t style);
    // The box and symbol sizes of the style.
    void ComputeSize();
    // Widens or narrows the box to its texts; true when the symbol's width changed.
    bool ResizeToContent();
    // Takes the source's name, label and kind (and with `reread` its value: outside a run, only one that
    // no run works out) into the texts.
    void UpdateDisplay(TDataChannel* channel, bool reread);
    // The chart's values, their range and their positions, from the value text.
    void ParseChartValues();
    // Lets the user type a value for the source (over the editor rectangle); a refused value is
    // reported, restored, and offered again.
    void OpenValueEditor();
    // Writes the text into the source's channel; false (after the message and the old value back)
    // when the source refuses it. `restored` is the source's previous text.
    bool AcceptEditedValue(const std::string& text, std::string& restored);

    // The value the meter shows: its value text, or "- - - - -" while disabled.
    std::string DisplayedValue() const { return Enabled ? ValueText : NoValueText; }
    // The source feeds a value the user may not type: no source, or one calculated by its owner.
    bool SourceIsCalculated() const;
    // Whether a run works the channel's value out (its owner's result or a device's data), rather than
    // it being given or read.
    static bool RunWorksOut(const TDataChannel& source);
    TDataChannel* GetInputChannel() const { return InputChannel; }
    TRect GetValueBox() const { return ValueBox; }
    TRect GetEditorRect() const { return EditorRect; }
    // The chart points' positions (pixels from the plot's edge).
    const std::vector<int>& ChartPositions() const { return Positions; }
    static const std::vector<TMultiMeter*>& Meters();

    // ---- Fields ----
    bool FixedWidth = false;
    bool ProfileChart = false;
    int32_t BoxHeight = 0;
    int32_t BoxWidth = 0;
    int32_t SmallWidth = 0;
    int32_t ChartMaxWidth = 0;
    int32_t ChartMinWidth = 0;
    int32_t ChartCount = 0;
    double ChartMinimum = 0.0;
    double ChartMaximum = 0.0;
    uint8_t Style = SmallStyle;
    std::string ConnectedObjectText = NotConnectedText;
    std::string DisplayedDataText = NoDataText;
    std::string ValueText = NoValueText;
    std::string SourceTag;
    std::string ChartMaxText;
    std::string ChartMinText;

private:
    void SetIdentity();
    void FinishLoad();
    void Join();
    int TextWidth(const TFont& font, const std::string& text) const;
    int TextHeight(const TFont& font, const std::string& text) const;
    // The font of the value: large "TimesNewRoman" 22 pt in the large style, else "MSSansSerif" 10 pt.
    TFont ValueFont() const;
    int LargeBoxWidth() const;
    void RepaintInside(int inset);
    void DrawChart(TCanvas& canvas);
    void DrawConnector(TCanvas& canvas, bool large);
    // "- - - - -" and an empty chart.
    void ShowNoValue();
    // From a step's first pass to its end.
    bool StepUnderWay() const;

    TDataChannel* InputChannel = nullptr;
    TRect ValueBox;
    TRect EditorRect;
    std::vector<int> Positions;
    std::vector<double> ChartValues;
    bool Editing = false;
    // The symbol width read from a file, until the meter is fitted to its texts once links are resolved.
    int32_t LoadedWidth = 0;
    // While a project opens: a value taken leaves the box as wide as it was saved.
    bool KeepingWidth = false;
};

template <> TChangeInterest HeardChangesOf<TMultiMeter>();
