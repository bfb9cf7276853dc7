/*
 * Ties the north indicator to its project: the constructors enter the object in the project's
 * Compass slot before adding it to the project, and the destructor empties that slot.
 */
#include "mapobjects/Tcompass.h"

#include "project/Tproject.h"

void TCompass::SetIdentity()
{
    Kind = 10;
    Layer = 10;
    Deletable = false;
    BaseName = Name = "North Indicator";
}

TCompass::TCompass(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    if (project != nullptr)
        project->Compass = this;
    AddToProject(true);
}

TCompass::TCompass(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    if (project != nullptr)
        project->Compass = this;
    AddLoadedToProject();
}

TCompass::TCompass(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    if (project != nullptr)
        project->Compass = this;
    AddLoadedToProject();
}

TCompass::~TCompass()
{
    // Empties the slot only if it still points here, so destroying an older compass leaves a newer
    // one registered.
    if (Project != nullptr && Project->Compass == this)
        Project->Compass = nullptr;
}
