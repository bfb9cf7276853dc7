#pragma once
// The base of objects defined by more than one point (two-point objects, node chains, area shapes). It
// adds an orientation angle and a scale of the object's own, which the main window's angle and scale
// edits set while exactly one object is selected, and the grab point under the pointer.
//
// The angle of an object with several points is the bearing, clockwise from map north, of the direction
// from its last point to its first: an object running west to east has 3 pi / 2.
#include "mapobjects/TRotatableMapObject.h"

#include <functional>
#include <vector>

// No grab point under the pointer.
constexpr uint8_t NoPointSelected = 255;

class TMultiPointMapObject : public TRotatableMapObject
{
public:
    TMultiPointMapObject(TProject* project, TPoint position);
    TMultiPointMapObject(TProject* project, TLegacyStream& legacy);
    TMultiPointMapObject(TProject* project, TProjectStream& stream);
    ~TMultiPointMapObject() override;

    // ---- Added virtual operations, in slot order ----
    virtual void SetAngle(double angle);
    virtual void SetScaleValue(double& scale);
    // Turns the object to the absolute angle about the project's pivot.
    virtual void RotateTo(double& angle);
    // Finds the grab point under the pointer (SelectedPoint) and returns the cursor to show there.
    virtual int PickPointAt(int& x, int& y);
    // The line the object draws through its points (a beam, a path), in map pixels; empty for an object
    // that draws none. The pointer picks the object anywhere on it, not only at its points.
    virtual std::vector<TPoint> DrawnLine() const { return {}; }
    // How far from a drawn line a press still picks it, in pixels: two either side, as for a cable.
    static constexpr double LinePickReach = 2.5;

    // ---- Overrides ----
    void OnButtonDown(TMessage& message) override;
    void Write(TProjectStream& stream) const override;
    void OnMouseMove(TMessage& message) override;
    void SaveGeometry() override;
    void Rotate(TMessage& message) override;
    void Rescale(TMessage& message) override;
    void RescaleAboutPivot() override;
    void ApplyRotation() override;

    double GetAngle() const { return Angle; }

    uint8_t SelectedPoint = NoPointSelected;
    double Angle = 0.0;
    double ReferenceAngle = 0.0;
    double Scale = 1.0;
    double ReferenceScale = 1.0;

protected:
    // Part of the copy constructors of the descendants.
    TMultiPointMapObject(const TMultiPointMapObject& source);
    // Sends the object's angle or scale on to the main window.
    void ShowAngle();
    void ShowScale();
    // The drag of objects with grab points. Pointer tool: with a point picked and at most one object
    // selected, `movePicked` moves that point alone; otherwise the whole object follows (TrackMouse).
    // Rotate tool: the group turn while the pivot is active and Ctrl is not held. Rescale tool without
    // Ctrl: the scale about the pivot for a picked point, or for a group without Shift. Else it follows.
    void DragPoints(TMessage& message, bool picked, const std::function<void(TMessage&)>& movePicked);
    // Inverts the lines from each point to the next and, in the pointer tool, a small cross at `centre`,
    // on the map bitmap and with `alsoWindow` on the window canvas (points times the zoom, truncated).
    void InvertPointChain(const std::vector<TPoint>& points, TPoint centre, bool alsoWindow);
};

// The bearing, clockwise from map north, of the direction from `last` to `first`, in [0, 2 pi); a
// magnitude below 1e-12 counts as 0.
double BearingOf(TDoublePoint first, TDoublePoint last);
