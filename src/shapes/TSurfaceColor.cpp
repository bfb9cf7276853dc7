/*
 * Keeps the session's SurfaceKeys, a list of raw pointers, in step with the lives of the keys.
 * Construction, whether new or loaded, enters the object before adding it to the project;
 * switching it on or off enters or erases it, and destruction erases it so that no dangling
 * pointer stays behind.
 */
#include "shapes/TSurfaceColor.h"

#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TMapShape.h"

#include <algorithm>

void TSurfaceColor::EnterList()
{
    auto& list = Session().Project.SurfaceKeys;
    // The search keeps a key from being listed twice, for instance when a loaded one is enabled
    // later.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

TSurfaceColor::TSurfaceColor(TProject* project, TMapShape* shape) : TProjectColor(project, shape)
{
    Kind = KindCode(TKind::SurfaceColor);
    GivenModeAllowed = false;
    GivenMode = project != nullptr ? project->OutputMode : 0;
    ColorClassValue = ColorClass::Surface;
    BaseName = TypeLabel;
    Name = std::string(KeyColorName(IndexOfColor(Color))) + " Surface ";
    EnterList();
    AddToProject(true);
}

TSurfaceColor::TSurfaceColor(TProject* project, TLegacyStream& legacy) : TProjectColor(project, legacy)
{
    EnterList();
    AddLoadedToProject();
}

TSurfaceColor::TSurfaceColor(TProject* project, TProjectStream& stream) : TProjectColor(project, stream)
{
    EnterList();
    AddLoadedToProject();
}

TSurfaceColor::~TSurfaceColor()
{
    std::erase(Session().Project.SurfaceKeys, this);
}

void TSurfaceColor::SetEnabled(bool enabled)
{
    if (enabled == Enabled)
        return;
    // Must come before the test below, which reads the member and not the argument.
    TProjectColor::SetEnabled(enabled);
    if (Enabled)
        EnterList();
    else
        std::erase(Session().Project.SurfaceKeys, this);
}

void TSurfaceColor::DefineChannels()
{}

void TSurfaceColor::AppendWarningMessages(TStringList& list) const
{
    // Goes straight to TMapObject, passing over TProjectColor.
    TMapObject::AppendWarningMessages(list);
}

void TSurfaceColor::Write(TProjectStream& stream) const
{
    TProjectColor::Write(stream);
    stream.SetClassID(TSurfaceColor::ClassID);
}

bool TSurfaceColor::WriteChannel(TDataChannel*, const std::string&)
{
    return true;
}

std::string TSurfaceColor::GetChannelText(TDataChannel*, TMapObject*)
{
    return "";
}
