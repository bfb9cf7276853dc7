#pragma once
// The pivot of group rotation and rescaling, one per project ("Pivot/Rescale Point"). In the rotate and
// rescale tools it gathers the points of the selected objects, places itself at their centre (rotate) or
// at their top-left corner (rescale), and turns the pointer's drags and the arrow keys into a cumulative
// angle or scale, which the selected objects apply to their saved reference geometry.
//
// Angles are radians, positive clockwise on the map.
#include "mapobjects/TMoveableMapObject.h"

#include <vector>

class TRotationPoint : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 74;
    TRotationPoint(TProject* project, TPoint position);
    TRotationPoint(TProject* project, TLegacyStream& legacy);
    TRotationPoint(TProject* project, TProjectStream& stream);
    ~TRotationPoint() override;

    // ---- Operations ----
    // Places the pivot, resets angle and scale, and has the selected objects save their geometry.
    void Reset(double x, double y);
    void SetAngle(double angle);
    void ResetAngles();
    void SetScale(double scale);
    void SetActive(bool active);
    // Gathers the points of the selected objects and places the pivot (rotate and rescale tools only).
    void UpdateFromSelection();
    // The point turned about the pivot by `Angle`.
    TDoublePoint RotatePoint(double x, double y) const;
    // The pivot's angle set to 0 first, then the point turned about the pivot by the given angle.
    TDoublePoint RotatePointBy(double angle, double x, double y);
    // pivot + Scale x (point - pivot).
    TDoublePoint RescalePoint(double x, double y) const;
    // Commits the angle of the drag in progress (after a rescale has been passed to the objects).
    void CommitRotation();

    // ---- Overrides ----
    void SetSelected(bool selected) override;
    void HandleMessage(TMessage& message) override;
    void HandleProjectMessage(TMessage& message) override;
    void HandleSelectedMessage(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    void OnMouseMove(TMessage& message) override;
    void CanvasMouseUp(TMessage& message) override;
    void OnKeyDown(TMessage& message) override;
    void UpdateVisibility() override;
    void DragTo(TMessage& message) override;
    bool IsVisibleInCurrentMode() const override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void DrawOutline(bool& alsoWindow) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TRotationPoint>();
    void Write(TProjectStream& stream) const override;

    bool Active = false;
    bool MovedWithCtrl = false;
    double BaseAngle = 0.0;
    double DeltaAngle = 0.0;
    double Angle = 0.0;
    double CosAngle = 1.0;
    double SinAngle = 0.0;
    double BaseScale = 1.0;
    double ScaleRatio = 1.0;
    double Scale = 1.0;
    // The points of the selected objects at the last gathering (copies: the objects keep their own).
    std::vector<TPoint> Points;

private:
    void SetIdentity();
    void SetAngleTerms();
    // Sends the angle or the scale on to the main window (with more than one object selected).
    void ShowAngle();
    void ShowScale(intptr_t lParam);
    bool InRotateOrRescaleTool() const;
};

// Draws the pivot's cross (pen mode "not") centred on a point.
void DrawPivotCross(QPainter* canvas, TPoint centre);

template <> TChangeInterest HeardChangesOf<TRotationPoint>();
