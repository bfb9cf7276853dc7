/*
 * Puts the pivot point into its project: each constructor stores the object in the project's
 * RotationPoint before adding it, and the destructor clears that pointer only if no other pivot
 * has replaced it.
 */
#include "mapobjects/Trotationpoint.h"

#include "project/Tproject.h"

void TRotationPoint::SetIdentity()
{
    Kind = 7;
    Layer = 17;
    Deletable = false;
    BaseName = Name = "Pivot/Rescale Point";
    Width = 10;
    Height = 10;
    HotSpot = TPoint{5, 5};
    // The base constructor has just set Shown and Selectable to true, so a new pivot is hidden
    // only because SetIdentity runs after it.
    Shown = false;
    Selectable = false;
    ShowsNotEnabledNotice = false;
    GivenModeAllowed = false;
}

TRotationPoint::TRotationPoint(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    if (project != nullptr)
        project->RotationPoint = this;
    AddToProject(true);
}

TRotationPoint::TRotationPoint(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    if (project != nullptr)
        project->RotationPoint = this;
    AddLoadedToProject();
}

TRotationPoint::TRotationPoint(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    if (project != nullptr)
        project->RotationPoint = this;
    AddLoadedToProject();
}

TRotationPoint::~TRotationPoint()
{
    if (Project != nullptr && Project->RotationPoint == this)
        Project->RotationPoint = nullptr;
}
