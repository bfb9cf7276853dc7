#include "atmosphere/TProfile.h"

TProfile::TProfile(TProject* project, TMapObject* platform) : TMapObject(project), Platform(platform)
{
    Kind = KindCode;
    BaseName = Name = "Surface Layer Profile";
    ShowsNotEnabledNotice = false;
    AddToProject(true);
}

TProfile::TProfile(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    AddLoadedToProject();
}
