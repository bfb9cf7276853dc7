#pragma once
// A horizontal grid of virtual sensors over a rectangle: the plot owns a contour platform whose grid
// covers its area, carries the sensors dropped on it and writes the per-step data file. The plot draws
// the area with its icon and the sensor label, and shows the fields in its results window.
#include "platforms/GridPlotParts.h"
#include "platforms/TIcon2DMapObject.h"

class TContourPlatform;

class TContourPlot : public TIcon2DMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 20;
    TContourPlot(TProject* project, int x2, int y2, int x1, int y1);
    // A copy gets an empty platform of its own.
    TContourPlot(const TContourPlot& source);
    TContourPlot(TProject* project, TLegacyStream& legacy);
    TContourPlot(TProject* project, TProjectStream& stream);
    ~TContourPlot() override;

    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void OnClockEvent(float time, uint8_t pass) override;
    bool IsVisibleInCurrentMode() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void OnButtonUp(TMessage& message) override;
    void EditProperties(void* object, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TContourPlot>();
    void ShowInInfoPanel(TPoint point) override;
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;

    void ShowPlotWindow() { Window.Show(*this); }
    bool HasPlotWindow() const { return Window.Exists(); }
    TContourPlatform* GetPlatform() const { return Platform; }

    int32_t PlatformId = 0;
    std::string LabelText;

private:
    void SetIdentity();
    bool ShowsResults() const;
    TContourPlatform* Platform = nullptr; // owned
    TGridPlotWindow Window;
};

template <> TChangeInterest HeardChangesOf<TContourPlot>();
