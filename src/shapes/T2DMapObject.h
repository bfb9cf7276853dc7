#pragma once
// The base of every map object that covers an area: a rotated rectangle given by an origin corner P (the
// exact position), two side lengths and an angle. From these it keeps eight outline points (the four
// corners and the four side midpoints, map pixels) that double as grab handles, and a region covering
// the rectangle for the point and rectangle tests.
//
//   0 ---- 1 ---- 2        u = (cos, sin) along the first side (width),
//   |             |        v = (-sin, cos) along the second side (height);
//   7             3        the angle turns the first side from the x axis towards the y axis.
//   |             |
//   6 ---- 5 ---- 4
#include "mapobjects/TMultiPointMapObject.h"

#include <QRegion>

#include <array>

class T2DMapObject : public TMultiPointMapObject
{
public:
    static constexpr double DefaultMinimumSide = 5.0;

    // A new object spanning the two corners (any order); each side at least the minimum.
    T2DMapObject(TProject* project, int x2, int y2, int x1, int y1);
    T2DMapObject(TProject* project, TLegacyStream& legacy);
    T2DMapObject(TProject* project, TProjectStream& stream);
    ~T2DMapObject() override;

    // ---- Added virtual operations, in slot order ----
    virtual void DrawSelection(bool alsoWindow);
    virtual void DrawGrabHandles(int step);
    virtual void DragHandle(TMessage& message);
    // The region of outline points 0 to 6, winding fill.
    virtual void BuildRegion();
    virtual void ComputeOutline();
    virtual TPoint GetOutlinePoint(int index) const;

    // ---- Overrides ----
    void OnButtonDown(TMessage& message) override;
    void CanvasMouseUp(TMessage& message) override;
    void DrawOutline(bool& alsoWindow) override;
    void UpdateScreenPosition() override;
    bool HitTest(int x, int y) const override;
    void Write(TProjectStream& stream) const override;
    void SetPosition(double x, double y) override;
    void DrawFrame(int& left, int& top, int& right, int& bottom) override;
    void DragTo(TMessage& message) override;
    bool IntersectsRect(const TRect& rect) const override;
    std::vector<TPoint> GetScreenRects() const override;
    void AttachToProject(TMessage& message) override;
    void Rotate(TMessage& message) override;
    void Rescale(TMessage& message) override;
    void TrackMouse(TMessage& message) override;
    void RescaleAboutPivot() override;
    void ApplyRotation() override;
    void SetAngle(double angle) override;
    void SetScaleValue(double& scale) override;
    void RotateTo(double& angle) override;
    int PickPointAt(int& x, int& y) override;
    QRegion CreateRegion() const override { return Region; }

    // ---- Non-virtual ----
    double GetWidth() const { return AreaWidth; }
    double GetHeight() const { return AreaHeight; }
    // A side of at least the minimum; the reference side follows; change 11.
    void SetWidth(double width);
    void SetHeight(double height);
    // The project's pivot to the centre of the outline's bounding box.
    void MovePivotToCentre();
    // A point of the object's own frame (x along the first side) on the map, exact and rounded.
    TDoublePoint LocalToMapDoublePoint(double x, double y) const;
    TPoint LocalToMapPoint(double x, double y) const;
    const QRegion& GetRegion() const { return Region; }

    // ---- Fields ----
    bool HandleDragActive = false;
    double AreaWidth = DefaultMinimumSide;
    double AreaHeight = DefaultMinimumSide;
    double ReferenceWidth = DefaultMinimumSide;
    double ReferenceHeight = DefaultMinimumSide;
    double MinimumSide = DefaultMinimumSide;
    double Cosine = 1.0;
    double Sine = 0.0;
    std::array<TPoint, 8> Outline{};
    TDoublePoint Anchor;

protected:
    // Part of the copy constructors of the descendants: the copy gets a region of its own.
    T2DMapObject(const T2DMapObject& source);
    // The eight outline points for the given side lengths (the shapes draw one pixel inside).
    void ComputeOutlineFor(double width, double height);
    // Sides a file may give (0..FileCoordinateLimit, the minimum side too) and a rotation whose cosine and
    // sine lie within ±1: anything else would spread the outline over the whole coordinate range, and
    // filling its region would take minutes.
    bool HasFileSides() const;
    void ForgetFileSides();
    // The scale clamped so that neither reference side falls below the minimum.
    double ClampScale(double scale) const;
    QRegion Region;
};
