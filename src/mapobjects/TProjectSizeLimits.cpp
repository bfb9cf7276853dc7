/*
 * Answers the size questions of import, opening and saving from the limits the session holds at
 * the time of the call, so a limit changed there takes effect in the next answer.
 */
#include "mapobjects/TProjectSizeLimits.h"

#include "mapobjects/TMoveableMapObject.h"
#include "project/TSession.h"

static_assert(2 * MaxPictureSide <= FileCoordinateLimit, "a picture placed on the map is an object a file admits");

const TProjectSizeLimits& ProjectSizeLimits()
{
    return Session().Program.SizeLimits;
}

std::int64_t PicturePixelLimit()
{
    return ProjectSizeLimits().PicturePixels;
}

std::int64_t MaxProjectFileSize()
{
    return ProjectFileSizeLimit(ProjectSizeLimits());
}

std::string ProjectFileSizeProblem(std::int64_t bytes)
{
    const std::int64_t limit = MaxProjectFileSize();
    // A size equal to the limit is refused, as ReadProject does.
    if (bytes < limit)
        return {};
    return "the file would take " + std::to_string(bytes) + " bytes, and a project file of " + std::to_string(limit) +
        " bytes or more cannot be opened; remove or reduce a picture";
}
