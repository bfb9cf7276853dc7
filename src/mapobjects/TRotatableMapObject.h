#pragma once
// Objects that take part in group rotation and rescaling about the project's pivot (TRotationPoint).
//
// Each object keeps a reference position, saved when the pivot is placed or moved (WM_USER+20), and
// every step of a rotation or rescale recomputes the position from that reference and the pivot's
// cumulative angle or scale, never from the previous step, so rounding never accumulates.
#include "mapobjects/TMoveableMapObject.h"

class TRotationPoint;

// The map tools of group rotation and rescaling.
constexpr uint8_t RotateTool = 3;
constexpr uint8_t RescaleTool = 4;

class TRotatableMapObject : public TMoveableMapObject
{
public:
    TRotatableMapObject(TProject* project, TPoint position);
    TRotatableMapObject(const TRotatableMapObject& source);
    TRotatableMapObject(TProject* project, TLegacyStream& legacy);
    TRotatableMapObject(TProject* project, TProjectStream& stream);
    ~TRotatableMapObject() override;

    // ---- Added virtual operations, in slot order ----
    // Places a pasted copy (WM_USER+28: wParam the project, Data the smallest corner of the copies).
    virtual void AttachToProject(TMessage& message);
    virtual void SaveGeometry();
    virtual void Rotate(TMessage& message);
    virtual void Rescale(TMessage& message);
    // Follows the pointer without clamping; with Ctrl the reference moves along.
    virtual void TrackMouse(TMessage& message);
    virtual void RescaleAboutPivot();
    virtual void ApplyRotation();

    // ---- Overrides ----
    void SetSelected(bool selected) override;
    void HandleProjectMessage(TMessage& message) override;
    void HandleSelectedMessage(TMessage& message) override;
    void CanvasMouseDown(TMessage& message) override;
    void DrawOutline(bool& alsoWindow) override;
    bool IsVisibleInCurrentMode() const override;
    void Write(TProjectStream& stream) const override;
    void OnSelectRequest(TMessage& message) override;
    void DragTo(TMessage& message) override;

    TDoublePoint ReferencePosition;

protected:
    // The project's pivot, or null.
    TRotationPoint* Pivot() const;
};

// One point of an object following the pointer at its drag offset, without clamping: the exact point,
// its rounding, and with Ctrl its reference moved by the same step; the previous point becomes the new.
void FollowPointer(TPoint pointer, bool ctrl, TDoublePoint dragOffset, TDoublePoint& exact, TPoint& rounded,
                   TDoublePoint& previous, TDoublePoint& reference);
