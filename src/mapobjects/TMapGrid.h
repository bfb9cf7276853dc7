#pragma once
// The map grid: the map's scale and coordinate origin. It draws a dotted grid with a spacing in map
// pixels, knows that spacing in one of ten distance units, and converts between map pixels (y down)
// and map coordinates (distance units from the origin, y up). The origin is the object's position; it
// snaps to the grid lines and is moved with the map grid tool or the arrow keys.
//
// Every project owns exactly one grid; it is the current map grid (CurrentMapGrid) that the other
// objects' conversions use.
#include "mapobjects/TMoveableMapObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TCanvas;

class TMapGrid : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 45;
    static constexpr int UnitCount = 10;
    // Change codes of the grid's settings.
    static constexpr uint8_t UnitChanged = 38;
    static constexpr uint8_t ScaleChanged = 39;
    static constexpr uint8_t SpacingChanged = 40;
    // The three together, which the LS models follow.
    static constexpr uint8_t SettingCodes[] = {UnitChanged, ScaleChanged, SpacingChanged};
    static inline const std::string GridName = "Map Grid";
    static inline const std::string OriginName = "Map Origin";

    // The distance units by index: "cm", "m", "km", "in.", "ft.", "yd.", "rods", "chains", "miles",
    // "n. mi.". An index outside the table reads as "m".
    static std::string_view DistanceUnitName(int index);
    static double MetresPerUnit(int index);

    // A new grid with the program's defaults, its lines over a map of the given size.
    TMapGrid(TProject* project, int mapWidth, int mapHeight);
    TMapGrid(TProject* project, TLegacyStream& legacy);
    TMapGrid(TProject* project, TProjectStream& stream);
    ~TMapGrid() override;

    // ---- Settings (the map grid dialog) ----
    void SetGridSpacingPixels(int pixels);
    void SetDistanceUnit(int unit);
    void SetGridSpacing(double units);
    // Sets the scale from a known distance between two map points; points closer than 0.1 pixel are
    // ignored.
    void CalibrateSpacing(double knownDistance, TPoint a, TPoint b);
    void SetExtent(int width, int height);

    // ---- Conversions ----
    TPoint GetOrigin() const { return Position; }
    std::string GetUnitName() const;
    double GetUnitsPerPixel() const { return UnitsPerPixel; }
    double GetMetresPerPixel() const { return MetresPerPixel; }
    double GetAreaPerPixel() const { return AreaPerPixel; }
    // Map pixels to map coordinates (units from the origin, y up) and back.
    TDoublePoint PixelXYToMap(double x, double y) const;
    TDoublePoint PixelToMap(TDoublePoint point) const { return PixelXYToMap(point.x, point.y); }
    TDoublePoint PointToMap(TPoint point) const { return PixelXYToMap(point.x, point.y); }
    TDoublePoint MapToPixel(double x, double y) const;
    // The distance of two map points in distance units.
    double MapDistance(TPoint a, TPoint b) const;
    // "Grid: 2.0 m": the caption of the main window's grid scale panel.
    std::string GridLabel() const;

    // Moves the origin to the grid line nearest below-right of the pointer less the drag offset, at
    // least one spacing from the map's left and top edges.
    void SnapOrigin(TPoint pointer);
    // Draws the current grid's lines and origin shifted by the offset into another canvas.
    static void DrawGrid(TCanvas& canvas, TPoint offset);

    // ---- Overrides ----
    bool IsVisibleInCurrentMode() const override;
    void UpdateVisibility() override;
    void MapResized(int width, int height) override;
    void CanvasMouseUp(TMessage& message) override;
    void ShowPropertiesDialog(bool flag) override;
    void OnKeyDown(TMessage& message) override;
    void OnKeyUp(TMessage& message) override;
    TMessage KeyToMoveMessage(const TMessage& key) override;
    void DragTo(TMessage& message) override;
    bool HitTest(int x, int y) const override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void WriteSummary(TStringList& list) const override;
    void Write(TProjectStream& stream) const override;

    // ---- Fields, in their file order ----
    int32_t ExtentWidth = 0;
    int32_t ExtentHeight = 0;
    int32_t GridSpacingPixels = 20;
    int8_t DistanceUnit = 1;
    double GridSpacing = 2.0;
    double UnitsPerPixel = 0.1;
    double GridSpacingMetres = 2.0;
    double MetresPerPixel = 0.1;
    double GridSpacingPixelsValue = 20.0;
    double AreaPerPixel = 0.01; // square metres per map pixel; computed, not stored

private:
    void SetIdentity();
    // The spacing used for snapping and drawing: never below one pixel.
    int Spacing() const;
    void ComputeScale();
    void ComputeArea();
    // Steps 2 to 4 of the snapping, applied to a point already inside the map.
    void SnapToLines(int x, int y);
    // The grid label on the main window and the tape-measure unit box.
    void ShowScale() const;
    void FinishRead();
    void BecomeCurrent();
    void Rename(const std::string& name) const;
};

// The map grid of the current project, or null.
TMapGrid* CurrentMapGrid();
