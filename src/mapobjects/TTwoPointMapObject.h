#pragma once
// Objects with a start and an end point (line sensors, vertical plots, transects). The start is the
// position of the moveable base (Position, ExactPosition, with PreviousPosition, ReferencePosition and
// DragOffset); the end keeps the same set of its own. Each end has a square grab handle: with one object
// selected in the pointer or rescale tool, a press on a handle moves that end alone.
#include "mapobjects/TMultiPointMapObject.h"

#include <array>

// Grab points of a two-point object.
constexpr uint8_t StartPointSelected = 8;
constexpr uint8_t EndPointSelected = 9;

class TTwoPointMapObject : public TMultiPointMapObject
{
public:
    TTwoPointMapObject(TProject* project, TPoint start, TPoint end);
    TTwoPointMapObject(const TTwoPointMapObject& source);
    TTwoPointMapObject(TProject* project, TLegacyStream& legacy);
    TTwoPointMapObject(TProject* project, TProjectStream& stream);
    ~TTwoPointMapObject() override;

    // ---- Geometry ----
    // Moves the start; the angle and length follow and the scale returns to 1.
    void SetPosition(double x, double y) override;
    // The same for the end.
    virtual void SetEndPoint(double x, double y);
    TDoublePoint GetEndPoint() const { return ExactEndPoint; }

    // ---- Overrides ----
    int PickPointAt(int& x, int& y) override;
    std::vector<TPoint> GetScreenRects() const override;
    bool IntersectsRect(const TRect& rect) const override;
    bool HitTest(int x, int y) const override;
    void CanvasMouseDown(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    void DragTo(TMessage& message) override;
    void TrackMouse(TMessage& message) override;
    void SaveGeometry() override;
    void ApplyRotation() override;
    void RescaleAboutPivot() override;
    void SetScaleValue(double& scale) override;
    void RotateTo(double& angle) override;
    void DrawOutline(bool& alsoWindow) override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void Write(TProjectStream& stream) const override;

    // The bearing from the exact end to the exact start (see TMultiPointMapObject).
    double ComputeAngle() const { return BearingOf(ExactPosition, ExactEndPoint); }

    mutable std::array<TPoint, 2> Ends{};
    int32_t HandleSize = 7;
    double Length = 0.0;
    int32_t PickedBefore = -1;
    TPoint EndPoint;
    TDoublePoint ExactEndPoint;
    TDoublePoint PreviousEndPoint;
    TDoublePoint ReferenceEndPoint;
    TDoublePoint EndDragOffset;

private:
    void UpdateLength();
    // Single-object rescale: the moving end goes to `distance` from the other one along the line.
    void PlaceMovingEnd(bool moveStart, double distance, bool throughSetters);
};
