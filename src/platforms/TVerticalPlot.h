#pragma once
// A vertical plane standing on the line between two map points: the plot owns a section platform
// whose grid lies in that plane (columns along the line, rows between a start and an end height), and
// shows the fields in its results window. The base of the cross-section plot and of the
// integrated-horizontal-flux sensor.
#include "mapobjects/TTwoPointMapObject.h"
#include "platforms/GridPlotParts.h"

class TSectionPlatform;

class TVerticalPlot : public TTwoPointMapObject
{
public:
    static constexpr int IconBox = 32;
    static constexpr int32_t EndHandleSize = 10;
    static constexpr uint8_t PlotSettingsChanged = 67;

    ~TVerticalPlot() override;

    // ---- Added virtual operation ----
    virtual void ShowPlotWindow();

    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    // The line from start to end.
    std::vector<TPoint> DrawnLine() const override { return {Position, EndPoint}; }
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void OnButtonUp(TMessage& message) override;
    void EditProperties(void* object, bool flag) override;
    void ShowInInfoPanel(TPoint point) override;
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TVerticalPlot>();

    void SetDrawLocations(bool on);
    TSectionPlatform* GetPlatform() const { return Platform; }
    bool HasPlotWindow() const { return Window.Exists(); }

    uint8_t DrawLocations = 0;
    int32_t PlatformId = 0;
    std::string LabelText;

protected:
    TVerticalPlot(TProject* project, TPoint start, TPoint end);
    // A copy gets an empty section platform of its own.
    TVerticalPlot(const TVerticalPlot& source);
    TVerticalPlot(TProject* project, TLegacyStream& legacy);
    TVerticalPlot(TProject* project, TProjectStream& stream);

    bool ShowsResults() const;

    TSectionPlatform* Platform = nullptr; // owned
    TGridPlotWindow Window;

private:
    void SetIdentity();
};

template <> TChangeInterest HeardChangesOf<TVerticalPlot>();
