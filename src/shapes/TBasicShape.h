#pragma once
// The base of all drawn shapes and of the imported image: a rotated frame (T2DMapObject) with the
// scaled geometry that maps a shape's stored reference points into that frame, the link to an owning
// image, and the project's list of shapes (in the session's project state) that the paint can, the
// overlay drawing and the merge command walk.
//
// Screen point of a reference point (u, v): P + (u a11 - v a22, u a21 + v a12), rounded half away.
#include "shapes/T2DMapObject.h"

#include <vector>

class TCanvas;
struct TShapeMessage;

class TBasicShape : public T2DMapObject
{
public:
    // A new shape spanning the two corners, owned by an image or not.
    TBasicShape(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1);
    TBasicShape(TProject* project, TLegacyStream& legacy);
    TBasicShape(TProject* project, TProjectStream& stream);
    ~TBasicShape() override;

    // ---- Added virtual operations, in slot order ----
    virtual void UpdateScaledGeometry();
    virtual void GridChangedHook();
    // Draws the shape's outline over another picture: points (p - origin) x scale.
    virtual void RenderMask(TCanvas& canvas, TPoint origin, double scale, bool hatch);
    // The owning image's pixel at a map point; 0 for a shape.
    virtual uint32_t GetPixelColor(int x, int y) const;

    // ---- Overrides ----
    void DrawOutline(bool& alsoWindow) override;
    bool IsVisibleInCurrentMode() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TBasicShape>();
    void DrawFrame(int& left, int& top, int& right, int& bottom) override;
    void DragTo(TMessage& message) override;
    void BuildRegion() override;
    void ComputeOutline() override;
    TPoint GetOutlinePoint(int index) const override;

    // ---- The shape list (the session's project state) ----
    static std::vector<TMapObject*>& ShapeList();
    static void ResetStatics();
    // After Bring to Front or Send to Back: every selected shape before every unselected one, each
    // group in its order; both shapes of every exchanged pair get change 11 without a repaint.
    static void MoveSelectedShapesFirst();
    static void RenderAllMasks(TCanvas& canvas, TPoint origin, bool hatch, double scale);
    static void BroadcastShapeMessage(const TShapeMessage& message);
    TPoint MapToReferencePoint(TPoint mapPoint, TPoint origin) const;

    TBasicShape* GetOwner() const { return Owner; }

    // ---- Fields ----
    bool FollowsMapGrid = true;
    int32_t OwnerId = -1;
    double ShapeReferenceWidth = 0.0;
    double ShapeReferenceHeight = 0.0;
    double A11 = 1.0;
    double A21 = 0.0;
    double A12 = 1.0;
    double A22 = 0.0;

protected:
    TBasicShape(const TBasicShape& source);
    void JoinShapeList();
    void LeaveShapeList();
    TBasicShape* Owner = nullptr;
};

template <> TChangeInterest HeardChangesOf<TBasicShape>();
