#pragma once
// The profile plot (kind code 42): a vertical profile of computed sensors at one map position. Its
// platform (a profile platform) puts every attached sensor at each of its heights; the plot shows the
// results in its results window, refreshed each step, and offers each quantity to data devices as one
// channel that carries the whole profile.
#include "platforms/PlotParts.h"
#include "platforms/TInstrumentPlatform.h"

class TProfilePlatform;

class TProfilePlot : public TInstrumentPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 66;
    static inline const std::string WindowClass = "TProfileResultsForm";
    static inline const std::string DialogForm = "TProfileDataForm";
    static inline const std::string ViewPlotItem = "&View Plot";
    // The group a select-by-group request names to select the plots.
    static constexpr int PlotSelectionGroup = 8;

    TProfilePlot(TProject* project, TPoint position);
    TProfilePlot(const TProfilePlot& source);
    TProfilePlot(TProject* project, TLegacyStream& legacy);
    TProfilePlot(TProject* project, TProjectStream& stream);
    ~TProfilePlot() override;

    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetDisplayName() const override { return Name; }
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void AfterLinksResolved() override;
    void EditProperties(void* caller, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TProfilePlot>();
    void OnRunEvent(int event, int argument) override;
    void ShowInInfoPanel(TPoint point) override;
    void UpdateInfoPanel(TPoint point) override;
    bool HasChannels(TMapObject* other) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    TMapObject* Clone() const override;
    void OnSelectRequest(TMessage& message) override;

    void ShowPlotWindow();
    TProfilePlatform* GetProfilePlatform() const;
    ResultWindow* GetWindow() const { return Window.Get(); }

    uint8_t BoundsPresent = 0;
    TPlotWindow Window{WindowClass};

private:
    void SetIdentity();
    int ProfileLocationCount() const;
};

template <> TChangeInterest HeardChangesOf<TProfilePlot>();
