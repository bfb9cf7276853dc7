/*
 * Creates, saves and reloads the project's atmosphere together with its link to a point platform.
 * A new atmosphere registers with the project and then makes the platform, while a loaded one
 * reads the platform's id, which ResolveLinks turns into a pointer once the objects can be found.
 */
#include "atmosphere/Tatmosphere.h"

#include "mapobjects/Tobjectlist.h"
#include "mapobjects/Tprojectstream.h"
#include "platforms/Tpointplatform.h"
#include "project/Tproject.h"

void TAtmosphere::SetIdentity()
{
    Kind = 59;
    Family = FamilyCode::Atmosphere;
    Deletable = false;
    Valid = false;
    InClipRegion = true;
    BaseName = Name = "Atmosphere";
}

TAtmosphere::TAtmosphere(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    if (project != nullptr)
        project->Atmosphere = this;
    AddToProject(true);
    PointPlatform = new TPointPlatform(project, this);
    PointPlatformId = PointPlatform->ObjectId;
}

TAtmosphere::TAtmosphere(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(ClassIDs::TAtmosphere);
    stream.ReadBoolDefault(0, SensorChecks, false);
    stream.ReadBoolDefault(1, AutoArrangeIcons, true);
    stream.ReadInt32Default(2, InnerDialogPage, 0);
    stream.ReadInt32(3, PointPlatformId);
    if (project != nullptr)
        project->Atmosphere = this;
    UpdateScreenPosition();
    AddLoadedToProject();
}

TAtmosphere::~TAtmosphere()
{
    // The pointer is cleared only while it still names this object, so deleting one atmosphere
    // does not unhook another that has taken its place.
    if (Project != nullptr && Project->Atmosphere == this)
        Project->Atmosphere = nullptr;
}

void TAtmosphere::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TAtmosphere);
    stream.WriteBool(0, SensorChecks);
    stream.WriteBool(1, AutoArrangeIcons);
    stream.WriteInt32(2, InnerDialogPage);
    stream.WriteInt32(3, PointPlatformId);
}

void TAtmosphere::ResolveLinks()
{
    // An unknown id and an object of another class both give null, and either one fails the load.
    PointPlatform = dynamic_cast<TPointPlatform*>(FindMapObjectById(PointPlatformId));
    if (PointPlatform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}
