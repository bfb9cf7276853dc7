#pragma once
// A field of condition numbers over a rectangle: the plot owns a contour platform over its area with
// the concentration sensors, and a test tower confined to the area. After a completed run it shows its
// result image and reports the condition number under the pointer, interpolated in its grid. Plots come
// only from project files; they cannot be copied or rotated.
#include "platforms/GridPlotParts.h"
#include "platforms/TIcon2DMapObject.h"

#include <QImage>

#include <vector>

class TContourPlatform;
class TConditionNumberTower;

class TConditionNumberPlot : public TIcon2DMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 17;
    static constexpr int ConcentrationSensorKind = 2;

    TConditionNumberPlot(TProject* project, int x2, int y2, int x1, int y1);
    TConditionNumberPlot(TProject* project, TLegacyStream& legacy);
    TConditionNumberPlot(TProject* project, TProjectStream& stream);
    ~TConditionNumberPlot() override;

    void CanvasMouseUp(TMessage& message) override;
    void ShowPropertiesDialog(bool flag) override;
    void EditProperties(void* object, bool flag) override;
    void Draw(QPainter* canvas) override;
    bool IsVisibleInCurrentMode() const override;
    bool HitTest(int x, int y) const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TConditionNumberPlot>();
    void OnRunEvent(int event, int argument) override;
    void ShowInInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    void Rotate(TMessage&) override {}
    void RotateTo(double&) override {}
    void SetAngle(double) override {}
    void ApplyRotation() override {}

    // The condition number at a map point (pixels) interpolated in the grid, or -9999 outside the area.
    double ConditionNumberAt(TPoint point) const;
    // "Condition number (x, y) = " and the value, or "inconsistent" for values below 1.
    std::string ConditionNumberLine(TPoint point) const;

    TContourPlatform* GetPlatform() const { return Platform; }
    TConditionNumberTower* GetTestTower() const { return TestTower; }
    // The tower lets go of its plot before it goes.
    void ForgetTestTower() { TestTower = nullptr; }
    const std::vector<std::vector<float>>& GetGrid() const { return Grid; }
    bool HasPlotWindow() const { return Windows.Exists(); }
    std::size_t PlotWindowCount() const { return Windows.Count(); }

    int32_t PlatformId = 0;
    int32_t TestTowerId = 0;
    // The towers of the tower row besides the test tower: none are made here.
    int32_t TowerCount = 0;
    TPoint Displacement;

private:
    void SetIdentity();
    // The grid at the platform's size, all zeros.
    void AllocateGrid();
    bool RunComplete() const;
    TContourPlatform* Platform = nullptr; // owned
    TConditionNumberTower* TestTower = nullptr; // owned
    std::vector<std::vector<float>> Grid;
    QImage ResultImage;
    TGridPlotWindowList Windows;
};

template <> TChangeInterest HeardChangesOf<TConditionNumberPlot>();
