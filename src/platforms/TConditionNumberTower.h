#pragma once
// The movable test tower of a condition-number plot: an instrument icon with its own point platform,
// kept at least 15 pixels inside the plot's area. It follows the plot when the plot moves, cannot be
// copied, and goes only with its plot.
#include "platforms/TInstrumentPlatform.h"

class TConditionNumberPlot;

class TConditionNumberTower : public TInstrumentPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 12;
    // How far inside the plot's outline the tower stays (pixels).
    static constexpr int Inset = 15;
    static constexpr int SymbolSize = 16;

    TConditionNumberTower(TProject* project, TConditionNumberPlot* plot, TPoint position);
    TConditionNumberTower(TProject* project, TLegacyStream& legacy);
    TConditionNumberTower(TProject* project, TProjectStream& stream);
    ~TConditionNumberTower() override;

    void CanvasMouseUp(TMessage& message) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    bool IsVisibleInCurrentMode() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TConditionNumberTower>();
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;
    void DragTo(TMessage& message) override;

    TConditionNumberPlot* GetPlot() const { return Plot; }
    // The plot lets go of its tower before it goes.
    void ForgetPlot() { Plot = nullptr; }
    // The position clamped into the plot's area less the inset.
    TDoublePoint Confined(TDoublePoint position) const;

    int32_t PlotId = 0;

private:
    void SetIdentity();
    void MoveTo(TDoublePoint position);
    TConditionNumberPlot* Plot = nullptr; // not owned
    // The plot's origin when the tower last followed it.
    TPoint PlotOrigin;
};

template <> TChangeInterest HeardChangesOf<TConditionNumberTower>();
