#include "dialogs/TurnGeometry.h"

#include "mapobjects/TMultiPointMapObject.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/TTwoPointMapObject.h"
#include "project/TProject.h"
#include "shapes/T2DMapObject.h"
#include "shapes/TBasicShape.h"

TTurnGeometry::TTurnGeometry(TMultiPointMapObject& object) : Object(object), AtOpening(Take()) {}

TRotationPoint* TTurnGeometry::Pivot() const
{
    const TProject* project = Object.GetProject();
    return project != nullptr ? project->RotationPoint : nullptr;
}

TTurnGeometry::TTaken TTurnGeometry::Take() const
{
    TTaken taken;
    taken.Place = {Object.Position, Object.ExactPosition, Object.PreviousPosition, Object.ReferencePosition};
    taken.Turn = {Object.Angle, Object.ReferenceAngle, Object.Scale, Object.ReferenceScale};
    if (const auto* line = dynamic_cast<const TTwoPointMapObject*>(&Object))
        taken.End = TEnd{line->EndPoint, line->ExactEndPoint, line->PreviousEndPoint, line->ReferenceEndPoint,
                         line->Length};
    if (const auto* area = dynamic_cast<const T2DMapObject*>(&Object))
        taken.Frame = TFrame{area->AreaWidth,      area->AreaHeight, area->ReferenceWidth, area->ReferenceHeight,
                             area->Cosine,         area->Sine,       area->Anchor};
    if (const TRotationPoint* pivot = Pivot())
        taken.Pivot = TPivot{{pivot->Position, pivot->ExactPosition, pivot->PreviousPosition, {}},
                             pivot->BaseAngle,
                             pivot->DeltaAngle,
                             pivot->Angle,
                             pivot->CosAngle,
                             pivot->SinAngle,
                             pivot->BaseScale,
                             pivot->ScaleRatio,
                             pivot->Scale};
    return taken;
}

void TTurnGeometry::Restore()
{
    const TTaken now = Take();
    if (now == AtOpening)
        return;
    const TTaken& was = AtOpening;
    if (now.Pivot != was.Pivot && was.Pivot) {
        // Placed back without a reset: a reset would have the selected objects take their geometry
        // afresh, as a pivot placed by the user does.
        if (TRotationPoint* pivot = Pivot()) {
            const TPivot& p = *was.Pivot;
            pivot->Position = p.Place.Position;
            pivot->ExactPosition = p.Place.Exact;
            pivot->PreviousPosition = p.Place.Previous;
            pivot->BaseAngle = p.BaseAngle;
            pivot->DeltaAngle = p.DeltaAngle;
            pivot->Angle = p.Angle;
            pivot->CosAngle = p.CosAngle;
            pivot->SinAngle = p.SinAngle;
            pivot->BaseScale = p.BaseScale;
            pivot->ScaleRatio = p.ScaleRatio;
            pivot->Scale = p.Scale;
            pivot->UpdateScreenPosition();
        }
    }
    if (now.Place == was.Place && now.Turn == was.Turn && now.End == was.End && now.Frame == was.Frame)
        return;
    Object.Position = was.Place.Position;
    Object.ExactPosition = was.Place.Exact;
    Object.PreviousPosition = was.Place.Previous;
    Object.ReferencePosition = was.Place.Reference;
    Object.Angle = was.Turn.Angle;
    Object.ReferenceAngle = was.Turn.ReferenceAngle;
    Object.Scale = was.Turn.Scale;
    Object.ReferenceScale = was.Turn.ReferenceScale;
    if (auto* line = dynamic_cast<TTwoPointMapObject*>(&Object); line != nullptr && was.End) {
        line->EndPoint = was.End->Point;
        line->ExactEndPoint = was.End->Exact;
        line->PreviousEndPoint = was.End->Previous;
        line->ReferenceEndPoint = was.End->Reference;
        line->Length = was.End->Length;
    }
    if (auto* area = dynamic_cast<T2DMapObject*>(&Object); area != nullptr && was.Frame) {
        area->AreaWidth = was.Frame->Width;
        area->AreaHeight = was.Frame->Height;
        area->ReferenceWidth = was.Frame->ReferenceWidth;
        area->ReferenceHeight = was.Frame->ReferenceHeight;
        area->Cosine = was.Frame->Cosine;
        area->Sine = was.Frame->Sine;
        area->Anchor = was.Frame->Anchor;
        if (auto* shape = dynamic_cast<TBasicShape*>(area))
            shape->UpdateScaledGeometry();
        area->ComputeOutline();
        area->BuildRegion();
    }
    Object.UpdateScreenPosition();
    // What follows the object (a platform and its locations) is worked out again from it.
    Object.MarkChanged(ChangeCode::Moved, true);
}
