#include "platforms/TPointPlatform.h"

void TPointPlatform::SetIdentity()
{
    Kind = KindCode(TKind::PointPlatform);
    Deletable = false;
    ShowsNotEnabledNotice = false;
    BaseName = Name = "Point Platform";
}

TPointPlatform::TPointPlatform(TProject* project, TMapObject* owner) : TMapObject(project), OwnerObject(owner)
{
    SetIdentity();
    AddToProject(true);
}

TPointPlatform::TPointPlatform(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    AddLoadedToProject();
}

TPointPlatform::TPointPlatform(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    AddLoadedToProject();
}
