/*
 * Drives a freshly read project through messages, hit tests and a save, finding its objects
 * through the shared MapObjectList() and returning no result.
 */
#include "FuzzSession.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TMoveableMapObject.h"
#include "project/TProjectFile.h"

#include <sstream>
#include <vector>

namespace vortisan::fuzz {

void OpenAndUse(std::istream& stream)
{
    std::unique_ptr<TProject> project = ReadProjectFromStream(stream);
    // A refused input ends here as a normal outcome, not a failure.
    if (project == nullptr || !project->LoadOK)
        return;
    // The load drew the map once already.
    project->ProcessMessages();
    // The last pixel is size minus one: an 800 by 600 map gives (799, 599) and the centre (400,
    // 300).
    std::vector<TPoint> points{
        {0, 0}, {project->MapWidth - 1, project->MapHeight - 1}, {project->MapWidth / 2, project->MapHeight / 2}};
    for (TMapObject* object : MapObjectList().Items())
        if (auto* moveable = dynamic_cast<TMoveableMapObject*>(object))
            points.push_back(moveable->Position);
    // Every object meets every point, so two moveable objects make five tests each.
    for (const TPoint& point : points)
        for (TMapObject* object : MapObjectList().Items())
            object->HitTestPoint(point);
    project->ProcessMessages();
    // The saved bytes are dropped; only the writing is exercised.
    std::ostringstream saved(std::ios::binary);
    WriteProjectToStream(*project, saved);
}

} // namespace vortisan::fuzz
