/*
 * Ties the clock's lifetime to its project and handles errors raised during a run. The loading
 * constructors enter the clock in the project before joining it to the project's objects.
 */
#include "project/Tclock.h"

#include "project/Tproject.h"
#include "project/Tprojectstatus.h"

void TClock::SetIdentity()
{
    Kind = 3;
    Deletable = false;
    ShowsNotEnabledNotice = false;
    Layer = 12;
    BaseName = Name = "Project Clock";
    Shown = false;
    Selectable = false;
}

TClock::TClock(TProject* project, TPoint position) : TMoveableMapObject(project, position)
{
    SetIdentity();
    AddToProject(true);
}

TClock::TClock(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    if (project != nullptr)
        project->Clock = this;
    AddLoadedToProject();
}

TClock::TClock(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    if (project != nullptr)
        project->Clock = this;
    AddLoadedToProject();
}

TClock::~TClock()
{
    // The pointer is cleared only if it still refers to this clock, so destroying one clock leaves
    // another's entry intact.
    if (Project != nullptr && Project->Clock == this)
        Project->Clock = nullptr;
}

void TClock::ReportRunError(TMapObject* sender, uint8_t, const std::string&, uint8_t)
{
    // Logging needs both a project and its status object.
    if (Project != nullptr && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->LogObjectData(sender);
    RequestStop(true);
}
