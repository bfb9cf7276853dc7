/*
 * Puts the map grid into its project: each constructor stores the object in the project's MapGrid
 * before adding it, and the destructor clears that pointer only while it still names this object.
 */
#include "mapobjects/Tmapgrid.h"

#include "project/Tproject.h"

void TMapGrid::SetIdentity()
{
    Kind = 9;
    Layer = 5;
    Deletable = false;
    BaseName = Name = "Map Grid";
    Width = 31;
    Height = 31;
    // Pixel 15 is the middle of 31, with 15 on either side.
    HotSpot = TPoint{15, 15};
}

TMapGrid::TMapGrid(TProject* project, [[maybe_unused]] int mapWidth, [[maybe_unused]] int mapHeight) : TMoveableMapObject(project, TPoint{0, 0})
{
    SetIdentity();
    if (project != nullptr)
        project->MapGrid = this;
    AddToProject(true);
}

TMapGrid::TMapGrid(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    if (project != nullptr)
        project->MapGrid = this;
    AddLoadedToProject();
}

TMapGrid::TMapGrid(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    if (project != nullptr)
        project->MapGrid = this;
    AddLoadedToProject();
}

TMapGrid::~TMapGrid()
{
    if (Project != nullptr && Project->MapGrid == this)
        Project->MapGrid = nullptr;
}
