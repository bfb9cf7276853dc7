#pragma once
// A coloured shape of the map: a closed list of points in its rotated frame, linked to the colour key
// of its colour and colour class (area source, surface or base map). Rectangles, ellipses, polygons and
// polylines are made by their own constructors (TRectangle, TEllipse, TPolygon, TPolyLine) and read back
// as TMapShape, a polyline by its saved line width.
//
// Drawing paints the shape's region (alternate fill) in its colour, grey while disabled, and hatched
// for a surface; the area measurement and the backward model draw the shapes the same way into masks.
#include "shapes/TBasicShape.h"

#include <QRegion>

#include <cstdint>
#include <vector>

class TProjectColor;

class TMapShape : public TBasicShape
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 47;
    static constexpr int32_t MaxPointCount = 1000000;
    static inline const std::string TypeLabel = "Shape";
    static inline const std::string MergeItem = "&Merge";
    static inline const std::string UnmergeItem = "&Unmerge";

    // A new shape spanning the two corners, in the project's drawing colour, class and given mode.
    TMapShape(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1);
    TMapShape(const TMapShape& source);
    TMapShape(TProject* project, TLegacyStream& legacy);
    TMapShape(TProject* project, TProjectStream& stream);
    ~TMapShape() override;
    // The tagged reader of kind 39: a polyline when the record holds a line width above 0.
    static TMapObject* CreateFromStream(TProject* project, TProjectStream& stream);

    // ---- Added virtual operations ----
    virtual void SetColorIndex(uint8_t colorClass);
    virtual void MapMessageHookA(intptr_t value);
    virtual void MapMessageHookB(intptr_t value);
    virtual void BuildShapeRegion();

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void SetSelected(bool selected) override;
    void SetGivenMode(uint8_t mode) override;
    void HandleMouseMessage(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void OnResetRequest() override;
    bool HitTest(int x, int y) const override;
    std::string GetDisplayName() const override;
    std::string GetQualifiedName() const override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMapShape>();
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;
    void DrawFrame(int& left, int& top, int& right, int& bottom) override;
    bool IntersectsRect(const TRect& rect) const override;
    void AttachToProject(TMessage& message) override;
    void Rescale(TMessage& message) override;
    void UpdateScaledGeometry() override;
    void RenderMask(TCanvas& canvas, TPoint origin, double scale, bool hatch) override;
    QRegion CreateRegion() const override { return ShapeRegion.united(Region); }

    // ---- Non-virtual ----
    void SetColor(uint32_t color);
    // Runs the paint can's broadcast for this shape.
    void HandleShapeMessage(const TShapeMessage& message);
    TProjectColor* GetColorKey() const { return ColorKey; }
    void SetColorKey(TProjectColor* key) { ColorKey = key; }
    uint32_t GetColor() const { return Color; }
    uint8_t GetColorClass() const { return ColorClassValue; }
    const std::vector<TPoint>& GetScreenPoints() const { return ScreenPoints; }
    const std::vector<TDoublePoint>& GetReferencePoints() const { return ReferencePoints; }
    const QRegion& GetShapeRegion() const { return ShapeRegion; }
    // The line width of a polyline; 0 for a filled shape.
    int32_t GetLineWidth() const { return LineWidth; }

    // ---- Fields ----
    int32_t MergeGroup = 0;
    int32_t PointCount = 0;
    int32_t ColorKeyId = -1;
    uint8_t ColorClassValue = 0;
    uint8_t SpareByte = 0;
    uint32_t Color = 0x00FF00;

protected:
    // For the kinds: a shape that registers with the project later (they add their points first).
    struct Unregistered
    {};
    TMapShape(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1, Unregistered);
    TMapShape(const TMapShape& source, Unregistered);
    TMapShape(TProject* project, TProjectStream& stream, Unregistered);
    // The common end of the kinds' constructors: geometry from the reference points, then registration.
    void FinishNewShape();
    // The end of a copy: the link to the key of its colour, the shape list, registration.
    void FinishCopy();
    // The brush and pen colour: the shape's colour, grey while disabled.
    QColor PaintColor() const;
    // The shape's colour is drawn as lines only (a polyline).
    int32_t LineWidth = 0;
    std::vector<TPoint> ScreenPoints;
    std::vector<TDoublePoint> ReferencePoints;
    QRegion ShapeRegion;
    TProjectColor* ColorKey = nullptr;

private:
    void SetShapeDefaults();
    void ReadPoints(TProjectStream& stream);
    // Every point of a read shape, placed and scaled as it will be drawn, is a coordinate a file may give
    // (see IsFileCoordinate); a shape reaching far beyond any map is bad data.
    bool HasFilePoints() const;
};

template <> TChangeInterest HeardChangesOf<TMapShape>();
